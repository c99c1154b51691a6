#include "BackupTestSupport.h"
#include "core/BackupService.h"
#include "core/FileCopy.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testsupport;
using namespace backuptest;

namespace {

const QString kRestoreStopped = QStringLiteral("取消恢复数据操作到：");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Fills the data file past two blocks of the copy, so that a copy can be stopped halfway.
void growDataFile()
{
    engine::Transaction written(*dbData);
    for (int i = 0; i < 12000; ++i)
        dbData->execute(QStringLiteral("INSERT INTO 区域 (区域) VALUES (?)"),
            { QStringLiteral("区域%1").arg(i, 40, 10, QLatin1Char('0')) });
    written.commit();
}

// A safety copy's name beside the data file: kardu_yyMMdd_hhmmss.dat.
QStringList safetyCopiesIn(const QString &folder)
{
    return QDir(folder).entryList({ QStringLiteral("kardu_*.dat") }, QDir::Files);
}

// A restore killed while it copies the data file aside leaves nothing under a safety copy's name: what it wrote is
// a temporary, and the next start clears it.
TEST(RestoreKilled, DuringTheSafetyCopyNoFileStandsUnderTheSafetyCopysName)
{
    clearSettings();
    const QString dataFile = makeTestDataFile();
    const QString folder = QFileInfo(dataFile).absolutePath();
    ASSERT_TRUE(openAsDataFile(dataFile));
    growDataFile();
    CloseDataFile();
    ASSERT_GT(QFileInfo(dataFile).size(), 2 * 256 * 1024);
    const QByteArray before = bytesOf(dataFile);
    const QString backup = makeTestDataFile(false, QStringLiteral("sfBackUp.dat"));

    SecondProcess restore(QStringLiteral("RestoreKilledDuringTheSafetyCopy"),
        { { QStringLiteral("KARDU_RESTORE_DATA"), dataFile }, { QStringLiteral("KARDU_RESTORE_BACKUP"), backup } });
    EXPECT_EQ(restore.finish(), -1) << "killed: " << restore.output().toStdString();
    EXPECT_TRUE(restore.output().contains(QStringLiteral("copying aside"))) << restore.output().toStdString();

    EXPECT_EQ(safetyCopiesIn(folder), QStringList());
    EXPECT_EQ(bytesOf(dataFile), before);
    const QStringList left = filesIn(folder);
    EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString(); // the data file and the cut-short temporary

    // The next start of this workstation clears the temporary.
    sDataPath = dataFile;
    Backup::RemoveLeftoverTemporaries();
    EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("kardu.dat") });
    sDataPath.clear();
}

TEST(ChildProcess, RestoreKilledDuringTheSafetyCopy)
{
    const QString dataFile = qEnvironmentVariable("KARDU_RESTORE_DATA");
    if (dataFile.isEmpty())
        GTEST_SKIP() << "runs only as the restore of the test above";
    ScriptedSeams seams;
    ASSERT_TRUE(openAsDataFile(dataFile));
    FileCopy::setProgressHook([](qint64 done, qint64 total) {
        if (done < total) {
            std::fputs("copying aside\n", stdout);
            std::fflush(stdout);
            ::kill(::getpid(), SIGKILL);
        }
        return true;
    });
    Backup::RestoreFrom(qEnvironmentVariable("KARDU_RESTORE_BACKUP"), nullptr);
    ADD_FAILURE() << "the restore was not killed halfway: " << seams.prompts().join('\n').toStdString();
}

