/*
 * Checks the operator's rights, the operation log, the error messages and a few small helpers
 * against a real temporary data file. The fixture creates the file, adds a second operator, opens
 * it through the program's globals and logs that operator in, so the tests share dbData, sOperator
 * and the standing recordsets. ScriptedSeams stands in for message boxes, beeps and the clock; a
 * test creates it before the call it watches and then reads what was recorded.
 */
#include "core/modGlobe.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Settings.h"
#include "engine/EngineError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSeams;

// The refusal names the right exactly as it was asked for, even when no such field exists.
QString refusal(const QString &right)
{
    return QStringLiteral("对不起，您无'") + right + QStringLiteral("'权限!请通过管理员为您设置该权限!");
}

// A data file with the administrator and an operator 张三 whose rights the test sets.
class RightsFixture : public ::testing::Test
{
protected:
    // The row is written through a separate connection that is closed before the program opens the
    // file. 系统设置 is the one right set to 0, so it is the one a test can expect to be denied by
    // value.
    void SetUp() override
    {
        const QString path = testsupport::makeTestDataFile();
        auto db = engine::Database::open(path, databasePassword());
        db->execute(QStringLiteral("INSERT INTO SysUser (Name, PWD, 用户管理, 系统设置, 收费管理, 打印权限, 账务辅助, "
                                   "修改数据, 月扣余额, 资料录入) VALUES ('张三', 'x', 1, 0, 1, 1, 1, 1, 1, 1)"));
        db->close();
        ASSERT_TRUE(testsupport::openAsDataFile(path));
        sOperator = QStringLiteral("张三");
        ASSERT_TRUE(ModSql::PositionOperator(sOperator));
    }
    // The operator is a global, so it is cleared here or the next test would start with someone
    // logged in.
    void TearDown() override
    {
        sOperator.clear();
        CloseDataFile();
    }
};

struct RightCase
{
    const char *right;
    bool granted;
    // A beep goes with a right that was read and found False; one that could not be read is
    // refused silently, with the message alone.
    bool beep;
    bool message;
};

TEST_F(RightsFixture, CheckRightTable)
{
    const RightCase cases[] = {
        { "用户管理", true, false, false }, // True
        { "系统设置", false, true, true }, // False: beep and refusal
        { "没有这个权限", false, false, true }, // no such field
        { "Name", false, false, true }, // a field, but not a right: never read as one
    };
    for (const RightCase &c : cases) {
        // New seams for each case start the beep and message counts from zero.
        ScriptedSeams seams;
        const QString right = QString::fromUtf8(c.right);
        EXPECT_EQ(modGlobe::CheckRight(right), c.granted) << c.right;
        EXPECT_EQ(seams.beeps, c.beep ? 1 : 0) << c.right;
        // This has to stop the test on a mismatch, because messages[0] is read next.
        ASSERT_EQ(seams.messages.size(), c.message ? 1 : 0) << c.right;
        if (c.message) {
            EXPECT_EQ(seams.messages[0].prompt, refusal(right));
            EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
        }
    }
}

TEST_F(RightsFixture, AnUnreadableRightIsRefusedWithoutTheBeep)
{
    // The operator's row is gone (another workstation removed it): nothing can be read.
    dbData->execute(QStringLiteral("DELETE FROM SysUser WHERE Name = '张三'"));
    ScriptedSeams seams;
    // SetUp granted this right, so the refusal can come only from the missing row, not from a
    // stored 0.
    EXPECT_FALSE(modGlobe::CheckRight(QStringLiteral("月扣余额")));
    EXPECT_EQ(seams.beeps, 0);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, refusal(QStringLiteral("月扣余额")));
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
}

TEST_F(RightsFixture, RightsComeFromTheLoggedInOperatorsOwnRowWhereverTheRecordsetStands)
{
    // The standing recordset wanders to the administrator (as the operators window does), but 张三 stays 张三.
    ASSERT_TRUE(ModSql::PositionOperator(QStringLiteral("管理员")));
    ScriptedSeams seams;
    // The administrator's row would grant this right, as the end of the test shows, so a check
    // that read the recordset's current row would wrongly return true here.
    EXPECT_FALSE(modGlobe::CheckRight(QStringLiteral("系统设置")));
    EXPECT_EQ(seams.beeps, 1);

    // And the administrator, once logged in, is not held back by the row 张三's window left it on.
    sOperator = QStringLiteral("管理员");
    ASSERT_TRUE(ModSql::PositionOperator(QStringLiteral("张三")));
    EXPECT_TRUE(modGlobe::CheckRight(QStringLiteral("系统设置")));
}

TEST_F(RightsFixture, RightsFollowAReopenedFile)
{
    // A reopen puts a fresh recordset on the first row (the administrator); the check still reads 张三.
    const QString path = sDataPath;
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    ScriptedSeams seams;
    EXPECT_FALSE(modGlobe::CheckRight(QStringLiteral("系统设置")));
    EXPECT_EQ(seams.beeps, 1);
}

