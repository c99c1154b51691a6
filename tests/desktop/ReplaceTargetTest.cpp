#include "BackupTestSupport.h"
#include "core/BackupService.h"
#include "core/FileCopy.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/Settings.h"
#include "engine/Presence.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace testsupport;
using namespace backuptest;

namespace {

const QString kInUse = QStringLiteral("数据已被写保护!确认没有其它用户打开原有数据!");
const QString kCompactQuestion = QStringLiteral("经压缩优化的数据可以使数据得以修复并使文件减小。是否继续?");
const QString kReplaceQuestion = QStringLiteral("修复压缩后的数据已保存于 '");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Each of the paths that writes over a file, run against a file that the holder has open.
class ReplaceTargetTest : public BackupFixture, public ::testing::WithParamInterface<Holder>
{
protected:
    std::unique_ptr<SecondProcess> holdOpen(const QString &path) { return testsupport::holdOpen(GetParam(), path); }

    // The refused path changed nothing: the held file is the same file with the same bytes, and the folders hold
    // what they held.
    struct Snapshot
    {
        engine::FileIdentity identity;
        QByteArray bytes;
        QStringList dataFolder, program, backup;
    };
    Snapshot snapshot(const QString &held) const
    {
        return { engine::identityOf(held), bytesOf(held), filesIn(QFileInfo(dataFile).absolutePath()),
            filesIn(programDir), filesIn(backupDir) };
    }
    void expectUnchanged(const Snapshot &before, const QString &held) const
    {
        EXPECT_EQ(engine::identityOf(held), before.identity);
        EXPECT_EQ(bytesOf(held), before.bytes);
        EXPECT_EQ(filesIn(QFileInfo(dataFile).absolutePath()), before.dataFolder);
        EXPECT_EQ(filesIn(programDir), before.program);
        EXPECT_EQ(filesIn(backupDir), before.backup);
    }

    // A first backup into backupDir, which also leaves the day's copy in the program folder.
    void takeFirstBackup()
    {
        ASSERT_TRUE(Backup::BackupTo(backupDir, native(backupDir)));
        ASSERT_TRUE(QFileInfo::exists(backupFile));
        ASSERT_TRUE(QFileInfo::exists(dailyCopy()));
        seams.messages.clear();
    }
    QString dailyCopy() const { return programDir + QStringLiteral("/261217.dat"); }

    Backup::Result exitBackup()
    {
        CloseDataFile();
        SaveSetting(QStringLiteral("System"), QStringLiteral("AutoBackUp"), QStringLiteral("1"));
        SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"), backupDir);
        seams.messages.clear();
        seams.answers = { Seams::Yes };
        const Backup::Result result = Backup::ExitBackup();
        EXPECT_TRUE(openAsDataFile(dataFile));
        return result;
    }
};

TEST_P(ReplaceTargetTest, ACompactionNeverWritesItsOutputOverAFileAnotherWorkstationHasOpen)
{
    const QString other = makeTestDataFile(); // another workstation's data file
    auto holder = holdOpen(other);
    const Snapshot before = snapshot(other);
    const auto openDb = dbData;
    seams.answers = { Seams::Yes, Seams::No };
    seams.files = { other };
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    EXPECT_EQ(seams.prompts(), (QStringList { kCompactQuestion, kInUse }));
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[1].icon, Seams::Critical);
    EXPECT_EQ(dbData, openDb) << "the data file was never closed";
    expectUnchanged(before, other);
    EXPECT_EQ(filesIn(QFileInfo(other).absolutePath()), QStringList { QStringLiteral("kardu.dat") });
    EXPECT_EQ(logRows(QStringLiteral("压缩数据")), 0);

    // Once that workstation has let go, the same output is written.
    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
    seams.messages.clear();
    seams.answers = { Seams::Yes, Seams::No };
    seams.files = { other };
    EXPECT_TRUE(Maintenance::mnuCompar_Click()) << seams.prompts().join('\n').toStdString();
    EXPECT_NE(engine::identityOf(other), before.identity);
    EXPECT_EQ(areasIn(other), QStringList { QStringLiteral("东区") });
}

