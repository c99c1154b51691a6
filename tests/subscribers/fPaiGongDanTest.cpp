/*
 * Drives the work-order window through its widgets, much as an operator would, and checks what it
 * shows against what it leaves in the tables 工程申请 and 用户资料. The usual path is to load the window,
 * press 新增, find a subscriber with Enter in the lookup box, pick a business type, and send Enter
 * until a row appears in 工程申请. The helpers follow that walk by the focused input and the row
 * count, so the order of these steps matters. The scripted seams record each message and supply
 * the answers, and tests clear that record before a step they judge. A derived fixture adds two
 * billed subscribers for lookups and for changes made by a second process between the find and the
 * save.
 */
#include "subscribers/fPaiGongDan.h"
#include "DesktopTestSupport.h"
#include "FormKeys.h"
#include "SubscriberFixture.h"
#include "core/EraseQuestion.h"
#include "desktop/Commands.h"
#include "desktop/modGlobeForms.h"
#include "engine/Recordset.h"
#include "subscribers/SubscriberCommands.h"
#include "subscribers/SubscriberSearch.h"
#include "subscribers/fNewUser.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <filesystem>

namespace {

// The exact text the window must show when the operator leaves it in the middle of an order. It is
// kept as UTF-8 bytes, so it goes through QString::fromUtf8 before it is compared with a recorded
// prompt.
const char *kGuard
    = "您刚才按了修改或增加记录按扭，为了确定您是否真的要退出或切换操作，请您必须先按‘取消’或‘确定’按扭！";

} // namespace

// Base fixture: one window at a time over a database that holds subscriber A1. Results are read
// back through dbData rather than from the window, so a box that merely looks right does not pass
// for a stored value.
class fPaiGongDanTest : public SubscriberFixture
{
protected:
    // The base set-up comes first because the statements below already use dbData. The clock is
    // fixed at 2008-05-25 so that date defaults can be checked: a new order starts on 25 May and
    // ends on 26 May.
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        // Commands are shared by the whole process, so whatever an earlier test registered is
        // dropped here. A test that wants the real ones calls installSubscriberCommands itself.
        Commands::clear();
        Commands::setMdiArea(nullptr);
        sOperator = QStringLiteral("管理员");
        seams.clock = QDateTime(QDate(2008, 5, 25), QTime(9, 0));
        // Two types, so both type lists are expected to hold exactly two entries when the window
        // opens.
        for (const char *type : { "家庭", "网吧" })
            dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES (?)", { QString::fromUtf8(type) });
        addSubscriber("A1", "张三网吧");
        // The phone number shows up in the old and new phone boxes during the walk. The work unit
        // has no stop in the walk, so an order that carries 星光公司 must have taken it from this row.
        dbData->execute(
            "UPDATE 用户资料 SET 电话 = '6612345', IP地址 = '10.1.1.1', 单位 = '星光公司' WHERE 编号 = 'A1'");
        fPaiGongDan::chooseSubscriber = nullptr;
    }
    // The block is skipped when the test has already closed or deleted the window, because the
    // QPointer is null then. One test also calls this and SetUp by hand between its cases, so both
    // must work more than once in a test.
    void TearDown() override
    {
        if (w) {
            // This ends a new order but not an edit of a stored one, which is why the state is
            // asked again before the window is deleted.
            w->cmdCancel_Click();
            if (w->isEditing()) // an edit ends only with OK
                w->cmdEdit_Click();
            delete w;
        }
        // The hook is static and tests give it lambdas that capture their local variables by
        // reference. Left in place, it would refer to variables that are gone once the test has
        // ended.
        fPaiGongDan::chooseSubscriber = nullptr;
        Commands::clear();
        SubscriberFixture::TearDown();
    }
    // Messages raised while opening are dropped, so a test counts just those it causes. Open hands
    // back the existing window if there is one, so a test that needs a fresh window deletes w
    // first.
    fPaiGongDan *load()
    {
        w = fPaiGongDan::Open();
        seams.messages.clear();
        return w;
    }
    // Names the input that holds the focus within the window, or gives an empty string if none
    // does. The window's own focusWidget is asked because it also answers while the window is not
    // active, when QApplication::focusWidget would not name its child.
    QString focused() const
    {
        QWidget *f = w->focusWidget();
        return f ? inputOf(f)->objectName() : QString();
    }
    // Return goes to the focused child, or to the window itself when nothing has the focus, so the
    // window's own key handling decides where the walk goes next.
    void enter() { sendKey(w->focusWidget() ? w->focusWidget() : w.data(), Qt::Key_Return); }
    // Sets the whole text without key events, and setText does not emit textEdited. It does
    // nothing when the focused input is not a line edit, so combo boxes are filled with
    // setEditText instead.
    void typeInFocus(const QString &text)
    {
        if (auto *e = qobject_cast<QLineEdit *>(inputOf(w->focusWidget())))
            e->setText(text);
    }
    // Starts a new order and finds subscriber number.
    void startFor(const QString &number)
    {
        w->CmdNew->click();
        w->txtLiuShuiHao->setText(number);
        // This first Enter only looks the number up and leaves the focus in the lookup box. The
        // walk through the order begins with the next one.
        enter();
        // A failed assertion in a helper ends the helper and not the test that called it. Callers
        // that must stop there wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(w->subscriberFound());
    }
    // A new order begun as staff begin it: 新增 pressed, the number committed by an input method, Enter.
    void beginFor(const QString &number)
    {
        press(w->CmdNew);
        // The text below is committed straight into the box, so this check is what shows that an
        // operator's typing would land there after 新增.
        ASSERT_EQ(focused(), "txtLiuShuiHao");
        testsupport::commitText(w->txtLiuShuiHao, number);
        ASSERT_EQ(w->txtLiuShuiHao->text(), number);
        enter();
        ASSERT_TRUE(w->subscriberFound());
    }
    // The business type picked in its list with the arrow keys.
    void chooseBusinessType(int index)
    {
        // One arrow key moves one entry: from no choice (-1) to index 3 takes four Down keys,
        // through 0, 1 and 2. The entry count bounds the loop, so it ends even when the keys have
        // no effect, and the assertion then reports it.
        for (int i = 0; i < w->cboLeiXing->count() && w->cboLeiXing->currentIndex() != index; ++i)
            QTest::keyClick(w->cboLeiXing, w->cboLeiXing->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(w->cboLeiXing->currentIndex(), index);
    }
    // What the operator types over a box's value, as an input method commits it.
    static void retype(QLineEdit *box, const QString &text)
    {
        // Select-all comes first so that the committed text replaces the old value. Without it the
        // text would be inserted at the cursor and the check below would fail.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        testsupport::commitText(box, text);
        ASSERT_EQ(box->text(), text);
    }
    static void press(QPushButton *button)
    {
        // A mouse click on a disabled button has no effect and raises no error, so the state is
        // asserted first and the button named in the failure.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // Enter until the order is saved (at most n times); returns the inputs the walk stopped at.
    QStringList walkToSave(int n = 30)
    {
        QStringList stops;
        // A save is recognised by the row count of 工程申请 and not by the status line. If the save is
        // refused, the loop goes on pressing Enter until n is used up, so callers check the count
        // afterwards.
        const int before = countAll("工程申请");
        for (int i = 0; i < n && countAll("工程申请") == before; ++i) {
            enter();
            // The Enter that saves is not a stop, so it adds nothing. With six stops in the list,
            // the seventh Enter made the order.
            if (countAll("工程申请") == before)
                stops << focused();
        }
        return stops;
    }
    // The column name is built into the statement as a quoted identifier, because a bound
    // parameter can carry a value but not a name. The row is fixed to A1.
    QVariant subscriberField(const char *field)
    {
        return dbData->scalar(
            QStringLiteral("SELECT %1 FROM 用户资料 WHERE 编号 = 'A1'").arg(engine::quoteIdentifier(field)));
    }
    // Counts the finished log entries for one action. A null 是否完成 is left out as well as a zero,
    // since a comparison with null is not true in SQL.
    int logRows(const QString &action)
    {
        return dbData->scalar("SELECT COUNT(*) FROM 上机日志 WHERE 操作 = ? AND 是否完成 <> 0", { action }).toInt();
    }

    // Gives the window a fixed clock and scripted answers, and records the messages and beeps it
    // asks for, so no dialog waits for a person.
    testsupport::ScriptedSeams seams;
    // A QPointer turns null when the window is destroyed, whoever destroys it. TearDown relies on
    // that, and one test uses it to prove that closing really deleted the window.
    QPointer<fPaiGongDan> w;
};

// Opened on a data file replaced under the workstation: the operator reads why, once, and the window, which has
// no orders to work on, does not stay open (its buttons would each fail, 取消 by crashing the program).
TEST_F(fPaiGongDanTest, OpenedOnAReplacedFileItSaysSoAndDoesNotStayOpen)
{
    // The copy holds the same data but is a different file once it has been renamed over the path.
    // What the window has to notice is thus the file's identity and not its content.
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    installSubscriberCommands();
    EXPECT_FALSE(Commands::run(QStringLiteral("fPaiGongDan")));
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")));
    EXPECT_EQ(fPaiGongDan::instance(), nullptr);
    Commands::clear();
}

TEST_F(fPaiGongDanTest, OpensInTheBrowseStateWithNoOrderShown)
{
    // An order exists, yet none is shown further down: opening the window does not pick one on its
    // own.
    addWorkOrder("0000001", "A1");
    load();
    EXPECT_EQ(w->statusLine(), "完成数据加载");
    EXPECT_EQ(w->dtpStar->date(), QDate(2008, 5, 25));
    EXPECT_EQ(w->cboYongHuLeiXing->count(), 2);
    EXPECT_EQ(w->cboNewYongHuLeiXing->count(), 2);
    EXPECT_FALSE(w->orderShown());
    // While browsing, the order number and the lookup box take text but the subscriber's name does
    // not.
    EXPECT_TRUE(w->txtGongdanBanHao->isEnabled());
    EXPECT_FALSE(w->txtName->isEnabled());
    EXPECT_TRUE(w->txtLiuShuiHao->isEnabled());
    // These buttons need an order that is shown or one that is being entered. Printing and its
    // setup also wait for their commands, which are not registered here.
    for (QPushButton *b : { w->cmdCancel, w->cmdEdit, w->cmdDelete, w->cmdDeleteAll, w->cmdPrint, w->cmdSetup })
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QPushButton *b : { w->CmdNew, w->cmdNewUser, w->cmdShouFei })
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_EQ(fPaiGongDan::Open(), w.data()); // one instance
}

