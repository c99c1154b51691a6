/*
 * Opens data files of the current and the old layout and checks what the operator is told, what
 * the upgrade changes and what a failed open leaves behind. Each test creates ScriptedSeams first,
 * so that the messages raised while opening land in seams.messages. A successful open fills the
 * shared recordsets and dbData, which stay in use until CloseDataFile. A path opened twice in one
 * test shows whether the upgrade was kept or has to run again.
 */
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Settings.h"
#include "engine/Database.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSeams;

const QString kUpgradeNotice = QStringLiteral(
    "检测到您的数据库非2.3以上版本,系统稍候升级您的数据库。请在此时关闭所有打开数据的程序。 如果以后出现错误：请手动升级您的系统数据库!");

TEST(ModSqlTest, CurrentFileOpensSilentlyWithItsStandingRecordsets)
{
    ScriptedSeams seams;
    ASSERT_TRUE(testsupport::openAsDataFile(testsupport::makeTestDataFile()));
    EXPECT_TRUE(seams.messages.isEmpty());
    ASSERT_TRUE(rSysUser && rLog && rPrintSetup && rSystem);
    EXPECT_EQ(rSysUser->value("Name").toString(), "管理员");
    EXPECT_EQ(rSystem->value("Ver").toString(), "2.3");
    EXPECT_EQ(rSystem->value("Star").toBool(), false);
    EXPECT_EQ(rSystem->value("liushuihao").toInt(), 0);
    CloseDataFile();
}

TEST(ModSqlTest, OldFileIsUpgradedOnceWithBothMessagesInOrder)
{
    ScriptedSeams seams;
    const QString path = testsupport::makeTestDataFile(true);
    int splashClosed = 0;
    // The hook must run once per upgrade, not once per message: two messages follow, yet
    // splashClosed ends at 1.
    ModSql::SetBeforeUpgradeMessage([&] { ++splashClosed; });
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[0].prompt, kUpgradeNotice);
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(seams.messages[1].prompt, "成功升级数据！");
    EXPECT_EQ(seams.messages[1].icon, Seams::Information);
    EXPECT_EQ(splashClosed, 1);
    EXPECT_EQ(rSystem->value("Ver").toString(), "2.3");
    for (const QString &f : {QStringLiteral("用户类型"), QStringLiteral("新用户类型")}) {
        // Without this flag a missing column would skip the size check and the test would still
        // pass.
        bool found = false;
        for (const auto &info : dbData->fields("工程申请"))
            if (info.name == f) {
                found = true;
                EXPECT_EQ(info.size, 35);
            }
        EXPECT_TRUE(found) << f.toStdString();
    }
    // The hook holds a reference to the local splashClosed, so it has to be removed before this
    // test returns.
    ModSql::SetBeforeUpgradeMessage(nullptr);

    seams.messages.clear();
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    EXPECT_TRUE(seams.messages.isEmpty()) << "the second open says nothing";
    CloseDataFile();
}

TEST(ModSqlTest, FailedUpgradeLeavesTheFileAsItWas)
{
    ScriptedSeams seams;
    const QString path = testsupport::makeTestDataFile(true);
    // Another workstation holds the file: the upgrade cannot write and must leave nothing half-done.
    engine::setBusyTimeout(200);
    auto other = engine::Database::open(path, databasePassword());
    other->beginTrans();
    // The uncommitted update keeps the file locked until the rollback below, so the open has to
    // happen between the two.
    other->execute("UPDATE System SET liushuihao = 7");
    EXPECT_FALSE(testsupport::openAsDataFile(path));
    other->rollback();
    other->close();
    engine::setBusyTimeout(30000);
    ASSERT_GE(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[0].prompt, kUpgradeNotice);
    EXPECT_NE(seams.messages.last().prompt, "成功升级数据！");
    CloseDataFile();

    // Opened through the engine directly, because openAsDataFile would start the upgrade and hide
    // the state the failure left.
    auto check = engine::Database::open(path, databasePassword());
    EXPECT_FALSE(check->hasField("System", "Ver"));
    EXPECT_FALSE(check->hasField("工程申请", "用户类型"));
    check->close();

    seams.messages.clear();
    ASSERT_TRUE(testsupport::openAsDataFile(path)) << "the upgrade runs again at the next open";
    EXPECT_EQ(seams.messages.size(), 2);
    CloseDataFile();
}

TEST(ModSqlTest, OpenFailuresReachTheCaller)
{
    ScriptedSeams seams;
    const QString missing = testsupport::newTempDir() + "/none.dat";
    sDataPath = missing;
    EXPECT_THROW(ModSql::OpenDataBase(), engine::EngineError);
    sDataPath = testsupport::makeTestDataFile();
    SaveSetting("App", "DbPassword", "wrong");
    try {
        ModSql::OpenDataBase();
        ADD_FAILURE() << "a wrong password must fail at the open";
    } catch (const engine::EngineError &e) {
        // The error number tells a wrong password from a missing file, which throws the same type.
        EXPECT_EQ(e.number(), engine::ErrBadPassword);
    }
    // The setting outlives this test, so leaving it would spoil later opens.
    DeleteSetting("App", "DbPassword");
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST(ModSqlTest, PositionOperatorFindsTheNamedRow)
{
    ScriptedSeams seams;
    ASSERT_TRUE(testsupport::openAsDataFile(testsupport::makeTestDataFile()));
    dbData->execute("INSERT INTO SysUser (Name, PWD) VALUES (?, ?)", {"O'Brien", "x"});
    // The recordset was filled before the insert and needs a requery to see the new row.
    rSysUser->requery();
    // The apostrophe would end a quoted text early if the name were put into a search condition
    // unescaped.
    EXPECT_TRUE(ModSql::PositionOperator("O'Brien"));
    EXPECT_EQ(rSysUser->value("Name").toString(), "O'Brien");
    EXPECT_FALSE(ModSql::PositionOperator("nobody"));
    CloseDataFile();
}

} // namespace