TEST_F(RightsFixture, WriteLogStoresOperatorActionDoneFlagAndTime)
{
    ScriptedSeams seams;
    seams.clock = QDateTime(QDate(2008, 5, 6), QTime(10, 11, 12));
    EXPECT_TRUE(modGlobe::WriteLog(QStringLiteral("收费管理"), true));
    const QDateTime first = seams.clock;
    // The second entry is stamped 10:12:12 against 10:11:12 for the first, so ordering by time
    // fixes which row is read first.
    seams.clock = seams.clock.addSecs(60);
    sOperator.clear();
    EXPECT_TRUE(modGlobe::WriteLog(QStringLiteral("压缩数据"), true));
    auto rs
        = dbData->openRecordset(QStringLiteral("SELECT 操作员, 操作, 是否完成, 时间 FROM 上机日志 ORDER BY 时间, 操作"),
            engine::RecordsetType::Snapshot);
    ASSERT_EQ(rs->recordCount(), 2);
    rs->moveFirst();
    EXPECT_EQ(rs->value(0).toString(), "张三");
    EXPECT_EQ(rs->value(1).toString(), "收费管理");
    EXPECT_EQ(rs->value(2).toBool(), true);
    EXPECT_EQ(rs->value(3).toDateTime(), first);
    rs->moveNext();
    EXPECT_EQ(rs->value(0).toString(), "") << "before any login the operator is empty";
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(RightsFixture, FailedLogWriteReportsAndSaysSo)
{
    ScriptedSeams seams;
    // Without the log recordset the write cannot succeed. Two messages follow in order: the error
    // itself as an exclamation, then the critical notice that the log was not updated.
    rLog.reset();
    EXPECT_FALSE(modGlobe::WriteLog(QStringLiteral("收费管理"), true));
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(seams.messages[1].prompt, "不能更新日志文件!");
    EXPECT_EQ(seams.messages[1].icon, Seams::Critical);
}

TEST(ReportErrorTest, TextsByNumber)
{
    const QString hint = QStringLiteral("如有问题，请与程序开发商联系!");
    // The description "D" shows which numbers keep the caller's text: 3021 replaces it with a
    // fixed sentence, 3420 adds advice after a blank line, and 3260 and 94 append this hint
    // directly, giving "D如有问题…".
    const struct
    {
        int number;
        QString expected;
    } cases[] = {
        { 3017, QStringLiteral("记录内容太多!") },
        { 3021, QStringLiteral("没有当前记录!") },
        { 3022, QStringLiteral("重复的记录,请检查原因!") },
        { 3126, QStringLiteral("数据库版本不同，请升级为最新的数据库。如有问题，请与技术支持商联系！") },
        { 3420, QStringLiteral("D\n\n尝试退出系统后再重新启动收费系统继续操作！") },
        { 3421, QStringLiteral("由于数据类型不同或转换错误，导致更新数据失败!") },
        { 3260, QStringLiteral("D") + hint },
        { 94, QStringLiteral("D") + hint },
    };
    for (const auto &c : cases) {
        ScriptedSeams seams;
        modGlobe::ReportError(c.number, QStringLiteral("D"));
        ASSERT_EQ(seams.messages.size(), 1) << c.number;
        EXPECT_EQ(seams.messages[0].prompt, c.expected) << c.number;
        EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation) << c.number;
    }
}

TEST(ReportErrorTest, Error364ShowsNothingAndCaughtErrorsAreReported)
{
    ScriptedSeams seams;
    modGlobe::ReportError(364, QStringLiteral("closed while loading"));
    EXPECT_TRUE(seams.messages.isEmpty());
    try {
        engine::raise(engine::ErrNoCurrentRecord);
    } catch (...) {
        // The form without arguments reports the exception being handled, so it has to be called
        // inside a catch block.
        modGlobe::ReportError();
    }
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, "没有当前记录!");
}

TEST(SmallHelpersTest, IsLetterFileExistsAndCancelPendingEdit)
{
    EXPECT_TRUE(modGlobe::IsLetter(QStringLiteral("abc")));
    EXPECT_TRUE(modGlobe::IsLetter(QStringLiteral("Zed")));
    EXPECT_FALSE(modGlobe::IsLetter(QStringLiteral("1a")));
    EXPECT_FALSE(modGlobe::IsLetter(QStringLiteral("用户")));
    // Empty text is an error, not a plain false, so callers must rule it out first.
    EXPECT_THROW(modGlobe::IsLetter(QString()), engine::EngineError);

    const QString path = testsupport::makeTestDataFile();
    EXPECT_TRUE(modGlobe::FileExists(path));
    EXPECT_FALSE(modGlobe::FileExists(path + QStringLiteral(".missing")));

    ASSERT_TRUE(testsupport::openAsDataFile(path));
    rSystem->edit();
    // The 99 exists only in the pending edit. After the cancel the table still reads 0, which
    // proves that nothing was saved.
    rSystem->setValue(QStringLiteral("liushuihao"), 99);
    modGlobe::CancelPendingEdit(rSystem.get());
    EXPECT_EQ(rSystem->editMode(), engine::dbEditNone);
    modGlobe::CancelPendingEdit(rSystem.get()); // nothing pending: no error
    modGlobe::CancelPendingEdit(nullptr);
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt(), 0);
    CloseDataFile();
}

} // namespace

namespace {

// Whatever fails underneath, the operator reads Chinese only.
TEST(ReportErrorTest, NoEnglishReachesTheMessage)
{
    testsupport::ScriptedSeams seams;
    // The standard exceptions stand for failures from outside the engine; the second carries an
    // English text that must not be passed on to the operator.
    const std::function<void()> failures[] = {
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("database or disk is full"); },
        [] { engine::raise(engine::ErrDiskFull); },
        [] { engine::raise(engine::ErrCorrupt); },
        [] { engine::raise(engine::ErrTransactionLost); },
    };
    for (const auto &f : failures) {
        try {
            f();
        } catch (...) {
            modGlobe::ReportError();
        }
    }
    // The count comes first: a failure that showed no message would otherwise slip through the
    // letter check below. The seams span the whole loop, so five failures give five messages.
    ASSERT_EQ(seams.messages.size(), int(std::size(failures)));
    for (const QString &p : seams.prompts())
        EXPECT_FALSE(p.contains(QRegularExpression("[A-Za-z]"))) << p.toStdString();
}

} // namespace