// One long scenario. The first order walks through every new-data box and changes each value; the
// second, in the same window, shows what the window remembers between orders.
TEST_F(fPaiGongDanTest, EnterWalkOfARelocationFillsTheNewDataAndMovesTheSubscriber)
{
    load();
    w->CmdNew->click();
    // The offered number is not simply the number of stored orders plus one: with an empty table
    // it is 0000002, and it is the same in the cancel test, where the single stored order is
    // 0000009.
    EXPECT_EQ(w->txtGongdanBanHao->text(), "0000002");
    EXPECT_EQ(w->statusLine(), "正在新增...");
    EXPECT_EQ(w->CmdNew->text(), "确定 &O");
    EXPECT_EQ(focused(), "txtLiuShuiHao");
    // Nothing to look up: Enter does nothing.
    enter();
    EXPECT_FALSE(w->subscriberFound());
    EXPECT_EQ(countAll("工程申请"), 0);
    EXPECT_TRUE(seams.messages.isEmpty());

    w->txtLiuShuiHao->setText("A1");
    enter();
    ASSERT_TRUE(w->subscriberFound());
    EXPECT_EQ(w->txtName->text(), "张三网吧");
    EXPECT_EQ(w->txtDanHua->text(), "6612345");
    EXPECT_EQ(w->cboYongHuLeiXing->currentText(), "家庭");
    EXPECT_EQ(w->txtAddress->text(), "地址");
    EXPECT_EQ(w->txtIPDiZhi->text(), ""); // the operator types the IP address
    EXPECT_EQ(focused(), "txtLiuShuiHao");

    enter();
    EXPECT_EQ(focused(), "cboYongHuLeiXing");
    enter();
    EXPECT_EQ(focused(), "cboLeiXing"); // no business type yet
    // Without a business type the walk does not go on: a second Enter leaves the focus in the same
    // box until a type is chosen.
    enter();
    EXPECT_EQ(focused(), "cboLeiXing");
    EXPECT_FALSE(w->Fraold->isEnabled());
    w->cboLeiXing->setCurrentIndex(1);
    EXPECT_EQ(w->cboLeiXing->currentText(), "迁户");
    EXPECT_TRUE(w->Fraold->isEnabled());
    enter();
    EXPECT_EQ(focused(), "txtIPDiZhi");
    typeInFocus("10.0.0.8");
    QStringList stops;
    for (int i = 0; i < 4; ++i) {
        enter();
        stops << focused();
    }
    EXPECT_EQ(stops, QStringList({ "txtName", "txtDanHua", "txtLianXiRen", "txtAddress" }));
    // The new data starts from the old values.
    const std::pair<const char *, QString> newInputs[]
        = { { "txtNewIPDiZhi", "10.0.0.8" }, { "cboNewYongHuLeiXing", "家庭" }, { "txtNewName", "张三网吧" },
              { "txtNewDanHua", "6612345" }, { "txtNewAddress", "地址" } };
    const QStringList newValues { "10.0.0.9", "网吧", "王五网吧", "6654321", "西街2号" };
    int k = 0;
    for (const auto &[name, old] : newInputs) {
        enter();
        ASSERT_EQ(focused(), name);
        EXPECT_EQ(modGlobe::ControlText(w->findChild<QWidget *>(name)), old) << name;
        // The type box is a combo box, which typeInFocus would leave untouched, so its text is set
        // directly.
        if (auto *c = qobject_cast<QComboBox *>(w->findChild<QWidget *>(name)))
            c->setEditText(newValues[k]);
        else
            typeInFocus(newValues[k]);
        ++k;
    }
    // New orders start with no dates: one Enter each.
    enter();
    EXPECT_EQ(focused(), "dtpStar");
    EXPECT_EQ(w->dtpStar->date(), QDate(2008, 5, 25));
    enter();
    EXPECT_EQ(focused(), "dtpEnd");
    // The end date defaults to the day after the start: 25 May gives 26 May.
    EXPECT_EQ(w->dtpEnd->date(), QDate(2008, 5, 26));
    enter();
    EXPECT_EQ(focused(), "txtBeiZhu");
    // Reaching the remark stores nothing yet. On this first walk it is the last stop, and the
    // Enter after it makes the order.
    EXPECT_EQ(countAll("工程申请"), 0);
    enter();
    ASSERT_EQ(countAll("工程申请"), 1);

    EXPECT_EQ(w->statusLine(), "已保存单据!");
    EXPECT_FALSE(w->isEditing());
    // The find is given up with the save although the number stays in the lookup box, so the next
    // order has to look it up again before it can be filled in.
    EXPECT_FALSE(w->subscriberFound());
    EXPECT_TRUE(w->orderShown());
    EXPECT_EQ(w->CmdNew->text(), "新增 &N");
    EXPECT_TRUE(w->cmdEdit->isEnabled());
    EXPECT_TRUE(w->cmdDelete->isEnabled());
    EXPECT_EQ(GetSetting("System", "PaiGongDanNum"), "0000002");
    EXPECT_TRUE(seams.messages.isEmpty()); // no print offered while printing is not there; a move says nothing
    // A move writes the new data into the subscriber's own row as well as into the order, so all
    // five changed values are read back from 用户资料.
    EXPECT_EQ(subscriberField("名称").toString(), "王五网吧");
    EXPECT_EQ(subscriberField("地址").toString(), "西街2号");
    EXPECT_EQ(subscriberField("电话").toString(), "6654321");
    EXPECT_EQ(subscriberField("用户类型").toString(), "网吧");
    EXPECT_EQ(subscriberField("IP地址").toString(), "10.0.0.9");
    EXPECT_EQ(dbData->scalar("SELECT 单位 FROM 工程申请").toString(), "星光公司");
    EXPECT_EQ(dbData->scalar("SELECT 编号 FROM 工程申请").toString(), "A1");

    // The old IP, contact and remark stay visited while the window is loaded; the new-type box keeps its text.
    w->CmdNew->click();
    EXPECT_EQ(w->txtGongdanBanHao->text(), "0000003");
    EXPECT_EQ(w->cboNewYongHuLeiXing->currentText(), "网吧");
    EXPECT_EQ(w->txtLiuShuiHao->text(), "A1");
    enter(); // the number left in the box is looked up again
    ASSERT_TRUE(w->subscriberFound());
    w->cboLeiXing->setCurrentIndex(0);
    // Type 0 is not a move, so the new-data boxes are left out of this walk too. From dtpEnd the
    // next Enter saves at once, since the remark was visited during the first order.
    EXPECT_EQ(
        walkToSave(), QStringList({ "cboYongHuLeiXing", "txtName", "txtDanHua", "txtAddress", "dtpStar", "dtpEnd" }));
    EXPECT_EQ(countAll("工程申请"), 2);
    EXPECT_EQ(GetSetting("System", "PaiGongDanNum"), "0000003");
}

TEST_F(fPaiGongDanTest, SuspensionAndResumptionAreRefusedInTheWrongBillingState)
{
    load();
    startFor("A1");
    // The check depends on 计费状态: resumption (2) is refused while it is 1, suspension (3) while it
    // is 0. A1 starts out billed, so resumption is the wrong choice first.
    w->cboLeiXing->setCurrentIndex(2); // 复机 of a subscriber who is billed
    enter(); // subscriber type
    // Done twice to show that the refusal repeats. A second Enter must not slip past the type box
    // just because the message was already shown once.
    for (int i = 0; i < 2; ++i) {
        seams.messages.clear();
        enter();
        ASSERT_EQ(seams.prompts(), QStringList { "该用户已经为计费(非报停)状态！" });
        EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
        EXPECT_EQ(focused(), "cboLeiXing");
    }
    w->cmdCancel_Click();
    dbData->execute("UPDATE 用户资料 SET 计费状态 = 0");
    startFor("A1");
    w->cboLeiXing->setCurrentIndex(3); // 报停 of a suspended subscriber
    enter(); // subscriber type
    seams.messages.clear();
    enter();
    EXPECT_EQ(seams.prompts(), QStringList { "该用户已经为报停状态！" });
    // Resuming him is fine, and switches billing on.
    w->cboLeiXing->setCurrentIndex(2);
    seams.messages.clear();
    walkToSave();
    EXPECT_EQ(countAll("工程申请"), 1);
    EXPECT_TRUE(subscriberField("计费状态").toBool());
    // value(0) gives an empty string when nothing was said, so a missing message shows up as a
    // plain mismatch and not as an access past the end of the list.
    EXPECT_EQ(seams.prompts().value(0), "用户'A1' 已经启用计费状态! 并且将依据其当前余额重新计算其服务期限！ ");
}

TEST_F(fPaiGongDanTest, ASuspensionStopsBillingAndSaysSo)
{
    load();
    startFor("A1");
    w->cboLeiXing->setCurrentIndex(3);
    walkToSave();
    ASSERT_EQ(countAll("工程申请"), 1);
    EXPECT_FALSE(subscriberField("计费状态").toBool());
    // The whole list is compared, so one message and no other is expected, with its text matched
    // to the blank inside the quotes.
    EXPECT_EQ(seams.prompts(), QStringList { "用户'A1 ' 已经为报停状态!" });
}

TEST_F(fPaiGongDanTest, CancelReturnsTheNumberAndTheOrderShownBefore)
{
    addWorkOrder("0000009", "A1");
    load();
    w->txtGongdanBanHao->setText("0000009");
    // setText sends no key event. The release of the last digit is what starts the search for the
    // order, so tests that set the number this way send that release themselves.
    releaseKey(w->txtGongdanBanHao, Qt::Key_9, "9");
    ASSERT_TRUE(w->orderShown());
    // The second round proves that cancelling gives the number back. Had the first round used up
    // 0000002, another number would be offered here.
    for (int i = 0; i < 2; ++i) {
        w->CmdNew->click();
        EXPECT_EQ(w->txtGongdanBanHao->text(), "0000002");
        EXPECT_EQ(w->txtName->text(), "");
        sendKey(w->txtLiuShuiHao, Qt::Key_Escape);
        EXPECT_EQ(w->statusLine(), "已取消新增!");
        EXPECT_FALSE(w->isEditing());
        EXPECT_EQ(w->txtGongdanBanHao->text(), "0000009");
    }
    EXPECT_EQ(countAll("工程申请"), 1);
    // The default comes back, so no number was stored. The setting is written by a save and not
    // when a number is offered.
    EXPECT_EQ(GetSetting("System", "PaiGongDanNum", "none"), "none");
}

