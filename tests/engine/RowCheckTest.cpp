#include "TestSupport.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <functional>
#include <gtest/gtest.h>

using namespace engine;

namespace {

// A recordset's write of a row read earlier, with another workstation (a process of its own) acting between the
// read and the write: it changes a field, deletes the row, or deletes it and adds another that takes its row id.
class RowCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = testsupport::makeTestDataFile();
        db = Database::open(path, databasePassword());
        db->execute("INSERT INTO 用户资料 (编号, 名称, 电话) VALUES ('0001', '甲', '111'), ('0002', '乙', '222')");
        key = db->scalar("SELECT rowid FROM 用户资料 WHERE 编号 = '0002'").toLongLong();
    }
    // The other workstation runs the statements (separated by ";") in one transaction and ends.
    void otherStationRuns(const QString &statements)
    {
        testsupport::SecondProcess station(QStringLiteral("RowStation"),
            { { QStringLiteral("KARDU_ROW_FILE"), path }, { QStringLiteral("KARDU_ROW_SQL"), statements } });
        ASSERT_EQ(station.finish(), 0) << station.output().toStdString();
    }
    // The rows of 用户资料 as stored: rowid, number, name, phone.
    QStringList stored()
    {
        QStringList out;
        auto rs
            = db->openRecordset("SELECT rowid, 编号, 名称, 电话 FROM 用户资料 ORDER BY rowid", RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                           rs->value(3).toString());
        return out;
    }
    std::shared_ptr<Recordset> onSecondRow(RowCheck check)
    {
        auto rs = db->openRecordset("SELECT * FROM 用户资料 ORDER BY rowid", RecordsetType::Dynaset);
        rs->setRowCheck(check);
        rs->findFirst("编号", "0002");
        EXPECT_EQ(rs->value("名称").toString(), "乙"); // the row as read, what a form shows
        return rs;
    }
    QString firstRow() const { return QStringLiteral("%1 0001 甲 111").arg(key - 1); }
    // The rows as stored when the other workstation left the second row as now ("" when it deleted it).
    QStringList storedWith(const QString &now) const
    {
        return now.isEmpty() ? QStringList { firstRow() } : QStringList { firstRow(), now };
    }
    QString line(const char *number, const char *name, const char *phone) const
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(key)
            .arg(QString::fromUtf8(number), QString::fromUtf8(name), QString::fromUtf8(phone));
    }

    QString path;
    std::shared_ptr<Database> db;
    qint64 key = 0;
};

struct OtherAct
{
    const char *name;
    const char *sql;
    const char *after; // the second row as the other workstation leaves it, "" when it is gone
};

// What the other workstation does between the read and the write.
const OtherAct kActs[] = {
    { "renames", "UPDATE 用户资料 SET 名称 = '乙乙' WHERE 编号 = '0002'", "0002 乙乙 222" },
    { "addsABlank", "UPDATE 用户资料 SET 电话 = '222 ' WHERE 编号 = '0002'", "0002 乙 222 " },
    { "renumbers", "UPDATE 用户资料 SET 编号 = '0002R' WHERE 编号 = '0002'", "0002R 乙 222" },
    // The newcomer takes the deleted row's id: the file hands out the highest id again.
    { "deletesAndAddsUnderTheSameNumber",
        "DELETE FROM 用户资料 WHERE 编号 = '0002'; INSERT INTO 用户资料 (编号, 名称, 电话) VALUES ('0002', '王五', "
        "'999')",
        "0002 王五 999" },
    { "deletes", "DELETE FROM 用户资料 WHERE 编号 = '0002'", "" },
};

QString afterOf(const OtherAct &act, qint64 key)
{
    return *act.after ? QStringLiteral("%1 %2").arg(key).arg(QString::fromUtf8(act.after)) : QString();
}

TEST_F(RowCheckTest, AnEditOfARowReadEarlierStoresNothingWhenTheRowChangedSinceTheRead)
{
    for (const OtherAct &act : kActs) {
        SCOPED_TRACE(act.name);
        SetUp();
        auto rs = onSecondRow(RowCheck::SinceRead);
        otherStationRuns(QString::fromUtf8(act.sql));
        const QString now = afterOf(act, key);

        EXPECT_EQ(testsupport::engineErrorOf([&] { rs->edit(); }), ErrRowChanged);
        EXPECT_EQ(rs->editMode(), dbEditNone);
        EXPECT_EQ(stored(), storedWith(now));
        if (now.isEmpty()) {
            // It knows the row is gone.
            EXPECT_EQ(testsupport::engineErrorOf([&] { rs->value("名称"); }), ErrRecordDeleted);
            continue;
        }
        // It holds the row as it is now, and an edit from there stores.
        EXPECT_EQ(QStringLiteral("%1 %2 %3 %4")
                      .arg(key)
                      .arg(rs->value("编号").toString(), rs->value("名称").toString(), rs->value("电话").toString()),
            now);
        rs->edit();
        rs->setValue("电话", "333");
        rs->update();
        EXPECT_EQ(db->scalar("SELECT 电话 FROM 用户资料 WHERE rowid = ?", { key }).toString(), "333");
    }
}

