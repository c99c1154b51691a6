#include "desktop/ProgressWindow.h"

#include "TestSupport.h"
#include "core/FileCopy.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// A copy from a window shows its progress in a small window over it, named after the work and the file; its
// cancel button stops the copy at the next block, and nothing of the target stays.
TEST(ProgressWindowTest, TheCancelButtonStopsTheCopyAndNothingOfItStays)
{
    const QString folder = testsupport::newTempDir();
    const QString source = folder + QStringLiteral("/kardu.dat");
    const QString target = folder + QStringLiteral("/copy.tmp");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4 * 256 * 1024, 'x'));
    }
    QWidget owner;
    owner.show();
    ProgressWindow progress(&owner);
    QPointer<QProgressDialog> shown;
    QString title, label;
    int blocks = 0;
    FileCopy::setProgressHook([&](qint64, qint64) {
        if (++blocks == 1 && (shown = owner.findChild<QProgressDialog *>())) {
            title = shown->windowTitle();
            label = shown->labelText();
            shown->findChild<QPushButton *>()->click();
        }
        return true;
    });
    const FileCopy::Outcome outcome = FileCopy::copyFile(source, target, QStringLiteral("数据备份"), &progress);
    FileCopy::setProgressHook({});
    EXPECT_EQ(outcome.result, FileCopy::Result::Cancelled);
    EXPECT_EQ(blocks, 1);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(title, QStringLiteral("数据备份"));
    EXPECT_EQ(label, QStringLiteral("kardu.dat"));
    EXPECT_TRUE(!shown || !shown->isVisible()) << "the window goes with the copy";
}

// Work that cannot tell how far it is shows the hourglass until it ends, also when it ends early.
TEST(ProgressWindowTest, BusyWorkShowsTheHourglassUntilItEnds)
{
    ProgressWindow progress(nullptr);
    {
        ProgressDisplay::Busy busy(&progress);
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        busy.end();
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a message after the work is read without it";
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        ProgressWindow gone(nullptr);
        gone.busy(true);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "a display that goes takes its hourglass along";
}

} // namespace
