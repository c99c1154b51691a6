#include "DataGen.h"
#include "charging/PayLookup.h"
#include "charging/PaymentSave.h"
#include "core/DocumentNumber.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSubscribers = 100000;

// One rent payment (charge row and the subscriber's four fields in one transaction) into a large file.
void BM_SavePayment(benchmark::State &state)
{
    const QString path = bench::dataFileWith(kSubscribers);
    auto db = engine::Database::open(path, databasePassword());
    const int stored = db->scalar(QStringLiteral("SELECT COUNT(*) FROM 收费资料")).toInt();
    DocumentNumber number = DocumentNumber::fromLastUsed(QString::number(stored).rightJustified(8, QLatin1Char('0')));
    int i = 0;
    for (auto _ : state) {
        PaymentSave::Payment p;
        p.subscriber = QString::number(1 + (i * 7919) % kSubscribers).rightJustified(7, QLatin1Char('0'));
        p.rent = true;
        p.due = Money::fromInt(180);
        p.collected = p.due;
        p.paidUntil = QDate(2026, 6, 30);
        p.payDate = QDate(2025, 12, 17);
        p.method = QStringLiteral("现金");
        p.operatorName = QStringLiteral("管理员");
        benchmark::DoNotOptimize(PaymentSave::Save(*db, number, p));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePayment)->Unit(benchmark::kMillisecond);

// A keyword that no name holds: the names are searched through, then the addresses.
void BM_KeywordLookupAddress(benchmark::State &state)
{
    const QString path = bench::dataFileWith(kSubscribers);
    auto db = engine::Database::open(path, databasePassword());
    for (auto _ : state) {
        const auto r = PayLookup::SearchKeyword(*db, QStringLiteral("幸福路99999"), PayLookup::DefaultOrder());
        benchmark::DoNotOptimize(r.candidates.size());
    }
}
BENCHMARK(BM_KeywordLookupAddress)->Unit(benchmark::kMillisecond);

// A keyword many names hold: the first 100 are listed.
void BM_KeywordLookupCapped(benchmark::State &state)
{
    const QString path = bench::dataFileWith(kSubscribers);
    auto db = engine::Database::open(path, databasePassword());
    for (auto _ : state) {
        const auto r = PayLookup::SearchKeyword(*db, QStringLiteral("用户12"), PayLookup::DefaultOrder());
        benchmark::DoNotOptimize(r.candidates.size());
    }
}
BENCHMARK(BM_KeywordLookupCapped)->Unit(benchmark::kMillisecond);

// A keyword nothing holds: all three fields are searched through.
void BM_KeywordLookupNoMatch(benchmark::State &state)
{
    const QString path = bench::dataFileWith(kSubscribers);
    auto db = engine::Database::open(path, databasePassword());
    for (auto _ : state) {
        const auto r = PayLookup::SearchKeyword(*db, QStringLiteral("不存在的词"), PayLookup::DefaultOrder());
        benchmark::DoNotOptimize(r.candidates.size());
    }
}
BENCHMARK(BM_KeywordLookupNoMatch)->Unit(benchmark::kMillisecond);

// The exact number lookup on the window's table recordset.
void BM_ExactNumberLookup(benchmark::State &state)
{
    const QString path = bench::dataFileWith(kSubscribers);
    auto db = engine::Database::open(path, databasePassword());
    auto rUser = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
    rUser->setIndex(QStringLiteral("编号"));
    int i = 0;
    for (auto _ : state) {
        const QString n = QString::number(1 + (i++ * 7919) % kSubscribers).rightJustified(7, QLatin1Char('0'));
        benchmark::DoNotOptimize(PayLookup::FindExact(*rUser, n));
    }
}
BENCHMARK(BM_ExactNumberLookup)->Unit(benchmark::kMicrosecond);

} // namespace
