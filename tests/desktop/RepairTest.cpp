/*
 * Runs the repair window and the maintenance options of the login dialog against real data files
 * in different states. The Repair tests point sDataPath at a prepared file, run sRepair and
 * compare its report with the messages that ScriptedSeams recorded. The LoginOptionsTest cases go
 * through Commands instead: Option1 repairs, Option2 restores and Option3 compacts. They need an
 * open dbData and a chosen operator, since the options check his right and the tests then look for
 * the reopened file and the same operator. Requests to end the program are collected in a list and
 * not carried out.
 */
#include "BackupTestSupport.h"
#include "core/BackupService.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/ModSql.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "desktop/BackupCommands.h"
#include "desktop/Commands.h"
#include "desktop/sBeiFen.h"
#include "desktop/sRepair.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace backuptest;

namespace {

// The space before the closing quote belongs to the message, which is compared as a whole.
QString repaired(const QString &path)
{
    return QStringLiteral("数据 '") + QDir::toNativeSeparators(path) + QStringLiteral(" '已修复完毕!");
}

TEST(Repair, ASoundFileIsReportedRepaired)
{
    ScriptedSeams seams;
    sDataPath = makeTestDataFile();
    sRepair window;
    window.exec();
    EXPECT_TRUE(window.report().sound());
    // Comparing the complete list also fails if a second message appears.
    EXPECT_EQ(seams.prompts(), QStringList { repaired(sDataPath) });
    EXPECT_EQ(seams.messages[0].icon, Seams::Information);
}

// Many problems: a summary, fifteen of them, and the advice to restore, in a box that fits the screen.
TEST(Repair, ADamagedFileIsSummedUpAndRestoringIsAdvised)
{
    ScriptedSeams seams;
    sDataPath = makeTestDataFile();
    {
        // The 300 long names give the file enough content for the damage to produce more than
        // fifteen problems. The block closes the database before damage() changes the file
        // underneath it.
        auto db = engine::Database::open(sDataPath, databasePassword());
        for (int i = 0; i < 300; ++i)
            db->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 计费状态) VALUES (?, ?, 1)"),
                { QString::number(i), QString(40, QChar(0x4E00 + i)) });
    }
    damage(sDataPath);
    sRepair window;
    window.exec();
    const Maintenance::CheckReport report = window.report();
    EXPECT_EQ(report.outcome, Maintenance::CheckReport::Outcome::Damaged);
    // With fifteen problems or fewer the shortened list would not be put to the test.
    ASSERT_GT(report.problems.size(), 15);
    ASSERT_EQ(seams.messages.size(), 1);
    const QString text = seams.messages[0].prompt;
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_TRUE(text.contains(QStringLiteral("检查发现 %1 处错误").arg(report.problems.size())));
    EXPECT_TRUE(text.contains(report.problems.first()));
    EXPECT_TRUE(text.endsWith(QStringLiteral("请从备份数据中恢复数据。")));
    EXPECT_FALSE(text.contains(QStringLiteral("压缩"))) << "compaction fails on a damaged file";
    // Fifteen problems at one line break each leave seven for the summary and the advice.
    EXPECT_LE(text.count(QLatin1Char('\n')), 22);
}

// Another workstation only reading the file: the check cannot have it to itself, and says so.
TEST(Repair, AFileAnotherWorkstationReadsIsBusyNotDamaged)
{
    ScriptedSeams seams;
    sDataPath = makeTestDataFile();
    // A short wait lets the check give up soon on the file that the reader holds.
    engine::setBusyTimeout(300);
    auto reader = engine::Database::open(sDataPath, databasePassword());
    reader->execute(QStringLiteral("BEGIN"));
    reader->scalar(QStringLiteral("SELECT count(*) FROM SysUser")); // a read transaction stays open
    // Compared again at the end to show that a check that could not get the file left it
    // unchanged.
    const QByteArray before = bytesOf(sDataPath);
    {
        sRepair window;
        window.exec();
        EXPECT_EQ(window.report().outcome, Maintenance::CheckReport::Outcome::Busy);
    }
    // The reader is closed and the timeout put back before the next ASSERT, which would leave the
    // function on a mismatch and pass the short wait on to later tests.
    reader->execute(QStringLiteral("COMMIT"));
    reader->close();
    engine::setBusyTimeout(30000);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("数据已被写保护!确认没有其它用户打开原有数据!")));
    // The file is in use, not broken. Advice to restore would cost the user whatever was entered
    // since the backup.
    EXPECT_FALSE(seams.messages[0].prompt.contains(QStringLiteral("恢复")));
    EXPECT_EQ(bytesOf(sDataPath), before);
}

