#pragma once

#include "TestSupport.h"

class QMdiArea;
class QSize;
class QWidget;

// The helpers of the tests that work on windows and widgets.
namespace testsupport {

// Copies the built help collection (Qarn.qhc and Qarn.qch) into a fresh folder; returns the copy's Qarn.qhc.
QString copyHelpCollection();
// The help project the collection was built from (Qarn.qhp in the sources).
QString helpProjectFile();
// Closes the help window and points the help back at the program's own collection.
void resetHelp();
// Types text key by key as a keyboard would, the Chinese punctuation of an input method's direct mode included.
void typeKeys(QWidget *box, const QString &text);
// Delivers text as an input method's commit, the way Chinese reaches a box at the counter.
void commitText(QWidget *box, const QString &text);
// Shows area at size as the main window's area, the one commands open their windows in.
void useMdiArea(QMdiArea &area, const QSize &size);
// Restores the MDI frame holding form from maximised and gives it size, at the area's top-left corner.
void showFrameNormalAt(QWidget *form, const QSize &size);
// Scrolls form's scrolling body to control and tells whether control then shows whole inside the form, at no
// less than its minimum height (not cut off by the form's edge, not squeezed).
bool scrollsIntoView(QWidget *form, QWidget *control);
// The same for any control, a line edit included (a scroll area asked to show a line edit shows only its cursor):
// scrolls the body so that control's top-left corner comes first.
bool scrollsWholeIntoView(QWidget *form, QWidget *control);

} // namespace testsupport
