/*
 * Runs the data file maker as a separate process and judges it by what a caller sees: exit code,
 * the two output streams and the files left behind. Each run gets a fresh temporary folder as its
 * working directory, so a relative name lands there and a stray file shows up in the listing.
 */
#include "TestSupport.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

struct MakeDataRun
{
    int exitCode;
    QString out;
    QString err;
};

MakeDataRun runMakeData(const QString &folder, const QStringList &args)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // The macro has to be a string literal, because QStringLiteral puts a prefix on it at compile
    // time.
    p.start(QStringLiteral(OSTRIVAN_MAKEDATA), args);
    p.waitForFinished(60000);
    return { p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
        QString::fromLocal8Bit(p.readAllStandardError()) };
}

} // namespace

// An option is never taken for the name of the file to write.
TEST(MakeDataCommand, OptionsAreNotFileNames)
{
    struct Case
    {
        QStringList args;
        int exitCode;
        bool usageOnStdout;
    };
    // Asking for help succeeds with the usage on stdout; a misspelt option, an unknown one or no
    // argument exits with 2 and puts it on stderr.
    const QList<Case> cases = {
        { { QStringLiteral("--help") }, 0, true },
        { { QStringLiteral("-h") }, 0, true },
        { { QStringLiteral("--legasy") }, 2, false },
        { { QStringLiteral("-o"), QStringLiteral("x.dat") }, 2, false },
        { {}, 2, false },
    };
    for (const Case &c : cases) {
        const QString folder = testsupport::newTempDir();
        const MakeDataRun run = runMakeData(folder, c.args);
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE((c.usageOnStdout ? run.out : run.err).contains(QStringLiteral("usage: kardu-makedata")));
        // Hidden entries are listed too, so a file whose name begins with a dot would also fail
        // the check.
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    }
}

TEST(MakeDataCommand, WritesTheNamedFile)
{
    const QString folder = testsupport::newTempDir();
    const MakeDataRun run = runMakeData(folder, { QStringLiteral("kardu.dat") });
    EXPECT_EQ(run.exitCode, 0);
    // QFileInfo gives size 0 for a missing file, so this one check covers both existence and
    // content.
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("kardu.dat"))).size() > 0);
}
