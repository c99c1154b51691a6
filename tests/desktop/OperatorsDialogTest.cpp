/*
 * Drives the operator rights dialog and the add-operator dialog through their own widgets, with
 * message boxes recorded and answered by ScriptedSeams. Choosing an operator moves a standing
 * recordset to that row, ticking a box stores the right there, and closing moves the recordset
 * back to the operator logged in. The tests therefore compare three things: what the dialog shows,
 * what a separate query finds in SysUser, and which row currentOperatorRow() reports. The last
 * test comes in through the menu command and also checks the log and who may open the dialog.
 */
#include "SystemDialogsSupport.h"
#include "desktop/SystemDialogCommands.h"
#include "desktop/fSysUser.h"
#include "core/modGlobe.h"
#include "desktop/sAddUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using testsupport::ScriptedSeams;

// The dialogs treat this name apart from the others: it cannot be deleted and cannot lose its own
// 系统设置 right.
const QString kAdmin = QStringLiteral("管理员");

class OperatorsFixture : public SystemDialogFixture
{
protected:
    // Each test starts with the administrator logged in, which is why a closed dialog must leave
    // currentOperatorRow() at kAdmin.
    void SetUp() override
    {
        SystemDialogFixture::SetUp();
        loggedIn(kAdmin);
    }

    // Sets the combo's index so that its change signal runs the dialog's lookup, as a user's
    // choice would. Choosing the entry already current emits nothing. A failed ASSERT leaves only
    // this helper; the calling test goes on.
    static void choose(fSysUser &d, const QString &name)
    {
        const int i = d.cboSysUser->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        d.cboSysUser->setCurrentIndex(i);
    }

    // Asks the table directly, so a test sees what was stored and not what the dialog shows. The
    // column is quoted into the SQL because a placeholder can stand only for a value; the name is
    // bound.
    QVariant field(const QString &name, const QString &column) const
    {
        return dbData->scalar(
            QStringLiteral("SELECT %1 FROM SysUser WHERE Name = ?").arg(engine::quoteIdentifier(column)), { name });
    }

    int operatorCount(const QString &name) const
    {
        return dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM SysUser WHERE Name = ?"), { name }).toInt();
    }

    // Fills the add-operator dialog and presses OK.
    static void add(sAddUser &d, const QString &name, const QString &pw, const QString &pw2)
    {
        d.TxtUser->setText(name);
        d.txtPWD->setText(pw);
        d.txtPWD2->setText(pw2);
        d.CmdAdd->click();
    }
};

TEST_F(OperatorsFixture, LoadListsEveryOperatorWithNobodyChosen)
{
    ScriptedSeams seams;
    fSysUser dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("系统操作员权限"));
    EXPECT_EQ(iOpenForms, 1);
    QStringList names;
    for (int i = 0; i < dialog.cboSysUser->count(); ++i)
        names << dialog.cboSysUser->itemText(i);
    EXPECT_EQ(names, (QStringList { kAdmin, "张三", "李四", "赵六" }));
    // With nobody chosen there is no row to write to, so the delete button and all the boxes are
    // disabled.
    EXPECT_EQ(dialog.cboSysUser->currentIndex(), -1);
    EXPECT_TRUE(dialog.chosenOperator().isEmpty());
    EXPECT_FALSE(dialog.cmdDel->isEnabled());
    for (QCheckBox *box : dialog.rights) {
        EXPECT_FALSE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    // These captions fix what each index of rights means, and other tests rely on the numbers: 0
    // is 用户管理, 1 is 系统设置, 5 is 修改数据 and 7 is 资料录入. The caption and the column name can differ, as
    // 系统参数设置 and 系统设置 do.
    const QStringList captions { "用户管理；", "系统参数设置；", "收费录入、管理；", "发票打印权限；", "收费记录查看；",
        "修改、删除用户资料；", "每月扣除用户余额；", "区域或安装人员等资料录入；" };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dialog.rights[i]->text(), captions[i]);
}

