/*
 * Exercises the list window from opening a listing to printing and exporting it, against a real
 * data file with scripted dialogs. Tests fill a table, call ModSql::ShowRecords or a command, then
 * work the buttons of fPView and read the rows back from its list widget. They cover paging, page
 * size, column widths, the column chooser, sorting, the detail box, and behaviour inside the main
 * window's area. Several settings are global, such as pCurList, sListMode, bHideField and the
 * export folder, so tests that change some of them put them back at the end.
 */
#include "desktop/ListWindow.h"
#include "DataFileFixture.h"
#include "DesktopTestSupport.h"
#include "ListTestSupport.h"
#include "core/Globals.h"
#include "core/Paths.h"
#include "core/Settings.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListLook.h"
#include "desktop/modGlobeForms.h"
#include "engine/Database.h"
#include "engine/Recordset.h"
#include "printing/ListCommands.h"
#include "printing/fPView.h"
#include "printing/fToList.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>

using testsupport::ScriptedSeams;

namespace {

class ListWindowTest : public testsupport::DataFileFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(DataFileFixture::SetUp());
        installListCommands();
        // Tests count log rows exactly, 250 or 20001 for example, so whatever the data file
        // already holds is removed.
        dbData->execute(QStringLiteral("DELETE FROM 上机日志"));
    }
    void TearDown() override
    {
        // Choosers stay open beside the list and are found here through the application, as the
        // tests themselves find them.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<fToList *>(w))
                w->close();
        if (fPView *w = fPView::instance())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DataFileFixture::TearDown();
    }

    // n log rows whose operator is the row number as five digits ("00001" ...).
    static void addLogRows(int n)
    {
        // The recursion starts from 1 before it looks at the limit, so even n = 0 would add one
        // row. The last five characters of '0000' || i give the operator: 250 makes '0000250' and
        // so 00250. Each call starts again at 00001.
        dbData->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                       "INSERT INTO 上机日志 (操作员, 操作, 是否完成, 时间) "
                                       "SELECT substr('0000' || i, -5, 5), '动作', 1, '2026-12-17 09:00:00' FROM n"),
            { n });
    }

    // ASSERT cannot be used in a function that returns a value, so this only records the failure;
    // a caller still has to be ready for null.
    static fPView *view()
    {
        fPView *w = fPView::instance();
        EXPECT_NE(w, nullptr);
        return w;
    }

    // Reads the page on show, not the whole listing, and counts the columns shown, so hidden
    // fields shift the index.
    static QStringList column(int c)
    {
        QStringList out;
        QTreeWidget *l = fPView::instance()->Lvw;
        for (int r = 0; r < l->topLevelItemCount(); ++r)
            out << l->topLevelItem(r)->text(c);
        return out;
    }

    static QStringList headers()
    {
        QStringList out;
        QTreeWidget *l = fPView::instance()->Lvw;
        for (int c = 0; c < l->columnCount(); ++c)
            out << l->headerItem()->text(c);
        return out;
    }

    // A table of the cases the list shows: texts, amounts, Booleans with Nulls.
    static void makeCaseTable()
    {
        dbData->execute(QStringLiteral("CREATE TABLE 样例 (名称 TEXT(50), 数量 TEXT(50), 电话 TEXT(50), 金额 TEXT(50), "
                                       "备注 TEXT(50), 实缴 DOUBLE, 计费状态 BOOLEAN, 开关 BOOLEAN)"));
    }

    // Each column is at least as wide as its header and every value in it, unless that passes the cap.
    static void expectColumnsHoldTheirWidestValue(const QTreeWidget *list)
    {
        const QFontMetrics fm(list->font());
        for (int c = 0; c < list->columnCount(); ++c) {
            int widest = fm.horizontalAdvance(list->headerItem()->text(c));
            for (int r = 0; r < list->topLevelItemCount(); ++r)
                widest = qMax(widest, fm.horizontalAdvance(list->topLevelItem(r)->text(c)));
            SCOPED_TRACE(list->headerItem()->text(c).toStdString());
            // Below this bound a column may be wider than its text but not narrower. A text within
            // 20 pixels of the cap, or beyond it, must give a column exactly at the cap.
            if (widest < ListLook::kMaxFittedColumnWidth - 20)
                EXPECT_GE(list->columnWidth(c), widest);
            else
                EXPECT_EQ(list->columnWidth(c), ListLook::kMaxFittedColumnWidth);
        }
    }

    // Eight values in the column order of makeCaseTable.
    static void addCase(const QVariantList &values)
    {
        dbData->execute(QStringLiteral("INSERT INTO 样例 VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), values);
    }

    ScriptedSeams seams;
};

TEST_F(ListWindowTest, LogViewListsTheWholeLogInPagesOfAHundred)
{
    // With a page size of 100 this gives pages of 100, 100 and 50 rows.
    addLogRows(250);
    ASSERT_TRUE(Commands::run(QStringLiteral("ViewLog")));
    fPView *w = view();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "列表查看");
    EXPECT_EQ(w->sTitle, "上机日志");
    EXPECT_EQ(w->LblTitle[0]->text(), "上机日志");
    EXPECT_EQ(w->LblTitle[1]->text(), "上机日志");
    EXPECT_EQ(w->lblNUM[0]->text(), "上机日志  总数: 250");
    EXPECT_EQ(headers(), QStringList({ "操作员", "操作", "是否完成", "时间" }));
    EXPECT_EQ(pCurList, w->Lvw);
    // The title travels with the list widget as its tag.
    EXPECT_EQ(modGlobe::Tag(w->Lvw), "上机日志");

    QStringList first = column(0);
    ASSERT_EQ(first.size(), 100);
    EXPECT_EQ(first.front(), "00001");
    EXPECT_EQ(first.back(), "00100");
    EXPECT_EQ(column(2).front(), "是");
    EXPECT_EQ(column(3).front(), "2026-12-17 09:00:00");
    EXPECT_TRUE(w->cmdNext->isEnabled());
    EXPECT_FALSE(w->cmdPre->isEnabled()) << "no previous page after the first";

    w->cmdNext->click();
    EXPECT_EQ(column(0).front(), "00101");
    EXPECT_EQ(column(0).size(), 100);
    EXPECT_TRUE(w->cmdPre->isEnabled());

    w->cmdNext->click();
    EXPECT_EQ(column(0).size(), 50);
    EXPECT_EQ(column(0).back(), "00250");
    EXPECT_FALSE(w->cmdNext->isEnabled());
    // One less than the 50 rows of this last page.
    EXPECT_EQ(w->sngPageRows, 49.0f);

    // Going back from a short page must land on rows 101 to 200, a full page, and not 50 rows back
    // from where the short one began.
    w->cmdPre->click();
    EXPECT_EQ(column(0).front(), "00101");
    EXPECT_EQ(column(0).back(), "00200");
    w->cmdPre->click();
    EXPECT_EQ(column(0).front(), "00001");
    // One click more than there are pages: by now the button must be disabled and the first page
    // untouched.
    w->cmdPre->click();
    EXPECT_FALSE(w->cmdPre->isEnabled());
    EXPECT_EQ(column(0).front(), "00001") << "nothing reloaded before the first page";
}

