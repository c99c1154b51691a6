/*
 * Drives the arrears command and the subscriber search through to the real fPView window and
 * checks what it shows. SetUp registers both command sets: the subscriber commands make the query,
 * the printing side fills the window. The tests then read the window's title, counter label,
 * recordset and list rows. Commands, the window provider and the output hooks are global, so
 * TearDown empties them before the base fixture ends.
 */
#include "ListFixture.h"
#include "desktop/Commands.h"
#include "printing/ListCommands.h"
#include "printing/fPView.h"
#include "subscribers/SubscriberListCommands.h"
#include "subscribers/fFindUser.h"

#include <QLabel>
#include <QTreeWidget>

// The lists and the search end in the real general list window of the printing side.
class ListHandOverTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        installListCommands();
        installSubscriberListCommands();
    }
    void TearDown() override
    {
        delete fPView::instance();
        delete search;
        Commands::clear();
        ListWindow::setProvider({});
        ListOutput::setHooks({});
        ListFixture::TearDown();
    }
    QPointer<fFindUser> search;
};

TEST_F(ListHandOverTest, ArrearsListWithItsSubtotalRow)
{
    addRow({ { "编号", "A1" }, { "当前余额", -30.0 }, { "终止日期", QDate(2026, 1, 1) }, { "计费状态", true } });
    addRow({ { "编号", "A2" }, { "当前余额", -12.5 }, { "终止日期", QDate(2026, 2, 1) }, { "计费状态", true } });
    // A3 has credit and a later end date, so it stays out of the count and the subtotal: -30 +
    // -12.5 = -42.5.
    addRow({ { "编号", "A3" }, { "当前余额", 50.0 }, { "终止日期", QDate(2027, 2, 1) }, { "计费状态", true } });
    ASSERT_TRUE(Commands::run("mnuUserT"));
    fPView *w = fPView::instance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->sTitle, QStringLiteral("欠费用户"));
    EXPECT_EQ(w->lblNUM[0]->text(), QStringLiteral("欠费用户  总数: 2"));
    QTreeWidget *list = w->Lvw;
    // Two subscribers plus the subtotal row, which is an ordinary item at index 2.
    ASSERT_EQ(list->topLevelItemCount(), 3);
    EXPECT_EQ(list->topLevelItem(2)->text(0), QStringLiteral("小计:"));
    // Stays -1 if no header matches, which the check below also catches.
    int balance = -1;
    for (int c = 0; c < list->columnCount(); ++c)
        if (list->headerItem()->text(c) == QStringLiteral("当前余额"))
            balance = c;
    ASSERT_GT(balance, 1);
    EXPECT_EQ(list->topLevelItem(2)->text(balance), QStringLiteral("-42.5"));
}

TEST_F(ListHandOverTest, SearchResultAboveAThousandRows)
{
    addMany(1001);
    search = new fFindUser;
    search->Form_Load();
    search->cmdBeginFind_Click();
    fPView *w = fPView::instance();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->sTitle, QStringLiteral("用户查询"));
    EXPECT_EQ(w->rFill->recordCount(), 1001);
    EXPECT_EQ(w->Lvw->topLevelItemCount(), 100); // its first page
    // The search form's own list stays empty, because the result went to the general window.
    EXPECT_EQ(search->Lvw->topLevelItemCount(), 0);
}
