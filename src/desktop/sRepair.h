#pragma once

#include "core/Maintenance.h"

#include <QDialog>

class QLabel;
class QProgressBar;

// The repair window of the login dialog: checks the closed data file and walks its whole schema with a progress
// display as soon as it is shown, tells the result and closes.
class sRepair : public QDialog
{
    Q_OBJECT
public:
    explicit sRepair(QWidget *parent = nullptr);

    // Checks the file at sRepairPath.
    Maintenance::CheckReport DoRepairDb(const QString &sRepairPath);
    // What the last check found.
    Maintenance::CheckReport report() const { return m_report; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void run();

    bool m_started = false;
    Maintenance::CheckReport m_report;
    QLabel *lblTip = nullptr;
    QLabel *LblDbObj = nullptr;
    QProgressBar *Prb = nullptr;
};
