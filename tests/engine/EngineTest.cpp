#include "TestSupport.h"
#include "core/Settings.h"
#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QDate>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using namespace engine;

namespace {

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = testsupport::makeTestDataFile();
        db = Database::open(path, databasePassword());
    }
    int errorOf(const std::function<void()> &f) { return testsupport::engineErrorOf(f); }
    void addSubscriber(const QString &number, const QString &name, double balance = 0)
    {
        db->execute("INSERT INTO 用户资料 (编号, 名称, 当前余额, 计费状态, 开通日期) VALUES (?, ?, ?, 1, ?)",
                    {number, name, balance, QDate(2026, 1, 1)});
    }
    QString path;
    std::shared_ptr<Database> db;
};

TEST_F(EngineTest, OpenFailsAtTheOpenForMissingFileWrongPasswordAndForeignFile)
{
    const QString dir = testsupport::newTempDir();
    EXPECT_EQ(errorOf([&] { Database::open(dir + "/none.dat", databasePassword()); }), ErrFileNotFound);
    EXPECT_FALSE(QFile::exists(dir + "/none.dat")) << "opening must never create a file";
    EXPECT_EQ(errorOf([&] { Database::open(path, "wrong"); }), ErrBadPassword);
    QFile text(dir + "/text.dat");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray(4096, 'x'));
    text.close();
    EXPECT_EQ(errorOf([&] { Database::open(dir + "/text.dat", databasePassword()); }), ErrBadPassword);
}

