/*
 * Exercises sCngCZY, the dialog that hands the running program from one operator to another. A
 * choice in CboCaoYuoYuan enables CmdOk, which checks the password in TxtId; a success changes
 * sOperator, the main window's panel and menus, the rights and the 交接班 log together. The fixture
 * logs the administrator in before each test, so a refused attempt is judged by that state being
 * unchanged. Two tests go through the main window's commands, the others build the dialog
 * directly.
 */
#include "SystemDialogsSupport.h"
#include "desktop/SystemDialogCommands.h"
#include "core/modGlobe.h"
#include "desktop/sCngCZY.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using testsupport::ScriptedSeams;

const QString kAdmin = QStringLiteral("管理员");
const QString kRefusal = QStringLiteral("必须关闭所有窗口才能更换操作员!");

class ChangeOperatorFixture : public SystemDialogFixture
{
protected:
    void SetUp() override
    {
        SystemDialogFixture::SetUp();
        loggedIn(kAdmin);
        installSystemDialogCommands();
    }

    // ASSERT_GE leaves only this helper when findText gives -1, so a missing name is recorded as a
    // failure but the calling test runs on.
    static void choose(sCngCZY &d, const QString &name)
    {
        const int i = d.CboCaoYuoYuan->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        d.CboCaoYuoYuan->setCurrentIndex(i);
    }

    // The operator is chosen first because CmdOk starts disabled, and click() on a disabled button
    // does nothing. The click runs its handler before returning, so callers can check the outcome
    // at once.
    static void login(sCngCZY &d, const QString &name, const QString &password)
    {
        choose(d, name);
        d.TxtId->setText(password);
        d.CmdOk->click();
    }
};

TEST_F(ChangeOperatorFixture, LoadListsTheOperatorsWithOkDisabled)
{
    ScriptedSeams seams;
    sCngCZY dialog(main.get());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("更换操作员"));
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dialog.CboCaoYuoYuan->count(), 4);
    // No operator is preselected, which is why OK stays disabled until one is chosen.
    EXPECT_EQ(dialog.CboCaoYuoYuan->currentIndex(), -1);
    EXPECT_FALSE(dialog.CmdOk->isEnabled());
    EXPECT_EQ(dialog.TxtId->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.cekLock->toolTip(), QStringLiteral("锁定系统后必须选中操作员输入密码后方可解开此系统"));
    choose(dialog, "李四");
    EXPECT_TRUE(dialog.CmdOk->isEnabled());
}

TEST_F(ChangeOperatorFixture, RefusedWhileACountedWindowIsOpen)
{
    ScriptedSeams seams;
    iOpenForms = 1;
    bool opened = false;
    // Should the dialog open after all, it is rejected at once, so the test fails on the flag
    // instead of waiting in a modal loop.
    whenShown<sCngCZY>([&opened](sCngCZY *d) {
        opened = true;
        d->reject();
    });
    main->mnuChangeCZY_Click();
    // The menu handler and Run must each refuse by themselves, which gives the two messages
    // expected below.
    EXPECT_FALSE(sCngCZY::Run(main.get()));
    // Lets queued events run, so that a dialog shown late would still set the flag.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    ASSERT_EQ(seams.messages.size(), 2);
    for (const auto &m : seams.messages) {
        EXPECT_EQ(m.prompt, kRefusal);
        EXPECT_EQ(m.icon, Seams::Exclamation);
    }
    EXPECT_EQ(sOperator, kAdmin);
}

TEST_F(ChangeOperatorFixture, WrongPasswordChangesNothing)
{
    ScriptedSeams seams;
    // Only the difference counts: a refused login must add no row, whatever the log held before.
    const int rowsBefore = logRows(QStringLiteral("交接班"));
    sCngCZY dialog(main.get());
    dialog.show();
    login(dialog, "张三", "ZS"); // the check is case-sensitive
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("口令不正确!"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.focusWidget(), dialog.TxtId);
    // The refused password stays selected, so the next typing replaces it.
    EXPECT_EQ(dialog.TxtId->selectedText(), QStringLiteral("ZS"));
    EXPECT_EQ(sOperator, kAdmin);
    EXPECT_EQ(main->panel(3)->text(), kAdmin);
    EXPECT_EQ(logRows(QStringLiteral("交接班")), rowsBefore);

    // Cancelling then leaves the administrator logged in with his rights.
    dialog.CmdCancle->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(currentOperatorRow(), kAdmin);
    EXPECT_TRUE(main->mnuCZY->isEnabled());
    EXPECT_TRUE(modGlobe::CheckRight(QStringLiteral("系统设置")));
}

