/*
 * Exercises the whole life of a backup: where the files go, how one is taken from the dialog or at
 * exit, and how it is restored. Most tests follow one pattern: take a first backup, record the
 * bytes of the files at stake, bring about a failure through a hook, a limit or a spoiled file,
 * then compare result, messages, bytes and folder contents. Messages and answers pass through
 * scripted seams, while settings, the program folder, the open database and the copy hooks are
 * shared state that a test sets up before the call. The rule behind nearly all of them is that a
 * backup or restore that does not succeed leaves the previous file byte for byte as it was.
 */
#include "BackupTestSupport.h"
#include "DataFileMaker.h"
#include "core/BackupService.h"
#include "core/FileCopy.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace backuptest;
using backuptest::BackupTest;

namespace {

// Messages show paths with the separators of the platform, so expected texts must be converted the
// same way.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// The backup at exit into folder, its question answered 是, with the data file closed as it is by then.
Backup::Result exitBackupInto(ScriptedSeams &seams, const QString &folder)
{
    CloseDataFile();
    // The exit backup takes no arguments; it reads its switch and its target folder from the saved
    // settings.
    SaveSetting(QStringLiteral("System"), QStringLiteral("AutoBackUp"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"), folder);
    // Cleared so that message 0 is the exit question and message 1 its outcome, whatever the test
    // did before.
    seams.messages.clear();
    seams.answers = { Seams::Yes };
    return Backup::ExitBackup();
}

TEST(BackupPaths, BackupFileHasExactlyOneSeparator)
{
    // A folder that already ends in a separator, slash or backslash, gets no second one: "/" gives
    // "/sfBackUp.dat" and not "//sfBackUp.dat". Only "/srv/backup" needs one added.
    const struct
    {
        QString folder, expected;
    } cases[] = {
        { QStringLiteral("/"), QStringLiteral("/sfBackUp.dat") },
        { QStringLiteral("C:\\"), QStringLiteral("C:\\sfBackUp.dat") },
        { QStringLiteral("/srv/backup/"), QStringLiteral("/srv/backup/sfBackUp.dat") },
        { QStringLiteral("/srv/backup"), QStringLiteral("/srv/backup/sfBackUp.dat") },
        { QStringLiteral("D:\\数据\\"), QStringLiteral("D:\\数据\\sfBackUp.dat") },
    };
    for (const auto &c : cases)
        EXPECT_EQ(Backup::BackupFileIn(c.folder), c.expected) << c.folder.toStdString();
}

TEST(BackupPaths, DailyCopyIsTheDateInTheProgramFolder)
{
    const QString dir = newTempDir();
    Backup::setProgramFolderForTests(dir);
    // Year, month and day take two digits each, in that order, so the single-digit month 5 is
    // padded to 05.
    EXPECT_EQ(Backup::DailyCopyPath(QDate(2008, 5, 25)), dir + QStringLiteral("/080525.dat"));
    Backup::setProgramFolderForTests(QString());
}

TEST(BackupPaths, ExitBackupFolderFallsBackToTheProgramFolder)
{
    // Settings outlast a single test, so they are cleared here to begin with no BackUpPath, and
    // again at the end.
    clearSettings();
    const QString dir = newTempDir();
    Backup::setProgramFolderForTests(dir);
    EXPECT_EQ(Backup::ExitBackupFolder(), dir);
    // A path of blanks counts as no path and falls back like a missing one, instead of naming a
    // folder made of spaces.
    SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"), QStringLiteral("   "));
    EXPECT_EQ(Backup::ExitBackupFolder(), dir);
    SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"), QStringLiteral("/mnt/backup/"));
    EXPECT_EQ(Backup::BackupFileIn(Backup::ExitBackupFolder()), QStringLiteral("/mnt/backup/sfBackUp.dat"));
    Backup::setProgramFolderForTests(QString());
    clearSettings();
}

TEST_F(BackupTest, BackupThenRestoreGivesBackTheSameRows)
{
    // Asserted, because the rest of the test reads and restores the file this call writes.
    ASSERT_TRUE(Backup::BackupTo(backupDir, native(backupDir)));
    EXPECT_TRUE(seams.prompts().contains(QStringLiteral("备份数据：") + native(backupFile) + QStringLiteral("成功!")))
        << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(Backup::VerifyDataFile(backupFile).isEmpty());
    EXPECT_EQ(areasIn(backupFile), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    // The backup command keeps the day's copy in the program folder, itself a sound data file.
    const QString daily = programDir + QStringLiteral("/261217.dat");
    ASSERT_TRUE(QFileInfo::exists(daily));
    EXPECT_TRUE(Backup::VerifyDataFile(daily).isEmpty());
    EXPECT_EQ(filesIn(backupDir), QStringList { QStringLiteral("sfBackUp.dat") }); // no temporary file is left

    // The live data is changed after the backup, so the old rows can come back only through the
    // restore and not because nothing happened.
    dbData->execute(QStringLiteral("DELETE FROM 区域"));
    addAreas({ QStringLiteral("北区") });

    // Starts as the opposite of what is expected, so the value must come from the call. The tests
    // that expect false start with true.
    bool touched = false;
    EXPECT_EQ(Backup::RestoreFrom(backupFile, &touched), Backup::Result::Done);
    EXPECT_TRUE(touched);
    // The restore closes the database and does not reopen it, which is why the message asks for a
    // restart.
    EXPECT_FALSE(dbData);
    EXPECT_TRUE(seams.prompts().last().startsWith(
        QStringLiteral("从:") + native(backupFile) + QStringLiteral("恢复数据成功!请重新启动系统！")));
    EXPECT_EQ(areasIn(dataFile), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    ASSERT_TRUE(openAsDataFile(dataFile)); // opens with the password, as the program would at its next start

    // The replaced data file is kept beside it, with the date and time in its name.
    const QString safety = QFileInfo(dataFile).absolutePath() + QStringLiteral("/kardu_261217_093000.dat");
    ASSERT_TRUE(QFileInfo::exists(safety)) << filesIn(QFileInfo(dataFile).absolutePath()).join(' ').toStdString();
    // The safety copy holds the state just before the restore, the single changed area, and not
    // the state of the backup.
    EXPECT_EQ(areasIn(safety), QStringList { QStringLiteral("北区") });
}

TEST_F(BackupTest, ABackupStoppedDuringTheCopyLeavesThePreviousOne)
{
    takeFirstBackup();
    const QByteArray previous = bytesOf(backupFile);
    // Without this change a finished backup might equal the previous one, and the comparison of
    // bytes would prove little.
    addAreas({ QStringLiteral("南区") });

    qint64 stoppedAt = -1;
    // Returning false stops the copy. The hook notes how far it had got, and the start value of -1
    // reveals a hook that was never called.
    FileCopy::setProgressHook([&](qint64 done, qint64 total) {
        stoppedAt = done;
        return false;
    });
    seams.messages.clear();
    // Stopping counts as handled, so the call returns true, unlike the failures below that return
    // false and keep the dialog open.
    EXPECT_TRUE(Backup::BackupTo(backupDir, native(backupDir)));
    EXPECT_GT(stoppedAt, 0);
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_TRUE(seams.messages[0].prompt.endsWith(QStringLiteral("已有目标数据!覆盖吗?")));
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("取消备份操作到：") + native(backupFile));
    EXPECT_EQ(bytesOf(backupFile), previous);
    EXPECT_EQ(filesIn(backupDir), QStringList { QStringLiteral("sfBackUp.dat") });
    // A stopped backup leaves no copy of the day in the program folder either.
    EXPECT_FALSE(QFileInfo::exists(programDir + QStringLiteral("/261217.dat")));
}

TEST_F(BackupTest, AnExportThatFailsItsCheckLeavesThePreviousOne)
{
    takeFirstBackup();
    const QByteArray previous = bytesOf(backupFile);
    // The hook receives the freshly written export and damages it before it is checked. The check
    // must therefore look at the written file, and the old backup may be replaced only after it
    // has passed.
    Backup::setAfterExportHook([](const QString &path) { damage(path); });
    seams.messages.clear();
    EXPECT_FALSE(Backup::BackupTo(backupDir, native(backupDir))); // the dialog stays open
    ASSERT_EQ(seams.messages.size(), 2); // overwrite? then the failed check
    EXPECT_TRUE(seams.messages[1].prompt.startsWith(QStringLiteral("备份数据未通过完整性检查")));
    EXPECT_EQ(seams.messages[1].icon, Seams::Critical);
    EXPECT_EQ(bytesOf(backupFile), previous);
    EXPECT_EQ(filesIn(backupDir), QStringList { QStringLiteral("sfBackUp.dat") });
}

// The disk of the backup folder fills while the backup is written, from the dialog and at exit: the operator reads
// that the disk is full and that the old backup is untouched; neither the temporary nor its journal is left.
TEST_F(BackupTest, AFullDiskIsSaidSoAndTheOldBackupStays)
{
    takeFirstBackup();
    const QByteArray previous = bytesOf(backupFile);
    // Limits the pages the engine may write, which brings about the disk-full error without
    // filling a disk.
    engine::setCompactPageLimit(3);
    seams.answers = { Seams::Yes };
    EXPECT_FALSE(Backup::BackupTo(backupDir, native(backupDir))); // the dialog stays open
    ASSERT_EQ(seams.messages.size(), 2);
    const QString fromDialog = seams.messages[1].prompt;
    EXPECT_TRUE(fromDialog.contains(QStringLiteral("磁盘空间不足"))) << fromDialog.toStdString();
    EXPECT_TRUE(fromDialog.contains(QStringLiteral("原有的备份文件没有被改动"))) << fromDialog.toStdString();
    EXPECT_TRUE(fromDialog.contains(native(backupDir))) << fromDialog.toStdString();
    EXPECT_EQ(seams.messages[1].icon, Seams::Critical);
    EXPECT_EQ(bytesOf(backupFile), previous);
    EXPECT_EQ(filesIn(backupDir), QStringList { QStringLiteral("sfBackUp.dat") });

    // The limit is still on, so the exit path meets the same error; it reports it through its
    // result and must use the very words of the dialog.
    EXPECT_EQ(exitBackupInto(seams, backupDir), Backup::Result::DiskFull);
    // The limit belongs to the engine and not to this fixture, so it is lifted before later work
    // is affected.
    engine::setCompactPageLimit(0);
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[1].prompt, fromDialog);
    EXPECT_EQ(bytesOf(backupFile), previous);
    EXPECT_EQ(filesIn(backupDir), QStringList { QStringLiteral("sfBackUp.dat") });
    EXPECT_EQ(filesIn(programDir), QStringList());
}

// The program folder, where the day's copy is written first, fills: a real small disk (a tmpfs of its own in the
// child's mount namespace). The operator reads that the disk is full, never that the backup was cancelled, and
// the old backup stays.
TEST_F(BackupTest, AFullDiskUnderTheDaysCopyIsSaidSoAndTheOldBackupStays)
{
    takeFirstBackup();
    const QByteArray previous = bytesOf(backupFile);
    const QString full = newTempDir();
    // The child process opens the same data file, so this process lets go of it first.
    CloseDataFile();
    // Starts the child test below by name and passes it the three paths as environment variables.
    // The small disk is mounted for the child alone; this process sees only an ordinary folder
    // there.
    SecondProcess child(QStringLiteral("BackupOntoAFullDisk"),
        { { QStringLiteral("KARDU_FULL_DIR"), full }, { QStringLiteral("KARDU_BACKUP_DATA"), dataFile },
            { QStringLiteral("KARDU_BACKUP_DIR"), backupDir } },
        smallDiskAt(full, 16 * 1024));
    const int code = child.finish();
    // A machine that cannot provide the mount skips the test, since that says nothing about the
    // backup.
    if (code == kNoSmallDisk)
        GTEST_SKIP() << "this machine gives a test no mount namespace of its own";
    EXPECT_EQ(code, 0) << child.output().toStdString();
    EXPECT_EQ(bytesOf(backupFile), previous);
    EXPECT_EQ(filesIn(backupDir), QStringList { QStringLiteral("sfBackUp.dat") });
}

TEST(ChildProcess, BackupOntoAFullDisk)
{
    // The variable is set only by the parent test. In an ordinary run it is empty and this test
    // skips itself.
    const QString full = qEnvironmentVariable("KARDU_FULL_DIR");
    if (full.isEmpty())
        GTEST_SKIP() << "runs only inside the full-disk test above";
    const QString backupDir = qEnvironmentVariable("KARDU_BACKUP_DIR");
    // There is no fixture here, so the seams, the program folder and the open data file are set up
    // by hand from what the parent passed.
    ScriptedSeams seams;
    Backup::setProgramFolderForTests(full);
    ASSERT_TRUE(openAsDataFile(qEnvironmentVariable("KARDU_BACKUP_DATA")));
    seams.answers = { Seams::Yes };
    EXPECT_FALSE(Backup::BackupTo(backupDir, native(backupDir))); // the dialog stays open
    ASSERT_EQ(seams.messages.size(), 2) << seams.prompts().join('\n').toStdString();
    const QString fromDialog = seams.messages[1].prompt;
    EXPECT_TRUE(fromDialog.contains(QStringLiteral("磁盘空间不足"))) << fromDialog.toStdString();
    EXPECT_TRUE(fromDialog.contains(QStringLiteral("原有的备份文件没有被改动"))) << fromDialog.toStdString();
    // The message must name the folder whose disk is full, here the program folder, and not the
    // backup folder the operator chose.
    EXPECT_TRUE(fromDialog.contains(native(full))) << fromDialog.toStdString();
    EXPECT_EQ(seams.messages[1].icon, Seams::Critical);
    // The partly written copy of the day must be removed again, or it would go on filling the
    // small disk for the exit backup that follows.
    EXPECT_EQ(filesIn(full), QStringList());

    EXPECT_EQ(exitBackupInto(seams, backupDir), Backup::Result::DiskFull);
    ASSERT_EQ(seams.messages.size(), 2) << seams.prompts().join('\n').toStdString();
    EXPECT_EQ(seams.messages[1].prompt, fromDialog);
    EXPECT_EQ(filesIn(full), QStringList());
    Backup::setProgramFolderForTests(QString());
}

// A folder that happens to carry the backup's name is no backup: the operator is told so, not asked to overwrite it,
// and not told that the data is in use.
TEST_F(BackupTest, AFolderNamedLikeTheBackupIsNamedAsSuch)
{
    // Creates a directory under the name the backup file would have.
    ASSERT_TRUE(QDir().mkpath(backupFile));
    EXPECT_FALSE(Backup::BackupTo(backupDir, native(backupDir)));
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("是一个文件夹")))
        << seams.messages[0].prompt.toStdString();
    EXPECT_NE(seams.messages[0].prompt, QStringLiteral("数据已被写保护!确认没有其它用户打开原有数据!"));
    EXPECT_TRUE(QFileInfo(backupFile).isDir());
    // The directory is still there, as the line before shows, so this listing counts files only:
    // nothing was written beside it.
    EXPECT_EQ(filesIn(backupDir), QStringList());
    EXPECT_FALSE(QFileInfo::exists(programDir + QStringLiteral("/261217.dat")));
}

TEST_F(BackupTest, AnsweringNoToOverwritingKeepsTheOldBackup)
{
    takeFirstBackup();
    const QByteArray previous = bytesOf(backupFile);
    // Removed so that its absence at the end proves that the copy of the day is not written before
    // the operator has answered.
    QFile::remove(programDir + QStringLiteral("/261217.dat"));
    seams.messages.clear();
    seams.answers = { Seams::No };
    EXPECT_FALSE(Backup::BackupTo(backupDir, native(backupDir)));
    // The question is the only message; a No ends the backup without a further notice.
    EXPECT_EQ(seams.prompts(),
        QStringList { QStringLiteral("当前目录 ' ") + native(backupDir) + QStringLiteral(" ' 已有目标数据!覆盖吗?") });
    EXPECT_EQ(bytesOf(backupFile), previous);
    EXPECT_FALSE(QFileInfo::exists(programDir + QStringLiteral("/261217.dat")));
}

TEST_F(BackupTest, ADataFileNamedLikeTheBackupIsNeverBackedUpOverItself)
{
    // Names that differ only in case count as the same file, also on a file system that tells them
    // apart.
    for (const QString &name : { QStringLiteral("sfBackUp.dat"), QStringLiteral("SFBACKUP.DAT") }) {
        CloseDataFile();
        const QString data = makeTestDataFile(false, name);
        ASSERT_TRUE(openAsDataFile(data));
        const QString folder = QFileInfo(data).absolutePath();
        const QByteArray before = bytesOf(data);
        // Three ways to write one folder; for "/tmp/x" they are "/tmp/x", "/tmp/x/" and
        // "/tmp/x/../x". A comparison of the raw strings would miss the last two.
        for (const QString &spelling :
            { folder, folder + QStringLiteral("/"), folder + QStringLiteral("/../") + QFileInfo(folder).fileName() }) {
            seams.messages.clear();
            EXPECT_FALSE(Backup::BackupTo(spelling, native(spelling))) << spelling.toStdString();
            EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("当前账套数据与备份数据存放目录相同!") });
        }
        EXPECT_EQ(bytesOf(data), before);
        EXPECT_EQ(filesIn(folder), QStringList { name });
    }
}

