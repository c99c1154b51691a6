#include "TestSupport.h"
#include "charging/DeductionCommands.h"
#include "charging/MonthlyDeduction.h"
#include "charging/fCalc.h"
#include "desktop/Commands.h"
#include "core/Globals.h"
#include "desktop/LoggedInFixture.h"
#include "core/Settings.h"
#include "desktop/fEnter.h"
#include "desktop/fMain.h"

#include "desktop/DesktopGlobals.h"
#include "engine/Connection.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

using testsupport::ScriptedSeams;

const QString kRetry = QStringLiteral("重试吗？");
const QString kAlreadyDone
    = QStringLiteral("其他工作站已经扣除了26年12月的费用，本机没有再扣除，用户余额和扣费月份都没有改变。");
// The most "重试吗？" questions a scripted run answers as asked before it answers Abort.
constexpr int kRetryAnswers = 3;

// No run of a test may go through more rows than there are billed subscribers: a run that goes round its rows for
// ever would otherwise hold the test until ctest's timeout and be reported only as "Timeout". The rows read with
// their rent inside the run's transaction are counted; one too many ends the test program at once, with the
// failure told.
struct RunGuard
{
    int processed = 0;
    int billed = -1; // read at the first row of a transaction
};
RunGuard g_runGuard;

int countProcessedRow(unsigned, void *, void *statement, void *)
{
    auto *st = static_cast<sqlite3_stmt *>(statement);
    sqlite3 *db = sqlite3_db_handle(st);
    const QByteArray sql = sqlite3_sql(st);
    if (sqlite3_get_autocommit(db) || !sql.contains("FROM 用户资料") || !sql.contains("月租"))
        return 0;
    if (g_runGuard.billed < 0) {
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM main.用户资料 WHERE 计费状态 <> 0", -1, &count, nullptr);
        g_runGuard.billed = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) : 0;
        sqlite3_finalize(count);
    }
    if (++g_runGuard.processed > g_runGuard.billed) {
        ADD_FAILURE() << "the run went through " << g_runGuard.processed << " rows for " << g_runGuard.billed
                      << " billed subscribers: it goes round its rows";
        std::fflush(stdout);
        ::_exit(1);
    }
    return 0;
}

int endOfTransaction(void *)
{
    g_runGuard = {};
    return 0;
}

void guardAgainstEndlessRuns()
{
    g_runGuard = {};
    sqlite3 *db = dbData->connection()->db;
    sqlite3_trace_v2(db, SQLITE_TRACE_ROW, countProcessedRow, nullptr);
    sqlite3_commit_hook(db, endOfTransaction, nullptr);
    sqlite3_rollback_hook(db, [](void *) { g_runGuard = {}; }, nullptr);
}

// Today is 2026-12-17 and the last deduction was in November.
class DeductionFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = testsupport::makeTestDataFile();
        auto db = engine::Database::open(path, databasePassword());
        db->execute(QStringLiteral("UPDATE System SET Month = 2611, Star = 1"));
        const QString insert
            = QStringLiteral("INSERT INTO 用户资料 (编号, 计费状态, 月租, 当前余额, 开通日期) VALUES (?, ?, ?, ?, ?)");
        const QVariant null;
        const QDate today(2026, 12, 17);
        const QList<QVariantList> rows {
            { "A", true, 30, 100, QDate(2000, 1, 1) }, // begun long ago
            { "B", true, 50, 100, today }, // begins today
            { "C", true, 0, 100, QDate(2020, 5, 1) }, // no rent: processed, unchanged
            { "D", true, 30, 100, today.addDays(1) }, // begins tomorrow
            { "E", true, 30, 100, null }, // no start date: not yet begun
            { "F", false, 30, 100, QDate(2000, 1, 1) }, // suspended: neither charged nor counted
            { "G", true, 30, null, QDate(2000, 1, 1) }, // no balance yet: taken as 0
            { "H", true, null, 100, QDate(2000, 1, 1) }, // no rent at all: left alone and counted apart
            { "I", true, 12.35, 0.1, QDate(2010, 1, 1) }, // cents stay exact
        };
        for (const auto &r : rows)
            db->execute(insert, r);
        db->close();
        ASSERT_TRUE(testsupport::openAsDataFile(path));
        guardAgainstEndlessRuns();
        pProgressBar = &bar;
        bar.hide();
    }
    void TearDown() override
    {
        pProgressBar = nullptr;
        Commands::clear();
        CloseDataFile();
    }

    QVariant balance(const QString &number)
    {
        return dbData->scalar(QStringLiteral("SELECT 当前余额 FROM 用户资料 WHERE 编号 = ?"), { number });
    }
    int storedMonth() { return dbData->scalar(QStringLiteral("SELECT Month FROM System")).toInt(); }
    QList<QVariant> balances()
    {
        QList<QVariant> out;
        for (const char *n : { "A", "B", "C", "D", "E", "F", "G", "H", "I" })
            out << balance(QString::fromLatin1(n));
        return out;
    }
    // A row whose save fails while table Fail holds a row.
    void failSavesOf(const QString &number)
    {
        dbData->execute(QStringLiteral("CREATE TABLE Fail (x INTEGER)"));
        dbData->execute(QStringLiteral("INSERT INTO Fail VALUES (1)"));
        dbData->execute(QStringLiteral("CREATE TRIGGER FailRow BEFORE UPDATE ON 用户资料 WHEN OLD.编号 = '%1' AND "
                                       "EXISTS (SELECT 1 FROM Fail) BEGIN SELECT RAISE(ABORT, 'locked by test'); END")
                            .arg(number));
    }

    QString path;
    QProgressBar bar;
};

