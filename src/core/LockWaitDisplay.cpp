#include "LockWaitDisplay.h"

#include "Globals.h"
#include "engine/Database.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

namespace {
const QString kWaiting = QStringLiteral("正在等待其他工作站…");
}

void RepaintDuringLockWait()
{
    // The wait blocks the event loop: what a closed message box covered, and the status text, are painted now and
    // again while it lasts, without running any other handler in between.
    if (!qApp)
        return;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->repaint();
}

void ShowLockWait(bool waiting)
{
    static QString shownBefore;
    static bool shown = false;
    if (waiting == shown || !qApp)
        return;
    shown = waiting;
    if (waiting) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        shownBefore = pStatusPanel ? pStatusPanel->text() : QString();
        SetStatusText(kWaiting);
        RepaintDuringLockWait();
    } else {
        QGuiApplication::restoreOverrideCursor();
        if (pStatusPanel && pStatusPanel->text() == kWaiting)
            SetStatusText(shownBefore);
    }
}

void installLockWaitDisplay()
{
    engine::setLockWaitObserver(&ShowLockWait);
    engine::setLockWaitRefresh(&RepaintDuringLockWait);
}