// The check must not turn the empty file into a new database, hence the size test at the end.
TEST(Repair, AnEmptyFileIsRefusedAndStaysEmpty)
{
    ScriptedSeams seams;
    sDataPath = makeEmptyFile();
    sRepair window;
    window.exec();
    EXPECT_EQ(window.report().outcome, Maintenance::CheckReport::Outcome::Unusable);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_NE(seams.messages[0].prompt, repaired(sDataPath));
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("空文件")));
    EXPECT_EQ(QFileInfo(sDataPath).size(), 0);
}

// A writer that stopped halfway: the check's own read/write open completes the file first.
TEST(Repair, AFileLeftByACrashedWriterIsRecoveredAndSound)
{
    ScriptedSeams seams;
    sDataPath = makeCrashedWriterFile();
    ASSERT_FALSE(sDataPath.isEmpty());
    sRepair window;
    window.exec();
    EXPECT_TRUE(window.report().sound()) << window.report().problems.join('\n').toStdString();
    EXPECT_EQ(seams.prompts(), QStringList { repaired(sDataPath) });
    // A journal still lying beside the file would mean that the recovery had not finished.
    EXPECT_FALSE(QFile::exists(sDataPath + QStringLiteral("-journal")));
}

// The login dialog's options, run through the commands the login dialog calls.
class LoginOptionsTest : public ::testing::Test
{
protected:
    // The order matters: old commands go before the backup commands are installed, the data file
    // is open before 张三 is inserted, and rSysUser is queried again afterwards so that it includes
    // him. He gets the user management right but not the system settings right, so a refusal can
    // come from nothing but the missing one.
    void SetUp() override
    {
        clearSettings();
        sOperator.clear();
        iOpenForms = 0;
        Commands::clear();
        installBackupCommands();
        dataFile = makeTestDataFile();
        ASSERT_TRUE(openAsDataFile(dataFile));
        dbData->execute(QStringLiteral("INSERT INTO SysUser (Name, PWD, 用户管理, 系统设置) VALUES (?, ?, ?, ?)"),
            { QStringLiteral("张三"), hashPassword(QStringLiteral("abc")), true, false });
        rSysUser->requery();
        Maintenance::setProgramEndHandler([this](bool now) { endRequests << now; });
    }
    void TearDown() override
    {
        CloseDataFile();
        Commands::clear();
        // The handler set in SetUp captures this fixture and must not outlive it.
        Maintenance::setProgramEndHandler({});
    }
    // A failed ASSERT leaves just this helper; the calling test carries on.
    void choose(const QString &name) { ASSERT_TRUE(ModSql::PositionOperator(name)); }

    ScriptedSeams seams;
    QString dataFile;
    QList<bool> endRequests;
};