TEST_F(DeductionFixture, ChargesEveryBilledSubscriberWhoseServiceHasBegun)
{
    ScriptedSeams seams;
    fCalc window;
    EXPECT_TRUE(window.Calc());
    EXPECT_DOUBLE_EQ(balance("A").toDouble(), 70);
    EXPECT_DOUBLE_EQ(balance("B").toDouble(), 50);
    EXPECT_DOUBLE_EQ(balance("C").toDouble(), 100);
    EXPECT_DOUBLE_EQ(balance("D").toDouble(), 100);
    EXPECT_DOUBLE_EQ(balance("E").toDouble(), 100);
    EXPECT_DOUBLE_EQ(balance("F").toDouble(), 100);
    EXPECT_DOUBLE_EQ(balance("G").toDouble(), -30);
    EXPECT_DOUBLE_EQ(balance("H").toDouble(), 100);
    EXPECT_DOUBLE_EQ(balance("I").toDouble(), -12.25);
    EXPECT_EQ(storedMonth(), 2612);

    const fCalc::Totals &t = window.totals();
    EXPECT_EQ(t.sum.toPlainString(), "122.35");
    EXPECT_EQ(t.done, 8);
    EXPECT_EQ(t.notBegun, 2);
    EXPECT_EQ(t.noRent, 1);
    EXPECT_EQ(window.lblNUM->text(), "8");
    EXPECT_TRUE(bar.isHidden());

    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Information);
    EXPECT_EQ(seams.messages[0].prompt,
        QStringLiteral("系统已完成本月用户费用计算，扣除未报停用户本月费用:122.35 元\n"
                       "由于没有月租未能扣除费用共:1 户; \n"
                       "未到开通日期用户而不能扣除用户费用:2 户;"));
}

TEST_F(DeductionFixture, ASecondRunInTheSameMonthDeductsNothing)
{
    {
        ScriptedSeams seams;
        fCalc first;
        ASSERT_TRUE(first.Calc());
    }
    const auto after = balances();
    ScriptedSeams seams;
    fCalc second;
    EXPECT_FALSE(second.Calc());
    EXPECT_TRUE(second.totals().skipped);
    EXPECT_EQ(balances(), after);
    // The operator who agreed is told why nothing was deducted.
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, kAlreadyDone);
    EXPECT_EQ(seams.messages[0].icon, Seams::Information);
}

TEST_F(DeductionFixture, AnotherWorkstationsDeductionIsSeenInsideTheTransaction)
{
    // The standing recordset still says November; the file says December.
    auto other = engine::Database::open(path, databasePassword());
    other->execute(QStringLiteral("UPDATE System SET Month = 2612"));
    other->close();
    const auto before = balances();
    ScriptedSeams seams;
    fCalc window;
    EXPECT_FALSE(window.Calc());
    EXPECT_TRUE(window.totals().skipped);
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(seams.prompts(), QStringList { kAlreadyDone });
}

TEST_F(DeductionFixture, NeverMovesTheMonthBackwards)
{
    dbData->execute(QStringLiteral("UPDATE System SET Month = 2701"));
    const auto before = balances();
    ScriptedSeams seams;
    fCalc window;
    EXPECT_FALSE(window.Calc());
    EXPECT_EQ(storedMonth(), 2701);
    EXPECT_EQ(balances(), before);
}

