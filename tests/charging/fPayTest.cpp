/*
 * Exercises the payment window from opening to saving, against a real database and with messages
 * answered by a script. Most tests load A001 (rent 100, late fee 5, balance 0, paid until
 * 2008-05-15), walk the entry with Enter or cmdPay_Click, and compare the messages, the charge
 * row, the subscriber's row and the labels. The walk has an order: fee kind, months, handed-over
 * box, then the confirmation that saves. Answers must be queued in seams before the step that
 * asks. Settings and rows are prepared before the window opens or the lookup runs, unless the test
 * is about a change made in between.
 */
#include "charging/fPay.h"
#include "DesktopTestSupport.h"
#include "PayFixture.h"
#include "charging/PaymentCommands.h"
#include "charging/fPayFind.h"
#include "core/Settings.h"
#include "desktop/Commands.h"
#include "desktop/modGlobeForms.h"
#include "engine/EngineError.h"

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
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>

namespace {

// The tail of the confirmation message, naming who is charged. It comes from the loaded
// subscriber, so tests that change the number box still expect A001 here.
const QString kForA001 = QStringLiteral("\n收费用户：A001 张三");

class fPayTest : public PayWindowFixture
{
protected:

    // The window opened inside area as the main window opens it (maximised).
    static fPay *openInArea(QMdiArea &area, const QSize &size)
    {
        // The area has to be known before Open, which places the window in it.
        testsupport::useMdiArea(area, size);
        return fPay::Open();
    }

    fPay *open()
    {
        fPay *w = fPay::Open();
        w->activateWindow();
        return w;
    }

    // The events go straight to the target and do not follow the focus, so a caller that depends
    // on focus sets it first. For a plain character k may be 0, as the text carries it.
    void key(QWidget *target, int k, const QString &text = QString())
    {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }

    // Enter where the cashier's focus stands.
    void enter(fPay *w)
    {
        // The window's own focusWidget remembers the child last given focus even while the window
        // is not active, so this works without a real desktop focus. A window where nothing has
        // had focus yet falls back to the number box.
        QWidget *target = w->focusWidget();
        if (!target)
            target = w->txtBanHao;
        key(target, Qt::Key_Return, "\r");
    }

    // Setting the text from code does not pass the key handling that clears the window on a typed
    // character; the Enter is what starts the search.
    void lookup(fPay *w, const QString &text)
    {
        w->txtBanHao->setText(text);
        w->txtBanHao->setFocus();
        key(w->txtBanHao, Qt::Key_Return, "\r");
    }

    // Every message shown, in order.
    QStringList prompts() const { return seams->prompts(); }
};

TEST_F(fPayTest, OpensOnceAndCountsAsAnOpenWindow)
{
    // The counter is shared by the windows of the program, so the test compares against its
    // starting value rather than against zero.
    const short before = iOpenForms;
    installPaymentCommands();
    ASSERT_TRUE(Commands::run("fPay"));
    fPay *w = fPay::instance();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(iOpenForms, before + 1);
    EXPECT_EQ(w->windowTitle(), "用户交费--回车确认 F5 清空 ESC 退出");
    EXPECT_EQ(w->findChild<QLineEdit *>("txtBanHao"), w->txtBanHao) << "reachable by name from other windows";
    EXPECT_EQ(w->cboLei->itemText(0), "月租费");
    EXPECT_NE(w->cboLei->findText("迁移费"), -1);
    // The rent heads the fee kinds but must be missing from the extra fees, or it could be charged
    // twice in one entry.
    EXPECT_EQ(w->cboAddFei->findText("月租费"), -1);
    // sPayNum holds the last number used and lPayNum the next one to give: 0000001 and 2, so the
    // first charge becomes 0000002.
    EXPECT_EQ(w->sPayNum(), "0000001");
    EXPECT_EQ(w->lPayNum(), 2);
    // The remark serves as a mark: had the second run built a new window, the text would be gone.
    w->txtBeiZhu->setText("kept");
    ASSERT_TRUE(Commands::run("fPay"));
    EXPECT_EQ(fPay::instance(), w) << "opening again brings the open window to the front";
    EXPECT_EQ(w->txtBeiZhu->text(), "kept");
    EXPECT_EQ(iOpenForms, before + 1);
    delete w;
    EXPECT_EQ(iOpenForms, before);
    // Commands registered here would otherwise still be there for the tests that follow.
    Commands::clear();
}

TEST_F(fPayTest, RentPaymentEndToEnd)
{
    fPay *w = open();
    lookup(w, "A001");
    ASSERT_TRUE(w->bLoaded());
    EXPECT_EQ(w->lblName->text(), "张三");
    EXPECT_EQ(w->lblYueZu->text(), "100");
    EXPECT_EQ(w->txtXNJ->text(), "5");
    EXPECT_EQ(w->lblZT->text(), "计费中");
    EXPECT_EQ(w->lblPayNum->text(), "0000002");
    EXPECT_EQ(w->txtMonth->text(), "6");
    EXPECT_EQ(w->DtpEnd->date(), QDate(2008, 11, 30));
    // Six months at 100 plus the late fee of 5 make 605. The due box shows one decimal and the
    // amount to pay none, so the two texts differ for the same value.
    EXPECT_EQ(w->txtYingJiao->text(), "605.0");
    EXPECT_EQ(w->lblShiJiao->text(), "605");
    EXPECT_TRUE(w->cmdPay->isEnabled());
    EXPECT_TRUE(w->cmdPrint->isEnabled()) << "print buttons once an amount is due";
    EXPECT_TRUE(w->cmdPrintSetup->isEnabled());

    enter(w); // visits the fee kind
    // The tag T marks a box as visited. The entry moves on by these marks, which is why three
    // Enters come before the one that asks.
    EXPECT_EQ(modGlobe::Tag(w->cboLei), "T");
    enter(w); // visits the months with 6
    EXPECT_EQ(modGlobe::Tag(w->txtMonth), "T");
    enter(w); // moves to the handed-over box
    EXPECT_EQ(modGlobe::Tag(w->txtJiaoLai), "T");
    EXPECT_EQ(w->txtJiaoLai->text(), "605.00");
    EXPECT_TRUE(prompts().isEmpty());
    // Reaching the handed-over box must not have stored anything yet; the next Enter is the one
    // that does.
    EXPECT_EQ(chargeRows(), 0);

    seams->answers = { Seams::Yes };
    enter(w); // asks and saves
    // The balance announced is the old 0 plus 600 of rent. The 5 of late fee is paid but does not
    // become credit.
    EXPECT_EQ(prompts(), QStringList({ kConfirmPrefix + "2008年11月， 余额为：600" + kForA001, kPrintOffer }));
    EXPECT_EQ(seams->messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(seams->messages[0].defaultButton, 2);
    // The offer comes after the save and is declined by its default button.
    ASSERT_EQ(seams->messages.size(), 2);
    EXPECT_EQ(seams->messages[1].prompt, kPrintOffer);
    EXPECT_EQ(seams->messages[1].icon, Seams::Question);
    EXPECT_EQ(seams->messages[1].defaultButton, 2);

    ASSERT_EQ(chargeRows(), 1);
    auto row = dbData->openRecordset("SELECT * FROM 收费资料", engine::RecordsetType::Snapshot);
    EXPECT_EQ(row->value("收费编号").toString(), "0000002");
    EXPECT_EQ(row->value("编号").toString(), "A001");
    EXPECT_DOUBLE_EQ(row->value("实缴合计").toDouble(), 605.0);
    EXPECT_DOUBLE_EQ(row->value("优惠金额").toDouble(), 0.0);
    EXPECT_EQ(row->value("收费日期").toDate(), QDate(2026, 12, 17));
    EXPECT_EQ(row->value("收费方式").toString(), "现金");
    EXPECT_EQ(row->value("操作员").toString(), "管理员");

    // The save writes the subscriber's row together with the charge: balance 0 + 600, the
    // paid-until date moved from 15 May to the end of November, the late fee back to 0.
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 600.0);
    EXPECT_EQ(field("A001", "终止日期").toDate(), QDate(2008, 11, 30));
    EXPECT_DOUBLE_EQ(field("A001", "滞纳金").toDouble(), 0.0);
    EXPECT_EQ(w->lblYuE->text(), "600.00");
    // The number is remembered as the last one used, so the next entry starts from 0000002 + 1.
    EXPECT_EQ(GetSetting("System", "PayNumStart"), "0000002");
    // The base for the next period moves with the save; left at May, a second payment would cover
    // the same months again.
    EXPECT_EQ(w->dPeriodBase(), QDate(2008, 11, 30));

    // Saved state: nothing can be entered, the subscriber stays shown.
    EXPECT_FALSE(w->bLoaded());
    EXPECT_FALSE(w->cmdPay->isEnabled());
    EXPECT_FALSE(w->txtBeiZhu->isEnabled());
    EXPECT_EQ(w->txtYingJiao->text(), "");
    EXPECT_EQ(w->lblName->text(), "张三");
    // The visited marks must go with the entry, or the next payment would skip its boxes and come
    // to the confirmation too early.
    EXPECT_TRUE(modGlobe::Tag(w->txtMonth).isEmpty());

    // Enter in the unchanged number box shows the same subscriber with the next number and the new balance.
    key(w->txtBanHao, Qt::Key_Return, "\r");
    EXPECT_TRUE(w->bLoaded());
    EXPECT_EQ(w->lblPayNum->text(), "0000003");
    // Read back from the row the balance shows as 600, while right after a save the label carries
    // two decimals.
    EXPECT_EQ(w->lblYuE->text(), "600");
    EXPECT_EQ(w->txtXNJ->text(), "0");
    // The late fee is now 0 and the new period counts on from the stored 2008-11-30, so six months
    // end on 2009-05-31.
    EXPECT_EQ(w->DtpEnd->date(), QDate(2009, 5, 31));
}

TEST_F(fPayTest, RentWithAnExtraFeeStoresTheConfirmedBalance)
{
    fPay *w = open();
    lookup(w, "A001");
    // The cashier picks an extra fee from its list: 50 on top of six months' rent and the late fee.
    QLineEdit *extraName = w->cboAddFei->lineEdit();
    // The name is entered one character at a time, as the amount has to follow from the text in
    // the box without an item being picked from the drop-down.
    extraName->setFocus();
    for (const QChar c : QStringLiteral("迁移费"))
        key(extraName, 0, QString(c));
    ASSERT_EQ(w->txtAddFei->text(), "50");
    EXPECT_EQ(w->txtYingJiao->text(), "655.0");

    // The focus starts at the extra fee here, so the number of Enters until the question is not
    // fixed. The loop stops at the first message, and at four in case none comes.
    seams->answers = { Seams::Yes, Seams::No };
    for (int i = 0; i < 4 && seams->messages.isEmpty(); ++i)
        enter(w);
    ASSERT_EQ(chargeRows(), 1);
    EXPECT_DOUBLE_EQ(dbData->scalar("SELECT 实缴合计 FROM 收费资料").toDouble(), 655.0);
    // Neither the late fee nor the extra fee goes onto the account: only the rent of the months paid.
    EXPECT_EQ(prompts(), QStringList({ kConfirmPrefix + "2008年11月， 余额为：600" + kForA001, kPrintOffer }));
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 600.0);
    EXPECT_EQ(w->lblYuE->text(), "600.00");
}

