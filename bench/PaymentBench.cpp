#include "DataGen.h"
#include "Probe.h"
#include "Raw.h"
#include "charging/PayLookup.h"
#include "charging/PaymentSave.h"
#include "core/DocumentNumber.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

// Warm figures: a cashier repeats these many times a day on a program that has long been running. Each is taken in a
// fresh process after a first run that read what it needs into the cache; the time is the mean of the repeats
// that follow, the memory what those repeats add.

#define SIZES Arg(bench::kSizes[0])->Arg(bench::kSizes[1])

// The i-th subscriber of a walk that visits the numbers out of order.
QString scatteredSubscriber(int i, int subscribers)
{
    return QString::number(1 + (qint64(i) * 7919) % subscribers).rightJustified(7, QLatin1Char('0'));
}

PaymentSave::Payment rentPayment(const QString &subscriber)
{
    PaymentSave::Payment p;
    p.subscriber = subscriber;
    p.rent = true;
    p.due = Money::fromInt(180);
    p.collected = p.due;
    p.paidUntil = QDate(2026, 6, 30);
    p.payDate = QDate(2025, 12, 17);
    p.method = QStringLiteral("现金");
    p.operatorName = QStringLiteral("管理员");
    return p;
}

constexpr int kSaves = 200;

} // namespace

// One rent payment (charge row and the subscriber's four fields in one transaction) into a large file.
BENCH_PROBE(SavePayment, true)
{
    auto db = engine::Database::open(args.path, databasePassword());
    const QString last
        = db->scalar(QStringLiteral("SELECT MAX(收费编号) FROM 收费资料 WHERE 收费编号 NOT LIKE 'R%'")).toString();
    DocumentNumber number = DocumentNumber::fromLastUsed(last);
    PaymentSave::Save(*db, number, rentPayment(scatteredSubscriber(0, args.size)));
    m.start();
    for (int i = 1; i <= kSaves; ++i)
        benchmark::DoNotOptimize(PaymentSave::Save(*db, number, rentPayment(scatteredSubscriber(i, args.size))));
    m.stop(kSaves);
}

// The floor: the same rows written by the same statements in one transaction. Its receipts go again afterwards.
BENCH_PROBE(SavePaymentRaw, true)
{
    bench::Raw raw(args.path);
    const auto save = [&](int i) {
        const QString subscriber = scatteredSubscriber(i, args.size);
        raw.exec("BEGIN IMMEDIATE");
        raw.run("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 优惠金额, 收费日期, 收费方式, 操作员, 备注) "
                "VALUES (?, ?, 180, 0, '2025-12-17', '现金', '管理员', NULL)",
            { QStringLiteral("R%1").arg(i, 9, 10, QLatin1Char('0')), subscriber });
        raw.run("UPDATE 用户资料 SET 当前余额 = ROUND(COALESCE(当前余额, 0) + 180, 4), 优惠金额 = "
                "ROUND(COALESCE(优惠金额, 0) + 0, 4), 终止日期 = '2026-06-30', 滞纳金 = 0 WHERE 编号 = ?",
            { subscriber });
        raw.run("SELECT 当前余额 FROM 用户资料 WHERE 编号 = ?", { subscriber });
        raw.exec("COMMIT");
    };
    save(0);
    m.start();
    for (int i = 1; i <= kSaves; ++i)
        save(i);
    m.stop(kSaves);
    raw.exec("DELETE FROM 收费资料 WHERE 收费编号 LIKE 'R%'");
}

namespace {

// A keyword search over the names, then the addresses and the units, on a connection that has read the register:
// one that only an address holds, and one that many names hold (the first 100 are listed).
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

} // namespace

constexpr int kSearches = 5;

// A search that finds nothing: the names, the addresses and the units are all searched through.
BENCH_PROBE(KeywordLookupNoMatch, false)
{
    auto db = engine::Database::open(args.path, databasePassword());
    const QString keyword = QStringLiteral("不存在的词");
    PayLookup::SearchKeyword(*db, keyword, PayLookup::DefaultOrder());
    m.start();
    for (int i = 0; i < kSearches; ++i)
        benchmark::DoNotOptimize(PayLookup::SearchKeyword(*db, keyword, PayLookup::DefaultOrder()).candidates.size());
    m.stop(kSearches);
}

// The floor of a search that finds nothing: one scan testing the three fields.
BENCH_PROBE(KeywordLookupRaw, false)
{
    bench::Raw raw(args.path);
    const char *sql
        = "SELECT 编号, 名称, 地址 FROM 用户资料 WHERE 名称 LIKE ?1 ESCAPE '\\' OR 地址 LIKE ?1 ESCAPE '\\' "
          "OR 单位 LIKE ?1 ESCAPE '\\'";
    raw.run(sql, { QStringLiteral("%不存在的词%") });
    m.start();
    for (int i = 0; i < kSearches; ++i)
        benchmark::DoNotOptimize(raw.run(sql, { QStringLiteral("%不存在的词%") }));
    m.stop(kSearches);
}

