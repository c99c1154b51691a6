#include "DataGen.h"
#include "Probe.h"
#include "Raw.h"
#include "desktop/Commands.h"
#include "core/Globals.h"
#include "desktop/ListWindow.h"
#include "core/ModSql.h"
#include "core/Settings.h"
#include "desktop/fMain.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "printing/ListCommands.h"
#include "printing/fPView.h"
#include "subscribers/SubscriberListCommands.h"
#include "subscribers/fUser.h"

#include <QPushButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <stdexcept>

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

} // namespace

// Lists as the operator first opens them after start-up: in a fresh process whose connection has read nothing of
// the register yet, the main window shown, the command run as its menu item runs it, until the list's first page has
// been painted. The floors' connections are brought to the same point.

// "未报停用户资料": the count, the columns and the first page of the billed subscribers in the general list window,
// with its subtotal row.
BENCH_PROBE(ListWindowFirstPage, false)
{
    bench::QuietSeams seams;
    installListCommands();
    installSubscriberListCommands();
    fMain main;
    main.showMaximized();
    bench::openAsTheProgram(args.path);
    bench::FirstPaint paint;
    m.start();
    const bool shown = Commands::run(QStringLiteral("mnuNoStop"));
    if (!shown || !fPView::instance() || fPView::instance()->Lvw->topLevelItemCount() < 100)
        throw std::runtime_error("the list was not shown");
    paint.waitFor(fPView::instance()->Lvw->viewport());
    m.stop();
    main.bUnload = true;
}

// The floor: the count and the first hundred rows of the same query.
BENCH_PROBE(ListWindowFirstPageRaw, false)
{
    bench::Raw raw(args.path);
    bench::readSchema(raw);
    m.start();
    raw.run("SELECT count(*) FROM 用户资料 WHERE (计费状态 <> 0)");
    raw.run("SELECT * FROM 用户资料 WHERE (计费状态 <> 0) LIMIT 100");
    m.stop();
}

// "所有用户业务": the subscriber list window's load, its count and its first page of 100.
BENCH_PROBE(SubscriberListFirstPage, false)
{
    bench::QuietSeams seams;
    installSubscriberListCommands();
    fMain main;
    main.showMaximized();
    bench::openAsTheProgram(args.path);
    bench::FirstPaint paint;
    m.start();
    const bool shown = Commands::run(QStringLiteral("fUser"));
    if (!shown || !fUser::instance() || fUser::instance()->Lvw->topLevelItemCount() != 100)
        throw std::runtime_error("the list was not shown");
    paint.waitFor(fUser::instance()->Lvw->viewport());
    m.stop();
    main.bUnload = true;
}

// The floor: the count and the first hundred rows of the table.
BENCH_PROBE(SubscriberListFirstPageRaw, false)
{
    bench::Raw raw(args.path);
    bench::readSchema(raw);
    m.start();
    raw.run("SELECT count(*) FROM 用户资料");
    raw.run("SELECT * FROM 用户资料 LIMIT 100");
    m.stop();
}

namespace {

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
