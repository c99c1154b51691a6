#include "charging/PayWorkOrder.h"
#include "PayFixture.h"
#include "charging/PaymentCommands.h"
#include "charging/fPay.h"
#include "charging/fPayFind.h"
#include "desktop/Commands.h"
#include "subscribers/fPaiGongDan.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

class PayWorkOrderTest : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        Commands::clear();
        Commands::setMdiArea(nullptr);
    }
    void TearDown() override
    {
        if (fPaiGongDan *w = fPaiGongDan::instance()) {
            w->cmdCancel_Click();
            delete w;
        }
        fPaiGongDan::chooseSubscriber = nullptr;
        Commands::clear();
        PayFixture::TearDown();
    }
    void enter(QWidget *target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(PayWorkOrderTest, TheWorkOrderButtonStartsAnOrderForTheSubscriberShown)
{
    addSubscriber("K001", "关键甲", "路1");
    fPay *pay = fPay::Open();
    ASSERT_TRUE(pay->cmdPaiGong->isEnabled());
    pay->txtBanHao->setText("K001");
    pay->Lookup();
    ASSERT_EQ(pay->loadedSubscriber(), "K001");

    pay->cmdPaiGong->click();
    fPaiGongDan *w = fPaiGongDan::instance();
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isEditing());
    EXPECT_EQ(w->txtGongdanBanHao->text(), "0000002");
    EXPECT_EQ(w->txtLiuShuiHao->text(), "K001");
    EXPECT_EQ(w->txtName->text(), "关键甲");
    EXPECT_EQ(w->strUser, "关键甲");
    EXPECT_EQ(w->txtDanHua->text(), "5551234");
    EXPECT_EQ(w->cboYongHuLeiXing->currentText(), "个人");
    EXPECT_EQ(w->txtAddress->text(), "路1");
    EXPECT_EQ(w->strArress, "路1");
    EXPECT_FALSE(w->subscriberFound()); // the first Enter looks the number up
    enter(w->txtLiuShuiHao);
    EXPECT_TRUE(w->subscriberFound());

    // The new-name and new-address boxes offer the handed-over name and address on a click.
    w->txtNewName->clear();
    QMouseEvent click(
        QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w->txtNewName, &click);
    EXPECT_EQ(w->txtNewName->text(), "关键甲");
}

TEST_F(PayWorkOrderTest, TheWorkOrderLookupPicksWithThePaymentChooser)
{
    addSubscriber("K001", "关键甲", "路1");
    addSubscriber("K002", "关键乙", "路2");
    installPaymentCommands();
    fPaiGongDan *w = fPaiGongDan::Open();
    w->CmdNew->click();
    w->txtLiuShuiHao->setText("关键");
    QTimer::singleShot(0, [] {
        fPayFind *d = fPayFind::instance();
        ASSERT_TRUE(d->isVisible());
        ASSERT_EQ(d->Lst->topLevelItemCount(), 2);
        EXPECT_TRUE(d->bTagPaiGong);
        d->Lst->setCurrentItem(d->Lst->topLevelItem(1));
        d->findChild<QPushButton *>("OKButton")->click();
    });
    enter(w->txtLiuShuiHao);
    EXPECT_TRUE(w->subscriberFound());
    EXPECT_EQ(w->txtLiuShuiHao->text(), "K002");
    EXPECT_EQ(w->txtAddress->text(), "路2");
    EXPECT_FALSE(fPay::instance()); // the payment window is not involved

    // Cancelled: nobody is found.
    w->txtLiuShuiHao->setText("关键");
    w->cmdCancel_Click();
    w->CmdNew->click();
    QTimer::singleShot(0, [] { fPayFind::instance()->findChild<QPushButton *>("CancelButton")->click(); });
    enter(w->txtLiuShuiHao);
    EXPECT_FALSE(w->subscriberFound());
    EXPECT_EQ(w->txtLiuShuiHao->text(), "关键");
}

TEST_F(PayWorkOrderTest, AHundredCandidatesAreListedWithTheWarning)
{
    for (int i = 0; i < 101; ++i)
        addSubscriber(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("批量%1").arg(i));
    installPaymentCommands();
    fPaiGongDan *w = fPaiGongDan::Open();
    w->CmdNew->click();
    w->txtLiuShuiHao->setText("批量");
    int listed = -1;
    QTimer::singleShot(0, [&] {
        fPayFind *d = fPayFind::instance();
        listed = d->Lst->topLevelItemCount();
        d->findChild<QPushButton *>("OKButton")->click();
    });
    seams->messages.clear();
    enter(w->txtLiuShuiHao);
    EXPECT_EQ(listed, 100);
    EXPECT_EQ(seams->prompts(), QStringList { "查找到的用户数量太多！已列出一部分！" });
    EXPECT_TRUE(w->subscriberFound());
    EXPECT_EQ(w->txtLiuShuiHao->text(), "M000");
}
