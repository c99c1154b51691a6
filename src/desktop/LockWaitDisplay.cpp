#include "LockWaitDisplay.h"

#include "DesktopGlobals.h"
#include "SplashNotices.h"
#include "core/Globals.h"
#include "engine/Database.h"

#include <QApplication>
#include <QBackingStore>
#include <QGuiApplication>
#include <QLabel>
#include <QWidget>

namespace {
const QString kWaiting = QStringLiteral("正在等待其他工作站…");
}

void RepaintWholeWindow(QWidget *window)
{
    if (!window || !window->isVisible() || window->testAttribute(Qt::WA_DontShowOnScreen))
        return;
    window->repaint();
    // A repaint hands the screen only what it painted anew, never a child that had nothing to paint (the main
    // window's work area): where a message box closed just before the wait, the screen would go on showing the box,
    // since the event loop that would answer the screen's call to paint it does not run. The window goes to the
    // screen whole, from what was painted last.
    if (QBackingStore *store = window->backingStore(); store && window->windowHandle())
        store->flush(QRegion(QRect(QPoint(), window->size())));
}

void RepaintDuringLockWait()
{
    // The wait blocks the event loop: what a closed message box covered, and the status text, are painted now and
    // again while it lasts. Only painting runs here, no other handler.
    if (!qApp)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    for (QWidget *w : QApplication::topLevelWidgets())
        RepaintWholeWindow(w);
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
        // While the program starts, the splash is all there is to see.
        ShowSplashWait(kWaiting, engine::describeLockWait());
        RepaintDuringLockWait();
    } else {
        QGuiApplication::restoreOverrideCursor();
        if (pStatusPanel && pStatusPanel->text() == kWaiting)
            SetStatusText(shownBefore);
        ShowSplashWait(QString(), QString());
    }
}

void installLockWaitDisplay()
{
    engine::setLockWaitObserver(&ShowLockWait);
    engine::setLockWaitRefresh(&RepaintDuringLockWait);
}
