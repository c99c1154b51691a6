#pragma once

class QWidget;

// While the program waits more than a moment for another workstation's lock, the operator sees the hourglass and
// "正在等待其他工作站…" in the status bar (and, while the program starts, on the splash with the reason); all of it
// goes when the wait ends, with the lock or without it.
void installLockWaitDisplay();
// What the display does when the engine tells that a wait began (true) or ended (false).
void ShowLockWait(bool waiting);
// Paints every window now: the event loop does not run while the program waits.
void RepaintDuringLockWait();
// Paints window and hands all of it to the screen, also what did not change since it was last painted: the screen
// may have lost it meanwhile (a message box that closed over it).
void RepaintWholeWindow(QWidget *window);
