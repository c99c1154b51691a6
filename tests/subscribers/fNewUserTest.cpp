/*
 * Drives the subscriber registration form as an operator would, with Enter, typed and pasted text
 * and clicks, and checks focus, prompts, status line and database rows. The fixture seeds the
 * lookup tables, the clock and the serial number before each test, while scripted seams answer the
 * message boxes and record them. Tests load the form directly, through its command or inside an
 * MDI area, and use the walk helpers to bring a new subscriber to the save. bStar chooses between
 * everyday registration and the initial entry, so it has to be set before the form is loaded.
 */
#include "subscribers/fNewUser.h"
#include "DesktopTestSupport.h"
#include "FormKeys.h"
#include "SubscriberFixture.h"
#include "desktop/Commands.h"
#include "desktop/modGlobeForms.h"
#include "subscribers/DataControl.h"
#include "subscribers/DateBox.h"
#include "subscribers/SubscriberCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>

// With this state a new subscriber is proposed the number Y260520000042: Y, the date 20 May 2026
// as 260520, then the serial 42 in six digits.
class fNewUserTest : public SubscriberFixture
{
protected:
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        // The counter rises on load and falls on close; starting from 0 lets the tests expect
        // exactly 1 for one open form.
        iOpenForms = 0;
        // true is everyday registration. The initial-entry tests set it to false before they
        // create the form, because the title, the note on loading and the stop at dtpEnd depend on
        // it.
        bStar = true;
        // Day 20 lies after CalcDate 15, so a plain walk gives a subscriber paid to the end of May
        // who owes nothing. The test for the other side moves CalcDate to 20.
        seams.clock = QDateTime(QDate(2026, 5, 20), QTime(9, 0));
        for (const char *area : { "东区", "西区" })
            dbData->execute("INSERT INTO 区域 (区域) VALUES (?)", { QString::fromUtf8(area) });
        for (const char *type : { "家庭", "单位" })
            dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES (?)", { QString::fromUtf8(type) });
        dbData->execute("INSERT INTO 销售人员 (Name) VALUES ('张三')");
        // A save raises this to 43; a refused save must leave it at 42.
        dbData->execute("UPDATE System SET liushuihao = 42");
    }
    void TearDown() override
    {
        // form is a QPointer and turns null when Qt deletes the form, for example together with
        // its MDI area, and delete then does nothing. The form goes before the base fixture takes
        // down what it set up.
        delete form;
        SubscriberFixture::TearDown();
        bStar = false;
    }
    // The form opened by its command inside area, as the main window opens it.
    void openInArea(QMdiArea &area, const QSize &size)
    {
        Commands::clear();
        // The area is handed over before the command runs, so that the form opens as a child of
        // it.
        testsupport::useMdiArea(area, size);
        installSubscriberCommands();
        // A failed ASSERT returns from this helper alone, which is why the tests wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(Commands::run("fNewUser"));
        form = fNewUser::instance();
        ASSERT_TRUE(form);
    }
    // Overwrites the pointer without deleting a form that is already there, so a test that loads
    // again deletes the old form first.
    fNewUser *load()
    {
        form = new fNewUser;
        form->Form_Load();
        // Messages from loading are dropped so that a test counts its own. The tests on the note
        // shown at loading build the form by hand instead.
        seams.messages.clear();
        return form;
    }
    QString focused() const
    {
        // QWidget::focusWidget gives the child that last took the focus inside the form even when
        // the window is not shown or active, so the walks need no visible window.
        QWidget *w = form->focusWidget();
        return w ? inputOf(w)->objectName() : QString();
    }
    // Return goes to the focused child, or to the form itself while no child has the focus.
    void enter() { sendKey(form->focusWidget() ? form->focusWidget() : form.data(), Qt::Key_Return); }
    // Types into the focused input as an operator would, replacing the selected text.
    void type(const QString &text)
    {
        // Does nothing when the focused input is not a line edit. setText sends no key events, so
        // the key filter of the amount boxes is not exercised here; the tests on bad input send
        // keys, paste or commit text.
        QWidget *w = inputOf(form->focusWidget());
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setText(text);
    }
    // Walks a new subscriber to its save; every stop is checked.
    void walkToSave(const QString &rent = QStringLiteral("50"))
    {
        walkToLastStop(rent);
        enter(); // saves
    }
    // Walks a new subscriber up to the remark box, the last stop before the save.
    void walkToLastStop(const QString &rent = QStringLiteral("50"))
    {
        // Fits the first new subscriber of a form, because it expects the stop at cboQiYi, which
        // the form passes by for the next one.
        form->CmdNew->click();
        ASSERT_EQ(focused(), "txtYongHuBanhao");
        enter();
        ASSERT_EQ(focused(), "txtName");
        type("赵六");
        // txtAddress comes twice: the second Enter finds the box still empty and stays there, as
        // an address is required.
        for (const char *stop : { "txtDH", "txtDW", "txtAddress", "txtAddress" }) {
            enter();
            ASSERT_EQ(focused(), stop);
        }
        type("幸福路2号");
        for (const char *stop : { "txtShengFeiZheng", "cboQiYi", "cboLX" }) {
            enter();
            ASSERT_EQ(focused(), stop);
        }
        // Index 0 is 家庭, the type the saved row is later checked for.
        form->cboLX->setCurrentIndex(0);
        for (const char *stop : { "txtIPdizhi", "txtYouHui", "txtCZF", "txtYeZu" }) {
            enter();
            ASSERT_EQ(focused(), stop);
        }
        type(rent);
        enter();
        ASSERT_EQ(focused(), "dtpAZ");
        // The paid-until box is a stop only in the initial entry; in everyday registration the
        // walk goes straight from the start date to the staff box.
        if (!bStar) {
            enter();
            ASSERT_EQ(focused(), "dtpEnd");
        }
        for (const char *stop : { "cboAZRY", "txtBeiZhu" }) {
            enter();
            ASSERT_EQ(focused(), stop);
        }
    }

    // Stands in for message boxes, input prompts and the clock. Answers and inputs are set before
    // the step that asks, and messages keeps each box shown with its prompt, title, icon and
    // default button.
    testsupport::ScriptedSeams seams;
    QPointer<fNewUser> form;
};

