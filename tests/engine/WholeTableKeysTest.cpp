#include "TestSupport.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A table recordset reads its keys only when a move needs them; until then an exact seek is one index lookup. Both
// ways must give the same rows, positions and moves.
class WholeTableKeysTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = Database::open(testsupport::makeTestDataFile(), databasePassword());
        // Stored out of number order, so that the index order differs from the row order.
        for (const char *n : { "C3", "A1", "E5", "B2", "D4" })
            db->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称) VALUES (?, ?)"),
                { QString::fromLatin1(n), QStringLiteral("用户") + QString::fromLatin1(n) });
        rs = db->openRecordset(QStringLiteral("用户资料"), RecordsetType::Table);
        rs->setIndex(QStringLiteral("编号"));
    }
    QString number() const { return rs->value(QStringLiteral("编号")).toString(); }

    std::shared_ptr<Database> db;
    std::shared_ptr<Recordset> rs;
};

TEST_F(WholeTableKeysTest, SeekBeforeAndAfterTheKeysAreReadAgree)
{
    EXPECT_FALSE(rs->eof());
    EXPECT_EQ(number(), "A1") << "the first in index order is current at once";
    for (bool keysRead : { false, true }) {
        if (keysRead) {
            EXPECT_EQ(rs->recordCount(), 5);
        }
        rs->seek(QStringLiteral("="), { QStringLiteral("c3") });
        ASSERT_FALSE(rs->noMatch());
        EXPECT_EQ(number(), "C3");
        EXPECT_EQ(rs->absolutePosition(), 2);
        rs->moveNext();
        EXPECT_EQ(number(), "D4");
        rs->movePrevious();
        rs->movePrevious();
        EXPECT_EQ(number(), "B2");
        rs->seek(QStringLiteral("="), { QStringLiteral("Z9") });
        EXPECT_TRUE(rs->noMatch());
    }
}

TEST_F(WholeTableKeysTest, RowsAddedAndDeletedBeforeTheKeysAreReadAreCounted)
{
    rs->seek(QStringLiteral("="), { QStringLiteral("E5") });
    rs->addNew();
    rs->setValue(QStringLiteral("编号"), QStringLiteral("B3"));
    rs->update();
    EXPECT_EQ(number(), "E5") << "adding keeps the current row";
    rs->edit();
    rs->setValue(QStringLiteral("名称"), QStringLiteral("改名"));
    rs->update();
    rs->seek(QStringLiteral("="), { QStringLiteral("A1") });
    rs->deleteRecord();
    rs->moveNext();
    EXPECT_EQ(number(), "B2");
    EXPECT_EQ(rs->recordCount(), 5);
    rs->moveNext();
    EXPECT_EQ(number(), "B3");
    rs->moveLast();
    EXPECT_EQ(rs->value(QStringLiteral("名称")).toString(), "改名");

    auto empty = db->openRecordset(QStringLiteral("工程申请"), RecordsetType::Table);
    EXPECT_TRUE(empty->bof() && empty->eof());
    EXPECT_EQ(empty->recordCount(), 0);
}

} // namespace