TEST_F(fPaiGongDanTest, ATakenNumberIsSkippedAndShown)
{
    // This takes the number a new order would get first. The order is then stored as 0000003, and
    // the number box and the saved setting must both follow without a message.
    addWorkOrder("0000002", "A1");
    load();
    startFor("A1");
    w->cboLeiXing->setCurrentIndex(0);
    walkToSave();
    ASSERT_EQ(countAll("工程申请"), 2);
    EXPECT_EQ(w->txtGongdanBanHao->text(), "0000003");
    EXPECT_EQ(GetSetting("System", "PaiGongDanNum"), "0000003");
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(fPaiGongDanTest, TypingAnOrderNumberFindsItAtTheLastDigit)
{
    addWorkOrder("0000001", "A1");
    // The name and work unit differ from those of A1 (张三网吧, 星光公司), so what is displayed later must
    // come from the order and not from the subscriber it is filed under.
    dbData->execute("INSERT INTO 工程申请 (工单编号, 编号, 业务类型, 名称, 单位) VALUES ('0000042', 'A1', '迁户', "
                    "'李四', '旧单位')");
    load();
    const QString number = "0000042";
    QStringList captions;
    for (int i = 1; i <= number.size(); ++i) {
        w->txtGongdanBanHao->setText(number.left(i));
        // Each round releases the digit just added: for i = 6 the box holds 000004 and the key is
        // 4. The search runs on each release, and delete becomes available at i = 7, when the full
        // number matches.
        releaseKey(w->txtGongdanBanHao, Qt::Key_0 + number[i - 1].digitValue(), number.mid(i - 1, 1));
        captions << w->statusLine();
        EXPECT_EQ(w->cmdDelete->isEnabled(), i == number.size());
    }
    EXPECT_EQ(captions.first(), "找不到编号为 '0'的工程申请单!");
    EXPECT_EQ(captions[5], "找不到编号为 '000004'的工程申请单!");
    EXPECT_EQ(captions.last(), "找到编号为 '0000042'的工程申请单!");
    EXPECT_EQ(w->txtName->text(), "李四");
    EXPECT_EQ(w->cboLeiXing->currentText(), "迁户");
    EXPECT_TRUE(w->Fraold->isEnabled());
    EXPECT_TRUE(w->cmdEdit->isEnabled());
    // What the print reads: the boxes and the work unit stored with the order.
    const WorkOrderValues v = WorkOrder::currentValues();
    EXPECT_EQ(v.orderNumber, "0000042");
    EXPECT_EQ(v.unit, "旧单位");
    EXPECT_EQ(v.businessType, "迁户");
    // Null types show as empty boxes, not the previous order's.
    w->cboYongHuLeiXing->setEditText("家庭");
    w->txtGongdanBanHao->setText("0000001");
    releaseKey(w->txtGongdanBanHao, Qt::Key_1, "1");
    EXPECT_EQ(w->cboYongHuLeiXing->currentText(), "");
    EXPECT_EQ(w->txtName->text(), "");
    EXPECT_FALSE(w->Fraold->isEnabled());
}

TEST_F(fPaiGongDanTest, EditStoresTheBoxesAndLeavesTheSubscriberAlone)
{
    addWorkOrder("0000005", "A1");
    load();
    w->txtGongdanBanHao->setText("0000005");
    releaseKey(w->txtGongdanBanHao, Qt::Key_5, "5");
    w->cmdEdit->click();
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(w->cmdEdit->text(), "确定 &O");
    EXPECT_FALSE(w->cmdCancel->isEnabled());
    EXPECT_FALSE(w->CmdNew->isEnabled());
    w->txtBeiZhu->setText("改期");
    // On a new order this type would stop the subscriber's billing. In an edit it is stored with
    // the order and nothing more, which the last check reads from 计费状态.
    w->cboLeiXing->setCurrentIndex(3);
    // The same button starts the edit and stores it. In between its caption is 确定 and both cancel
    // and new are disabled.
    w->cmdEdit->click();
    EXPECT_FALSE(w->isEditing());
    EXPECT_EQ(w->statusLine(), "完成修改单据!");
    EXPECT_EQ(dbData->scalar("SELECT 备注 FROM 工程申请").toString(), "改期");
    EXPECT_EQ(dbData->scalar("SELECT 业务类型 FROM 工程申请").toString(), "报停");
    EXPECT_TRUE(subscriberField("计费状态").toBool());
}

TEST_F(fPaiGongDanTest, DeleteAsksThenMovesOnAndReportsAnEmptyTable)
{
    addWorkOrder("0000001", "A1");
    addWorkOrder("0000002", "A1");
    load();
    w->txtGongdanBanHao->setText("0000002");
    releaseKey(w->txtGongdanBanHao, Qt::Key_2, "2");
    // The answers are set before the click because the question is asked and answered within it.
    // With No the row must still be there.
    seams.answers = { Seams::No };
    w->cmdDelete->click();
    EXPECT_EQ(seams.prompts(), QStringList { "真的删除 '0000002'吗？" });
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(countAll("工程申请"), 2);

    seams.answers = { Seams::Yes };
    w->cmdDelete->click();
    EXPECT_EQ(countAll("工程申请"), 1);
    EXPECT_EQ(w->statusLine(), "成功删除单据!");
    EXPECT_EQ(w->txtGongdanBanHao->text(), "0000001"); // back to the first order

    seams.answers = { Seams::Yes };
    w->cmdDelete->click();
    EXPECT_EQ(countAll("工程申请"), 0);
    EXPECT_EQ(w->txtGongdanBanHao->text(), "0000001"); // the display is cleared, the number stays
    EXPECT_TRUE(w->cmdDelete->isEnabled());

    seams.messages.clear();
    seams.answers = { Seams::Yes };
    w->cmdDelete->click();
    // The button stays enabled on an empty table, so the question is still asked and answered;
    // only then does the delete report that there is no current record. That makes two messages.
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_TRUE(seams.messages[1].prompt.contains("没有当前记录")) << seams.messages[1].prompt.toStdString();
}

TEST_F(fPaiGongDanTest, OnlyTheAdministratorDeletesAllOrdersAfterAQuestion)
{
    addWorkOrder("0000001", "A1");
    addWorkOrder("0000002", "A1");
    load();
    sOperator = QStringLiteral("收费员");
    // The handler is called directly because the button is disabled while no order is shown, and
    // click() on a disabled button does nothing.
    w->cmdDeleteAll_Click();
    EXPECT_EQ(seams.prompts(), QStringList { "必须由系统管理员删除所有收费记录的权限!" });
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(seams.beeps, 1);
    EXPECT_EQ(countAll("工程申请"), 2);
    sOperator = QStringLiteral("管理员");
    seams.messages.clear();
    seams.answers = { Seams::No };
    w->cmdDeleteAll_Click();
    // The expected text comes from the shared function with the count 2, so the question must name
    // the real number of orders about to be erased.
    EXPECT_EQ(seams.prompts(), QStringList { EraseQuestionText(QStringLiteral("派工单"), 2) });
    // The second button is the default, so an Enter pressed out of habit does not choose the
    // first.
    EXPECT_EQ(seams.messages[0].defaultButton, 2);
    EXPECT_EQ(countAll("工程申请"), 2);
    seams.answers = { Seams::Yes };
    w->cmdDeleteAll_Click();
    EXPECT_EQ(countAll("工程申请"), 0);
}

TEST_F(fPaiGongDanTest, NameLookupGoesThroughTheChooser)
{
    addSubscriber("B7", "李四网吧");
    // The apostrophe makes this name a test of quoting: pasted unescaped into an SQL text it would
    // end the string early.
    addSubscriber("C9", "王五's 店");
    QList<QStringList> offered;
    QString pick = "B7";
    // Takes the place of the chooser dialog. It records the offered numbers, then returns the
    // picked number, or an empty string for a cancelled choice.
    fPaiGongDan::chooseSubscriber
        = [&](const QList<subscribers::WorkOrderStore::Candidate> &candidates, RecordsetPtr rUser) {
              QStringList numbers;
              for (const auto &c : candidates)
                  numbers << c.number;
              offered << numbers;
              if (!pick.isEmpty()) {
                  // The seek uses the index on 编号, so the recordset stands on the picked row when
                  // the choice is handed back.
                  rUser->setIndex("编号");
                  rUser->seek("=", { pick });
              }
              return pick;
          };
    load();
    w->CmdNew->click();
    w->txtLiuShuiHao->setText("网吧");
    enter();
    ASSERT_EQ(offered.size(), 1);
    // The text is searched within names: 张三网吧 and 李四网吧 contain 网吧, and 王五's 店 does not.
    EXPECT_EQ(offered[0], QStringList({ "A1", "B7" }));
    EXPECT_TRUE(w->subscriberFound());
    EXPECT_EQ(w->txtLiuShuiHao->text(), "B7");
    EXPECT_EQ(w->txtName->text(), "李四网吧");

    // A quote is searched like any other text; cancelling finds nobody and the next Enter asks again.
    pick.clear();
    w->txtLiuShuiHao->setText("'s");
    releaseKey(w->txtLiuShuiHao, Qt::Key_S, "s");
    // Changing the lookup text gives up the earlier find at once, before any Enter. Otherwise the
    // order could still go to B7 while the box shows something else.
    EXPECT_FALSE(w->subscriberFound());
    enter();
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[1], QStringList { "C9" });
    EXPECT_FALSE(w->subscriberFound());
    EXPECT_EQ(w->txtAddress->text(), "");
    EXPECT_EQ(w->txtLiuShuiHao->text(), "'s");
    enter();
    EXPECT_EQ(offered.size(), 3);
    // No match at all: nothing is offered and nothing is said.
    w->txtLiuShuiHao->setText("没有这个人");
    enter();
    EXPECT_EQ(offered.size(), 3);
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(fPaiGongDanTest, TheBusinessTypeIsChosenNeverTyped)
{
    load();
    w->CmdNew->click();
    // Starts from no choice, so a key that selected or typed anything would move the index away
    // from -1.
    w->cboLeiXing->setCurrentIndex(-1);
    sendKey(w->cboLeiXing, Qt::Key_K, "k");
    sendKey(w->cboLeiXing, Qt::Key_Space, " ");
    EXPECT_EQ(w->cboLeiXing->currentIndex(), -1);
    for (int i = 0; i < 5; ++i) {
        w->cboLeiXing->setCurrentIndex(i);
        // Types 1 and 4 are the ones that replace a subscriber's data, so they enable the new-data
        // part; 0, 2 and 3 leave it disabled.
        EXPECT_EQ(w->Fraold->isEnabled(), i == 1 || i == 4) << i;
        EXPECT_EQ(w->Lold3->isEnabled(), i == 1 || i == 4) << i;
    }
}

TEST_F(fPaiGongDanTest, ANewSubscribersAccountOpeningOrder)
{
    installSubscriberCommands();
    ASSERT_TRUE(fNewUser::openAccountOrder);
    fNewUser::openAccountOrder("A1");
    // The window was opened through the hook and not by load(), so the test takes hold of it here.
    // TearDown can then cancel the order and delete it.
    w = fPaiGongDan::instance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(w->txtLiuShuiHao->text(), "A1");
    EXPECT_EQ(w->cboLeiXing->currentText(), "开户");
    EXPECT_EQ(w->txtGongdanBanHao->text(), "0000002");
    // The hook puts the number and the type in place but does not look the subscriber up; that
    // still takes an Enter.
    enter();
    EXPECT_TRUE(w->subscriberFound());
    EXPECT_EQ(w->txtName->text(), "张三网吧");
    // A window in the middle of an order keeps it.
    fNewUser::openAccountOrder("B2");
    EXPECT_EQ(w->txtLiuShuiHao->text(), "A1");
    // The fixture does not reset this hook, so the test clears it itself and later tests do not
    // open a window through it.
    fNewUser::openAccountOrder = nullptr;
}

TEST_F(fPaiGongDanTest, AccountOpeningAndPaymentButtonsCheckTheirRightsAndAlwaysLog)
{
    QStringList ran;
    // Both commands are replaced by recorders, so the test sees which of them ran, and in which
    // order, without opening the real windows.
    Commands::set("fNewUser", [&] {
        ran << "fNewUser";
        return true;
    });
    // A bare widget carrying the object names of the payment window and its number box. The
    // payment button is expected to run its command and then place the lookup number in that box.
    QWidget payWindow;
    payWindow.setObjectName("fPay");
    auto *banHao = new QLineEdit(&payWindow);
    banHao->setObjectName("txtBanHao");
    Commands::set("fPay", [&] {
        ran << "fPay";
        return true;
    });
    load();
    w->txtLiuShuiHao->setText("A1");
    w->cmdNewUser->click();
    w->cmdShouFei->click();
    EXPECT_EQ(ran, QStringList({ "fNewUser", "fPay" }));
    EXPECT_EQ(banHao->text(), "A1");
    EXPECT_EQ(logRows("登记用户"), 1);
    EXPECT_EQ(logRows("收费管理"), 1);

    // Takes both rights from the current operator. The commands must then not run and the payment
    // box must stay empty, yet each attempt still adds a log entry, so the counts go from 1 to 2.
    dbData->execute("UPDATE SysUser SET 用户管理 = 0, 收费管理 = 0 WHERE Name = ?", { sOperator });
    banHao->clear();
    seams.messages.clear();
    w->cmdNewUser->click();
    w->cmdShouFei->click();
    EXPECT_EQ(ran.size(), 2);
    EXPECT_EQ(banHao->text(), "");
    EXPECT_EQ(seams.messages.size(), 2); // the two refusals
    EXPECT_EQ(logRows("登记用户"), 2);
    EXPECT_EQ(logRows("收费管理"), 2);
}

TEST_F(fPaiGongDanTest, PrintingIsOfferedOnceItsCommandsExist)
{
    addWorkOrder("0000001", "A1");
    load();
    w->txtGongdanBanHao->setText("0000001");
    releaseKey(w->txtGongdanBanHao, Qt::Key_1, "1");
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    QStringList ran;
    Commands::set(fPaiGongDan::printCommand(), [&] {
        // The values are read when the command runs and not when it is registered, so the recorded
        // number is that of the order on show at the click.
        ran << "print:" + WorkOrder::currentValues().orderNumber;
        return true;
    });
    Commands::set(fPaiGongDan::setupCommand(), [&] {
        ran << "setup";
        return true;
    });
    // A further release repeats the search, and with it the buttons are set again, now that the
    // print and setup commands exist.
    releaseKey(w->txtGongdanBanHao, Qt::Key_1, "1");
    ASSERT_TRUE(w->cmdPrint->isEnabled());
    w->cmdPrint->click();
    w->cmdSetup->click();
    EXPECT_EQ(ran, QStringList({ "print:0000001", "setup" }));

    // After a save the order is offered for printing.
    seams.answers = { Seams::Yes };
    startFor("A1");
    w->cboLeiXing->setCurrentIndex(0);
    walkToSave();
    ASSERT_EQ(countAll("工程申请"), 2);
    EXPECT_EQ(seams.prompts().value(0), "已成功保存工程申请单,打印派工单吗？");
    EXPECT_EQ(ran.last(), "print:0000002");
}

TEST_F(fPaiGongDanTest, TheWindowKeepsTheFocusWhileAnOrderIsEntered)
{
    QMdiArea area;
    // The area is set up before the command runs so that the window opens inside it as a
    // subwindow, where activation can move to another one.
    testsupport::useMdiArea(area, QSize(1000, 700));
    installSubscriberCommands();
    ASSERT_TRUE(Commands::run("fPaiGongDan"));
    w = fPaiGongDan::instance();
    ASSERT_TRUE(w);
    QMdiSubWindow *mine = area.activeSubWindow();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->widget(), w.data());
    auto *other = area.addSubWindow(new QWidget);
    other->show();
    seams.messages.clear();
    area.setActiveSubWindow(other);
    EXPECT_TRUE(seams.messages.isEmpty()); // browsing: switching is free

    // The order is started only after the window is active again. From here on the same switch
    // that was free a moment ago must be refused and the focus brought back.
    area.setActiveSubWindow(mine);
    w->CmdNew->click();
    area.setActiveSubWindow(other);
    ASSERT_EQ(seams.prompts(), QStringList { QString::fromUtf8(kGuard) });
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(area.activeSubWindow(), mine);
    // Closing is refused too.
    seams.messages.clear();
    mine->close();
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(w);

    w->cmdCancel_Click();
    seams.messages.clear();
    area.setActiveSubWindow(other);
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(area.activeSubWindow(), other);
    mine->close();
    // The closed window is deleted by a posted event, which is not handled until it is sent here.
    // Without this call w would still be set and the check below would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(w);
    // The area is a local variable and is about to be destroyed, so the shared commands must not
    // keep pointing to it.
    Commands::setMdiArea(nullptr);
}

