/*
 * Tests the browser of charge records: the entries of its tree, listing and deleting by day or
 * month, deleting everything, its command and its help page. The fixture sets the clock to 3
 * December 2026, scripts the answers to message boxes through seams and catches the listed
 * recordset in list. Most tests call fillMonth(), open the window, choose an entry and click a
 * button, then check the messages, the tree and the receipts left in the table. Answers must be
 * scripted before the click that asks for them.
 */
#include "charging/ChargeRecords.h"
#include "ChargeWindowFakes.h"
#include "DataFileFixture.h"
#include "DesktopTestSupport.h"
#include "charging/ChargeWindowCommands.h"
#include "charging/fViewMoney.h"
#include "core/EraseQuestion.h"
#include "core/Globals.h"
#include "desktop/Commands.h"
#include "desktop/Help.h"
#include "desktop/HelpWindow.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

QStringList texts(const QList<ChargeRecords::Entry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.text;
    return out;
}

} // namespace

class ChargeRecordsTest : public testsupport::DataFileFixture
{
protected:
    void SetUp() override
    {
        // Stops here if the data file could not be set up, since the rest of the fixture relies on
        // it.
        ASSERT_NO_FATAL_FAILURE(DataFileFixture::SetUp());
        sOperator = QStringLiteral("管理员");
        // Fixes today, so the tree holds the month entry and exactly three days, whenever the
        // tests run.
        seams.clock = QDateTime(QDate(2026, 12, 3), QTime(15, 0));
        list.install();
    }
    void TearDown() override
    {
        // The window goes before the data file it works on. Without an open window this deletes
        // nullptr, which does nothing.
        delete fViewMoney::instance();
        DataFileFixture::TearDown();
    }
    // The date is a QVariant so that a payment can be stored with a plain date or with a time of
    // day. All payments belong to subscriber 0001.
    void charge(const QString &receipt, const QVariant &when, double paid = 50)
    {
        dbData->execute(QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 收费日期, 操作员) "
                                       "VALUES (?, '0001', ?, ?, '管理员')"),
            { receipt, paid, when });
    }
    QStringList receipts()
    {
        QStringList out;
        // Ordered by receipt number, so the expected lists do not depend on how the rows are
        // stored.
        auto rs = dbData->openRecordset(
            QStringLiteral("SELECT 收费编号 FROM 收费资料 ORDER BY 收费编号"), engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString();
        return out;
    }
    fViewMoney *open()
    {
        fViewMoney *w = fViewMoney::Open();
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Day 1 is child 0. This holds only while no day has been removed; after a deletion the later
    // days move up.
    QTreeWidgetItem *day(fViewMoney *w, int dayOfMonth) { return w->trvMoeny->topLevelItem(0)->child(dayOfMonth - 1); }
    // Three payments fall in December: two on the 1st, one of them in its last second, and one on
    // the 3rd. None falls on the 2nd, and the two of 30 November show whether the month's lower
    // limit is kept.
    void fillMonth()
    {
        charge(QStringLiteral("A1"), QDate(2026, 12, 1));
        charge(QStringLiteral("A2"), QDateTime(QDate(2026, 12, 1), QTime(23, 59, 59)));
        charge(QStringLiteral("A3"), QDate(2026, 12, 3));
        charge(QStringLiteral("B1"), QDate(2026, 11, 30));
        charge(QStringLiteral("B2"), QDateTime(QDate(2026, 11, 30), QTime(23, 0)));
    }

    testsupport::ScriptedSeams seams;
    FakeListWindow list;
};

TEST_F(ChargeRecordsTest, TreeHoldsTheMonthAndEveryDayUpToToday)
{
    EXPECT_EQ(texts(ChargeRecords::MonthEntries(QDate(2026, 5, 1))), (QStringList { "本月收费记录", "5月1日" }));
    EXPECT_EQ(texts(ChargeRecords::MonthEntries(QDate(2026, 12, 3))),
        (QStringList { "本月收费记录", "12月1日", "12月2日", "12月3日" }));
    // 2028 is a leap year: 29 days and the month entry make 30.
    EXPECT_EQ(ChargeRecords::MonthEntries(QDate(2028, 2, 29)).size(), 30);
}

TEST_F(ChargeRecordsTest, ViewListsTheMonthOrTheDayOfTheEntry)
{
    fillMonth();
    fViewMoney *w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("账务辅助"));
    ASSERT_EQ(w->trvMoeny->topLevelItemCount(), 1);
    EXPECT_EQ(w->trvMoeny->topLevelItem(0)->childCount(), 3);
    // Nothing has been clicked yet, so neither viewing nor deleting is offered, although 确定
    // already works for the month.
    EXPECT_FALSE(w->cmdView->isEnabled());
    EXPECT_FALSE(w->cmdDelete->isEnabled());

    // Right after opening, "确定" lists the whole month, and closes the browser.
    QTest::mouseClick(w->cmdOk, Qt::LeftButton);
    ASSERT_TRUE(list.shown);
    EXPECT_EQ(list.countTitle, QStringLiteral("本月收费记录"));
    // A1, A2 and A3; the two November payments stay out.
    EXPECT_EQ(list.shown->recordCount(), 3);
    // The closed window is deleted through a posted event. No event loop runs in the test, so the
    // event has to be delivered by hand before instance() can be nullptr.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fViewMoney::instance(), nullptr);

    w = open();
    w->trvMoeny_NodeClick(day(w, 1));
    EXPECT_TRUE(w->cmdView->isEnabled());
    QTest::mouseClick(w->cmdView, Qt::LeftButton);
    EXPECT_EQ(list.countTitle, QStringLiteral("12月1日"));
    EXPECT_EQ(list.shown->recordCount(), 2); // the payment stamped with a time of that day too
    // The same window is used again: unlike 确定, cmdView leaves the browser open.
    w->trvMoeny_NodeClick(day(w, 2));
    QTest::mouseClick(w->cmdView, Qt::LeftButton);
    // A day without payments is still listed, as an empty recordset.
    EXPECT_EQ(list.shown->recordCount(), 0);
}