TEST_F(RowCheckTest, AnUpdateStoresNothingWhenTheRowChangedSinceTheEdit)
{
    for (const RowCheck check : { RowCheck::SinceEdit, RowCheck::SinceRead }) {
        for (const OtherAct &act : kActs) {
            SCOPED_TRACE(act.name);
            SetUp();
            auto rs = onSecondRow(check);
            rs->edit();
            rs->setValue("电话", "555");
            otherStationRuns(QString::fromUtf8(act.sql));
            const QString now = afterOf(act, key);
            const int error = testsupport::engineErrorOf([&] { rs->update(); });
            EXPECT_EQ(stored(), storedWith(now));
            if (now.isEmpty() && check == RowCheck::SinceEdit) {
                // The standing recordsets keep the error they always had for a row gone.
                EXPECT_EQ(error, ErrRecordDeleted);
                continue;
            }
            EXPECT_EQ(error, ErrRowChanged);
            EXPECT_EQ(rs->editMode(), dbEditNone);
            if (!now.isEmpty()) {
                EXPECT_EQ(rs->value("名称").toString(), now.section(' ', 2, 2));
            }
        }
    }
}

TEST_F(RowCheckTest, ADeleteOfARowReadEarlierDeletesNothingWhenTheRowChangedOrWentSinceTheRead)
{
    for (const OtherAct &act : kActs) {
        SCOPED_TRACE(act.name);
        SetUp();
        auto rs = onSecondRow(RowCheck::SinceRead);
        otherStationRuns(QString::fromUtf8(act.sql));
        const QString now = afterOf(act, key);
        EXPECT_EQ(testsupport::engineErrorOf([&] { rs->deleteRecord(); }), ErrRowChanged);
        EXPECT_EQ(stored(), storedWith(now));
    }
    // Unchanged since the read: deleted.
    SetUp();
    auto rs = onSecondRow(RowCheck::SinceRead);
    rs->deleteRecord();
    EXPECT_EQ(stored(), QStringList { firstRow() });
}

TEST_F(RowCheckTest, RowsUnchangedAreWrittenAndTheRowAsWrittenIsTheRowReadFromThen)
{
    auto rs = onSecondRow(RowCheck::SinceRead);
    // Another row changed elsewhere does not matter.
    otherStationRuns("UPDATE 用户资料 SET 名称 = '甲甲' WHERE 编号 = '0001'");
    rs->edit();
    rs->setValue("电话", "一");
    rs->update();
    // A second edit right after the first starts from what the first wrote, without a read between.
    rs->edit();
    rs->setValue("名称", "乙二");
    rs->update();
    EXPECT_EQ(stored().last(), line("0002", "乙二", "一"));
}

TEST_F(RowCheckTest, TheCheckInsideTheCallersTransactionUndoesOnlyItsOwnPart)
{
    auto rs = onSecondRow(RowCheck::SinceEdit);
    Transaction tx(*db);
    db->execute("INSERT INTO 用户资料 (编号, 名称) VALUES ('0003', '丙')");
    rs->edit();
    rs->setValue("电话", "777");
    // Written between the edit and the update, here on the same connection (no other workstation can write now).
    db->execute("UPDATE 用户资料 SET 名称 = '乙改' WHERE rowid = ?", { key });
    EXPECT_EQ(testsupport::engineErrorOf([&] { rs->update(); }), ErrRowChanged);
    EXPECT_EQ(db->transactionDepth(), 1);
    tx.commit();
    EXPECT_EQ(
        stored().mid(1), QStringList({ line("0002", "乙改", "222"), QStringLiteral("%1 0003 丙 ").arg(key + 1) }));
}