TEST_F(fNewUserTest, EmptyRegisterShowsZeroAndOnlyNewAndOthers)
{
    load();
    EXPECT_EQ(iOpenForms, 1);
    EXPECT_EQ(form->windowTitle(), "开 户");
    // Without a row the position reads 0; with rows it counts from 1.
    EXPECT_EQ(form->dtaUser->caption(), "登记用户共:0  第:0");
    QStringList enabled;
    // The navigator's arrows are QToolButtons and so are not in this list. The case-sensitive sort
    // makes the result independent of the widget tree and puts CmdNew before cmdOthers.
    for (QPushButton *b : form->findChildren<QPushButton *>())
        if (b->isEnabled())
            enabled << b->objectName();
    enabled.sort();
    EXPECT_EQ(enabled, (QStringList { "CmdNew", "cmdOthers" }));
    EXPECT_FALSE(form->txtName->isEnabled());
    EXPECT_EQ(form->cboLX->count(), 2);
    EXPECT_EQ(form->cboAZRY->itemText(0), "张三");
}

TEST_F(fNewUserTest, StatusLineFollowsTheNavigator)
{
    addSubscriber("Y000001", "甲");
    addSubscriber("Y000002", "乙");
    addSubscriber("Y000003", "丙");
    load();
    EXPECT_EQ(form->dtaUser->caption(), "登记用户共:3  第:1");
    EXPECT_EQ(form->txtName->text(), "甲");
    form->dtaUser->moveLast();
    EXPECT_EQ(form->dtaUser->caption(), "登记用户共:3  第:3");
    form->dtaUser->moveNext(); // stays on the last row
    EXPECT_EQ(form->txtName->text(), "丙");
    form->dtaUser->movePrevious();
    EXPECT_EQ(form->txtName->text(), "乙");
    EXPECT_EQ(form->txtYeZu->text(), "50");
    EXPECT_TRUE(form->cmdDelet->isEnabled());
}

// The data file was replaced under the workstation: moving to another subscriber says so, instead of showing the
// boxes empty as if the subscriber had no data.
TEST_F(fNewUserTest, MovingOnAReplacedFileSaysSoInsteadOfShowingEmptyBoxes)
{
    addSubscriber("Y000001", "甲");
    addSubscriber("Y000002", "乙");
    load();
    ASSERT_EQ(form->txtName->text(), "甲");
    // The copy has the same content, so what the form has to notice is that the path now leads to
    // another file, not that the data changed.
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    // std::filesystem::rename replaces an existing target, while QFile::rename refuses when the
    // target exists.
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    QToolButton *next = nullptr;
    // The arrow is picked by its caption so that the move is a real click on the navigator, the
    // way the operator would meet the message.
    for (QToolButton *b : form->dtaUser->findChildren<QToolButton *>())
        if (b->text() == QStringLiteral("▶"))
            next = b;
    ASSERT_TRUE(next);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")));
}

TEST_F(fNewUserTest, EnterWalkStopsAtEachInputThenSaves)
{
    load();
    walkToSave();
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
    EXPECT_FALSE(form->isEditing());
    // The serial 42 went into the number as 000042 and was then raised to 43.
    EXPECT_EQ(count("用户资料", "Y260520000042"), 1);
    EXPECT_EQ(serial(), 43);
    // 20 May is past CalcDate 15: paid to the end of this month, nothing owed.
    EXPECT_EQ(dbData->scalar("SELECT 终止日期 FROM 用户资料").toDate(), QDate(2026, 5, 31));
    EXPECT_EQ(dbData->scalar("SELECT 开通日期 FROM 用户资料").toDate(), QDate(2026, 5, 20));
    EXPECT_EQ(dbData->scalar("SELECT 当前余额 FROM 用户资料").toDouble(), 0.0);
    EXPECT_EQ(dbData->scalar("SELECT 用户类型 FROM 用户资料").toString(), "家庭");
    EXPECT_EQ(dbData->scalar("SELECT 计费状态 FROM 用户资料").toBool(), true);
    // The saved subscriber is at once the current row, 1 of 1.
    EXPECT_EQ(form->dtaUser->caption(), "登记用户共:1  第:1");
    EXPECT_EQ(form->CmdNew->text(), "新增用户 &N");
    EXPECT_EQ(focused(), "CmdNew");
}

TEST_F(fNewUserTest, OnOrBeforeCalcDateTheNewSubscriberOwesThisMonth)
{
    // With CalcDate 20, the 20th itself still counts as on or before it: the paid-until date falls
    // back to 30 April and the rent of 45.5 for May is owed, a balance of -45.5.
    SaveSetting("System", "CalcDate", "20");
    // UseDate 0 leaves the date out of the number, giving Y000042 in place of Y260520000042.
    SaveSetting("System", "UseDate", "0");
    load();
    walkToSave("45.5");
    EXPECT_EQ(count("用户资料", "Y000042"), 1);
    EXPECT_EQ(dbData->scalar("SELECT 终止日期 FROM 用户资料").toDate(), QDate(2026, 4, 30));
    EXPECT_EQ(dbData->scalar("SELECT 当前余额 FROM 用户资料").toDouble(), -45.5);
}

TEST_F(fNewUserTest, AreaIsVisitedOnlyForTheFirstNewSubscriber)
{
    load();
    walkToSave();
    // This has to be the same form as for the first save; a fresh one would stop at the area box
    // again.
    form->CmdNew->click();
    enter();
    type("钱七");
    for (const char *stop : { "txtDH", "txtDW", "txtAddress", "txtAddress" }) {
        (void)stop; // the inputs the walk passes, named for the reader
        enter();
    }
    type("幸福路3号");
    enter();
    EXPECT_EQ(focused(), "txtShengFeiZheng");
    enter();
    EXPECT_EQ(focused(), "cboLX"); // the area box is passed by
    form->cmdCancel_Click();
}