TEST_F(BackupTest, ADamagedBackupIsNotRestored)
{
    takeFirstBackup();
    damage(backupFile);
    const QByteArray before = dataBytes();
    const QStringList filesBefore = filesIn(QFileInfo(dataFile).absolutePath());
    // Holding the handle allows a comparison by identity: a database closed and opened again would
    // be another object.
    auto openDb = dbData;

    seams.messages.clear();
    bool touched = true;
    EXPECT_EQ(Backup::RestoreFrom(backupFile, &touched), Backup::Result::Unsound);
    EXPECT_FALSE(touched);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(dbData, openDb); // never closed
    EXPECT_EQ(dataBytes(), before);
    EXPECT_EQ(filesIn(QFileInfo(dataFile).absolutePath()), filesBefore);
}

TEST_F(BackupTest, ABackupWithAnotherPasswordIsNotRestored)
{
    const QString folder = newTempDir();
    const QString foreign = folder + QStringLiteral("/sfBackUp.dat");
    DataFileMaker::Options options;
    // The file is a proper data file with the right name, so the password is the only thing the
    // restore can object to.
    options.password = QStringLiteral("another password");
    DataFileMaker::create(foreign, options);
    const QByteArray before = dataBytes();

    bool touched = true;
    EXPECT_EQ(Backup::RestoreFrom(foreign, &touched), Backup::Result::Unsound);
    EXPECT_FALSE(touched);
    EXPECT_TRUE(dbData && dbData->isOpen());
    EXPECT_EQ(dataBytes(), before);
    // Read through the connection that was open before, which shows that it still works after the
    // refusal.
    EXPECT_EQ(openAreas(), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
}

TEST_F(BackupTest, AnEmptyBackupIsNotRestored)
{
    const QString folder = newTempDir();
    const QString empty = folder + QStringLiteral("/sfBackUp.dat");
    ASSERT_TRUE(QFile::rename(makeEmptyFile(), empty));
    const QByteArray before = dataBytes();
    bool touched = true;
    EXPECT_EQ(Backup::RestoreFrom(empty, &touched), Backup::Result::Unsound);
    EXPECT_FALSE(touched);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("空文件")));
    EXPECT_EQ(dataBytes(), before);
    // Checking the backup must not write to it, so the empty file still has zero bytes.
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST_F(BackupTest, ARestoreStoppedDuringTheCopyLeavesTheDataFile)
{
    takeFirstBackup();
    dbData->execute(QStringLiteral("DELETE FROM 区域"));
    const QByteArray before = dataBytes();

    // The hook lets a call pass only if it is the first and already reports the whole file. This
    // relies on the safety copy being reported in a single step; the second call, from the copy of
    // the backup, is stopped.
    int calls = 0;
    // The safety copy passes; the copy of the backup is stopped.
    FileCopy::setProgressHook([&](qint64 done, qint64 total) { return ++calls == 1 && done == total; });
    seams.messages.clear();
    bool touched = false;
    const auto result = Backup::RestoreFrom(backupFile, &touched);
    EXPECT_EQ(result, Backup::Result::Cancelled);
    EXPECT_TRUE(touched); // the program ends all the same
    EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("取消恢复数据操作到：") + native(dataFile) });
    EXPECT_EQ(bytesOf(dataFile), before);
    for (const QString &f : filesIn(QFileInfo(dataFile).absolutePath()))
        EXPECT_FALSE(f.endsWith(QStringLiteral(".tmp"))) << f.toStdString();
}