TEST_F(EngineTest, DynasetAddEditDeleteAndBookmarks)
{
    auto rs = db->openRecordset("用户资料");
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(errorOf([&] { rs->value("名称"); }), ErrNoCurrentRecord);

    for (const QString &n : {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")}) {
        rs->addNew();
        rs->setValue("编号", n);
        rs->setValue("名称", "用户" + n);
        rs->setValue("月租", "30");
        rs->setValue("计费状态", true);
        rs->setValue("开通日期", QDate(2026, 3, 1));
        rs->update();
    }
    EXPECT_EQ(rs->recordCount(), 3);
    rs->setBookmark(rs->lastModified());
    EXPECT_EQ(rs->value("编号").toString(), "A3");
    EXPECT_EQ(rs->value("月租").toDouble(), 30.0);
    EXPECT_EQ(rs->fieldType(rs->fieldIndex("计费状态")), dbBoolean);
    EXPECT_EQ(rs->value("计费状态").typeId(), QMetaType::Bool);
    EXPECT_EQ(rs->value("开通日期").toDate(), QDate(2026, 3, 1));

    rs->findFirst("编号", "a2"); // text compares without letter case
    ASSERT_FALSE(rs->noMatch());
    const QByteArray second = rs->bookmark();
    rs->edit();
    rs->setValue("名称", "改名");
    rs->update();
    EXPECT_EQ(db->scalar("SELECT 名称 FROM 用户资料 WHERE 编号 = 'A2'").toString(), "改名");

    rs->findFirst("编号", "nope");
    EXPECT_TRUE(rs->noMatch());
    EXPECT_EQ(rs->bookmark(), second) << "a failed find keeps the current row";

    rs->deleteRecord();
    EXPECT_EQ(errorOf([&] { rs->value(0); }), ErrRecordDeleted);
    rs->moveNext();
    EXPECT_EQ(rs->value("编号").toString(), "A3");
    EXPECT_EQ(rs->recordCount(), 2);

    rs->moveLast();
    rs->deleteRecord();
    rs->moveNext(); // deleting the last row leaves the recordset at its end, without an error
    EXPECT_TRUE(rs->eof());
    EXPECT_EQ(rs->recordCount(), 1);
}

TEST_F(EngineTest, DuplicateKeyRaises3022AndKeepsThePendingRow)
{
    addSubscriber("0001", "甲");
    auto rs = db->openRecordset("用户资料");
    rs->addNew();
    rs->setValue("编号", "0001");
    EXPECT_EQ(errorOf([&] { rs->update(); }), ErrDuplicateKey);
    EXPECT_EQ(rs->editMode(), dbEditAdd);
    rs->setValue("编号", "0002");
    rs->update();
    EXPECT_EQ(db->scalar("SELECT count(*) FROM 用户资料").toInt(), 2);
}

TEST_F(EngineTest, ValuesAreCheckedAgainstTheFieldType)
{
    auto rs = db->openRecordset("用户资料");
    rs->addNew();
    EXPECT_EQ(errorOf([&] { rs->setValue("月租", "三十"); }), ErrTypeConversion);
    EXPECT_EQ(errorOf([&] { rs->setValue("开通日期", "not a date"); }), ErrTypeConversion);
    EXPECT_EQ(errorOf([&] { rs->setValue("编号", QString(51, 'x')); }), ErrFieldTooLong);
    EXPECT_EQ(errorOf([&] { rs->setValue("没有这个字段", 1); }), ErrItemNotFound);
    rs->cancelUpdate();
    EXPECT_EQ(errorOf([&] { rs->setValue("编号", "x"); }), ErrUpdateWithoutEdit);
}

TEST_F(EngineTest, StoredValuesReadAsTheirFieldsType)
{
    db->execute("CREATE TABLE Kinds (n LONG, d DOUBLE, b BOOLEAN, t DATETIME)");
    struct Case
    {
        const char *column;
        const char *stored;
        QVariant read;
    };
    const Case cases[] = {
        { "n", "7", 7 },
        { "n", "2.6", 3 },
        { "n", "NULL", QVariant() },
        { "d", "30", 30.0 },
        { "d", "12.35", 12.35 },
        { "d", "'abc'", QStringLiteral("abc") },
        { "b", "1", true },
        { "b", "0", false },
        { "b", "'True'", true },
        { "t", "'2025-03-01'", QDate(2025, 3, 1) },
        { "t", "'0001-01-01'", QDate(1, 1, 1) },
        { "t", "'2025-03-01 10:20:30'", QDateTime(QDate(2025, 3, 1), QTime(10, 20, 30)) },
        { "t", "'2025-02-30'", QStringLiteral("2025-02-30") },
        { "t", "'2025/03/01'", QDate(2025, 3, 1) }, // the text forms the reader has always taken
        { "t", "'2025-3-01x'", QStringLiteral("2025-3-01x") },
        { "t", "'0000-01-01'", QStringLiteral("0000-01-01") },
        { "t", "NULL", QVariant() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " = " + c.stored);
        db->execute("DELETE FROM Kinds");
        db->execute(QStringLiteral("INSERT INTO Kinds (%1) VALUES (%2)").arg(c.column, c.stored));
        auto rs = db->openRecordset(QStringLiteral("SELECT %1 FROM Kinds").arg(c.column), RecordsetType::Dynaset);
        const QVariant v = rs->value(0);
        EXPECT_EQ(v.typeId(), c.read.typeId()) << v.typeName();
        EXPECT_EQ(v, c.read);
    }
}

TEST_F(EngineTest, RowsComeInStoredOrderWhateverTheIndexes)
{
    addSubscriber("1", "丙");
    addSubscriber("2", "甲");
    addSubscriber("3", "乙");
    for (const QString &source : {QStringLiteral("用户资料"), QStringLiteral("SELECT 编号 FROM 用户资料 WHERE 编号 <> ''")}) {
        auto rs = db->openRecordset(source);
        QStringList order;
        for (; !rs->eof(); rs->moveNext())
            order << rs->value("编号").toString();
        EXPECT_EQ(order, QStringList({"1", "2", "3"})) << source.toStdString();
    }
}

TEST_F(EngineTest, TableIndexSeek)
{
    addSubscriber("0003", "丙");
    addSubscriber("0001", "甲");
    addSubscriber("0002", "乙");
    auto rs = db->openRecordset("用户资料", RecordsetType::Table);
    rs->setIndex("编号");
    EXPECT_EQ(rs->value("编号").toString(), "0001") << "index order";
    rs->seek("=", {"0002"});
    ASSERT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->value("名称").toString(), "乙");
    rs->seek("=", {"0009"});
    EXPECT_TRUE(rs->noMatch());
    // A row another workstation adds later is still found by a seek.
    addSubscriber("0004", "丁");
    rs->seek("=", {"0004"});
    ASSERT_FALSE(rs->noMatch());
    EXPECT_EQ(rs->value("名称").toString(), "丁");
    EXPECT_EQ(errorOf([&] { rs->setIndex("nope"); }), ErrItemNotFound);
}

