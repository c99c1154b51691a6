#include "TestSupport.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Presence.h"
#include "engine/Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(HotJournal, AReadOnlyOpenAsksForKarduFirstAndAReadWriteOpenRecovers)
{
    const QString crashed = testsupport::makeCrashedWriterFile();
    ASSERT_FALSE(crashed.isEmpty());
    try {
        Database::open(crashed, databasePassword(), OpenMode::ReadOnly);
        ADD_FAILURE() << "a read-only open cannot play the journal back";
    } catch (const EngineError &e) {
        EXPECT_EQ(e.number(), ErrReadOnly);
        EXPECT_TRUE(e.description().contains("须先用 kardu 打开一次")) << e.description().toStdString();
        EXPECT_FALSE(e.description().contains("readonly"));
    }
    EXPECT_TRUE(QFile::exists(crashed + "-journal")) << "the read-only open touched nothing";

    auto db = Database::open(crashed, databasePassword());
    EXPECT_EQ(db->scalar("SELECT count(*) FROM 用户资料").toInt(), 0) << "the half-written change is undone";
    EXPECT_TRUE(db->integrityCheck().isEmpty());
    db->close();
    EXPECT_FALSE(QFile::exists(crashed + "-journal"));
    EXPECT_EQ(
        testsupport::engineErrorOf([&] { Database::open(crashed, databasePassword(), OpenMode::ReadOnly)->close(); }),
        0);
}

TEST(ZeroLengthFile, IsRefusedByEveryOpenAndLeftEmpty)
{
    const QString empty = testsupport::makeEmptyFile();
    for (OpenMode mode : { OpenMode::Shared, OpenMode::Exclusive, OpenMode::ReadOnly })
        EXPECT_EQ(testsupport::engineErrorOf([&] { Database::open(empty, databasePassword(), mode); }), ErrBadPassword);
    EXPECT_FALSE(Database::check(empty, databasePassword()).isEmpty());
    const QString target = testsupport::newTempDir() + "/copy.dat";
    EXPECT_EQ(
        testsupport::engineErrorOf([&] { Database::compact(empty, target, databasePassword()); }), ErrBadPassword);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(QFileInfo(empty).size(), 0);
}