TEST_F(fPaiGongDanTest, AnEnterOnlyRelocationKeepsTheStoredIpAddress)
{
    // The lookup leaves the old-data IP box empty, so a walk made with Enter alone could carry an
    // empty address into the subscriber's row. The stored one has to survive that.
    dbData->execute("UPDATE 用户资料 SET IP地址 = '10.0.66.219' WHERE 编号 = 'A1'");
    load();
    startFor("A1");
    w->cboLeiXing->setCurrentIndex(1); // 迁户, every box left as the lookup and the walk filled it
    walkToSave();
    ASSERT_EQ(countAll("工程申请"), 1);
    EXPECT_EQ(subscriberField("IP地址").toString(), "10.0.66.219");
    EXPECT_EQ(subscriberField("名称").toString(), "张三网吧");
    EXPECT_EQ(subscriberField("电话").toString(), "6612345");
    // A new IP typed over the default is written.
    startFor("A1");
    w->cboLeiXing->setCurrentIndex(1);
    // Stops as soon as the box has the focus, before the Enter that would leave it. The bound of
    // 20 turns a walk that misses the box into a failed assertion and not an endless loop.
    for (int i = 0; i < 20 && focused() != "txtNewIPDiZhi"; ++i)
        enter();
    ASSERT_EQ(focused(), "txtNewIPDiZhi");
    typeInFocus("10.0.66.220");
    walkToSave();
    ASSERT_EQ(countAll("工程申请"), 2);
    EXPECT_EQ(subscriberField("IP地址").toString(), "10.0.66.220");
}

TEST_F(fPaiGongDanTest, ALookupNumberReplacedAfterAFindChangesNobodyElse)
{
    addSubscriber("A2", "李四");
    struct Case
    {
        const char *how;
        std::function<void(QLineEdit *)> replace;
    };
    // Neither way of replacing the number releases a key in the box. The earlier find must
    // therefore be dropped because the text changed, and not because a key was seen.
    const Case cases[] = {
        { "paste",
            [](QLineEdit *box) {
                QApplication::clipboard()->setText(QStringLiteral("A2"));
                box->selectAll();
                box->paste();
            } },
        { "input method",
            [](QLineEdit *box) {
                box->selectAll();
                testsupport::commitText(box, QStringLiteral("A2"));
            } },
    };
    load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        // Puts the address of A1 back for each case, so the later check that it is unchanged does
        // not depend on the case before.
        dbData->execute("UPDATE 用户资料 SET 地址 = '地址' WHERE 编号 = 'A1'");
        startFor("A1");
        w->txtLiuShuiHao->setFocus();
        c.replace(w->txtLiuShuiHao);
        ASSERT_EQ(w->txtLiuShuiHao->text(), "A2");
        EXPECT_FALSE(w->subscriberFound());
        enter(); // looks the new number up
        ASSERT_TRUE(w->subscriberFound());
        EXPECT_EQ(w->txtName->text(), "李四");
        w->cboLeiXing->setCurrentIndex(1);
        for (int i = 0; i < 20 && focused() != "txtNewAddress"; ++i)
            enter();
        typeInFocus("新街9号");
        // Counted afresh because each case leaves its order in the table; what matters is that
        // exactly one more appears.
        const int before = countAll("工程申请");
        walkToSave();
        ASSERT_EQ(countAll("工程申请"), before + 1);
        EXPECT_EQ(dbData->scalar("SELECT 地址 FROM 用户资料 WHERE 编号 = 'A2'").toString(), "新街9号");
        EXPECT_EQ(subscriberField("地址").toString(), "地址");
        EXPECT_EQ(subscriberField("名称").toString(), "张三网吧");
        EXPECT_EQ(
            dbData->scalar("SELECT 编号 FROM 工程申请 WHERE 工单编号 = ?", { w->txtGongdanBanHao->text() }).toString(),
            "A2");
    }
}

TEST_F(fPaiGongDanTest, AnOrderIsNeverAppliedToARowOtherThanTheOneItIsFiledUnder)
{
    addSubscriber("A2", "李四");
    load();
    startFor("A1");
    w->cboLeiXing->setCurrentIndex(1);
    for (int i = 0; i < 20 && focused() != "txtBeiZhu"; ++i)
        enter();
    ASSERT_EQ(focused(), "txtBeiZhu");
    ASSERT_TRUE(w->store()->findSubscriber("A2")); // the found row moved from under the window
    seams.messages.clear();
    // The save compares the found row with the number in the box. Here they are A2 and A1, so
    // neither the order nor the new data is written and the order stays open for another lookup.
    enter();
    EXPECT_EQ(countAll("工程申请"), 0);
    EXPECT_EQ(dbData->scalar("SELECT 名称 FROM 用户资料 WHERE 编号 = 'A2'").toString(), "李四");
    ASSERT_FALSE(seams.messages.isEmpty());
    EXPECT_TRUE(seams.messages[0].prompt.startsWith("“输 入”框中的编号不是刚才找到的用户"));
    EXPECT_TRUE(w->isEditing());
    EXPECT_FALSE(w->subscriberFound()); // the next Enter looks A1 up again
}

