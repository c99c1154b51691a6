#pragma once

#include <QString>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The main window lives in the desktop, the windows it opens in the libraries above it. Each library registers
// what it opens under a name; the program's main installs them all, and a test only what it needs.
namespace Commands {

using Handler = std::function<bool()>;

void set(const QString &name, Handler handler);
bool has(const QString &name);
// Runs the named command; false when nothing is registered under that name or the command said so.
bool run(const QString &name);
void clear();

// The MDI area of the main window, where data windows open as children.
void setMdiArea(QMdiArea *area);
QMdiArea *mdiArea();
// Shows w as a child of the main window (or as a top-level window when there is none) and activates it.
// The first time, its frame takes the title-bar buttons w chose for itself (a Qt::Window with its own hints;
// default buttons otherwise) and a normal size: w's own size when w set one, else its size hint, else three
// quarters of the area. The frame stays at that size when restored or cascaded, and is fixed when w is.
void showChild(QWidget *w, bool maximized = false);
// Closes the window w: its MDI frame when it sits in one, else w itself. False when the close was refused.
bool closeChild(QWidget *w);
// The MDI frame holding w, or nullptr.
QMdiSubWindow *frameOf(const QWidget *w);

// Runs onActivated each time the sub window holding child becomes the active one in its MDI area. Windows call it
// from showEvent: before that they sit in no sub window yet; it hooks up once per child and does nothing outside
// an MDI area.
void onSubWindowActivated(QWidget *child, std::function<void()> onActivated);
// The same hook-up, handing every change of the active sub window in child's area (nullptr included) to onChange.
void onSubWindowChanged(QWidget *child, std::function<void(QMdiSubWindow *active)> onChange);

} // namespace Commands
