#include "BackupTestSupport.h"
#include "core/BackupService.h"
#include "core/FileCopy.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/Settings.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace backuptest;

namespace {

const QString kCompactQuestion = QStringLiteral("经压缩优化的数据可以使数据得以修复并使文件减小。是否继续?");
const QString kReplaceQuestion = QStringLiteral("要替换现在数据吗?");

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

class MaintenanceHoldTest : public BackupTest
{
protected:
    // A backup taken, then the data file emptied (no data file the engine could open) with the journal of an
    // interrupted write beside it; returns that journal.
    QByteArray backupThenBreakTheDataFile()
    {
        EXPECT_TRUE(Backup::BackupTo(backupDir, QDir::toNativeSeparators(backupDir)));
        EXPECT_TRUE(QFileInfo::exists(backupFile)) << seams.prompts().join('\n').toStdString();
        CloseDataFile();
        const QString crashed = makeCrashedWriterFile();
        EXPECT_FALSE(crashed.isEmpty());
        const QByteArray journal = bytesOf(crashed + QStringLiteral("-journal"));
        writeFile(dataFile, QByteArray());
        writeFile(dataFile + QStringLiteral("-journal"), journal);
        sDataPath = dataFile;
        return journal;
    }
};

int serialOf(const QString &path)
{
    auto db = engine::Database::open(path, databasePassword(), engine::OpenMode::ReadOnly);
    return db->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt();
}

// While the operator reads whether the compacted copy should replace the data file, the file stays held: another
// workstation that tries to open it and save meanwhile is refused, instead of saving into a file about to go.
TEST_F(MaintenanceHoldTest, TheFileStaysHeldWhileTheReplaceQuestionIsOpen)
{
    const QString target = newTempDir() + QStringLiteral("/copy.dat");
    QString otherSaid;
    bool asked = false;
    seams.onMessage = [&](const Seams::MessageRequest &m) {
        if (m.prompt.contains(kReplaceQuestion)) {
            asked = true;
            SecondProcess other(QStringLiteral("SaveElsewhere"), { { QStringLiteral("KARDU_SAVE_FILE"), dataFile } });
            EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
            otherSaid = other.output();
            return int(Seams::Yes);
        }
        return int(m.prompt == kCompactQuestion ? Seams::Yes : Seams::Ok);
    };
    seams.files = { target };
    EXPECT_TRUE(Maintenance::mnuCompar_Click()) << seams.prompts().join('\n').toStdString();
    ASSERT_TRUE(asked) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(otherSaid.contains(QStringLiteral("saved: %1").arg(engine::ErrFileInUse))) << otherSaid.toStdString();
    EXPECT_TRUE(seams.prompts().contains(QStringLiteral("成功替换现有数据")));
    EXPECT_NE(dbData->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt(), 6262);
    EXPECT_EQ(openAreas(), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
}

// An old data file that does not open, with a journal of an interrupted write beside it: the journal belongs to
// the old file and goes with it to its safety copy; the restored file has none beside it.
TEST_F(MaintenanceHoldTest, ARestoreOverAFileThatDoesNotOpenPutsItsJournalBesideTheSafetyCopy)
{
    const QByteArray journal = backupThenBreakTheDataFile();
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(journal.size(), 512);

    seams.messages.clear();
    bool touched = false;
    EXPECT_EQ(Backup::RestoreFrom(backupFile, &touched), Backup::Result::Done) << seams.prompts().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFile + QStringLiteral("-journal")));
    EXPECT_EQ(areasIn(dataFile), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    // The safety copy: the one other data file in the folder.
    const QString folder = QFileInfo(dataFile).absolutePath();
    QStringList others;
    for (const QString &name : filesIn(folder))
        if (name != QStringLiteral("kardu.dat") && !name.endsWith(QStringLiteral("-journal")))
            others << name;
    ASSERT_EQ(others.size(), 1) << others.join(' ').toStdString();
    const QString safety = folder + QLatin1Char('/') + others[0];
    EXPECT_EQ(QFileInfo(safety).size(), 0);
    ASSERT_TRUE(QFileInfo::exists(safety + QStringLiteral("-journal"))) << filesIn(folder).join(' ').toStdString();
    EXPECT_EQ(bytesOf(safety + QStringLiteral("-journal")), journal);
}

// The restored file may be opened elsewhere the moment it takes the data file's name: the journal of the old file,
// which did not open, is gone from beside it by then, or that open would play it back into the restored data.
TEST_F(MaintenanceHoldTest, ARestoredFileOpenedElsewhereAtOnceKeepsItsData)
{
    const QByteArray journal = backupThenBreakTheDataFile();
    ASSERT_FALSE(HasFailure());

    QString otherSaid;
    Backup::setAfterRestoreReplaceHook([&] {
        SecondProcess other(QStringLiteral("SaveElsewhere"), { { QStringLiteral("KARDU_SAVE_FILE"), dataFile } });
        EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
        otherSaid = other.output();
    });
    seams.messages.clear();
    const Backup::Result result = Backup::RestoreFrom(backupFile, nullptr);
    Backup::setAfterRestoreReplaceHook({});
    EXPECT_EQ(result, Backup::Result::Done) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(otherSaid.contains(QStringLiteral("saved: 0"))) << otherSaid.toStdString();
    EXPECT_TRUE(Backup::VerifyDataFile(dataFile).isEmpty());
    EXPECT_EQ(areasIn(dataFile), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    EXPECT_EQ(serialOf(dataFile), 6262) << "the other workstation's save is in the restored file";
}

// A source that grows or shrinks while it is copied gives no copy: the copy fails and leaves nothing behind.
TEST_F(MaintenanceHoldTest, ACopyWhoseSourceChangesSizeFailsAndLeavesNoTarget)
{
    const struct
    {
        const char *name;
        qint64 resizeTo; // at the first block; below 0: grows by that many bytes
    } cases[] = { { "Grows", -4096 }, { "Shrinks", 300 * 1024 }, { "ShrinksToTheBlockDone", 256 * 1024 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = newTempDir();
        const QString source = folder + QStringLiteral("/source.dat");
        const QString target = folder + QStringLiteral("/target.dat");
        writeFile(source, QByteArray(900 * 1024, 'k'));
        bool resized = false;
        FileCopy::setProgressHook([&](qint64, qint64) {
            if (!resized) {
                resized = true;
                QFile f(source);
                if (c.resizeTo < 0 && f.open(QIODevice::Append))
                    f.write(QByteArray(int(-c.resizeTo), 'x'));
                else
                    f.resize(c.resizeTo);
            }
            return true;
        });
        const FileCopy::Outcome outcome = FileCopy::copyFile(source, target, QStringLiteral("备份数据"));
        FileCopy::setProgressHook({});
        ASSERT_TRUE(resized);
        EXPECT_EQ(outcome.result, FileCopy::Result::Failed);
        EXPECT_FALSE(QFileInfo::exists(target));
        EXPECT_EQ(filesIn(folder), QStringList { QStringLiteral("source.dat") });
    }
}

// Temporaries named without an owner, as an earlier version named them: nobody can tell whether one is still
// being written, so one younger than a day stays; an older one is a leftover and goes with the next backup.
TEST_F(MaintenanceHoldTest, OwnerlessTemporariesYoungerThanADayStay)
{
    const struct
    {
        const char *name;
        const char *file;
        int ageHours;
        bool stays;
    } cases[] = {
        { "TwoHours", "~sfBackUp.dat.a1b2c3d4e5f6.tmp", 2, true },
        { "TwentyThreeHours", "~sfBackUp.dat.0a1b2c3d4e5f.tmp", 23, true },
        { "TwoDays", "~sfBackUp.dat.f6e5d4c3b2a1.tmp", 48, false },
    };
    for (const auto &c : cases) {
        QFile f(backupDir + QLatin1Char('/') + QString::fromLatin1(c.file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
        f.write("x");
        f.flush();
        ASSERT_TRUE(f.setFileTime(
            QDateTime::currentDateTime().addSecs(-3600LL * c.ageHours), QFileDevice::FileModificationTime));
        f.close();
    }
    const Backup::Report report
        = Backup::TakeBackup(Backup::BackupFileIn(backupDir), Backup::DailyCopyPath(QDate(2026, 12, 17)), false);
    EXPECT_EQ(report.result, Backup::Result::Done) << report.text.toStdString();
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(backupDir + QLatin1Char('/') + QString::fromLatin1(c.file)), c.stays) << c.name;
}

// Another workstation opens the data file and saves a serial number; it says what the save met (0: it was saved).
TEST(ChildProcess, SaveElsewhere)
{
    const QString path = qEnvironmentVariable("KARDU_SAVE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    engine::setBusyTimeout(300);
    const int error = engineErrorOf([&] {
        auto db = engine::Database::open(path, databasePassword());
        db->execute(QStringLiteral("UPDATE System SET liushuihao = 6262"));
        db->close();
    });
    std::printf("saved: %d\n", error);
    std::fflush(stdout);
}

} // namespace