// The backup passed its check, then became unusable before it was copied (removed, damaged or emptied by someone
// else meanwhile): the data file stays as it was and the restore ends as cancelled.
TEST_F(BackupTest, ABackupThatBecomesUnreadableAfterItsCheckLeavesTheDataFile)
{
    // Three ways to spoil the backup, each run through the same steps: the file is gone, its
    // content is damaged, or it is cut to zero bytes.
    const struct
    {
        const char *name;
        std::function<void(const QString &)> spoil;
    } cases[] = {
        { "Removed", [](const QString &path) { QFile::remove(path); } },
        { "Damaged", [](const QString &path) { damage(path); } },
        { "Emptied", [](const QString &path) { QFile(path).resize(0); } },
    };
    for (const auto &c : cases) {
        takeFirstBackup();
        // The restore of the previous round closed the data file, so each round opens it again.
        ASSERT_TRUE(openAsDataFile(dataFile));
        const QByteArray before = dataBytes();
        const QStringList filesBefore = filesIn(QFileInfo(dataFile).absolutePath());
        bool spoiled = false;
        // The first copy is the safety copy of the data file, taken after the backup's check.
        FileCopy::setProgressHook([&](qint64, qint64) {
            // The hook can be called many times, but the backup is spoiled once, at the first
            // call.
            if (!spoiled)
                c.spoil(backupFile);
            spoiled = true;
            return true;
        });
        seams.messages.clear();
        bool touched = false;
        // The result tells a failed copy from one stopped by the operator, although the message
        // shown is the same for both.
        EXPECT_EQ(Backup::RestoreFrom(backupFile, &touched), Backup::Result::CopyFailed) << c.name;
        // The hook refers to variables of this round, so it must be gone before they are.
        FileCopy::setProgressHook({});
        EXPECT_TRUE(spoiled) << c.name;
        EXPECT_TRUE(touched) << c.name; // the program ends all the same
        EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("取消恢复数据操作到：") + native(dataFile) }) << c.name;
        EXPECT_EQ(bytesOf(dataFile), before) << c.name;
        // The safety copy, recognised by its prefix, is the one new file allowed; a left-over
        // temporary file would fail here.
        for (const QString &f : filesIn(QFileInfo(dataFile).absolutePath()))
            EXPECT_TRUE(filesBefore.contains(f) || f.startsWith(QStringLiteral("kardu_")))
                << c.name << " " << f.toStdString();
        // The safety copies are deleted so that the next round starts with the folder as this one
        // found it.
        for (const QString &f : filesIn(QFileInfo(dataFile).absolutePath()))
            if (f.startsWith(QStringLiteral("kardu_")))
                QFile::remove(QFileInfo(dataFile).absolutePath() + '/' + f);
        QFile::remove(backupFile);
    }
}