TEST_F(fPayTest, OneTimeFeeLeavesTheSubscriberAndAdvancesTheNumber)
{
    fPay *w = open();
    lookup(w, "A001");
    // A one-time fee counts as one time at its own price: the count is fixed at 1 and locked, and
    // the rent label turns from 100 into the fee's 50.
    w->ChooseFeeKind("迁移费");
    EXPECT_EQ(w->lblCiShu->text(), "交费次数");
    EXPECT_EQ(w->lblYiCiFeiYong->text(), "一次费用");
    EXPECT_EQ(w->txtMonth->text(), "1");
    EXPECT_TRUE(w->txtMonth->isReadOnly());
    EXPECT_EQ(w->lblYueZu->text(), "50");
    // The late fee due is included although a one-time fee does not clear it.
    EXPECT_EQ(w->txtYingJiao->text(), "55.0");

    // The count is locked, so there are no months to visit and one Enter is enough to reach the
    // handed-over box.
    enter(w); // to the handed-over box
    EXPECT_TRUE(prompts().isEmpty());
    seams->answers = { Seams::Yes };
    enter(w);
    // The date box moved to the end of the month after the base month; the balance is unchanged.
    EXPECT_EQ(prompts(), QStringList({ kConfirmPrefix + "2008年06月， 余额为：0" + kForA001, kPrintOffer }))
        << "the receipt is offered for a one-time fee too";
    ASSERT_EQ(chargeRows(), 1);
    // The charge is 50 plus the 5 of late fee due. In the subscriber's row nothing moves: the
    // balance stays 0, the late fee 5 and the date 15 May, although the confirmation named June.
    EXPECT_DOUBLE_EQ(dbData->scalar("SELECT 实缴合计 FROM 收费资料").toDouble(), 55.0);
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(field("A001", "滞纳金").toDouble(), 5.0);
    EXPECT_EQ(field("A001", "终止日期").toDate(), QDate(2008, 5, 15));
    EXPECT_EQ(GetSetting("System", "PayNumStart"), "0000002");
    // Since no months were bought, the base date must stay where it was; moving it would give away
    // a month at the next rent payment.
    EXPECT_EQ(w->dPeriodBase(), QDate(2008, 5, 15));
}

// Choosing a one-time fee sets the count to 1 and locks it, so the way back has to restore the
// price, the six months, the caption and the writable box together.
TEST_F(fPayTest, BackToRentShowsTheRentAndSixMonths)
{
    fPay *w = open();
    lookup(w, "A001");
    w->ChooseFeeKind("迁移费");
    w->ChooseFeeKind("月租费");
    EXPECT_EQ(w->lblYueZu->text(), "100");
    EXPECT_EQ(w->txtMonth->text(), "6");
    EXPECT_FALSE(w->txtMonth->isReadOnly());
    EXPECT_EQ(w->lblCiShu->text(), "交费月数");
}

