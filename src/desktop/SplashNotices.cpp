#include "SplashNotices.h"

#include <QPointer>
#include <QWidget>

namespace {
QPointer<QWidget> g_splash;
SplashWaitShower g_showWait;
} // namespace

void RegisterSplash(QWidget *splash, SplashWaitShower showWait)
{
    g_splash = splash;
    g_showWait = std::move(showWait);
}

void CloseSplash()
{
    if (g_splash && g_splash->isVisible())
        g_splash->close();
}

void ShowSplashWait(const QString &waiting, const QString &reason)
{
    // The end of a wait reaches the splash even once it is hidden: it puts back what it hid for the wait.
    if (g_splash && (g_splash->isVisible() || waiting.isEmpty()) && g_showWait)
        g_showWait(waiting, reason);
}
