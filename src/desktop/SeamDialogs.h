#pragma once

class QWidget;

// The seams' real dialogs: Qt's message box, input box and file dialog, in the program's language and over the
// main window, with the computer's clock and beep.
namespace Seams {

// Makes the real dialogs the program's own (DesktopStart::Prepare does so when a program starts).
void InstallDialogs();
// The window the dialogs open over (the main window once there is one).
void setParentWidget(QWidget *parent);
QWidget *parentWidget();

} // namespace Seams