// The data file was replaced under the workstation while a list was open: the next page says so through the error
// reporter rather than showing an empty page as the rest of the list.
TEST_F(ListWindowTest, APageOfAReplacedFileSaysSoInsteadOfShowingNoRows)
{
    addLogRows(250);
    ASSERT_TRUE(Commands::run(QStringLiteral("ViewLog")));
    fPView *w = view();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(column(0).size(), 100);
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    // Renaming over the existing file puts another file under the same path while the window's
    // connection is still open. QFile::rename would refuse, because the target exists.
    std::filesystem::rename(copy.toStdString(), path.toStdString());

    // Hides the fixture's seams, so only messages raised by the click below are counted.
    ScriptedSeams seams;
    QTest::mouseClick(w->cmdNext, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")))
        << seams.messages[0].prompt.toStdString();
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
}

// Another workstation adds, deletes and renames billed subscribers between the pages: every subscriber billed when
// the list opened comes once, in the order of the listing, forward and back; one deleted meanwhile is no longer read.
TEST_F(ListWindowTest, PagesNeitherSkipNorRepeatRowsWhileAnotherWorkstationWrites)
{
    // Multiplying by 7919 modulo 1000 scatters the names without a repeat, since 7919 shares no
    // factor with 1000: row 1 is N0919 and row 2 is N0838. Every tenth subscriber is not billed,
    // which leaves 900.
    dbData->execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                       "INSERT INTO 用户资料 (编号, 名称, 计费状态) "
                       "SELECT substr('00000' || i, -6, 6), 'N' || substr('00000' || (i * 7919 % 1000), -4, 4), "
                       "i % 10 <> 0 FROM n"));
    const QString sql = QStringLiteral("SELECT 编号, 名称 FROM 用户资料 WHERE 计费状态 <> 0 ORDER BY 名称 DESC");
    // Read with the same statement before the window opens, so it holds the order that all later
    // pages are measured against.
    QStringList expected;
    {
        auto rs = dbData->openRecordset(sql, engine::RecordsetType::Snapshot);
        for (; !rs->eof(); rs->moveNext())
            expected << rs->value(0).toString();
    }
    ASSERT_EQ(expected.size(), 900);
    ASSERT_TRUE(ModSql::ShowRecords(sql, QStringLiteral("计费用户")));
    fPView *w = view();
    EXPECT_EQ(w->lblNUM[0]->text(), "计费用户  总数: 900");

    // A second connection to the same file plays the other workstation.
    auto other = engine::Database::open(path, databasePassword());
    QList<QStringList> forward { column(0) };
    QStringList deleted;
    // The counter only makes the new subscriber numbers unique. In descending order ZZ comes
    // before every N name and A after it, and neither may turn up in the listing.
    for (int page = 1; w->cmdNext->isEnabled(); ++page) {
        // Rows that sort before the page shown, after it, and the page's own first row deleted.
        other->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 计费状态) VALUES (?, 'ZZ', 1), (?, 'A', 1)"),
            { QStringLiteral("X%1").arg(page), QStringLiteral("Y%1").arg(page) });
        // The row deleted is on a page already read, so the forward pass still contains it and
        // only the way back must miss it.
        other->execute(QStringLiteral("DELETE FROM 用户资料 WHERE 编号 = ?"), { forward.last().first() });
        deleted << forward.last().first();
        other->execute(QStringLiteral("UPDATE 用户资料 SET 名称 = 'AAA' WHERE 编号 = ?"), { expected.last() });
        w->cmdNext->click();
        forward << column(0);
    }
    // 900 rows in pages of 100, reached with eight clicks, so eight subscribers were deleted, one
    // from each of the pages 1 to 8.
    EXPECT_EQ(forward.size(), 9);
    QStringList seen;
    for (const QStringList &p : forward)
        seen += p;
    EXPECT_EQ(seen, expected);
    // The renamed subscriber keeps the place it had when the list opened, while its text is read
    // afresh.
    EXPECT_EQ(column(1).last(), "AAA") << "a row shows as it is now";

    QList<QStringList> back;
    while (w->cmdPre->isEnabled()) {
        const QStringList before = column(0);
        w->cmdPre->click();
        // A click on the first page may change nothing; only a page that differs counts as one
        // step back.
        if (column(0) != before)
            back.prepend(column(0));
    }
    // The walk back starts from the last page, which is not collected again. Since each page is
    // put in front, back[p] lines up with forward[p].
    ASSERT_EQ(back.size(), forward.size() - 1);
    for (int p = 0; p < back.size(); ++p) {
        QStringList still = forward[p];
        // A page that lost its first row comes back with 99 rows; it must not be filled up with a
        // row from the next page.
        for (const QString &d : deleted)
            still.removeAll(d);
        EXPECT_EQ(back[p], still) << "page " << p + 1;
    }
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(ListWindowTest, EmptyListingKeepsTheColumnsAndCountsZero)
{
    addLogRows(3);
    // Listed first so that there are columns to keep when the empty listing follows.
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("SELECT * FROM 收费资料 WHERE 编号 = ?"),
        QStringLiteral("甲 缴费档案"), { QStringLiteral("no such") }));
    fPView *w = view();
    EXPECT_EQ(w->Lvw->topLevelItemCount(), 0);
    EXPECT_EQ(w->lblNUM[1]->text(), "甲 缴费档案  总数: 0 ");
    // Still the columns of the log, although the empty listing was read from 收费资料.
    EXPECT_EQ(headers(), QStringList({ "操作员", "操作", "是否完成", "时间" }));

    // Everything on an empty listing disables the button, and keeps the page size for the next listing.
    w->cmdAll->click();
    EXPECT_FALSE(w->cmdAll->isEnabled());
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    // The three rows show that pressing the button on zero records did not leave a page size of
    // zero behind.
    EXPECT_EQ(w->Lvw->topLevelItemCount(), 3);
    EXPECT_FALSE(w->cmdAll->isEnabled());
}

