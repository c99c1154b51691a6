/*
 * Runs the main window against a real data file and checks start-up, login, rights, logging,
 * closing and the arrangement of child windows. The fixture prepares the file with a second
 * operator; startAs then goes through the whole start-up, while loggedIn skips to a window already
 * in use. ScriptedSeams answers message boxes and input prompts and records them, and CommandSpy
 * stands in for the windows that commands would open, so tests compare prompts, command runs and
 * database rows. When a test changes operator it destroys the window, closes the data file and
 * logs in again, in that order.
 */
#include "LoggedInFixture.h"
#include "TestSupport.h"
#include "core/EraseQuestion.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/MonthChange.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/Help.h"
#include "desktop/KeyLocks.h"
#include "desktop/fEnter.h"
#include "desktop/fMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSeams;

const QString kQuitQuestion = QStringLiteral("真的要退出系统吗?");

// Registers a command that only counts its runs.
struct CommandSpy
{
    // Each registered command keeps a pointer to this spy, so none of them may run once the spy is
    // out of scope. The runs are kept in calling order, which lets tests compare order as well as
    // number.
    explicit CommandSpy(const QStringList &names)
    {
        for (const QString &n : names)
            Commands::set(n, [this, n] {
                runs << n;
                return true;
            });
    }
    QStringList runs;
};

// Adds to the logged-in fixture an operator with limited rights and helpers that bring the file
// into the state a start-up should find.
class MainFixture : public LoggedInFixture
{
protected:
    void SetUp() override
    {
        LoggedInFixture::SetUp();
        // Opened on a connection of its own and closed again, so that start-up opens the file
        // itself.
        auto db = engine::Database::open(path, databasePassword());
        // 张三 may do everything but manage subscribers, set up the system or look at the charges.
        db->execute(QStringLiteral(
            "INSERT INTO SysUser (Name, PWD, 用户管理, 系统设置, 收费管理, 打印权限, 账务辅助, 修改数据, "
            "月扣余额, 资料录入) VALUES ('张三', 'zs', 0, 0, 1, 1, 0, 1, 1, 1)"));
        db->close();
        // Start-up is given no path; this stored setting is how it finds the test's file.
        SaveSetting(QStringLiteral("App"), QStringLiteral("DataPath"), path);
    }

    void addSubscriber(const QString &number, double rent = 30)
    {
        dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 月租, 当前余额, 计费状态, 开通日期) "
                                       "VALUES (?, '用户', ?, 100, 1, '2000-01-01')"),
            { number, rent });
    }

    // Starts up with the login answered by name and password (an empty name cancels the login).
    bool startAs(const QString &name, const QString &password)
    {
        main = std::make_unique<fMain>();
        fMain *m = main.get();
        // startUp does not return until the login is answered, so the answer is queued beforehand
        // and runs from the dialog's own event loop. With the window as context, the call is
        // dropped if the window goes first.
        QTimer::singleShot(0, m, [m, name, password] {
            fEnter *e = m->loginDialog();
            if (name.isEmpty()) {
                e->cmdCancel->click();
                return;
            }
            // findText gives -1 for an unknown name, which leaves the box without a selection, so
            // the name must exist in SysUser.
            e->cboCZY->setCurrentIndex(e->cboCZY->findText(name));
            e->txtId->setText(password);
            e->cmdOk->click();
        });
        return main->startUp();
    }

    void stampMonth(int month)
    {
        auto db = engine::Database::open(path, databasePassword());
        // Month holds two digits of the year and two of the month, so 2611 is November 2026. Star
        // = 1 marks the system as started.
        db->execute(QStringLiteral("UPDATE System SET Month = ?, Star = 1"), { month });
        // One subscriber keeps the register from being empty; with an empty one, start-up would
        // ask for the date to be confirmed and stamp the month afresh.
        db->execute(
            QStringLiteral("INSERT INTO 用户资料 (编号, 计费状态, 月租, 当前余额, 开通日期) VALUES ('1', 1, 30, 0, "
                           "'2000-01-01')"));
        db->close();
    }
};

TEST_F(MainFixture, StartUpLogsInAndStampsTheFirstUse)
{
    ScriptedSeams seams;
    seams.clock = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
    SaveSetting(QStringLiteral("System"), QStringLiteral("Title"), QStringLiteral("城东营业厅"));
    // One answer is enough, as an empty register brings up only the question about the date.
    seams.answers = { Seams::Yes };
    ASSERT_TRUE(startAs(QStringLiteral("管理员"), QStringLiteral("579")));

    EXPECT_TRUE(main->bEnter);
    EXPECT_FALSE(main->bUnload);
    EXPECT_FALSE(main->ended());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->isMaximized());
    EXPECT_EQ(main->windowTitle(), "城东营业厅");
    EXPECT_EQ(sOperator, "管理员");
    EXPECT_EQ(main->panel(2)->text(), "当前操作员:");
    EXPECT_EQ(main->panel(3)->text(), "管理员");
    EXPECT_EQ(main->panel(1)->text(), "就绪");
    EXPECT_TRUE(bPageSetup);
    EXPECT_TRUE(Help::file().endsWith(QStringLiteral("Qarn.qhc")));

    // The register is empty: the date is confirmed and stamped.
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt,
        QStringLiteral("请确认今天日期是：2026年12月17日 "
                       "如果不是，请设置正确的时间！(如果录入了用户资料，将不可人为非法更改时间！ )"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Question);
    // Made from the scripted clock: 17 December 2026 gives 26 * 100 + 12 = 2612.
    EXPECT_EQ(rSystem->value(QStringLiteral("Month")).toInt(), 2612);
    EXPECT_EQ(rSystem->value(QStringLiteral("Date")).toDate(), QDate(2026, 12, 17));

    // A fresh file is in the initial-entry mode.
    EXPECT_FALSE(bStar);
    // Before the start of the system the window offers only initial entry: the start item shows,
    // the subscriber and charge menus are hidden, and button 5 changes its caption and tip.
    EXPECT_TRUE(main->mnuStar->isVisible());
    EXPECT_FALSE(main->mnuUser->menuAction()->isVisible());
    EXPECT_FALSE(main->mnuSF->menuAction()->isVisible());
    EXPECT_EQ(main->toolButton(5)->text(), "初始化");
    EXPECT_EQ(main->toolButton(5)->toolTip(), "初始化用户资料,即录入用户的资料，录完后点启用");
}

