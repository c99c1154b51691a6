/*
 * Drives Maintenance::mnuCompar_Click through its outcomes: refused, cancelled, old file kept,
 * file replaced, compaction failed, replacement failed and data file lost. The fixture opens a
 * fresh data file with two areas, and ScriptedSeams supplies the answers and file names that a
 * user would give while recording each prompt. The tests then compare those prompts, the global
 * dbData, the rows in the log and the files on disk. A run that reaches the end closes the data
 * file, writes a compacted copy, asks whether to replace, and reopens, so most tests also check
 * that dbData is usable afterwards.
 */
#include "BackupTestSupport.h"
#include "core/FileCopy.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/Settings.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <gtest/gtest.h>

using namespace testsupport;
using namespace backuptest;

namespace {

const QString kQuestion = QStringLiteral("经压缩优化的数据可以使数据得以修复并使文件减小。是否继续?");
const QString kRefusal
    = QStringLiteral("不能替换现有数据!由于数据已在使用中，您可以退出系统后再替换现有数据!压缩数据失败!");
// Only the opening of the second question: the path of the written copy and the rest of the
// sentence follow it, so tests append those or match with startsWith.
const QString kReplace = QStringLiteral("修复压缩后的数据已保存于 '");

class CompactionTest : public ::testing::Test
{
protected:
    // The order matters: the data file must be open before ModSqlPosition can search rSysUser, and
    // before areas can be added. The two areas are the content that later checks look for, both in
    // the reopened file and in the copies.
    void SetUp() override
    {
        clearSettings();
        iOpenForms = 0;
        sOperator = QStringLiteral("管理员");
        dataFile = makeTestDataFile();
        dataDir = QFileInfo(dataFile).absolutePath();
        ASSERT_TRUE(openAsDataFile(dataFile));
        ASSERT_TRUE(ModSqlPosition());
        addAreas({ QStringLiteral("东区"), QStringLiteral("西区") });
        // Records each request to end the program, with its argument, so a test can tell that none
        // was made or exactly which one was.
        Maintenance::setProgramEndHandler([this](bool now) { endRequests << now; });
        savedCwd = QDir::currentPath();
    }
    // The working directory, the globals and both hooks outlive a single test, so each is put back
    // here; a progress hook left in place would also act on copies made by later tests.
    void TearDown() override
    {
        QDir::setCurrent(savedCwd);
        CloseDataFile();
        sOperator.clear();
        iOpenForms = 0;
        Maintenance::setProgramEndHandler({});
        FileCopy::setProgressHook({});
    }
    // Moves rSysUser to the operator's row. The search reports its result through noMatch, so the
    // return value is true only when the row was found.
    static bool ModSqlPosition()
    {
        rSysUser->findFirst(QStringLiteral("Name"), QStringLiteral("管理员"));
        return !rSysUser->noMatch();
    }

