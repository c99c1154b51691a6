/*
 * Checks what the payment window hands to the receipt printing and when it refuses to print. The
 * values travel through basPrintTv::cPrintContent, a list that outlives both the payment window
 * and the preview, so the tests read it after a click or a save. openOn loads a subscriber and pay
 * walks the entry to the save with scripted answers; the messages and file requests are then read
 * back from seams. SetUp has to empty the list, because two tests expect it to stay empty.
 */
#include "PayFixture.h"
#include "charging/fPay.h"
#include "printing/PrintOutput.h"
#include "printing/basPrintTv.h"
#include "printing/fPrint.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class fPayReceiptTest : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        addA001();
        basPrintTv::cPrintContent.clear();
    }
    void TearDown() override
    {
        // The preview is closed before the fixture goes down. No event loop runs between tests, so
        // a deletion posted by the close is carried out by hand on the next statement.
        if (fPrint *p = fPrint::Instance())
            p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        PayFixture::TearDown();
    }

    fPay *openOn(const QString &number)
    {
        fPay *w = fPay::Open();
        w->txtBanHao->setText(number);
        w->txtBanHao->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(w->txtBanHao, &press);
        return w;
    }

    // Walks the entry to the confirmation and confirms; the offer to print gets `offer`.
    void pay(fPay *w, int offer)
    {
        // Answers are used in the order the messages come: the confirmation first, then the offer.
        // Three clicks pass the fee kind, the months and the handed-over box; the fourth asks and
        // saves.
        seams->answers = { Seams::Yes, offer };
        for (int i = 0; i < 4; ++i)
            w->cmdPay_Click();
    }
};

TEST_F(fPayReceiptTest, TheSetupButtonOpensThePreviewOnACopyOfTheWindowsValues)
{
    fPay *w = openOn("A001");
    ASSERT_TRUE(w->bLoaded());
    ASSERT_TRUE(w->cmdPrintSetup->isEnabled());
    w->cmdPrintSetup->click();
    ASSERT_NE(fPrint::Instance(), nullptr);
    EXPECT_EQ(basPrintTv::iPrintMode, 30);
    // A fatal check, since the indexes up to 10 below would otherwise run past a short list.
    ASSERT_GE(basPrintTv::cPrintContent.size(), 12);
    EXPECT_EQ(basPrintTv::cPrintContent[0].toString(), "A001");
    EXPECT_EQ(basPrintTv::cPrintContent[1].toString(), "张三");
    EXPECT_EQ(basPrintTv::cPrintContent[2].toString(), "0000002");
    EXPECT_EQ(basPrintTv::cPrintContent[7].toString(), "605.00");
    // The paid-until date is 2008-05-15, so the period starts on the first of the next month and
    // six months end on 2008-11-30.
    EXPECT_EQ(basPrintTv::cPrintContent[10].toString(), "月租费(2008.06.01-2008.11.30)");

    // The window moves on; the preview keeps what it was given.
    w->ClearText();
    EXPECT_EQ(w->lblName->text(), "");
    EXPECT_EQ(basPrintTv::cPrintContent[1].toString(), "张三");
    delete w;
    EXPECT_EQ(basPrintTv::cPrintContent[0].toString(), "A001");
    // The payment window is deleted by now, so the repaint has nothing but the copied values to
    // draw from.
    fPrint::Instance()->RepaintPaper();
    QCoreApplication::processEvents();
}