TEST_F(MainFixture, NoToTheDateEndsAtOnceWithoutTheExitQuestion)
{
    ScriptedSeams seams;
    // The spy is there to stay empty: ending at this point must not run the exit backup.
    CommandSpy spy({ QStringLiteral("sBeiFen.ExitBackup") });
    seams.answers = { Seams::No };
    EXPECT_FALSE(startAs(QStringLiteral("管理员"), QStringLiteral("579")));
    EXPECT_TRUE(main->ended());
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(spy.runs.isEmpty());
    EXPECT_FALSE(dbData) << "the data file is closed";
    // The program has closed its own connection, so the file is opened again to see what was
    // really written.
    auto db = engine::Database::open(path, databasePassword());
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT Month FROM System")).isNull()) << "nothing stamped";
}

TEST_F(MainFixture, CancelledLoginEndsWithoutQuestionOrBackup)
{
    ScriptedSeams seams;
    CommandSpy spy({ QStringLiteral("sBeiFen.ExitBackup") });
    EXPECT_FALSE(startAs(QString(), QString()));
    EXPECT_TRUE(main->ended());
    // No message at all, which covers both the question about the date and the one about quitting.
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_TRUE(spy.runs.isEmpty());
}

TEST_F(MainFixture, StartedFileInANewMonthRunsTheDeduction)
{
    // No clock is set, so the test relies on the seams' default lying in December 2026, one month
    // after the stamp; the prompt below names that month.
    stampMonth(2611);
    ScriptedSeams seams;
    CommandSpy spy({ QStringLiteral("fCalc.Calc") });
    seams.answers = { Seams::Yes };
    ASSERT_TRUE(startAs(QStringLiteral("管理员"), QStringLiteral("579")));
    EXPECT_EQ(spy.runs, QStringList { QStringLiteral("fCalc.Calc") });
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt,
        QStringLiteral("系统月份已改变,是否扣除本月未报停用户账户余额? 请选择是以扣除26年12月的费用！"));
    // Star = 1 in the file decides this: the window comes up in its working state, the reverse of
    // the start-up with a fresh file.
    EXPECT_TRUE(bStar);
    EXPECT_FALSE(main->mnuStar->isVisible());
    EXPECT_TRUE(main->mnuUser->menuAction()->isVisible());
    EXPECT_EQ(main->toolButton(5)->text(), "开户");
}

TEST_F(MainFixture, GoingOnWithoutTheDeductionLeavesTheMonth)
{
    stampMonth(2611);
    ScriptedSeams seams;
    CommandSpy spy({ QStringLiteral("fCalc.Calc") });
    // The first answer declines the deduction and the second agrees to go on without it.
    seams.answers = { Seams::No, Seams::Yes };
    ASSERT_TRUE(startAs(QStringLiteral("管理员"), QStringLiteral("579")));
    EXPECT_TRUE(spy.runs.isEmpty());
    // The old month stays in the file, so the change of month is still there to be found at the
    // next start.
    EXPECT_EQ(rSystem->value(QStringLiteral("Month")).toInt(), 2611);
    EXPECT_FALSE(main->ended());
}

TEST_F(MainFixture, AClockJumpEndsTheProgramThroughTheUsualCloseSteps)
{
    // September against a December clock is a gap of three months, too many for the ordinary
    // deduction.
    stampMonth(2609);
    ScriptedSeams seams;
    CommandSpy spy({ QStringLiteral("fCalc.Calc"), QStringLiteral("sBeiFen.ExitBackup") });
    // Two-month warning: Yes; then the exit question: No - the program ends all the same.
    seams.answers = { Seams::Yes, Seams::No };
    EXPECT_FALSE(startAs(QStringLiteral("管理员"), QStringLiteral("579")));
    EXPECT_TRUE(main->ended());
    // The exit question is still put, but here it decides only about the backup: after No the
    // program ends and the backup is left out.
    EXPECT_EQ(seams.prompts().last(), kQuitQuestion);
    EXPECT_TRUE(spy.runs.isEmpty()) << "no deduction, and no backup after No";
    EXPECT_FALSE(main->isVisible());
}

TEST_F(MainFixture, WithoutTheDeductionRightTheProgramEnds)
{
    stampMonth(2611);
    ScriptedSeams seams;
    CommandSpy spy({ QStringLiteral("fCalc.Calc") });
    seams.answers = { Seams::Yes, Seams::Ok, Seams::Ok, Seams::Yes };
    auto db = engine::Database::open(path, databasePassword());
    // The fixture grants 张三 this right, so it is withdrawn before the login. The deduction is
    // agreed to but refused for want of the right, and the program may not go on.
    db->execute(QStringLiteral("UPDATE SysUser SET 月扣余额 = 0 WHERE Name = '张三'"));
    db->close();
    EXPECT_FALSE(startAs(QStringLiteral("张三"), QStringLiteral("zs")));
    EXPECT_TRUE(spy.runs.isEmpty());
    EXPECT_TRUE(main->ended());
    EXPECT_TRUE(seams.prompts().contains(
        QStringLiteral("没有扣除用户余额权限，请通过具有该权限的操作员扣除用户本月应扣金额!")));
}

TEST_F(MainFixture, ClosingAsksClosesTheFileAndRunsTheExitBackup)
{
    // Stamp and clock agree, 2612 and December 2026, so start-up has nothing to ask and any later
    // prompt comes from closing.
    stampMonth(2612);
    ScriptedSeams seams;
    seams.clock = QDateTime(QDate(2026, 12, 17), QTime(9, 0));
    CommandSpy spy({ QStringLiteral("sBeiFen.ExitBackup") });
    ASSERT_TRUE(startAs(QStringLiteral("管理员"), QStringLiteral("579")));
    EXPECT_TRUE(seams.messages.isEmpty()) << "same month: nothing asked";

    seams.answers = { Seams::No };
    // After No nothing may have been undone: the window is still visible, the data file still open
    // and no backup run.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(dbData);
    EXPECT_TRUE(spy.runs.isEmpty());

    seams.answers = { Seams::Yes };
    EXPECT_TRUE(main->close());
    EXPECT_EQ(seams.prompts().last(), kQuitQuestion);
    // Yes closes the data file and runs the backup once, and the window counts as ended.
    EXPECT_FALSE(dbData);
    EXPECT_EQ(spy.runs, QStringList { QStringLiteral("sBeiFen.ExitBackup") });
    EXPECT_TRUE(main->ended());
}

