/*
 * Gives the tests temporary data files, scripted answers to dialogs and second processes. A second
 * process is this same executable run with a filter for one ChildProcess test. Its body prints a
 * ready line and blocks on its standard input; the parent waits for that line, does its own work
 * on the shared file, then writes a line back to release it. The file's path has to be passed
 * through the environment, because each process has a temporary folder of its own.
 */
#include "TestSupport.h"

#include "DataFileMaker.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Settings.h"
#include "engine/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sqlcipher/sqlite3.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

int runAllTests(int argc, char **argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("Ostrivan"));
    QCoreApplication::setOrganizationName(QStringLiteral("Ostrivan"));
    // Settings never touch the real user's store.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, tempFolder() + "/settings");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

QString tempFolder()
{
    // Created at the first call and removed with its contents when the program ends normally.
    static QTemporaryDir dir;
    return dir.path();
}

QString newTempDir()
{
    const QString path = tempFolder() + "/" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(path);
    return path;
}

QString makeTestDataFile(bool legacy, const QString &fileName)
{
    const QString path = newTempDir() + "/" + fileName;
    DataFileMaker::Options options;
    options.legacy = legacy;
    DataFileMaker::create(path, options);
    return path;
}

// An exception of another type passes through to the caller.
int engineErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const engine::EngineError &e) {
        return e.number();
    }
    return 0;
}

QString makeCrashedWriterFile()
{
    const QString live = makeTestDataFile();
    const QString crashed = newTempDir() + "/kardu.dat";
    auto writer = engine::Database::open(live, databasePassword());
    writer->execute("PRAGMA cache_size = 5"); // too small for the change: pages reach the file before the commit
    writer->beginTrans();
    for (int i = 0; i < 2000; ++i)
        writer->execute("INSERT INTO 用户资料 (编号, 名称, 计费状态) VALUES (?, ?, 1)",
            { QString::number(i), QString(30, QChar(0x4E00 + i % 500)) });
    // Both files are copied while the transaction is still open. The rollback then returns live to
    // its old size, so a copy no larger than live has caught none of the inserted pages and is
    // useless to the tests.
    const bool copied = QFile::copy(live, crashed) && QFile::copy(live + "-journal", crashed + "-journal");
    writer->rollback();
    // The copy holds part of the change, which only its journal can undo.
    if (!copied || QFileInfo(crashed).size() <= QFileInfo(live).size())
        return QString();
    return crashed;
}

QString makeEmptyFile()
{
    const QString path = newTempDir() + "/kardu.dat";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.close();
    return path;
}

// sDataPath keeps the new path even when opening fails.
bool openAsDataFile(const QString &path)
{
    sDataPath = path;
    return ModSql::OpenDataBase();
}

void clearSettings()
{
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "Ostrivan", "Ostrivan");
    s.clear();
    s.sync();
}

ScriptedSeams::ScriptedSeams()
{
    Seams::setHandler(this);
}

ScriptedSeams::~ScriptedSeams()
{
    // With two objects alive the later one holds the seams, so the earlier one must not remove it
    // when it goes. An earlier handler is not put back.
    if (Seams::handler() == this)
        Seams::setHandler(nullptr);
}

QStringList ScriptedSeams::prompts() const
{
    QStringList out;
    for (const auto &m : messages)
        out << m.prompt;
    return out;
}

// The request is recorded first, so prompts() shows it whichever way it is answered. While
// onMessage is set, the queue in answers is left untouched.
int ScriptedSeams::message(const Seams::MessageRequest &request)
{
    messages << request;
    if (onMessage)
        return onMessage(request);
    if (!answers.isEmpty())
        return answers.takeFirst();
    return Seams::DefaultAnswer(request);
}

bool ScriptedSeams::input(const Seams::InputRequest &request, QString *text)
{
    inputRequests << request;
    if (inputs.isEmpty())
        return false;
    // The queued text is handed over even when the entry says the dialog was cancelled; only an
    // empty queue leaves text as it was.
    const auto next = inputs.takeFirst();
    *text = next.second;
    return next.first;
}

QString ScriptedSeams::file(const Seams::FileRequest &request)
{
    fileRequests << request;
    if (request.selectedFilter && !fileTypes.isEmpty())
        *request.selectedFilter = fileTypes.takeFirst();
    return files.isEmpty() ? QString() : files.takeFirst();
}

void limitFileGrowth(engine::Database &db, int extraPages)
{
    // With 40 pages in the file and extraPages 2 the limit is 42, and a write that needs a 43rd
    // page fails as on a full disk.
    const int pages = db.scalar(QStringLiteral("PRAGMA page_count")).toInt();
    db.scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + extraPages));
}

} // namespace testsupport