TEST_F(fPayReceiptTest, TheOfferAfterSavingPrintsThePeriodJustPaid)
{
    // With a printer present the receipt would go to paper; without one it goes to the file name
    // queued in seams->files.
    if (PrintOutput::HasPrinter())
        GTEST_SKIP() << "this machine has a printer";
    const QString pdf = testsupport::newTempDir() + "/receipt.pdf";
    seams->files << pdf;
    fPay *w = openOn("A001");
    pay(w, Seams::Yes);
    ASSERT_EQ(chargeRows(), 1);
    ASSERT_EQ(seams->prompts().size(), 2) << seams->prompts().join("|").toStdString();
    EXPECT_EQ(seams->prompts()[1], kPrintOffer);
    ASSERT_EQ(seams->fileRequests.size(), 1);
    EXPECT_TRUE(QFile::exists(pdf));
    // The save has already moved the window's base date to November, yet the receipt must name the
    // months just paid and the number just used.
    EXPECT_EQ(basPrintTv::cPrintContent[10].toString(), "月租费(2008.06.01-2008.11.30)");
    EXPECT_EQ(basPrintTv::cPrintContent[2].toString(), "0000002");
}

TEST_F(fPayReceiptTest, WithoutThePrintRightTheOfferPrintsNothing)
{
    dbData->execute("UPDATE SysUser SET 打印权限 = ? WHERE Name = ?", { false, sOperator });
    fPay *w = openOn("A001");
    pay(w, Seams::Yes);
    ASSERT_EQ(chargeRows(), 1);
    // Confirmation, offer, refusal: the missing right stops the print, not the charge, which is
    // stored before the offer is made.
    ASSERT_EQ(seams->prompts().size(), 3);
    EXPECT_EQ(seams->prompts()[2], "对不起，您无'打印权限'权限!请通过管理员为您设置该权限!");
    EXPECT_TRUE(seams->fileRequests.isEmpty());
    EXPECT_TRUE(basPrintTv::cPrintContent.isEmpty());
}

TEST_F(fPayReceiptTest, ReceiptHistoryAndConfirmationNameTheSubscriberCharged)
{
    addSubscriber(QStringLiteral("B001"), QStringLiteral("李四"));
    fPay *w = openOn("A001");
    ASSERT_TRUE(w->bLoaded());
    // The work-order window's charge button writes another number while A001 is shown.
    w->txtBanHao->setText("B001");
    pay(w, Seams::No);
    ASSERT_EQ(chargeRows("编号 = 'A001'"), 1);
    EXPECT_TRUE(seams->prompts()[0].endsWith(QStringLiteral("收费用户：A001 张三")))
        << seams->prompts()[0].toStdString();
    // click() does nothing on a disabled button, so it is enabled by hand to reach the values
    // after the save.
    w->cmdPrintSetup->setEnabled(true);
    w->cmdPrintSetup->click();
    ASSERT_GE(basPrintTv::cPrintContent.size(), 12);
    EXPECT_EQ(basPrintTv::cPrintContent[0].toString(), "A001");
    EXPECT_EQ(basPrintTv::cPrintContent[1].toString(), "张三");
}

TEST_F(fPayReceiptTest, NoReceiptForAnAmountDueBeyondTheLimit)
{
    // Without the late fee the amount due is the fee itself, 9999999.99, which passes the limit
    // once it is rounded to one decimal.
    dbData->execute("UPDATE 用户资料 SET 滞纳金 = 0 WHERE 编号 = 'A001'");
    dbData->execute("INSERT INTO 收费类型 (类型名称, 收费金额, 说明, 备注) VALUES ('大额', 9999999.99, ' ', ' ')");
    fPay *w = openOn("A001");
    w->ChooseFeeKind("大额");
    EXPECT_FALSE(w->cmdPrint->isEnabled());
    EXPECT_FALSE(w->cmdPrintSetup->isEnabled());
    // Called all the same, it prints nothing and says why.
    w->PrintPay(true);
    w->PrintPay(false);
    EXPECT_EQ(fPrint::Instance(), nullptr);
    EXPECT_TRUE(basPrintTv::cPrintContent.isEmpty());
    // One message comes from choosing the fee and one from each of the two direct print calls.
    EXPECT_EQ(seams->prompts(), QStringList(3, QStringLiteral("应交金额不能超过 9999999.99！")));
}

} // namespace