TEST_F(MainFixture, MenuBarToolbarAndStatusBarLayout)
{
    // Built without start-up or login: menus, buttons and panels must be complete from the
    // constructor alone.
    main = std::make_unique<fMain>();
    QStringList tops;
    for (QAction *a : main->menuBar()->actions())
        tops << a->text();
    EXPECT_EQ(tops,
        (QStringList { "系统(&S)", "资料(&Z)", "启用(&Y)", "用户(&U)", "收费(&P)", "工具(&T)", "查看(&V)", "窗口(&W)",
            "帮助(&H)" }));
    EXPECT_EQ(main->menuItem("mnuNewUser")->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(main->menuItem("mnuPaiGongDan")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(main->menuItem("mnuSFLR")->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(main->menuItem("mnuViewSF")->shortcut(), QKeySequence(Qt::Key_F8));
    EXPECT_EQ(main->menuItem("mnuUserFind")->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(main->menuItem("mnuJieZhang")->shortcut(), QKeySequence(Qt::Key_F11));
    EXPECT_TRUE(main->menuItem("mnuToolbar")->isChecked());
    EXPECT_TRUE(main->menuItem("mnuStatus")->isChecked());

    QStringList captions;
    // Buttons are numbered from 1 to 12, the same numbers tbr_ButtonClick takes.
    for (int i = 1; i <= 12; ++i)
        captions << main->toolButton(i)->text();
    EXPECT_EQ(captions,
        (QStringList {
            "授权", "交接班", "备份", "设置", "开户", "用户", "欠费户", "未交户", "已交户", "查询", "收费", "记录" }));
    EXPECT_EQ(main->toolButton(8)->toolTip(), "查看未交费有线用户");
    for (int i = 1; i <= 7; ++i)
        EXPECT_NE(main->panel(i), nullptr);
    // The offscreen platform does not tell the lock keys: nothing is claimed.
    EXPECT_EQ(main->panel(6)->text(), "");
    EXPECT_EQ(main->panel(7)->text(), "");
    EXPECT_EQ(pProgressBar, main->Prb);
    // The window is not shown yet, so isVisible would be false for every child; isHidden tells
    // whether the bar itself was hidden.
    EXPECT_TRUE(main->Prb->isHidden());

    // Unticking 状态栏 hides the strip with the progress bar in it.
    main->show();
    // The bar is shown by hand first, so that its disappearance can only come from the strip
    // around it.
    main->Prb->show();
    main->menuItem("mnuStatus")->trigger();
    EXPECT_FALSE(main->Pic->isVisible());
    EXPECT_FALSE(main->Prb->isVisible());
    main->menuItem("mnuStatus")->trigger();
    EXPECT_TRUE(main->Pic->isVisible());
    main->menuItem("mnuToolbar")->trigger();
    EXPECT_FALSE(main->tbr->isVisible());
}

TEST_F(MainFixture, CapsAndNumPanelsShowTheLockStatesThePlatformTells)
{
    KeyLocks::State state;
    // The reader refers to the local state, which is why it is removed again before the test ends.
    KeyLocks::setReader([&state] { return state; });
    main = std::make_unique<fMain>();
    main->show();
    struct Case
    {
        // An empty optional means the platform does not tell the state, which must look the same
        // as a lock that is off.
        std::optional<bool> caps, num;
        const char *capsText, *numText;
    };
    const Case cases[] = {
        { true, true, "CAPS", "NUM" },
        { false, true, "", "NUM" },
        { true, false, "CAPS", "" },
        { std::nullopt, std::nullopt, "", "" },
    };
    // The panels keep their place whether a lock is on or off: the date and time do not jump sideways.
    QList<int> panelLefts;
    const auto lefts = [&] {
        // Pending layout work is done first, or the positions read would be those from before the
        // change of text.
        QCoreApplication::processEvents();
        QList<int> x;
        for (int p = 2; p <= 7; ++p)
            x << main->panel(p)->geometry().left();
        return x;
    };
    for (const Case &c : cases) {
        state = { c.caps, c.num };
        // The operator releases Caps Lock while typing in the program.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
        // Changing state alone updates nothing; the key release makes the window read the locks
        // again.
        QApplication::sendEvent(main.get(), &release);
        EXPECT_EQ(main->panel(6)->text(), c.capsText);
        EXPECT_EQ(main->panel(7)->text(), c.numText);
        // The first case, with both texts showing, gives the reference positions, and the later
        // cases with one or both panels blank must match them.
        if (panelLefts.isEmpty())
            panelLefts = lefts();
        else
            EXPECT_EQ(lefts(), panelLefts) << c.capsText << "/" << c.numText;
    }
    KeyLocks::setReader({});
    EXPECT_FALSE(KeyLocks::read().caps.has_value()) << "offscreen tells no state";
}

TEST_F(MainFixture, MenuHintsInTheFirstPanel)
{
    main = std::make_unique<fMain>();
    QMenu *sys = main->findChild<QMenu *>(QStringLiteral("mnuSystem"));
    ASSERT_NE(sys, nullptr);
    emit sys->hovered(main->menuItem("mnuChangId"));
    EXPECT_EQ(main->panel(1)->text(), "设置各操作人员的登录密码及登录密码修改");
    emit main->mnuUser->hovered(main->menuItem("mnuPaiGongDan"));
    EXPECT_EQ(main->panel(1)->text(), "派工(开户,报停,迁移,转户)");
    emit sys->aboutToHide();
    EXPECT_EQ(main->panel(1)->text(), "就绪");
}

struct CommandCase
{
    const char *item;
    const char *command; // what it opens
    const char *logRow; // written always ("" = none)
};

// One command that needs a right. The right is at once the name of the SysUser column and the word
// quoted in the refusal, so a single string serves both checks.
struct GuardedCase
{
    const char *item;
    const char *right;
    const char *command; // what it opens ("" = the start of the system, done in the main window)
    const char *logRow; // written whether granted or refused ("" = none)
};

TEST_F(MainFixture, ProtectedCommandsRefusedAndGranted)
{
    const GuardedCase cases[] = {
        { "mnuCopyFile", "系统设置", "sBeiFen", "" },
        { "mnuCZY", "系统设置", "fSysUser", "" },
        { "mnuSysOption", "系统设置", "fSetting", "" },
        { "mnuStar", "系统设置", "", "" },
        { "mnuAZRY", "资料录入", "fAZRY", "" },
        { "mnuQiYi", "资料录入", "fQiYi", "" },
        { "mnuJiBue", "资料录入", "fYHLX", "" },
        { "mnuLeiXing", "资料录入", "fSFLX", "" },
        { "mnuNewUser", "用户管理", "fNewUser", "用户管理" },
        { "mnuPaiGongDan", "用户管理", "fPaiGongDan", "" },
        { "mnuViewUser", "用户管理", "fUser", "查看用户" },
        { "mnuUserFind", "用户管理", "fQuery", "" },
        { "mnuSFLR", "收费管理", "fPay", "收费管理" },
        { "mnuViewSF", "账务辅助", "fViewMoney", "查看金额" },
        { "mnuJieZhang", "账务辅助", "fRPDangBanToravex", "" },
    };
    // mnuStar opens no window, so it is left out and names lists exactly the runs to expect, in
    // order.
    QStringList names;
    for (const auto &c : cases)
        if (*c.command)
            names << QString::fromUtf8(c.command);
    CommandSpy spy(names);
    const auto started = [] { return dbData->scalar(QStringLiteral("SELECT Star FROM System")).toBool(); };

    // The administrator's rows hold no right at all: rights go by the row, not by the name, so every command is
    // refused (operators menu included, which the name keeps enabled) and only the four logging ones write a row.
    loggedIn(QStringLiteral("管理员"));
    // The rights are withdrawn after the login, so each command has to look them up when it is
    // chosen.
    dbData->execute(QStringLiteral("UPDATE SysUser SET 用户管理 = 0, 系统设置 = 0, 收费管理 = 0, 打印权限 = 0, "
                                   "账务辅助 = 0, 修改数据 = 0, 月扣余额 = 0, 资料录入 = 0 WHERE Name = '管理员'"));
    main->applyStartedState(false);
    int logged = 0;
    for (const auto &c : cases) {
        // New seams for every command, so that one beep and one message are counted for this
        // command alone.
        ScriptedSeams seams;
        seams.answers = { Seams::Yes };
        main->menuItem(QString::fromUtf8(c.item))->trigger();
        EXPECT_EQ(seams.beeps, 1) << c.item;
        ASSERT_EQ(seams.messages.size(), 1) << c.item << ": " << seams.prompts().join("|").toStdString();
        EXPECT_EQ(seams.messages[0].prompt,
            QStringLiteral("对不起，您无'") + QString::fromUtf8(c.right)
                + QStringLiteral("'权限!请通过管理员为您设置该权限!"))
            << c.item;
        EXPECT_EQ(seams.messages[0].icon, Seams::Critical) << c.item;
        EXPECT_TRUE(spy.runs.isEmpty()) << c.item;
        if (*c.logRow) {
            ++logged;
            EXPECT_EQ(logRows(QString::fromUtf8(c.logRow), QStringLiteral("管理员")), 1) << c.item;
        }
        // The total is checked after every command, so a row written by a command that should
        // write none shows up at once. It ends at 4, for mnuNewUser, mnuViewUser, mnuSFLR and
        // mnuViewSF.
        EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt(), logged) << c.item;
    }
    EXPECT_FALSE(started()) << "a refused start leaves the initial-entry mode";
    EXPECT_TRUE(main->mnuStar->isVisible());

    // With every right: each window opens, the four rows are written once more and the operators row follows.
    main.reset();
    // The window goes before the data file it works on, and the second login uses the same file,
    // so the four rows of the first pass are still there.
    CloseDataFile();
    loggedIn(QStringLiteral("管理员"));
    main->applyStartedState(false);
    dbData->execute(QStringLiteral("UPDATE SysUser SET 用户管理 = 1, 系统设置 = 1, 收费管理 = 1, 打印权限 = 1, "
                                   "账务辅助 = 1, 修改数据 = 1, 月扣余额 = 1, 资料录入 = 1 WHERE Name = '管理员'"));
    ScriptedSeams seams;
    // The single Yes is for the question of mnuStar, the only one the granted pass asks.
    seams.answers = { Seams::Yes };
    for (const auto &c : cases)
        main->menuItem(QString::fromUtf8(c.item))->trigger();
    EXPECT_EQ(spy.runs, names);
    EXPECT_EQ(seams.beeps, 0);
    EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("真的录入完所有用户的初始资料了吗？") });
    EXPECT_TRUE(started());
    // 2 * 4 + 1 = 9: four rows from the refused pass, four from the granted one, and one for the
    // operators command, which logs only when granted.
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt(), 2 * logged + 1);
    EXPECT_EQ(logRows(QStringLiteral("用户管理"), QStringLiteral("管理员")), 2);
    EXPECT_EQ(logRows(QStringLiteral("操作员授权"), QStringLiteral("管理员")), 1);
    EXPECT_TRUE(bBackUp) << "the backup dialog opens in backup mode";
}

TEST_F(MainFixture, PaymentRightIsCheckedAndLogged)
{
    CommandSpy spy({ QStringLiteral("fPay") });
    // 张三 holds 收费管理 in the fixture, so this shows the granted path for an operator other than the
    // administrator.
    loggedIn(QStringLiteral("张三"));
    ScriptedSeams seams;
    main->menuItem("mnuSFLR")->trigger();
    EXPECT_EQ(spy.runs, QStringList { QStringLiteral("fPay") });
    EXPECT_EQ(logRows(QStringLiteral("收费管理"), QStringLiteral("张三")), 1);
}

TEST_F(MainFixture, OperatorsCommandLogsOnlyWhenGrantedAndButtonOneFollowsTheAdministrator)
{
    CommandSpy spy({ QStringLiteral("fSysUser") });
    loggedIn(QStringLiteral("张三"));
    {
        ScriptedSeams seams;
        main->tbr_ButtonClick(1);
        EXPECT_TRUE(seams.messages.isEmpty()) << "button 1 does nothing for another operator";
        // Called directly, because the menu item depends on the operator's name and Qt ignores
        // trigger() on a disabled action.
        main->mnuCZY_Click();
        EXPECT_EQ(seams.beeps, 1);
        EXPECT_EQ(logRows(QStringLiteral("操作员授权")), 0);
    }
    main.reset();
    CloseDataFile();
    loggedIn(QStringLiteral("管理员"));
    ScriptedSeams seams;
    main->tbr_ButtonClick(1);
    EXPECT_EQ(spy.runs, QStringList { QStringLiteral("fSysUser") });
    // Exactly one row, so neither the refused attempt nor the button without effect left anything
    // behind.
    EXPECT_EQ(logRows(QStringLiteral("操作员授权")), 1);
}

TEST_F(MainFixture, ToolbarButtonsRunTheirMenuItems)
{
    const QStringList opened { QStringLiteral("sCngCZY"), QStringLiteral("sBeiFen"), QStringLiteral("fSetting"),
        QStringLiteral("fNewUser"), QStringLiteral("fUser"), QStringLiteral("mnuUserT"), QStringLiteral("mnuUserW"),
        QStringLiteral("mnuUserY"), QStringLiteral("fFindUser"), QStringLiteral("fPay"), QStringLiteral("fViewMoney") };
    CommandSpy spy(opened);
    loggedIn(QStringLiteral("管理员"));
    ScriptedSeams seams;
    // Eleven buttons, 2 to 12, match the eleven names in order: button 2 opens sCngCZY and button
    // 12 opens fViewMoney. Button 1 has a test of its own.
    for (int i = 2; i <= 12; ++i)
        main->toolButton(i)->trigger();
    // A number past the last button must do nothing; a run of its own would make the lists differ
    // in length.
    main->tbr_ButtonClick(13);
    EXPECT_EQ(spy.runs, opened);
}

TEST_F(MainFixture, ChangeOfOperatorIsRefusedWhileWindowsAreOpen)
{
    CommandSpy spy({ QStringLiteral("sCngCZY") });
    loggedIn(QStringLiteral("张三"));
    ScriptedSeams seams;
    // The count of open windows is a global, so it can be set here without opening any. It is put
    // back to 0 before the second try, which must go through.
    iOpenForms = 2;
    main->mnuChangeCZY_Click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, "必须关闭所有窗口才能更换操作员!");
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_TRUE(spy.runs.isEmpty());
    iOpenForms = 0;
    main->mnuChangeCZY_Click();
    EXPECT_EQ(spy.runs.size(), 1);
}

TEST_F(MainFixture, ChangeOfTheOwnPassword)
{
    loggedIn(QStringLiteral("张三"));
    ScriptedSeams seams;
    // Empty, then Yes to try again, then a password of blanks typed twice.
    seams.inputs = { { true, QString() }, { true, QStringLiteral("  ") }, { true, QStringLiteral("  ") } };
    seams.answers = { Seams::Yes, Seams::Ok };
    // The standing recordset was left on another row: the operator's own row is changed all the same.
    ASSERT_TRUE(ModSql::PositionOperator(QStringLiteral("管理员")));
    main->mnuChangId_Click();
    EXPECT_EQ(seams.prompts(),
        (QStringList { QStringLiteral("口令为空,没有改变口令，重输吗?"), QStringLiteral("成功改变口令!") }));
    EXPECT_EQ(seams.inputRequests[0].prompt, "请输入新口令:");
    const QVariant stored
        = dbData->scalar(QStringLiteral("SELECT PWD FROM SysUser WHERE Name = ?"), { QStringLiteral("张三") });
    // Since the stored value is a hash, the tests go through checkPassword and do not compare the
    // text.
    EXPECT_TRUE(isHashedPassword(stored.toString())) << "never stored as typed";
    EXPECT_TRUE(checkPassword(stored, QStringLiteral("  ")));
    EXPECT_TRUE(checkPassword(
        dbData->scalar(QStringLiteral("SELECT PWD FROM SysUser WHERE Name = ?"), { QStringLiteral("管理员") }),
        QStringLiteral("579")))
        << "the administrator's password is untouched";

    // A second set of seams takes over from the first, so its message count starts at zero.
    ScriptedSeams cancelled;
    cancelled.inputs = { { false, QString() } };
    cancelled.answers = { Seams::No };
    main->mnuChangId_Click();
    // A cancelled input is met with one question, as an empty one is, and No ends the matter with
    // the old password in force.
    EXPECT_EQ(cancelled.messages.size(), 1);
    EXPECT_TRUE(checkPassword(
        dbData->scalar(QStringLiteral("SELECT PWD FROM SysUser WHERE Name = ?"), { QStringLiteral("张三") }),
        QStringLiteral("  ")));
}

