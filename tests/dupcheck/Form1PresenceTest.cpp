#include "DorvaneFixture.h"
#include "TestSupport.h"
#include "engine/Presence.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

using namespace dorvanetest;

// While the checker has a data file open, nobody replaces it under it: a restore or compaction elsewhere is
// refused until the checker lets go.
TEST_F(DorvaneTest, AFileOpenInTheCheckerCannotBeTakenForAReplacement)
{
    const QString path = testsupport::makeTestDataFile();
    testsupport::SecondProcess checker(QStringLiteral("DorvaneHoldsFile"),
        { { QStringLiteral("KARDU_DORVANE_FILE"), path },
            { QStringLiteral("KARDU_DORVANE_PASSWORD"), deliveredPassword() } });
    ASSERT_TRUE(checker.waitUntilReady()) << checker.output().toStdString();
    EXPECT_EQ(testsupport::engineErrorOf([&] { engine::ExclusiveUse hold(path, deliveredPassword()); }),
        engine::ErrFileInUse);
    EXPECT_EQ(checker.finish(), 0) << checker.output().toStdString();
    EXPECT_EQ(testsupport::engineErrorOf([&] { engine::ExclusiveUse hold(path, deliveredPassword()); }), 0);
}

// The checker opened while another program holds the file (for itself, or locked for a write it is making): the
// caption says that it waits and why, with the hourglass, and the window is painted meanwhile; then the caption tells
// why it did not open. The waiting caption fits the title bar of the fixed window whole, beside the bar's icon and
// buttons, also in a bold title font larger than the window's own.
TEST_F(DorvaneTest, TheCaptionShowsTheWaitForAFileHeldElsewhere)
{
    const struct
    {
        const char *holder; // the child body that holds the file
        QString waiting; // the caption under the hourglass
        int refusedWith; // the error whose description the caption shows when the wait is over
    } cases[] = {
        { "HoldFileForItself", QStringLiteral("正在等待其他工作站… 数据文件正被独占使用"), engine::ErrFileInUse },
        { "LockFileForWriting", QStringLiteral("正在等待其他工作站… 数据文件正被写入"), engine::ErrLocked },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.holder);
        const QString path = testsupport::makeTestDataFile();
        engine::setBusyTimeout(1500);
        engine::setLockWaitNotice(50);
        Form1 form;
        form.txtpath->setText(path);
        form.txtCanShu->setText(deliveredPassword());
        form.show();
        QCoreApplication::processEvents();
        struct Seen
        {
            QString caption;
            bool hourglass;
        };
        QList<Seen> seen;
        struct PaintWatch : QObject
        {
            std::function<void()> onPaint;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    onPaint();
                return false;
            }
        } watch;
        watch.onPaint = [&] {
            const QCursor *cursor = QGuiApplication::overrideCursor();
            seen << Seen { form.windowTitle(), cursor && cursor->shape() == Qt::WaitCursor };
        };
        form.installEventFilter(&watch);

        testsupport::SecondProcess other(
            QString::fromLatin1(c.holder), { { QStringLiteral("KARDU_EXCLUSIVE_FILE"), path } });
        ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();
        QTest::mouseClick(form.cmdOpen, Qt::LeftButton);
        const QString refused = form.windowTitle();
        EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
        form.removeEventFilter(&watch);
        engine::setLockWaitNotice(1000);
        engine::setBusyTimeout(30000);

        // The click itself paints the window before the wait; what counts is what it showed under the hourglass.
        QStringList whileWaiting;
        for (const Seen &s : std::as_const(seen))
            if (s.hourglass)
                whileWaiting << s.caption;
        ASSERT_GE(whileWaiting.size(), 2) << "painted as the wait began and again while it lasted";
        for (const QString &caption : std::as_const(whileWaiting))
            EXPECT_EQ(caption, c.waiting);
        QFont titleFont = form.font();
        titleFont.setBold(true);
        titleFont.setPointSizeF(titleFont.pointSizeF() + 1);
        const int buttons = 3 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
        EXPECT_LE(QFontMetrics(titleFont).horizontalAdvance(c.waiting) + buttons, form.width())
            << form.width() << " px";
        EXPECT_EQ(refused, engine::describe(c.refusedWith));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        // Once the other lets go, the file opens.
        QTest::mouseClick(form.cmdOpen, Qt::LeftButton);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("已打开数据库!"));
    }
}

// The data file was replaced under the checker after it opened it (a restore or compaction elsewhere): choosing a
// table says so in the caption instead of listing fields of a file that is no longer there; a new Open reads the new
// file.
TEST_F(DorvaneTest, ATableOfAReplacedFileSaysSoInTheCaption)
{
    const QString path = testsupport::makeTestDataFile();
    Form1 form;
    form.txtpath->setText(path);
    form.txtCanShu->setText(deliveredPassword());
    QTest::mouseClick(form.cmdOpen, Qt::LeftButton);
    ASSERT_EQ(form.windowTitle(), QStringLiteral("已打开数据库!"));
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    ASSERT_TRUE(choose(form.cboTable, QStringLiteral("用户资料")));
    EXPECT_EQ(form.windowTitle(), engine::describe(engine::ErrFileReplaced));
    EXPECT_EQ(form.cboField->count(), 0);
}

// The workstation of the test above that holds the file for itself.
TEST(ChildProcess, HoldFileForItself)
{
    const QString path = qEnvironmentVariable("KARDU_EXCLUSIVE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of the test above";
    engine::ExclusiveUse hold(path, deliveredPassword());
    testsupport::readyAndWait();
}

// The workstation of the test above that has locked the file for a write it is making.
TEST(ChildProcess, LockFileForWriting)
{
    const QString path = qEnvironmentVariable("KARDU_EXCLUSIVE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of the test above";
    auto db = engine::Database::open(path, deliveredPassword(), engine::OpenMode::Exclusive);
    testsupport::readyAndWait();
    db->close();
}

TEST(ChildProcess, DorvaneHoldsFile)
{
    const QString path = qEnvironmentVariable("KARDU_DORVANE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the checker of the test above";
    Form1 form;
    form.txtpath->setText(path);
    form.txtCanShu->setText(qEnvironmentVariable("KARDU_DORVANE_PASSWORD"));
    QTest::mouseClick(form.cmdOpen, Qt::LeftButton);
    ASSERT_EQ(form.windowTitle(), QStringLiteral("已打开数据库!"));
    testsupport::readyAndWait();
}

} // namespace