TEST_F(ListWindowTest, BadSourceIsReportedAndTheWindowKeepsItsList)
{
    addLogRows(5);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    seams.messages.clear();
    // The failure has to come before the window is touched: the return value is false, one message
    // appears, and the old title and rows remain.
    EXPECT_FALSE(ModSql::ShowRecords(QStringLiteral("没有这个表"), QStringLiteral("别的")));
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
    EXPECT_EQ(view()->sTitle, "上机日志");
    EXPECT_EQ(view()->Lvw->topLevelItemCount(), 5);
}

TEST_F(ListWindowTest, PaymentHistoryTakesTheNumberAsAValue)
{
    // The apostrophe would end a quoted literal if the number were pasted into the statement. The
    // second record belongs to X and must stay out of the result.
    dbData->execute(QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计) VALUES ('00000001', ?, 30)"),
        { QStringLiteral("O'Brien") });
    dbData->execute(QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计) VALUES ('00000002', 'X', 40)"));
    const QString number = QStringLiteral("O'Brien");
    ASSERT_TRUE(ModSql::ShowRecords(
        QStringLiteral("SELECT * FROM 收费资料 WHERE 编号 = ?"), number + QStringLiteral(" 缴费档案"), { number }));
    EXPECT_EQ(column(0), QStringList({ "00000001" }));
    EXPECT_EQ(view()->lblNUM[0]->text(), "O'Brien 缴费档案  总数: 1");
}

