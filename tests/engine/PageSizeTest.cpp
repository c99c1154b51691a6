#include "DataFileMaker.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QDate>
#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

using namespace engine;

namespace {

// Whether SQLCipher reads the file with the given page size and nothing else told.
bool readsWithPageSize(const QString &path, int pageSize)
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray key = databasePassword().toUtf8();
    sqlite3_key(raw, key.constData(), int(key.size()));
    const QByteArray pragma = "PRAGMA cipher_page_size = " + QByteArray::number(pageSize);
    sqlite3_exec(raw, pragma.constData(), nullptr, nullptr, nullptr);
    const int rc = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    return rc == SQLITE_OK;
}

QString makeFile(int pageSize, bool legacy = false)
{
    const QString path = testsupport::newTempDir() + QStringLiteral("/kardu.dat");
    DataFileMaker::Options options;
    options.pageSize = pageSize;
    options.legacy = legacy;
    DataFileMaker::create(path, options);
    return path;
}

TEST(PageSizeTest, NewFilesHaveTheLargerPage)
{
    const QString path = testsupport::makeTestDataFile();
    EXPECT_TRUE(readsWithPageSize(path, kPageSize));
    EXPECT_FALSE(readsWithPageSize(path, 1024));
}

// A file made before the larger pages, of the schema before 2.3: the program opens it (and upgrades it), reads,
// writes, compacts it, and it stays a file of 1024-byte pages that opens again.
TEST(PageSizeTest, AnOlderFileOfSmallPagesOpensReadsAndWritesUnchanged)
{
    testsupport::ScriptedSeams seams; // the upgrade says it is done
    const QString path = makeFile(1024, true);
    ASSERT_TRUE(readsWithPageSize(path, 1024));
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT Ver FROM System")).toString(), QStringLiteral("2.3"));
    auto rs = dbData->openRecordset(QStringLiteral("SysUser"), RecordsetType::Table);
    rs->setIndex(QStringLiteral("Name"));
    rs->seek(QStringLiteral("="), { QStringLiteral("管理员") });
    EXPECT_FALSE(rs->noMatch());
    rs.reset();
    {
        Transaction tx(*dbData);
        for (int i = 0; i < 3000; ++i)
            dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 计费状态) VALUES (?, ?, 1)"),
                { QString::number(i), QStringLiteral("用户%1").arg(i) });
        tx.commit();
    }
    CloseDataFile();
    EXPECT_TRUE(readsWithPageSize(path, 1024)) << "the file keeps its page size";
    EXPECT_TRUE(Database::check(path, databasePassword()).isEmpty());

    const QString copy = testsupport::newTempDir() + QStringLiteral("/copy.dat");
    Database::compact(path, copy, databasePassword());
    EXPECT_TRUE(readsWithPageSize(copy, 1024)) << "a compacted copy keeps the page size of its source";
    auto db = Database::open(copy, databasePassword());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM 用户资料 WHERE 计费状态 <> 0")).toInt(), 3000);

    EXPECT_THROW(Database::open(path, QStringLiteral("wrong")), EngineError);
}

TEST(PageSizeTest, ACompactedNewFileKeepsTheLargerPage)
{
    const QString path = testsupport::makeTestDataFile();
    const QString copy = testsupport::newTempDir() + QStringLiteral("/copy.dat");
    Database::compact(path, copy, databasePassword());
    EXPECT_TRUE(readsWithPageSize(copy, kPageSize));
    EXPECT_TRUE(Database::check(copy, databasePassword()).isEmpty());
}

} // namespace