TEST_F(fNewUserTest, ZeroRentIsAskedOnceThenRequired)
{
    load();
    form->CmdNew->click();
    enter();
    type("赵六");
    // These four Enters reach txtDH, txtDW and txtAddress, and the last one stays in the empty
    // address.
    for (int i = 0; i < 4; ++i)
        enter();
    type("地址");
    // Three stops: txtShengFeiZheng, cboQiYi and cboLX.
    for (int i = 0; i < 3; ++i)
        enter();
    form->cboLX->setCurrentIndex(1);
    // Four stops: txtIPdizhi, txtYouHui, txtCZF and txtYeZu, where the rent is left empty.
    for (int i = 0; i < 4; ++i)
        enter();
    ASSERT_EQ(focused(), "txtYeZu");
    // No leaves the question open, so the next Enter puts it again. After Yes it is not repeated,
    // yet the empty box still holds the walk until a 0 is typed.
    seams.answers = { Seams::No };
    enter();
    EXPECT_EQ(seams.prompts(), QStringList { "此用户月租为0 ？" });
    EXPECT_EQ(focused(), "txtYeZu");
    seams.answers = { Seams::Yes };
    enter();
    EXPECT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(focused(), "txtYeZu"); // still empty: required
    enter();
    EXPECT_EQ(seams.messages.size(), 2); // not asked again
    type("0");
    enter();
    EXPECT_EQ(focused(), "dtpAZ");
    // From dtpAZ the first Enter goes to the staff box, the second to the remark, and the third
    // saves.
    enter();
    enter();
    enter();
    EXPECT_EQ(dbData->scalar("SELECT 月租 FROM 用户资料").toDouble(), 0.0);
    EXPECT_EQ(dbData->scalar("SELECT COUNT(*) FROM 用户资料").toInt(), 1);
}

TEST_F(fNewUserTest, InitialEntryTurnsPaidMonthsIntoCredit)
{
    bStar = false;
    seams.clock = QDateTime(QDate(2026, 5, 15), QTime(9, 0));
    // Built by hand, because load() would drop the note that is checked next.
    form = new fNewUser;
    form->Form_Load();
    EXPECT_EQ(seams.prompts(),
        QStringList { "初始化用户资料时，确定了用户的服务期限后，系统将剩余服务月份按每月月租计算余额！ " });
    EXPECT_EQ(form->windowTitle(), "新增用户...录入初始用户");
    seams.messages.clear();
    seams.answers = { Seams::Yes };
    walkToSave();
    ASSERT_EQ(seams.messages.size(), 1);
    // From May to 31 December leaves June to December, 7 months; 7 times the rent of 50 is the
    // credit of 350. The walk does not change dtpEnd, so 31 December is the date the form itself
    // proposes.
    EXPECT_EQ(seams.messages[0].prompt,
        "系统已计算出此用户还剩下: 7 个月服务，按每月月租: 50 计算，折换成余额相当于:350,"
        "如果不是，请确定此用户的期限！");
    EXPECT_EQ(seams.messages[0].title, "初始化用户余额");
    EXPECT_EQ(dbData->scalar("SELECT 当前余额 FROM 用户资料").toDouble(), 350.0);
    EXPECT_EQ(dbData->scalar("SELECT 终止日期 FROM 用户资料").toDate(), QDate(2026, 12, 31));
}

TEST_F(fNewUserTest, InitialEntryNoGoesBackToThePaidUntilDate)
{
    bStar = false;
    form = new fNewUser;
    form->Form_Load();
    // Set after Form_Load, so that No goes to the balance question and not to the note shown on
    // loading.
    seams.answers = { Seams::No };
    walkToSave();
    // No stores nothing and returns to the date from which the months were counted, with the form
    // still adding.
    EXPECT_EQ(focused(), "dtpEnd");
    EXPECT_TRUE(form->isEditing());
    EXPECT_EQ(countAll("用户资料"), 0);
    form->cmdCancel_Click();
}

TEST_F(fNewUserTest, TypedDuplicateNumberKeepsAddingWithTheNumberSelected)
{
    // This is the very number the form will propose from the clock and serial 42, so the walk gets
    // as far as the save and is refused there.
    addSubscriber("Y260520000042", "甲");
    load();
    walkToSave();
    EXPECT_EQ(seams.prompts(), QStringList { "用户编号重复！" });
    EXPECT_TRUE(form->isEditing());
    EXPECT_EQ(form->CmdNew->text(), "确定新增 &O");
    EXPECT_EQ(focused(), "txtYongHuBanhao");
    // The number is left selected so that typing replaces it.
    EXPECT_EQ(form->txtYongHuBanhao->selectedText(), "Y260520000042");
    EXPECT_EQ(serial(), 42);
    // The marks were cleared: the next Enter walks from the number box again.
    form->txtYongHuBanhao->setText("Y260520000099");
    enter();
    EXPECT_EQ(focused(), "txtYongHuBanhao");
    // This Enter passes by the name, which is already filled in, and goes on to txtDH.
    enter();
    EXPECT_EQ(focused(), "txtDH");
}

TEST_F(fNewUserTest, CloseIsRefusedWhileAddingOrEditing)
{
    addSubscriber("Y000001", "甲");
    load();
    form->CmdNew->click();
    // QWidget::close returns false when the close event is ignored, so the form stays open and
    // stays counted.
    EXPECT_FALSE(form->close());
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(seams.messages[0].prompt,
        "您刚才按了修改或增加记录按扭，为了确定您是否真的要退出或切换操作，请您必须先按‘取消’或‘确定’"
        "按扭！");
    sendKey(form->focusWidget(), Qt::Key_Escape); // Esc cancels
    EXPECT_FALSE(form->isEditing());
    EXPECT_EQ(form->txtName->text(), "甲");
    form->cmdEdit_Click();
    EXPECT_FALSE(form->close());
    EXPECT_EQ(iOpenForms, 1);
    // The button that began the edit also confirms it, here with unchanged values.
    form->cmdEdit_Click();
    EXPECT_FALSE(form->isEditing());
    EXPECT_TRUE(form->close());
    EXPECT_EQ(iOpenForms, 0);
}

TEST_F(fNewUserTest, DropDownListsIgnoreTypingAndAmountsTakeDigitsOnly)
{
    load();
    form->CmdNew->click();
    form->cboLX->setCurrentIndex(0);
    // The letter goes to the combo box's inner line edit and Backspace to the combo box itself;
    // neither may change the choice.
    sendKey(form->cboLX->lineEdit(), Qt::Key_A, "a");
    sendKey(form->cboLX, Qt::Key_Backspace, "\b");
    EXPECT_EQ(form->cboLX->currentText(), "家庭");
    form->txtYeZu->setFocus();
    // Key by key: 1, then a is dropped, 2, the ideographic full stop U+3002 becomes a point, 5,
    // and the minus is dropped, which leaves 12.5. The full stop has no key code of its own and is
    // sent with key 0.
    for (const auto &[key, text] :
        std::initializer_list<std::pair<int, QString>> { { Qt::Key_1, "1" }, { Qt::Key_A, "a" }, { Qt::Key_2, "2" },
            { 0, QString(QChar(0x3002)) }, { Qt::Key_5, "5" }, { Qt::Key_Minus, "-" } })
        sendKey(form->txtYeZu, key, text);
    EXPECT_EQ(form->txtYeZu->text(), "12.5");
    sendKey(form->txtYeZu, Qt::Key_Backspace, "\b");
    EXPECT_EQ(form->txtYeZu->text(), "12.");
    // The same from an input method.
    form->txtYouHui->setFocus();
    testsupport::commitText(form->txtYouHui, QStringLiteral("3。5元"));
    EXPECT_EQ(form->txtYouHui->text(), "3.5");
    form->cmdCancel_Click();
}

