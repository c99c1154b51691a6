#include "DataGen.h"
#include "Raw.h"
#include "core/Globals.h"
#include "core/ListWindow.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "printing/ListCommands.h"
#include "printing/fPView.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

// The billed subscribers, as the status list asks for them.
const QString kBilledSql = QStringLiteral("SELECT * FROM 用户资料 WHERE 计费状态 <> 0");

void openFile(int subscribers)
{
    const QString path = bench::dataFileWith(subscribers);
    if (dbData && dbData->path() == path)
        return;
    if (fPView *w = fPView::instance())
        w->rFill.reset();
    dbData = engine::Database::open(path, databasePassword());
    installListCommands();
}

// The whole request of a status list: count, columns and the first page. The first listing on a fresh connection
// (cold: every page decrypted into the cache) is reported apart from the timed ones.
void BM_ListWindowFirstPage(benchmark::State &state)
{
    dbData.reset();
    openFile(int(state.range(0)));
    QElapsedTimer cold;
    cold.start();
    bench::PeakMemory coldMemory;
    ModSql::ShowRecords(kBilledSql, QStringLiteral("计费用户"));
    state.counters["cold_ms"] = double(cold.elapsed());
    state.counters["cold_peak_MB"] = coldMemory.megabytes();
    bench::PeakMemory memory;
    for (auto _ : state) {
        ModSql::ShowRecords(kBilledSql, QStringLiteral("计费用户"));
        benchmark::DoNotOptimize(fPView::instance()->Lvw->topLevelItemCount());
    }
    state.counters["peak_MB"] = memory.megabytes();
    state.counters["rows"] = fPView::instance()->rFill->recordCount();
}
BENCHMARK(BM_ListWindowFirstPage)->Arg(bench::kSizes[0])->Arg(bench::kSizes[1])->Unit(benchmark::kMillisecond);

// The floor: the count and the first hundred rows of the same query.
void BM_ListWindowFirstPageRaw(benchmark::State &state)
{
    bench::Raw raw(bench::dataFileWith(int(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(raw.run("SELECT count(*) FROM 用户资料 WHERE 计费状态 <> 0"));
        benchmark::DoNotOptimize(raw.run("SELECT * FROM 用户资料 WHERE 计费状态 <> 0 LIMIT 100"));
    }
}
BENCHMARK(BM_ListWindowFirstPageRaw)->Arg(bench::kSizes[0])->Arg(bench::kSizes[1])->Unit(benchmark::kMillisecond);

// One page further through the 100,000 rows, and back to the first page at the end.
void BM_NextPage100k(benchmark::State &state)
{
    openFile(bench::kSizes[0]);
    ModSql::ShowRecords(QStringLiteral("用户资料"), QStringLiteral("用户资料"));
    fPView *w = fPView::instance();
    for (auto _ : state) {
        if (!w->cmdNext->isEnabled()) {
            w->rFill->setAbsolutePosition(0);
            w->doListFill();
        } else {
            w->cmdNext->click();
        }
        benchmark::DoNotOptimize(w->Lvw->topLevelItemCount());
    }
}
BENCHMARK(BM_NextPage100k)->Unit(benchmark::kMillisecond);

// Sorting the loaded page by a column, as a header click does.
void BM_SortPage(benchmark::State &state)
{
    openFile(bench::kSizes[0]);
    ModSql::ShowRecords(QStringLiteral("用户资料"), QStringLiteral("用户资料"));
    fPView *w = fPView::instance();
    for (auto _ : state)
        w->Lvw_ColumnClick(1);
}
BENCHMARK(BM_SortPage)->Unit(benchmark::kMicrosecond);

// A snapshot read whole, as other windows open small queries: what the list window no longer pays.
void BM_OpenSnapshot100k(benchmark::State &state)
{
    openFile(bench::kSizes[0]);
    for (auto _ : state) {
        RecordsetPtr rs = dbData->openRecordset(kBilledSql, engine::RecordsetType::Snapshot);
        rs->moveLast();
        benchmark::DoNotOptimize(rs->recordCount());
    }
}
BENCHMARK(BM_OpenSnapshot100k)->Unit(benchmark::kMillisecond);

} // namespace