TEST_F(OperatorsFixture, TickedRightsAreSavedInTheChosenOperatorsRow)
{
    ScriptedSeams seams;
    {
        fSysUser dialog;
        choose(dialog, "张三");
        EXPECT_TRUE(dialog.cmdDel->isEnabled());
        EXPECT_EQ(currentOperatorRow(), QStringLiteral("张三"));
        // 张三 holds every right but 系统设置.
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(dialog.rights[i]->isChecked(), i != 1) << i;
        dialog.rights[1]->setChecked(true); // 系统设置
        dialog.rights[5]->setChecked(false); // 修改数据: stored although no command asks for it
        // 李四 holds no rights, so showing his row unticks the seven boxes now ticked for 张三. Those
        // changes must not be stored as edits: 张三 still has 用户管理 at the end.
        choose(dialog, "李四");
        for (QCheckBox *box : dialog.rights)
            EXPECT_FALSE(box->isChecked());
        dialog.rights[7]->setChecked(true); // 资料录入
        dialog.cmdClose->click();
    }
    EXPECT_TRUE(field("张三", "系统设置").toBool());
    EXPECT_FALSE(field("张三", "修改数据").toBool());
    EXPECT_TRUE(field("张三", "用户管理").toBool());
    EXPECT_TRUE(field("李四", "资料录入").toBool());
    EXPECT_FALSE(field("李四", "用户管理").toBool());
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(OperatorsFixture, ClosingPutsTheStandingRecordsetBackOnTheLoggedInOperator)
{
    ScriptedSeams seams;
    {
        fSysUser dialog;
        choose(dialog, "赵六");
        EXPECT_EQ(currentOperatorRow(), QStringLiteral("赵六"));
        dialog.cmdClose->click();
        EXPECT_EQ(iOpenForms, 0);
        EXPECT_EQ(currentOperatorRow(), kAdmin);
    }
    // Still 0 once the dialog is destroyed: closing and destroying together count the form down
    // once, not twice.
    EXPECT_EQ(iOpenForms, 0);
    // Closed by the window's own close (Esc) too.
    fSysUser dialog;
    choose(dialog, "李四");
    dialog.reject();
    EXPECT_EQ(currentOperatorRow(), kAdmin);
}

TEST_F(OperatorsFixture, AdministratorCannotBeDeletedOthersAfterConfirmation)
{
    ScriptedSeams seams;
    // One answer for each message, in order: Ok for the refusal about the administrator, No for
    // the first question about 李四, Yes for the second.
    seams.answers = { Seams::Ok, Seams::No, Seams::Yes };
    fSysUser dialog;
    choose(dialog, kAdmin);
    dialog.cmdDel->click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("系统管理员不能删除!"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(operatorCount(kAdmin), 1);

    choose(dialog, "李四");
    dialog.cmdDel->click();
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("是否真的删除 '李四'?"));
    EXPECT_EQ(seams.messages[1].icon, Seams::Question);
    EXPECT_EQ(operatorCount("李四"), 1);

    // 李四 is still chosen after the No, so the same button asks again. After the Yes the list drops
    // from four names to three and nobody is chosen.
    dialog.cmdDel->click();
    EXPECT_EQ(operatorCount("李四"), 0);
    EXPECT_EQ(dialog.cboSysUser->findText("李四"), -1);
    EXPECT_EQ(dialog.cboSysUser->count(), 3);
    EXPECT_TRUE(dialog.chosenOperator().isEmpty());
    EXPECT_FALSE(dialog.cmdDel->isEnabled());
    dialog.cmdClose->click();
    EXPECT_EQ(currentOperatorRow(), kAdmin);
}

TEST_F(OperatorsFixture, AnOperatorDeletedMeanwhileIsReported)
{
    ScriptedSeams seams;
    fSysUser dialog;
    choose(dialog, "张三");
    // Deletes the row without the dialog's knowledge: the combo still lists 赵六, and only choosing
    // the name finds the row gone.
    dbData->execute(QStringLiteral("DELETE FROM SysUser WHERE Name = '赵六'"));
    choose(dialog, "赵六");
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("该操作员已被删除!"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(seams.beeps, 1);
    EXPECT_FALSE(dialog.cmdDel->isEnabled());
    // No box may write into whatever row the recordset was left on.
    for (QCheckBox *box : dialog.rights)
        EXPECT_FALSE(box->isEnabled());
}

TEST_F(OperatorsFixture, TheAdministratorsRightsActOnTheNextCommand)
{
    ScriptedSeams seams;
    fSysUser dialog;
    choose(dialog, kAdmin);
    EXPECT_TRUE(dialog.rights[1]->isChecked());
    EXPECT_TRUE(dialog.rights[1]->isEnabled());
    // The administrator is editing his own row, so CheckRight must refuse at once, with the dialog
    // still open and no new login.
    dialog.rights[7]->setChecked(false);
    EXPECT_FALSE(modGlobe::CheckRight(QStringLiteral("资料录入")));
}

// Clearing his own 系统参数设置 would lock everybody out of 授权, 设置, 备份 and 启用 for good.
TEST_F(OperatorsFixture, TheAdministratorKeepsHisOwnSystemSettingsRight)
{
    ScriptedSeams seams;
    fSysUser dialog;
    choose(dialog, kAdmin);
    dialog.show();
    // click() unticks the box before the dialog can object, so a refusal must tick it again as
    // well as keep the stored value. The checks below cover the box, the row and CheckRight.
    dialog.rights[1]->click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("系统参数设置")));
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_TRUE(dialog.rights[1]->isChecked());
    EXPECT_TRUE(field(kAdmin, QStringLiteral("系统设置")).toBool());
    EXPECT_TRUE(modGlobe::CheckRight(QStringLiteral("系统设置")));

    // Another operator's right comes and goes as before.
    choose(dialog, QStringLiteral("张三"));
    // 张三 starts without this right: the first click grants it, the second takes it away, and the
    // message count stays at 1.
    dialog.rights[1]->click();
    EXPECT_TRUE(field(QStringLiteral("张三"), QStringLiteral("系统设置")).toBool());
    dialog.rights[1]->click();
    EXPECT_FALSE(field(QStringLiteral("张三"), QStringLiteral("系统设置")).toBool());
    EXPECT_EQ(seams.messages.size(), 1);
}