TEST_F(ListWindowTest, RowsPerPageAnswers)
{
    addLogRows(30);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();

    struct Case
    {
        bool accepted;
        QString text;
        int rows; // rows of the first page afterwards
        QString message;
    };
    // Zero, a negative number, plain text and a cancelled box leave the size at 100, so all 30
    // rows show. A number followed by text counts by its leading part, so 12行 gives 12, and halves
    // round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. 20000 is still accepted, 20001
    // is refused with a message.
    const QList<Case> cases {
        { true, "1", 30, "" },
        { true, "0", 30, "" },
        { true, "-5", 30, "" },
        { true, "abc", 30, "" },
        { false, "", 30, "" },
        { true, "20001", 30, "数值太大" },
        { true, "7", 7, "" },
        { true, "12行", 12, "" },
        { true, "2.5", 2, "" },
        { true, "3.5", 4, "" },
        { true, "20000", 30, "" },
    };
    for (const Case &c : cases) {
        // Start from a page size of 100 with the first page shown.
        w->sngPageSize = 100;
        // An accepted answer changes the page size and the fill, so each case goes back to the
        // first record before the page is filled again.
        w->rFill->setAbsolutePosition(0);
        w->doListFill();
        seams.messages.clear();
        seams.inputs = { { c.accepted, c.text } };
        w->cmdListCount->click();
        EXPECT_EQ(w->Lvw->topLevelItemCount(), c.rows) << c.text.toStdString();
        EXPECT_EQ(seams.messages.isEmpty() ? QString() : seams.messages[0].prompt, c.message) << c.text.toStdString();
    }
    ASSERT_FALSE(seams.inputRequests.isEmpty());
    EXPECT_EQ(seams.inputRequests.back().prompt, "请输入列表数目:");
    // The box offers the page size in force, which was set back to 100 just before the last case.
    EXPECT_EQ(seams.inputRequests.back().defaultText, "100");
}

TEST_F(ListWindowTest, EverythingUpToTwentyThousandRows)
{
    // Exactly the largest number of rows that 全部 will load at once.
    addLogRows(20000);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();
    w->cmdAll->click();
    EXPECT_EQ(w->Lvw->topLevelItemCount(), 20000);
    EXPECT_FALSE(w->cmdNext->isEnabled());

    // The one row that takes the total to 20001, past the limit.
    addLogRows(1);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    EXPECT_EQ(w->Lvw->topLevelItemCount(), 20000) << "the page size of 全部 stays for the next listing";
    seams.messages.clear();
    // Too many rows now, so the button answers with a message instead of loading them.
    w->cmdAll->click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, "列表内容太多");
    EXPECT_EQ(seams.messages[0].icon, Seams::Exclamation);
}

TEST_F(ListWindowTest, DisplayTextsOfNullsAndBooleans)
{
    makeCaseTable();
    addCase({ QVariant(), "1", "", "", "", 1.5, true, false });
    addCase({ "乙", "2", "", "", "", QVariant(), false, QVariant() });
    addCase({ "丙", "3", "", "", "", 2.0, QVariant(), true });
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("样例"), QStringLiteral("样例")));
    EXPECT_EQ(column(0), QStringList({ "", "乙", "丙" }));
    // A Null shows as an empty cell, not as 0, and a whole number such as 2.0 loses its decimals.
    EXPECT_EQ(column(5), QStringList({ "1.5", "", "2" }));
    // Both columns are Boolean, yet 计费状态 has words of its own while 开关 shows 是 and 否; a Null is
    // empty in either.
    EXPECT_EQ(column(6), QStringList({ "计费中", "已报停", "" }));
    EXPECT_EQ(column(7), QStringList({ "否", "", "是" }));
}

