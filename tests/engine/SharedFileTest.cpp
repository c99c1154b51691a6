#include "TestSupport.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Two workstations on one data file: A keeps a standing recordset while B deletes and adds rows.
class SharedFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = testsupport::makeTestDataFile();
        a = Database::open(path, databasePassword());
        b = Database::open(path, databasePassword());
        for (const char *name : { "甲", "乙", "丙", "丁" })
            b->execute("INSERT INTO SysUser (Name, PWD) VALUES (?, 'x')", { QString::fromUtf8(name) });
    }
    QStringList walk(Recordset &rs)
    {
        QStringList names;
        rs.moveFirst();
        while (!rs.eof()) {
            names << rs.value("Name").toString();
            rs.moveNext();
        }
        return names;
    }
    QString path;
    std::shared_ptr<Database> a, b;
};

TEST_F(SharedFileTest, WalksSkipRowsDeletedByAnotherWorkstation)
{
    auto rs = a->openRecordset("SysUser");
    b->execute("DELETE FROM SysUser WHERE Name IN ('乙', '丁')");
    EXPECT_EQ(walk(*rs), QStringList({ "管理员", "甲", "丙" }));

    // Backwards, from the end, and to a position: every move lands on a row that is there.
    b->execute("DELETE FROM SysUser WHERE Name = '丙'");
    rs->moveLast();
    EXPECT_EQ(rs->value("Name").toString(), "甲");
    rs->movePrevious();
    EXPECT_EQ(rs->value("Name").toString(), "管理员");
    rs->movePrevious();
    EXPECT_TRUE(rs->bof());

    b->execute("DELETE FROM SysUser");
    rs->moveFirst(); // every row gone: the recordset is simply empty
    EXPECT_TRUE(rs->eof());
    EXPECT_TRUE(rs->bof());
    EXPECT_EQ(rs->recordCount(), 0);
}

TEST_F(SharedFileTest, AKeyTheFileGivesAgainIsHeldOnce)
{
    auto rs = a->openRecordset("SysUser");
    // The last row deleted elsewhere: the file hands its key to the next new row.
    b->execute("DELETE FROM SysUser WHERE Name = '丁'");
    rs->addNew();
    rs->setValue("Name", "戊");
    rs->update();
    EXPECT_EQ(walk(*rs), QStringList({ "管理员", "甲", "乙", "丙", "戊" }));
    EXPECT_EQ(rs->recordCount(), 5);
}

TEST_F(SharedFileTest, FindingARowDeletedMeanwhileFindsNothing)
{
    auto rs = a->openRecordset("SysUser");
    b->execute("DELETE FROM SysUser WHERE Name = '乙'");
    rs->findFirst("Name", "乙");
    EXPECT_TRUE(rs->noMatch());
    rs->findFirst("Name", "丙");
    ASSERT_FALSE(rs->noMatch());
    b->execute("DELETE FROM SysUser WHERE Name = '丙'");
    EXPECT_THROW(rs->edit(), EngineError) << "an edit reads the row as it is now";
}

} // namespace
