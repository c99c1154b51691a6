#pragma once

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTreeWidget>

// The parts of the main window every window reaches, beside the process state of core/Globals.h.
inline float sngStep = 0.0f;
inline QPointer<QLabel> pStatusPanel;
inline QPointer<QTreeWidget> pCurList;
inline QPointer<QProgressBar> pProgressBar; // the main window's progress bar

// Shows a short message in the first panel of the main window's status bar, when there is one.
void SetStatusText(const QString &text);
