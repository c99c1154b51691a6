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
    if (g_splash && g_splash->isVisible() && g_showWait)
        g_showWait(waiting, reason);
}
