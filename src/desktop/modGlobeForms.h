#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <functional>

class QAbstractButton;
class QChar;
class QComboBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QObject;
class QTreeWidget;
class QWidget;

namespace engine {
class Recordset;
}

// Helpers the record forms and list windows share (those without a widget are in core/modGlobe.h).
namespace modGlobe {

// Clears the box and adds the named field of every row that is not Null, from the first row on; the recordset
// is left after its last row. Like the original boxes, no item is chosen afterwards (a drop-down list shows
// nothing, an editable box an empty text). Engine errors reach the caller.
void FillComboFromRs(engine::Recordset *rs, QComboBox *box, const QString &field);
void FillListFromRs(engine::Recordset *rs, QListWidget *box, const QString &field);

// The key filter of numeric inputs: the full-width "。" becomes "." (changed in place), and the key is kept
// when it occurs, in upper case, among the allowed characters (or is Backspace, when allowed); else 0.
QChar FilterKey(QChar &key, const QString &allowed, bool allowBackspace);
// Filters what is typed into edit with FilterKey; Enter, Tab, Escape and the cursor keys always pass.
void InstallKeyFilter(QLineEdit *edit, const QString &allowed, bool allowBackspace = true);

// Enter-walk. The visit mark is the text "T" in the control's "Tag" property.
// A visit: stops the walk at an input not yet visited (filling the default when one is given) and marks it.
bool FocusIfUnvisited(QWidget *control, const QString &defaultText = QString());
// A required input: stops the walk while the input is empty (filling the default when one is given).
bool FocusIfEmpty(QWidget *control, const QString &defaultText = QString());
QString Tag(const QWidget *control);
void SetTag(QWidget *control, const QString &tag);
// Clears the visit marks of the inputs when a new record starts.
void ClearVisitMarks(const QList<QWidget *> &controls);
// The text an input holds (line edit, combo box, spin or date box, text edit); empty for anything else.
QString ControlText(const QWidget *control);

// Enter and Esc in a record form that sits in an MDI child, where no dialog routes them: a focused, enabled push button
// takes Enter itself; otherwise Enter clicks defaultButton and Esc clicks cancelButton when they are enabled. True
// when key was a plain Enter or Esc (the key is then used up, even when nothing was clicked).
bool RouteEnterEscape(
    QObject *watched, const QKeyEvent *key, QAbstractButton *defaultButton, QAbstractButton *cancelButton);

// Shows the refusal a record window gives while an addition or edit is pending (closing or switching away).
void WarnPendingEdit();

// Runs click when the operator picks an item of box: once for a new choice, and again when the shown item is
// picked once more.
void ConnectComboClick(QComboBox *box, std::function<void()> click);

// Places a dialog centred over the window that opened it (its parent); one without a parent stays where it is.
void CentreOverOwner(QWidget *dialog);
// Places a dialog centred on the free area of its screen.
void CentreOnScreen(QWidget *dialog);

// Scale factors from a form laid out for 800 x 600 pixels to a screen of the given size.
struct ScaleFactors
{
    double rx = 1.0;
    double ry = 1.0;
    bool identity = true; // the screen is exactly 800 x 600: nothing changes
};
ScaleFactors ScaleFactorsFor(const QSize &screenPixels);
// Scales the form and, in order, every control of it: position and size by the ratios (controls laid out by a
// layout are placed by it), and the font size by rx. The form's own font stays.
void ScaleFormToScreen(QWidget *form);
void ScaleFormToScreen(QWidget *form, const QSize &screenPixels);
// Tests: the screen size ScaleFormToScreen(form) scales to, instead of the form's screen (an empty size: the screen).
void SetScreenSizeForTests(const QSize &screenPixels);

// The body of a form that scrolls, rather than squeezes its controls, when the form is smaller than the body
// needs (a main window that is not maximised, tiled child windows). The form builds its layout on the returned
// widget; the form's own layout holds only the scrolling area.
// Whatever gives an input of the body the focus (the Enter walk, Tab, a click, a shortcut), the body scrolls so that
// the input shows.
QWidget *ScrollingBody(QWidget *form);
// Scrolls the scrolling body that holds control so that control shows (a part of a combo or spin box: the whole box);
// nothing when no scrolling body holds it.
void ScrollIntoView(QWidget *control);

} // namespace modGlobe

namespace ModSql {

// Lists every row of rs in lvw: field 0 and every further field not hidden by hiddenFields, with the display
// texts of 性别, 计费状态 and Boolean fields; moves the main window's progress bar. False when rs has no row.
bool FillListView(engine::Recordset *rs, QTreeWidget *lvw, const QList<bool> &hiddenFields = {});

} // namespace ModSql
