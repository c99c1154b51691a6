/*
 * Builds the surroundings for backup tests and gives them ways to look at the results. SetUp
 * creates temporary folders and a data file and opens it as the program's own; TearDown closes it
 * and empties the process-wide hooks. Table 区域 serves as the visible content: addAreas() and
 * openAreas() work on the open file, while areasIn() reads another file, such as a backup, through
 * its own connection.
 */
#include "BackupTestSupport.h"

#include "core/BackupService.h"
#include "core/FileCopy.h"
#include "core/Globals.h"
#include "core/Maintenance.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace backuptest {

// The program folder is set before the data file is opened, and the operator's row is looked up
// after it. A failed open ends SetUp there, leaving the backup paths empty.
void BackupFixture::SetUp()
{
    testsupport::clearSettings();
    iOpenForms = 0;
    sOperator = QStringLiteral("管理员");
    programDir = testsupport::newTempDir();
    Backup::setProgramFolderForTests(programDir);
    dataFile = testsupport::makeTestDataFile();
    ASSERT_TRUE(testsupport::openAsDataFile(dataFile));
    rSysUser->findFirst(QStringLiteral("Name"), sOperator);
    addAreas({ QStringLiteral("东区") });
    backupDir = testsupport::newTempDir();
    backupFile = Backup::BackupFileIn(backupDir);
    Maintenance::setProgramEndHandler([](bool) {});
}

// gtest calls this even after a fatal failure in SetUp. Hooks left in place would act on the next
// test.
void BackupFixture::TearDown()
{
    CloseDataFile();
    sOperator.clear();
    Backup::setProgramFolderForTests(QString());
    Maintenance::setProgramEndHandler({});
    FileCopy::setProgressHook({});
    Backup::setAfterRestoreReplaceHook({});
}

QStringList areasIn(const QString &path)
{
    auto db = engine::Database::open(path, databasePassword(), engine::OpenMode::ReadOnly);
    auto rs = db->openRecordset(QStringLiteral("SELECT 区域 FROM 区域 ORDER BY 区域"), engine::RecordsetType::Snapshot);
    QStringList out;
    for (; !rs->eof(); rs->moveNext())
        out << rs->value(0).toString();
    // The recordset is released before the database it came from is closed.
    rs.reset();
    db->close();
    return out;
}

void addAreas(const QStringList &areas)
{
    for (const QString &area : areas)
        dbData->execute(QStringLiteral("INSERT INTO 区域 (区域) VALUES (?)"), { area });
}

QStringList openAreas()
{
    auto rs
        = dbData->openRecordset(QStringLiteral("SELECT 区域 FROM 区域 ORDER BY 区域"), engine::RecordsetType::Snapshot);
    QStringList out;
    for (; !rs->eof(); rs->moveNext())
        out << rs->value(0).toString();
    return out;
}

// A file that can't be opened gives the same empty result as an empty file.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Writes 96 bytes at 5 * 4096 + 1500 = 21980, inside the sixth page (20480 to 24575). Its
// neighbours and the file length stay as they were.
void damage(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    ASSERT_GT(f.size(), 6 * page) << "the data file is too small to damage a page inside it";
    f.seek(5 * page + 1500);
    f.write(QByteArray(96, char(0x5A)));
    f.close();
}

// Hidden files are listed too, so leftovers show up. The sort fixes an order independent of the
// locale.
QStringList filesIn(const QString &folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    out.sort();
    return out;
}

int logRows(const QString &action)
{
    return dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志 WHERE 操作 = ?"), { action }).toInt();
}

void BackupTest::SetUp()
{
    BackupFixture::SetUp();
    // An ASSERT in the base SetUp returns from that function alone; without this check rows would
    // be added with no data file open.
    if (!HasFatalFailure())
        addAreas({ QStringLiteral("西区") });
}

void BackupTest::TearDown()
{
    BackupFixture::TearDown();
    Backup::setAfterExportHook({});
}

void BackupTest::takeFirstBackup()
{
    ASSERT_TRUE(Backup::BackupTo(backupDir, QDir::toNativeSeparators(backupDir)));
    ASSERT_TRUE(QFileInfo::exists(backupFile)) << seams.prompts().join('\n').toStdString();
    // Later checks then count only messages that follow the backup.
    seams.messages.clear();
}

QByteArray BackupTest::dataBytes()
{
    CloseDataFile();
    const QByteArray bytes = bytesOf(dataFile);
    // EXPECT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(testsupport::openAsDataFile(dataFile));
    return bytes;
}

} // namespace backuptest
