#include "TestSupport.h"
#include "charging/DeductionCommands.h"
#include "charging/MonthlyDeduction.h"
#include "charging/fCalc.h"
#include "core/Commands.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/fMain.h"

#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSeams;

const QString kRetry = QStringLiteral("重试吗？");
// The most "重试吗？" questions a scripted run answers as asked before it answers Abort.
constexpr int kRetryAnswers = 3;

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
    EXPECT_TRUE(seams.messages.isEmpty());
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

TEST_F(DeductionFixture, AFileThatFillsUpMidwayKeepsEverythingWhateverTheAnswer)
{
    // Many subscribers whose new balances (with cents) take more room than the whole numbers they replace, so
    // the file has to grow as the run goes on.
    {
        engine::Transaction tx(*dbData);
        for (int i = 0; i < 1500; ++i)
            dbData->execute(
                QStringLiteral("INSERT INTO 用户资料 (编号, 计费状态, 月租, 当前余额, 开通日期) VALUES (?, 1, "
                               "12.35, 100, '2000-01-01')"),
                { QStringLiteral("R%1").arg(i, 4, 10, QLatin1Char('0')) });
        tx.commit();
    }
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

} // namespace