TEST_F(fNewUserTest, FailedEditKeepsTheTypedValuesAndSaysSo)
{
    addSubscriber("Y000001", "甲");
    addSubscriber("Y000002", "乙");
    load();
    form->dtaUser->moveLast();
    form->cmdEdit_Click();
    EXPECT_EQ(seams.prompts(), QStringList { "此操作正常情况应在派工界面进行，通过录入一张派工单完成操作。" });
    seams.messages.clear();
    EXPECT_EQ(form->dtaUser->caption(), "正在修改用户...");
    EXPECT_FALSE(form->dtaUser->isEnabled());
    // A TEMP trigger belongs to this connection and makes the database abort an update of this
    // table. Reading still works, so the check for a duplicate number can run before any write is
    // tried.
    dbData->execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON 用户资料 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    form->txtYongHuBanhao->setText("Y000001");
    form->txtName->setText("乙改");
    enter(); // cmdEdit is the default button now
    ASSERT_EQ(seams.prompts(), QStringList { "用户编号重复！" }); // refused before anything is written
    EXPECT_EQ(form->txtName->text(), "乙改");
    form->txtYongHuBanhao->setText("Y000003");
    seams.messages.clear();
    enter();
    // A write refused by the database gives two messages, the second saying that nothing was
    // saved. The duplicate number above gave a single one, which shows that it was caught earlier.
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_TRUE(seams.messages[1].prompt.startsWith("修改没有保存！"));
    EXPECT_TRUE(form->isEditing());
    EXPECT_EQ(form->txtName->text(), "乙改");
    EXPECT_EQ(form->txtYongHuBanhao->text(), "Y000003");
    EXPECT_EQ(form->cmdEdit->text(), "确定修改 &O");
    // The row is still found under its old number with its old name, so nothing of the refused
    // update remained.
    EXPECT_EQ(dbData->scalar("SELECT 名称 FROM 用户资料 WHERE 编号 = 'Y000002'").toString(), "乙");
    // Once the file takes it, it saves.
    dbData->execute("DROP TRIGGER refuse");
    enter();
    EXPECT_FALSE(form->isEditing());
    EXPECT_EQ(dbData->scalar("SELECT 名称 FROM 用户资料 WHERE 编号 = 'Y000003'").toString(), "乙改");
    EXPECT_EQ(form->dtaUser->caption(), "登记用户共:2  第:2");
    // Enter in the browse state starts the next edit.
    enter();
    EXPECT_TRUE(form->isEditing());
    form->cmdEdit_Click();
}

TEST_F(fNewUserTest, FailedEditCanBeAbandoned)
{
    addSubscriber("Y000001", "甲");
    addSubscriber("Y000002", "乙");
    load();
    form->dtaUser->moveLast();
    form->EditZiLiao(true);
    EXPECT_TRUE(seams.messages.isEmpty()); // no warning for a work order's edit
    form->txtYongHuBanhao->setText("Y000001");
    form->cmdEdit->click();
    // After a refused confirmation Cancel is the way back to the stored values, so it must stay
    // enabled.
    ASSERT_TRUE(form->cmdCancel->isEnabled());
    form->cmdCancel->click();
    EXPECT_FALSE(form->isEditing());
    EXPECT_EQ(form->txtYongHuBanhao->text(), "Y000002");
}

TEST_F(fNewUserTest, DeleteAsksAndRemovesEverythingOfTheSubscriber)
{
    addSubscriber("Y000001", "甲");
    // A quote in the number would end an SQL string early if it were put into a statement
    // unescaped, and the balance of -50 brings up the first of the two questions.
    addSubscriber("Y'02", "乙", -50);
    addWorkOrder("G1", "Y'02");
    addCharge("S1", "Y'02");
    load();
    form->dtaUser->moveLast();
    // Yes passes the balance question and No then stops the deletion itself, so both rows must
    // still be there.
    seams.answers = { Seams::Yes, Seams::No };
    EXPECT_FALSE(form->DelRecordset());
    EXPECT_EQ(seams.prompts(),
        (QStringList { "用户:'乙',账户余额不为0!(服务未到期或欠费),真的要删除吗？",
            "删除此用户将不可撤消操作，并且将删除施工单中及缴费记录中关于此户的记录， 确实要删除用户: '乙'" }));
    // The second button is the default, so a bare Enter does not give the first answer.
    EXPECT_EQ(seams.messages[1].defaultButton, 2);
    EXPECT_EQ(countAll("用户资料"), 2);
    seams.answers = { Seams::Yes, Seams::Yes };
    EXPECT_TRUE(form->DelRecordset());
    EXPECT_EQ(countAll("用户资料"), 1);
    EXPECT_EQ(countAll("工程申请"), 0);
    EXPECT_EQ(countAll("收费资料"), 0);
    EXPECT_EQ(form->txtName->text(), "甲"); // the last row went: back to the first
    EXPECT_EQ(form->dtaUser->caption(), "登记用户共:1  第:1");
    seams.answers = { Seams::Yes };
    seams.messages.clear();
    EXPECT_TRUE(form->DelRecordset()); // a zero balance asks only once
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(form->txtName->text(), "");
    EXPECT_FALSE(form->cmdDelet->isEnabled());
    EXPECT_FALSE(form->cmdEdit->isEnabled());
    EXPECT_EQ(form->dtaUser->caption(), "登记用户共:0  第:0");
}

TEST_F(fNewUserTest, InitialEntryDeleteAsksOnlyTheSecondQuestion)
{
    bStar = false;
    // In everyday registration a balance of 300 would bring up a question of its own; in the
    // initial entry it is passed over.
    addSubscriber("Y000001", "甲", 300);
    form = new fNewUser;
    form->Form_Load();
    seams.messages.clear();
    seams.answers = { Seams::Yes };
    EXPECT_TRUE(form->DelRecordset());
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.startsWith("删除此用户将不可撤消操作"));
    EXPECT_EQ(countAll("用户资料"), 0);
}