TEST_F(EngineTest, SnapshotForwardOnlyAndSqlRecordsets)
{
    for (int i = 0; i < 5; ++i)
        addSubscriber(QString::number(i), "x", i * 10);
    auto snap = db->openRecordset("SELECT 编号, 当前余额 FROM 用户资料 WHERE 当前余额 >= ? ORDER BY 编号 DESC",
                                  RecordsetType::Snapshot, {20});
    snap->moveLast();
    EXPECT_EQ(snap->recordCount(), 3);
    EXPECT_EQ(snap->absolutePosition(), 2);
    EXPECT_EQ(snap->value(0).toString(), "2");
    EXPECT_EQ(errorOf([&] { snap->edit(); }), ErrReadOnly);

    // A computed field of an updatable recordset is found by its value too.
    auto computed = db->openRecordset("SELECT 编号, 当前余额 * 2 AS doubled FROM 用户资料", RecordsetType::Dynaset);
    ASSERT_TRUE(computed->updatable());
    computed->findFirst("doubled", 60);
    ASSERT_FALSE(computed->noMatch());
    EXPECT_EQ(computed->value("编号").toString(), "3");

    auto sum = db->openRecordset("SELECT SUM(当前余额) AS total FROM 用户资料", RecordsetType::Dynaset);
    EXPECT_FALSE(sum->updatable());
    EXPECT_EQ(sum->value("total").toDouble(), 100.0);

    auto fwd = db->openRecordset("SELECT * FROM 用户资料 WHERE 编号 = ?", RecordsetType::ForwardOnly, {"none"});
    EXPECT_EQ(fwd->recordCount(), 0);

    // A dynaset over a one-table SELECT can be edited row by row.
    auto dyn = db->openRecordset("SELECT * FROM 用户资料 WHERE 当前余额 > ? ORDER BY 编号", RecordsetType::Dynaset, {25});
    ASSERT_TRUE(dyn->updatable());
    EXPECT_EQ(dyn->recordCount(), 2);
    dyn->edit();
    dyn->setValue("当前余额", 1.5);
    dyn->update();
    EXPECT_DOUBLE_EQ(db->scalar("SELECT 当前余额 FROM 用户资料 WHERE 编号 = '3'").toDouble(), 1.5);
}

TEST_F(EngineTest, TransactionsRollBackAndNest)
{
    {
        Transaction tx(*db);
        addSubscriber("T1", "t");
        // leaves without commit
    }
    EXPECT_EQ(db->scalar("SELECT count(*) FROM 用户资料").toInt(), 0);
    db->beginTrans();
    addSubscriber("T2", "t");
    db->beginTrans();
    addSubscriber("T3", "t");
    db->rollback();
    db->commitTrans();
    EXPECT_EQ(db->scalar("SELECT group_concat(编号) FROM 用户资料").toString(), "T2");
    EXPECT_EQ(errorOf([&] { db->commitTrans(); }), ErrGeneral);
}

// Fills the file inside the open transaction until SQLite refuses with a full disk; returns the rows stored.
int fillUntilFull(Database &db, int &error)
{
    testsupport::limitFileGrowth(db, 4);
    const QString padding(400, QChar(u'满'));
    for (int i = 0; i < 1000; ++i) {
        try {
            db.execute("INSERT INTO 用户资料 (编号, 名称, 地址, 计费状态, 开通日期) VALUES (?, ?, ?, 1, ?)",
                { QStringLiteral("F%1").arg(i), QStringLiteral("满"), padding.left(35), QDate(2026, 1, 1) });
            db.execute("UPDATE 用户资料 SET 备注 = ? WHERE 编号 = ?", { padding, QStringLiteral("F%1").arg(i) });
        } catch (const EngineError &e) {
            error = e.number();
            return i;
        }
    }
    return -1;
}