namespace {

// An edit starts from the row as it is: a change made since it was read, by another statement of this workstation
// inside the same transaction or by another workstation before it, is never overwritten with what was read.
TEST_F(WholeTableKeysTest, AnEditStartsFromTheRowAsItIsNow)
{
    auto billed = db->openRecordset(QStringLiteral("SELECT 名称, 当前余额 FROM 用户资料 WHERE 编号 = ?"),
        RecordsetType::Dynaset, { QStringLiteral("C3") });
    {
        Transaction tx(*db);
        EXPECT_EQ(billed->value(0).toString(), "用户C3");
        db->execute(QStringLiteral("UPDATE 用户资料 SET 名称 = '甲' WHERE 编号 = 'C3'"));
        billed->edit();
        EXPECT_EQ(billed->value(0).toString(), "甲");
        billed->setValue(1, 5);
        billed->update();
        tx.commit();
    }
    EXPECT_EQ(billed->value(0).toString(), "甲");
    auto other = Database::open(db->path(), databasePassword());
    other->execute(QStringLiteral("UPDATE 用户资料 SET 名称 = '乙' WHERE 编号 = 'C3'"));
    {
        Transaction tx(*db);
        billed->edit();
        EXPECT_EQ(billed->value(0).toString(), "乙");
        billed->setValue(1, 6);
        billed->update();
        tx.commit();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 名称 FROM 用户资料 WHERE 编号 = 'C3'")).toString(), "乙");
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 当前余额 FROM 用户资料 WHERE 编号 = 'C3'")).toDouble(), 6.0);
}

} // namespace

namespace {

// A whole table in stored order reads its keys a part at a time as the moves go: a walk, a jump back and an
// addition meet every row once, in order, whichever part their keys are in; rows another workstation deletes are
// passed over and a row it adds after the first move waits for the next open.
TEST(WholeTableInStoredOrder, MovesOverKeysReadInParts)
{
    auto db = Database::open(testsupport::makeTestDataFile(), databasePassword());
    const int rows = 1500;
    {
        Transaction tx(*db);
        for (int i = 1; i <= rows; ++i)
            db->execute(QStringLiteral("INSERT INTO 用户资料 (编号) VALUES (?)"),
                { QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')) });
        tx.commit();
    }
    auto rs = db->openRecordset(QStringLiteral("用户资料"), RecordsetType::Dynaset);
    const auto number = [&] { return rs->value(QStringLiteral("编号")).toString(); };
    rs->moveNext();
    EXPECT_EQ(rs->absolutePosition(), 1);
    {
        // The other workstation, in a process of its own, deletes three rows and adds one.
        testsupport::SecondProcess other(
            QStringLiteral("ChangeSubscribers"), { { QStringLiteral("KARDU_CHANGE_FILE"), db->path() } });
        ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();
        ASSERT_EQ(other.finish(), 0) << other.output().toStdString();
    }

    QStringList seen { QStringLiteral("N0001") };
    for (; !rs->eof(); rs->moveNext()) {
        ASSERT_EQ(rs->absolutePosition(), seen.size());
        seen << number();
    }
    ASSERT_EQ(seen.size(), rows - 3);
    EXPECT_EQ(seen[99], "N0101");
    EXPECT_EQ(seen.last(), "N1500");
    EXPECT_EQ(rs->recordCount(), rows - 3);
    rs->setAbsolutePosition(200);
    EXPECT_EQ(number(), "N0202");

    auto fresh = db->openRecordset(QStringLiteral("用户资料"), RecordsetType::Dynaset);
    fresh->moveNext();
    fresh->addNew();
    fresh->setValue(QStringLiteral("编号"), QStringLiteral("Z2"));
    fresh->update();
    EXPECT_EQ(fresh->value(QStringLiteral("编号")).toString(), "N0002") << "adding keeps the current row";
    EXPECT_EQ(fresh->recordCount(), rows - 3 + 2);
    fresh->moveLast();
    EXPECT_EQ(fresh->value(QStringLiteral("编号")).toString(), "Z2");
    fresh->movePrevious();
    EXPECT_EQ(fresh->value(QStringLiteral("编号")).toString(), "Z1");
}

// The other workstation of the test above.
TEST(ChildProcess, ChangeSubscribers)
{
    const QString path = qEnvironmentVariable("KARDU_CHANGE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of the test above";
    auto db = Database::open(path, databasePassword());
    for (const char *n : { "N0100", "N0900", "N1400" })
        db->execute(QStringLiteral("DELETE FROM 用户资料 WHERE 编号 = ?"), { QString::fromLatin1(n) });
    db->execute(QStringLiteral("INSERT INTO 用户资料 (编号) VALUES ('Z1')"));
    testsupport::readyAndWait();
    db->close();
}

} // namespace