TEST_F(DeductionFixture, WithoutBilledSubscribersOnlyTheMonthMoves)
{
    dbData->execute(QStringLiteral("UPDATE 用户资料 SET 计费状态 = 0"));
    ScriptedSeams seams;
    fCalc window;
    EXPECT_FALSE(window.Calc());
    EXPECT_EQ(storedMonth(), 2612);
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(DeductionFixture, WithoutBilledSubscribersAMonthAnotherWorkstationStoredIsSaid)
{
    dbData->execute(QStringLiteral("UPDATE 用户资料 SET 计费状态 = 0"));
    auto other = engine::Database::open(path, databasePassword());
    other->execute(QStringLiteral("UPDATE System SET Month = 2612"));
    other->close();
    ScriptedSeams seams;
    fCalc window;
    EXPECT_FALSE(window.Calc());
    EXPECT_TRUE(window.totals().skipped);
    EXPECT_EQ(storedMonth(), 2612);
    EXPECT_EQ(seams.prompts(), QStringList { kAlreadyDone });
}

TEST_F(DeductionFixture, AbortAfterAFailureHalfwayKeepsEverythingAsItWas)
{
    failSavesOf(QStringLiteral("G"));
    const auto before = balances();
    ScriptedSeams seams;
    seams.onMessage = [](const Seams::MessageRequest &m) { return m.prompt == kRetry ? Seams::Abort : Seams::Ok; };
    fCalc window;
    EXPECT_FALSE(window.Calc());
    EXPECT_TRUE(window.totals().aborted);
    EXPECT_EQ(balances(), before) << "A and B were charged before G failed, and are back";
    EXPECT_EQ(storedMonth(), 2611);
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation) << "the error reporter first";
    EXPECT_EQ(seams.messages[1].prompt, kRetry);
    EXPECT_EQ(seams.messages[1].buttons, Seams::AbortRetryIgnore);
    EXPECT_EQ(seams.messages[1].icon, Seams::NoIcon);
}

TEST_F(DeductionFixture, IgnoreLeavesTheFailedRowOutOfTheSum)
{
    failSavesOf(QStringLiteral("A"));
    ScriptedSeams seams;
    seams.onMessage = [](const Seams::MessageRequest &m) { return m.prompt == kRetry ? Seams::Ignore : Seams::Ok; };
    fCalc window;
    EXPECT_TRUE(window.Calc());
    EXPECT_DOUBLE_EQ(balance("A").toDouble(), 100);
    EXPECT_DOUBLE_EQ(balance("B").toDouble(), 50);
    EXPECT_EQ(window.totals().sum.toPlainString(), "92.35");
    EXPECT_EQ(window.totals().done, 8);
    EXPECT_EQ(storedMonth(), 2612);
    EXPECT_TRUE(seams.prompts().last().contains(QStringLiteral("本月费用:92.35 元")));
}

TEST_F(DeductionFixture, RetryRunsTheFailedStepAgain)
{
    failSavesOf(QStringLiteral("B"));
    ScriptedSeams seams;
    seams.onMessage = [](const Seams::MessageRequest &m) {
        if (m.prompt != kRetry)
            return int(Seams::Ok);
        dbData->execute(QStringLiteral("DELETE FROM Fail")); // the lock is gone
        return int(Seams::Retry);
    };
    fCalc window;
    EXPECT_TRUE(window.Calc());
    EXPECT_DOUBLE_EQ(balance("B").toDouble(), 50) << "charged once, not twice";
    EXPECT_EQ(window.totals().sum.toPlainString(), "122.35");
}

TEST_F(DeductionFixture, AFailedMonthCannotBeIgnoredPastTheCommit)
{
    dbData->execute(QStringLiteral("CREATE TRIGGER FailMonth BEFORE UPDATE OF Month ON System "
                                   "BEGIN SELECT RAISE(ABORT, 'locked by test'); END"));
    const auto before = balances();
    ScriptedSeams seams;
    seams.onMessage = [](const Seams::MessageRequest &m) { return m.prompt == kRetry ? Seams::Ignore : Seams::Ok; };
    fCalc window;
    EXPECT_FALSE(window.Calc());
    EXPECT_EQ(balances(), before) << "deductions without the new month would be taken again next start";
    EXPECT_EQ(storedMonth(), 2611);
}