TEST_F(LoginOptionsTest, OnlyAnOperatorHoldingSystemSettingsWithHisPasswordMayUseThem)
{
    const QString refusal = QStringLiteral("对不起，您无'系统设置'权限!请通过管理员为您设置该权限!");
    EXPECT_TRUE(Maintenance::OptionAllowed(QStringLiteral("管理员"), initialPassword()));
    EXPECT_FALSE(Maintenance::OptionAllowed(QStringLiteral("管理员"), QStringLiteral("wrong")));
    EXPECT_FALSE(Maintenance::OptionAllowed(QStringLiteral("张三"), QStringLiteral("abc")));
    EXPECT_FALSE(Maintenance::OptionAllowed(QStringLiteral("nobody"), QString()));
    // Four calls give three messages, as the first succeeds silently. 张三 has the correct password
    // and is refused for his right, while an unknown name gets the same message as a wrong
    // password.
    EXPECT_EQ(seams.prompts(), (QStringList { QStringLiteral("密码错误!"), refusal, QStringLiteral("密码错误!") }));

    for (const QString &option :
        { QStringLiteral("fEnter.Option1"), QStringLiteral("fEnter.Option2"), QStringLiteral("fEnter.Option3") }) {
        choose(QStringLiteral("张三"));
        auto openDb = dbData;
        // The seams belong to the fixture, so messages from the calls above and from the previous
        // option would otherwise be counted here.
        seams.messages.clear();
        EXPECT_FALSE(Commands::run(option)) << option.toStdString();
        EXPECT_EQ(seams.prompts(), QStringList { refusal }) << option.toStdString();
        EXPECT_EQ(dbData, openDb); // nothing was closed
        EXPECT_TRUE(seams.fileRequests.isEmpty());
    }
}

TEST_F(LoginOptionsTest, RepairReopensTheFileOnTheChosenOperator)
{
    choose(QStringLiteral("管理员"));
    auto before = dbData;
    EXPECT_TRUE(Commands::run(QStringLiteral("fEnter.Option1")));
    EXPECT_EQ(seams.prompts(), QStringList { repaired(dataFile) });
    ASSERT_TRUE(dbData && dbData->isOpen());
    // A different handle shows that the file was closed and opened again. The chosen operator has
    // to be set anew after that, which the next check covers.
    EXPECT_NE(dbData, before);
    EXPECT_EQ(Maintenance::ChosenOperator(), QStringLiteral("管理员"));
}

TEST_F(LoginOptionsTest, CompactionBeforeLoginLogsWithoutAnOperator)
{
    choose(QStringLiteral("管理员"));
    seams.answers = { Seams::Yes, Seams::No };
    seams.files = { newTempDir() + QStringLiteral("/copy") };
    EXPECT_TRUE(Commands::run(QStringLiteral("fEnter.Option3")));
    EXPECT_EQ(Maintenance::ChosenOperator(), QStringLiteral("管理员"));
    // Choosing an operator is not logging in: sOperator was cleared in SetUp, so the log row
    // carries an empty name although 管理员 is chosen.
    EXPECT_EQ(dbData
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志 WHERE 操作 = ? AND 操作员 = ?"),
                      { QStringLiteral("压缩数据"), QString() })
                  .toInt(),
        1);
}

TEST_F(LoginOptionsTest, RestoreThroughTheDialogReplacesTheFileAndEndsTheProgramLater)
{
    const QString backupDir = newTempDir();
    // The backup is taken while 张三 still exists, and he is deleted afterwards. Finding him again
    // at the end proves that the backup replaced the live file.
    ASSERT_EQ(
        Backup::TakeBackup(Backup::BackupFileIn(backupDir), backupDir + QStringLiteral("/daily.dat"), false).result,
        Backup::Result::Done);
    dbData->execute(QStringLiteral("DELETE FROM SysUser WHERE Name = ?"), { QStringLiteral("张三") });
    choose(QStringLiteral("管理员"));

    bool driven = false;
    // The command does not return until the modal dialog has closed, so the dialog is operated
    // from a timer that fires inside its event loop.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<sBeiFen *>(QApplication::activeModalWidget());
        if (!dialog || driven)
            return;
        // Set before the dialog is operated, because the timer may fire again while cmdAdd_Click
        // is still running.
        driven = true;
        EXPECT_FALSE(dialog->backupMode());
        dialog->setFolder(backupDir);
        dialog->cmdAdd_Click();
    });
    poll.start(10);
    EXPECT_TRUE(Commands::run(QStringLiteral("fEnter.Option2")));
    poll.stop();
    EXPECT_TRUE(driven);
    EXPECT_EQ(endRequests, QList<bool> { false }); // ends when the login dialog closes
    ASSERT_TRUE(dbData && dbData->isOpen());
    EXPECT_EQ(Maintenance::ChosenOperator(), QStringLiteral("管理员"));
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM SysUser WHERE Name = ?"), { QStringLiteral("张三") })
                  .toInt(),
        1);
}

} // namespace