namespace testsupport {

// Keeps QProcess out of the header; the destructor must therefore stay in this file, where the
// type is complete.
struct SecondProcess::Child
{
    QProcess process;
};

SecondProcess::SecondProcess(
    const QString &body, const QList<std::pair<QString, QString>> &env, const std::function<void()> &inChild)
    : m_child(std::make_unique<Child>())
{
    // Must be set before start(), since it runs in the child between fork and exec.
    if (inChild)
        m_child->process.setChildProcessModifier(inChild);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const auto &[name, value] : env)
        environment.insert(name, value);
    // Inserted after env, so a child never needs a screen, whatever the caller passes.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_child->process.setProcessEnvironment(environment);
    m_child->process.setProcessChannelMode(QProcess::MergedChannels);
    m_child->process.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=ChildProcess.") + body });
}

SecondProcess::~SecondProcess()
{
    // A test that stops early leaves its child blocked in readyAndWait(); killing it here keeps it
    // from outliving the test and holding the file.
    if (m_child->process.state() != QProcess::NotRunning) {
        m_child->process.kill();
        m_child->process.waitForFinished(10000);
    }
}

bool SecondProcess::waitUntilReady()
{
    return waitForOutput(QStringLiteral("child ready\n"));
}

// Searches all output gathered so far, not just what is new. After letGo(), waiting again for the
// ready line would succeed at once on the first one, so later steps need texts of their own.
bool SecondProcess::waitForOutput(const QString &text)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_output.contains(text) && clock.elapsed() < 60000) {
        if (m_child->process.state() == QProcess::NotRunning)
            break;
        m_child->process.waitForReadyRead(1000);
        m_output += QString::fromLocal8Bit(m_child->process.readAll());
    }
    // Fetches what the child wrote just before it ended, which the loop may have left unread.
    m_output += QString::fromLocal8Bit(m_child->process.readAll());
    return m_output.contains(text);
}

void SecondProcess::letGo()
{
    m_child->process.write("go\n");
    m_child->process.waitForBytesWritten(10000);
}

int SecondProcess::finish()
{
    m_child->process.write("go\n");
    // Closing the channel gives any further readyAndWait() in the body an end of file, so it
    // returns instead of blocking. A child still running after a minute is left to the destructor.
    m_child->process.closeWriteChannel();
    if (!m_child->process.waitForFinished(60000))
        return -1;
    m_output += QString::fromLocal8Bit(m_child->process.readAll());
    return m_child->process.exitStatus() == QProcess::NormalExit ? m_child->process.exitCode() : -1;
}

void readyAndWait()
{
    std::fputs("child ready\n", stdout);
    // The output is a pipe and so is buffered in blocks; without the flush the parent would not
    // see the line while the child waits.
    std::fflush(stdout);
    char line[16];
    std::fgets(line, sizeof line, stdin);
}

void holdForeignWriteTransaction(const QString &path, int value)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // The key comes first and the page size next, both before the first access to the file,
    // because SQLCipher needs them to decrypt page one. A failed ASSERT returns before
    // readyAndWait(), so the parent never sees the ready line.
    const QByteArray key = databasePassword().toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA cipher_page_size = 4096", nullptr, nullptr, nullptr), SQLITE_OK);
    // IMMEDIATE takes the write lock here and not at the first change.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const QByteArray update = QStringLiteral("UPDATE System SET liushuihao = %1").arg(value).toUtf8();
    ASSERT_EQ(sqlite3_exec(db, update.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    readyAndWait();
    EXPECT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

void holdWriteTransaction(const QString &path, int value)
{
    auto db = engine::Database::open(path, databasePassword());
    db->beginTrans();
    db->execute(QStringLiteral("UPDATE System SET liushuihao = ?"), { value });
    readyAndWait();
    // A commit that throws is recorded as a failure, and the file is still closed.
    EXPECT_NO_THROW(db->commitTrans());
    db->close();
}

qint64 endedProcessId()
{
    const pid_t child = ::fork();
    // _exit skips the exit handlers and static destructors, which in a forked copy could remove
    // the parent's temporary folder.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

std::function<void()> smallDiskAt(const QString &folder, qint64 bytes)
{
    // Both strings are built in the parent, as little is allowed between fork and exec; the lambda
    // keeps its own copies. For 65536 bytes the option reads "size=65536".
    const QByteArray mountPoint = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    return [mountPoint, options] {
        // Order matters: a new mount namespace, then every mount in it made private, so that the
        // tmpfs mounted last does not spread to the rest of the machine.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, options.constData()) != 0)
            ::_exit(kNoSmallDisk);
    };
}

void giveUpRootRights()
{
    if (::getuid() != 0)
        return;
    // Only the right to pass over a file's permissions goes: the child stays root, the owner of the test's files and
    // folders, and so still reaches the test program in a folder only its owner may enter. Taken out of the bounding
    // set, the right does not come back when the test program starts.
    if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0)
        ::_exit(99);
}

} // namespace testsupport