// Every balance and the month, as stored.
QString storedContent()
{
    return dbData
               ->scalar(
                   QStringLiteral("SELECT group_concat(quote(编号) || ':' || quote(当前余额) || ':' || quote(月租), "
                                  "';') FROM (SELECT * FROM 用户资料 ORDER BY 编号)"))
               .toString()
        + QStringLiteral("|") + dbData->scalar(QStringLiteral("SELECT quote(Month) FROM System")).toString();
}

// count more billed subscribers R0000, R0001... after the nine of the fixture, each with a rent of 12.35 and a
// balance of 100: new balances with cents take more room than the whole numbers they replace.
void addBilledSubscribers(int count)
{
    engine::Transaction tx(*dbData);
    for (int i = 0; i < count; ++i)
        dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 计费状态, 月租, 当前余额, 开通日期) VALUES (?, 1, "
                                       "12.35, 100, '2000-01-01')"),
            { QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')) });
    tx.commit();
}

TEST_F(DeductionFixture, AFileThatFillsUpMidwayKeepsEverythingWhateverTheAnswer)
{
    // Many subscribers, so that the file has to grow as the run goes on.
    addBilledSubscribers(1500);
    const QString before = storedContent();
    for (const int answer : { int(Seams::Abort), int(Seams::Retry), int(Seams::Ignore) }) {
        SCOPED_TRACE(answer);
        testsupport::limitFileGrowth(*dbData, 2);
        ScriptedSeams seams;
        // Were the question put after all, Retry could go on for ever: a few answers, then Abort ends the run.
        int retryQuestions = 0;
        seams.onMessage = [answer, &retryQuestions](const Seams::MessageRequest &m) {
            if (m.prompt != kRetry)
                return int(Seams::Ok);
            return ++retryQuestions <= kRetryAnswers ? answer : int(Seams::Abort);
        };
        fCalc window;
        EXPECT_FALSE(window.Calc());
        EXPECT_TRUE(window.totals().aborted);
        EXPECT_TRUE(window.totals().lost);
        EXPECT_GT(window.totals().done, 2) << "the disk filled while the run was under way";
        EXPECT_LT(window.totals().done, 1509);
        EXPECT_FALSE(seams.prompts().contains(kRetry)) << "nothing can be retried or ignored past a lost transaction";
        ASSERT_EQ(seams.messages.size(), 2);
        EXPECT_TRUE(seams.messages[0].prompt.startsWith(engine::describe(engine::ErrDiskFull)));
        EXPECT_EQ(seams.messages[1].prompt, MonthlyDeduction::lostText());
        EXPECT_EQ(storedContent(), before);
        EXPECT_EQ(dbData->transactionDepth(), 0);
    }
    // With room again the next run deducts everybody once.
    dbData->scalar(QStringLiteral("PRAGMA max_page_count = 1000000"));
    ScriptedSeams seams;
    seams.answers = { Seams::Ok };
    fCalc window;
    EXPECT_TRUE(window.Calc());
    EXPECT_EQ(storedMonth(), 2612);
    EXPECT_DOUBLE_EQ(balance("R1499").toDouble(), 87.65);
}

TEST_F(DeductionFixture, TheCommandShowsTheWindowAndAbortClosesTheMainWindowWithItsQuestion)
{
    installDeductionCommands();
    fMain main;
    main.bEnter = true;
    main.show();
    failSavesOf(QStringLiteral("A"));
    ScriptedSeams seams;
    QString tip;
    seams.onMessage = [&](const Seams::MessageRequest &m) {
        if (m.prompt == kRetry) {
            if (auto *w = main.findChild<fCalc *>())
                tip = w->lblTip->text();
            return int(Seams::Abort);
        }
        if (m.prompt == QStringLiteral("真的要退出系统吗?"))
            return int(Seams::No);
        return int(Seams::Ok);
    };
    EXPECT_FALSE(Commands::run(QStringLiteral("fCalc.Calc")));
    EXPECT_EQ(tip, "请稍候,系统正在扣除用户的本月费用... 已完成: ");
    EXPECT_TRUE(seams.prompts().contains(QStringLiteral("真的要退出系统吗?")));
    EXPECT_TRUE(main.isVisible()) << "No: the program goes on without the deduction";
    EXPECT_EQ(storedMonth(), 2611);
    main.bUnload = true;
}

// Paints of the count while the run goes on: the count and the bar as each paint showed them.
class PaintWatch : public QObject
{
public:
    PaintWatch(fCalc &window, QProgressBar &bar) : m_window(window), m_bar(bar)
    {
        window.lblNUM->installEventFilter(this);
    }
    QList<std::pair<int, int>> seen; // (count, bar value)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window.lblNUM && event->type() == QEvent::Paint)
            seen.append({ m_window.lblNUM->text().toInt(), m_bar.value() });
        return false;
    }