// The data file was replaced under the workstation: the fee kind's amount cannot be read, and the cashier reads
// why, not that the fee type does not exist; the window goes back to the rent.
TEST_F(fPayTest, AFeeTypeOnAReplacedFileSaysTheFileWasReplaced)
{
    fPay *w = open();
    lookup(w, "A001");
    // The copy lies in the same directory, so the rename stays on one file system and can put it
    // in the data file's place in one step.
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    // The path now names another file, while the database object still belongs to the one it
    // opened earlier. Contents are the same; only the file's identity has changed.
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    w->ChooseFeeKind("迁移费");
    ASSERT_EQ(prompts().size(), 1) << prompts().join('\n').toStdString();
    EXPECT_TRUE(prompts()[0].contains(QStringLiteral("已被替换、移走或删除"))) << prompts()[0].toStdString();
    EXPECT_EQ(w->cboLei->currentText(), "月租费");
}

TEST_F(fPayTest, DeletedFeeTypeFallsBackToRent)
{
    fPay *w = open();
    lookup(w, "A001");
    // The list of fee kinds was filled when the window opened, so the name can still be chosen.
    // Its amount is looked up at that moment, which is when the missing row shows.
    dbData->execute("DELETE FROM 收费类型 WHERE 类型名称 = '迁移费'");
    w->ChooseFeeKind("迁移费");
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts()[0], "不能找到一次收费类型'迁移费'不能交一次性费用!");
    EXPECT_EQ(w->cboLei->currentText(), "月租费");
    EXPECT_EQ(w->lblYueZu->text(), "100");
}

TEST_F(fPayTest, NoToTheConfirmationStoresNothingAndAsksAgain)
{
    fPay *w = open();
    lookup(w, "A001");
    enter(w);
    enter(w);
    enter(w);
    // The three Enters before this one visited the boxes. After a No the marks stay, so the
    // following Enter asks again instead of starting the walk anew.
    seams->answers = { Seams::No };
    enter(w);
    EXPECT_EQ(prompts().size(), 1);
    EXPECT_EQ(chargeRows(), 0);
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 0.0);
    seams->answers = { Seams::No };
    enter(w);
    EXPECT_EQ(prompts().size(), 2);
    EXPECT_TRUE(prompts()[1].startsWith(kConfirmPrefix));
    // The default text comes back because the setting was never written: a refused payment must
    // not use up a number.
    EXPECT_EQ(GetSetting("System", "PayNumStart", "unset"), "unset");
}

TEST_F(fPayTest, TakenNumberIsSkippedAndKept)
{
    // Someone else already holds the number that the window is about to propose.
    dbData->execute("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计) VALUES ('0000002', 'OTHER', 1)");
    fPay *w = open();
    lookup(w, "A001");
    // The number is shown as proposed, without a look at the stored charges. The clash is settled
    // during the save, which moves on to 0000003 and leaves the other row alone.
    EXPECT_EQ(w->lblPayNum->text(), "0000002");
    w->cmdPay_Click();
    w->cmdPay_Click();
    w->cmdPay_Click();
    seams->answers = { Seams::Yes };
    w->cmdPay_Click();
    EXPECT_EQ(chargeRows("编号 = 'A001'"), 1);
    EXPECT_EQ(dbData->scalar("SELECT 收费编号 FROM 收费资料 WHERE 编号 = 'A001'").toString(), "0000003");
    EXPECT_EQ(dbData->scalar("SELECT 编号 FROM 收费资料 WHERE 收费编号 = '0000002'").toString(), "OTHER");
    EXPECT_EQ(w->lblPayNum->text(), "0000003");
    // The number really used is the one remembered; keeping 0000002 would lead the next entry to
    // the same clash or a repeated number.
    EXPECT_EQ(GetSetting("System", "PayNumStart"), "0000003");
    EXPECT_EQ(prompts(), QStringList({ kConfirmPrefix + "2008年11月， 余额为：600" + kForA001, kPrintOffer }))
        << "renumbering says nothing";
}

TEST_F(fPayTest, NumberWidensAfterNines)
{
    // Seven digits is a minimum width and not a limit: 9999999 + 1 gives eight digits, not a
    // number cut back to zeros.
    SaveSetting("System", "PayNumStart", "9999999");
    fPay *w = open();
    lookup(w, "A001");
    EXPECT_EQ(w->lblPayNum->text(), "10000000");
}

TEST_F(fPayTest, FailureAfterTheChargeRowStoresNothing)
{
    fPay *w = open();
    lookup(w, "A001");
    // The hook runs inside the save, after the charge row is written and before the rest. An error
    // raised there shows whether the row already written is taken back with everything else.
    w->afterChargeRow = [] { engine::raise(engine::ErrLocked); };
    enter(w);
    enter(w);
    enter(w);
    seams->answers = { Seams::Yes };
    enter(w);
    // Charge row, subscriber's row and remembered number have to stand or fall together. A charge
    // left without its balance, or the reverse, would not add up later.
    EXPECT_EQ(chargeRows(), 0);
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(field("A001", "滞纳金").toDouble(), 5.0);
    EXPECT_EQ(field("A001", "终止日期").toDate(), QDate(2008, 5, 15));
    EXPECT_EQ(GetSetting("System", "PayNumStart", "unset"), "unset");
    EXPECT_EQ(w->lblPayNum->text(), "0000002");
    EXPECT_EQ(w->lPayNum(), 2);
    ASSERT_EQ(prompts().size(), 3) << prompts().join("|").toStdString();
    EXPECT_EQ(prompts()[2], "本次收费没有保存，用户资料也未改变!") << "nothing saved, nothing to print";
    // The entry stays so that the cashier can try again.
    EXPECT_TRUE(w->cmdPay->isEnabled());
    // With the hook gone the same entry is confirmed once more. It takes 0000002, as the failed
    // attempt did not use the number up, and the balance rises by 600 once.
    w->afterChargeRow = nullptr;
    seams->answers = { Seams::Yes };
    enter(w);
    EXPECT_EQ(chargeRows("收费编号 = '0000002'"), 1);
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 600.0);
}

// The box and the loaded subscriber can differ. The payment must follow the loaded one, whose
// name, rent and date are on the screen.
TEST_F(fPayTest, PaymentGoesToTheShownSubscriberWhateverTheBoxSays)
{
    Subscriber other;
    other.number = "B001";
    other.name = "李四";
    addSubscriber(other);
    fPay *w = open();
    lookup(w, "A001");
    // The work-order window writes a number into the box while A001 is shown.
    w->txtBanHao->setText("B001");
    seams->answers = { Seams::Yes };
    w->cmdPay_Click();
    w->cmdPay_Click();
    w->cmdPay_Click();
    w->cmdPay_Click();
    EXPECT_EQ(dbData->scalar("SELECT 编号 FROM 收费资料").toString(), "A001");
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 600.0);
    EXPECT_DOUBLE_EQ(field("B001", "当前余额").toDouble(), 0.0);
}

TEST_F(fPayTest, BalanceIsRaisedFromTheStoredValue)
{
    fPay *w = open();
    lookup(w, "A001");
    // Another workstation pays 40 after the window read the row.
    dbData->execute("UPDATE 用户资料 SET 当前余额 = 40, 优惠金额 = 3 WHERE 编号 = 'A001'");
    w->cmdPay_Click();
    w->cmdPay_Click();
    // The window still holds the balance of 0 it read at the lookup. The save adds 200 to the 40
    // stored meanwhile, giving 240; adding to its own copy would give 200 and lose the other
    // payment.
    w->txtMonth->setText("2"); // 200 + 5 late fee
    w->cmdPay_Click();
    seams->answers = { Seams::Yes };
    w->cmdPay_Click();
    EXPECT_EQ(prompts(), QStringList({ kConfirmPrefix + "2008年07月， 余额为：240" + kForA001, kPrintOffer }));
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 240.0);
    // The discount total is also added to what is stored: 3 plus nothing from this payment stays
    // 3.
    EXPECT_DOUBLE_EQ(field("A001", "优惠金额").toDouble(), 3.0);
    EXPECT_EQ(w->lblYuE->text(), "240.00");
}