TEST_F(BackupTest, RestoringTheDataFileItselfIsRefused)
{
    CloseDataFile();
    const QString data = makeTestDataFile(false, QStringLiteral("sfbackup.dat"));
    ASSERT_TRUE(openAsDataFile(data));
    bool touched = true;
    // The path differs from the open file only in case. It counts as the same file and is refused
    // before the data file is touched.
    EXPECT_EQ(Backup::RestoreFrom(QFileInfo(data).absolutePath() + QStringLiteral("/sfBackUp.dat"), &touched),
        Backup::Result::Refused);
    EXPECT_FALSE(touched);
    EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("当前账套数据与备份数据存放目录相同!") });
}

// A writer killed halfway left its journal: the journal belongs to the old file. It is played back into that file,
// which becomes the safety copy whole, and never into the restored one.
TEST_F(BackupTest, ACrashedWritersJournalGoesWithTheOldFileNeverIntoTheRestoredOne)
{
    takeFirstBackup();
    CloseDataFile();
    dataFile = makeCrashedWriterFile();
    ASSERT_FALSE(dataFile.isEmpty());
    // Only the path is set and the file is not opened, so the journal is still waiting when the
    // restore begins.
    sDataPath = dataFile;
    ASSERT_TRUE(QFileInfo::exists(dataFile + QStringLiteral("-journal")));
    bool touched = false;
    EXPECT_EQ(Backup::RestoreFrom(backupFile, &touched), Backup::Result::Done)
        << seams.prompts().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dataFile + QStringLiteral("-journal")));
    EXPECT_TRUE(Backup::VerifyDataFile(dataFile).isEmpty());
    EXPECT_EQ(areasIn(dataFile), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    const QString safety = QFileInfo(dataFile).absolutePath() + QStringLiteral("/kardu_261217_093000.dat");
    ASSERT_TRUE(QFileInfo::exists(safety));
    EXPECT_TRUE(Backup::VerifyDataFile(safety).isEmpty());
    // Opened read-only, so the count shows what the restore put into the safety copy.
    auto old = engine::Database::open(safety, databasePassword(), engine::OpenMode::ReadOnly);
    EXPECT_EQ(old->scalar(QStringLiteral("SELECT count(*) FROM 用户资料")).toInt(), 0)
        << "the half-written change is undone";
}