TEST_F(RowCheckTest, ReturnToTheRowReadComparesEveryFieldButThoseThatMayDiffer)
{
    struct Case
    {
        const char *name;
        const char *sql;
        bool holds;
    };
    const Case cases[] = {
        { "aFieldThatMayDiffer", "UPDATE 用户资料 SET 当前余额 = 90 WHERE 编号 = '0002'", true },
        { "anotherField", "UPDATE 用户资料 SET 电话 = '2' WHERE 编号 = '0002'", false },
        { "renumberedAndTheNumberGivenToAnother",
            "UPDATE 用户资料 SET 编号 = '0099' WHERE 编号 = '0002'; UPDATE 用户资料 SET 编号 = '0002' WHERE 编号 = "
            "'0001'",
            false },
        { "deletedAndReAdded",
            "DELETE FROM 用户资料 WHERE 编号 = '0002'; INSERT INTO 用户资料 (编号, 名称, 电话) VALUES ('0002', '乙', "
            "'222')",
            true },
        { "deletedAndAnotherAdded",
            "DELETE FROM 用户资料 WHERE 编号 = '0002'; INSERT INTO 用户资料 (编号, 名称, 电话) VALUES ('0002', '王五', "
            "'222')",
            false },
        { "deleted", "DELETE FROM 用户资料 WHERE 编号 = '0002'", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Read by one recordset, checked by another on the same table.
        auto reader = db->openRecordset("SELECT * FROM 用户资料 WHERE 编号 = ?", RecordsetType::Dynaset, { "0002" });
        const RowImage read = reader->rowAsRead();
        EXPECT_EQ(read.key, key);
        EXPECT_EQ(read.value("名称").toString(), "乙");
        otherStationRuns(QString::fromUtf8(c.sql));
        auto table = db->openRecordset("用户资料", RecordsetType::Table);
        const int error = testsupport::engineErrorOf([&] { table->returnTo(read, { "当前余额" }); });
        EXPECT_EQ(error, c.holds ? 0 : ErrRowChanged);
        if (c.holds) {
            EXPECT_EQ(table->value("编号").toString(), "0002");
        }
    }
}

// A row found again after another workstation changed it is the row as the file holds it now: the image taken
// right after the find, before a field is read, is that row, and a write checked against it stores.
TEST_F(RowCheckTest, ARowFoundAgainIsReadAsTheFileHoldsItNow)
{
    const struct
    {
        const char *name;
        std::function<void(Recordset &)> find;
    } finds[] = {
        { "findFirst", [](Recordset &rs) { rs.findFirst("编号", "0002"); } },
        { "seek",
            [](Recordset &rs) {
                rs.setIndex("编号");
                rs.seek("=", { "0002" });
            } },
    };
    for (const auto &f : finds) {
        SCOPED_TRACE(f.name);
        SetUp();
        auto rs = db->openRecordset("用户资料", RecordsetType::Table);
        rs->setRowCheck(RowCheck::SinceRead);
        f.find(*rs);
        ASSERT_EQ(rs->value("名称").toString(), "乙");
        otherStationRuns("UPDATE 用户资料 SET 名称 = '乙乙' WHERE 编号 = '0002'");

        f.find(*rs);
        const RowImage found = rs->rowAsRead();
        EXPECT_EQ(found.value("名称").toString(), "乙乙");
        EXPECT_EQ(rs->value("名称").toString(), "乙乙");
        rs->edit();
        rs->setValue("电话", "333");
        EXPECT_EQ(testsupport::engineErrorOf([&] { rs->update(); }), 0);
        auto table = db->openRecordset("用户资料", RecordsetType::Table);
        EXPECT_EQ(testsupport::engineErrorOf([&] { table->returnTo(found, { "电话" }); }), 0);
        EXPECT_EQ(stored().last(), line("0002", "乙乙", "333"));
    }
}

// The image of a row taken after the recordset wrote it holds what it wrote, whichever check it keeps.
TEST_F(RowCheckTest, AnImageTakenAfterAWriteHoldsWhatWasWritten)
{
    for (const RowCheck check : { RowCheck::SinceEdit, RowCheck::SinceRead }) {
        SetUp();
        auto rs = onSecondRow(check);
        rs->edit();
        rs->setValue("电话", "444");
        rs->update();
        const RowImage written = rs->rowAsRead();
        EXPECT_EQ(written.value("电话").toString(), "444");
        auto table = db->openRecordset("用户资料", RecordsetType::Table);
        EXPECT_EQ(testsupport::engineErrorOf([&] { table->returnTo(written); }), 0);
    }
}

// The other workstation of the tests above.
TEST(ChildProcess, RowStation)
{
    const QString path = qEnvironmentVariable("KARDU_ROW_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    auto db = Database::open(path, databasePassword());
    Transaction tx(*db);
    for (const QString &statement : qEnvironmentVariable("KARDU_ROW_SQL").split(';', Qt::SkipEmptyParts))
        ASSERT_NO_THROW(db->execute(statement)) << statement.toStdString();
    tx.commit();
    db->close();
}

} // namespace
