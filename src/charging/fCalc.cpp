#include "fCalc.h"

#include "DeductionCommands.h"
#include "core/Globals.h"
#include "core/MonthChange.h"
#include "core/Seams.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/fMain.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace {

const QString kTip = QStringLiteral("请稍候,系统正在扣除用户的本月费用... 已完成: ");
constexpr qint64 kProgressInterval = 50; // ms
constexpr int kRowsPerClockLook = 64;

// The progress moves while the run holds its transaction, but nothing the operator does reaches a window
// until the run is over.
void letProgressShow()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

struct OverrideCursor
{
    OverrideCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

fCalc::fCalc(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("fCalc"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("扣除本月费用"));
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblNUM = new QLabel(QStringLiteral("0"), this);
    lblNUM->setObjectName(QStringLiteral("lblNUM"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTip);
    layout->addWidget(lblNUM);
    resize(420, 90);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void fCalc::keyPressEvent(QKeyEvent *event)
{
    event->accept();
}

bool fCalc::Calc()
{
    QProgressBar *bar = pProgressBar;
    MonthlyDeduction run;
    run.onStart = [&](int rows) {
        lblNUM->setText(QStringLiteral("0"));
        if (bar) {
            bar->setValue(bar->minimum());
            bar->show();
            if (rows > 0)
                sngStep = float(bar->maximum()) / float(rows);
        }
        letProgressShow();
    };
    // Redrawing the count, and even only letting pending messages run, costs more than deducting a row: both
    // happen a few times a second, between two rows, so the count and the bar still move and the windows repaint
    // while a million rows add no more than a few hundred redraws to the run.
    QElapsedTimer sinceShown;
    sinceShown.start();
    const auto show = [&](int done) {
        if (bar)
            bar->setValue(qMin(bar->maximum(), int(sngStep * float(done))));
        lblNUM->setText(QString::number(done));
        sinceShown.restart();
    };
    run.onRow = [&](int done) {
        // Even the clock is read only every few rows.
        if (done % kRowsPerClockLook != 0 || sinceShown.elapsed() < kProgressInterval)
            return;
        show(done);
        letProgressShow();
    };

    // The month the operator agreed to deduct, not the month the clock reads by the time the run starts.
    const QDate day = MonthChange::askedDay().isValid() ? MonthChange::askedDay() : Seams::today();
    bool committed = false;
    {
        OverrideCursor cursor;
        committed = run.run(day);
    }
    m_totals = run.totals();
    show(m_totals.done);
    if (bar)
        bar->hide();
    if (committed)
        Seams::MsgBox(MonthlyDeduction::summaryText(m_totals), Seams::OkOnly, Seams::Information);
    else if (m_totals.lost)
        Seams::MsgBox(MonthlyDeduction::lostText(), Seams::OkOnly, Seams::Exclamation);
    else if (m_totals.skipped)
        Seams::MsgBox(MonthlyDeduction::alreadyDoneText(day), Seams::OkOnly, Seams::Information);
    close();
    // The usual close steps of the main window: after Yes the program ends, after No it goes on.
    if (m_totals.aborted)
        if (fMain *main = fMain::instance())
            main->close();
    return committed;
}

void installDeductionCommands()
{
    Commands::set(QStringLiteral("fCalc.Calc"), [] {
        auto *window = new fCalc(fMain::instance());
        window->lblTip->setText(kTip);
        window->show();
        letProgressShow();
        return window->Calc();
    });
}