TEST_F(ListWindowTest, ColumnsHoldTheirWidestValueUpToACap)
{
    makeCaseTable();
    const QString remark(60, QChar(0x5907)); // far wider than a column may grow
    // The long remark drives 备注 to the cap while the other columns stay under it, so both branches
    // of the width check are used.
    addCase({ "Y260520000042", "1", "13812345678", "2026-12-17 09:30:15", remark, 1.5, true, false });
    addCase({ "乙", "22", "", "", "", QVariant(), false, QVariant() });
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("样例"), QStringLiteral("样例")));
    expectColumnsHoldTheirWidestValue(fPView::instance()->Lvw);
}

TEST_F(ListWindowTest, TheSubtotalShowsWholeUnderNarrowValues)
{
    makeCaseTable();
    for (int i = 1; i <= 30; ++i)
        addCase({ "甲", "1", "", "", "", 100.0 + i, true, false }); // three digits each, four in the sum
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("样例"), QStringLiteral("样例")));
    // The page was fitted to three-digit values, so adding the row has to widen the column again:
    // 30 * 100 + 465 = 3465 has four digits.
    fPView::instance()->TongJi();
    QTreeWidget *list = fPView::instance()->Lvw;
    ASSERT_EQ(list->topLevelItem(list->topLevelItemCount() - 1)->text(5), "3465");
    expectColumnsHoldTheirWidestValue(list);
}

TEST_F(ListWindowTest, ColumnChooserHidesColumnsAndTheFirstShownFieldGivesTheRowText)
{
    makeCaseTable();
    addCase({ "甲", "1", "555", "", "", 1.0, true, true });
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("样例"), QStringLiteral("样例")));
    fPView *w = view();
    w->cmdListCol->click();
    // This global tells the chooser whose columns it works on.
    EXPECT_EQ(sListMode, "fPView");
    fToList *chooser = nullptr;
    // The chooser is a separate top-level window that does not block, so it is looked up among the
    // application's windows.
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<fToList *>(t); c && c->isVisible())
            chooser = c;
    ASSERT_NE(chooser, nullptr) << "the chooser stays open beside the list";
    EXPECT_EQ(chooser->windowTitle(), "输出列表项");
    ASSERT_EQ(chooser->Lst->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(chooser->Lst->item(i)->checkState(), Qt::Checked);

    // Fields 0 and 6 are 名称 and 计费状态.
    chooser->Lst->item(0)->setCheckState(Qt::Unchecked);
    chooser->Lst->item(6)->setCheckState(Qt::Unchecked);
    chooser->CmdList->click();
    // The flags count by field, whereas columns count only what is shown: after hiding 名称, column
    // 0 is 数量 and column 5 is 开关.
    EXPECT_TRUE(bHideField[0]);
    EXPECT_TRUE(bHideField[6]);
    EXPECT_EQ(headers(), QStringList({ "数量", "电话", "金额", "备注", "实缴", "开关" }));
    EXPECT_EQ(column(0), QStringList({ "1" }));
    EXPECT_EQ(column(5), QStringList({ "是" }));
    EXPECT_EQ(modGlobe::Tag(w->Lvw), "样例");

    // With every tick gone the list has no columns, and therefore no rows either.
    chooser->cmdClear->click();
    chooser->CmdOk->click();
    EXPECT_EQ(w->Lvw->columnCount(), 0);
    EXPECT_EQ(w->Lvw->topLevelItemCount(), 0);

    // A new listing shows every field again.
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("样例"), QStringLiteral("样例")));
    EXPECT_EQ(w->Lvw->columnCount(), 8);
}

TEST_F(ListWindowTest, ChooserAppliedAfterAnotherListingWritesTheTicksByPosition)
{
    makeCaseTable();
    addCase({ "甲", "1", "555", "", "", 1.0, true, true });
    addLogRows(2);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("样例"), QStringLiteral("样例")));
    fPView *w = view();
    w->cmdListCol->click();
    fToList *chooser = nullptr;
    for (QWidget *t : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<fToList *>(t); c && c->isVisible())
            chooser = c;
    ASSERT_NE(chooser, nullptr);

    // The chooser still shows the eight fields of 样例 while the window has moved on to the log with
    // four.
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    // Position 1 is 数量 in the chooser but 操作 in the log, and it is 操作 that disappears. The ticks
    // beyond the log's fields must not enlarge bHideField.
    chooser->Lst->item(1)->setCheckState(Qt::Unchecked);
    chooser->CmdList->click();
    EXPECT_EQ(bHideField.size(), 5) << "the flags of the log's four fields are not extended";
    EXPECT_EQ(headers(), QStringList({ "操作员", "是否完成", "时间" }));
}

TEST_F(ListWindowTest, SavedQueryModeBuildsTheSelectTextInFieldOrder)
{
    makeCaseTable();
    RecordsetPtr source = dbData->openRecordset(QStringLiteral("样例"), engine::RecordsetType::Snapshot);
    // One flag for each field must exist before a chooser is built on them.
    ResetHideField(source->fieldCount());
    QStringList built;
    // The target gives the chooser its recordset and receives the finished text; the middle
    // callback is left empty. The lambda's copy of source keeps the recordset alive.
    ListWindow::SetColumnChooserTarget(
        QStringLiteral("IsQuery"), { [source] { return source; }, {}, [&built](const QString &s) { built << s; } });
    // Has to match the name the target was registered under, and be set before the chooser is
    // created.
    sListMode = QStringLiteral("IsQuery");

    fToList chooser;
    EXPECT_FALSE(chooser.CmdList->isEnabled());
    chooser.cmdClear->click();
    // Ticked in the order 5, 0, yet the text must name 名称 before 实缴, since fields are taken in
    // table order.
    chooser.Lst->item(5)->setCheckState(Qt::Checked);
    chooser.Lst->item(0)->setCheckState(Qt::Checked);
    chooser.CmdOk_Click();
    EXPECT_EQ(built, QStringList({ "SELECT 名称, 实缴" }));

    built.clear();
    seams.messages.clear();
    fToList one;
    one.cmdClear->click();
    // A single field is below the minimum of two, so no text may be handed over and a message
    // explains why.
    one.Lst->item(2)->setCheckState(Qt::Checked);
    one.CmdOk_Click();
    EXPECT_TRUE(built.isEmpty());
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, "输出内容不能少于2项,不能创建查询!");
    // The registered callback refers to the local variable built, so it must not stay registered
    // after this test returns.
    ListWindow::SetColumnChooserTarget(QStringLiteral("IsQuery"), {});
}

TEST_F(ListWindowTest, ColumnClickSortsTheLoadedPageDescendingFirst)
{
    addLogRows(5);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();
    w->TongJi();
    // The first click sorts descending, and 小计: sorts after the digits, so the subtotal rises to
    // the top. The second click turns the order round.
    w->Lvw_ColumnClick(0);
    EXPECT_EQ(column(0).front(), "小计:") << "the subtotal row is an ordinary row";
    EXPECT_EQ(column(0).back(), "00001");
    w->Lvw_ColumnClick(0);
    EXPECT_EQ(column(0).front(), "00001");
}

TEST_F(ListWindowTest, DetailBoxShowsEveryCellUnderItsHeader)
{
    addLogRows(1);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();
    seams.messages.clear();
    w->Lvw_DblClick();
    EXPECT_TRUE(seams.messages.isEmpty()) << "no selected row: nothing";
    QTreeWidgetItem *row = w->Lvw->topLevelItem(0);
    w->Lvw->setCurrentItem(row);
    w->Lvw_DblClick();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].title, "00001");
    EXPECT_EQ(seams.messages[0].icon, Seams::Information);
    // The first cell serves as the title, so the text starts with the second column; each line
    // begins with a line break, which leaves one at the front.
    EXPECT_EQ(seams.messages[0].prompt, "\n操作 :  动作\n是否完成 :  是\n时间 :  2026-12-17 09:00:00");
}

TEST_F(ListWindowTest, RightButtonMakesTheListCurrent)
{
    addLogRows(1);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();
    QTreeWidget other;
    // Pointing the global at another list first makes sure that the press is what changes it.
    pCurList = &other;
    QMouseEvent press(
        QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // An item view receives its mouse events on the viewport, not on the widget itself.
    QCoreApplication::sendEvent(w->Lvw->viewport(), &press);
    EXPECT_EQ(pCurList, w->Lvw);
    // Cleared so that no later test finds a pointer to the list of a closed window.
    pCurList = nullptr;
}

TEST_F(ListWindowTest, ActivationAmongTheMainWindowsChildrenMakesTheListCurrent)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // Set before ShowRecords, so that the list window opens as a child of this area.
    Commands::setMdiArea(&area);
    addLogRows(3);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();
    // The area wraps the window in a QMdiSubWindow, which is the object to activate or maximise.
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());

    QTreeWidget otherList;
    QMdiSubWindow *other = area.addSubWindow(new QWidget);
    other->show();
    area.setActiveSubWindow(other);
    pCurList = &otherList;
    // The title changes while another window is active; once the list is activated again, its tag
    // must carry the new title.
    w->setStitle(QStringLiteral("新标题"));
    area.setActiveSubWindow(sub);
    EXPECT_EQ(pCurList, w->Lvw);
    EXPECT_EQ(modGlobe::Tag(w->Lvw), "新标题");

    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fPView::instance(), nullptr) << "the next request loads the window afresh";
    // The area is a local variable, so the commands must let go of it before it is destroyed.
    Commands::setMdiArea(nullptr);
    pCurList = nullptr;
}