struct AddCase
{
    QString name;
    QString pw;
    QString pw2;
    QString message; // empty: added
    // Object name of the field that must have the focus after the refusal.
    const char *focus;
};

TEST_F(OperatorsFixture, NewOperatorIsCheckedBeforeItIsAdded)
{
    // A leading blank is refused just like an empty name. Two empty passwords agree with each
    // other, so comparing them would not be enough and they need a check of their own. "Ab"
    // against "ab" shows that the comparison minds the case.
    const QList<AddCase> cases {
        { "", "a", "a", "操作员名称不正确，第一个字不能为空！", "TxtUser" },
        { " x", "a", "a", "操作员名称不正确，第一个字不能为空！", "TxtUser" },
        { "x", "", "", "必须输入密码!", "txtPWD" },
        { "x", "Ab", "ab", "不能确认密码!", "txtPWD2" },
        { "x", "Ab", "", "不能确认密码!", "txtPWD2" },
    };
    ScriptedSeams seams;
    fSysUser owner;
    for (const AddCase &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        seams.messages.clear();
        sAddUser dialog(&owner, &owner);
        // Shown because isVisible() has to tell that a refusal leaves the dialog open for
        // correction.
        dialog.show();
        add(dialog, c.name, c.pw, c.pw2);
        ASSERT_EQ(seams.messages.size(), 1);
        EXPECT_EQ(seams.messages[0].prompt, c.message);
        EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString(), QString::fromLatin1(c.focus));
        EXPECT_EQ(operatorCount("x"), 0);
        dialog.reject();
    }
}

