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
HelpWindow *showContext(QWidget *owner, int context);

// The help window now open, if any.
HelpWindow *window();

} // namespace Help