namespace {

constexpr int kLookups = 2000;

// The exact number lookup on the payment window's table recordset: as loaded, and after the window walked the
// register so that every row key is held.
void exactLookups(const bench::ProbeArgs &args, bench::Measure &m, bool keysHeld)
{
    auto db = engine::Database::open(args.path, databasePassword());
    auto rUser = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
    rUser->setIndex(QStringLiteral("编号"));
    if (keysHeld)
        rUser->moveLast();
    for (int i = 0; i < 100; ++i)
        PayLookup::FindExact(*db, *rUser, scatteredSubscriber(i, args.size));
    m.start();
    for (int i = 100; i < 100 + kLookups; ++i)
        benchmark::DoNotOptimize(PayLookup::FindExact(*db, *rUser, scatteredSubscriber(i, args.size)));
    m.stop(kLookups);
}

} // namespace

BENCH_PROBE(ExactNumberLookupLoaded, false)
{
    exactLookups(args, m, false);
}

BENCH_PROBE(ExactNumberLookupKeysHeld, false)
{
    exactLookups(args, m, true);
}

namespace {

// A number as the input method types it in full-width mode: "００１２３４５" for 0012345.
QString fullWidth(const QString &number)
{
    QString out;
    for (const QChar c : number)
        out += QChar(char16_t(c.unicode() - u'0' + u'０'));
    return out;
}

} // namespace

// The same lookup with the number typed in full-width digits: the register holds it in half-width ones, so the exact
// seek misses and the number is found by the forms that read as it.
BENCH_PROBE(ExactNumberLookupFullWidth, false)
{
    auto db = engine::Database::open(args.path, databasePassword());
    auto rUser = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
    rUser->setIndex(QStringLiteral("编号"));
    for (int i = 0; i < 100; ++i)
        PayLookup::FindExact(*db, *rUser, fullWidth(scatteredSubscriber(i, args.size)));
    m.start();
    for (int i = 100; i < 100 + kLookups; ++i)
        if (!PayLookup::FindExact(*db, *rUser, fullWidth(scatteredSubscriber(i, args.size))))
            throw std::runtime_error("a number typed in full-width digits was not found");
    m.stop(kLookups);
}

// The floor: the row key by the unique index.
BENCH_PROBE(ExactNumberLookupRaw, false)
{
    bench::Raw raw(args.path);
    for (int i = 0; i < 100; ++i)
        raw.run("SELECT rowid FROM 用户资料 WHERE 编号 = ?", { scatteredSubscriber(i, args.size) });
    m.start();
    for (int i = 100; i < 100 + kLookups; ++i)
        benchmark::DoNotOptimize(
            raw.run("SELECT rowid FROM 用户资料 WHERE 编号 = ?", { scatteredSubscriber(i, args.size) }));
    m.stop(kLookups);
}

namespace {

constexpr int kLoads = 20;

} // namespace

// What the payment window opens when it loads: the subscribers in number order, the charges and the fee types,
// on a connection already open.
BENCH_PROBE(PaymentWindowRecordsets, false)
{
    auto db = engine::Database::open(args.path, databasePassword());
    const auto load = [&] {
        auto rUser = db->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
        rUser->setIndex(QStringLiteral("编号"));
        auto rPay = db->openRecordset(QStringLiteral("收费资料"), engine::RecordsetType::Table);
        auto rLeiXing = db->openRecordset(QStringLiteral("收费类型"), engine::RecordsetType::Table);
        auto names
            = db->openRecordset(QStringLiteral("SELECT 类型名称 FROM 收费类型"), engine::RecordsetType::Snapshot);
        benchmark::DoNotOptimize(rUser->value(0));
        benchmark::DoNotOptimize(names->recordCount());
    };
    load();
    m.start();
    for (int i = 0; i < kLoads; ++i)
        load();
    m.stop(kLoads);
}

// The floor: the first row of each, in the same orders.
BENCH_PROBE(PaymentWindowRecordsetsRaw, false)
{
    bench::Raw raw(args.path);
    const auto load = [&] {
        raw.run("SELECT * FROM 用户资料 WHERE rowid = (SELECT rowid FROM 用户资料 ORDER BY 编号 LIMIT 1)");
        raw.run("SELECT rowid FROM 收费资料 ORDER BY rowid LIMIT 1");
        raw.run("SELECT rowid FROM 收费类型 ORDER BY rowid LIMIT 1");
        raw.run("SELECT 类型名称 FROM 收费类型");
    };
    load();
    m.start();
    for (int i = 0; i < kLoads; ++i)
        load();
    m.stop(kLoads);
}
