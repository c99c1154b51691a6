#include "BackupTestSupport.h"
#include "core/BackupService.h"
#include "desktop/Commands.h"
#include "core/FileCopy.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "desktop/fEnter.h"
#include "desktop/fMain.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace testsupport;
using namespace backuptest;

namespace {

class LeftoverTemporariesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        clearSettings();
        Commands::clear();
        sOperator.clear();
        programDir = newTempDir();
        Backup::setProgramFolderForTests(programDir);
        dataFile = makeTestDataFile();
        backupDir = newTempDir();
        SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), dataFile);
        SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"), backupDir);
    }
    void TearDown() override
    {
        CloseDataFile();
        Backup::setProgramFolderForTests(QString());
        Backup::setAfterExportHook({});
        Commands::clear();
        clearSettings();
    }

    // A program killed in the middle of a backup, after its export was written and before it was renamed.
    void killedBackup()
    {
        sDataPath = dataFile;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Backup::setAfterExportHook([](const QString &) { ::kill(::getpid(), SIGKILL); });
            Backup::TakeBackup(Backup::BackupFileIn(backupDir), Backup::DailyCopyPath(QDate(2026, 12, 17)), false);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    QStringList temporariesIn(const QString &folder) const
    {
        return QDir(folder).entryList({ QStringLiteral("~*") }, QDir::Files | QDir::Hidden);
    }

    // The next start of the program: the login dialog opens the stored data file.
    void nextStart()
    {
        ScriptedSeams seams;
        auto main = std::make_unique<fMain>();
        main->loginDialog()->doLoadDATA();
        EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('\n').toStdString();
        main->bUnload = true;
        main.reset();
        CloseDataFile();
    }

    QString programDir, dataFile, backupDir;
};

TEST_F(LeftoverTemporariesTest, AKilledBackupsTemporaryGoesAtTheNextStart)
{
    killedBackup();
    killedBackup();
    const QStringList left = temporariesIn(backupDir);
    ASSERT_EQ(left.size(), 1) << "each backup clears what the one before it left";
    EXPECT_GT(QFileInfo(backupDir + '/' + left[0]).size(), 0);
    // A journal of the export, as a kill during the export leaves it.
    QFile journal(backupDir + '/' + left[0] + QStringLiteral("-journal"));
    ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    journal.write("journal");
    journal.close();

    nextStart();
    EXPECT_TRUE(temporariesIn(backupDir).isEmpty()) << temporariesIn(backupDir).join(' ').toStdString();
    EXPECT_FALSE(QFile::exists(Backup::BackupFileIn(backupDir))) << "the killed backup never replaced anything";
}

TEST_F(LeftoverTemporariesTest, ABackupClearsItsFolderFirstAndLeavesWhatOthersMayStillWrite)
{
    killedBackup();
    const QString leftover = backupDir + '/' + temporariesIn(backupDir).value(0);

    // Still being written: by a program of this workstation that still runs.
    const pid_t running = ::fork();
    ASSERT_GE(running, 0);
    if (running == 0) {
        ::pause();
        ::_exit(0);
    }
    const qint64 ended = testsupport::endedProcessId();
    ASSERT_NE(::kill(pid_t(ended), 0), 0) << "the ended child's id is free";
    const QString ownName = QFileInfo(FileCopy::tempNameBeside(Backup::BackupFileIn(backupDir))).fileName();
    const QString ownPid = QStringLiteral("-%1.").arg(QCoreApplication::applicationPid());
    const auto ownWith = [&](qint64 pid) {
        QString name = backupDir + '/' + ownName;
        return name.replace(ownPid, QStringLiteral("-%1.").arg(pid));
    };
    const struct
    {
        const char *name;
        QString path;
        bool stays;
        int ageDays = 0;
    } cases[] = {
        // Another workstation's: its process id means nothing here, running or not; that workstation removes it.
        { "OtherHostWithAnEndedId",
            backupDir + QStringLiteral("/~sfBackUp.dat.otherhost-%1.0123456789ab.tmp").arg(ended), true },
        { "OtherHostWithARunningId",
            backupDir + QStringLiteral("/~sfBackUp.dat.otherhost-%1.0123456789ac.tmp").arg(running), true },
        { "ThisHostStillRunning", ownWith(running), true },
        { "ThisHostEnded", ownWith(ended), false },
        // Written by an earlier version, with no owner in its name: a day old, and fresh.
        { "OwnerlessDayOld", backupDir + QStringLiteral("/~sfBackUp.dat.00112233aabb.tmp"), false, 2 },
        { "OwnerlessFresh", backupDir + QStringLiteral("/~sfBackUp.dat.445566778899.tmp"), true },
        { "SafetyCopy", QFileInfo(dataFile).absolutePath() + QStringLiteral("/kardu_261217_093000.dat"), true },
    };
    for (const auto &c : cases) {
        QFile f(c.path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
        f.write("x");
        f.flush();
        if (c.ageDays) {
            ASSERT_TRUE(
                f.setFileTime(QDateTime::currentDateTime().addDays(-c.ageDays), QFileDevice::FileModificationTime));
        }
        f.close();
    }

    ScriptedSeams seams;
    sDataPath = dataFile;
    ASSERT_TRUE(openAsDataFile(dataFile));
    const Backup::Report report
        = Backup::TakeBackup(Backup::BackupFileIn(backupDir), Backup::DailyCopyPath(QDate(2026, 12, 17)), false);
    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    EXPECT_EQ(report.result, Backup::Result::Done) << report.text.toStdString();

    EXPECT_FALSE(QFile::exists(leftover));
    for (const auto &c : cases)
        EXPECT_EQ(QFile::exists(c.path), c.stays) << c.name;
}

// A backup killed halfway into a folder chosen in the dialog (not the exit backup's): the next start clears it.
TEST_F(LeftoverTemporariesTest, AKilledBackupIntoAChosenFolderIsClearedAtTheNextStart)
{
    const QString chosen = newTempDir();
    sDataPath = dataFile;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Backup::setAfterExportHook([](const QString &) { ::kill(::getpid(), SIGKILL); });
        Backup::TakeBackup(Backup::BackupFileIn(chosen), Backup::DailyCopyPath(QDate(2026, 12, 17)), false);
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ASSERT_EQ(temporariesIn(chosen).size(), 1);
    // Another workstation writes into the same shared folder: its temporary is its own to clear, and keeps no note
    // of ours (nor a scan of that folder at every start) alive.
    const QString others = chosen + QStringLiteral("/~sfBackUp.dat.otherhost-4242.0123456789ab.tmp");
    QFile other(others);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    nextStart();
    EXPECT_EQ(temporariesIn(chosen), QStringList { QFileInfo(others).fileName() });
    EXPECT_TRUE(GetSetting(QStringLiteral("App"), QStringLiteral("TemporariesBeside")).isEmpty());
}

} // namespace
