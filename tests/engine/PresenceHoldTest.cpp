#include "TestSupport.h"
#include "core/Settings.h"
#include "engine/Database.h"
#include "engine/Presence.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace engine;

namespace {

// The byte of the data file on which every program that has the file open keeps a shared lock, and a program that
// replaces the file an exclusive one (in the page the engine keeps free for its own locks).
constexpr off_t kPresenceByte = 0x40000000 + 0x300;

// What another open file description of path learns of the presence byte: the type of a lock that would stand in
// the way of a lock of the given type (F_UNLCK: none).
short presenceLockAgainst(const QString &path, short type)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = kPresenceByte;
    fl.l_len = 1;
    const int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
    ::close(fd);
    return rc == 0 ? fl.l_type : -1;
}

// The engine's wait for locks, short for these tests, back to the program's own afterwards.
struct ShortWaits
{
    ShortWaits() { setBusyTimeout(300); }
    ~ShortWaits() { setBusyTimeout(30000); }
};

QList<std::pair<QString, QString>> fileEnv(const QString &path)
{
    return { { QStringLiteral("KARDU_PRESENCE_FILE"), path } };
}

// A workstation whose request for the file alone is refused because another program (one that keeps no presence)
// is writing still has the file open: its shared presence stays where another program sees it, not dropped and
// not left exclusive.
TEST(ExclusiveUse, ARefusalForAnotherWritersTransactionKeepsThisWorkstationsSharedPresence)
{
    ShortWaits waits;
    const QString path = testsupport::makeTestDataFile();
    auto mine = Database::open(path, databasePassword());
    ASSERT_EQ(presenceLockAgainst(path, F_WRLCK), F_RDLCK) << "an open file shows its shared presence";
    {
        testsupport::SecondProcess writer(QStringLiteral("ForeignWriteTransaction"), fileEnv(path));
        ASSERT_TRUE(writer.waitUntilReady()) << writer.output().toStdString();
        EXPECT_EQ(testsupport::engineErrorOf([&] { ExclusiveUse hold(path, databasePassword()); }), ErrFileInUse);
        EXPECT_EQ(presenceLockAgainst(path, F_WRLCK), F_RDLCK) << "the shared presence is gone";
        EXPECT_EQ(presenceLockAgainst(path, F_RDLCK), F_UNLCK) << "the file was left held for this workstation alone";
        EXPECT_EQ(writer.finish(), 0) << writer.output().toStdString();
    }
    // The writer is done; this workstation still has the file open, so another program may not replace it.
    testsupport::SecondProcess other(QStringLiteral("TakeFileForItself"), fileEnv(path));
    EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
    EXPECT_TRUE(other.output().contains(QStringLiteral("held: %1").arg(ErrFileInUse))) << other.output().toStdString();
    EXPECT_EQ(mine->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt(), 4545) << "the writer committed";
}