private:
    fCalc &m_window;
    QProgressBar &m_bar;
};

TEST_F(DeductionFixture, TheCountAndTheBarMoveOnScreenWhileTheRunGoesOn)
{
    addBilledSubscribers(3000);
    // Each saved row takes a while, as over a network share, so that the run lasts long enough to be watched.
    dbData->execute(QStringLiteral("CREATE TEMP TRIGGER SlowSave AFTER UPDATE ON main.用户资料 BEGIN "
                                   "SELECT sum(length(编号)) FROM 用户资料; END"));
    bar.setRange(0, 1000);
    ScriptedSeams seams;
    fCalc window;
    window.show();
    PaintWatch watch(window, bar);
    ASSERT_TRUE(window.Calc());
    const int rows = window.totals().done;
    EXPECT_EQ(rows, 3008);
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT count(*) FROM 用户资料 WHERE 编号 LIKE 'R%' AND 当前余额 = 87.65"))
                  .toInt(),
        3000)
        << "every one charged once, however the rows were read";
    const bool movedOnScreen = std::any_of(watch.seen.begin(), watch.seen.end(), [&](const auto &paint) {
        return paint.first > 0 && paint.first < rows && paint.second > 0 && paint.second < bar.maximum();
    });
    EXPECT_TRUE(movedOnScreen) << "paints seen: " << watch.seen.size();
    for (qsizetype i = 1; i < watch.seen.size(); ++i)
        EXPECT_LE(watch.seen[i - 1].first, watch.seen[i].first) << "the count never goes back";
}

// A workstation killed while it deducts: the file holds the run's half-done change beside its journal.
TEST_F(DeductionFixture, AKilledRunLeavesEveryBalanceAndTheMonthAsTheyWere)
{
    addBilledSubscribers(1500);
    const QString before = storedContent();
    CloseDataFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = file.readAll();
    file.close();

    struct Point
    {
        const char *name;
        bool pagesReachedTheFile; // the change had outgrown the cache by then
    };
    const Point points[] = {
        { "row:R0000", false }, // the first row saved
        { "row:R0750", true }, // halfway
        { "row:R1499", true }, // the last row saved
        { "month", true }, // the new month saved, before the commit
        { "commit", true }, // at the commit
    };
    for (const Point &point : points) {
        SCOPED_TRACE(point.name);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KARDU_DEDUCT_FILE", path);
        env.insert("KARDU_DEDUCT_KILL_AT", QString::fromLatin1(point.name));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { "--gtest_filter=ChildProcess.DeductionKilled" });
        ASSERT_TRUE(child.waitForFinished(120000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAll().toStdString();
        EXPECT_TRUE(QFile::exists(path + QStringLiteral("-journal"))) << "killed inside the transaction";
        if (point.pagesReachedTheFile) {
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_NE(file.readAll(), bytesBefore) << "part of the change was in the file itself";
            file.close();
        }

        // The next start finds everything as before the run, and the question of the month comes again.
        ASSERT_TRUE(testsupport::openAsDataFile(path));
        EXPECT_EQ(storedContent(), before);
        EXPECT_EQ(rSystem->value(QStringLiteral("Month")).toInt(), 2611);
        CloseDataFile();
    }

    // And a whole run then deducts everybody once.
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    guardAgainstEndlessRuns();
    ScriptedSeams seams;
    fCalc window;
    EXPECT_TRUE(window.Calc());
    EXPECT_EQ(storedMonth(), 2612);
    EXPECT_DOUBLE_EQ(balance("R0750").toDouble(), 87.65);
    EXPECT_DOUBLE_EQ(balance("A").toDouble(), 70);
}

// The start-up of a workstation whose month-change question is answered with the clock of the seam.
class DeductionStartFixture : public LoggedInFixture
{
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        auto db = engine::Database::open(path, databasePassword());
        db->execute(QStringLiteral("UPDATE System SET Month = 2611, Star = 1"));
        const QString insert = QStringLiteral(
            "INSERT INTO 用户资料 (编号, 计费状态, 月租, 当前余额, 开通日期) VALUES (?, 1, ?, 100, ?)");
        db->execute(insert, { QStringLiteral("A"), 30, QDate(2000, 1, 1) });
        db->execute(insert, { QStringLiteral("N"), 50, QDate(2027, 1, 1) }); // begins on New Year's Day
        db->close();
        SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), path);
        installDeductionCommands();
        pProgressBar = nullptr;
    }

    // Starts up as 管理员 and lets the month-change check run.
    void startUp()
    {
        if (main) {
            main->bUnload = true;
            main->close();
            main.reset();
            CloseDataFile();
        }
        main = std::make_unique<fMain>();
        fMain *m = main.get();
        QTimer::singleShot(0, m, [m] {
            fEnter *e = m->loginDialog();
            e->cboCZY->setCurrentIndex(e->cboCZY->findText(QStringLiteral("管理员")));
            e->txtId->setText(QStringLiteral("579"));
            e->cmdOk->click();
        });
        ASSERT_TRUE(main->startUp());
    }
    QVariant balance(const char *number)
    {
        return dbData->scalar(
            QStringLiteral("SELECT 当前余额 FROM 用户资料 WHERE 编号 = ?"), { QString::fromUtf8(number) });
    }
    int storedMonth() { return dbData->scalar(QStringLiteral("SELECT Month FROM System")).toInt(); }
};

