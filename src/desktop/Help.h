#pragma once

#include <QString>

class QWidget;
class HelpWindow;

// The program's help: the compiled help collection (Qarn.qhc with its Qarn.qch) beside the program, shown in the
// one help window. Every opening names the window that owns the help window; without the collection the opening
// says so instead of showing anything.
namespace Help {

// Topics that windows open by number.
enum Context : int { OptionsAndCharges = 1 };

QString defaultFile();
// The collection the openings use; set at start-up.
QString file();
void setFile(const QString &collection);

// The identifier under which the collection files the topic of a context number.
QString contextId(int context);
QString missingMessage(const QString &collection);

// Each returns the help window it showed, or nullptr after telling the operator that the help is missing.
HelpWindow *showContents(QWidget *owner);
HelpWindow *showIndex(QWidget *owner);
// Opens the topic of context; at owner's own part of it where owner (or a window it derives from) has one.
HelpWindow *showContext(QWidget *owner, int context);

// F1: the window whose topic is meant when the key reaches focus: the data window (MDI child) holding it or, in
// the main window, the data window in front; otherwise the window holding it.
QWidget *topicWindow(QWidget *focus);
// The topic of window (its context where it has one, else the contents), owned by the window that holds it. In
// the help window itself it goes back to the contents.
HelpWindow *showTopicOf(QWidget *window);
// Makes F1 open the topic of the window it is pressed in, in every window of the program. Once is enough.
void installHelpKey();

// The help window now open, if any.
HelpWindow *window();

} // namespace Help
