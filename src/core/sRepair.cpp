/*
 * Checks a data file behind a modal window that starts its own work: the first show queues run,
 * which passes the global data path to DoRepairDb, and the problems gathered there decide which of
 * two messages appears. The dialog accepts itself after either one, so the outcome is read from
 * problems().
 */
#include "sRepair.h"

#include "Globals.h"
#include "Maintenance.h"
#include "Seams.h"
#include "WaitCursor.h"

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
        // The zero timer lets showEvent return first, so the check starts from the event loop.
        QTimer::singleShot(0, this, &sRepair::run);
    }
}

void sRepair::run()
{
    {
        // The inner block destroys wait before either message box opens.
        WaitCursor wait;
        lblTip->setText(QStringLiteral("正在核实当前数据结构:..."));
        DoRepairDb(sDataPath);
    }
    const QString path = QDir::toNativeSeparators(sDataPath);
    if (m_problems.isEmpty()) {
        Seams::MsgBox(
            QStringLiteral("数据 '") + path + QStringLiteral(" '已修复完毕!"), Seams::OkOnly, Seams::Information);
    } else {
        // With 18 problems, 15 are listed and one line of dots stands for the rest.
        QStringList shown = m_problems.mid(0, 15);
        if (m_problems.size() > 15)
            shown << QStringLiteral("……");
        Seams::MsgBox(QStringLiteral("数据 '") + path + QStringLiteral(" '检查发现错误,未能修复:\n") + shown.join('\n')
                + QStringLiteral("\n\n请从备份数据中恢复数据,或用\"压缩修复数据。\"重建数据文件。"),
            Seams::OkOnly, Seams::Critical);
    }
    accept();
}

QStringList sRepair::DoRepairDb(const QString &sRepairPath)
{
    Prb->setValue(0);
    Prb->show();
    QApplication::processEvents();
    m_problems = Maintenance::CheckDataFile(
        sRepairPath,
        [this](const QString &name) {
            // Pumping events repaints the label while run still holds up the event loop.
            LblDbObj->setText(name);
            QApplication::processEvents();
        },
        [this](int done, int total) {
            if (total > 0) {
                // For a total of 40 the step is 2.5, so 10 done shows 25.
                sngStep = float(Prb->maximum()) / float(total);
                Prb->setValue(int(sngStep * float(done)));
            }
        });
    return m_problems;
}
