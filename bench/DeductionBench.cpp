#include "DataGen.h"
#include "Raw.h"
#include "charging/MonthlyDeduction.h"
#include "charging/fCalc.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Seams.h"

#include <benchmark/benchmark.h>

namespace {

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

// Both benchmarks work on this run's own copy of the generated file, so that they compare like with like and leave
// the kept file as it was made.
void openDeductionFile(int subscribers)
{
    sDataPath = bench::privateCopy(subscribers);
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
    openDeductionFile(int(state.range(0)));
    MonthlyDeduction run;
    int rows = 0;
    run.onRow = [&](int done) { rows = done; };
    bench::PeakMemory memory;
    for (auto _ : state) {
        state.PauseTiming();
        resetMonth();
        state.ResumeTiming();
        if (!run.run(kToday))
            state.SkipWithError("the deduction was not committed");
    }
    state.counters["peak_MB"] = memory.megabytes();
    state.counters["rows"] = rows;
    state.SetItemsProcessed(state.iterations() * rows);
    CloseDataFile();
    Seams::setHandler(nullptr);
}
BENCHMARK(BM_MonthlyDeduction)
    ->Arg(bench::kSizes[0])
    ->Arg(bench::kSizes[1])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// The deduction as the operator starts it: the window with its running count, letting messages run between rows.
void BM_MonthlyDeductionWindow(benchmark::State &state)
{
    QuietSeams seams;
    Seams::setHandler(&seams);
    openDeductionFile(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        resetMonth();
        auto *window = new fCalc;
        window->show();
        state.ResumeTiming();
        if (!window->Calc())
            state.SkipWithError("the deduction was not committed");
    }
    CloseDataFile();
    Seams::setHandler(nullptr);
}
BENCHMARK(BM_MonthlyDeductionWindow)->Arg(bench::kSizes[0])->Unit(benchmark::kMillisecond)->Iterations(2);

// The floor: the same arithmetic as one SQL UPDATE and the new month, in one transaction, on the same file.
void BM_MonthlyDeductionRaw(benchmark::State &state)
{
    bench::Raw raw(bench::privateCopy(int(state.range(0))));
    long long rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        raw.exec("UPDATE System SET Month = 2611");
        state.ResumeTiming();
        raw.exec("BEGIN IMMEDIATE");
        rows = raw.run("UPDATE 用户资料 SET 当前余额 = IFNULL(当前余额, 0) - 月租 WHERE 计费状态 = 1 "
                       "AND 月租 IS NOT NULL AND 开通日期 IS NOT NULL AND date(开通日期) <= ?",
            { kToday.toString(Qt::ISODate) });
        raw.run("UPDATE System SET Month = ?", { 2612 });
        raw.exec("COMMIT");
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_MonthlyDeductionRaw)
    ->Arg(bench::kSizes[0])
    ->Arg(bench::kSizes[1])
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace
