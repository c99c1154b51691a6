#include "desktop/LockWaitDisplay.h"
#include "LoggedInFixture.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "core/modGlobe.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/fEnter.h"
#include "desktop/fMain.h"
#include "desktop/fSplash.h"
#include "engine/Presence.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

// The program's data file behind another workstation's write: the operator sees the wait, then why nothing
// was stored.
class LockWaitDisplayTest : public LoggedInFixture
{
protected:
    void TearDown() override
    {
        engine::setLockWaitObserver({});
        engine::setLockWaitRefresh({});
        engine::setLockWaitNotice(1000);
        engine::setBusyTimeout(30000);
        LoggedInFixture::TearDown();
    }
};

TEST_F(LockWaitDisplayTest, TheWaitShowsTheHourglassAndTheStatusTextUntilItEnds)
{
    engine::setBusyTimeout(300);
    engine::setLockWaitNotice(50);
    loggedIn(QStringLiteral("管理员"));
    SetStatusText(QStringLiteral("就绪"));
    struct Seen
    {
        bool waiting;
        bool hourglass;
        QString status;
    };
    QList<Seen> seen;
    engine::setLockWaitObserver([&](bool waiting) {
        ShowLockWait(waiting);
        const QCursor *cursor = QGuiApplication::overrideCursor();
        seen << Seen { waiting, cursor && cursor->shape() == Qt::WaitCursor, pStatusPanel->text() };
    });

    // The other workstation writes in a process of its own, and holds its transaction until it is told to commit.
    testsupport::SecondProcess other(
        QStringLiteral("HoldWriteTransaction"), { { QStringLiteral("KARDU_WRITING_FILE"), path } });
    ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();
    QString description;
    try {
        dbData->execute(QStringLiteral("UPDATE System SET liushuihao = 8"));
    } catch (const engine::EngineError &e) {
        description = e.description();
    }
    EXPECT_EQ(other.finish(), 0) << other.output().toStdString();

    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].waiting);
    EXPECT_TRUE(seen[0].hourglass);
    EXPECT_EQ(seen[0].status, QStringLiteral("正在等待其他工作站…"));
    EXPECT_FALSE(seen[1].waiting);
    EXPECT_FALSE(seen[1].hourglass);
    EXPECT_EQ(seen[1].status, QStringLiteral("就绪"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(description.contains(QStringLiteral("其他工作站"))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("没有保存"))) << description.toStdString();
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT liushuihao FROM System")).toInt(), 7);
}

// The operator answered a question whose box closed just before the wait: the window under it is painted at once,
// and again while the wait lasts, though the event loop does not run.
TEST_F(LockWaitDisplayTest, TheWindowsStayPaintedWhileTheProgramWaits)
{
    engine::setBusyTimeout(800);
    engine::setLockWaitNotice(50);
    loggedIn(QStringLiteral("管理员"));
    struct PaintCounter : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } counter;
    QWidget window;
    window.resize(300, 200);
    window.show();
    QCoreApplication::processEvents();
    window.installEventFilter(&counter);
    int paintedAtStart = -1;
    engine::setLockWaitObserver([&](bool waiting) {
        ShowLockWait(waiting);
        if (waiting)
            paintedAtStart = counter.paints;
    });
    engine::setLockWaitRefresh(&RepaintDuringLockWait);

    // The other workstation writes in a process of its own, and holds its transaction until it is told to commit.
    testsupport::SecondProcess other(
        QStringLiteral("HoldWriteTransaction"), { { QStringLiteral("KARDU_WRITING_FILE"), path } });
    ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();
    EXPECT_EQ(testsupport::engineErrorOf([] { dbData->execute(QStringLiteral("UPDATE System SET liushuihao = 8")); }),
        engine::ErrLocked);
    EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
    EXPECT_GE(paintedAtStart, 1) << "painted as the wait began";
    EXPECT_GT(counter.paints, paintedAtStart) << "painted again while it lasted";
}

} // namespace

namespace {

// What a window showed each time it was painted.
struct PaintWatch : QObject
{
    std::function<void()> onPaint;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && onPaint)
            onPaint();
        return false;
    }
};

// A workstation that restores or compacts the file holds it for itself, in a process of its own.
testsupport::SecondProcess holdFileForItself(const QString &path)
{
    return testsupport::SecondProcess(
        QStringLiteral("HoldFileForItself"), { { QStringLiteral("KARDU_EXCLUSIVE_FILE"), path } });
}

} // namespace