TEST_P(ReplaceTargetTest, ACompactionNeverReplacesTheDataFileWhileAnotherWorkstationHasItOpen)
{
    auto holder = holdOpen(dataFile);
    const Snapshot before = snapshot(dataFile);
    const QString targetDir = newTempDir();
    seams.answers = { Seams::Yes, Seams::Yes };
    seams.files = { targetDir + QStringLiteral("/copy.dat") };
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    EXPECT_EQ(seams.prompts(), (QStringList { kCompactQuestion, kInUse }));
    expectUnchanged(before, dataFile);
    EXPECT_EQ(filesIn(targetDir), QStringList());

    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
    seams.messages.clear();
    seams.answers = { Seams::Yes, Seams::Yes };
    seams.files = { targetDir + QStringLiteral("/copy.dat") };
    EXPECT_TRUE(Maintenance::mnuCompar_Click()) << seams.prompts().join('\n').toStdString();
    EXPECT_NE(engine::identityOf(dataFile), before.identity);
}

// Opened elsewhere while the question to replace the data file was open, the compacted copy is not read for the
// replacement: a change saved into it during the copy would leave a torn data file.
TEST_P(ReplaceTargetTest, ACompactionNeverCopiesItsOutputOverTheDataFileWhileAnotherWorkstationHasItOpen)
{
    const QString target = newTempDir() + QStringLiteral("/copy.dat");
    const Snapshot before = snapshot(dataFile);
    std::unique_ptr<SecondProcess> holder;
    seams.files = { target };
    seams.onMessage = [&](const Seams::MessageRequest &r) {
        if (r.prompt.startsWith(kReplaceQuestion))
            holder = holdOpen(target);
        return r.buttons == Seams::YesNo ? int(Seams::Yes) : int(Seams::Ok);
    };
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    ASSERT_TRUE(holder);
    EXPECT_EQ(seams.prompts().size(), 3) << seams.prompts().join('\n').toStdString();
    EXPECT_EQ(seams.prompts().value(2), kInUse);
    EXPECT_EQ(seams.messages.value(2).icon, Seams::Critical);
    ASSERT_TRUE(dbData && dbData->isOpen()) << "the old data file opened again";
    EXPECT_EQ(logRows(QStringLiteral("压缩数据")), 0);
    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
    CloseDataFile();
    expectUnchanged(before, dataFile);
    EXPECT_TRUE(Backup::VerifyDataFile(target).isEmpty()) << "the compacted copy stays";
}

TEST_P(ReplaceTargetTest, ABackupFromTheDialogNeverWritesOverABackupAnotherWorkstationHasOpen)
{
    takeFirstBackup();
    auto holder = holdOpen(backupFile);
    const Snapshot before = snapshot(backupFile);
    const engine::FileIdentity daily = engine::identityOf(dailyCopy());
    seams.answers = { Seams::Yes };
    EXPECT_FALSE(Backup::BackupTo(backupDir, native(backupDir))); // the dialog stays open
    ASSERT_EQ(seams.messages.size(), 2) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.endsWith(QStringLiteral("已有目标数据!覆盖吗?")));
    EXPECT_EQ(seams.messages[1].prompt, kInUse);
    EXPECT_EQ(seams.messages[1].icon, Seams::Critical);
    expectUnchanged(before, backupFile);
    EXPECT_EQ(engine::identityOf(dailyCopy()), daily) << "the day's copy was not written either";

    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
    seams.messages.clear();
    seams.answers = { Seams::Yes };
    EXPECT_TRUE(Backup::BackupTo(backupDir, native(backupDir))) << seams.prompts().join('\n').toStdString();
    EXPECT_NE(engine::identityOf(backupFile), before.identity);
}

