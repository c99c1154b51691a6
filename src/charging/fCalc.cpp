#include "fCalc.h"

#include "DeductionCommands.h"
#include "core/Commands.h"
#include "core/Globals.h"
#include "core/MonthChange.h"
#include "core/Seams.h"
#include "core/fMain.h"
#include "core/modGlobe.h"
#include "core/modGlobeForms.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <optional>

namespace {

const QString kTip = QStringLiteral("请稍候,系统正在扣除用户的本月费用... 已完成: ");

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

bool hasCome(const QVariant &date, const QDate &today)
{
    if (date.isNull() || !date.isValid())
        return false;
    const QDate d = date.typeId() == QMetaType::QDateTime ? date.toDateTime().date() : date.toDate();
    return d.isValid() && d <= today;
}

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

template <class F>
fCalc::StepResult fCalc::step(F &&f)
{
    for (;;) {
        try {
            f();
            return StepResult::Done;
        } catch (...) {
            modGlobe::ReportError();
        }
        const int answer = Seams::MsgBox(QStringLiteral("重试吗？"), Seams::AbortRetryIgnore);
        if (answer == Seams::Retry)
            continue;
        return answer == Seams::Ignore ? StepResult::Ignored : StepResult::Aborted;
    }
}

QString fCalc::summaryText(const Totals &t)
{
    return QStringLiteral("系统已完成本月用户费用计算，扣除未报停用户本月费用:") + t.sum.toPlainString() + QStringLiteral(" 元")
           + QLatin1Char('\n') + QStringLiteral("由于没有月租未能扣除费用共:") + QString::number(t.noRent)
           + QStringLiteral(" 户; ") + QLatin1Char('\n') + QStringLiteral("未到开通日期用户而不能扣除用户费用:")
           + QString::number(t.notBegun) + QStringLiteral(" 户;");
}

bool fCalc::Calc()
{
    m_totals = Totals{};
    const QDate today = Seams::today();
    const int month = MonthChange::yymm(today);
    QProgressBar *bar = pProgressBar;

    std::shared_ptr<engine::Recordset> rs;
    std::optional<engine::Transaction> transaction;

    const auto finish = [&](bool committed) {
        if (bar)
            bar->hide();
        close();
        return committed;
    };
    const auto abortRun = [&] {
        modGlobe::CancelPendingEdit(rs.get());
        modGlobe::CancelPendingEdit(rSystem.get());
        transaction.reset(); // rolls back whatever was changed
        m_totals.aborted = true;
        finish(false);
        // The usual close steps of the main window: after Yes the program ends, after No it goes on.
        if (fMain *main = fMain::instance())
            main->close();
        return false;
    };

    // 1. The billed subscribers.
    StepResult r = step([&] {
        rs = dbData->openRecordset(QStringLiteral("SELECT * FROM 用户资料 WHERE (计费状态 = ?)"),
                                   engine::RecordsetType::Dynaset, {true});
    });
    if (r == StepResult::Aborted)
        return abortRun();
    if (!rs)
        return finish(false);

    // 2. Nobody to charge: only the month moves on (never backwards).
    if (rs->bof() && rs->eof()) {
        r = step([&] {
            const int stored = rSystem->value(QStringLiteral("Month")).toInt();
            if (stored >= month)
                return;
            rSystem->edit();
            rSystem->setValue(QStringLiteral("Month"), month);
            rSystem->update();
        });
        if (r == StepResult::Aborted)
            return abortRun();
        modGlobe::CancelPendingEdit(rSystem.get());
        return finish(false);
    }

    // 3. Progress.
    OverrideCursor cursor;
    int count = 0;
    try {
        rs->moveLast();
        rs->moveFirst();
        count = rs->recordCount();
        if (bar) {
            bar->setValue(0);
            bar->show();
            if (count > 0)
                sngStep = float(bar->maximum()) / float(count);
        }
    } catch (...) {
    }
    letProgressShow();

    // 4. One transaction for every deduction and the new month. Without it the run cannot be all or nothing, so
    // Ignore is not offered as a way past it.
    r = step([&] { transaction.emplace(*wsData); });
    if (r != StepResult::Done)
        return abortRun();

    // Another workstation may have deducted this month since the question was asked; the transaction holds the
    // write lock, so what is read now stays true until the commit.
    bool alreadyDone = false;
    r = step([&] { alreadyDone = dbData->scalar(QStringLiteral("SELECT Month FROM System")).toInt() >= month; });
    if (r != StepResult::Done)
        return abortRun();
    if (alreadyDone) {
        transaction.reset();
        m_totals.skipped = true;
        return finish(false);
    }

    // 5. Each billed subscriber.
    for (;;) {
        bool atEnd = true;
        r = step([&] { atEnd = rs->eof(); });
        if (r == StepResult::Aborted)
            return abortRun();
        if (atEnd || r == StepResult::Ignored)
            break;

        r = step([&] {
            modGlobe::CancelPendingEdit(rs.get());
            const QVariant rentValue = rs->value(QStringLiteral("月租"));
            if (rentValue.isNull()) {
                ++m_totals.noRent;
                return;
            }
            const Money rent = Money::fromVariant(rentValue);
            if (!hasCome(rs->value(QStringLiteral("开通日期")), today)) {
                ++m_totals.notBegun;
                return;
            }
            const Money balance = Money::fromVariant(rs->value(QStringLiteral("当前余额")));
            rs->edit();
            rs->setValue(QStringLiteral("当前余额"), (balance - rent).toVariant());
            rs->update();
            m_totals.sum += rent;
        });
        if (r == StepResult::Aborted)
            return abortRun();
        if (r == StepResult::Ignored)
            modGlobe::CancelPendingEdit(rs.get());
        ++m_totals.done;

        r = step([&] { rs->moveNext(); });
        if (r == StepResult::Aborted)
            return abortRun();
        if (bar)
            bar->setValue(qMin(bar->maximum(), int(sngStep * float(m_totals.done))));
        lblNUM->setText(QString::number(m_totals.done));
        letProgressShow();
        if (r == StepResult::Ignored)
            break; // no way to the next row
    }

    // 6. The new month, in the same transaction.
    r = step([&] {
        modGlobe::CancelPendingEdit(rSystem.get());
        rSystem->edit();
        rSystem->setValue(QStringLiteral("Month"), month);
        rSystem->update();
    });
    if (r != StepResult::Done)
        return abortRun();

    // 7. Deductions and month take effect together.
    r = step([&] { transaction->commit(); });
    if (r != StepResult::Done)
        return abortRun();

    // 8. Summary.
    if (bar)
        bar->hide();
    Seams::MsgBox(summaryText(m_totals), Seams::OkOnly, Seams::Information);
    return finish(true);
}

void installDeductionCommands()
{
    Commands::set(QStringLiteral("fCalc.Calc"), [] {
        auto *window = new fCalc(fMain::instance());
        window->setWindowFlag(Qt::Tool);
        window->lblTip->setText(kTip);
        window->show();
        letProgressShow();
        return window->Calc();
    });
}