TEST_F(fNewUserTest, FindByNumberStaysSilentlyWhenMissing)
{
    addSubscriber("Y000001", "甲");
    addSubscriber("Y000002", "乙");
    addSubscriber("Y000003", "丙");
    load();
    // Inputs are handed out in order, one for each prompt. The second number is in no row, so the
    // form has to stay on 乙 without a message.
    seams.inputs = { { true, "Y000002" }, { true, "Y999999" }, { false, "" } };
    form->cmdFind2_Click();
    EXPECT_EQ(form->txtName->text(), "乙");
    EXPECT_EQ(seams.inputRequests[0].prompt, "请输入要查找的编号:");
    form->cmdFind2_Click();
    EXPECT_EQ(form->txtName->text(), "乙");
    EXPECT_FALSE(form->FindUser(QString()));
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_TRUE(form->FindUser("Y000003"));
    EXPECT_EQ(form->dtaUser->caption(), "登记用户共:3  第:3");
    EXPECT_TRUE(form->FindUserByName("甲"));
    EXPECT_EQ(form->txtYongHuBanhao->text(), "Y000001");
    // Blanks around a number typed or pasted are no part of it.
    seams.inputs = { { true, " Y000002\t" } };
    QTest::mouseClick(form->cmdFind2, Qt::LeftButton);
    EXPECT_EQ(form->txtName->text(), "乙");
}

// Numbers are found as the twin check compares them: held in full-width forms, with blanks around them (older
// rows), or in another letter case, each is found by every form that reads as it.
TEST_F(fNewUserTest, FindByNumberTakesEveryFormTheTwinCheckTakesForTheSame)
{
    addSubscriber("０００３", "全角三");
    addSubscriber(" 0005 ", "旧五");
    addSubscriber("Y000001", "甲");
    addSubscriber("0007", "半角七");
    load();
    struct Case
    {
        const char *typed;
        const char *name;
    };
    const Case cases[] = {
        { "0003", "全角三" }, { "0005", "旧五" }, { "０００７", "半角七" }, { "\u3000０００５\t", "旧五" },
        { "y000001", "甲" }, { "Ｙ０００００１", "甲" },
        { "00003", "甲" }, // no such number: the form stays where it was
    };
    // A search starts where the one before it ended, and the last case relies on that: 00003
    // matches no row, because numbers are compared as text and not by value, and the form is still
    // on 甲 from the case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        seams.inputs = { { true, QString::fromUtf8(c.typed) } };
        QTest::mouseClick(form->cmdFind2, Qt::LeftButton);
        EXPECT_EQ(form->txtName->text(), QString::fromUtf8(c.name));
    }
    EXPECT_EQ(form->txtYongHuBanhao->text(), "Y000001");
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(fNewUserTest, CommandShowsTheOneForm)
{
    Commands::clear();
    installSubscriberCommands();
    ASSERT_TRUE(Commands::run("fNewUser"));
    form = fNewUser::instance();
    ASSERT_TRUE(form);
    EXPECT_EQ(iOpenForms, 1);
    ASSERT_TRUE(Commands::run("fNewUser"));
    // The second run comes back to the existing form; it neither makes another nor counts it
    // twice.
    EXPECT_EQ(fNewUser::instance(), form.data());
    EXPECT_EQ(iOpenForms, 1);
    Commands::clear();
}

TEST_F(fNewUserTest, EnterWalksInsideTheMainWindowsMdiArea)
{
    QMdiArea area;
    ASSERT_NO_FATAL_FAILURE(openInArea(area, QSize(1000, 700)));
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_TRUE(area.subWindowList().first()->isMaximized());
    walkToSave();
    EXPECT_EQ(countAll("用户资料"), 1);
    // Closing the child while adding is refused; in the browse state it closes and is no longer counted.
    form->CmdNew->click();
    // The form inside ignores the close event while adding, so its frame stays in the area.
    area.closeAllSubWindows();
    EXPECT_EQ(area.subWindowList().size(), 1);
    form->cmdCancel_Click();
    area.closeAllSubWindows();
    // Closing a child frame deletes it through deleteLater, and no event loop runs here to carry
    // that out, so the deferred deletes are delivered by hand before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(iOpenForms, 0);
    EXPECT_FALSE(form);
    // area is a local of this test, so Commands has to let go of it before it is destroyed.
    Commands::setMdiArea(nullptr);
    Commands::clear();
}

TEST_F(fNewUserTest, ASmallWindowScrollsToTheStatusLineAndTheButtons)
{
    QMdiArea area;
    ASSERT_NO_FATAL_FAILURE(openInArea(area, QSize(700, 380)));
    // The frame opens maximised; brought back to normal at this small size, it must let the status
    // line and the buttons be reached by scrolling.
    testsupport::showFrameNormalAt(form, QSize(700, 380));
    for (QWidget *part : std::initializer_list<QWidget *> { form->dtaUser, form->CmdNew, form->cmdCancel })
        EXPECT_TRUE(testsupport::scrollsIntoView(form, part)) << part->objectName().toStdString();
    form->close();
    Commands::setMdiArea(nullptr);
    Commands::clear();
}