// The question is asked at 23:59:41 on the last day of December and answered after midnight: December is deducted
// and stored as the month deducted, so that January's question comes at the next start and no month is lost.
TEST_F(DeductionStartFixture, TheMonthAskedIsTheMonthDeductedWhenTheAnswerComesAfterMidnight)
{
    ScriptedSeams seams;
    seams.clock = QDateTime(QDate(2026, 12, 31), QTime(23, 59, 41));
    const QString question = QStringLiteral("系统月份已改变,是否扣除本月未报停用户账户余额? 请选择是以扣除%1的费用！");
    seams.onMessage = [&](const Seams::MessageRequest &m) {
        if (m.prompt.startsWith(QStringLiteral("系统月份已改变"))) {
            guardAgainstEndlessRuns(); // the start-up has opened the file by now
            seams.clock = QDateTime(QDate(2027, 1, 1), QTime(0, 0, 3)); // the operator answers after midnight
            return int(Seams::Yes);
        }
        return int(Seams::Ok);
    };
    startUp();
    EXPECT_EQ(seams.prompts().value(0), question.arg(QStringLiteral("26年12月")));
    EXPECT_EQ(storedMonth(), 2612);
    EXPECT_DOUBLE_EQ(balance("A").toDouble(), 70);
    EXPECT_DOUBLE_EQ(balance("N").toDouble(), 100) << "not begun in December";
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_TRUE(seams.messages[1].prompt.contains(QStringLiteral("本月费用:30 元")));
    EXPECT_TRUE(seams.messages[1].prompt.contains(QStringLiteral("未到开通日期用户而不能扣除用户费用:1 户;")));

    // The next start, later on New Year's Day, deducts January.
    seams.messages.clear();
    seams.clock = QDateTime(QDate(2027, 1, 1), QTime(8, 30));
    startUp();
    EXPECT_EQ(seams.prompts().value(0), question.arg(QStringLiteral("27年01月")));
    EXPECT_EQ(storedMonth(), 2701);
    EXPECT_DOUBLE_EQ(balance("A").toDouble(), 40);
    EXPECT_DOUBLE_EQ(balance("N").toDouble(), 50);
}

// Workstations that answer Yes at the same time, each in a process of its own: every billed subscriber is charged
// once, the month is stored once, and each workstation that found the month deducted says so.
TEST_F(DeductionFixture, WorkstationsAnsweringYesAtOnceChargeEveryoneOnce)
{
    addBilledSubscribers(1500);
    CloseDataFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray november = file.readAll();
    file.close();
    for (const int stations : { 2, 3 }) {
        SCOPED_TRACE(stations);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)); // November again
        ASSERT_EQ(file.write(november), november.size());
        file.close();
        const QString go = testsupport::newTempDir() + QStringLiteral("/go");
        std::vector<std::unique_ptr<testsupport::SecondProcess>> children;
        for (int i = 0; i < stations; ++i)
            children.push_back(std::make_unique<testsupport::SecondProcess>(QStringLiteral("DeductionStation"),
                QList<std::pair<QString, QString>> {
                    { QStringLiteral("KARDU_DEDUCT_FILE"), path }, { QStringLiteral("KARDU_DEDUCT_GO"), go } }));
        for (auto &child : children)
            ASSERT_TRUE(child->waitUntilReady()) << child->output().toStdString();
        QFile start(go);
        ASSERT_TRUE(start.open(QIODevice::WriteOnly)); // every workstation answers now
        start.close();
        int committed = 0;
        int told = 0;
        for (auto &child : children) {
            ASSERT_EQ(child->finish(), 0) << child->output().toStdString();
            const QString out = child->output();
            if (out.contains(QStringLiteral("result: committed")))
                ++committed;
            if (out.contains(QStringLiteral("result: skipped"))
                && out.contains(QStringLiteral("said: ") + kAlreadyDone))
                ++told;
        }
        EXPECT_EQ(committed, 1);
        EXPECT_EQ(told, stations - 1);
        ASSERT_TRUE(testsupport::openAsDataFile(path));
        EXPECT_EQ(storedMonth(), 2612);
        EXPECT_DOUBLE_EQ(balance("A").toDouble(), 70);
        EXPECT_DOUBLE_EQ(balance("G").toDouble(), -30);
        EXPECT_EQ(
            dbData->scalar(QStringLiteral("SELECT count(*) FROM 用户资料 WHERE 编号 LIKE 'R%' AND 当前余额 = 87.65"))
                .toInt(),
            1500);
        CloseDataFile();
    }
}