TEST_F(EngineTest, TransactionEndedBySqliteIsLostAndOnlyRollsBack)
{
    addSubscriber("K1", "kept");
    for (const int depth : { 1, 3 }) {
        SCOPED_TRACE(depth);
        for (int i = 0; i < depth; ++i)
            db->beginTrans();
        int error = 0;
        ASSERT_GT(fillUntilFull(*db, error), 0);
        EXPECT_EQ(error, ErrDiskFull);
        EXPECT_TRUE(db->transactionLost());
        EXPECT_EQ(db->transactionDepth(), depth);
        // Nothing may go on in autocommit behind the caller's back.
        EXPECT_EQ(errorOf([&] { addSubscriber("X1", "x"); }), ErrTransactionLost);
        EXPECT_EQ(errorOf([&] { db->scalar("SELECT count(*) FROM 用户资料"); }), ErrTransactionLost);
        EXPECT_EQ(errorOf([&] { db->openRecordset("用户资料"); }), ErrTransactionLost);
        EXPECT_EQ(errorOf([&] { db->beginTrans(); }), ErrTransactionLost);
        EXPECT_EQ(errorOf([&] { db->commitTrans(); }), ErrTransactionLost);
        EXPECT_EQ(db->transactionDepth(), depth);
        for (int i = depth; i > 0; --i) {
            EXPECT_EQ(errorOf([&] { db->rollback(); }), 0);
            EXPECT_EQ(db->transactionDepth(), i - 1);
        }
        EXPECT_FALSE(db->transactionLost());
        EXPECT_EQ(db->scalar("SELECT group_concat(编号) FROM 用户资料").toString(), "K1");
        db->scalar("PRAGMA max_page_count = 1000000");
        // The next transaction is a real one again, not a savepoint of the lost one.
        db->beginTrans();
        EXPECT_FALSE(sqlite3_get_autocommit(db->connection()->db));
        addSubscriber("T1", "t");
        db->rollback();
        EXPECT_EQ(db->scalar("SELECT count(*) FROM 用户资料").toInt(), 1);
    }
}

TEST_F(EngineTest, RollbackThatFailsStillLowersTheDepth)
{
    db->beginTrans();
    db->beginTrans();
    addSubscriber("T1", "t");
    // The transaction ends underneath the engine, as SQLite's own rollback would end it.
    sqlite3_exec(db->connection()->db, "ROLLBACK", nullptr, nullptr, nullptr);
    EXPECT_NE(errorOf([&] { db->rollback(); }), 0);
    EXPECT_EQ(db->transactionDepth(), 1);
    EXPECT_TRUE(db->transactionLost());
    EXPECT_EQ(errorOf([&] { db->rollback(); }), 0);
    EXPECT_EQ(db->transactionDepth(), 0);
    {
        Transaction tx(*db);
        addSubscriber("T2", "t");
        tx.commit();
    }
    EXPECT_EQ(db->scalar("SELECT group_concat(编号) FROM 用户资料").toString(), "T2");
}

TEST_F(EngineTest, SqliteFailuresAreDescribedInChinese)
{
    const struct
    {
        int rc;
        int number;
    } cases[] = {
        { SQLITE_FULL, ErrDiskFull },
        { SQLITE_IOERR_WRITE, ErrDiskIo },
        { SQLITE_CORRUPT, ErrCorrupt },
        { SQLITE_NOTADB, ErrBadPassword },
        { SQLITE_BUSY, ErrLocked },
        { SQLITE_LOCKED, ErrLocked },
        { SQLITE_READONLY, ErrReadOnly },
        { SQLITE_CANTOPEN, ErrFileNotFound },
        { SQLITE_CONSTRAINT_UNIQUE, ErrDuplicateKey },
        { SQLITE_CONSTRAINT_NOTNULL, ErrNullValue },
        { SQLITE_CONSTRAINT_CHECK, ErrConstraint },
        { SQLITE_NOMEM, ErrOutOfMemory },
        { SQLITE_INTERRUPT, ErrInterrupted },
        { SQLITE_ERROR, ErrSyntax },
        { SQLITE_MISMATCH, ErrGeneral },
    };
    const QRegularExpression latin("[A-Za-z]");
    for (const auto &c : cases) {
        try {
            raiseSqlite(db->connection()->db, c.rc);
        } catch (const EngineError &e) {
            EXPECT_EQ(e.number(), c.number) << c.rc;
            EXPECT_FALSE(e.description().contains(latin)) << e.description().toStdString();
        }
    }
    // Statements that fail carry none of their SQL text into the message.
    for (const char *sql : { "SELEC 编号 FROM 用户资料", "-- only a remark" }) {
        try {
            db->execute(sql);
            ADD_FAILURE() << sql;
        } catch (const EngineError &e) {
            EXPECT_EQ(e.number(), ErrSyntax) << sql;
            EXPECT_FALSE(e.description().contains(latin)) << e.description().toStdString();
        }
    }
    // A real full disk outside a transaction says so in Chinese, with nothing of SQLite's English.
    testsupport::limitFileGrowth(*db, 0);
    try {
        db->execute("INSERT INTO 用户资料 (编号, 名称, 备注, 计费状态, 开通日期) VALUES ('Z', 'z', ?, 1, '2026-01-01')",
            { QString(4000, QChar(u'满')) });
        ADD_FAILURE() << "the insert should not fit";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.number(), ErrDiskFull);
        EXPECT_FALSE(e.description().contains(latin)) << e.description().toStdString();
    }
}