// A journal that holds nothing, as a crash before the first page or a finished write leaves it, blocks nothing.
TEST_F(BackupTest, AnInactiveJournalDoesNotBlockTheRestore)
{
    // The two harmless forms of a journal: a file of no length, and 512 zero bytes.
    for (const QByteArray &content : { QByteArray(), QByteArray(512, '\0') }) {
        takeFirstBackup();
        QFile journal(dataFile + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.write(content);
        // Closed before the restore so that the content has reached the file and no handle remains
        // on it.
        journal.close();
        bool touched = false;
        EXPECT_EQ(Backup::RestoreFrom(backupFile, &touched), Backup::Result::Done)
            << seams.prompts().join('\n').toStdString();
        // The restore leaves the database closed; opening it proves the file usable and readies it
        // for the next round.
        EXPECT_TRUE(openAsDataFile(dataFile));
        EXPECT_EQ(areasIn(dataFile), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
        QFile::remove(dataFile + QStringLiteral("-journal"));
        seams.messages.clear();
    }
}

TEST_F(BackupTest, ExitBackupNeverWritesOverADataFileNamedLikeTheBackup)
{
    CloseDataFile();
    dataFile = makeTestDataFile(false, QStringLiteral("sfBackUp.dat"));
    sDataPath = dataFile;
    const QByteArray before = bytesOf(dataFile);
    SaveSetting(QStringLiteral("System"), QStringLiteral("AutoBackUp"), QStringLiteral("1"));
    // "sub" is not created here, and the path still leads back to the folder of the data file. The
    // comparison must resolve it instead of comparing text.
    SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"),
        QFileInfo(dataFile).absolutePath() + QStringLiteral("/sub/.."));
    seams.answers = { Seams::Yes };
    EXPECT_EQ(Backup::ExitBackup(), Backup::Result::Refused);
    // The operator is asked first; the folder is compared only after a Yes.
    EXPECT_EQ(seams.prompts(),
        (QStringList { QStringLiteral("备份数据吗？"), QStringLiteral("当前账套数据与备份数据存放目录相同!") }));
    EXPECT_EQ(bytesOf(dataFile), before);
}

TEST_F(BackupTest, ExitBackupIsSilentWhileAutoBackUpIsOff)
{
    CloseDataFile();
    // The null string stands for a setting that was never saved, so a missing switch and "0" must
    // both mean off.
    for (const QString &value : { QString(), QStringLiteral("0") }) {
        if (!value.isNull())
            SaveSetting(QStringLiteral("System"), QStringLiteral("AutoBackUp"), value);
        // Switched off gives the same result as a refusal, but without any message.
        EXPECT_EQ(Backup::ExitBackup(), Backup::Result::Refused);
    }
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(filesIn(programDir), QStringList());
}

TEST_F(BackupTest, ExitBackupIntoAMissingFolderNamesThatFolder)
{
    CloseDataFile();
    const QString missing = backupDir + QStringLiteral("/gone");
    SaveSetting(QStringLiteral("System"), QStringLiteral("AutoBackUp"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"), missing);
    seams.answers = { Seams::Yes };
    EXPECT_EQ(Backup::ExitBackup(), Backup::Result::Error);
    ASSERT_EQ(seams.messages.size(), 2);
    const QString text = seams.messages[1].prompt;
    EXPECT_TRUE(text.contains(native(missing))) << text.toStdString();
    // The operator should read the folder that was configured, not the name of a temporary file
    // inside it.
    EXPECT_FALSE(text.contains(QStringLiteral("~"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral(".tmp"))) << text.toStdString();
    // The backup does not create the missing folder on its own.
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(filesIn(programDir), QStringList());
}

TEST_F(BackupTest, ExitBackupWritesIntoBackUpPathAndDropsTheDailyCopy)
{
    CloseDataFile();
    SaveSetting(QStringLiteral("System"), QStringLiteral("AutoBackUp"), QStringLiteral("1"));
    // The trailing slash must not show up as a doubled separator in the final message.
    SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"), backupDir + QStringLiteral("/"));
    seams.answers = { Seams::Yes };
    EXPECT_EQ(Backup::ExitBackup(), Backup::Result::Done);
    EXPECT_EQ(seams.prompts(),
        (QStringList { QStringLiteral("备份数据吗？"),
            QStringLiteral("备份数据至：") + native(backupFile) + QStringLiteral("完成。按确定后您可以退出了。") }));
    EXPECT_EQ(areasIn(backupFile), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    // Unlike the backup command, the exit backup keeps no copy of the day once it is done.
    EXPECT_EQ(filesIn(programDir), QStringList());
}

TEST_F(BackupTest, ExitBackupWithoutBackUpPathWritesIntoTheProgramFolder)
{
    CloseDataFile();
    // The switch accepts "True" as well as "1".
    SaveSetting(QStringLiteral("System"), QStringLiteral("AutoBackUp"), QStringLiteral("True"));
    seams.answers = { Seams::Yes };
    EXPECT_EQ(Backup::ExitBackup(), Backup::Result::Done);
    // With no path set, the program folder is itself the target, so the backup stays there and
    // only the copy of the day is gone.
    EXPECT_EQ(filesIn(programDir), QStringList { QStringLiteral("sfBackUp.dat") });
}

TEST_F(BackupTest, AnExitBackupStoppedByTheOperatorIsInvalidAndKeepsTheOldOne)
{
    takeFirstBackup();
    const QByteArray previous = bytesOf(backupFile);
    CloseDataFile();
    SaveSetting(QStringLiteral("System"), QStringLiteral("AutoBackUp"), QStringLiteral("1"));
    SaveSetting(QStringLiteral("System"), QStringLiteral("BackUpPath"), backupDir);
    // Stops at the first report of progress, as an operator would who cancels at once.
    FileCopy::setProgressHook([](qint64, qint64) { return false; });
    seams.messages.clear();
    seams.answers = { Seams::Yes };
    EXPECT_EQ(Backup::ExitBackup(), Backup::Result::Cancelled);
    // The exit path has its own short wording for a stopped backup; the dialog names the target
    // file instead.
    EXPECT_EQ(seams.prompts(), (QStringList { QStringLiteral("备份数据吗？"), QStringLiteral("操作无效") }));
    EXPECT_EQ(bytesOf(backupFile), previous);
}

} // namespace