TEST_F(ChargeRecordsTest, DeletingADayAsksCountsAndRemovesOnlyThatDay)
{
    fillMonth();
    fViewMoney *w = open();
    w->trvMoeny_NodeClick(day(w, 1));
    // Used in order: Yes for the question, Ok for the message with the count.
    seams.answers = { Seams::Yes, Seams::Ok };
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("删除12月1日的收费记录吗?"));
    EXPECT_EQ(seams.messages[0].buttons, Seams::YesNo);
    EXPECT_EQ(seams.messages[0].icon, Seams::Question);
    // The second button is No, so pressing Enter by mistake deletes nothing.
    EXPECT_EQ(seams.messages[0].defaultButton, 2);
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("共有2条记录被删除!"));
    EXPECT_EQ(seams.messages[1].icon, Seams::Information);
    // A1 and A2 are gone, the second despite its time of 23:59:59.
    EXPECT_EQ(receipts(), (QStringList { "A3", "B1", "B2" }));
    // The day leaves the tree; the month entry becomes the current one.
    QTreeWidgetItem *root = w->trvMoeny->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("12月2日"));
    EXPECT_EQ(w->currentEntry(), root);
    // The month entry is current but was not clicked, so the buttons stay off until the operator
    // chooses an entry.
    EXPECT_FALSE(w->cmdDelete->isEnabled());
    EXPECT_FALSE(w->cmdView->isEnabled());
}

TEST_F(ChargeRecordsTest, DayWithoutPaymentsReportsZeroAndLeavesTheTree)
{
    fillMonth();
    fViewMoney *w = open();
    w->trvMoeny_NodeClick(day(w, 2));
    seams.answers = { Seams::Yes, Seams::Ok };
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 2);
    // An empty day is not refused: the deletion runs, reports 0 and takes the entry out of the
    // tree while all five receipts remain.
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("共有0条记录被删除!"));
    EXPECT_EQ(w->trvMoeny->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(receipts().size(), 5);
}

TEST_F(ChargeRecordsTest, DeclinedDeletionKeepsEverything)
{
    fillMonth();
    fViewMoney *w = open();
    w->trvMoeny_NodeClick(w->trvMoeny->topLevelItem(0));
    seams.answers = { Seams::No };
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    // Just the question; after No there is no message with a count. The entry stays chosen, so the
    // button remains on.
    EXPECT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(receipts().size(), 5);
    EXPECT_EQ(w->trvMoeny->topLevelItemCount(), 1);
    EXPECT_TRUE(w->cmdDelete->isEnabled());
}

TEST_F(ChargeRecordsTest, DeletingTheMonthEmptiesTheTreeAndKeepsEarlierMonths)
{
    fillMonth();
    // The three December payments of 50 come to 150 as well. If deleting them took the money back,
    // the balance checked at the end would be 0.
    dbData->execute("INSERT INTO 用户资料 (编号, 名称, 当前余额) VALUES ('0001', '张三', 150)");
    fViewMoney *w = open();
    w->trvMoeny_NodeClick(w->trvMoeny->topLevelItem(0));
    seams.answers = { Seams::Yes, Seams::Ok };
    QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("删除本月收费记录的收费记录吗?"));
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("共有3条记录被删除!"));
    EXPECT_EQ(receipts(), (QStringList { "B1", "B2" }));
    // The month entry goes too, together with its days, which leaves no current entry.
    EXPECT_EQ(w->trvMoeny->topLevelItemCount(), 0);
    EXPECT_EQ(w->currentEntry(), nullptr);
    // Balances stay as the payments left them.
    EXPECT_DOUBLE_EQ(dbData->scalar("SELECT 当前余额 FROM 用户资料 WHERE 编号 = '0001'").toDouble(), 150);
}