// Tiled with three other windows in the main window of a 1024 x 768 screen, the list window is far smaller than its
// button row: its body scrolls, and every button and the list can be brought into view.
TEST_F(ListWindowTest, TiledOnASmallScreenTheButtonRowScrollsIntoView)
{
    QMdiArea area;
    testsupport::useMdiArea(area, QSize(1024, 660)); // the screen less the menu, tool and status bars
    addLogRows(3);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();
    // Three more windows, so tiling leaves the list about a quarter of the area.
    for (int i = 0; i < 3; ++i)
        area.addSubWindow(new QWidget)->show();
    area.tileSubWindows();
    // Lets the pending resize and layout events run before any geometry is read.
    QApplication::processEvents();
    auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget());
    ASSERT_NE(sub, nullptr);
    // The premise of the test: cmdListCol, taken as the right end of the button row, must lie
    // outside the window.
    ASSERT_LT(w->width(), w->cmdListCol->geometry().right()) << "the window is wide enough: nothing to show";
    for (QWidget *part : std::initializer_list<QWidget *> { w->cmdPrV, w->cmdPrint, w->cmdSet, w->CmdToOut, w->cmdNext,
             w->cmdPre, w->cmdAll, w->cmdListCount, w->cmdListCol })
        EXPECT_TRUE(testsupport::scrollsIntoView(w, part)) << part->objectName().toStdString();
    EXPECT_GE(w->Lvw->height(), 100) << "a few rows of the list stay";
    // Maximised again, the list fills the window and the buttons stand under it, with nothing to scroll.
    sub->showMaximized();
    QApplication::processEvents();
    EXPECT_LE(w->cmdListCol->geometry().right(), w->width());
    EXPECT_LE(w->cmdListCol->geometry().bottom(), w->height());
    EXPECT_EQ(w->Lvw->width(), w->width());
    // Closed while the area still exists, before the commands forget it.
    w->close();
    Commands::setMdiArea(nullptr);
}

// When the program's folder cannot be written, an export proposes the user's documents folder, then the folder the
// last export went to; never the hidden per-user data folder. A writable program folder is proposed as ever.
TEST_F(ListWindowTest, AnExportProposesAFolderTheOperatorCanFind)
{
    addLogRows(2);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();
    const QString program = testsupport::newTempDir();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Documents may not exist on a bare account, in which case the home folder is expected.
    const QString firstChoice = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    const QString chosen = testsupport::newTempDir();
    const QString hidden = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    struct Case
    {
        const char *what;
        bool writable;
        QString answer; // the file the operator writes ("" = cancels)
        QString proposedFolder;
    };
    // The order matters, because each case inherits the folder remembered by the ones before: the
    // cancel in the second leaves it alone, the third writes into chosen, and the fourth must then
    // propose chosen.
    const Case cases[] = {
        { "a program folder that can be written", true, QString(), program },
        { "a program folder that cannot: the documents, and a cancel", false, QString(), firstChoice },
        { "still the documents; written elsewhere", false, chosen + QStringLiteral("/日志.xlsx"), firstChoice },
        { "then the folder of the last export", false, QString(), chosen },
        { "a writable program folder still comes first", true, QString(), program },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setExecutableFolderForTests(program, c.writable);
        seams.fileRequests.clear();
        // Exactly one answer for the one dialog each export opens; an empty text cancels it.
        seams.files = { c.answer };
        w->CmdToOut->click();
        ASSERT_EQ(seams.fileRequests.size(), 1);
        // The request holds a full path, so it is split into the folder and the proposed file
        // name, which is the title of the list with .xlsx.
        const QString proposed = QDir::fromNativeSeparators(seams.fileRequests[0].directory);
        EXPECT_EQ(QFileInfo(proposed).absolutePath(), QDir(c.proposedFolder).absolutePath());
        EXPECT_EQ(QFileInfo(proposed).fileName(), QStringLiteral("上机日志.xlsx"));
        EXPECT_FALSE(proposed.startsWith(hidden)) << proposed.toStdString();
    }
    EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral("/日志.xlsx")));
    // Both settings outlive the test, so they are put back for the tests that follow.
    setExecutableFolderForTests(QString(), false);
    rememberExportFolder(QString());
}

