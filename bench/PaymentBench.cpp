#include "DataGen.h"
#include "Raw.h"
#include "charging/PayLookup.h"
#include "charging/PaymentSave.h"
#include "core/DocumentNumber.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <benchmark/benchmark.h>

namespace {

#define SIZES Arg(bench::kSizes[0])->Arg(bench::kSizes[1])

// The i-th subscriber of a walk that visits the numbers out of order.
QString scatteredSubscriber(int i, int subscribers)
{
    return QString::number(1 + (qint64(i) * 7919) % subscribers).rightJustified(7, QLatin1Char('0'));
}

// One rent payment (charge row and the subscriber's four fields in one transaction) into a large file.
void BM_SavePayment(benchmark::State &state)
{
    const int size = int(state.range(0));
    auto db = engine::Database::open(bench::privateCopy(size), databasePassword());
    const QString last = db->scalar(QStringLiteral("SELECT MAX(收费编号) FROM 收费资料")).toString();
    DocumentNumber number = DocumentNumber::fromLastUsed(last);
    int i = 0;
    for (auto _ : state) {
        PaymentSave::Payment p;
        p.subscriber = scatteredSubscriber(i++, size);
        p.rent = true;
        p.due = Money::fromInt(180);
        p.collected = p.due;
        p.paidUntil = QDate(2026, 6, 30);
        p.payDate = QDate(2025, 12, 17);
        p.method = QStringLiteral("现金");
        p.operatorName = QStringLiteral("管理员");
        benchmark::DoNotOptimize(PaymentSave::Save(*db, number, p));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePayment)->SIZES->Unit(benchmark::kMillisecond);

// The floor: the same rows written by the same statements in one transaction.
void BM_SavePaymentRaw(benchmark::State &state)
{
    const int size = int(state.range(0));
    bench::Raw raw(bench::privateCopy(size));
    static int i = 0; // receipt numbers stay unique over the repeated runs of the benchmark
    for (auto _ : state) {
        const QString subscriber = scatteredSubscriber(i++, size);
        raw.exec("BEGIN IMMEDIATE");
        raw.run("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 优惠金额, 收费日期, 收费方式, 操作员, 备注) "
                "VALUES (?, ?, 180, 0, '2025-12-17', '现金', '管理员', NULL)",
            { QStringLiteral("R%1").arg(i, 9, 10, QLatin1Char('0')), subscriber });
        raw.run("UPDATE 用户资料 SET 当前余额 = ROUND(COALESCE(当前余额, 0) + 180, 4), 优惠金额 = "
                "ROUND(COALESCE(优惠金额, 0) + 0, 4), 终止日期 = '2026-06-30', 滞纳金 = 0 WHERE 编号 = ?",
            { subscriber });
        raw.run("SELECT 当前余额 FROM 用户资料 WHERE 编号 = ?", { subscriber });
        raw.exec("COMMIT");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SavePaymentRaw)->SIZES->Unit(benchmark::kMillisecond);

// A keyword search over the names, then the addresses and the units: one that only an address holds, one that
// many names hold (the first 100 are listed) and one that nothing holds (all three fields are searched through).
void BM_KeywordLookup(benchmark::State &state, const QString &keyword)
{
    auto db = engine::Database::open(bench::dataFileWith(int(state.range(0))), databasePassword());
    PayLookup::SearchKeyword(*db, keyword, PayLookup::DefaultOrder()); // the register read into the cache
    for (auto _ : state) {
        const auto r = PayLookup::SearchKeyword(*db, keyword, PayLookup::DefaultOrder());
        benchmark::DoNotOptimize(r.candidates.size());
    }
}
BENCHMARK_CAPTURE(BM_KeywordLookup, Address, QStringLiteral("幸福路99999"))->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeywordLookup, Capped, QStringLiteral("用户12"))->SIZES->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_KeywordLookup, NoMatch, QStringLiteral("不存在的词"))->SIZES->Unit(benchmark::kMillisecond);

// The floor of a search that finds nothing: one scan testing the three fields.
void BM_KeywordLookupRaw(benchmark::State &state)
{
    bench::Raw raw(bench::dataFileWith(int(state.range(0))));
    const char *sql
        = "SELECT 编号, 名称, 地址 FROM 用户资料 WHERE 名称 LIKE ?1 ESCAPE '\\' OR 地址 LIKE ?1 ESCAPE '\\' "
          "OR 单位 LIKE ?1 ESCAPE '\\'";
    raw.run(sql, { QStringLiteral("%不存在的词%") });
    for (auto _ : state)
        benchmark::DoNotOptimize(raw.run(sql, { QStringLiteral("%不存在的词%") }));
}
BENCHMARK(BM_KeywordLookupRaw)->SIZES->Unit(benchmark::kMillisecond);

// The exact number lookup on the window's table recordset: as loaded, and after the window walked the register so
// that every row key is held.
void BM_ExactNumberLookup(benchmark::State &state, bool keysHeld)
{
    const int size = int(state.range(0));
    auto db = engine::Database::open(bench::dataFileWith(size), databasePassword());
    auto rUser = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
    rUser->setIndex(QStringLiteral("编号"));
    if (keysHeld)
        rUser->moveLast();
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(PayLookup::FindExact(*rUser, scatteredSubscriber(i++, size)));
}
BENCHMARK_CAPTURE(BM_ExactNumberLookup, Loaded, false)->SIZES->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ExactNumberLookup, KeysHeld, true)->SIZES->Unit(benchmark::kMicrosecond);