// A program starting while another holds its data file for itself shows only its splash: the splash says that it
// waits, and why, for as long as it waits, and is painted meanwhile.
TEST(LockWaitSplash, TheSplashShowsTheWaitForAFileHeldElsewhereAndWhy)
{
    const QString path = testsupport::makeTestDataFile();
    engine::setBusyTimeout(1500);
    engine::setLockWaitNotice(50);
    installLockWaitDisplay();
    fSplash splash;
    splash.Timer1->stop(); // the start-up itself is not under test here
    splash.show();
    QCoreApplication::processEvents();
    struct Seen
    {
        QString starting, reason;
        bool reasonShown, hourglass;
    };
    QList<Seen> seen;
    PaintWatch watch;
    watch.onPaint = [&] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        seen << Seen { splash.lblStarting->text(), splash.lblWaitReason->text(), splash.lblWaitReason->isVisible(),
            cursor && cursor->shape() == Qt::WaitCursor };
    };
    splash.installEventFilter(&watch);

    auto other = holdFileForItself(path);
    ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();
    EXPECT_EQ(
        testsupport::engineErrorOf([&] { engine::Database::open(path, databasePassword()); }), engine::ErrFileInUse);
    EXPECT_EQ(other.finish(), 0) << other.output().toStdString();
    splash.removeEventFilter(&watch);
    engine::setLockWaitObserver({});
    engine::setLockWaitRefresh({});
    engine::setLockWaitNotice(1000);
    engine::setBusyTimeout(30000);

    ASSERT_GE(seen.size(), 2) << "painted as the wait began and again while it lasted";
    for (const Seen &s : std::as_const(seen)) {
        EXPECT_EQ(s.starting, QStringLiteral("正在等待其他工作站…"));
        EXPECT_EQ(s.reason, QStringLiteral("数据文件正被其他工作站或程序独占使用，它用完后本机自动继续。"));
        EXPECT_TRUE(s.reasonShown);
        EXPECT_TRUE(s.hourglass);
    }
    // The wait is over: the splash reads as before it.
    EXPECT_EQ(splash.lblStarting->text(), QStringLiteral("正在启动 ..."));
    EXPECT_FALSE(splash.lblWaitReason->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Once the other lets go, the program opens the file.
    EXPECT_EQ(testsupport::engineErrorOf([&] { engine::Database::open(path, databasePassword())->close(); }), 0);
}

// The workstation of the first two tests above, writing in a transaction it holds until it is told to commit.
TEST(ChildProcess, HoldWriteTransaction)
{
    const QString path = qEnvironmentVariable("KARDU_WRITING_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of the test above";
    testsupport::holdWriteTransaction(path, 7);
}

// Under a window manager the main window, shown before the data file opens, would stand black over the screen while
// the start-up waits (it cannot paint itself): it is hidden for as long as the splash shows the wait, and is back,
// maximised, once the wait is over and the login asks for the operator.
TEST(LockWaitSplash, TheMainWindowIsHiddenWhileTheStartUpWaits)
{
    testsupport::clearSettings();
    Commands::clear();
    Commands::set(QStringLiteral("CreateListPrinter"), [] { return true; });
    const QString path = testsupport::makeTestDataFile();
    SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), path);
    testsupport::ScriptedSeams seams;
    engine::setLockWaitNotice(50);
    installLockWaitDisplay();
    auto other = holdFileForItself(path);
    ASSERT_TRUE(other.waitUntilReady()) << other.output().toStdString();

    fSplash splash;
    QList<bool> mainShownWhileWaiting;
    PaintWatch watch;
    watch.onPaint = [&] {
        if (!splash.lblWaitReason->isVisible())
            return;
        mainShownWhileWaiting << (splash.mainWindow() && splash.mainWindow()->isVisible());
        if (mainShownWhileWaiting.size() == 3) {
            EXPECT_EQ(other.finish(), 0) << other.output().toStdString(); // the other lets go: the start-up goes on
        }
    };
    splash.installEventFilter(&watch);
    // The login that follows the wait is cancelled, which ends the program.
    bool loginShown = false, mainShownAtLogin = false, maximisedAtLogin = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *login = qobject_cast<fEnter *>(w);
            if (!login || !login->isVisible() || loginShown)
                continue;
            loginShown = true;
            fMain *main = splash.mainWindow();
            mainShownAtLogin = main && main->isVisible();
            maximisedAtLogin = main && main->isMaximized();
            login->cmdCancel->click();
        }
    });
    poll.start(10);
    QEventLoop running;
    QObject::connect(&splash, &fSplash::programEnded, &running, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer::singleShot(30000, &running, &QEventLoop::quit);
    splash.show();
    running.exec();
    poll.stop();
    splash.removeEventFilter(&watch);
    engine::setLockWaitObserver({});
    engine::setLockWaitRefresh({});
    engine::setLockWaitNotice(1000);

    ASSERT_GE(mainShownWhileWaiting.size(), 3) << "the splash showed the wait";
    EXPECT_EQ(mainShownWhileWaiting, QList<bool>(mainShownWhileWaiting.size(), false));
    EXPECT_TRUE(loginShown);
    EXPECT_TRUE(mainShownAtLogin);
    EXPECT_TRUE(maximisedAtLogin);
    if (fMain *main = splash.mainWindow()) {
        main->bUnload = true;
        delete main;
    }
    CloseDataFile();
    Commands::clear();
    testsupport::clearSettings();
}

// The workstation of the test above that holds the file for itself.
TEST(ChildProcess, HoldFileForItself)
{
    const QString path = qEnvironmentVariable("KARDU_EXCLUSIVE_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the second workstation of the test above";
    engine::ExclusiveUse hold(path, databasePassword());
    testsupport::readyAndWait();
}