TEST_F(fPayTest, PaidUntilFollowsTheStoredDateOfTheMomentOfPaying)
{
    fPay *w = open();
    lookup(w, "A001");
    EXPECT_EQ(w->DtpEnd->date(), QDate(2008, 11, 30));
    // Another workstation takes three months after the window read the row.
    dbData->execute("UPDATE 用户资料 SET 终止日期 = '2008-08-31' WHERE 编号 = 'A001'");
    seams->answers = { Seams::Yes, Seams::No };
    // Real mouse clicks are used here, so the button has to be enabled for the payment to move on.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(w->cmdPay, Qt::LeftButton);
    ASSERT_FALSE(prompts().isEmpty());
    // The end is worked out anew from the stored 31 August: six months on is the end of February
    // 2009, not the November shown at the lookup.
    EXPECT_EQ(prompts()[0], kConfirmPrefix + "2009年02月， 余额为：600" + kForA001);
    EXPECT_EQ(field("A001", "终止日期").toDate(), QDate(2009, 2, 28));
    EXPECT_EQ(w->DtpEnd->date(), QDate(2009, 2, 28));
    EXPECT_EQ(w->dPeriodBase(), QDate(2009, 2, 28));
}

TEST_F(fPayTest, HandEditedDateIsStored)
{
    fPay *w = open();
    lookup(w, "A001");
    w->cmdPay_Click();
    w->cmdPay_Click();
    // The date is changed after the months were visited, so a later step that computed it again
    // would overwrite the cashier's choice.
    w->DtpEnd->setDate(QDate(2010, 3, 3));
    w->cmdPay_Click();
    seams->answers = { Seams::Yes };
    w->cmdPay_Click();
    // The date and the amount are independent here: the day entered is stored, while the balance
    // still grows by six months' rent.
    EXPECT_EQ(prompts(), QStringList({ kConfirmPrefix + "2010年03月， 余额为：600" + kForA001, kPrintOffer }));
    EXPECT_EQ(field("A001", "终止日期").toDate(), QDate(2010, 3, 3));
}

TEST_F(fPayTest, WithoutConfirmationSettingSavesAtOnce)
{
    // Both settings are written before the window opens. ReReadMony off drops the confirmation,
    // and MoneyEdit off leaves the late fee and the discount writable.
    SaveSetting("System", "ReReadMony", "False");
    SaveSetting("System", "MoneyEdit", "0");
    fPay *w = open();
    lookup(w, "A001");
    EXPECT_TRUE(w->txtXNJ->isEnabled()) << "late fee and discount are writable with MoneyEdit off";
    EXPECT_TRUE(w->txtYouHui->isEnabled());
    w->txtYouHui->setText("5");
    // The totals are brought up to date by a direct call after the text is set from code: 605 less
    // the discount of 5 is 600.
    w->JiaoFeiStatus();
    EXPECT_EQ(w->lblShiJiao->text(), "600");
    w->cmdPay_Click();
    w->cmdPay_Click();
    w->cmdPay_Click();
    w->cmdPay_Click();
    EXPECT_EQ(prompts(), QStringList({ kPrintOffer })) << "no confirmation, the receipt is still offered";
    EXPECT_DOUBLE_EQ(dbData->scalar("SELECT 实缴合计 FROM 收费资料").toDouble(), 600.0);
    EXPECT_DOUBLE_EQ(dbData->scalar("SELECT 优惠金额 FROM 收费资料").toDouble(), 5.0);
    // The discount lowers what is paid and is added to the subscriber's discount total, but the
    // balance still gains the full 600 of rent.
    EXPECT_DOUBLE_EQ(field("A001", "优惠金额").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 600.0);
}

TEST_F(fPayTest, EmptyPaidUntilBasesThePeriodOnToday)
{
    Subscriber s;
    s.number = "C001";
    s.name = "无期";
    // An invalid QVariant stores an empty value, so this subscriber has neither a paid-until date
    // nor a balance.
    s.paidUntil = QVariant();
    s.balance = QVariant();
    addSubscriber(s);
    fPay *w = open();
    lookup(w, "C001");
    EXPECT_EQ(w->dPeriodBase(), QDate(2026, 12, 17));
    // The fixture's today is 2026-12-17, and six months counted from December end with June 2027.
    EXPECT_EQ(w->DtpEnd->date(), QDate(2027, 6, 30));
    EXPECT_EQ(w->lblYuE->text(), "");
    seams->answers = { Seams::Yes };
    w->cmdPay_Click();
    w->cmdPay_Click();
    w->cmdPay_Click();
    w->cmdPay_Click();
    // An empty stored balance counts as 0 rather than swallowing the payment.
    EXPECT_DOUBLE_EQ(field("C001", "当前余额").toDouble(), 600.0);
}

TEST_F(fPayTest, KeysOfTheNumberBox)
{
    fPay *w = open();
    lookup(w, "A001");
    ASSERT_EQ(w->lblName->text(), "张三");
    // Space never enters the box and only prepares a new entry.
    w->txtBanHao->setCursorPosition(2);
    key(w->txtBanHao, Qt::Key_Space, " ");
    EXPECT_EQ(w->txtBanHao->text(), "A001");
    // The space is swallowed and the text from the cursor to the end is selected, so the next
    // typing replaces just the 01. The entry is given up while the labels stay readable.
    EXPECT_EQ(w->txtBanHao->selectedText(), "01");
    EXPECT_FALSE(w->bLoaded());
    EXPECT_EQ(w->lblName->text(), "张三");
    // A typed character clears every shown field at once; remark and fee kind keep theirs.
    w->txtBeiZhu->setText("备注X");
    key(w->txtBanHao, Qt::Key_X, "x");
    EXPECT_EQ(w->lblName->text(), "");
    EXPECT_EQ(w->lblYueZu->text(), "");
    EXPECT_EQ(w->lblPayNum->text(), "");
    // The first of January 2000 is what the date box shows when no subscriber is shown.
    EXPECT_EQ(w->DtpEnd->date(), QDate(2000, 1, 1));
    EXPECT_EQ(w->txtBeiZhu->text(), "备注X");
    EXPECT_FALSE(w->cmdPay->isEnabled());
}

TEST_F(fPayTest, FiveClearsAndEscAsksBeforeLeaving)
{
    fPay *w = open();
    lookup(w, "A001");
    // No answer is queued, so the message takes its default, the second button, which is No.
    key(w->txtBanHao, Qt::Key_Escape);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts()[0], "未确定交费，退出此操作吗");
    EXPECT_EQ(seams->messages[0].defaultButton, 2);
    EXPECT_NE(fPay::instance(), nullptr) << "No keeps the window open";
    key(w->txtBanHao, Qt::Key_F5);
    EXPECT_EQ(w->lblName->text(), "");
    EXPECT_FALSE(w->cmdPay->isEnabled());
    key(w->txtBanHao, Qt::Key_Escape);
    EXPECT_EQ(prompts().size(), 1) << "nothing entered: closes without a question";
    // The close posts its deletion for an event loop to carry out; delivering it by hand makes the
    // instance go away before the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fPay::instance(), nullptr);
}