// Typed hidden, a new password must be typed the same twice before it replaces the old one.
TEST_F(MainFixture, ANewPasswordIsTypedTwiceAndMustMatch)
{
    loggedIn(QStringLiteral("管理员"));
    // Read from the table at each call, so every check sees what is stored at that moment and not
    // an earlier copy.
    const auto storedNow = [] {
        return dbData->scalar(QStringLiteral("SELECT PWD FROM SysUser WHERE Name = ?"), { QStringLiteral("管理员") });
    };
    {
        ScriptedSeams seams;
        // The second word has two letters swapped, so both are of equal length and only a
        // comparison of the content tells them apart.
        seams.inputs = { { true, QStringLiteral("secret") }, { true, QStringLiteral("secert") } };
        seams.answers = { Seams::No };
        main->menuItem(QStringLiteral("mnuChangId"))->trigger();
        EXPECT_EQ(seams.prompts(), QStringList { QStringLiteral("两次输入的口令不一致,没有改变口令，重输吗?") });
        ASSERT_EQ(seams.inputRequests.size(), 2);
        EXPECT_EQ(seams.inputRequests[1].prompt, QStringLiteral("请再次输入新口令:"));
        EXPECT_TRUE(seams.inputRequests[1].password);
        EXPECT_TRUE(checkPassword(storedNow(), QStringLiteral("579"))) << "nothing changed";
    }
    {
        // A cancelled confirmation is no match either; Yes starts again from the first input.
        ScriptedSeams seams;
        // Taken in order: "secret" and a cancelled confirmation make a mismatch, Yes starts over,
        // and "new1" twice is accepted. The last answer closes the message of success.
        seams.inputs = { { true, QStringLiteral("secret") }, { false, QString() }, { true, QStringLiteral("new1") },
            { true, QStringLiteral("new1") } };
        seams.answers = { Seams::Yes, Seams::Ok };
        main->menuItem(QStringLiteral("mnuChangId"))->trigger();
        EXPECT_EQ(seams.prompts(),
            (QStringList { QStringLiteral("两次输入的口令不一致,没有改变口令，重输吗?"), QStringLiteral("成功改变口令!") }));
        EXPECT_TRUE(checkPassword(storedNow(), QStringLiteral("new1")));
    }
}

TEST_F(MainFixture, StartOfTheSystem)
{
    loggedIn(QStringLiteral("管理员"));
    // Puts the window into the initial-entry mode, in which the start item is offered.
    main->applyStartedState(false);
    ScriptedSeams seams;
    seams.answers = { Seams::No };
    main->mnuStar->trigger();
    // After No the flag must stay off, and the same item can be chosen again straight away.
    EXPECT_FALSE(rSystem->value(QStringLiteral("Star")).toBool());
    seams.answers = { Seams::Yes };
    main->mnuStar->trigger();
    // Read from the table itself, to show that the start was saved and did not change only the
    // window and bStar.
    EXPECT_TRUE(dbData->scalar(QStringLiteral("SELECT Star FROM System")).toBool());
    EXPECT_TRUE(bStar);
    EXPECT_FALSE(main->mnuStar->isVisible());
    EXPECT_TRUE(main->mnuUser->menuAction()->isVisible());
    EXPECT_TRUE(main->mnuSF->menuAction()->isVisible());
    EXPECT_EQ(main->toolButton(5)->text(), "开户");
    EXPECT_EQ(seams.prompts().first(), "真的录入完所有用户的初始资料了吗？");
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt(), 0);
}