TEST_P(ReplaceTargetTest, TheBackupAtExitNeverWritesOverABackupAnotherWorkstationHasOpen)
{
    takeFirstBackup();
    QFile::remove(dailyCopy());
    auto holder = holdOpen(backupFile);
    const Snapshot before = snapshot(backupFile);
    EXPECT_EQ(exitBackup(), Backup::Result::Error);
    EXPECT_EQ(seams.prompts(), (QStringList { QStringLiteral("备份数据吗？"), kInUse }));
    expectUnchanged(before, backupFile);

    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
    EXPECT_EQ(exitBackup(), Backup::Result::Done) << seams.prompts().join('\n').toStdString();
    EXPECT_NE(engine::identityOf(backupFile), before.identity);
    EXPECT_EQ(filesIn(programDir), QStringList());
}

// The day's copy is itself a data file, and may be open as one; the backup that would write over it (or, at exit,
// delete it) is refused before it writes anything.
TEST_P(ReplaceTargetTest, NoBackupWritesOverTheDaysCopyWhileAnotherWorkstationHasItOpen)
{
    takeFirstBackup();
    QFile::remove(backupFile);
    auto holder = holdOpen(dailyCopy());
    const Snapshot before = snapshot(dailyCopy());
    EXPECT_FALSE(Backup::BackupTo(backupDir, native(backupDir)));
    EXPECT_EQ(seams.prompts(), QStringList { kInUse });
    expectUnchanged(before, dailyCopy());

    EXPECT_EQ(exitBackup(), Backup::Result::Error);
    EXPECT_EQ(seams.prompts(), (QStringList { QStringLiteral("备份数据吗？"), kInUse }));
    expectUnchanged(before, dailyCopy());

    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
    seams.messages.clear();
    EXPECT_TRUE(Backup::BackupTo(backupDir, native(backupDir))) << seams.prompts().join('\n').toStdString();
    EXPECT_NE(engine::identityOf(dailyCopy()), before.identity);
}

TEST_P(ReplaceTargetTest, ARestoreNeverReplacesTheDataFileWhileAnotherWorkstationHasItOpen)
{
    takeFirstBackup();
    auto holder = holdOpen(dataFile);
    const Snapshot before = snapshot(dataFile);
    const auto openDb = dbData;
    bool touched = true;
    EXPECT_EQ(Backup::RestoreFrom(backupFile, &touched), Backup::Result::Refused);
    EXPECT_FALSE(touched);
    EXPECT_EQ(seams.prompts(), QStringList { kInUse });
    EXPECT_EQ(dbData, openDb);
    expectUnchanged(before, dataFile);

    EXPECT_EQ(holder->finish(), 0) << holder->output().toStdString();
    seams.messages.clear();
    EXPECT_EQ(Backup::RestoreFrom(backupFile, &touched), Backup::Result::Done)
        << seams.prompts().join('\n').toStdString();
    EXPECT_NE(engine::identityOf(dataFile), before.identity);
}

INSTANTIATE_TEST_SUITE_P(SecondWorkstation, ReplaceTargetTest, ::testing::ValuesIn(testsupport::kOpenHolders),
    [](const ::testing::TestParamInfo<Holder> &info) { return std::string(info.param.name); });

// While the question whether to replace the data file is open, another workstation backs up into the folder the
// compacted copy went to, and its backup takes the copy's name. Its data never becomes this workstation's data file:
// the replacement is refused and says why, the data file is the one it was, and the other's backup stays as written.
class CompactionOutputTest : public BackupFixture
{
};