// A data file deleted or moved away under an open connection: the next read and write say the file was replaced,
// and so do they when a file comes back under the name afterwards, even the very file moved away.
TEST(ReplacedFile, AFileGoneFromUnderAConnectionIsRefusedEvenWhenOneComesBack)
{
    const struct
    {
        const char *name;
        bool deleted; // else moved away, and moved back afterwards
    } cases[] = { { "Moved", false }, { "Deleted", true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = testsupport::makeTestDataFile();
        const QString aside = QFileInfo(path).absolutePath() + QStringLiteral("/aside.dat");
        ASSERT_TRUE(QFile::copy(path, aside));
        auto db = Database::open(path, databasePassword());
        ASSERT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM SysUser")).toInt(), 1);
        if (c.deleted)
            ASSERT_TRUE(QFile::remove(path));
        else
            std::filesystem::rename(path.toStdString(), (path + QStringLiteral(".moved")).toStdString());

        const auto read = [&] { db->scalar(QStringLiteral("SELECT count(*) FROM SysUser")); };
        const auto write = [&] { db->execute(QStringLiteral("UPDATE System SET liushuihao = 7")); };
        EXPECT_EQ(testsupport::engineErrorOf(read), ErrFileReplaced);
        EXPECT_EQ(testsupport::engineErrorOf(write), ErrFileReplaced);

        // Back under the name: the moved file itself, or a copy in place of the deleted one.
        if (c.deleted)
            std::filesystem::rename(aside.toStdString(), path.toStdString());
        else
            std::filesystem::rename((path + QStringLiteral(".moved")).toStdString(), path.toStdString());
        EXPECT_EQ(testsupport::engineErrorOf(read), ErrFileReplaced);
        EXPECT_EQ(testsupport::engineErrorOf(write), ErrFileReplaced);
        db->close();
        auto fresh = Database::open(path, databasePassword(), OpenMode::ReadOnly);
        EXPECT_NE(fresh->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt(), 7) << "nothing was written";
    }
}

// An open that waited while a restore held the file checks, once it gets the presence, that the file it holds is
// still the one under the name: the restore put a new file in place meanwhile, and the open takes that one.
TEST(ExclusiveUse, AnOpenThatWaitedTakesTheFilePutInPlaceMeanwhile)
{
    const QString path = testsupport::makeTestDataFile();
    const QString restored = QFileInfo(path).absolutePath() + QStringLiteral("/restored.dat");
    ASSERT_TRUE(QFile::copy(path, restored));
    Database::open(restored, databasePassword())->execute(QStringLiteral("UPDATE System SET liushuihao = 8181"));

    auto hold = std::make_unique<ExclusiveUse>(path, databasePassword());
    ASSERT_TRUE(hold->database());
    testsupport::SecondProcess other(QStringLiteral("OpenAfterAWait"), fileEnv(path));
    // The other workstation has met the held file once and has the file open again, about to ask anew.
    ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();
    std::filesystem::rename(restored.toStdString(), path.toStdString());
    hold.reset();
    other.letGo();
    ASSERT_TRUE(other.waitForOutput(QStringLiteral("opened\n"))) << other.output().toStdString();
    EXPECT_TRUE(other.output().contains(QStringLiteral("serial: 8181"))) << other.output().toStdString();
    // Its presence is on the file under the name now: nobody may take that file for himself.
    EXPECT_EQ(testsupport::engineErrorOf([&] { ExclusiveUse again(path, databasePassword()); }), ErrFileInUse);
    EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
}

// A program that keeps no presence (the engine's command line) in the middle of a write transaction.
TEST(ChildProcess, ForeignWriteTransaction)
{
    const QString path = qEnvironmentVariable("KARDU_PRESENCE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    testsupport::holdForeignWriteTransaction(path, 4545);
}

// Another workstation asks for the file alone and says what it got (0: the file was its own).
TEST(ChildProcess, TakeFileForItself)
{
    const QString path = qEnvironmentVariable("KARDU_PRESENCE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    const int error = testsupport::engineErrorOf([&] { ExclusiveUse hold(path, databasePassword()); });
    std::printf("held: %d\n", error);
    std::fflush(stdout);
}

// Another workstation opens the file while it is held: after its first refused request, with the file open again,
// it waits for the parent; then it opens, says which file it read, and keeps it open until the parent lets go.
TEST(ChildProcess, OpenAfterAWait)
{
    const QString path = qEnvironmentVariable("KARDU_PRESENCE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    int attempts = 0;
    setPresenceAttemptHook([&attempts] {
        if (++attempts == 2)
            testsupport::readyAndWait();
    });
    setBusyTimeout(60000);
    std::shared_ptr<Database> db;
    const int error = testsupport::engineErrorOf([&] {
        db = Database::open(path, databasePassword());
        std::printf("serial: %d\n", db->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt());
    });
    setPresenceAttemptHook({});
    std::printf("error: %d\nopened\n", error);
    std::fflush(stdout);
    char line[16];
    std::fgets(line, sizeof line, stdin);
    ASSERT_EQ(error, 0);
}

} // namespace
