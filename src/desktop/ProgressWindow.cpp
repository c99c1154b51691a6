/*
 * Shows copy progress in a window-modal dialog and other long work under a wait cursor, as two
 * independent states: the dialog lives from begin to end, while busy calls are counted so that the
 * destructor can undo those still outstanding.
 */
#include "ProgressWindow.h"

#include <QApplication>
#include <QCursor>
#include <QProgressDialog>

ProgressWindow::ProgressWindow(QWidget *owner) : m_owner(owner) { }

ProgressWindow::~ProgressWindow()
{
    end();
    while (m_busy > 0)
        busy(false);
}

void ProgressWindow::begin(const QString &title, const QString &item)
{
    m_dialog = std::make_unique<QProgressDialog>(item, QStringLiteral("取消"), 0, 100, m_owner);
    m_dialog->setWindowTitle(title);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(300);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setValue(0);
}

bool ProgressWindow::advance(int percent)
{
    // Without a dialog there is nothing to cancel, so the caller is told to go on.
    if (!m_dialog)
        return true;
    m_dialog->setValue(percent);
    QApplication::processEvents();
    return !m_dialog->wasCanceled();
}

void ProgressWindow::end()
{
    if (m_dialog)
        m_dialog->close();
    m_dialog.reset();
}

void ProgressWindow::busy(bool on)
{
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busy;
    } else if (m_busy > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_busy;
    }
}