// A text that matches neither a number nor a keyword brings up no message and no chooser; the
// empty labels are the only sign.
TEST_F(fPayTest, UnknownNumberAndKeywordLeaveAnEmptyWindow)
{
    fPay *w = open();
    lookup(w, "nothing");
    EXPECT_FALSE(w->bLoaded());
    EXPECT_EQ(w->lblName->text(), "");
    EXPECT_TRUE(prompts().isEmpty());
}

// The number box finds a subscriber by every form the twin check takes for the same number, and the payment is
// filed under the number as the subscriber holds it.
TEST_F(fPayTest, TheNumberBoxFindsEveryFormOfANumber)
{
    // These numbers are stored in unusual forms on purpose: full-width digits in one, surrounding
    // spaces in the other.
    addSubscriber("０００２", "全角二");
    addSubscriber(" 0003 ", "旧三");
    fPay *w = open();
    struct Case
    {
        const char *typed;
        const char *held;
        const char *name;
    };
    // The cases cross the forms both ways: half-width typed for a full-width number, full-width
    // typed for one with spaces, and for A001 full-width, lower case, a leading space and a
    // trailing ideographic space.
    const Case cases[] = {
        { "0002", "０００２", "全角二" },
        { "０００３", " 0003 ", "旧三" },
        { "ａ００１", "A001", "张三" },
        { " a001\u3000", "A001", "张三" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        key(w->txtBanHao, Qt::Key_F5);
        w->txtBanHao->selectAll();
        // The text is committed in one piece, since a typed space would be swallowed by the box.
        // The check after it makes sure that the search gets the odd form and not a tidied one.
        testsupport::commitText(w->txtBanHao, QString::fromUtf8(c.typed));
        ASSERT_EQ(w->txtBanHao->text(), QString::fromUtf8(c.typed));
        key(w->txtBanHao, Qt::Key_Return, "\r");
        ASSERT_TRUE(w->bLoaded());
        EXPECT_EQ(w->lblName->text(), QString::fromUtf8(c.name));
        // The loaded number must be the stored spelling. Later updates go by it, and the typed
        // form would match no row.
        EXPECT_EQ(w->loadedSubscriber(), QString::fromUtf8(c.held));
        EXPECT_TRUE(prompts().isEmpty()) << "found by number: no chooser, no message";
    }
    // Paying the one found by its half-width form.
    key(w->txtBanHao, Qt::Key_F5);
    w->txtBanHao->selectAll();
    testsupport::commitText(w->txtBanHao, QStringLiteral("0002"));
    key(w->txtBanHao, Qt::Key_Return, "\r");
    seams->answers = { Seams::Yes };
    for (int i = 0; i < 4 && chargeRows() == 0; ++i)
        enter(w);
    ASSERT_EQ(chargeRows(), 1);
    // The charge is filed under the full-width number although the half-width one was typed, so it
    // stays tied to the subscriber's row.
    EXPECT_EQ(dbData->scalar("SELECT 编号 FROM 收费资料").toString(), "０００２");
    EXPECT_DOUBLE_EQ(field("０００２", "当前余额").toDouble(), 600.0);
}

TEST_F(fPayTest, AmountBoxesFilterKeys)
{
    fPay *w = open();
    lookup(w, "A001");
    w->txtMonth->clear();
    // The letter is dropped, the Chinese full stop becomes a decimal point, and the second point
    // and the minus are refused, which leaves 1.5.
    for (const char *k : { "1", "a", "。", "5", ".", "-" }) {
        const QString t = QString::fromUtf8(k);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, t);
        QApplication::sendEvent(w->txtMonth, &press);
    }
    EXPECT_EQ(w->txtMonth->text(), "1.5");
    // One and a half months at 100 plus the late fee of 5 are 155, and the date lands on the end
    // of the second month after May.
    EXPECT_EQ(w->txtYingJiao->text(), "155.0");
    EXPECT_EQ(w->DtpEnd->date(), QDate(2008, 7, 31));
}

TEST_F(fPayTest, EveryAmountBoxTakesCommittedAndPastedTextByItsRule)
{
    SaveSetting("System", "MoneyEdit", "False"); // late fee and discount writable
    fPay *w = open();
    lookup(w, "A001");
    for (QLineEdit *box : { w->txtMonth, w->txtXNJ, w->txtYouHui, w->txtAddFei, w->txtJiaoLai }) {
        const std::string name = box->objectName().toStdString();
        ASSERT_TRUE(box->isEnabled() && !box->isReadOnly()) << name;
        box->setFocus();
        box->clear();
        // Committed and pasted text does not come as single key presses, so a filter on keys alone
        // would let it through unchanged.
        testsupport::commitText(box, QStringLiteral("12。5"));
        EXPECT_EQ(box->text(), "12.5") << name;
        box->clear();
        QApplication::clipboard()->setText(QStringLiteral("3。5。1元"));
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // Unlike an amount beyond a limit, stray characters do not refuse the paste: the second
        // point and the trailing character are dropped, leaving 3.51.
        EXPECT_EQ(box->text(), "3.51") << name;
    }
    // With the late fee and the extra fee empty the due amount is the rent alone, so 2.5 months
    // show as 250 without anything added.
    w->txtXNJ->clear();
    w->txtAddFei->clear();
    w->txtMonth->clear();
    testsupport::typeKeys(w->txtMonth, QStringLiteral("2。5"));
    EXPECT_EQ(w->txtYingJiao->text(), "250.0") << "counts as 2.5 months, not 2";
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(fPayTest, OversizedInputIsRefusedInEveryAmountAndMonthBox)
{
    fPay *w = open();
    lookup(w, "A001");
    struct Case
    {
        QLineEdit *box;
        QString text;
        QString message;
    };
    const QString months = QStringLiteral("交费月数不能超过 600 个月！");
    // Each message names the amount that is too large.
    const auto amount = [](const char *name) { return QString::fromUtf8(name) + "不能超过 9999999.99！"; };
    // The limits differ by box: 600 for the months and 9999999.99 for the amounts. Just the extra
    // fee and the handed-over amount may be negative, so their lower limit is tried as well.
    const Case cases[] = {
        { w->txtMonth, "2147483647", months },
        { w->txtMonth, "601", months },
        { w->txtXNJ, "99999999999999999999", amount("滞纳金") },
        { w->txtYouHui, "10000000", amount("优惠金额") },
        { w->txtAddFei, "1000000000000000", amount("增加收费") },
        { w->txtAddFei, "-10000000", amount("增加收费") },
        { w->txtJiaoLai, "99999999999999999999", amount("交来") },
        // A cent beyond the limit, on either side, in both boxes that take a sign.
        { w->txtAddFei, "10000000.00", amount("增加收费") },
        { w->txtAddFei, "-10000000.00", amount("增加收费") },
        { w->txtJiaoLai, "10000000.00", amount("交来") },
        { w->txtJiaoLai, "-10000000.00", amount("交来") },
        // Refused for another reason, and saying which.
        { w->txtMonth, "-5", "交费月数不能为负数！" },
        { w->txtXNJ, "-5", "滞纳金不能为负数！" },
        { w->txtYouHui, "-5", "优惠金额不能为负数！" },
        { w->txtYouHui, "0.005", "优惠金额最多只能有两位小数！" },
        { w->txtJiaoLai, "-0.005", "交来最多只能有两位小数！" },
    };
    for (const Case &c : cases) {
        const std::string name = c.box->objectName().toStdString() + " " + c.text.toStdString();
        // Some of these boxes are locked under the settings in use, and a locked box would ignore
        // the paste; unlocking them lets the paste reach the check.
        c.box->setEnabled(true);
        c.box->setReadOnly(false);
        // The old text is selected, so an accepted paste would replace it. Finding 1 afterwards
        // shows that a refused paste changes nothing, not even by a cut-off part.
        c.box->setText("1");
        c.box->selectAll();
        seams->messages.clear();
        QApplication::clipboard()->setText(c.text);
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(c.box->text(), "1") << name;
        EXPECT_EQ(seams->prompts(), QStringList { c.message }) << name;
    }
    EXPECT_EQ(chargeRows(), 0);
    // The negative limit itself is taken, as the positive one is.
    for (QLineEdit *box : { w->txtAddFei, w->txtJiaoLai }) {
        box->selectAll();
        QApplication::clipboard()->setText("-9999999.99");
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box->text(), "-9999999.99") << box->objectName().toStdString();
    }
}

TEST_F(fPayTest, AmountsFromAnOversizedStoredRentAreRefusedAndNothingIsStored)
{
    struct Case
    {
        double rent;
        const char *due; // what the due box shows
    };
    // 2e7 × 6 fits the money type but passes the limit; 5e14 × 6 is beyond what the type can compute.
    // Neither is shown as an amount due.
    for (const Case &c : { Case { 2e7, "" }, Case { 5e14, "" } }) {
        SCOPED_TRACE(c.rent);
        dbData->execute("UPDATE 用户资料 SET 月租 = ? WHERE 编号 = 'A001'", { c.rent });
        seams->messages.clear();
        fPay *w = open();
        lookup(w, "A001");
        EXPECT_EQ(w->txtYingJiao->text(), c.due);
        // A Yes is queued on purpose: if a confirmation did come up it would be accepted and a row
        // stored, so the check on the rows would catch it.
        seams->answers = { Seams::Ok, Seams::Yes, Seams::Yes };
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(w->cmdPay, Qt::LeftButton);
        EXPECT_EQ(chargeRows(), 0);
        EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 0.0);
        EXPECT_FALSE(prompts().filter(QStringLiteral("金额")).isEmpty()) << prompts().join("|").toStdString();
        EXPECT_TRUE(prompts().filter(kConfirmPrefix).isEmpty());
        // Open brings an existing window to the front, so the window is deleted to let the next
        // round start with a fresh one.
        delete w;
    }
}

TEST_F(fPayTest, KeywordOpensTheChooserAndThePickIsShown)
{
    addSubscriber("K001", "关键甲", "路1");
    addSubscriber("K002", "关键乙", "路2");
    fPay *w = open();
    // The lookup does not return until the chooser is closed, so the steps inside the chooser are
    // queued beforehand and run from its event loop.
    QTimer::singleShot(0, [] {
        fPayFind *d = fPayFind::instance();
        ASSERT_TRUE(d->isVisible());
        ASSERT_EQ(d->Lst->topLevelItemCount(), 2);
        EXPECT_EQ(d->sName, "K001") << "the first entry is clicked on activation";
        EXPECT_EQ(fPay::instance()->lblName->text(), "关键甲") << "preview";
        QTreeWidgetItem *second = d->Lst->topLevelItem(1);
        EXPECT_EQ(second->text(1), "K002");
        EXPECT_EQ(second->text(2), "路2");
        EXPECT_EQ(second->toolTip(0), "K002");
        // Moving the selection loads that subscriber into the payment window behind the chooser,
        // before OK is pressed.
        d->Lst->setCurrentItem(second);
        EXPECT_EQ(fPay::instance()->lblName->text(), "关键乙");
        d->findChild<QPushButton *>("OKButton")->click();
    });
    lookup(w, "关键");
    EXPECT_EQ(w->txtBanHao->text(), "K002");
    EXPECT_TRUE(w->bLoaded());
    EXPECT_EQ(w->lblName->text(), "关键乙");
    EXPECT_EQ(w->loadedSubscriber(), "K002");
}

TEST_F(fPayTest, CancelledChooserKeepsThePreviewLoaded)
{
    addSubscriber("K001", "关键甲", "路1");
    addSubscriber("K002", "关键乙", "路2");
    fPay *w = open();
    QTimer::singleShot(0, [] { fPayFind::instance()->findChild<QPushButton *>("CancelButton")->click(); });
    lookup(w, "关键");
    // Cancelling does not undo the preview: the first hit, K001, stays loaded and can be paid, and
    // the box shows its number rather than the keyword.
    EXPECT_EQ(w->txtBanHao->text(), "K001") << "the preview showed its number";
    EXPECT_TRUE(w->bLoaded());
    EXPECT_EQ(w->lblName->text(), "关键甲");
    EXPECT_TRUE(w->cmdPay->isEnabled());
}

TEST_F(fPayTest, SearchOrderMovesUp)
{
    // One subscriber has the searched character in the name and the other in the address, so the
    // order of the fields decides who is found.
    addSubscriber("K001", "名中有河", "无");
    addSubscriber("K002", "无", "河道");
    fPay *w = open();
    // The address is the second entry. Moving it up puts it before the name, and the selection
    // goes with it to row 0, where a further move has no effect.
    w->lstItems->setCurrentRow(1);
    w->cmdSorted_Click();
    EXPECT_EQ(w->searchOrder(), QStringList({ "地址", "名称", "单位" }));
    EXPECT_EQ(w->lstItems->currentRow(), 0);
    w->cmdSorted_Click();
    EXPECT_EQ(w->searchOrder(), QStringList({ "地址", "名称", "单位" })) << "the first entry stays";
    QTimer::singleShot(0, [] {
        fPayFind *d = fPayFind::instance();
        // A single hit shows that the search stops at the first field that gives a result; the
        // match by name is not added to the list.
        EXPECT_EQ(d->Lst->topLevelItemCount(), 1);
        EXPECT_EQ(d->Lst->topLevelItem(0)->text(1), "K002");
        d->findChild<QPushButton *>("OKButton")->click();
    });
    lookup(w, "河");
    EXPECT_EQ(w->loadedSubscriber(), "K002");
}

TEST_F(fPayTest, HundredCandidatesWarn)
{
    // The numbers are padded to three digits, M000 to M099, and the shared start of the names is
    // the keyword.
    for (int i = 0; i < 100; ++i)
        addSubscriber(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("批量%1").arg(i));
    fPay *w = open();
    int listed = -1;
    QTimer::singleShot(0, [&] {
        listed = fPayFind::instance()->Lst->topLevelItemCount();
        fPayFind::instance()->findChild<QPushButton *>("CancelButton")->click();
    });
    lookup(w, "批量");
    // A hundred hits are listed in full and still bring the warning.
    EXPECT_EQ(listed, 100);
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(prompts()[0], "查找到的用户数量太多！已列出一部分！");
}

} // namespace