TEST_F(CompactionOutputTest, AnOutputReplacedWhileTheQuestionIsOpenNeverReplacesTheDataFile)
{
    const engine::FileIdentity dataIdentity = engine::identityOf(dataFile);
    bool backedUp = false;
    seams.files = { backupFile };
    seams.onMessage = [&](const Seams::MessageRequest &r) {
        if (r.prompt.startsWith(kReplaceQuestion)) {
            SecondProcess other(
                QStringLiteral("KarduBacksUpInto"), { { QStringLiteral("KARDU_BACKUP_FOLDER"), backupDir } });
            EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
            backedUp = true;
        }
        return r.buttons == Seams::YesNo ? int(Seams::Yes) : int(Seams::Ok);
    };
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    ASSERT_TRUE(backedUp) << seams.prompts().join('\n').toStdString();
    ASSERT_EQ(seams.prompts().size(), 3) << seams.prompts().join('\n').toStdString();
    EXPECT_EQ(seams.prompts()[2],
        QStringLiteral("压缩后的数据 '") + native(backupFile)
            + QStringLiteral("' 已被其他程序替换、移走或删除，没有替换现有数据。\n数据文件没有被改动。"));
    ASSERT_TRUE(dbData && dbData->isOpen()) << "the old data file opened again";
    EXPECT_EQ(engine::identityOf(dataFile), dataIdentity);
    EXPECT_EQ(openAreas(), QStringList { QStringLiteral("东区") });
    EXPECT_EQ(logRows(QStringLiteral("压缩数据")), 0);
    EXPECT_EQ(filesIn(QFileInfo(dataFile).absolutePath()), QStringList { QStringLiteral("kardu.dat") });
    EXPECT_EQ(areasIn(backupFile), QStringList { QStringLiteral("B区") });
}

// A backup this user may not write (a read-only file in a folder it may write) can still be replaced by a rename;
// it is only looked at, and still refused while another program has it open. Run as a user without root's rights.
TEST(ReplaceTargetReadOnly, AFileThisUserMayNotWriteIsRefusedWhileOpenElsewhere)
{
    const QString folder = QStringLiteral("/tmp/ostrivan-replace-") + QUuid::createUuid().toString(QUuid::Id128);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7777));
    const QString path = folder + QStringLiteral("/sfBackUp.dat");
    ASSERT_TRUE(QFile::copy(makeTestDataFile(), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    for (const bool openHere : { true, false }) {
        auto db = openHere ? engine::Database::open(path, databasePassword(), engine::OpenMode::ReadOnly) : nullptr;
        SecondProcess child(QStringLiteral("HoldsForReplacementWithoutWriteRight"),
            { { QStringLiteral("KARDU_READONLY_TARGET"), path },
                { QStringLiteral("KARDU_READONLY_EXPECT"), QString::number(openHere ? engine::ErrFileInUse : 0) },
                { QStringLiteral("TMPDIR"), QStringLiteral("/tmp") } },
            giveUpRootRights);
        EXPECT_EQ(child.finish(), 0) << openHere << "\n" << child.output().toStdString();
        if (db)
            db->close();
    }
    QDir(folder).removeRecursively();
}

// kardu on another workstation, logged in on a data file of its own that holds the area B区, backs up into a folder
// from its dialog and answers 是 to writing over the backup there.
TEST(ChildProcess, KarduBacksUpInto)
{
    const QString folder = qEnvironmentVariable("KARDU_BACKUP_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of a test";
    ScriptedSeams seams;
    seams.answers = { Seams::Yes };
    Backup::setProgramFolderForTests(newTempDir());
    sOperator = QStringLiteral("管理员");
    ASSERT_TRUE(openAsDataFile(makeTestDataFile()));
    addAreas({ QStringLiteral("B区") });
    EXPECT_TRUE(Backup::BackupTo(folder, native(folder)));
    EXPECT_EQ(seams.prompts().value(1),
        QStringLiteral("备份数据：") + native(Backup::BackupFileIn(folder)) + QStringLiteral("成功!"));
    CloseDataFile();
}

TEST(ChildProcess, HoldsForReplacementWithoutWriteRight)
{
    const QString path = qEnvironmentVariable("KARDU_READONLY_TARGET");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the user without rights of the test above";
    ASSERT_FALSE(QFileInfo(path).isWritable());
    EXPECT_EQ(engineErrorOf([&] { engine::holdForReplacement(path, databasePassword()); }),
        qEnvironmentVariableIntValue("KARDU_READONLY_EXPECT"));
}

} // namespace
