#pragma once

#include <QString>
#include <functional>

class QWidget;

// The splash as the start-up steps after it reach it (the login, the main window's load, the lock-wait display):
// the splash window registers itself here, so that none of them needs to know the window that starts them.

// What the splash does to show a wait: the waiting text (empty: the wait is over) and why.
using SplashWaitShower = std::function<void(const QString &waiting, const QString &reason)>;
void RegisterSplash(QWidget *splash, SplashWaitShower showWait);

// Closes the splash window when one is showing (the start-up does so before its first question).
void CloseSplash();
// While the start-up waits for another workstation, the splash shows what it waits for and why, and the main window,
// which cannot paint itself meanwhile, is hidden; an empty waiting text puts "正在启动 ..." and the main window back.
// Nothing else happens when no splash is showing.
void ShowSplashWait(const QString &waiting, const QString &reason);
