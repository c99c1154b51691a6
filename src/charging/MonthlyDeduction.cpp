#include "MonthlyDeduction.h"

#include "core/Globals.h"
#include "core/MonthChange.h"
#include "core/Seams.h"
#include "core/StoredDate.h"
#include "core/modGlobe.h"

#include <limits>
#include <optional>

namespace {

const QString kCountSql = QStringLiteral("SELECT count(*) FROM 用户资料 WHERE (计费状态 = ?)");
// The rows after a key, in key order, with the fields the deduction reads.
const QString kBatchSql = QStringLiteral("SELECT rowid, 月租, 开通日期, 当前余额 FROM 用户资料 WHERE (计费状态 = ?) "
                                         "AND rowid > ? ORDER BY rowid LIMIT ?");
const QString kSaveSql = QStringLiteral("UPDATE 用户资料 SET 当前余额 = ? WHERE rowid = ?");
constexpr int kBatchRows = 2000;

bool hasCome(const QVariant &date, const QDate &today)
{
    const QDate d = storedDate(date);
    return d.isValid() && d <= today;
}

} // namespace

template<class F> MonthlyDeduction::StepResult MonthlyDeduction::step(F &&f)
{
    for (;;) {
        try {
            f();
            return StepResult::Done;
        } catch (...) {
            modGlobe::ReportError();
        }
        // SQLite undid the whole transaction by itself (disk full, I/O error...): neither Retry nor Ignore could
        // go on without it, and whatever followed would be stored row by row outside it.
        if (dbData && dbData->transactionLost()) {
            m_totals.lost = true;
            return StepResult::Aborted;
        }
        const int answer = Seams::MsgBox(QStringLiteral("重试吗？"), Seams::AbortRetryIgnore);
        if (answer == Seams::Retry)
            continue;
        return answer == Seams::Ignore ? StepResult::Ignored : StepResult::Aborted;
    }
}

QString MonthlyDeduction::lostText()
{
    return QStringLiteral("数据库已撤销了本次扣费，没有扣除任何用户的费用，用户余额和扣费月份都没有改变。")
        + QLatin1Char('\n') + QStringLiteral("请排除故障（如磁盘空间不足）后重新扣费。");
}

QString MonthlyDeduction::alreadyDoneText(const QDate &day)
{
    return QStringLiteral("其他工作站已经扣除了") + day.toString(QStringLiteral("yy年MM月"))
        + QStringLiteral("的费用，本机没有再扣除，用户余额和扣费月份都没有改变。");
}

QString MonthlyDeduction::summaryText(const Totals &t)
{
    return QStringLiteral("系统已完成本月用户费用计算，扣除未报停用户本月费用:") + t.sum.toPlainString()
        + QStringLiteral(" 元") + QLatin1Char('\n') + QStringLiteral("由于没有月租未能扣除费用共:")
        + QString::number(t.noRent) + QStringLiteral(" 户; ") + QLatin1Char('\n')
        + QStringLiteral("未到开通日期用户而不能扣除用户费用:") + QString::number(t.notBegun) + QStringLiteral(" 户;");
}

bool MonthlyDeduction::run(const QDate &today)
{
    m_totals = Totals {};
    const int month = MonthChange::yymm(today);

    std::optional<engine::Transaction> transaction;
    const auto abortRun = [&] {
        modGlobe::CancelPendingEdit(rSystem.get());
        transaction.reset(); // rolls back whatever was changed
        m_totals.aborted = true;
        return false;
    };

    // 1. The billed subscribers, counted for the progress.
    std::optional<int> billed;
    StepResult r = step([&] { billed = dbData->scalar(kCountSql, { true }).toInt(); });
    if (r == StepResult::Aborted)
        return abortRun();
    if (!billed)
        return false;

    // 2. Nobody to charge: only the month moves on (never backwards). The month is read from the file under the
    // write lock: another workstation may have stored it since this one read it.
    if (*billed == 0) {
        r = step([&] {
            modGlobe::CancelPendingEdit(rSystem.get());
            engine::Transaction monthOnly(*wsData);
            if (dbData->scalar(QStringLiteral("SELECT Month FROM System")).toInt() >= month) {
                m_totals.skipped = true;
                return;
            }
            rSystem->edit();
            rSystem->setValue(QStringLiteral("Month"), month);
            rSystem->update();
            monthOnly.commit();
        });
        modGlobe::CancelPendingEdit(rSystem.get());
        return r == StepResult::Aborted ? abortRun() : false;
    }

    // 3. The progress.
    if (onStart)
        onStart(*billed);

    // 4. One transaction for every deduction and the new month. Without it the run cannot be all or nothing, so
    // Ignore is no way past it.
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
        return false;
    }

    // 5. Each billed subscriber, in the order of the rows, read a batch at a time: one pass over the register, and
    // each row saved by its key. Everything is read inside the transaction, so the rows are those it changes.
    qint64 after = std::numeric_limits<qint64>::min();
    for (;;) {
        std::shared_ptr<engine::Recordset> batch;
        r = step([&] {
            batch = dbData->openRecordset(kBatchSql, engine::RecordsetType::Snapshot, { true, after, kBatchRows });
        });
        if (r == StepResult::Aborted)
            return abortRun();
        if (r == StepResult::Ignored || !batch || (batch->bof() && batch->eof()))
            break; // the end, or no way on to the next rows

        for (; !batch->eof(); batch->moveNext()) {
            after = batch->value(0).toLongLong();
            r = step([&] {
                // A row without a rent is left alone: it must never be charged another row's rent.
                const QVariant rentValue = batch->value(1);
                if (rentValue.isNull()) {
                    ++m_totals.noRent;
                    return;
                }
                const Money rent = Money::fromVariant(rentValue);
                if (!hasCome(batch->value(2), today)) {
                    ++m_totals.notBegun;
                    return;
                }
                const Money balance = Money::fromVariant(batch->value(3)); // Null counts as 0
                dbData->execute(kSaveSql, { (balance - rent).toVariant(), after });
                m_totals.sum += rent;
            });
            if (r == StepResult::Aborted)
                return abortRun();
            ++m_totals.done;
            if (onRow)
                onRow(m_totals.done);
        }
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
    return true;
}