// One workstation answers Yes while another is half way through its deduction: it waits for the other's run, finds
// the month deducted, changes nothing and says so.
TEST_F(DeductionFixture, AYesWhileAnotherWorkstationIsHalfWayChargesNobodyTwice)
{
    addBilledSubscribers(1500);
    const QString go = testsupport::newTempDir() + QStringLiteral("/go");
    testsupport::SecondProcess other(QStringLiteral("DeductionStation"),
        { { QStringLiteral("KARDU_DEDUCT_FILE"), path },
            { QStringLiteral("KARDU_DEDUCT_PAUSE_AT"), QStringLiteral("R0750") },
            { QStringLiteral("KARDU_DEDUCT_GO"), go } });
    ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();
    // The other workstation stands half way, inside its transaction. It goes on once this one waits for its lock.
    bool waited = false;
    engine::setLockWaitNotice(20);
    engine::setLockWaitObserver([&](bool waiting) {
        if (!waiting || waited)
            return;
        waited = true;
        QFile release(go);
        release.open(QIODevice::WriteOnly);
    });
    ScriptedSeams seams;
    fCalc window;
    const bool committed = window.Calc();
    engine::setLockWaitObserver(nullptr);
    engine::setLockWaitNotice(1000);
    EXPECT_TRUE(waited) << "this workstation met the other's transaction";
    EXPECT_FALSE(committed);
    EXPECT_TRUE(window.totals().skipped);
    EXPECT_EQ(seams.prompts(), QStringList { kAlreadyDone });
    ASSERT_EQ(other.finish(), 0) << other.output().toStdString();
    EXPECT_TRUE(other.output().contains(QStringLiteral("result: committed")));
    EXPECT_EQ(storedMonth(), 2612);
    EXPECT_DOUBLE_EQ(balance("A").toDouble(), 70);
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT count(*) FROM 用户资料 WHERE 编号 LIKE 'R%' AND 当前余额 = 87.65"))
                  .toInt(),
        1500);
}

void waitForFile(const QString &path)
{
    while (!QFile::exists(path))
        QThread::msleep(2);
}

void pauseHere(sqlite3_context *, int, sqlite3_value **)
{
    std::fputs("child ready\n", stdout);
    std::fflush(stdout);
    waitForFile(qEnvironmentVariable("KARDU_DEDUCT_GO"));
}