TEST_F(MainFixture, LogViewBelongsToTheAdministratorAndAnyOperatorClearsTheLog)
{
    CommandSpy spy({ QStringLiteral("ViewLog") });
    // The items as the operator finds them: by caption, under 系统(&S) and 上机日志 &L.
    const auto logItem = [this](const QString &caption) -> QAction * {
        // Matching the captions of the top menu, the submenu and the item in turn ties the test to
        // what the operator reads, not to object names.
        for (QAction *top : main->menuBar()->actions()) {
            if (top->text() != QStringLiteral("系统(&S)") || !top->menu())
                continue;
            for (QAction *sub : top->menu()->actions()) {
                if (sub->text() != QStringLiteral("上机日志 &L") || !sub->menu())
                    continue;
                for (QAction *item : sub->menu()->actions())
                    if (item->text() == caption)
                        return item;
            }
        }
        ADD_FAILURE() << caption.toStdString();
        return new QAction(main.get());
    };
    loggedIn(QStringLiteral("张三"));
    {
        ScriptedSeams seams;
        logItem(QStringLiteral("查看 &V"))->trigger();
        EXPECT_EQ(seams.prompts(), (QStringList { QStringLiteral("您无此权限") }));
        EXPECT_TRUE(spy.runs.isEmpty());
        // 张三 lacks this right, but the refused attempt is logged as well, which gives the log a
        // row to delete.
        main->menuItem(QStringLiteral("mnuNewUser"))->trigger();
        const int rows = dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt();
        logItem(QStringLiteral("删除 &D"))->trigger(); // the question's default, No
        EXPECT_EQ(seams.prompts().last(), EraseQuestionText(QStringLiteral("上机日志"), rows));
        EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt(), rows);
        seams.answers = { Seams::Yes };
        logItem(QStringLiteral("删除 &D"))->trigger();
        EXPECT_EQ(logRows(QStringLiteral("删除上机日志")), 1);
        // The old rows are gone and one new row remains, the record of the deletion itself, so
        // clearing the log leaves a trace.
        EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt(), 1);
        // Emptied directly in the table, without such a record, so the administrator's part begins
        // with no rows.
        dbData->execute(QStringLiteral("DELETE FROM 上机日志"));
    }
    main.reset();
    CloseDataFile();
    loggedIn(QStringLiteral("管理员"));
    ScriptedSeams seams;
    logItem(QStringLiteral("查看 &V"))->trigger();
    EXPECT_EQ(spy.runs.size(), 1);

    // With nothing to delete no question is put either: the prompts compared at the end hold only
    // the later one.
    logItem(QStringLiteral("删除 &D"))->trigger();
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt(), 0) << "an empty log gets no row";
    // These two commands log one row each, which is the 2 the question must name.
    main->menuItem(QStringLiteral("mnuNewUser"))->trigger();
    main->menuItem(QStringLiteral("mnuViewUser"))->trigger();
    seams.answers = { Seams::Yes };
    logItem(QStringLiteral("删除 &D"))->trigger();
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt(), 1);
    EXPECT_EQ(logRows(QStringLiteral("删除上机日志")), 1);
    EXPECT_EQ(seams.prompts(), QStringList { EraseQuestionText(QStringLiteral("上机日志"), 2) });
}