namespace {

TEST_F(fPayTest, FeeKindsInTableOrderAndTheSearchOrderShownWhole)
{
    // Stored after the standard fees, and before one another against their names' order.
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额, 说明, 备注) VALUES ('装机费', 10, ' ', ' ')");
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额, 说明, 备注) VALUES ('安装费', 20, ' ', ' ')");
    // The rent is not a row of the fee table; the window puts it in front, so the expected list
    // begins with it.
    QStringList stored { "月租费" };
    auto rs = dbData->openRecordset("收费类型", engine::RecordsetType::Table);
    for (; !rs->eof(); rs->moveNext())
        stored << rs->value("类型名称").toString();
    fPay *w = fPay::Open();
    QStringList listed;
    for (int i = 0; i < w->cboLei->count(); ++i)
        listed << w->cboLei->itemText(i);
    EXPECT_EQ(listed, stored);
    EXPECT_EQ(listed.mid(listed.size() - 2), QStringList({ "装机费", "安装费" }));

    w->show();
    ASSERT_EQ(w->lstItems->count(), 3);
    // An entry counts as shown when its whole rectangle lies inside the visible part of the list;
    // one cut off at the edge would fail.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w->lstItems->viewport()->rect().contains(w->lstItems->visualItemRect(w->lstItems->item(i))))
            << w->lstItems->item(i)->text().toStdString();
    w->close();
}

// A window low enough to scroll, as wide as the boxes at their laid-out widths need (a narrower one scrolls across as
// well: PayWindowFitTest), so that a group as wide as the form can show whole.
TEST_F(fPayTest, ASmallWindowScrollsToEveryPartOfTheForm)
{
    QMdiArea area;
    fPay *w = openInArea(area, QSize(760, 380));
    ASSERT_TRUE(Commands::frameOf(w));
    testsupport::showFrameNormalAt(w, QSize(760, 380));
    // The group has no name to look it up by here, so it is found by its title, and the count of
    // four proves that exactly one was added.
    QList<QWidget *> parts { w->cmdPay, w->cmdPrint, w->txtJiaoLai };
    for (QGroupBox *g : w->findChildren<QGroupBox *>())
        if (g->title() == QStringLiteral("交费资料"))
            parts << g;
    ASSERT_EQ(parts.size(), 4);
    for (QWidget *part : parts)
        EXPECT_TRUE(testsupport::scrollsIntoView(w, part)) << part->objectName().toStdString();
    // The frame owns the payment window, so deleting it removes both. The area is a local of this
    // test and must not stay registered after it ends.
    delete Commands::frameOf(w);
    Commands::setMdiArea(nullptr);
}

TEST_F(fPayTest, ComingBackToTheWindowFocusesTheNumberBoxAndKeepsTheEntry)
{
    QMdiArea area;
    fPay *w = openInArea(area, QSize(800, 600));
    ASSERT_TRUE(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    EXPECT_TRUE(w->parentWidget()->isMaximized());
    lookup(w, "A001");
    // Two steps visit the fee kind and the months, so there is progress that could be lost when
    // the window is left.
    w->cmdPay_Click();
    w->cmdPay_Click();
    ASSERT_EQ(modGlobe::Tag(w->txtMonth), "T");
    w->txtMonth->setFocus();

    auto *other = area.addSubWindow(new QLineEdit);
    other->show();
    area.setActiveSubWindow(other);
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
    // Returning moves the focus to the number box, but the visited mark, the months and the loaded
    // subscriber stay as they were.
    EXPECT_EQ(w->focusWidget(), w->txtBanHao);
    EXPECT_EQ(modGlobe::Tag(w->txtMonth), "T");
    EXPECT_EQ(w->txtMonth->text(), "6");
    EXPECT_TRUE(w->bLoaded());

    // Closing the main window's area closes the window through its guard: answered No, it stays.
    seams->answers = { Seams::No };
    EXPECT_FALSE(w->parentWidget()->close());
    EXPECT_EQ(prompts(), QStringList({ "未确定交费，退出此操作吗" }));
    // Deleting the frame sends no close event, so the question is not asked a second time.
    delete w->parentWidget();
    Commands::setMdiArea(nullptr);
}

const QString kDueTooLarge = QStringLiteral("应交金额不能超过 9999999.99！");

TEST_F(fPayTest, AFeeWhoseDueRoundsBeyondTheLimitIsNeitherShownNorTaken)
{
    // With the late fee at 0 the amount due equals the fee, which puts the two new fees right at
    // the limit.
    dbData->execute("UPDATE 用户资料 SET 滞纳金 = 0 WHERE 编号 = 'A001'");
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额, 说明, 备注) VALUES ('大额', 9999999.99, ' ', ' ')");
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额, 说明, 备注) VALUES ('最大', 9999999.9, ' ', ' ')");
    fPay *w = open();
    lookup(w, "A001");
    EXPECT_TRUE(prompts().isEmpty());
    // 9,999,999.99 rounds to 10,000,000.0.
    w->ChooseFeeKind("大额");
    EXPECT_EQ(prompts(), QStringList { kDueTooLarge });
    EXPECT_EQ(w->txtYingJiao->text(), "");
    EXPECT_EQ(w->lblShiJiao->text(), "");
    EXPECT_EQ(w->txtJiaoLai->text(), "");
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_FALSE(w->cmdPrintSetup->isEnabled());
    // Yes answers are queued behind the Ok ones, so a confirmation that came up by mistake would
    // store a row and be noticed.
    seams->answers = { Seams::Ok, Seams::Ok, Seams::Ok, Seams::Yes, Seams::Yes };
    for (int i = 0; i < 3; ++i)
        enter(w);
    EXPECT_EQ(prompts(), QStringList(4, kDueTooLarge)) << "every Enter refuses it";
    EXPECT_EQ(chargeRows(), 0);
    EXPECT_EQ(GetSetting("System", "PayNumStart", "unset"), "unset");

    // The largest amount due that rounds within the limit is taken.
    seams->messages.clear();
    w->ChooseFeeKind("最大");
    EXPECT_EQ(w->txtYingJiao->text(), "9999999.9");
    EXPECT_TRUE(w->cmdPrint->isEnabled());
    seams->answers = { Seams::Yes, Seams::No };
    for (int i = 0; i < 3 && chargeRows() == 0; ++i)
        enter(w);
    EXPECT_DOUBLE_EQ(dbData->scalar("SELECT 实缴合计 FROM 收费资料").toDouble(), 9999999.9);
    EXPECT_TRUE(prompts().filter(QStringLiteral("不能超过")).isEmpty()) << prompts().join("|").toStdString();
}

