/*
 * Drives the payment window's history button and checks whose past charges reach the list window
 * and when the button can be pressed. A test puts a FakeListWindow behind ListWindow's provider,
 * looks a subscriber up by sending Enter to the number box, clicks cmdDangAn and reads the titles
 * and recordset the fake was handed. The provider is shared state that outlives a test, so
 * TearDown takes it away again.
 */
#include "ChargeWindowFakes.h"
#include "PayFixture.h"
#include "charging/fPay.h"
#include "desktop/ListWindow.h"
#include "engine/Recordset.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class fPayHistoryTest : public PayFixture
{
protected:
    void TearDown() override
    {
        // The provider holds a reference to a list that lived in the test body and is already gone
        // here, so it is dropped first. Deleting a null instance has no effect, which covers a
        // test that has closed its window.
        ListWindow::setProvider({});
        delete fPay::instance();
        PayFixture::TearDown();
    }

    static void lookup(fPay *w, const QString &text)
    {
        w->txtBanHao->setText(text);
        w->txtBanHao->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(w->txtBanHao, &press);
    }

    // Enter where the cashier's focus stands.
    static void enter(fPay *w)
    {
        QWidget *target = w->focusWidget() ? w->focusWidget() : w->txtBanHao;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(target, &press);
    }
};

TEST_F(fPayHistoryTest, HistoryListsTheShownSubscribersChargesOnly)
{
    // The apostrophe would end a quoted SQL literal early, so this number shows whether the
    // history query copes with it. B2's charge is there to be left out.
    addSubscriber(QStringLiteral("O'1"), QStringLiteral("张三"));
    addSubscriber(QStringLiteral("B2"), QStringLiteral("李四"));
    dbData->execute(QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计) VALUES ('9000001', ?, 30)"),
        { QStringLiteral("O'1") });
    dbData->execute(QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计) VALUES ('9000002', 'B2', 40)"));
    FakeListWindow list;
    ListWindow::setProvider([&list](bool) { return &list; });

    fPay *w = fPay::Open();
    EXPECT_FALSE(w->cmdDangAn->isEnabled()) << "nobody shown yet";
    lookup(w, QStringLiteral("O'1"));
    ASSERT_TRUE(w->cmdDangAn->isEnabled());
    w->cmdDangAn->click();
    ASSERT_TRUE(list.shown);
    EXPECT_EQ(list.titles, QStringList({ "O'1 缴费档案" }));
    // Going to the last row first keeps the count of 1 from depending on how many rows have been
    // visited.
    list.shown->moveLast();
    EXPECT_EQ(list.shown->recordCount(), 1);
    EXPECT_EQ(list.shown->value(QStringLiteral("收费编号")).toString(), "9000001");
    EXPECT_EQ(list.shown->type(), engine::RecordsetType::Snapshot);
}

TEST_F(fPayHistoryTest, HistoryIsTheShownSubscribersAfterTheBoxWasOverwritten)
{
    addSubscriber(QStringLiteral("A1"), QStringLiteral("张三"));
    addSubscriber(QStringLiteral("B2"), QStringLiteral("李四"));
    FakeListWindow list;
    ListWindow::setProvider([&list](bool) { return &list; });
    fPay *w = fPay::Open();
    lookup(w, QStringLiteral("A1"));
    // Text set from code sends no key event, so A1 stays loaded while the box reads B2.
    w->txtBanHao->setText(QStringLiteral("B2"));
    w->cmdDangAn->click();
    EXPECT_EQ(list.titles, QStringList({ "A1 缴费档案" }));
}

TEST_F(fPayHistoryTest, NotOfferedWithoutTheListWindow)
{
    // No provider is set here, so a loaded subscriber alone does not enable the button.
    addSubscriber(QStringLiteral("B2"), QStringLiteral("李四"));
    fPay *w = fPay::Open();
    lookup(w, QStringLiteral("B2"));
    EXPECT_FALSE(w->cmdDangAn->isEnabled());
}

TEST_F(fPayHistoryTest, OfferedWhileASubscriberIsLoadedAndNotAfterTheSave)
{
    addSubscriber(QStringLiteral("A1"), QStringLiteral("张三"));
    FakeListWindow list;
    ListWindow::setProvider([&list](bool) { return &list; });

    fPay *w = fPay::Open();
    lookup(w, QStringLiteral("A1"));
    ASSERT_TRUE(w->cmdDangAn->isEnabled());
    enter(w); // the fee kind
    enter(w); // the months
    enter(w); // the handed-over box
    seams->answers = { Seams::Yes, Seams::No }; // confirm; no receipt
    enter(w); // saves
    ASSERT_EQ(chargeRows(), 1);
    EXPECT_FALSE(w->cmdPay->isEnabled());
    EXPECT_FALSE(w->cmdDangAn->isEnabled()) << "leaving the entry leaves nobody loaded";
    EXPECT_EQ(w->lblName->text(), "张三") << "the labels stay shown";

    lookup(w, QStringLiteral("A1"));
    EXPECT_TRUE(w->cmdDangAn->isEnabled()) << "the same subscriber shown again";
}

} // namespace
