#include "BackupTestSupport.h"
#include "core/FileCopy.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace testsupport;
using namespace backuptest;

namespace {

// A temporary that host wrote beside target in a run of the program that has ended, as a program killed while it
// wrote leaves it.
QString leftoverOf(const QString &host, const QString &target, qint64 pid)
{
    FileCopy::setHostNameForTests(host);
    QString name = FileCopy::tempNameBeside(target);
    FileCopy::setHostNameForTests(QString());
    name.replace(QStringLiteral("-%1.").arg(QCoreApplication::applicationPid()), QStringLiteral("-%1.").arg(pid));
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    f.write("x");
    return name;
}

TEST(TemporaryNames, EveryHostNameGetsItsOwnMark)
{
    const QStringList hosts {
        QStringLiteral("pc-1"),
        QStringLiteral("pc.1"),
        QStringLiteral("pc_1"),
        QStringLiteral("pc 1"),
        QStringLiteral("pc1"),
        QStringLiteral("PC-1"),
        QStringLiteral("pc_2D1"), // how "pc-1" would read if the mark did not spell out underscores
        QStringLiteral("收费-1"),
        QStringLiteral("收费.1"),
        QStringLiteral("a").repeated(60) + QStringLiteral("-x"),
        QStringLiteral("a").repeated(60) + QStringLiteral(".x"),
        QStringLiteral("a").repeated(200) + QStringLiteral("1"),
        QStringLiteral("a").repeated(200) + QStringLiteral("2"),
    };
    static const QRegularExpression fileNameSafe(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    QSet<QString> marks;
    for (const QString &host : hosts) {
        const QString mark = FileCopy::tagOfHost(host);
        EXPECT_TRUE(fileNameSafe.match(mark).hasMatch()) << host.toStdString() << " -> " << mark.toStdString();
        EXPECT_FALSE(marks.contains(mark)) << host.toStdString() << " shares the mark " << mark.toStdString();
        marks.insert(mark);
    }
    EXPECT_EQ(FileCopy::tagOfHost(QStringLiteral("kardu01")), QStringLiteral("kardu01")) << "a plain name stays";
}

// Two workstations whose host names differ only in punctuation share a folder: the start-up clean-up of one never
// takes the other's temporary for its own.
TEST(TemporaryNames, TheCleanUpLeavesTheTemporaryOfAHostDifferingOnlyInPunctuation)
{
    const QString target = newTempDir() + QStringLiteral("/sfBackUp.dat");
    const qint64 ended = testsupport::endedProcessId();
    const QString own = leftoverOf(QStringLiteral("pc-1"), target, ended);
    QStringList others;
    for (const QString &host : { QStringLiteral("pc.1"), QStringLiteral("pc_1"), QStringLiteral("PC-1") })
        others << leftoverOf(host, target, ended);

    FileCopy::setHostNameForTests(QStringLiteral("pc-1"));
    const QStringList removed = FileCopy::removeLeftoverTemporaries(target);
    FileCopy::setHostNameForTests(QString());
    EXPECT_EQ(removed, QStringList { own });
    for (const QString &other : others)
        EXPECT_TRUE(QFileInfo::exists(other)) << other.toStdString();
}

// A data file's name holding *, ? or [, or spelt in other letters, names that file alone: the clean-up of its
// temporaries leaves those of every other file.
TEST(TemporaryNames, TheCleanUpMatchesTheDataFilesNameLiterally)
{
    const qint64 ended = testsupport::endedProcessId();
    const struct
    {
        const char *name;
        QString dataFile, otherFile;
        QString filler; // put before the mark, so that a pattern match would read the other name's mark as ours
    } cases[] = {
        { "Star", QStringLiteral("a*.dat"), QStringLiteral("ab.dat"), QString() },
        { "Question", QStringLiteral("a?.dat"), QStringLiteral("ab.dat"), QString() },
        { "Bracket", QStringLiteral("a[b].dat"), QStringLiteral("ab.dat"), QStringLiteral("xy") },
        { "LetterCase", QStringLiteral("KARDU.DAT"), QStringLiteral("kardu.dat"), QString() },
    };
    for (const auto &c : cases) {
        const QString folder = newTempDir();
        const QString own = leftoverOf(QString(), folder + '/' + c.dataFile, ended);
        QString other = leftoverOf(QString(), folder + '/' + c.otherFile, ended);
        if (!c.filler.isEmpty()) {
            const QString renamed = folder + QStringLiteral("/~") + c.otherFile + QLatin1Char('.') + c.filler
                + QFileInfo(other).fileName().mid(c.otherFile.size() + 2);
            ASSERT_TRUE(QFile::rename(other, renamed));
            other = renamed;
        }
        EXPECT_EQ(FileCopy::removeLeftoverTemporaries(folder + '/' + c.dataFile), QStringList { own }) << c.name;
        EXPECT_TRUE(QFileInfo::exists(other)) << c.name << " " << other.toStdString();
    }
}

} // namespace
