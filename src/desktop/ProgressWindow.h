#pragma once

#include "core/ProgressDisplay.h"

#include <QPointer>
#include <memory>

class QProgressDialog;
class QWidget;

// Long work on files as the operator sees it: a copy in a small window over the window that asked, with its bar
// and a cancel button; other work under the hourglass.
class ProgressWindow : public ProgressDisplay
{
public:
    explicit ProgressWindow(QWidget *owner);
    ~ProgressWindow() override;

    void begin(const QString &title, const QString &item) override;
    bool advance(int percent) override;
    void end() override;
    void busy(bool on) override;

private:
    QPointer<QWidget> m_owner;
    std::unique_ptr<QProgressDialog> m_dialog;
    int m_busy = 0;
};