    ScriptedSeams seams;
    QString dataFile, dataDir, savedCwd;
    QList<bool> endRequests;
};

// Each spelling reaches the open data file by another route: relative, without suffix, with
// detours, or through a link. All must be refused after the first question, before anything is
// closed or written.
TEST_F(CompactionTest, TheDataFileUnderAnySpellingIsNeverTheTarget)
{
    const QString other = newTempDir();
    const QString linkToFile = other + QStringLiteral("/link.dat");
    ASSERT_TRUE(QFile::link(dataFile, linkToFile));
    const QString linkToDir = other + QStringLiteral("/linkdir");
    ASSERT_TRUE(QFile::link(dataDir, linkToDir));
    const QString hardLink = other + QStringLiteral("/hard.dat");
    // A hard link has a path of its own that resolves to nothing else, so comparing cleaned or
    // canonical paths can't expose it; the files themselves have to be compared.
    std::filesystem::create_hard_link(dataFile.toStdString(), hardLink.toStdString());
    QDir().mkpath(dataDir + QStringLiteral("/sub"));
    // The relative spellings, such as "./kardu.dat", name the data file only while its folder is
    // the current directory.
    QDir::setCurrent(dataDir);

    const QString dirName = QFileInfo(dataDir).fileName();
    const QStringList spellings {
        dataFile,
        QStringLiteral("kardu.dat"),
        QStringLiteral("./kardu.dat"),
        QStringLiteral("kardu"), // ".dat" is appended before the comparison
        QStringLiteral("../") + dirName + QStringLiteral("/kardu.dat"),
        dataDir + QStringLiteral("/sub/../kardu.dat"),
        dataDir + QStringLiteral("//kardu.dat"),
        linkToFile,
        linkToDir + QStringLiteral("/kardu.dat"),
        hardLink,
    };
    const QStringList filesBefore = filesIn(dataDir);
    for (const QString &spelling : spellings) {
        // Kept from before the call, so the later comparison shows whether the refusal came
        // without closing and reopening the database.
        auto openDb = dbData;
        seams.messages.clear();
        seams.files = { spelling };
        EXPECT_FALSE(Maintenance::mnuCompar_Click()) << spelling.toStdString();
        EXPECT_EQ(seams.prompts(), (QStringList { kQuestion, kRefusal })) << spelling.toStdString();
        EXPECT_EQ(dbData, openDb) << "the data file was closed for " << spelling.toStdString();
        EXPECT_EQ(filesIn(dataDir), filesBefore);
    }
    EXPECT_EQ(openAreas(), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    EXPECT_EQ(logRows(QStringLiteral("压缩数据")), 0);
}

TEST_F(CompactionTest, ACancelledFileDialogCancels)
{
    auto openDb = dbData;
    // A null file name is what the dialog gives when it is cancelled. The run must stop there,
    // with one file request made and no second message.
    seams.files = { QString() };
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    EXPECT_EQ(seams.prompts(), QStringList { kQuestion });
    EXPECT_EQ(seams.fileRequests.size(), 1);
    EXPECT_EQ(dbData, openDb);
    EXPECT_EQ(logRows(QStringLiteral("压缩数据")), 0);
}

// Covers the two exits that come before the file dialog. The first prompt list also fixes the
// order: the question is asked first, and open windows are looked for only after it is accepted.
TEST_F(CompactionTest, StopsWhileAWindowIsOpenAndWhenTheOperatorSaysNo)
{
    iOpenForms = 1;
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    EXPECT_EQ(seams.prompts(), (QStringList { kQuestion, QStringLiteral("必须关闭所有窗口") }));
    EXPECT_TRUE(seams.fileRequests.isEmpty());

    iOpenForms = 0;
    seams.messages.clear();
    seams.answers = { Seams::No };
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    EXPECT_EQ(seams.prompts(), QStringList { kQuestion });
    EXPECT_TRUE(seams.fileRequests.isEmpty());
}

TEST_F(CompactionTest, KeepingTheOldFileStillReopensAndLogs)
{
    const QString folder = newTempDir();

    // The suffix test is case-sensitive: "backup" becomes "backup.dat", "OLD.DAT" becomes
    // "OLD.DAT.dat", and "backup.dat" stays as typed.
    const struct
    {
        QString typed, written;
    } names[] = {
        { folder + QStringLiteral("/backup"), folder + QStringLiteral("/backup.dat") },
        { folder + QStringLiteral("/OLD.DAT"), folder + QStringLiteral("/OLD.DAT.dat") },
        { folder + QStringLiteral("/backup.dat"), folder + QStringLiteral("/backup.dat") }, // an earlier copy replaced
    };
    int runs = 0;
    for (const auto &n : names) {
        seams.messages.clear();
        // Yes starts the compaction, No declines the replacement; the call still counts as
        // successful.
        seams.answers = { Seams::Yes, Seams::No };
        seams.files = { n.typed };
        EXPECT_TRUE(Maintenance::mnuCompar_Click()) << seams.prompts().join('\n').toStdString();
        ++runs;
        ASSERT_EQ(seams.messages.size(), 2);
        EXPECT_EQ(seams.messages[1].prompt,
            kReplace + QDir::toNativeSeparators(n.written)
                + QStringLiteral("',该数据大小已减小并已得到优化，要替换现在数据吗?"));
        EXPECT_EQ(areasIn(n.written), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
        ASSERT_TRUE(dbData && dbData->isOpen());
        // Reopening must also put rSysUser back on the operator's row, not merely open the table.
        EXPECT_EQ(rSysUser->value(QStringLiteral("Name")).toString(), QStringLiteral("管理员"));
        // The old file is kept throughout, so its log gains one row a run: 1, 2, then 3.
        EXPECT_EQ(logRows(QStringLiteral("压缩数据")), runs);
    }
    // Three runs leave two files, because the first and third both write "backup.dat".
    EXPECT_EQ(filesIn(folder), (QStringList { QStringLiteral("OLD.DAT.dat"), QStringLiteral("backup.dat") }));
    EXPECT_EQ(openAreas(), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
}

TEST_F(CompactionTest, ReplacingTheDataFileKeepsItsRowsAndPassword)
{
    // Rows written and deleted leave free pages that only a compaction gives back: many more than the pages an
    // empty file of the larger page size holds.
    QStringList temporary;
    // Each name is 44 characters long: four fixed ones, then the number padded with zeros to 40
    // digits. The shared beginning lets one LIKE pattern delete them all.
    for (int i = 0; i < 6000; ++i)
        temporary << QStringLiteral("临时区域%1").arg(i, 40, 10, QLatin1Char('0'));
    {
        // One transaction covers all the inserts, so they are committed once rather than row by
        // row. The block ends it before the DELETE runs.
        engine::Transaction written(*dbData);
        addAreas(temporary);
        written.commit();
    }
    dbData->execute(QStringLiteral("DELETE FROM 区域 WHERE 区域 LIKE ?"), { QStringLiteral("临时区域%") });
    const qint64 sizeBefore = QFileInfo(dataFile).size();
    const QString target = newTempDir() + QStringLiteral("/kardu.dat");
    seams.answers = { Seams::Yes, Seams::Yes };
    seams.files = { target };
    EXPECT_TRUE(Maintenance::mnuCompar_Click());
    EXPECT_EQ(seams.prompts().last(), QStringLiteral("成功替换现有数据"));
    ASSERT_TRUE(dbData && dbData->isOpen());
    EXPECT_EQ(logRows(QStringLiteral("压缩数据")), 1);
    // Closed before the checks below, which read the file from disk by its path.
    CloseDataFile();
    EXPECT_LT(QFileInfo(dataFile).size(), sizeBefore / 2); // the data file is now the compacted copy
    // Passing the usual password shows that the compacted copy, now in place of the data file,
    // still opens with it.
    EXPECT_TRUE(engine::Database::check(dataFile, databasePassword()).isEmpty());
    EXPECT_EQ(areasIn(dataFile), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    // The replacement must leave no temporary file beside the data file.
    for (const QString &f : filesIn(dataDir))
        EXPECT_FALSE(f.endsWith(QStringLiteral(".tmp"))) << f.toStdString();
}

TEST_F(CompactionTest, AFailedCompactionIsReportedReopensAndIsNotLogged)
{
    // The folder "missing" is never created, so the output file can't be written and the
    // compaction itself fails.
    const QString target = newTempDir() + QStringLiteral("/missing/out.dat");
    seams.files = { target };
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    ASSERT_EQ(seams.messages.size(), 2) << seams.prompts().join('\n').toStdString();
    EXPECT_EQ(seams.messages[1].icon, Seams::Exclamation); // the error reporter; no question of replacing
    EXPECT_FALSE(seams.messages[1].prompt.startsWith(kReplace));
    ASSERT_TRUE(dbData && dbData->isOpen());
    EXPECT_EQ(logRows(QStringLiteral("压缩数据")), 0);
    EXPECT_EQ(openAreas(), (QStringList { QStringLiteral("东区"), QStringLiteral("西区") }));
    // The program ends only if the data file can't be reopened; a failed compaction alone must not
    // request it.
    EXPECT_TRUE(endRequests.isEmpty());
}

TEST_F(CompactionTest, AFailedReplacementIsReportedAndNotLogged)
{
    const QString target = newTempDir() + QStringLiteral("/copy.dat");
    seams.answers = { Seams::Yes, Seams::Yes };
    seams.files = { target };
    // Returning false stops the copy. The compaction has no such obstacle, so the failure falls on
    // the step that replaces the data file.
    FileCopy::setProgressHook([](qint64, qint64) { return false; });
    CloseDataFile();
    // Read while the database is closed, as is the second reading at the end, so both compare the
    // file at rest. Equal bytes mean that neither the broken copy nor a log row reached it.
    const QByteArray before = bytesOf(dataFile);
    ASSERT_TRUE(openAsDataFile(dataFile));
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    EXPECT_FALSE(seams.prompts().contains(QStringLiteral("成功替换现有数据")));
    ASSERT_TRUE(dbData && dbData->isOpen());
    EXPECT_EQ(logRows(QStringLiteral("压缩数据")), 0);
    CloseDataFile();
    EXPECT_EQ(bytesOf(dataFile), before);
}

TEST_F(CompactionTest, ADataFileThatDoesNotOpenAgainEndsTheProgram)
{
    const QString target = newTempDir() + QStringLiteral("/copy.dat");
    seams.files = { target };
    // Answers come from a callback here because the file has to vanish at one exact moment: after
    // the compacted copy is written and before the data file is reopened. Other Yes/No questions
    // get Yes, so the run reaches that point.
    seams.onMessage = [&](const Seams::MessageRequest &r) {
        if (r.prompt.startsWith(kReplace)) {
            QFile::remove(dataFile); // gone while the question was open
            return int(Seams::No);
        }
        return r.buttons == Seams::YesNo ? int(Seams::Yes) : int(Seams::Ok);
    };
    EXPECT_FALSE(Maintenance::mnuCompar_Click());
    EXPECT_FALSE(dbData);
    EXPECT_TRUE(seams.prompts().contains(
        QStringLiteral("数据 '") + QDir::toNativeSeparators(dataFile) + QStringLiteral(" '不能重新打开,系统将退出!")));
    // Exactly one request, with the argument true, and dbData is left empty.
    EXPECT_EQ(endRequests, QList<bool> { true });
}

} // namespace
