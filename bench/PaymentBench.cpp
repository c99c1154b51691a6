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

// The i-th subscriber of a walk that visits the numbers out of order.
QString scatteredSubscriber(int i)
{
    return QString::number(1 + (i * 7919) % kSubscribers).rightJustified(7, QLatin1Char('0'));
}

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
        p.subscriber = scatteredSubscriber(i);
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

// A keyword search over the names, then the addresses and the units: one that only an address holds, one that
// many names hold (the first 100 are listed) and one that nothing holds (all three fields are searched through).
void BM_KeywordLookup(benchmark::State &state, const QString &keyword)
{
    const QString path = bench::dataFileWith(kSubscribers);
    auto db = engine::Database::open(path, databasePassword());
    for (auto _ : state) {
        const auto r = PayLookup::SearchKeyword(*db, keyword, PayLookup::DefaultOrder());
        benchmark::DoNotOptimize(r.candidates.size());
    }
}
BENCHMARK_CAPTURE(BM_KeywordLookup, Address, QStringLiteral("幸福路99999"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeywordLookup, Capped, QStringLiteral("用户12"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeywordLookup, NoMatch, QStringLiteral("不存在的词"))->Unit(benchmark::kMillisecond);

// The exact number lookup on the window's table recordset.
void BM_ExactNumberLookup(benchmark::State &state)
{
    const QString path = bench::dataFileWith(kSubscribers);
    auto db = engine::Database::open(path, databasePassword());
    auto rUser = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
    rUser->setIndex(QStringLiteral("编号"));
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PayLookup::FindExact(*rUser, scatteredSubscriber(i++)));
    }
}
BENCHMARK(BM_ExactNumberLookup)->Unit(benchmark::kMicrosecond);

} // namespace