TEST_F(fNewUserTest, TheFormStaysMaximisedBehindTheOfferedWorkOrder)
{
    QMdiArea area;
    ASSERT_NO_FATAL_FAILURE(openInArea(area, QSize(1000, 700)));
    QMdiSubWindow *formFrame = Commands::frameOf(form);
    ASSERT_TRUE(formFrame && formFrame->isMaximized());
    // This accepts the work order offered after the save, which then opens as the second child of
    // the area. It has to be set before the walk, because the question comes with the last Enter.
    seams.answers = { Seams::Yes };
    walkToSave();
    ASSERT_EQ(area.subWindowList().size(), 2);
    QMdiSubWindow *orderFrame = area.activeSubWindow();
    ASSERT_NE(orderFrame, formFrame);
    // By default QMdiArea maximises the child that is activated after a maximised one. That must
    // not happen here: the order keeps its own size of 637 by 403, and the form stays maximised
    // behind it.
    EXPECT_FALSE(orderFrame->isMaximized());
    EXPECT_FALSE(orderFrame->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(orderFrame->widget()->size(), QSize(637, 403));
    EXPECT_TRUE(formFrame->isMaximized());
    orderFrame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(formFrame->isMaximized());
    form->close();
    Commands::setMdiArea(nullptr);
    Commands::clear();
}

TEST_F(fNewUserTest, SavedSubscriberIsOfferedAnAccountOpeningOrderWhenStarted)
{
    QStringList opened;
    // The hook is static and the lambda refers to the local list opened, so it is set back to
    // nullptr at the end; a later save would otherwise write to a destroyed list.
    fNewUser::openAccountOrder = [&](const QString &number) { opened << number; };
    load();
    seams.answers = { Seams::Yes };
    walkToSave();
    ASSERT_EQ(seams.prompts(), QStringList { "成功保存用户资料!立即填写派工单吗？" });
    EXPECT_EQ(seams.messages[0].defaultButton, 2);
    EXPECT_EQ(opened, QStringList { "Y260520000042" });
    // The initial entry never offers it.
    delete form;
    bStar = false;
    seams.messages.clear();
    form = new fNewUser;
    form->Form_Load();
    seams.answers = { Seams::Yes };
    form->dtaUser->moveFirst();
    walkToSave();
    EXPECT_EQ(countAll("用户资料"), 2);
    EXPECT_EQ(seams.messages.size(), 2); // the load's note and the balance question only
    EXPECT_EQ(opened.size(), 1);
    fNewUser::openAccountOrder = nullptr;
}

TEST_F(fNewUserTest, DocumentButtonsAreOfferedOnlyWhenInstalled)
{
    Commands::clear();
    int printed = 0;
    // The command's name joins form and button, and it is set before the form is loaded. The
    // lambda refers to the local counter, so the commands are cleared before the test ends.
    Commands::set("fNewUser.cmdPrint", [&] {
        ++printed;
        return true;
    });
    addSubscriber("Y000001", "甲");
    load();
    // The form itself is not shown, so isVisible would be false for its buttons. isVisibleTo tells
    // whether a button would appear along with the form.
    EXPECT_FALSE(form->cmdPrintDJ->isVisibleTo(form));
    EXPECT_FALSE(form->cmdOthers->isVisibleTo(form));
    ASSERT_TRUE(form->cmdPrint->isVisibleTo(form));
    form->cmdPrint->click();
    EXPECT_EQ(printed, 1);
    Commands::clear();
}

namespace {

void commitFromInputMethod(QWidget *box, const QString &text)
{
    testsupport::commitText(box, text);
}

// One kind of bad input and the box it arrives in, as the counter staff produced them. Either the box itself keeps
// the bad characters out and the subscriber is saved with what it holds (field and value stored), or the save refuses
// the value with a message naming the box (label) and everything typed stays on screen with nothing stored.
struct BadBox
{
    const char *what;
    // Object name, used to find the box and to check that the focus is back on it after a refusal.
    const char *box;
    // Runs once the walk has reached the remark box and the focus has been put back on this box.
    std::function<void(fNewUser *)> input;
    const char *label; // refused at the save; nullptr when the box kept the bad characters out
    const char *field = nullptr;
    // Expected content of the column; an invalid QVariant means that it was left null.
    QVariant stored = {};
};

} // namespace

TEST_F(fNewUserTest, ABadBoxNeverThrowsTheRegistrationAway)
{
    const QString longAddress(300, QChar(0x8DEF));
    // Cleaned input: 1..2 loses its second point and is stored as 1.2, 12。。5 becomes 12.5, and
    // letters pasted into the empty txtCZF leave the column null. Among the dates, a start of 1
    // August is saved with the default paid-until date of 31 May, while 31 December 2025 against a
    // start of 20 May 2026 is refused, so lying before the start is not by itself the ground for
    // refusal.
    const BadBox cases[] = {
        { "double point", "txtYeZu",
            [](fNewUser *f) {
                f->txtYeZu->selectAll();
                QTest::keyClicks(f->txtYeZu, "1..2");
            },
            nullptr, "月租", 1.2 },
        { "pasted letters", "txtCZF",
            [](fNewUser *f) {
                QApplication::clipboard()->setText(QStringLiteral("四十元整"));
                f->txtCZF->paste();
            },
            nullptr, "初装费", QVariant() },
        { "input-method text", "txtYouHui",
            [](fNewUser *f) { commitFromInputMethod(f->txtYouHui, QStringLiteral("12。。5")); }, nullptr, "优惠金额",
            12.5 },
        { "over-long text", "txtAddress",
            [&](fNewUser *f) {
                QApplication::clipboard()->setText(longAddress);
                f->txtAddress->selectAll();
                f->txtAddress->paste();
            },
            "“地址”的内容太长：最多只能有 255 个字，现在有 300 个字！" },
        { "over-long name from the input method", "txtName",
            [](fNewUser *f) {
                f->txtName->selectAll();
                commitFromInputMethod(f->txtName, QString(120, QChar(0x5F20)));
            },
            "“名称”的内容太长：最多只能有 100 个字，现在有 120 个字！" },
        { "a lone point", "txtYeZu",
            [](fNewUser *f) {
                f->txtYeZu->selectAll();
                QTest::keyClicks(f->txtYeZu, ".");
            },
            "月租" },
        { "absurd paid-until date", "dtpEnd", [](fNewUser *f) { f->dtpEnd->setDate(QDate(1900, 12, 31)); }, "月租至" },
        { "absurd start date", "dtpAZ", [](fNewUser *f) { f->dtpAZ->setDate(QDate(2150, 1, 1)); }, "开通日期" },
        { "a later start keeps the default paid-until", "dtpAZ",
            [](fNewUser *f) { f->dtpAZ->setDate(QDate(2026, 8, 1)); }, nullptr, "终止日期", QDate(2026, 5, 31) },
        { "paid-until long before the start", "dtpEnd", [](fNewUser *f) { f->dtpEnd->setDate(QDate(2025, 12, 31)); },
            "月租至" },
    };
    for (const BadBox &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case begins with an empty register, serial 42 and a fresh form, so the proposed
        // number is free again and the walk meets the area stop it expects.
        dbData->execute("DELETE FROM 用户资料");
        setSerial(42);
        delete form;
        load();
        walkToLastStop();
        auto *box = form->findChild<QWidget *>(QString::fromLatin1(c.box));
        box->setFocus();
        c.input(form);
        // Read after the bad input and before the save, to be compared with what the box holds
        // after a refusal.
        const QString text = modGlobe::ControlText(box);
        // An amount box can report unusable text as soon as it arrives. Dropping that message here
        // leaves those of the save to be counted.
        seams.messages.clear();
        // One Enter is enough from whichever box has the focus: the walk has already made its
        // stops and does not repeat them before the save.
        enter();
        if (!c.label) {
            EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join("|").toStdString();
            ASSERT_EQ(countAll("用户资料"), 1);
            const QVariant got
                = dbData->scalar(QStringLiteral("SELECT %1 FROM 用户资料").arg(QString::fromUtf8(c.field)));
            // Dates are compared through toDate on both sides, as the value read from the file
            // need not be a QDate variant.
            if (c.stored.typeId() == QMetaType::QDate)
                EXPECT_EQ(got.toDate(), c.stored.toDate());
            else
                EXPECT_EQ(got, c.stored);
            continue;
        }
        ASSERT_EQ(seams.messages.size(), 1);
        EXPECT_TRUE(seams.messages[0].prompt.contains(QString::fromUtf8(c.label)))
            << seams.messages[0].prompt.toStdString();
        EXPECT_EQ(focused(), c.box);
        EXPECT_TRUE(form->isEditing());
        EXPECT_EQ(form->CmdNew->text(), "确定新增 &O");
        // The name and the address must still hold what the walk typed, except where the case
        // itself changed that box.
        if (box != form->txtName) {
            EXPECT_EQ(form->txtName->text(), "赵六");
        }
        if (box != form->txtAddress) {
            EXPECT_EQ(form->txtAddress->text(), "幸福路2号");
        }
        EXPECT_EQ(modGlobe::ControlText(box), text);
        EXPECT_EQ(countAll("用户资料"), 0);
        EXPECT_EQ(serial(), 42);
        form->cmdCancel_Click();
    }
}

TEST_F(fNewUserTest, InputsTakeTextWholeAndTheFormRefusesWhatItsFieldsCannotHold)
{
    addSubscriber("Y000001", "甲");
    load();
    form->CmdNew->click();
    const QString address(300, QChar(0x8DEF));
    QApplication::clipboard()->setText(address);
    form->txtAddress->setFocus();
    // A length limit on the box would cut the paste without a word. All 300 characters stay
    // visible instead, and the refusal comes on confirming, with both the limit and the actual
    // length in its message.
    QTest::keyClick(form->txtAddress, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->txtAddress->text(), address); // nothing cut unseen
    form->txtYongHuBanhao->selectAll();
    QTest::keyClicks(form->txtYongHuBanhao, QString(60, QLatin1Char('9')));
    EXPECT_EQ(form->txtYongHuBanhao->text().size(), 60);
    QTest::mouseClick(form->cmdCancel, Qt::LeftButton);

    // Editing refuses the same way, and keeps what was typed.
    form->EditZiLiao(true);
    form->txtAddress->setFocus();
    form->txtAddress->selectAll();
    // The clipboard still holds the 300 characters from the first half.
    QTest::keyClick(form->txtAddress, Qt::Key_V, Qt::ControlModifier);
    seams.messages.clear();
    QTest::mouseClick(form->cmdEdit, Qt::LeftButton);
    EXPECT_EQ(seams.prompts(), QStringList { "“地址”的内容太长：最多只能有 255 个字，现在有 300 个字！" });
    EXPECT_TRUE(form->isEditing());
    EXPECT_EQ(form->txtAddress->text(), address);
    EXPECT_EQ(dbData->scalar("SELECT 地址 FROM 用户资料").toString(), "地址");
    QTest::mouseClick(form->cmdCancel, Qt::LeftButton);
}

TEST_F(fNewUserTest, BlankNamesAndAddressesAreRefusedAndNumbersLoseTheirBlanks)
{
    addSubscriber("0005", "甲");
    load();
    // What an input method commits over the whole box (blanks and tabs included, which keys would not deliver).
    auto retype = [](QLineEdit *box, const QString &text) {
        box->selectAll();
        testsupport::commitText(box, text);
        // Makes sure the box took the blanks unchanged, so that the checks below test the save and
        // not the box.
        ASSERT_EQ(box->text(), text);
    };
    // Adding: blanks only are refused by name, at the box.
    struct Case
    {
        QLineEdit *box;
        const char *message;
    };
    walkToLastStop();
    for (const Case &c :
        { Case { form->txtName, "“名称”不能为空！" }, Case { form->txtAddress, "“地址”不能为空！" } }) {
        const QString kept = c.box->text();
        retype(c.box, QStringLiteral(" \u3000 "));
        seams.messages.clear();
        // How many Enters lead to the save depends on the stops still to be made, so the loop runs
        // until a message appears or a row is added. The bound lets a walk that gets stuck end in
        // failed checks instead of hanging.
        for (int i = 0; i < 10 && seams.messages.isEmpty() && countAll("用户资料") == 1; ++i)
            enter();
        EXPECT_EQ(seams.prompts(), QStringList { QString::fromUtf8(c.message) });
        EXPECT_EQ(inputOf(form->focusWidget()), c.box);
        EXPECT_EQ(countAll("用户资料"), 1);
        // Put back so that the next case has a single blank box.
        retype(c.box, kept);
    }
    // A number typed with blanks around it is the number without them: beside "0005" it is a twin.
    retype(form->txtYongHuBanhao, "0005 ");
    seams.messages.clear();
    for (int i = 0; i < 30 && seams.messages.isEmpty(); ++i)
        enter();
    EXPECT_EQ(seams.prompts(), QStringList { "用户编号重复！" });
    EXPECT_EQ(countAll("用户资料"), 1);
    // A tab in front and an ideographic space behind: both are gone from the stored number and
    // from the box.
    retype(form->txtYongHuBanhao, "\t0006\u3000");
    for (int i = 0; i < 30 && form->isEditing(); ++i)
        enter();
    EXPECT_EQ(count("用户资料", "0006"), 1);
    EXPECT_EQ(form->txtYongHuBanhao->text(), "0006");

    // Editing refuses blanks in the same boxes.
    for (const Case &c :
        { Case { form->txtName, "“名称”不能为空！" }, Case { form->txtAddress, "“地址”不能为空！" } }) {
        form->EditZiLiao(true);
        retype(c.box, "   ");
        seams.messages.clear();
        QTest::mouseClick(form->cmdEdit, Qt::LeftButton);
        EXPECT_EQ(seams.prompts(), QStringList { QString::fromUtf8(c.message) });
        EXPECT_TRUE(form->isEditing());
        QTest::mouseClick(form->cmdCancel, Qt::LeftButton);
    }
    EXPECT_EQ(dbData->scalar("SELECT COUNT(*) FROM 用户资料 WHERE trim(名称) = '' OR trim(地址) = ''").toInt(), 0);
}

TEST_F(fNewUserTest, AFailedSaveKeepsEverythingTypedAndStoresNothing)
{
    addSubscriber("Y000001", "甲");
    load();
    // Makes the insert fail in the database itself, after the form's own checks have passed.
    dbData->execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON 用户资料 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    walkToSave();
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_TRUE(seams.messages[1].prompt.startsWith("新增没有保存！"));
    EXPECT_TRUE(form->isEditing());
    EXPECT_EQ(form->txtName->text(), "赵六");
    EXPECT_EQ(form->txtYeZu->text(), "50");
    EXPECT_EQ(form->txtYongHuBanhao->text(), "Y260520000042");
    EXPECT_EQ(countAll("用户资料"), 1);
    // A failed save does not use up the serial, so the later one stores the same number and then
    // moves it to 43.
    EXPECT_EQ(serial(), 42);
    // Once the file takes it, the same typed subscriber is saved by walking on.
    dbData->execute("DROP TRIGGER refuse");
    for (int i = 0; i < 30 && form->isEditing(); ++i)
        enter();
    EXPECT_EQ(count("用户资料", "Y260520000042"), 1);
    EXPECT_EQ(dbData->scalar("SELECT 名称 FROM 用户资料 WHERE 编号 = 'Y260520000042'").toString(), "赵六");
    EXPECT_EQ(serial(), 43);
}

TEST_F(fNewUserTest, AChangedNumberCarriesTheHistoryAndAnEmptyNameIsRefused)
{
    addSubscriber("Y261217000000", "甲");
    addSubscriber("Y000002", "乙");
    // One order and one charge under the old number show whether the history follows when the
    // number changes to Y999.
    addWorkOrder("G1", "Y261217000000");
    addCharge("S1", "Y261217000000");
    load();
    form->EditZiLiao(true);
    form->txtName->clear();
    enter();
    ASSERT_EQ(seams.prompts(), QStringList { "“名称”不能为空！" });
    EXPECT_EQ(focused(), "txtName");
    EXPECT_TRUE(form->isEditing());
    form->txtName->setText("甲");
    form->txtYongHuBanhao->setText("Y000002");
    seams.messages.clear();
    enter();
    EXPECT_EQ(seams.prompts(), QStringList { "用户编号重复！" });
    EXPECT_EQ(form->txtYongHuBanhao->selectedText(), "Y000002");
    EXPECT_TRUE(form->cmdCancel->isEnabled());
    form->txtYongHuBanhao->setText("Y999");
    // The same edit is still open after two refusals, and this confirmation saves it under the new
    // number.
    enter();
    EXPECT_FALSE(form->isEditing());
    EXPECT_EQ(count("用户资料", "Y999"), 1);
    EXPECT_EQ(count("工程申请", "Y999"), 1);
    EXPECT_EQ(count("收费资料", "Y999"), 1);
    EXPECT_EQ(count("工程申请", "Y261217000000"), 0);
}

TEST_F(fNewUserTest, AfterAnEditConfirmedByEnterTheNextEnterEditsAgain)
{
    addSubscriber("Y000001", "甲");
    load();
    form->show();
    // Here the keys go to QApplication::focusWidget, which is null unless a window of the
    // application is active, so the form has to be shown and activated first.
    QApplication::setActiveWindow(form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    form->EditZiLiao(true);
    form->txtName->setFocus();
    form->txtName->setText("甲改");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_FALSE(form->isEditing());
    EXPECT_EQ(dbData->scalar("SELECT 名称 FROM 用户资料").toString(), "甲改");
    // With the edit over, some widget must hold the real focus, or the next Enter would have
    // nowhere to go.
    ASSERT_TRUE(QApplication::focusWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(form->isEditing());
    // cmdEdit shows its confirming caption and CmdNew its usual one: Enter began an edit and not a
    // new subscriber.
    EXPECT_EQ(form->cmdEdit->text(), "确定修改 &O");
    EXPECT_EQ(form->CmdNew->text(), "新增用户 &N");
    form->cmdEdit_Click();
}

TEST_F(fNewUserTest, AnAmountPastedOrCommittedThatIsNoAmountIsRefusedByNameAndTheBoxKeepsItsValue)
{
    struct Case
    {
        const char *what;
        QString text;
        // true commits the text as an input method does; false pastes it with Ctrl+V.
        bool inputMethod;
        bool refused;
    };
    // -40 is refused whole and not reduced to 40, which would be another amount; 99999999999 is
    // all digits but lies beyond 9999999.99. The accepted amount comes last, as its 60 is what the
    // save after the loop stores.
    const Case cases[] = {
        { "letters pasted", QStringLiteral("abc"), false, true },
        { "a negative amount pasted", QStringLiteral("-40"), false, true },
        { "letters from the input method", QStringLiteral("四十元"), true, true },
        { "beyond the limit from the input method", QStringLiteral("99999999999"), true, true },
        { "an amount pasted", QStringLiteral("60"), false, false },
    };
    load();
    walkToLastStop();
    form->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The box starts each case at 50 with everything selected, so finding 50 again proves that
        // the refused text replaced nothing.
        form->txtYeZu->setText(QStringLiteral("50"));
        form->txtYeZu->setFocus();
        form->txtYeZu->selectAll();
        seams.messages.clear();
        if (c.inputMethod) {
            testsupport::commitText(form->txtYeZu, c.text);
        } else {
            QApplication::clipboard()->setText(c.text);
            QTest::keyClick(form->txtYeZu, Qt::Key_V, Qt::ControlModifier);
        }
        if (c.refused) {
            ASSERT_EQ(seams.messages.size(), 1);
            EXPECT_TRUE(seams.messages[0].prompt.startsWith(QStringLiteral("“月租”")))
                << seams.messages[0].prompt.toStdString();
            EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("9999999.99")));
            EXPECT_EQ(form->txtYeZu->text(), QStringLiteral("50"));
        } else {
            EXPECT_TRUE(seams.messages.isEmpty());
            EXPECT_EQ(form->txtYeZu->text(), c.text);
        }
    }
    // The walk goes on to the save without asking about a rent of 0.
    seams.messages.clear();
    enter();
    EXPECT_FALSE(form->isEditing());
    EXPECT_EQ(dbData->scalar("SELECT 月租 FROM 用户资料").toDouble(), 60.0);
    EXPECT_FALSE(seams.prompts().contains(QStringLiteral("此用户月租为0 ？")));
}
