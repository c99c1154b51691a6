// A copy that cannot read its source or write its target says why in the operator's language, naming the file or
// folder: the system's own texts (Qt's errorString) are English.
#include "TestSupport.h"
#include "core/FileCopy.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Each case breaks one end of the copy, and the expected text names the path at fault: the source
// for a missing file or a folder, the target when its folder is gone.
TEST(FileCopyFailure, SaysWhyInChineseAndLeavesNoTarget)
{
    const QString dir = testsupport::newTempDir();
    const QString source = dir + QStringLiteral("/源.dat");
    {
        // The inner scope closes the file, so all 4096 bytes are on disk before copyFile reads it.
        // With a good source, the targetFolderGone case can fail on the target alone.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QString folder = dir + QStringLiteral("/一个文件夹");
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case
    {
        const char *name;
        QString from;
        QString to;
        QString expected;
    };
    const Case cases[] = {
        { "sourceGone", dir + QStringLiteral("/没有.dat"), dir + QStringLiteral("/a.dat"),
            QStringLiteral("文件或文件夹已不存在：'%1'。").arg(QDir::toNativeSeparators(dir + QStringLiteral("/没有.dat"))) },
        { "targetFolderGone", source, dir + QStringLiteral("/没有/a.dat"),
            QStringLiteral("文件或文件夹已不存在：'%1'。")
                .arg(QDir::toNativeSeparators(dir + QStringLiteral("/没有/a.dat"))) },
        { "sourceIsAFolder", folder, dir + QStringLiteral("/b.dat"),
            QStringLiteral("'%1' 是一个文件夹。").arg(QDir::toNativeSeparators(folder)) },
    };
    for (const Case &c : cases) {
        // The trace puts the case's name beside a failed check, since all three share the same
        // lines.
        SCOPED_TRACE(c.name);
        const FileCopy::Outcome outcome = FileCopy::copyFile(c.from, c.to, QStringLiteral("数据备份"));
        EXPECT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error, c.expected) << outcome.error.toStdString();
        // A failed copy must not leave an empty or partial file under the target's name.
        EXPECT_FALSE(QFile::exists(c.to));
    }
}

} // namespace