TEST_F(MainFixture, CommandsWithoutALogRowOfTheirOwn)
{
    const CommandCase cases[] = {
        { "mnuAZRY", "fAZRY", "" },
        { "mnuQiYi", "fQiYi", "" },
        { "mnuJiBue", "fYHLX", "" },
        { "mnuLeiXing", "fSFLX", "" },
        { "mnuNoStop", "mnuNoStop", "" },
        { "mnuStopCalc", "mnuStopCalc", "" },
        { "mnuQueryUser", "fFindUser", "" },
        { "mnuUserY", "mnuUserY", "" },
        { "mnuUserW", "mnuUserW", "" },
        { "mnuUserT", "mnuUserT", "" },
        { "mnuCompar", "mnuCompar", "" },
        { "mnuUserTongJI", "mnuUserTongJI", "" },
        { "mnuAbout", "fAbout", "" },
    };
    QStringList names;
    for (const auto &c : cases)
        names << QString::fromUtf8(c.command);
    CommandSpy spy(names);
    // 张三 holds 资料录入; the other commands test no right.
    loggedIn(QStringLiteral("张三"));
    ScriptedSeams seams;
    // All items run under one spy and one set of seams, so a stray message, beep or log row from
    // any of them fails the checks after the loop.
    for (const auto &c : cases)
        main->menuItem(QString::fromUtf8(c.item))->trigger();
    EXPECT_EQ(spy.runs, names);
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(seams.beeps, 0);
    EXPECT_EQ(dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM 上机日志")).toInt(), 0);
}

TEST_F(MainFixture, AFailingWindowIsSkippedAndTheLogRowStillFollows)
{
    // The two commands stand for both ways of logging: the one for subscribers logs whether
    // granted or not, the one for operators only when granted. Either row must be written although
    // the window fails.
    for (const QString &name : { QStringLiteral("fNewUser"), QStringLiteral("fSysUser") })
        Commands::set(name, []() -> bool { throw engine::EngineError(3021, QStringLiteral("无当前记录。")); });
    loggedIn(QStringLiteral("管理员"));
    ScriptedSeams seams;
    EXPECT_NO_THROW(main->menuItem("mnuNewUser")->trigger());
    EXPECT_NO_THROW(main->mnuCZY->trigger());
    EXPECT_EQ(logRows(QStringLiteral("用户管理")), 1);
    EXPECT_EQ(logRows(QStringLiteral("操作员授权")), 1);
    EXPECT_TRUE(seams.messages.isEmpty());
}

// A window that fails because the data file was replaced under the program is not skipped in silence: the
// operator reads why it did not open.
TEST_F(MainFixture, AWindowFailingOnAReplacedFileSaysSo)
{
    // Same command as in the test before, but with the error for a replaced file: the kind of
    // error decides between passing on quietly and telling the operator.
    Commands::set(QStringLiteral("fNewUser"), []() -> bool { engine::raise(engine::ErrFileReplaced); });
    loggedIn(QStringLiteral("管理员"));
    ScriptedSeams seams;
    EXPECT_NO_THROW(main->menuItem("mnuNewUser")->trigger());
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")));
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
}

TEST_F(MainFixture, RestoredAndCascadedChildrenKeepTheirNormalSize)
{
    main = std::make_unique<fMain>();
    main->resize(1280, 900);
    main->show();
    QMdiArea *area = main->mdiArea();
    // Taken after the window is shown, when the layout has given the area its real size.
    const QSize room = area->viewport()->size();

    // A list drawn by hand (no layout) opened maximised, a form of a given design size opened maximised, and a
    // column of buttons in a layout opened at its own size.
    auto *list = new QWidget;
    auto *form = new QWidget;
    form->resize(743, 451);
    auto *buttons = new QWidget;
    auto *column = new QVBoxLayout(buttons);
    for (int i = 0; i < 10; ++i)
        column->addWidget(new QPushButton(QStringLiteral("列出所有已登记的用户 %1").arg(i)));
    // Noted before the widget is put into a frame, as the size the layout itself asks for.
    const QSize buttonsSize = buttons->sizeHint();
    Commands::showChild(list, true);
    Commands::showChild(form, true);
    Commands::showChild(buttons);
    ASSERT_EQ(area->subWindowList().size(), 3);

    struct Expect
    {
        QWidget *w;
        QSize inner;
    };
    // A widget with neither size nor layout gets three quarters of the area, so an area of 1200 by
    // 800 would give 900 by 600. The other two keep their set size and their size hint.
    const Expect expected[] = { { list, room * 3 / 4 }, { form, QSize(743, 451) }, { buttons, buttonsSize } };
    const auto check = [&](const char *after) {
        for (const Expect &e : expected) {
            EXPECT_FALSE(Commands::frameOf(e.w)->isMaximized()) << after;
            // The child is measured and not its frame, so title bar and borders do not enter into
            // the comparison.
            EXPECT_EQ(e.w->size(), e.inner) << after;
        }
    };

    Commands::frameOf(list)->showMaximized();
    Commands::frameOf(list)->showNormal();
    EXPECT_EQ(list->size(), room * 3 / 4) << "restored";
    main->menuItem("mnuWindowCascade")->trigger();
    check("cascade");
    // Tiling gives every window another size, so the following cascade passes only if the normal
    // sizes are kept apart from the current ones.
    main->menuItem("mnuWindowTileHorizontal")->trigger();
    main->menuItem("mnuWindowCascade")->trigger();
    check("cascade after tiling");
}

TEST_F(MainFixture, CascadeKeepsTheWindowInUseInFrontAndEveryTitleBarInSight)
{
    main = std::make_unique<fMain>();
    main->resize(1280, 900);
    main->show();
    QMdiArea *area = main->mdiArea();
    // A list, a maximised form behind, and the window in use opened last over it.
    auto *list = new QWidget;
    auto *form = new QWidget;
    auto *inUse = new QWidget;
    list->resize(400, 300);
    form->resize(743, 451);
    inUse->resize(500, 350);
    Commands::showChild(list);
    Commands::showChild(form, true);
    Commands::showChild(inUse);
    // The starting point is made certain first: the last window opened is the active one, even
    // over a maximised form.
    ASSERT_EQ(area->activeSubWindow(), Commands::frameOf(inUse));

    main->menuItem("mnuWindowCascade")->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(area->activeSubWindow(), Commands::frameOf(inUse));
    // In stacking order Qt lists the window at the back first and the one in front last.
    const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
    ASSERT_EQ(stack.size(), 3);
    EXPECT_EQ(stack.last(), Commands::frameOf(inUse)) << "the window in use stays in front";
    // Each window lies below and right of the one behind it, so no title bar is covered.
    for (int i = 1; i < int(stack.size()); ++i) {
        EXPECT_GT(stack[i]->y(), stack[i - 1]->y()) << i;
        EXPECT_GT(stack[i]->x(), stack[i - 1]->x()) << i;
    }
}

TEST_F(MainFixture, WindowArrangement)
{
    main = std::make_unique<fMain>();
    main->resize(800, 600);
    main->show();
    QList<QMdiSubWindow *> subs;
    for (int i = 0; i < 3; ++i) {
        // Added to the area directly, without Commands::showChild, so the arranging commands must
        // cope with plain subwindows too.
        QMdiSubWindow *sub = main->mdiArea()->addSubWindow(new QWidget);
        sub->resize(200, 150);
        sub->show();
        subs << sub;
    }
    const QRect area = main->mdiArea()->viewport()->rect();

    main->menuItem("mnuWindowTileHorizontal")->trigger();
    int top = 0;
    for (QMdiSubWindow *sub : subs) {
        EXPECT_EQ(sub->geometry().top(), top);
        EXPECT_EQ(sub->geometry().width(), area.width());
        // QRect counts the bottom row as part of the rectangle: a band from 0 with height 200 has
        // bottom 199, so the next must begin at 200. Any gap or overlap between bands fails the
        // check of the next top.
        top = sub->geometry().bottom() + 1;
    }
    EXPECT_EQ(top, area.height()) << "the bands fill the area";

    main->menuItem("mnuWindowTileVertical")->trigger();
    int left = 0;
    for (QMdiSubWindow *sub : subs) {
        EXPECT_EQ(sub->geometry().left(), left);
        EXPECT_EQ(sub->geometry().height(), area.height());
        // The same count sideways: right() is the last column inside, so one more is where the
        // next window starts, and after the third it must equal the full width.
        left = sub->geometry().right() + 1;
    }
    EXPECT_EQ(left, area.width());

    // Minimised windows line up along the bottom edge.
    subs[0]->showMinimized();
    subs[1]->showMinimized();
    // Only the two minimised windows are placed, from the left edge onwards and touching each
    // other; the third is not checked here.
    main->menuItem("mnuWindowArrangeIcons")->trigger();
    EXPECT_EQ(subs[0]->geometry().bottom(), area.height() - 1);
    EXPECT_EQ(subs[1]->geometry().bottom(), area.height() - 1);
    EXPECT_EQ(subs[0]->geometry().left(), 0);
    EXPECT_EQ(subs[1]->geometry().left(), subs[0]->geometry().right() + 1);

    main->menuItem("mnuWindowCascade")->trigger();
    // The third window stood last in the tiled row, so finding it in the left half shows that the
    // cascade moved it.
    EXPECT_LT(subs[2]->geometry().left(), area.width() / 2);
}

} // namespace