// The floor: the row key by the unique index.
void BM_ExactNumberLookupRaw(benchmark::State &state)
{
    const int size = int(state.range(0));
    bench::Raw raw(bench::dataFileWith(size));
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            raw.run("SELECT rowid FROM 用户资料 WHERE 编号 = ?", { scatteredSubscriber(i++, size) }));
}
BENCHMARK(BM_ExactNumberLookupRaw)->SIZES->Unit(benchmark::kMicrosecond);

// What the payment window opens when it loads: the subscribers in number order, the charges and the fee types,
// on a connection already open.
void BM_PaymentWindowRecordsets(benchmark::State &state)
{
    auto db = engine::Database::open(bench::dataFileWith(int(state.range(0))), databasePassword());
    for (auto _ : state) {
        auto rUser = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
        rUser->setIndex(QStringLiteral("编号"));
        auto rPay = db->openRecordset(QStringLiteral("收费资料"), engine::RecordsetType::Table);
        auto rLeiXing = db->openRecordset(QStringLiteral("收费类型"), engine::RecordsetType::Table);
        auto names
            = db->openRecordset(QStringLiteral("SELECT 类型名称 FROM 收费类型"), engine::RecordsetType::Snapshot);
        benchmark::DoNotOptimize(rUser->value(0));
        benchmark::DoNotOptimize(names->recordCount());
    }
}
BENCHMARK(BM_PaymentWindowRecordsets)->SIZES->Unit(benchmark::kMillisecond);

// The floor: the first row of each, in the same orders.
void BM_PaymentWindowRecordsetsRaw(benchmark::State &state)
{
    bench::Raw raw(bench::dataFileWith(int(state.range(0))));
    for (auto _ : state) {
        raw.run("SELECT * FROM 用户资料 WHERE rowid = (SELECT rowid FROM 用户资料 ORDER BY 编号 LIMIT 1)");
        raw.run("SELECT rowid FROM 收费资料 ORDER BY rowid LIMIT 1");
        raw.run("SELECT rowid FROM 收费类型 ORDER BY rowid LIMIT 1");
        raw.run("SELECT 类型名称 FROM 收费类型");
    }
}
BENCHMARK(BM_PaymentWindowRecordsetsRaw)->SIZES->Unit(benchmark::kMillisecond);

} // namespace
