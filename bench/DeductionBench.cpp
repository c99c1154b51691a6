#include "Probe.h"
#include "Raw.h"
#include "charging/DeductionCommands.h"
#include "charging/MonthlyDeduction.h"
#include "desktop/Commands.h"
#include "desktop/fMain.h"

#include <stdexcept>

// The deduction runs at start-up, in a program that has just opened the file: each figure is one run in a fresh
// process, on this run's own copy of the generated file, after the month before was stored.

namespace {

void storeMonthBefore(const QString &path)
{
    bench::Raw raw(path);
    raw.exec("UPDATE System SET Month = 2611");
}

} // namespace

// The engine alone: the billed rows read a batch at a time and each saved by its key, in one transaction.
BENCH_PROBE(MonthlyDeduction, true)
{
    storeMonthBefore(args.path);
    bench::QuietSeams seams;
    bench::openAsTheProgram(args.path);
    MonthlyDeduction run;
    m.start();
    const bool committed = run.run(bench::kToday);
    m.stop();
    if (!committed || run.totals().done != args.size)
        throw std::runtime_error("the deduction was not committed");
}

// As the operator starts it: the command the main window runs after the month-change question, its progress window
// owned by the main window, the count and the main window's bar moving, the summary at the end.
BENCH_PROBE(MonthlyDeductionWindow, true)
{
    storeMonthBefore(args.path);
    bench::QuietSeams seams;
    installDeductionCommands();
    fMain main;
    main.bEnter = true;
    main.showMaximized();
    bench::openAsTheProgram(args.path);
    m.start();
    const bool committed = Commands::run(QStringLiteral("fCalc.Calc"));
    m.stop();
    if (!committed || seams.messages != 1)
        throw std::runtime_error("the deduction was not committed");
    main.bUnload = true;
}

// The floor: the same arithmetic as one SQL UPDATE and the new month, in one transaction, on the same file.
BENCH_PROBE(MonthlyDeductionRaw, true)
{
    storeMonthBefore(args.path);
    bench::Raw raw(args.path);
    bench::readSchema(raw);
    m.start();
    raw.exec("BEGIN IMMEDIATE");
    const long long rows = raw.run("UPDATE 用户资料 SET 当前余额 = IFNULL(当前余额, 0) - 月租 WHERE 计费状态 = 1 "
                                   "AND 月租 IS NOT NULL AND 开通日期 IS NOT NULL AND date(开通日期) <= ?",
        { bench::kToday.toString(Qt::ISODate) });
    raw.run("UPDATE System SET Month = ?", { 2612 });
    raw.exec("COMMIT");
    m.stop();
    if (rows != args.size)
        throw std::runtime_error("the update missed rows");
}