TEST_F(fPaiGongDanTest, AValueThatDoesNotFitStoresNeitherTheOrderNorTheChange)
{
    struct Case
    {
        const char *box;
        QString value;
        const char *label;
    };
    // Each value is too long for its field: 120 characters for a name, 40 for a type and 51 for a
    // contact. By comparison, later tests use a name of 100 and a type of 35 as values that fit.
    const Case cases[] = {
        { "txtNewName", QString(120, QChar(0x5F20)), "新用户资料的姓名" },
        { "cboNewYongHuLeiXing", QString(40, QChar(0x578B)), "新类型" },
        { "txtLianXiRen", QString(51, QLatin1Char('x')), "联系人" },
    };
    load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box);
        startFor("A1");
        w->cboLeiXing->setCurrentIndex(1);
        // The walk first goes through the new-data boxes up to the last of them, so its defaults
        // are already in place and do not replace the long value set below.
        for (int i = 0; i < 20 && focused() != "txtNewAddress"; ++i)
            enter();
        ASSERT_EQ(focused(), "txtNewAddress");
        auto *box = w->findChild<QWidget *>(QString::fromLatin1(c.box));
        if (auto *combo = qobject_cast<QComboBox *>(box))
            combo->setEditText(c.value);
        else
            qobject_cast<QLineEdit *>(box)->setText(c.value);
        seams.messages.clear();
        // Ends at the first message, or at a save that should not happen, so the focus can be
        // checked right where the refusal put it.
        for (int i = 0; i < 10 && seams.messages.isEmpty() && countAll("工程申请") == 0; ++i)
            enter();
        ASSERT_EQ(seams.messages.size(), 1);
        EXPECT_TRUE(seams.messages[0].prompt.contains(QString::fromUtf8(c.label)))
            << seams.messages[0].prompt.toStdString();
        // The focus is back in the box at fault, even though the walk had long passed it, so the
        // operator can shorten the value without searching for it.
        EXPECT_EQ(focused(), c.box);
        EXPECT_TRUE(w->isEditing());
        EXPECT_NE(w->statusLine(), "已取消新增!");
        EXPECT_EQ(countAll("工程申请"), 0);
        EXPECT_EQ(subscriberField("名称").toString(), "张三网吧");
        EXPECT_EQ(subscriberField("用户类型").toString(), "家庭");
        w->cmdCancel_Click();
    }
}

TEST_F(fPaiGongDanTest, AResumptionWithoutRentSucceedsAndShowsTheOrder)
{
    // The resumption announces that it works out the service period again from the balance. With
    // 月租 at 0 the balance of 300 has no rent to be divided by, and the order must still be stored
    // and shown.
    dbData->execute("UPDATE 用户资料 SET 月租 = 0, 当前余额 = 300, 计费状态 = 0 WHERE 编号 = 'A1'");
    load();
    startFor("A1");
    w->cboLeiXing->setCurrentIndex(2); // 复机
    walkToSave();
    ASSERT_EQ(countAll("工程申请"), 1);
    EXPECT_TRUE(subscriberField("计费状态").toBool());
    EXPECT_EQ(seams.prompts(), QStringList { "用户'A1' 已经启用计费状态! 并且将依据其当前余额重新计算其服务期限！ " });
    EXPECT_EQ(w->statusLine(), "已保存单据!");
    EXPECT_TRUE(w->orderShown());
    EXPECT_EQ(w->txtGongdanBanHao->text(), "0000002");
    EXPECT_EQ(w->cboLeiXing->currentText(), "复机");
}

TEST_F(fPaiGongDanTest, EnterOnATypedOrderNumberShowsThatOrder)
{
    dbData->execute("INSERT INTO 工程申请 (工单编号, 编号, 业务类型, 名称) VALUES ('0000042', 'A1', '报停', '李四')");
    load();
    // The window is shown and made active so that the box has real keyboard focus for the paste
    // and the keys that follow.
    w->show();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    w->txtGongdanBanHao->setFocus();
    // Pasted, so no key of the number is released in the box.
    QApplication::clipboard()->setText(QStringLiteral("0000042"));
    w->txtGongdanBanHao->paste();
    // Enter in the number box must search for the order and not begin a new one, hence the checks
    // that no edit is open and that the button still reads 新增.
    QTest::keyClick(w->txtGongdanBanHao, Qt::Key_Return);
    EXPECT_FALSE(w->isEditing());
    EXPECT_EQ(w->CmdNew->text(), "新增 &N");
    EXPECT_TRUE(w->orderShown());
    EXPECT_EQ(w->statusLine(), "找到编号为 '0000042'的工程申请单!");
    EXPECT_EQ(w->txtName->text(), "李四");
    // This also releases a key in the box. The release must leave the selection and the order on
    // show as they are.
    QTest::keyClick(w->txtGongdanBanHao, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w->txtGongdanBanHao->selectedText(), "0000042");
    EXPECT_TRUE(w->orderShown());
}