// A list printed to a PDF file (no printer) is proposed where the last export went, and the next export where the
// PDF went: every save proposes one place (the program's folder not writable here).
TEST_F(ListWindowTest, AnExportAndAListPdfProposeThePlaceTheLastSaveWent)
{
    if (!QPrinterInfo::availablePrinterNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    addLogRows(2);
    ASSERT_TRUE(ModSql::ShowRecords(QStringLiteral("上机日志"), QStringLiteral("上机日志")));
    fPView *w = view();
    setExecutableFolderForTests(testsupport::newTempDir(), false);
    // Forgets any folder an earlier test exported to, so the first proposal does not depend on the
    // order of the tests.
    rememberExportFolder(QString());
    const QString exported = testsupport::newTempDir();
    const QString printed = testsupport::newTempDir();
    // Expects exactly one request since the last clear; the check for an empty list keeps a
    // missing dialog from turning into an access out of range.
    const auto proposedFolder = [&] {
        EXPECT_EQ(seams.fileRequests.size(), 1);
        return seams.fileRequests.isEmpty()
            ? QString()
            : QFileInfo(QDir::fromNativeSeparators(seams.fileRequests[0].directory)).absolutePath();
    };
    seams.files = { exported + QStringLiteral("/日志.xlsx") };
    QTest::mouseClick(w->CmdToOut, Qt::LeftButton);
    ASSERT_TRUE(QFileInfo::exists(exported + QStringLiteral("/日志.xlsx")));

    seams.fileRequests.clear();
    seams.files = { printed + QStringLiteral("/清单.pdf") };
    QTest::mouseClick(w->cmdPrint, Qt::LeftButton);
    // The PDF dialog must start from the folder the workbook was written to just before.
    EXPECT_EQ(QDir(proposedFolder()), QDir(exported));
    EXPECT_EQ(QFileInfo(seams.fileRequests.value(0).directory).fileName(), QStringLiteral("上机日志.pdf"));
    EXPECT_TRUE(QFileInfo::exists(printed + QStringLiteral("/清单.pdf")));

    seams.fileRequests.clear();
    // A cancel is enough here, since only the proposed folder is of interest: it has to be the one
    // the PDF went to.
    seams.files = { QString() };
    QTest::mouseClick(w->CmdToOut, Qt::LeftButton);
    EXPECT_EQ(QDir(proposedFolder()), QDir(printed));
    EXPECT_TRUE(seams.messages.isEmpty()) << seams.prompts().join('|').toStdString();
    setExecutableFolderForTests(QString(), false);
    rememberExportFolder(QString());
}

// Plain TEST, because these helpers need neither a data file nor a window.
TEST(ListTextTest, NumbersAsTheListReadsThem)
{
    // Halves go to the even neighbour, so 2.5 goes down to 2 and 3.5 up to 4; other fractions go
    // to the nearest whole number.
    EXPECT_EQ(ListText::RoundHalfEven(2.5), 2);
    EXPECT_EQ(ListText::RoundHalfEven(3.5), 4);
    EXPECT_EQ(ListText::RoundHalfEven(100.4), 100);
    // Skips the blank in front and stops at the first character that is not part of a number; a
    // text without one gives 0.
    EXPECT_DOUBLE_EQ(ListText::LeadingNumber(" 12.50元"), 12.5);
    EXPECT_DOUBLE_EQ(ListText::LeadingNumber("abc"), 0.0);
    EXPECT_DOUBLE_EQ(ListText::LeadingNumber("-3"), -3.0);
    // Stricter than LeadingNumber: the whole text must be one number, so a date or a second
    // decimal point is refused although it begins with digits.
    EXPECT_TRUE(ListText::IsNumeric("12.50"));
    EXPECT_TRUE(ListText::IsNumeric("-7"));
    EXPECT_FALSE(ListText::IsNumeric(""));
    EXPECT_FALSE(ListText::IsNumeric("是"));
    EXPECT_FALSE(ListText::IsNumeric("2026-12-17"));
    EXPECT_FALSE(ListText::IsNumeric("12.5.1"));
}

} // namespace