TEST_F(ChargeRecordsTest, OnlyTheAdministratorDeletesEveryRecord)
{
    fillMonth();
    fViewMoney *w = open();
    // Changed after the window was opened, so this shows that the right is checked at the click
    // and not at opening.
    sOperator = QStringLiteral("张三");
    QTest::mouseClick(w->cmdDelAll, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("必须由系统管理员删除所有收费记录的权限!"));
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(seams.beeps, 1);
    EXPECT_EQ(receipts().size(), 5);

    sOperator = QStringLiteral("管理员");
    // Cleared so that the count below covers only the administrator's attempt.
    seams.messages.clear();
    QTest::mouseClick(w->cmdDelAll, Qt::LeftButton); // the question's default, No
    ASSERT_EQ(seams.messages.size(), 1);
    // The question names 5 records, the number in the whole table and not just the three of this
    // month.
    EXPECT_EQ(seams.messages[0].prompt, EraseQuestionText(QStringLiteral("收费记录"), 5));
    EXPECT_EQ(seams.messages[0].buttons, Seams::YesNo);
    EXPECT_EQ(seams.messages[0].defaultButton, 2);
    EXPECT_EQ(receipts().size(), 5);
    seams.answers = { Seams::Yes };
    QTest::mouseClick(w->cmdDelAll, Qt::LeftButton);
    EXPECT_TRUE(receipts().isEmpty());
    // Unlike deleting the month entry, deleting every record leaves the three days in the tree.
    EXPECT_EQ(w->trvMoeny->topLevelItem(0)->childCount(), 3);
}

TEST_F(ChargeRecordsTest, CommandOpensOneBrowserThatCountsAsNoDataWindow)
{
    installChargeWindowCommands();
    // Set to 0 so that the last check shows whether opening the browser raised the count.
    iOpenForms = 0;
    ASSERT_TRUE(Commands::run(QStringLiteral("fViewMoney")));
    fViewMoney *first = fViewMoney::instance();
    ASSERT_TRUE(Commands::run(QStringLiteral("fViewMoney")));
    // The second run finds the open window instead of making another one.
    EXPECT_EQ(fViewMoney::instance(), first);
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(iOpenForms, 0);
}

namespace {

TEST_F(ChargeRecordsTest, HelpOpensTheOptionsAndChargesPageOwnedByTheBrowser)
{
    Help::setFile(testsupport::copyHelpCollection());
    fViewMoney *w = open();
    QTest::mouseClick(w->cmdHelp, Qt::LeftButton);
    HelpWindow *help = Help::window();
    ASSERT_NE(help, nullptr);
    // The browser owns the help window, so the help cannot outlive it.
    EXPECT_EQ(help->parentWidget(), w);
    EXPECT_EQ(help->currentPage().fileName(), QStringLiteral("options.html"));
    EXPECT_TRUE(help->browser()->toPlainText().contains(QStringLiteral("账务辅助")));
    EXPECT_TRUE(seams.messages.isEmpty());
    // Clears the help state, so the next test does not meet this window or file.
    testsupport::resetHelp();
}

// The browser shares its topic with the options dialog; the operator lands on the charge records' part of it,
// from the 帮助 button and from F1 alike.
TEST_F(ChargeRecordsTest, HelpAndF1LandOnTheChargeRecordsPartOfTheSharedPage)
{
    Help::setFile(testsupport::copyHelpCollection());
    // The F1 case depends on this; the button works without it.
    Help::installHelpKey();
    fViewMoney *w = open();
    // Both ways go through the same checks, and way.how in each failure message tells which one
    // failed.
    const struct
    {
        const char *how;
        std::function<void()> ask;
    } ways[] = {
        { "button", [w] { QTest::mouseClick(w->cmdHelp, Qt::LeftButton); } },
        { "F1", [w] { QTest::keyClick(w->trvMoeny, Qt::Key_F1); } },
    };
    for (const auto &way : ways) {
        // Starts each round without a help window. Otherwise the F1 round could pass on the window
        // that the button had opened.
        testsupport::resetHelp();
        Help::setFile(testsupport::copyHelpCollection());
        way.ask();
        HelpWindow *help = Help::window();
        ASSERT_NE(help, nullptr) << way.how;
        EXPECT_EQ(help->parentWidget(), w) << way.how;
        EXPECT_EQ(help->currentPage().fileName(), QStringLiteral("options.html")) << way.how;
        // The fragment picks the part within the page; the file name alone would be the same for
        // the options dialog.
        EXPECT_EQ(help->currentPage().fragment(), QStringLiteral("charges")) << way.how;
        // The page is scrolled past the options, as far as the part's heading (or the page's end) allows.
        QTextBrowser *page = help->browser();
        const QTextCursor heading = page->document()->find(QStringLiteral("查看每日收费记录（账务辅助）"));
        ASSERT_FALSE(heading.isNull());
        // The top of the heading in document coordinates, which can be compared with the value of
        // the scroll bar.
        const qreal y = page->document()->documentLayout()->blockBoundingRect(heading.block()).top();
        const QScrollBar *bar = page->verticalScrollBar();
        EXPECT_GT(bar->value(), 0) << way.how;
        // A heading near the end cannot reach the top of the view: at 900 with a maximum of 700
        // the bar stops at 700. The check above rules out a page that was not scrolled at all.
        EXPECT_EQ(bar->value(), std::min(int(y), bar->maximum())) << way.how;
    }
    EXPECT_TRUE(seams.messages.isEmpty());
    testsupport::resetHelp();
}

} // namespace
