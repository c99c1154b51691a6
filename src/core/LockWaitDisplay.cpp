#include "LockWaitDisplay.h"

#include "Globals.h"
#include "engine/Database.h"

#include <QGuiApplication>
#include <QLabel>

namespace {
const QString kWaiting = QStringLiteral("正在等待其他工作站…");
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
        // The wait blocks the event loop: paint now, or the operator sees nothing until it is over.
        if (pStatusPanel)
            pStatusPanel->repaint();
    } else {
        QGuiApplication::restoreOverrideCursor();
        if (pStatusPanel && pStatusPanel->text() == kWaiting)
            SetStatusText(shownBefore);
    }
}

void installLockWaitDisplay()
{
    engine::setLockWaitObserver(&ShowLockWait);
}