TEST_F(ChangeOperatorFixture, SuccessfulChangeLogsInTheNewOperator)
{
    ScriptedSeams seams;
    {
        sCngCZY dialog(main.get());
        login(dialog, "张三", "zs"); // a password kept as typed in an older file
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(sOperator, QStringLiteral("张三"));
    EXPECT_EQ(main->panel(3)->text(), QStringLiteral("张三"));
    EXPECT_EQ(logRows(QStringLiteral("交接班"), QStringLiteral("张三")), 1);
    EXPECT_FALSE(main->mnuCZY->isEnabled());
    EXPECT_FALSE(main->toolButton(1)->isEnabled());
    EXPECT_EQ(currentOperatorRow(), QStringLiteral("张三"));
    // The rights are the new operator's.
    EXPECT_FALSE(modGlobe::CheckRight(QStringLiteral("系统设置")));

    // Back to the administrator, whose password is hashed.
    {
        sCngCZY dialog(main.get());
        login(dialog, kAdmin, initialPassword());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(sOperator, kAdmin);
    EXPECT_TRUE(main->mnuCZY->isEnabled());
    EXPECT_TRUE(main->toolButton(1)->isEnabled());
    EXPECT_EQ(logRows(QStringLiteral("交接班"), kAdmin), 1);

    // The same operator again: one more row.
    {
        sCngCZY dialog(main.get());
        login(dialog, kAdmin, initialPassword());
    }
    // One row comes from the return to the administrator and one from this login, so 1 + 1 = 2:
    // choosing the operator already logged in is not skipped.
    EXPECT_EQ(logRows(QStringLiteral("交接班"), kAdmin), 2);
}

TEST_F(ChangeOperatorFixture, OperatorWithoutPasswordIsAlwaysRefused)
{
    ScriptedSeams seams;
    sCngCZY dialog(main.get());
    // The empty entry is the telling case: a plain comparison would match it with a missing
    // password, yet it must be refused just like "x".
    for (const QString &typed : { QString(), QStringLiteral("x") }) {
        login(dialog, "赵六", typed);
        EXPECT_EQ(seams.prompts().last(), QStringLiteral("口令不正确!"));
    }
    EXPECT_EQ(sOperator, kAdmin);
    dialog.reject();
    EXPECT_EQ(currentOperatorRow(), kAdmin);
}

TEST_F(ChangeOperatorFixture, AnOperatorDeletedSinceTheListWasFilled)
{
    ScriptedSeams seams;
    sCngCZY dialog(main.get());
    // This choice enables CmdOk first, so the disabled button at the end is the effect of the
    // deleted name and not the starting state.
    choose(dialog, "张三");
    // The list still holds the name after the row is gone, so the deletion can only be noticed
    // when the name is chosen.
    dbData->execute(QStringLiteral("DELETE FROM SysUser WHERE Name = '李四'"));
    choose(dialog, "李四");
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("操作员 '李四'已被删除!"));
    EXPECT_EQ(seams.messages[0].icon, Seams::NoIcon);
    EXPECT_FALSE(dialog.CmdOk->isEnabled());
}

TEST_F(ChangeOperatorFixture, LockedDialogOpensOnlyForAPassword)
{
    ScriptedSeams seams;
    sCngCZY dialog(main.get());
    dialog.show();
    // Locking is one-way: the box disables itself and CmdCancle, which leaves a correct password
    // as the way out.
    dialog.cekLock->click();
    EXPECT_TRUE(dialog.locked());
    EXPECT_FALSE(dialog.cekLock->isEnabled());
    EXPECT_FALSE(dialog.CmdCancle->isEnabled());
    // Esc, the window's close and the cancel slot are all ignored.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &esc);
    dialog.close();
    // The slot is called directly because the disabled button would swallow a click; the slot has
    // to check the lock itself.
    dialog.CmdCancle_Click();
    EXPECT_TRUE(dialog.isVisible());

    login(dialog, "李四", "wrong");
    EXPECT_TRUE(dialog.isVisible());
    // The administrator locked the dialog, but another operator's password opens it and logs that
    // operator in.
    login(dialog, "李四", "ls");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sOperator, QStringLiteral("李四"));
}

TEST_F(ChangeOperatorFixture, MenuCommandRunsTheModalDialog)
{
    ScriptedSeams seams;
    // Registered before the command runs, since the modal dialog holds up tbr_ButtonClick until
    // this callback has filled it in and closed it.
    whenShown<sCngCZY>([](sCngCZY *d) {
        d->CboCaoYuoYuan->setCurrentIndex(d->CboCaoYuoYuan->findText("李四"));
        d->TxtId->setText("ls");
        d->CmdOk->click();
    });
    main->tbr_ButtonClick(2);
    EXPECT_EQ(sOperator, QStringLiteral("李四"));
    EXPECT_EQ(logRows(QStringLiteral("交接班"), QStringLiteral("李四")), 1);
    EXPECT_EQ(currentOperatorRow(), QStringLiteral("李四"));
}

} // namespace