TEST_F(EngineTest, SchemaWalkQueriesAndTextField)
{
    EXPECT_TRUE(db->tableNames().contains("用户资料"));
    EXPECT_FALSE(db->tableNames().filter("sqlite_").size());
    const auto idx = db->indexes("用户资料");
    ASSERT_FALSE(idx.isEmpty());
    EXPECT_EQ(idx.first().name.isEmpty(), false);
    bool uniqueNumber = false;
    for (const auto &i : idx)
        uniqueNumber |= i.name == "编号" && i.unique && i.fields == QStringList{"编号"};
    EXPECT_TRUE(uniqueNumber);

    db->appendTextField("区域", "说明", 35);
    FieldInfo added;
    for (const auto &f : db->fields("区域"))
        if (f.name == "说明")
            added = f;
    EXPECT_EQ(added.type, dbText);
    EXPECT_EQ(added.size, 35);
    db->execute("INSERT INTO 区域 (区域, 说明) VALUES ('东区', '')");
    EXPECT_EQ(db->scalar("SELECT 说明 FROM 区域").toString(), "");

    db->createQueryDef("东区用户", "SELECT * FROM 区域 WHERE 区域 = '东区'");
    EXPECT_EQ(db->queryNames(), QStringList{"东区用户"});
    EXPECT_TRUE(db->querySql("东区用户").startsWith("SELECT"));
    EXPECT_EQ(db->openRecordset("东区用户")->recordCount(), 1);
    EXPECT_EQ(errorOf([&] { db->createQueryDef("东区用户", "SELECT 1"); }), ErrGeneral);
    db->deleteQueryDef("东区用户");
    EXPECT_TRUE(db->queryNames().isEmpty());
    EXPECT_EQ(errorOf([&] { db->openRecordset("东区用户"); }), ErrTableNotFound);
}

TEST_F(EngineTest, CompactionMakesAnEncryptedCopyWithTheSameRows)
{
    for (int i = 0; i < 50; ++i)
        addSubscriber(QString::number(i), "名" + QString::number(i), i);
    db->createQueryDef("q", "SELECT 编号 FROM 用户资料");
    const QString target = testsupport::newTempDir() + "/copy.dat";
    db->compactTo(target);
    EXPECT_EQ(errorOf([&] { db->compactTo(target); }), ErrTargetExists);
    EXPECT_EQ(errorOf([&] { Database::open(target, "wrong"); }), ErrBadPassword);
    auto copy = Database::open(target, databasePassword());
    EXPECT_EQ(copy->scalar("SELECT count(*) FROM 用户资料").toInt(), 50);
    EXPECT_EQ(copy->scalar("SELECT sum(当前余额) FROM 用户资料").toDouble(), 1225.0);
    EXPECT_EQ(copy->queryNames(), QStringList{"q"});
    EXPECT_TRUE(copy->integrityCheck().isEmpty());
    EXPECT_EQ(copy->indexes("用户资料").size(), db->indexes("用户资料").size());
}

