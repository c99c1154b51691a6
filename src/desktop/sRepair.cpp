/*
 * Checks the data file named by sDataPath inside a modal dialog and reports the outcome in a
 * message box. The first show event queues run(), which calls DoRepairDb(); that fills m_report,
 * and run() picks the message from its outcome. Two callbacks passed to Maintenance::CheckDataFile
 * keep the label and the bar moving while the check holds the thread.
 */
#include "sRepair.h"

#include "DesktopGlobals.h"
#include "WaitCursor.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/Seams.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

sRepair::sRepair(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setModal(true);
    lblTip = new QLabel(QStringLiteral("正在核实数据结构:"), this);
    LblDbObj = new QLabel(this);
    LblDbObj->setMinimumWidth(320);
    Prb = new QProgressBar(this);
    Prb->setRange(0, 100);
    Prb->hide();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTip);
    layout->addWidget(LblDbObj);
    layout->addWidget(Prb);
}

void sRepair::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        // The zero timer lets showEvent() return first, so the check starts from the event loop
        // and not inside the show. m_started keeps a second show from starting it again.
        QTimer::singleShot(0, this, &sRepair::run);
    }
}

void sRepair::run()
{
    {
        // The inner block destroys the wait cursor object before a message box opens.
        WaitCursor wait;
        lblTip->setText(QStringLiteral("正在核实当前数据结构:..."));
        DoRepairDb(sDataPath);
    }
    const QString path = QDir::toNativeSeparators(sDataPath);
    const QString file = QStringLiteral("数据 '") + path + QStringLiteral(" '");
    switch (m_report.outcome) {
    case Maintenance::CheckReport::Outcome::Sound:
        Seams::MsgBox(file + QStringLiteral("已修复完毕!"), Seams::OkOnly, Seams::Information);
        break;
    case Maintenance::CheckReport::Outcome::Busy:
        Seams::MsgBox(file + QStringLiteral("正被其它工作站使用,没有检查。\n数据已被写保护!确认没有其它用户打开原有数据!"),
            Seams::OkOnly, Seams::Exclamation);
        break;
    case Maintenance::CheckReport::Outcome::Unusable:
        Seams::MsgBox(file + QStringLiteral("无法打开,没有检查:\n") + m_report.problems.join(QLatin1Char('\n'))
                + QStringLiteral("\n\n请确认选择的数据文件和数据库密码无误;文件确已损坏时请从备份数据中恢复数据。"),
            Seams::OkOnly, Seams::Critical);
        break;
    case Maintenance::CheckReport::Outcome::Damaged:
        // A damaged file does not compact either: only the backup brings the data back.
        Seams::MsgBox(file + QStringLiteral("已损坏,未能修复。\n") + Maintenance::ProblemSummary(m_report.problems)
                + QStringLiteral("\n\n请从备份数据中恢复数据。"),
            Seams::OkOnly, Seams::Critical);
        break;
    }
    // The dialog is accepted whatever the outcome, so a caller has to read report() to tell them
    // apart.
    accept();
}

Maintenance::CheckReport sRepair::DoRepairDb(const QString &sRepairPath)
{
    Prb->setValue(0);
    Prb->show();
    QApplication::processEvents();
    m_report = Maintenance::CheckDataFile(
        sRepairPath,
        [this](const QString &name) {
            LblDbObj->setText(name);
            QApplication::processEvents();
        },
        [this](int done, int total) {
            if (total > 0) {
                // With 8 objects the step is 12.5, so after the third the bar stands at int(37.5)
                // = 37. A total of 0 leaves the bar alone and avoids the division.
                sngStep = float(Prb->maximum()) / float(total);
                Prb->setValue(int(sngStep * float(done)));
            }
        });
    return m_report;
}