// Whoever meets a failed restore or compaction's message may find the data file open to others already: the
// program lets go of it before it tells, not after the operator has read the message.
TEST(MaintenanceFailure, TheDataFileIsLetGoBeforeTheOperatorIsTold)
{
    const struct
    {
        const char *name;
        QString startsWith;
        std::function<void(const QString &dataFile)> run;
    } cases[] = {
        { "RestoreStoppedDuringTheCopy", kRestoreStopped,
            [](const QString &) {
                // The safety copy passes; the copy of the backup is stopped.
                int calls = 0;
                FileCopy::setProgressHook(
                    [calls](qint64 done, qint64 total) mutable { return ++calls == 1 && done == total; });
                Backup::RestoreFrom(makeTestDataFile(false, QStringLiteral("sfBackUp.dat")), nullptr);
                FileCopy::setProgressHook({});
            } },
        { "CompactionIntoAMissingFolder", QString(), [](const QString &) { Maintenance::mnuCompar_Click(); } },
    };
    for (const auto &c : cases) {
        clearSettings();
        iOpenForms = 0;
        Maintenance::setProgramEndHandler([](bool) {});
        const QString dataFile = makeTestDataFile();
        ASSERT_TRUE(openAsDataFile(dataFile));
        ScriptedSeams seams;
        seams.files = { newTempDir() + QStringLiteral("/missing/out.dat") };
        int openedElsewhere = -2;
        QString told;
        seams.onMessage = [&](const Seams::MessageRequest &r) {
            if (r.buttons == Seams::YesNo)
                return int(Seams::Yes);
            told = r.prompt;
            SecondProcess other(
                QStringLiteral("OpensTheDataFile"), { { QStringLiteral("KARDU_OPEN_FILE"), dataFile } });
            openedElsewhere = other.finish();
            return int(Seams::Ok);
        };
        c.run(dataFile);
        EXPECT_TRUE(told.startsWith(c.startsWith)) << c.name << ": " << told.toStdString();
        EXPECT_EQ(openedElsewhere, 0) << c.name << ": another workstation could not open the data file meanwhile";
        CloseDataFile();
        Maintenance::setProgramEndHandler({});
    }
}

