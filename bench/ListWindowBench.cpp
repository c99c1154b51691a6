#include "DataGen.h"
#include "core/Globals.h"
#include "core/ListWindow.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "printing/ListCommands.h"
#include "printing/fPView.h"

#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSubscribers = 100000;
// The billed subscribers, as the status list asks for them.
const QString kBilledSql = QStringLiteral("SELECT * FROM 用户资料 WHERE 计费状态 <> 0");

void openFile()
{
    if (dbData)
        return;
    dbData = engine::Database::open(bench::dataFileWith(kSubscribers), databasePassword());
    installListCommands();
}

// The whole request of a status list: snapshot of every subscriber, count, columns and the first page.
void BM_OpenListWindow100k(benchmark::State &state)
{
    openFile();
    for (auto _ : state) {
        ModSql::ShowRecords(kBilledSql, QStringLiteral("计费用户"));
        benchmark::DoNotOptimize(fPView::instance()->Lvw->topLevelItemCount());
    }
    state.counters["rows"] = fPView::instance()->rFill->recordCount();
}
BENCHMARK(BM_OpenListWindow100k)->Unit(benchmark::kMillisecond);

// One page further through the 100,000 rows, and back to the first page at the end.
void BM_NextPage100k(benchmark::State &state)
{
    openFile();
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
    openFile();
    ModSql::ShowRecords(QStringLiteral("用户资料"), QStringLiteral("用户资料"));
    fPView *w = fPView::instance();
    for (auto _ : state)
        w->Lvw_ColumnClick(1);
}
BENCHMARK(BM_SortPage)->Unit(benchmark::kMicrosecond);

// The snapshot alone, for comparison with the whole listing: what the window adds is the rest.
void BM_OpenSnapshot100k(benchmark::State &state)
{
    openFile();
    for (auto _ : state) {
        RecordsetPtr rs = dbData->openRecordset(kBilledSql, engine::RecordsetType::Snapshot);
        rs->moveLast();
        benchmark::DoNotOptimize(rs->recordCount());
    }
}
BENCHMARK(BM_OpenSnapshot100k)->Unit(benchmark::kMillisecond);

} // namespace