// A workstation that answered Yes to the deduction: it runs the deduction window once the file KARDU_DEDUCT_GO
// appears, or, with KARDU_DEDUCT_PAUSE_AT, runs at once and stands still inside its transaction once that subscriber
// is saved, until the file appears. Prints what it said and how the run ended.
TEST(ChildProcess, DeductionStation)
{
    const QString path = qEnvironmentVariable("KARDU_DEDUCT_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as a workstation of a test";
    const QString pauseAt = qEnvironmentVariable("KARDU_DEDUCT_PAUSE_AT");
    ScriptedSeams seams;
    seams.onMessage = [](const Seams::MessageRequest &m) {
        std::printf("said: %s\n", m.prompt.toUtf8().constData());
        std::fflush(stdout);
        return int(Seams::Ok);
    };
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    guardAgainstEndlessRuns();
    if (pauseAt.isEmpty()) {
        std::fputs("child ready\n", stdout);
        std::fflush(stdout);
        waitForFile(qEnvironmentVariable("KARDU_DEDUCT_GO"));
    } else {
        ASSERT_EQ(sqlite3_create_function_v2(dbData->connection()->db, "pause_here", 0, SQLITE_UTF8, nullptr, pauseHere,
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
        dbData->execute(QStringLiteral("CREATE TEMP TRIGGER PauseAtRow AFTER UPDATE ON main.用户资料 WHEN NEW.编号 = "
                                       "'%1' BEGIN SELECT pause_here(); END")
                            .arg(pauseAt));
    }
    QProgressBar bar;
    pProgressBar = &bar;
    fCalc window;
    const bool committed = window.Calc();
    std::printf("result: %s\n", committed ? "committed" : window.totals().skipped ? "skipped" : "other");
    std::fflush(stdout);
    pProgressBar = nullptr;
    CloseDataFile();
}

// Another workstation holds a write transaction when the run wants to begin its own: the run cannot start its
// transaction, and Ignore must not let it go on without one (each row would be saved on its own, and a failure
// halfway would leave half the register charged). The other workstation is done by the time the operator answers,
// so a run that went on anyway would find the file free.
TEST_F(DeductionFixture, IgnoreWhenTheTransactionCannotStartChangesNothing)
{
    engine::setBusyTimeout(300);
    CloseDataFile();
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    guardAgainstEndlessRuns();
    const auto before = balances();
    testsupport::SecondProcess other(
        QStringLiteral("HoldWriteTransaction"), { { QStringLiteral("KARDU_HOLD_TX_FILE"), path } });
    ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();
    ScriptedSeams seams;
    int retryQuestions = 0;
    seams.onMessage = [&](const Seams::MessageRequest &m) {
        if (m.prompt != kRetry)
            return int(Seams::Ok);
        if (++retryQuestions == 1) {
            EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
        }
        return int(retryQuestions <= kRetryAnswers ? Seams::Ignore : Seams::Abort);
    };
    fCalc window;
    EXPECT_FALSE(window.Calc());
    engine::setBusyTimeout(30000);
    EXPECT_EQ(retryQuestions, 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(window.totals().aborted);
    EXPECT_EQ(balances(), before);
    EXPECT_EQ(storedMonth(), 2611);
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt(), 77) << "the other's save stays";
}

// The other workstation of the test above: a write transaction held until the parent lets go, then committed.
TEST(ChildProcess, HoldWriteTransaction)
{
    const QString path = qEnvironmentVariable("KARDU_HOLD_TX_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    testsupport::holdWriteTransaction(path, 77);
}

void dieNow(sqlite3_context *, int, sqlite3_value **)
{
    ::kill(::getpid(), SIGKILL);
}

// The deduction window of a workstation that is killed at the point KARDU_DEDUCT_KILL_AT names: "row:<编号>" once
// that subscriber's new balance is saved, "month" once the new month is saved, "commit" as the commit begins.
TEST(ChildProcess, DeductionKilled)
{
    const QString path = qEnvironmentVariable("KARDU_DEDUCT_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the killed workstation of a test";
    const QString point = qEnvironmentVariable("KARDU_DEDUCT_KILL_AT");
    ScriptedSeams seams;
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    guardAgainstEndlessRuns();
    // A small cache, as a large register has against its memory: changed pages reach the file before the commit.
    dbData->scalar(QStringLiteral("PRAGMA cache_size = 8"));
    sqlite3 *db = dbData->connection()->db;
    ASSERT_EQ(sqlite3_create_function_v2(db, "die_now", 0, SQLITE_UTF8, nullptr, dieNow, nullptr, nullptr, nullptr),
        SQLITE_OK);
    if (point.startsWith(QLatin1String("row:")))
        dbData->execute(
            QStringLiteral("CREATE TEMP TRIGGER DieAtRow AFTER UPDATE ON main.用户资料 WHEN NEW.编号 = '%1' "
                           "BEGIN SELECT die_now(); END")
                .arg(point.mid(4)));
    else if (point == QLatin1String("month"))
        dbData->execute(QStringLiteral(
            "CREATE TEMP TRIGGER DieAtMonth AFTER UPDATE OF Month ON main.System BEGIN SELECT die_now(); END"));
    else if (point == QLatin1String("commit"))
        sqlite3_commit_hook(
            db,
            [](void *) {
                ::kill(::getpid(), SIGKILL);
                return 0;
            },
            nullptr);
    QProgressBar bar;
    pProgressBar = &bar;
    fCalc window;
    window.show();
    window.Calc();
    ADD_FAILURE() << "the run went past its kill point " << point.toStdString();
}

} // namespace