TEST(ChildProcess, OpensTheDataFile)
{
    const QString path = qEnvironmentVariable("KARDU_OPEN_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of the test above";
    engine::setBusyTimeout(500);
    EXPECT_EQ(engineErrorOf([&] { engine::Database::open(path, databasePassword())->close(); }), 0);
}

// A disk that fills during a restore or a compaction: a real small disk, a tmpfs of its own in the child's mount
// namespace, sized for each case. The operator reads which folder's disk is full and that the data file is as it
// was, and where a copy was left.
struct FullDisk
{
    const char *name;
    // The size of the small disk from the data file's and the backup's sizes.
    std::function<qint64(qint64 data, qint64 backup)> size;
};

const FullDisk kFullDisks[] = {
    // Restores, with the data file on the small disk: no room for the safety copy; room for it but not for the
    // backup's copy.
    { "RestoreSafetyCopy", [](qint64 data, qint64) { return data + data / 2; } },
    { "RestoreBackupCopy", [](qint64 data, qint64 backup) { return 2 * data + backup / 2; } },
    // Compactions: the output on the small disk; the data file on it, with no room for the compacted copy beside it.
    { "CompactionOutput", [](qint64, qint64) { return qint64(16 * 1024); } },
    { "CompactionReplace", [](qint64 data, qint64 backup) { return data + backup / 2; } },
};

class FullDiskTest : public ::testing::TestWithParam<FullDisk>
{
};

TEST_P(FullDiskTest, SaysWhichDiskIsFullAndThatTheDataFileIsUnchanged)
{
    clearSettings();
    const QString dataFile = makeTestDataFile();
    ASSERT_TRUE(openAsDataFile(dataFile));
    addAreas({ QStringLiteral("东区") });
    CloseDataFile();
    const QString backupDir = newTempDir();
    const QString backup = Backup::BackupFileIn(backupDir);
    engine::Database::compact(dataFile, backup, databasePassword());
    const QByteArray before = bytesOf(dataFile);
    const QString full = newTempDir();
    SecondProcess child(QStringLiteral("MaintenanceOnAFullDisk"),
        { { QStringLiteral("KARDU_FULL_DIR"), full }, { QStringLiteral("KARDU_FULL_CASE"), GetParam().name },
            { QStringLiteral("KARDU_FULL_DATA"), dataFile }, { QStringLiteral("KARDU_FULL_BACKUP"), backup },
            { QStringLiteral("KARDU_FULL_OUT"), newTempDir() } },
        smallDiskAt(full, GetParam().size(QFileInfo(dataFile).size(), QFileInfo(backup).size())));
    const int code = child.finish();
    if (code == kNoSmallDisk)
        GTEST_SKIP() << "this machine gives a test no mount namespace of its own";
    EXPECT_EQ(code, 0) << child.output().toStdString();
    EXPECT_EQ(bytesOf(dataFile), before);
    EXPECT_EQ(filesIn(backupDir), QStringList { QStringLiteral("sfBackUp.dat") });
}

INSTANTIATE_TEST_SUITE_P(Maintenance, FullDiskTest, ::testing::ValuesIn(kFullDisks),
    [](const ::testing::TestParamInfo<FullDisk> &info) { return std::string(info.param.name); });

TEST(ChildProcess, MaintenanceOnAFullDisk)
{
    const QString full = qEnvironmentVariable("KARDU_FULL_DIR");
    if (full.isEmpty())
        GTEST_SKIP() << "runs only inside the full-disk tests above";
    const QString which = qEnvironmentVariable("KARDU_FULL_CASE");
    const QString source = qEnvironmentVariable("KARDU_FULL_DATA");
    const QString backup = qEnvironmentVariable("KARDU_FULL_BACKUP");
    ScriptedSeams seams;
    iOpenForms = 0;
    Maintenance::setProgramEndHandler([](bool) {});
    const QByteArray original = bytesOf(source);

    // The data file on the small disk, or where it is.
    QString dataFile = source;
    if (which != QLatin1String("CompactionOutput")) {
        dataFile = full + QStringLiteral("/kardu.dat");
        ASSERT_TRUE(QFile::copy(source, dataFile));
    }
    const QString dataFolder = QFileInfo(dataFile).absolutePath();
    ASSERT_TRUE(openAsDataFile(dataFile));
    QString told;
    if (which.startsWith(QLatin1String("Restore"))) {
        bool touched = false;
        EXPECT_EQ(Backup::RestoreFrom(backup, &touched), Backup::Result::CopyFailed);
        ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
        told = seams.messages[0].prompt;
        EXPECT_TRUE(told.startsWith(kRestoreStopped + native(dataFile))) << told.toStdString();
        const QStringList safety = safetyCopiesIn(full);
        if (which == QLatin1String("RestoreSafetyCopy")) {
            EXPECT_EQ(safety, QStringList()) << "no copy cut short stands under a safety copy's name";
            EXPECT_FALSE(told.contains(QStringLiteral("另存为"))) << told.toStdString();
        } else {
            ASSERT_EQ(safety.size(), 1);
            EXPECT_TRUE(told.contains(QStringLiteral("原数据已另存为: ") + native(full + '/' + safety[0])))
                << told.toStdString();
            EXPECT_EQ(bytesOf(full + '/' + safety[0]), original);
        }
    } else {
        const QString output = which == QLatin1String("CompactionOutput")
            ? full + QStringLiteral("/out.dat")
            : qEnvironmentVariable("KARDU_FULL_OUT") + QStringLiteral("/out.dat");
        seams.files = { output };
        seams.answers = { Seams::Yes, Seams::Yes };
        EXPECT_FALSE(Maintenance::mnuCompar_Click());
        ASSERT_GE(seams.messages.size(), 2) << seams.prompts().join('\n').toStdString();
        told = seams.messages.last().prompt;
        EXPECT_EQ(seams.messages.last().icon, Seams::Exclamation);
        if (which == QLatin1String("CompactionOutput")) {
            EXPECT_EQ(seams.messages.size(), 2) << "no question of replacing";
        } else {
            EXPECT_TRUE(seams.messages[1].prompt.startsWith(QStringLiteral("修复压缩后的数据已保存于 '")));
            EXPECT_TRUE(told.contains(QStringLiteral("没有替换现有数据"))) << told.toStdString();
            EXPECT_TRUE(told.contains(native(output))) << told.toStdString();
            EXPECT_TRUE(Backup::VerifyDataFile(output).isEmpty()) << "the compacted copy is kept";
        }
        EXPECT_TRUE(dbData && dbData->isOpen()) << "the data file opened again";
    }
    EXPECT_TRUE(told.contains(QStringLiteral("文件夹 ' ") + native(full) + QStringLiteral(" ' 所在的磁盘空间不足")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("数据文件没有被改动"))) << told.toStdString();
    CloseDataFile();
    EXPECT_EQ(bytesOf(dataFile), original);
    for (const QString &name : filesIn(dataFolder))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".tmp"))) << name.toStdString();
    for (const QString &name : filesIn(full))
        EXPECT_FALSE(name.endsWith(QStringLiteral(".tmp"))) << name.toStdString();
    Maintenance::setProgramEndHandler({});
}

} // namespace
