#include "DataGen.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "subscribers/KeyText.h"

#include <benchmark/benchmark.h>

// Opening the data file and reading every subscriber row once, as a list window does.
static void BM_OpenAndReadSubscribers(benchmark::State &state)
{
    const QString path = bench::dataFileWith(int(state.range(0)));
    for (auto _ : state) {
        auto db = engine::Database::open(path, databasePassword());
        auto rs = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Snapshot);
        double total = 0;
        for (; !rs->eof(); rs->moveNext())
            total += rs->value(17).toDouble();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenAndReadSubscribers)->Arg(100000)->Unit(benchmark::kMillisecond);

// Walking a dynaset row by row reads each row on demand.
static void BM_DynasetWalk(benchmark::State &state)
{
    const QString path = bench::dataFileWith(int(state.range(0)));
    auto db = engine::Database::open(path, databasePassword());
    for (auto _ : state) {
        auto rs = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Dynaset);
        double total = 0;
        for (; !rs->eof(); rs->moveNext())
            total += rs->value(17).toDouble();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DynasetWalk)->Arg(100000)->Unit(benchmark::kMillisecond);

// The twin check made before a new subscriber is stored: a number that reads like no other (none is taken).
static void BM_NewNumberTwinCheck(benchmark::State &state)
{
    const QString path = bench::dataFileWith(int(state.range(0)));
    auto db = engine::Database::open(path, databasePassword());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            KeyText::taken(*db, QStringLiteral("用户资料"), QStringLiteral("编号"), QStringLiteral("Ｘ９９９９９９９")));
}
BENCHMARK(BM_NewNumberTwinCheck)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
