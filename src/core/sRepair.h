#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QProgressBar;

// The repair window of the login dialog: checks the closed data file and walks its whole schema with a progress
// display as soon as it is shown, tells the result and closes.
class sRepair : public QDialog
{
    Q_OBJECT
public:
    explicit sRepair(QWidget *parent = nullptr);

    // Checks the file at sRepairPath; empty when it is sound, else what is wrong.
    QStringList DoRepairDb(const QString &sRepairPath);
    // What the last check found.
    QStringList problems() const { return m_problems; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void run();

    bool m_started = false;
    QStringList m_problems;
    QLabel *lblTip = nullptr;
    QLabel *LblDbObj = nullptr;
    QProgressBar *Prb = nullptr;
};