// Typing never brings up a message; the amounts are checked when they are complete, naming the one too large.
TEST_F(fPayTest, AnAmountTooLargeIsSaidWhenTheBoxIsLeftOrTheEntryConfirmed)
{
    SaveSetting("System", "MoneyEdit", "False");
    fPay *w = open();
    // Leaving a box is noticed through focus events, which need an active window; without the wait
    // the Tab below might bring no message.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    lookup(w, "A001");
    w->txtXNJ->setFocus();
    w->txtXNJ->selectAll();
    QTest::keyClicks(w->txtXNJ, "9999999.99");
    EXPECT_EQ(w->txtXNJ->text(), "9999999.99") << "every key reached the box";
    EXPECT_TRUE(prompts().isEmpty()) << prompts().join("|").toStdString();
    // The late fee is within its own limit. Together with 600 of rent it comes to 10000599.99, so
    // it is the amount due that is refused and left empty.
    EXPECT_EQ(w->txtYingJiao->text(), "") << "6 months and the late fee are beyond the limit";
    EXPECT_EQ(seams->beeps, 0);
    // Leaving the box says which amount is too large: not the late fee, the amount due.
    QTest::keyClick(w->txtXNJ, Qt::Key_Tab);
    EXPECT_EQ(prompts(), QStringList { kDueTooLarge });
    // Confirming says it again and stores nothing.
    seams->answers = { Seams::Ok, Seams::Yes, Seams::Yes };
    enter(w);
    EXPECT_EQ(prompts(), QStringList(2, kDueTooLarge));
    EXPECT_EQ(chargeRows(), 0);

    // An amount typed beyond its own box's limit stays until the entry is confirmed, and that box is named.
    w->txtXNJ->setFocus();
    w->txtXNJ->selectAll();
    // A late fee of 5 brings the due amount back to 605, so the refusal further down can come from
    // the handed-over box alone.
    QTest::keyClicks(w->txtXNJ, "5");
    EXPECT_EQ(w->txtYingJiao->text(), "605.0");
    seams->messages.clear();
    w->txtJiaoLai->setFocus();
    w->txtJiaoLai->selectAll();
    QTest::keyClicks(w->txtJiaoLai, "12345678");
    EXPECT_EQ(w->txtJiaoLai->text(), "12345678");
    EXPECT_TRUE(prompts().isEmpty());
    seams->answers = { Seams::Ok, Seams::Yes, Seams::Yes };
    enter(w);
    EXPECT_EQ(prompts(), QStringList { "交来不能超过 9999999.99！" });
    // The focus returns to the box at fault with its text selected, so that typing the right
    // amount replaces it.
    EXPECT_EQ(w->focusWidget(), w->txtJiaoLai);
    EXPECT_EQ(w->txtJiaoLai->selectedText(), "12345678");
    EXPECT_EQ(chargeRows(), 0);
}

TEST_F(fPayTest, AKeyNeverTurnsTheSignOfAnAmount)
{
    fPay *w = open();
    lookup(w, "A001");
    for (QLineEdit *box : { w->txtAddFei, w->txtJiaoLai }) {
        SCOPED_TRACE(box->objectName().toStdString());
        seams->beeps = 0;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, "-1");
        ASSERT_EQ(box->text(), "-1");
        // With the cursor before the minus, a 2 would give 2-1, which is no amount. The key is
        // refused with a beep and the cursor stays at the start.
        QTest::keyClick(box, Qt::Key_Home);
        QTest::keyClick(box, Qt::Key_2);
        EXPECT_EQ(box->text(), "-1");
        EXPECT_EQ(seams->beeps, 1);
        // The same digit in full width, committed as text, has to be refused by the same rule.
        testsupport::commitText(box, QStringLiteral("２"));
        EXPECT_EQ(box->text(), "-1");
        EXPECT_EQ(seams->beeps, 2);
        // Typed after the minus, the digit goes in.
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_2);
        EXPECT_EQ(box->text(), "-21");
    }
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(fPayTest, ADiscountTakesTwoDecimals)
{
    SaveSetting("System", "MoneyEdit", "False");
    fPay *w = open();
    lookup(w, "A001");
    w->txtYouHui->setFocus();
    QTest::keyClicks(w->txtYouHui, "0.005");
    // The third decimal is refused with one beep and the text before it stays. Removing the last 0
    // makes room for a 1, giving 0.01.
    EXPECT_EQ(w->txtYouHui->text(), "0.00");
    EXPECT_EQ(seams->beeps, 1);
    QTest::keyClick(w->txtYouHui, Qt::Key_Backspace);
    QTest::keyClicks(w->txtYouHui, "1");
    EXPECT_EQ(w->txtYouHui->text(), "0.01");
    seams->answers = { Seams::Yes, Seams::No };
    for (int i = 0; i < 4 && chargeRows() == 0; ++i)
        enter(w);
    ASSERT_EQ(chargeRows(), 1);
    EXPECT_DOUBLE_EQ(dbData->scalar("SELECT 优惠金额 FROM 收费资料").toDouble(), 0.01);
    // 605 less 0.01 is 604.99: the cent must survive to the stored charge, even though the due box
    // shows one decimal.
    EXPECT_DOUBLE_EQ(dbData->scalar("SELECT 实缴合计 FROM 收费资料").toDouble(), 604.99);
    EXPECT_DOUBLE_EQ(field("A001", "优惠金额").toDouble(), 0.01);
}

// Another workstation pays for the same subscriber between the confirmation and the save.
TEST_F(fPayTest, WhatWasStoredIsSaidWhenItIsNotWhatWasConfirmed)
{
    fPay *w = open();
    lookup(w, "A001");
    bool paidElsewhere = false;
    seams->onMessage = [&](const Seams::MessageRequest &r) {
        // The other payment is made while the confirmation is open, after its figures were worked
        // out. The flag keeps a further confirmation from paying a second time.
        if (r.prompt.startsWith(kConfirmPrefix) && !paidElsewhere) {
            paidElsewhere = true;
            payFromAnotherWorkstation("A001", "6");
            return int(Seams::Yes);
        }
        // Later messages are declined if they ask Yes or No, and acknowledged otherwise.
        return int(r.buttons == Seams::YesNo ? Seams::No : Seams::Ok);
    };
    for (int i = 0; i < 4 && chargeRows() == 0; ++i)
        enter(w);
    ASSERT_TRUE(paidElsewhere);
    // Two rows are expected, the other workstation's and this one's.
    ASSERT_EQ(chargeRows(), 2);
    // Six months from the date the other payment stored, and its 10.5 with this payment's 600.
    EXPECT_EQ(field("A001", "终止日期").toDate(), QDate(2009, 5, 31));
    EXPECT_DOUBLE_EQ(field("A001", "当前余额").toDouble(), 610.5);
    EXPECT_EQ(prompts(),
        QStringList({ kConfirmPrefix + "2008年11月， 余额为：600" + kForA001,
            "收费记录已被系统保存!\n用户资料在确认之后已被改变（可能有其他收费同时进行），实际保存为：服务期限至 "
            "2009年05月， 余额为：610.5\n打印收费记录吗?" }));
    // The labels follow what was stored, 610.50 and May 2009, and not what the cashier confirmed.
    EXPECT_EQ(w->lblYuE->text(), "610.50");
    EXPECT_EQ(w->DtpEnd->date(), QDate(2009, 5, 31));

    // The next payment, with nobody else paying, gets the usual offer.
    seams->onMessage = nullptr;
    key(w->txtBanHao, Qt::Key_Return, "\r");
    seams->messages.clear();
    seams->answers = { Seams::Yes, Seams::No };
    // Two charges exist already, so the loop runs until a third appears. 610.5 plus 600 gives
    // 1210.5, and six months after May 2009 end in November.
    for (int i = 0; i < 4 && chargeRows() == 2; ++i)
        enter(w);
    EXPECT_EQ(prompts(), QStringList({ kConfirmPrefix + "2009年11月， 余额为：1210.5" + kForA001, kPrintOffer }));
}

} // namespace
