#include "DataGen.h"
#include "charging/MonthlyDeduction.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Seams.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSubscribers = 100000;
const QDate kToday(2026, 12, 17);

// No dialog in a benchmark: any question is answered Abort, so a failure ends the run instead of waiting.
class QuietSeams : public Seams::Handler
{
public:
    int message(const Seams::MessageRequest &) override
    {
        ++messages;
        return Seams::Abort;
    }
    bool input(const Seams::InputRequest &, QString *) override { return false; }
    QString file(const Seams::FileRequest &) override { return QString(); }
    QDateTime now() override { return QDateTime(kToday, QTime(9, 0)); }
    void beep() override { }
    int messages = 0;
};

// Both benchmarks work on one private copy of the generated file, so that they compare like with like and leave
// the shared file to the other benchmarks.
QString deductionFile()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString copy = dir.path() + QStringLiteral("/deduction.dat");
        QFile::copy(bench::dataFileWith(kSubscribers), copy);
        return copy;
    }();
    return path;
}

void openDeductionFile()
{
    sDataPath = deductionFile();
    ModSql::OpenDataBase();
}

// The month before the run, so that every run deducts.
void resetMonth()
{
    dbData->execute(QStringLiteral("UPDATE System SET Month = 2611"));
}

// The program's deduction: row by row through the dynaset, in one transaction, with the progress callbacks.
void BM_MonthlyDeduction(benchmark::State &state)
{
    QuietSeams seams;
    Seams::setHandler(&seams);
    openDeductionFile();
    MonthlyDeduction run;
    int rows = 0;
    run.onRow = [&](int done) { rows = done; };
    for (auto _ : state) {
        state.PauseTiming();
        resetMonth();
        state.ResumeTiming();
        if (!run.run(kToday))
            state.SkipWithError("the deduction was not committed");
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
    CloseDataFile();
    Seams::setHandler(nullptr);
}
BENCHMARK(BM_MonthlyDeduction)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same arithmetic as one SQL UPDATE and the new month, in one transaction, on the same file.
void BM_DeductionSingleUpdate(benchmark::State &state)
{
    openDeductionFile();
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetMonth();
        state.ResumeTiming();
        engine::Transaction transaction(*dbData);
        rows = dbData->execute(QStringLiteral("UPDATE 用户资料 SET 当前余额 = IFNULL(当前余额, 0) - 月租 "
                                              "WHERE 计费状态 = ? AND 月租 IS NOT NULL AND 开通日期 IS NOT NULL "
                                              "AND date(开通日期) <= ?"),
            { true, kToday.toString(Qt::ISODate) });
        dbData->execute(QStringLiteral("UPDATE System SET Month = ?"), { 2612 });
        transaction.commit();
    }
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
    CloseDataFile();
}
BENCHMARK(BM_DeductionSingleUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