TEST_F(OperatorsFixture, NewOperatorIsStoredAsTypedWithAHashedPassword)
{
    ScriptedSeams seams;
    fSysUser owner;
    choose(owner, "张三");
    {
        sAddUser dialog(&owner, &owner);
        EXPECT_EQ(dialog.txtPWD->echoMode(), QLineEdit::Password);
        EXPECT_EQ(dialog.txtPWD2->echoMode(), QLineEdit::Password);
        // Only a leading blank is refused: the inner blank and the two trailing ones must reach
        // the table, as the lookups below use the exact name.
        add(dialog, "x y  ", "秘密 1", "秘密 1");
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(operatorCount("x y  "), 1);
    const QVariant pwd = field("x y  ", "PWD");
    EXPECT_NE(pwd.toString(), QStringLiteral("秘密 1"));
    EXPECT_TRUE(isHashedPassword(pwd.toString()));
    EXPECT_TRUE(checkPassword(pwd, QStringLiteral("秘密 1")));
    EXPECT_FALSE(checkPassword(pwd, QStringLiteral("秘密 2")));
    // The table's defaults for a new row: no right at all.
    for (const QString &right : modGlobe::RightFields())
        EXPECT_FALSE(field("x y  ", right).toBool()) << right.toStdString();
    // Listed, but the boxes still show and change the operator chosen before.
    EXPECT_GE(owner.cboSysUser->findText("x y  "), 0);
    EXPECT_EQ(owner.chosenOperator(), QStringLiteral("张三"));
    EXPECT_EQ(currentOperatorRow(), QStringLiteral("张三"));
    // 张三 held 用户管理 until now, so its change to false proves that the box wrote to his row and that
    // adding an operator did not move the recordset.
    owner.rights[0]->setChecked(false);
    EXPECT_FALSE(field("张三", "用户管理").toBool());
    EXPECT_FALSE(field("x y  ", "用户管理").toBool());
}

TEST_F(OperatorsFixture, DuplicateNameCancelsTheAddition)
{
    ScriptedSeams seams;
    fSysUser owner;
    const int listed = owner.cboSysUser->count();
    {
        sAddUser dialog(&owner, &owner);
        dialog.show();
        add(dialog, "李四", "p", "p");
        // Unlike the input errors, which keep the dialog open, a duplicate name closes it as
        // rejected.
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("重复的操作员'李四' 取消增加!如有问题，请与程序开发商联系!"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(operatorCount("李四"), 1);
    EXPECT_EQ(owner.cboSysUser->count(), listed);
    // The recordset outlives the dialog, so a new row left pending on it would still be there for
    // whatever uses it next.
    EXPECT_EQ(rSysUser->editMode(), engine::dbEditNone);
    // The old password still stands.
    EXPECT_TRUE(checkPassword(field("李四", "PWD"), QStringLiteral("ls")));
}

TEST_F(OperatorsFixture, MenuCommandLogsAfterTheDialogAndIsTheAdministratorsAlone)
{
    ScriptedSeams seams;
    installSystemDialogCommands();
    // -1 can be told from a real count, so a callback that never ran does not pass for zero open
    // forms.
    int openWhileShown = -1;
    // Set up before the menu call, because that call returns only after the dialog has closed; the
    // callback makes the choice and closes it.
    whenShown<fSysUser>([&openWhileShown](fSysUser *d) {
        openWhileShown = iOpenForms;
        d->cboSysUser->setCurrentIndex(d->cboSysUser->findText("张三"));
        d->cmdClose->click();
    });
    main->mnuCZY_Click();
    EXPECT_EQ(openWhileShown, 1);
    EXPECT_EQ(iOpenForms, 0);
    EXPECT_EQ(currentOperatorRow(), kAdmin);
    // The entry is under the administrator although 张三 was the operator last chosen in the dialog.
    EXPECT_EQ(logRows(QStringLiteral("操作员授权"), kAdmin), 1);

    // An operator other than the administrator gets no dialog, even holding 系统设置 and reaching the command.
    dbData->execute(QStringLiteral("UPDATE SysUser SET 系统设置 = 1 WHERE Name = '张三'"));
    sOperator = QStringLiteral("张三");
    bool opened = false;
    whenShown<fSysUser>([&opened](fSysUser *d) {
        opened = true;
        d->reject();
    });
    EXPECT_FALSE(Commands::run(QStringLiteral("fSysUser")));
    // Gives a dialog that was only queued the chance to appear before opened is checked.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
}

} // namespace