TEST(IntegrityCheck, ListsEachProblemInChineseOnItsOwnLine)
{
    const QString path = testsupport::makeTestDataFile();
    {
        auto db = Database::open(path, databasePassword());
        for (int i = 0; i < 300; ++i)
            db->execute("INSERT INTO 用户资料 (编号, 名称, 计费状态) VALUES (?, ?, 1)",
                { QString::number(i), QString(40, QChar(0x4E00 + i)) });
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(4096 * 3 + 100);
    f.write(QByteArray(64, '\x5a'));
    f.close();
    const QStringList problems = Database::check(path, databasePassword());
    ASSERT_GT(problems.size(), 15);
    for (const QString &p : problems) {
        EXPECT_FALSE(p.contains('\n'));
        EXPECT_FALSE(p.contains(QRegularExpression("[A-Za-z]{3,}"))) << p.toStdString();
    }
    EXPECT_TRUE(problems.contains("第 31 页未被使用"));
}

// A write behind another workstation's lock: the wait is told once it lasts, and its end too, whatever the end.
TEST_F(SharedFileTest, ALongLockWaitIsToldAndEnds)
{
    QList<bool> told;
    setLockWaitObserver([&](bool waiting) { told << waiting; });
    setLockWaitNotice(50);
    setBusyTimeout(300);
    auto waiting = Database::open(path, databasePassword());
    setBusyTimeout(30000);

    waiting->execute("UPDATE System SET liushuihao = 1");
    EXPECT_TRUE(told.isEmpty()) << "no wait, nothing told";

    a->beginTrans();
    a->execute("UPDATE System SET liushuihao = 2");
    EXPECT_EQ(testsupport::engineErrorOf([&] { waiting->execute("UPDATE System SET liushuihao = 3"); }), ErrLocked);
    EXPECT_EQ(told, QList<bool>({ true, false }));
    a->commitTrans();
    EXPECT_EQ(waiting->scalar("SELECT liushuihao FROM System").toInt(), 2)
        << "nothing of the timed-out write was stored";

    setLockWaitObserver({});
    setLockWaitNotice(1000);
}

// While a restore or compaction holds the file, another workstation's open waits for it and, when the hold outlasts
// the wait, fails with a reason instead of opening a file about to be replaced. Once released, the file opens.
TEST(ExclusiveUse, AnOpenElsewhereWaitsAndFailsWhileTheFileIsHeld)
{
    const QString path = testsupport::makeTestDataFile();
    const QList<std::pair<QString, QString>> env { { QStringLiteral("KARDU_OPEN_FILE"), path } };
    {
        ExclusiveUse hold(path, databasePassword());
        ASSERT_TRUE(hold.database());
        testsupport::SecondProcess other(QStringLiteral("OpenDataFile"), env);
        EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
        EXPECT_TRUE(other.output().contains(QStringLiteral("waiting\nwait over\nopened: %1").arg(ErrFileInUse)))
            << "the open waited, then failed: " << other.output().toStdString();
    }
    testsupport::SecondProcess other(QStringLiteral("OpenDataFile"), env);
    EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
    EXPECT_TRUE(other.output().contains(QStringLiteral("opened: 0"))) << other.output().toStdString();
    EXPECT_FALSE(other.output().contains(QStringLiteral("waiting"))) << "a free file is opened at once";

    // Released while the other workstation waits for it: the waiting open gets the file.
    auto hold = std::make_unique<ExclusiveUse>(path, databasePassword());
    QList<std::pair<QString, QString>> patient = env;
    patient.append({ QStringLiteral("KARDU_OPEN_WAIT_MS"), QStringLiteral("60000") });
    testsupport::SecondProcess waiting(QStringLiteral("OpenDataFile"), patient);
    ASSERT_TRUE(waiting.waitForOutput(QStringLiteral("waiting\n"))) << waiting.output().toStdString();
    hold.reset();
    EXPECT_EQ(waiting.finish(), 0) << waiting.output().toStdString();
    EXPECT_TRUE(waiting.output().contains(QStringLiteral("waiting\nwait over\nopened: 0")))
        << waiting.output().toStdString();
}

TEST(ChildProcess, OpenDataFile)
{
    const QString path = qEnvironmentVariable("KARDU_OPEN_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of the test above";
    const int waitMs = qEnvironmentVariableIntValue("KARDU_OPEN_WAIT_MS");
    setBusyTimeout(waitMs > 0 ? waitMs : 1000);
    // Says when the open starts to wait for the file and when that wait is over.
    setLockWaitNotice(20);
    setLockWaitObserver([](bool waiting) {
        std::puts(waiting ? "waiting" : "wait over");
        std::fflush(stdout);
    });
    const int error = testsupport::engineErrorOf([&] { Database::open(path, databasePassword())->close(); });
    std::printf("opened: %d\n", error);
    std::fflush(stdout);
}

// A workstation that opened the data file for reading only (it could not write it then) and is refused the file for
// itself once it may write it keeps its presence: a program that would replace the file is still refused while that
// workstation has it open.
TEST(ExclusiveUse, AReaderRefusedTheFileStillHasItOpen)
{
    // The reader owns the file (it is the test's own user without the right to pass over permissions), so that it
    // may open it up.
    const QString path = testsupport::makeTestDataFile();
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    {
        auto other = Database::open(path, databasePassword());
        testsupport::SecondProcess reader(QStringLiteral("ReaderRefusedTheFile"),
            { { QStringLiteral("KARDU_READER_FILE"), path } }, testsupport::giveUpRootRights);
        ASSERT_TRUE(reader.waitUntilReady()) << reader.output().toStdString();
        other->close();
        EXPECT_EQ(testsupport::engineErrorOf([&] { ExclusiveUse hold(path, databasePassword()); }), ErrFileInUse)
            << "the file was given away while the reader has it open";
        EXPECT_EQ(reader.finish(), 0) << reader.output().toStdString();
    }
}

TEST(ChildProcess, ReaderRefusedTheFile)
{
    const QString path = qEnvironmentVariable("KARDU_READER_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the reader of the test above";
    auto db = Database::open(path, databasePassword());
    ASSERT_FALSE(db->readOnlyReason().isEmpty()) << "the file opened for writing";
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions(0x6644)));
    // The parent has the file open: the file is refused.
    EXPECT_EQ(testsupport::engineErrorOf([&] { ExclusiveUse hold(path, databasePassword()); }), ErrFileInUse);
    testsupport::readyAndWait();
    db->close();
}