// The other workstation of the subscriber tests with two processes (SubscriberFixture::otherStationRuns).
TEST(ChildProcess, SubscriberStation)
{
    // The test that starts this process passes the file and the statements in its environment. In
    // an ordinary run the variable is not set and the test is skipped.
    const QString path = qEnvironmentVariable("KARDU_STATION_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the other workstation of a test";
    auto db = engine::Database::open(path, databasePassword());
    // The text is cut at each semicolon and the parts run in order. A statement given to this
    // process can therefore not have a semicolon inside a value.
    for (const QString &statement : qEnvironmentVariable("KARDU_STATION_SQL").split(';', Qt::SkipEmptyParts))
        ASSERT_NO_THROW(db->execute(statement)) << statement.toStdString();
    db->close();
}

// Adds 0003 and 0004, both billed, with rent 50 and no balance. They differ in name, address,
// phone, type and IP address, so a value written to the wrong row can be told from the right one.
class WorkOrderSubscriberTest : public fPaiGongDanTest
{
protected:
    void SetUp() override
    {
        fPaiGongDanTest::SetUp();
        dbData->execute(
            "INSERT INTO 用户资料 (编号, 名称, 地址, 电话, 用户类型, IP地址, 月租, 当前余额, 计费状态) VALUES "
            "('0003', '甲三', '东街3号', '6600003', '家庭', '10.0.0.3', 50, 0, 1), "
            "('0004', '乙四', '西街4号', '6600004', '网吧', '10.0.0.4', 50, 0, 1)");
    }
    // Reads one field as text. Tests take an empty name to mean that nobody holds the number, so a
    // null and a missing row look alike here.
    QString field(const char *number, const char *name)
    {
        return dbData
            ->scalar(QStringLiteral("SELECT %1 FROM 用户资料 WHERE 编号 = ?").arg(engine::quoteIdentifier(name)),
                { QString::fromUtf8(number) })
            .toString();
    }
    // A picture of one subscriber for comparing before and after. Rent, balance and end date are
    // not part of it, so a test that cares about those reads them separately.
    QStringList row(const char *number)
    {
        QStringList out;
        for (const char *f : { "编号", "名称", "地址", "电话", "用户类型", "IP地址", "计费状态" })
            out << field(number, f);
        return out;
    }
    // Every stored order with the subscriber it is filed under; an order whose subscriber is missing shows so.
    QStringList ordersJoined()
    {
        QStringList out;
        // The name is taken from 用户资料 as it stands now and not from the order. After a transfer
        // that changes 乙四 to 丁六 the line therefore ends in 丁六.
        auto rs = dbData->openRecordset(
            "SELECT g.工单编号, g.编号, g.业务类型, u.名称 FROM 工程申请 g LEFT JOIN 用户资料 u "
            "ON u.编号 = g.编号 ORDER BY g.工单编号",
            engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                           rs->value(3).isNull() ? QStringLiteral("(no subscriber)") : rs->value(3).toString());
        return out;
    }
    void walkTo(const char *box)
    {
        // Presses nothing when the box already has the focus. At the 25th Enter it gives up, and
        // the assertion then names the box where the walk ended.
        for (int i = 0; i < 25 && focused() != box; ++i)
            enter();
        ASSERT_EQ(focused(), box);
    }
    // Commits text into the lookup box as an input method does, replacing what it held.
    void commitLookup(const QString &text)
    {
        // The walk may have left the focus elsewhere, so it is brought back first. The text is
        // merely placed here; the caller sends the Enter that looks it up.
        w->txtLiuShuiHao->setFocus();
        w->txtLiuShuiHao->selectAll();
        testsupport::commitText(w->txtLiuShuiHao, text);
        ASSERT_EQ(w->txtLiuShuiHao->text(), text);
    }
};

TEST_F(WorkOrderSubscriberTest, AnotherSubscriberInTheMiddleOfAnOrderStartsItsDataOver)
{
    load();
    startFor("0003");
    w->cboLeiXing->setCurrentIndex(4); // 转户
    // Walking this far has filled the new-data boxes with the values of 0003, which is what the
    // change of subscriber has to undo.
    walkTo("txtNewAddress");
    EXPECT_EQ(w->txtNewName->text(), "甲三");
    EXPECT_EQ(w->txtNewAddress->text(), "东街3号");
    seams.messages.clear();
    commitLookup("0004");
    enter(); // looks 0004 up: nothing was typed for 0003, so the order starts over without a question
    ASSERT_TRUE(w->subscriberFound());
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(w->txtName->text(), "乙四");
    // A leftover value here would be saved under 0004 and give that subscriber the name or address
    // of 0003.
    for (QLineEdit *e : { w->txtNewIPDiZhi, w->txtNewName, w->txtNewDanHua, w->txtNewAddress })
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_EQ(w->cboLeiXing->currentText(), "转户"); // the job itself stays
    const QStringList stops = walkToSave();
    ASSERT_EQ(countAll("工程申请"), 1);
    // The boxes must be visited again for the new subscriber, since it is the walk that fills them
    // with the values of 0004.
    for (const char *box : { "txtNewIPDiZhi", "cboNewYongHuLeiXing", "txtNewName", "txtNewDanHua", "txtNewAddress" })
        EXPECT_TRUE(stops.contains(box)) << box;
    EXPECT_EQ(ordersJoined(), QStringList { "0000002 0004 转户 乙四" });
    // The transfer was saved with its defaults, that is, the subscriber's own data, so the row
    // must read exactly as it did before.
    EXPECT_EQ(row("0004"), QStringList({ "0004", "乙四", "西街4号", "6600004", "网吧", "10.0.0.4", "1" }));
    EXPECT_EQ(row("0003"), QStringList({ "0003", "甲三", "东街3号", "6600003", "家庭", "10.0.0.3", "1" }));
    EXPECT_EQ(dbData->scalar("SELECT 新名称 FROM 工程申请").toString(), "乙四");
}

TEST_F(WorkOrderSubscriberTest, TypedDataForTheFirstSubscriberIsDroppedOnlyAfterAQuestion)
{
    load();
    startFor("0003");
    w->cboLeiXing->setCurrentIndex(4); // 转户
    walkTo("txtNewName");
    w->txtNewName->selectAll();
    testsupport::commitText(w->txtNewName, QStringLiteral("丙五"));
    // No: the order stays with 0003 and what was typed for it.
    seams.answers = { Seams::No };
    commitLookup("0004");
    enter();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_TRUE(seams.messages[0].prompt.contains("'0003'") && seams.messages[0].prompt.contains("'0004'"))
        << seams.messages[0].prompt.toStdString();
    EXPECT_EQ(seams.messages[0].buttons, Seams::YesNo);
    // No puts the first number back into the lookup box and keeps its find, so the order can go on
    // without another lookup.
    EXPECT_EQ(w->txtLiuShuiHao->text(), "0003");
    EXPECT_TRUE(w->subscriberFound());
    EXPECT_EQ(w->txtNewName->text(), "丙五");
    EXPECT_EQ(w->txtName->text(), "甲三");
    // Yes: the data starts over for 0004.
    seams.messages.clear();
    seams.answers = { Seams::Yes };
    commitLookup("0004");
    enter();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(w->txtNewName->text(), "");
    EXPECT_EQ(w->txtName->text(), "乙四");
    walkTo("txtNewName");
    // The walk has already placed the default name here. The expected result is 丁六 alone, so that
    // default has to give way to the typed text.
    testsupport::commitText(w->txtNewName, QStringLiteral("丁六"));
    walkToSave();
    EXPECT_EQ(ordersJoined(), QStringList { "0000002 0004 转户 丁六" });
    EXPECT_EQ(row("0004"), QStringList({ "0004", "丁六", "西街4号", "6600004", "网吧", "10.0.0.4", "1" }));
    EXPECT_EQ(field("0003", "名称"), "甲三");
}

// The IP address and the contact typed for the first subscriber belong to him: answering 是 to another subscriber
// clears them, and the order saved for the second one carries neither.
TEST_F(WorkOrderSubscriberTest, YesToAnotherSubscriberClearsTheIpAndContactTypedForTheFirst)
{
    load();
    startFor("0003");
    w->cboLeiXing->setCurrentIndex(4); // 转户
    walkTo("txtIPDiZhi");
    w->txtIPDiZhi->selectAll();
    testsupport::commitText(w->txtIPDiZhi, QStringLiteral("10.9.9.9"));
    walkTo("txtLianXiRen");
    w->txtLianXiRen->selectAll();
    testsupport::commitText(w->txtLianXiRen, QStringLiteral("联系人甲"));
    seams.messages.clear();
    seams.answers = { Seams::Yes };
    commitLookup("0004");
    enter();
    ASSERT_EQ(seams.messages.size(), 1) << "the question";
    EXPECT_EQ(seams.messages[0].buttons, Seams::YesNo);
    ASSERT_TRUE(w->subscriberFound());
    EXPECT_EQ(w->txtName->text(), "乙四");
    EXPECT_EQ(w->txtIPDiZhi->text(), "");
    EXPECT_EQ(w->txtLianXiRen->text(), "");
    walkToSave();
    ASSERT_EQ(ordersJoined(), QStringList { "0000002 0004 转户 乙四" });
    // In SQL, joining a null with || gives null, and both checks below would then pass on an empty
    // text. coalesce keeps whatever the other field holds.
    const QString stored = dbData->scalar("SELECT coalesce(IP地址, '') || '|' || coalesce(联系人, '') FROM 工程申请")
                               .toString();
    EXPECT_FALSE(stored.contains(QStringLiteral("10.9.9.9"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("联系人甲"))) << stored.toStdString();
    EXPECT_EQ(row("0004"), QStringList({ "0004", "乙四", "西街4号", "6600004", "网吧", "10.0.0.4", "1" }));
}

TEST_F(WorkOrderSubscriberTest, ASubscriberRenumberedOrDeletedByAnotherStationGetsNoOrder)
{
    struct Case
    {
        const char *what;
        int businessType; // index in the business-type list
        const char *otherStation;
        bool numberGiven = false; // 0003 now belongs to another subscriber
    };
    const Case cases[] = {
        { "renumbered, then a move", 1, "UPDATE 用户资料 SET 编号 = '0009' WHERE 编号 = '0003'" },
        { "renumbered, then a suspension", 3, "UPDATE 用户资料 SET 编号 = '0009' WHERE 编号 = '0003'" },
        { "deleted, then a suspension", 3, "DELETE FROM 用户资料 WHERE 编号 = '0003'" },
        { "deleted, then a move", 4, "DELETE FROM 用户资料 WHERE 编号 = '0003'" },
        { "renumbered and its number given to another", 1,
            "UPDATE 用户资料 SET 编号 = '0009' WHERE 编号 = '0003';"
            "UPDATE 用户资料 SET 编号 = '0003' WHERE 编号 = '0004'",
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        delete w; // a fresh window: its walk stops at the remark box, the last stop before the save
        load();
        // Each case starts from the same two subscribers. 0009 is removed too, because an earlier
        // case may have renumbered 0003 to it.
        dbData->execute("DELETE FROM 用户资料 WHERE 编号 IN ('0003', '0004', '0009')");
        dbData->execute(
            "INSERT INTO 用户资料 (编号, 名称, 地址, 电话, 用户类型, IP地址, 月租, 当前余额, 计费状态) VALUES "
            "('0003', '甲三', '东街3号', '6600003', '家庭', '10.0.0.3', 50, 0, 1), "
            "('0004', '乙四', '西街4号', '6600004', '网吧', '10.0.0.4', 50, 0, 1)");
        beginFor("0003");
        chooseBusinessType(c.businessType);
        walkTo("txtBeiZhu");
        // Only a move has its new-data boxes enabled, so only then can they be typed over. For a
        // suspension there is nothing to fill in.
        if (WorkOrder::isMoveType(w->cboLeiXing->currentText())) {
            retype(w->txtNewName, "改名");
            retype(w->txtNewAddress, "新址");
        }
        QStringList before;
        for (const char *n : { "0003", "0004", "0009" })
            before << row(n).join('|');
        ASSERT_NO_FATAL_FAILURE(otherStationRuns(QString::fromUtf8(c.otherStation)));
        QStringList after;
        for (const char *n : { "0003", "0004", "0009" })
            after << row(n).join('|');
        // Shows that the other process really changed the rows. Without this the refusal below
        // could be tested against data that had stayed the same.
        ASSERT_NE(after, before);
        seams.messages.clear();
        enter();
        // The number held by another subscriber now is never said to be held by nobody.
        ASSERT_EQ(seams.prompts(),
            QStringList { c.numberGiven
                    ? "编号为 '0003' 的用户（查找时为 '甲三'）在查找之后已被其他工作站修改或删除，编号 '0003' "
                      "现在的用户是 '乙四'，工单没有保存！请重新查找用户，核对后再保存。"
                    : "编号为 '0003' 的用户已不在用户资料中（已被删除或改了编号），工单没有保存！请重新查找用户。" });
        EXPECT_EQ(countAll("工程申请"), 0);
        QStringList now;
        for (const char *n : { "0003", "0004", "0009" })
            now << row(n).join('|');
        EXPECT_EQ(now, after); // nothing written to any subscriber
        EXPECT_TRUE(w->isEditing());
        EXPECT_FALSE(w->subscriberFound());
        EXPECT_EQ(GetSetting("System", "PaiGongDanNum", "none"), "none");
        // Looked up again, the number finds whoever holds it now, and the order starts over for that subscriber
        // (the new data typed for 甲三 given up when asked).
        seams.messages.clear();
        seams.answers = { Seams::Yes };
        enter();
        // Two outcomes: in the first four cases nobody holds 0003 any more and the lookup finds no
        // one, while in the last one 乙四 has taken the number and is found.
        if (field("0003", "名称").isEmpty()) {
            EXPECT_FALSE(w->subscriberFound());
        } else {
            // Both numbers in the question read 0003 because the number stayed the same and its
            // holder changed. What was typed for 甲三 must still not pass to 乙四 without a yes.
            EXPECT_EQ(seams.prompts(),
                QStringList { "本单是为用户 '0003' 填写的，换成用户 '0003' 将清除已填写的IP地址、联系人和新用户资料。"
                              "要换成这个用户吗？" });
            ASSERT_TRUE(w->subscriberFound());
            EXPECT_EQ(w->txtName->text(), "乙四");
            EXPECT_EQ(w->txtNewName->text(), "");
            EXPECT_EQ(w->txtNewAddress->text(), "");
        }
        press(w->cmdCancel);
    }
    EXPECT_TRUE(ordersJoined().isEmpty());
}

TEST_F(WorkOrderSubscriberTest, ANewIpTypedBeforeTheWalkReachesItsBoxIsWritten)
{
    load();
    startFor("0003");
    w->cboLeiXing->setCurrentIndex(1); // 迁户
    w->txtNewIPDiZhi->setFocus();
    testsupport::typeKeys(w->txtNewIPDiZhi, QStringLiteral("10.9.9.9"));
    walkToSave();
    ASSERT_EQ(countAll("工程申请"), 1);
    EXPECT_EQ(dbData->scalar("SELECT 新IP地址 FROM 工程申请").toString(), "10.9.9.9");
    EXPECT_EQ(field("0003", "IP地址"), "10.9.9.9");
}

TEST_F(WorkOrderSubscriberTest, TheLookupReadsWildcardsAsTheSearchDoesAndIgnoresBlanks)
{
    addSubscriber("B1", "张三01");
    addSubscriber("B2", "张三0x1");
    addSubscriber("B3", "100%网");
    addSubscriber("B4", "1000网");
    QList<QStringList> offered;
    // Returns an empty choice, as if cancelled, because only the list of offered numbers matters
    // here.
    fPaiGongDan::chooseSubscriber = [&](const QList<subscribers::WorkOrderStore::Candidate> &candidates, RecordsetPtr) {
        QStringList numbers;
        for (const auto &c : candidates)
            numbers << c.number;
        offered << numbers;
        return QString();
    };
    struct Case
    {
        const char *typed;
        QStringList found;
    };
    // A ? stands for exactly one character: 张三0?1 fits 张三0x1 but not 张三01. A % is an ordinary
    // character: 100% finds 100%网 and not 1000网, which it would also find if it were an SQL
    // wildcard.
    const Case cases[] = {
        { "张三0?", { "B1", "B2" } },
        { "张三0?1", { "B2" } },
        { "张*网吧", { "A1" } },
        { "100%", { "B3" } },
    };
    load();
    w->CmdNew->click();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The same text goes through the query of the subscriber search, so the lookup is held to
        // that search's results as well as to the list in the case. The wide date range leaves the
        // name to decide.
        subscribers::SearchCriteria criteria;
        criteria.name = QString::fromUtf8(c.typed);
        criteria.installFrom = QDate(1900, 1, 1);
        criteria.installTo = QDate(2100, 1, 1);
        const auto q = subscribers::BuildSearch(criteria);
        QStringList searched;
        for (auto rs = dbData->openRecordset(q.sql, engine::RecordsetType::Snapshot, q.params); !rs->eof();
             rs->moveNext())
            searched << rs->value(QStringLiteral("编号")).toString();
        EXPECT_EQ(searched, c.found);
        offered.clear();
        commitLookup(QString::fromUtf8(c.typed));
        enter();
        ASSERT_EQ(offered.size(), 1);
        EXPECT_EQ(offered[0], c.found);
    }
    for (const QString &typed : { QStringLiteral(" 0003\t"), QStringLiteral("０００３") }) {
        // B1 is looked up first, so finding 0003 afterwards has to come from the new text and
        // cannot be left over from the round before.
        commitLookup(QStringLiteral("B1"));
        enter();
        commitLookup(typed);
        enter();
        EXPECT_TRUE(w->subscriberFound());
        EXPECT_EQ(w->txtLiuShuiHao->text(), "0003");
        EXPECT_EQ(w->txtName->text(), "甲三");
    }
}

// A number held in full-width digits, or with blanks around it by an older version, is found by its half-width
// form, and the order is filed under the number as the subscriber holds it; its suspension lands on that row.
TEST_F(WorkOrderSubscriberTest, ANumberHeldInAnotherFormIsFoundAndTheOrderFiledUnderIt)
{
    dbData->execute("INSERT INTO 用户资料 (编号, 名称, 地址, 电话, 用户类型, IP地址, 月租, 当前余额, 计费状态) VALUES "
                    "('０００９', '全角九', '南街9号', '6600009', '家庭', '10.0.0.9', 50, 0, 1), "
                    "(' 0010\t', '旧十', '北街10号', '6600010', '网吧', '10.0.0.10', 50, 0, 1)");
    load();
    struct Case
    {
        const char *typed;
        const char *held;
        const char *name;
    };
    // The typed form and the held form differ in three of the four cases. After the lookup the box
    // must show the held form, since that is the number the order is filed under.
    const Case cases[] = {
        { "0009", "０００９", "全角九" },
        { "０００９", "０００９", "全角九" },
        { "0010", " 0010\t", "旧十" },
        { "０００４", "0004", "乙四" },
    };
    int orders = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        w->CmdNew->click();
        commitLookup(QString::fromUtf8(c.typed));
        enter();
        ASSERT_TRUE(w->subscriberFound());
        EXPECT_EQ(w->txtLiuShuiHao->text(), QString::fromUtf8(c.held));
        EXPECT_EQ(w->txtName->text(), QString::fromUtf8(c.name));
        // The first two cases reach the same subscriber: 0009 suspends him, so ０００９ has to resume
        // him, because a second suspension would be refused. Wrapping one side in std::string
        // compares the text and not the pointers.
        w->cboLeiXing->setCurrentIndex(c.typed == std::string("０００９") ? 2 : 3); // 复机 after 报停
        walkToSave();
        ASSERT_EQ(countAll("工程申请"), ++orders);
        EXPECT_EQ(dbData->scalar("SELECT 编号 FROM 工程申请 ORDER BY 工单编号 DESC LIMIT 1").toString(),
            QString::fromUtf8(c.held));
    }
    EXPECT_TRUE(field("０００９", "计费状态") == "1") << "suspended, then resumed";
    EXPECT_EQ(field(" 0010\t", "计费状态"), "0");
    EXPECT_EQ(field("0004", "计费状态"), "0");
    // 0003 gets no order in this test, so its billing must be unchanged. It would reveal a
    // suspension written to more than the intended row.
    EXPECT_EQ(field("0003", "计费状态"), "1");
    EXPECT_EQ(ordersJoined(),
        QStringList({ "0000002 ０００９ 报停 全角九", "0000003 ０００９ 复机 全角九", "0000004  0010\t 报停 旧十",
            "0000005 0004 报停 乙四" }));

    // An order number typed in full-width digits (as an input method commits them) finds its order.
    w->txtGongdanBanHao->setFocus();
    w->txtGongdanBanHao->selectAll();
    testsupport::commitText(w->txtGongdanBanHao, QStringLiteral("００００００３"));
    ASSERT_EQ(w->txtGongdanBanHao->text(), "００００００３");
    QTest::keyClick(w->txtGongdanBanHao, Qt::Key_Return);
    // The status line repeats the number as typed, in full-width digits, although the order it
    // found is stored as 0000003.
    EXPECT_EQ(w->statusLine(), "找到编号为 '００００００３'的工程申请单!");
    EXPECT_EQ(w->cboLeiXing->currentText(), "复机");
}

TEST_F(WorkOrderSubscriberTest, ALongSubscriberTypeNeitherCrowdsTheBoxesNorIsOfferedBeyondTheOrdersField)
{
    // Both types can be stored in 用户类型, but the order's own field does not take 50 characters. The
    // longer one must therefore not be offered, while the one of 35 is.
    const QString longest(50, QChar(0x578B));
    const QString fits(35, QChar(0x7C7B));
    dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES (?), (?)", { longest, fits });
    QMdiArea area;
    testsupport::useMdiArea(area, QSize(1000, 700));
    installSubscriberCommands();
    ASSERT_TRUE(Commands::run("fPaiGongDan"));
    w = fPaiGongDan::instance();
    ASSERT_TRUE(w);
    testsupport::showFrameNormalAt(w, QSize(660, 440));
    QApplication::processEvents();
    // In a narrow frame a long entry could widen its combo box and squeeze the others, so each box
    // must keep at least 90 pixels. The list type is written out because the pointers are of
    // different classes.
    for (QWidget *box : std::initializer_list<QWidget *> {
             w->txtLiuShuiHao, w->txtGongdanBanHao, w->txtName, w->txtAddress, w->txtNewName, w->cboYongHuLeiXing })
        EXPECT_GE(box->width(), 90) << box->objectName().toStdString();
    for (QComboBox *box : { w->cboYongHuLeiXing, w->cboNewYongHuLeiXing }) {
        EXPECT_EQ(box->findText(longest), -1);
        EXPECT_GE(box->findText(fits), 0);
    }
    // The type that fits the order's field is usable on an order.
    dbData->execute("UPDATE 用户资料 SET 用户类型 = ? WHERE 编号 = '0004'", { fits });
    startFor("0004");
    w->cboLeiXing->setCurrentIndex(1);
    walkToSave();
    EXPECT_EQ(dbData->scalar("SELECT 新用户类型 FROM 工程申请").toString(), fits);
    Commands::setMdiArea(nullptr);
}

TEST_F(WorkOrderSubscriberTest, TiledAmongSixWindowsTheWindowScrollsToEveryBoxUnsqueezed)
{
    QMdiArea area;
    // 650 pixels shared by six windows give each about 108 (650 / 6 = 108.3), which is the frame
    // height used below.
    testsupport::useMdiArea(area, QSize(1000, 650));
    installSubscriberCommands();
    ASSERT_TRUE(Commands::run("fPaiGongDan"));
    w = fPaiGongDan::instance();
    ASSERT_TRUE(w);
    // One band of six when the windows are tiled one above another.
    testsupport::showFrameNormalAt(w, QSize(1000, 108));
    w->CmdNew->click();
    QApplication::processEvents();
    for (QWidget *part : w->findChildren<QWidget *>()) {
        // The line edits inside combo and date boxes are skipped, because the box around them is
        // checked in its own right. Everything else an operator can type in or press must scroll
        // fully into view.
        if (!(qobject_cast<QLineEdit *>(part) || qobject_cast<QComboBox *>(part) || qobject_cast<QDateEdit *>(part)
                || qobject_cast<QPushButton *>(part))
            || qobject_cast<QComboBox *>(part->parentWidget()) || qobject_cast<QDateEdit *>(part->parentWidget()))
            continue;
        EXPECT_TRUE(testsupport::scrollsWholeIntoView(w, part)) << part->objectName().toStdString();
    }
    w->cmdCancel_Click();
    Commands::setMdiArea(nullptr);
}

// The order shown is written back or deleted only while the file still holds it as shown: another workstation (a
// process of its own) changes it, deletes it, or deletes it and adds another order that takes its row id, between
// the read and the save.
TEST_F(fPaiGongDanTest, AnOrderChangedOrDeletedElsewhereIsNeitherOverwrittenNorDeleted)
{
    struct Case
    {
        const char *name;
        const char *sql;
        QStringList after; // the orders as the other workstation leaves them
        const char *shown; // the order the window shows afterwards
    };
    // Each line of the expected state ends with the remark, so an order without one ends in a
    // blank. The middle case deletes the row with the highest row id before adding another, which
    // lets the new order take over that id.
    const Case cases[] = {
        { "changed", "UPDATE 工程申请 SET 备注 = '别人改' WHERE 工单编号 = '0000005'",
            { "0000001 A1 开户 ", "0000005 A1 开户 别人改" }, "0000005" },
        { "deletedAndAnotherAdded",
            "DELETE FROM 工程申请 WHERE 工单编号 = '0000005';"
            "INSERT INTO 工程申请 (工单编号, 编号, 业务类型, 备注) VALUES ('0000006', 'A1', '报停', '新单')",
            { "0000001 A1 开户 ", "0000006 A1 报停 新单" }, "0000006" },
        { "deleted", "DELETE FROM 工程申请 WHERE 工单编号 = '0000005'", { "0000001 A1 开户 " }, "0000001" },
    };
    const auto orders = [&] {
        QStringList out;
        auto rs = dbData->openRecordset(
            "SELECT 工单编号, 编号, 业务类型, 备注 FROM 工程申请 ORDER BY rowid", engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            out << QStringList { rs->value(0).toString(), rs->value(1).toString(), rs->value(2).toString(),
                rs->value(3).toString() }
                       .join(' ');
        return out;
    };
    for (const bool deleting : { false, true }) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (deleting ? " then 删除" : " then 修改"));
            // Called by hand so that each of the six combinations, three changes times edit and
            // delete, starts from a fresh database and window.
            TearDown();
            SetUp();
            addWorkOrder("0000001", "A1");
            addWorkOrder("0000005", "A1");
            const qint64 rowid = dbData->scalar("SELECT max(rowid) FROM 工程申请").toLongLong();
            load();
            QTest::keyClicks(w->txtGongdanBanHao, "0000005");
            ASSERT_TRUE(w->orderShown());
            seams.messages.clear();
            if (deleting) {
                // For a delete the other process acts while the question is on the screen, after
                // the window has named 0000005 and before it removes anything. Messages with other
                // texts are just answered.
                seams.onMessage = [&](const Seams::MessageRequest &request) {
                    if (request.prompt.startsWith(QStringLiteral("真的删除")))
                        otherStationRuns(QString::fromUtf8(c.sql));
                    return int(Seams::Yes);
                };
                press(w->cmdDelete);
                // The handler refers to this round's case by reference, so it is removed before
                // the loop goes on to the next one.
                seams.onMessage = nullptr;
            } else {
                press(w->cmdEdit);
                retype(w->txtBeiZhu, "改期");
                // For an edit the other process acts after the edit has begun and the remark has
                // been typed, but before it is stored.
                otherStationRuns(QString::fromUtf8(c.sql));
                press(w->cmdEdit);
            }
            if (QString::fromUtf8(c.name) == "deletedAndAnotherAdded") {
                // Confirms that 0000006 now sits under the row id that 0000005 had. A window that
                // knew its order by row id alone would change or delete the wrong one here.
                EXPECT_EQ(dbData->scalar("SELECT rowid FROM 工程申请 WHERE 工单编号 = '0000006'").toLongLong(), rowid);
            }
            EXPECT_EQ(orders(), c.after);
            // A delete asks its question first, so the report of the conflict is the second
            // message; an edit asks nothing and it is the first.
            EXPECT_EQ(seams.prompts().value(deleting ? 1 : 0),
                QStringLiteral("另一工作站已修改或删除了单据 '0000005'，")
                    + (deleting ? "没有删除！" : "本次修改没有保存！")
                    + "窗口中显示的是数据文件中现在的单据，请核对后再操作。");
            EXPECT_EQ(w->statusLine(), deleting ? "没有删除单据!" : "修改没有保存!");
            EXPECT_FALSE(w->isEditing());
            EXPECT_EQ(w->txtGongdanBanHao->text(), c.shown);
            // Section 3 is the text after the third blank: 0000005 A1 开户 别人改 gives 别人改, and a line
            // that ends in a blank gives an empty remark.
            EXPECT_EQ(w->txtBeiZhu->text(), c.after.filter(QString::fromUtf8(c.shown)).value(0).section(' ', 3));
            // From what is shown now, an edit stores.
            press(w->cmdEdit);
            retype(w->txtBeiZhu, "再改");
            press(w->cmdEdit);
            EXPECT_EQ(dbData->scalar("SELECT 备注 FROM 工程申请 WHERE 工单编号 = ?", { QString::fromUtf8(c.shown) })
                          .toString(),
                "再改");
        }
    }
}

// 0004 is the last subscriber added. The operator starts an order for it; another workstation deletes 0004 and adds
// 王五 under 0004 (the file gives 王五 the same row id), or changes 0004's phone or name; the operator saves.
TEST_F(WorkOrderSubscriberTest, AnOrderLandsOnlyOnTheSubscriberTheLookupShowed)
{
    struct Case
    {
        const char *what;
        int businessType; // 2 复机, 3 报停, 4 转户
        const char *otherStation;
        QString said;
    };
    // The wording depends on the name. If the number now belongs to a different name, the message
    // gives both names; if the name is still 乙四, it says that the data was edited. A renamed
    // subscriber therefore gets this first form.
    const QString replaced = "编号为 '0004' 的用户（查找时为 '乙四'）在查找之后已被其他工作站修改或删除，编号 '0004' "
                             "现在的用户是 '王五'，工单没有保存！请重新查找用户，核对后再保存。";
    const QString edited = "编号为 '0004' 的用户 '乙四' 的资料在查找之后已被其他工作站修改，工单没有保存！"
                           "请重新查找用户，核对后再保存。";
    const char *replace = "DELETE FROM 用户资料 WHERE 编号 = '0004';"
                          "INSERT INTO 用户资料 (编号, 名称, 地址, 电话, 用户类型, IP地址, 月租, 当前余额, 计费状态) "
                          "VALUES ('0004', '王五', '北街9号', '6609999', '家庭', '10.0.0.9', 80, 160, 0)";
    const Case cases[] = {
        { "replaced, then a transfer", 4, replace, replaced },
        { "replaced, then a suspension", 3, replace, replaced },
        { "replaced, then a resumption", 2, replace, replaced },
        // Still 乙四 under 0004: no new holder is claimed.
        { "phone changed, then a transfer", 4, "UPDATE 用户资料 SET 电话 = '6601111' WHERE 编号 = '0004'", edited },
        { "paid and its phone changed, then a suspension", 3,
            "UPDATE 用户资料 SET 当前余额 = 250, 终止日期 = '2009-01-31', 滞纳金 = 0, 电话 = '6601111' "
            "WHERE 编号 = '0004'",
            edited },
        { "renamed, then a resumption", 2, "UPDATE 用户资料 SET 名称 = '乙四四' WHERE 编号 = '0004'",
            "编号为 '0004' 的用户（查找时为 '乙四'）在查找之后已被其他工作站修改或删除，编号 '0004' "
            "现在的用户是 '乙四四'，工单没有保存！请重新查找用户，核对后再保存。" },
    };
    // Taken once before the loop. 0004 has the highest row id, so each time it is deleted and
    // added again it gets the same one.
    const qint64 rowid = dbData->scalar("SELECT rowid FROM 用户资料 WHERE 编号 = '0004'").toLongLong();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        delete w;
        load();
        dbData->execute("DELETE FROM 用户资料 WHERE 编号 = '0004'");
        dbData->execute(
            "INSERT INTO 用户资料 (编号, 名称, 地址, 电话, 用户类型, IP地址, 月租, 当前余额, 计费状态) VALUES "
            "('0004', '乙四', '西街4号', '6600004', '网吧', '10.0.0.4', 50, 100, ?)",
            { c.businessType != 2 }); // billed, unless the order resumes the billing
        beginFor("0004");
        chooseBusinessType(c.businessType);
        walkTo("txtBeiZhu");
        if (WorkOrder::isMoveType(w->cboLeiXing->currentText())) {
            retype(w->txtNewName, "赵六");
            retype(w->txtNewAddress, "新址");
        }
        ASSERT_NO_FATAL_FAILURE(otherStationRuns(QString::fromUtf8(c.otherStation)));
        // The row id is unchanged even where 王五 has replaced 乙四. It is therefore no proof that the
        // row still holds the subscriber who was looked up, and the save must compare the data.
        ASSERT_EQ(dbData->scalar("SELECT rowid FROM 用户资料 WHERE 编号 = '0004'").toLongLong(), rowid);
        const QStringList after = row("0004");
        // The end date is not part of row(), and a resumption would work it out anew, so it is
        // remembered and compared on its own.
        const QVariant end = dbData->scalar("SELECT 终止日期 FROM 用户资料 WHERE 编号 = '0004'");
        seams.messages.clear();
        enter();
        EXPECT_EQ(seams.prompts(), QStringList { c.said });
        EXPECT_EQ(countAll("工程申请"), 0);
        EXPECT_EQ(row("0004"), after); // nothing written over the subscriber now under 0004
        EXPECT_EQ(dbData->scalar("SELECT 终止日期 FROM 用户资料 WHERE 编号 = '0004'"), end);
        EXPECT_EQ(row("0003"), QStringList({ "0003", "甲三", "东街3号", "6600003", "家庭", "10.0.0.3", "1" }));
        EXPECT_TRUE(w->isEditing());
        EXPECT_FALSE(w->subscriberFound());
        EXPECT_EQ(GetSetting("System", "PaiGongDanNum", "none"), "none");
        // Looked up again, the order goes to the subscriber the window shows now.
        enter();
        ASSERT_TRUE(w->subscriberFound());
        // after[1] is the name: 王五 where the subscriber was replaced, 乙四四 where he was renamed,
        // and 乙四 where just his data changed.
        EXPECT_EQ(w->txtName->text(), after[1]);
        press(w->cmdCancel);
    }
    EXPECT_TRUE(ordersJoined().isEmpty());
}

// A subscriber whose values fill their fields on a 1280 x 1024 screen: no box of the work-order window moves or leaves
// the screen, a shortened value is whole in its tool tip, and every box the walk stops at shows, in the maximised
// window and in a small one.
TEST_F(WorkOrderSubscriberTest, FieldLengthValuesStayInTheirBoxesAndTheWalkShowsEachStop)
{
    // The values are as long as their fields take in this test: 100 characters for the name, 255
    // for the address, 35 for the type and 50 for the phone. Wide characters make them as broad as
    // possible too.
    const QString name(100, QChar(u'名'));
    const QString address(255, QChar(u'址'));
    const QString type(35, QChar(u'类'));
    dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES (?)", { type });
    dbData->execute("INSERT INTO 用户资料 (编号, 名称, 地址, 电话, 用户类型, IP地址, 月租, 当前余额, 计费状态) "
                    "VALUES ('L1', ?, ?, ?, ?, '10.0.0.9', 50, 0, 1)",
        { name, address, QString(50, QChar(u'9')), type });
    // Undone however the test ends.
    struct OnTheScreen
    {
        OnTheScreen() { modGlobe::SetScreenSizeForTests(QSize(1280, 1024)); }
        ~OnTheScreen()
        {
            modGlobe::SetScreenSizeForTests(QSize());
            Commands::setMdiArea(nullptr);
        }
    };
    QMdiArea area;
    // Declared after the area, so it is destroyed before it. The shared pointer to the area is
    // thus cleared while the area still exists.
    const OnTheScreen screen;
    testsupport::useMdiArea(area, QSize(1280, 934));
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    installSubscriberCommands();
    // The empty size marks the maximised pass; the second pass uses a frame of 520 x 300.
    for (const QSize frame : { QSize(), QSize(520, 300) }) {
        SCOPED_TRACE(frame.isEmpty() ? "maximised" : "a small window");
        ASSERT_TRUE(Commands::run("fPaiGongDan"));
        w = fPaiGongDan::instance();
        ASSERT_TRUE(w);
        Commands::frameOf(w)->showMaximized();
        if (!frame.isEmpty())
            testsupport::showFrameNormalAt(w, frame);
        QApplication::processEvents();
        auto *scroll = w->findChild<QScrollArea *>(QStringLiteral("scrollBody"));
        ASSERT_TRUE(scroll);
        QMap<QString, QRect> before;
        // Each part is looked up again by its name after the find, so parts without a name are
        // left out, and so are the ones Qt names itself with the prefix qt_.
        for (QWidget *c : w->findChildren<QWidget *>())
            if (!c->objectName().isEmpty() && !c->objectName().startsWith(QLatin1String("qt_")) && c->isVisible())
                before.insert(c->objectName(), QRect(c->mapTo(w, QPoint(0, 0)), c->size()));
        startFor("L1");
        ASSERT_EQ(w->txtName->text(), name);
        QApplication::processEvents();
        // Position and size must both be the same as before the long values came in. A box that
        // grew or pushed its neighbour would differ here.
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            QWidget *c = w->findChild<QWidget *>(it.key());
            EXPECT_EQ(QRect(c->mapTo(w, QPoint(0, 0)), c->size()), it.value()) << it.key().toStdString();
            if (frame.isEmpty()) {
                // Measures the rightmost pixel of each part. On a screen 1280 wide the columns run
                // from 0 to 1279, so 1279 is the last one still visible.
                EXPECT_LE(c->mapTo(&area, QPoint(c->width() - 1, 0)).x(), 1279) << it.key().toStdString();
            }
        }
        EXPECT_EQ(w->txtName->toolTip(), name);
        EXPECT_EQ(w->txtAddress->toolTip(), address);
        EXPECT_EQ(w->cboYongHuLeiXing->toolTip(), type);
        // A relocation: the walk goes through the new subscriber's data; each stop shows whole in the window.
        w->cboLeiXing->setCurrentIndex(1);
        for (int i = 0; i < 12; ++i) {
            enter();
            QApplication::processEvents();
            // The application's focus is read here, not just the window's, since the area was made
            // active above. That also proves that the keyboard focus is really inside the window.
            QWidget *f = QApplication::focusWidget();
            ASSERT_TRUE(f && w->isAncestorOf(f));
            f = inputOf(f);
            // The box is measured in the coordinates of the scroll area's viewport, and contains()
            // needs the whole of it inside, so a box that is partly scrolled out fails.
            const QRect shown(f->mapTo(scroll->viewport(), QPoint(0, 0)), f->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << f->objectName().toStdString();
        }
        w->cmdCancel_Click();
        // Deleting the frame takes the window with it and turns w null, so the next pass opens a
        // new window and TearDown finds nothing left to delete.
        delete Commands::frameOf(w);
    }
}