TEST_F(EngineTest, IntegrityCheckReportsDamage)
{
    for (int i = 0; i < 300; ++i)
        addSubscriber(QString::number(i), QString(40, QChar(0x4E00 + i)), i);
    db->close();
    EXPECT_TRUE(Database::check(path, databasePassword()).isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_GT(f.size(), 4096 * 4);
    f.seek(4096 * 3 + 100);
    f.write(QByteArray(64, '\x5a'));
    f.close();
    EXPECT_FALSE(Database::check(path, databasePassword()).isEmpty());
}

// A statement still being read is never reset or finalized by another use of the same SQL or by the cache.
TEST_F(EngineTest, NestedAndManyStatementsStayIndependent)
{
    for (int i = 0; i < 3; ++i)
        addSubscriber(QString::number(i), "n");
    auto outer = db->openRecordset("用户资料");
    QStringList seen;
    for (; !outer->eof(); outer->moveNext()) {
        seen << outer->value("编号").toString();
        for (int k = 0; k < 250; ++k) // more distinct texts than the cache keeps
            db->scalar(QStringLiteral("SELECT %1").arg(k));
        auto inner = db->openRecordset("用户资料");
        inner->moveLast();
    }
    EXPECT_EQ(seen, QStringList({"0", "1", "2"}));
}

TEST_F(EngineTest, ClosedObjectsRaise3420)
{
    auto rs = db->openRecordset("SysUser");
    db->close();
    EXPECT_EQ(errorOf([&] { rs->moveNext(); rs->value(0); }), ErrObjectInvalid);
    EXPECT_EQ(errorOf([&] { db->execute("SELECT 1"); }), ErrObjectInvalid);
}

// Two workstations raising one balance from its stored value lose nothing.
TEST_F(EngineTest, TwoConnectionsWritingTheSameFileLoseNoUpdate)
{
    addSubscriber("S", "共享", 0);
    db->close();
    auto worker = [this](int n) {
        auto own = Database::open(path, databasePassword());
        for (int i = 0; i < n; ++i) {
            Transaction tx(*own);
            own->execute("UPDATE 用户资料 SET 当前余额 = 当前余额 + 1 WHERE 编号 = ?", {"S"});
            tx.commit();
        }
    };
    std::thread a(worker, 100);
    std::thread b(worker, 100);
    a.join();
    b.join();
    auto check = Database::open(path, databasePassword());
    EXPECT_EQ(check->scalar("SELECT 当前余额 FROM 用户资料 WHERE 编号 = 'S'").toDouble(), 200.0);
}

TEST_F(EngineTest, ExclusiveOpenKeepsOthersOut)
{
    db->close();
    setBusyTimeout(300);
    auto excl = Database::open(path, databasePassword(), OpenMode::Exclusive);
    EXPECT_EQ(errorOf([&] {
                  auto other = Database::open(path, databasePassword());
                  other->execute("UPDATE System SET liushuihao = 1");
              }),
              ErrLocked);
    excl->close();
    setBusyTimeout(30000);
    auto again = Database::open(path, databasePassword());
    EXPECT_EQ(again->execute("UPDATE System SET liushuihao = 1"), 1);
}

TEST_F(EngineTest, ReadOnlyOpenNeverWrites)
{
    db->close();
    auto ro = Database::open(path, databasePassword(), OpenMode::ReadOnly);
    EXPECT_EQ(errorOf([&] { ro->execute("UPDATE System SET liushuihao = 5"); }), ErrReadOnly);
    EXPECT_EQ(errorOf([&] { ro->openRecordset("System")->addNew(); }), ErrReadOnly);
}

} // namespace

// Whatever fails, the operator reads Chinese: a library's English text gives way to the description of its kind.
TEST(FailureText, EveryFailureReadsInChinese)
{
    struct Case
    {
        std::function<void()> fail;
        QString expected;
    };
    const QList<Case> cases = {
        { [] { throw EngineError(ErrDuplicateKey, QStringLiteral("编号重复")); }, QStringLiteral("编号重复") },
        { [] { throw std::bad_alloc(); }, describe(ErrOutOfMemory) },
        { [] { throw std::runtime_error("basic_string::_M_create"); }, describe(ErrGeneral) },
        { [] { throw std::runtime_error(""); }, describe(ErrGeneral) },
        { [] { throw std::runtime_error(QStringLiteral("打印机未准备好").toStdString()); },
            QStringLiteral("打印机未准备好") },
    };
    for (const Case &c : cases) {
        try {
            c.fail();
            ADD_FAILURE() << "nothing was thrown";
        } catch (const std::exception &e) {
            EXPECT_EQ(describe(e), c.expected);
        }
    }
}
