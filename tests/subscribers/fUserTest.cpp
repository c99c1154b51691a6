/*
 * Drives the subscriber list window fUser through paging, page sizes, refreshes, sorting, columns
 * and buttons, and compares what its tree Lvw shows with lists built by range() and headers().
 * Rows must be added before load() if the first page is to show them, because load() runs
 * Form_Load at once. Input questions take the replies queued by answer(), and messages collect in
 * seams.messages, where a test counts them. The window, the command table, the print hooks and
 * iOpenForms outlive a test body, so the fixture resets them around it.
 */
#include "subscribers/fUser.h"
#include "DesktopTestSupport.h"
#include "FakeListWindow.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListLook.h"
#include "subscribers/SubscriberListCommands.h"

#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

namespace {

// Both ends are included: range(1, 3) gives N00001, N00002, N00003, and from > to gives an empty
// list. The padding to five digits makes text order equal number order, so these lists can be
// compared with rows sorted by 编号.
QStringList range(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("N") + QString::number(i).rightJustified(5, '0');
    return out;
}

// The index in the result is the column index of the tree, which lets tests find a column with
// indexOf().
QStringList headers(QTreeWidget *list)
{
    QStringList out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->headerItem()->text(c);
    return out;
}

} // namespace

class fUserTest : public ListWindowFixture
{
protected:
    void SetUp() override
    {
        ListWindowFixture::SetUp();
        // Tests compare iOpenForms with exact counts, so a value left by an earlier test would
        // fail them.
        iOpenForms = 0;
    }
    void TearDown() override
    {
        // The window goes first, while the commands, the hooks and what the base fixture holds
        // still exist. A test may have deleted it already; the QPointer is then null and the
        // delete does nothing. The commands and hooks must be emptied because their lambdas refer
        // to locals of a test body that has ended.
        delete form;
        Commands::clear();
        ListOutput::setHooks({});
        ListWindowFixture::TearDown();
    }
    // Replaces the pointer without deleting an earlier window, so a test that loads twice must
    // delete form in between.
    fUser *load()
    {
        form = new fUser;
        form->Form_Load();
        return form;
    }
    // Queue one reply for each question about to be asked; accepted = false stands for a cancelled
    // dialog.
    void answer(const QString &text, bool accepted = true) { seams.inputs << std::make_pair(accepted, text); }

    QPointer<fUser> form;
};

// With the starting page size of 100, 250 rows make the pages 1-100, 101-200 and 201-250. Next
// goes dark on the short last page and Previous on the first.
TEST_F(fUserTest, PagesOf250RowsForwardAndBack)
{
    addMany(250);
    load();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("用户资料  总数: 250"));
    EXPECT_EQ(iOpenForms, 1);
    EXPECT_EQ(column(form->Lvw), range(1, 100));
    EXPECT_TRUE(form->cmdNext->isEnabled());
    EXPECT_FALSE(form->cmdPrvou->isEnabled());
    EXPECT_EQ(form->pBoldItem, form->Lvw->topLevelItem(0));

    form->cmdNext_Click();
    EXPECT_EQ(column(form->Lvw), range(101, 200));
    EXPECT_TRUE(form->cmdPrvou->isEnabled());
    form->cmdNext_Click();
    EXPECT_EQ(column(form->Lvw), range(201, 250));
    EXPECT_FALSE(form->cmdNext->isEnabled());

    form->cmdPrvou_Click();
    EXPECT_EQ(column(form->Lvw), range(101, 200));
    form->cmdPrvou_Click();
    EXPECT_EQ(column(form->Lvw), range(1, 100));
    // One step back too many: the first page stays and no message appears.
    form->cmdPrvou_Click();
    EXPECT_FALSE(form->cmdPrvou->isEnabled());
    EXPECT_EQ(column(form->Lvw), range(1, 100));
    EXPECT_TRUE(seams.messages.isEmpty());

    // Deleting the window must take it off the count of open forms again.
    delete form;
    EXPECT_EQ(iOpenForms, 0);
}

// The second page is full, with 100 of 100 rows, yet nothing follows it. A full page therefore
// must not be taken as a sign that another one exists.
TEST_F(fUserTest, LastPageEndingExactlyOnTheLastRow)
{
    addMany(200);
    load();
    form->cmdNext_Click();
    EXPECT_EQ(column(form->Lvw), range(101, 200));
    EXPECT_FALSE(form->cmdNext->isEnabled());
    form->cmdPrvou_Click();
    EXPECT_EQ(column(form->Lvw), range(1, 100));
}

// Numbers up to 5000 are taken and 5001 is refused with a message, while 1, 0, negative, empty and
// non-numeric answers leave the size alone silently. A fractional size is kept as it is, but the
// rows shown are rounded half to even: 2.5 gives 2 rows and 3.5 gives 4. Of "20行" the leading
// number counts.
TEST_F(fUserTest, PageSizeAnswers)
{
    addMany(250);
    load();
    struct Case
    {
        QString answer;
        bool accepted;
        float size; // page size afterwards
        int rows; // rows on the first page afterwards
        QString message;
    };
    // The order matters, as one window goes through all the cases. The refused answers come first
    // and expect the starting size of 100, and the case before the last must leave 5000 for the
    // default text checked at the end.
    const QList<Case> cases {
        { "5001", true, 100, 100, "数值太大" },
        { "1", true, 100, 100, {} },
        { "0", true, 100, 100, {} },
        { "-20", true, 100, 100, {} },
        { "abc", true, 100, 100, {} },
        { "", true, 100, 100, {} },
        { "30", false, 100, 100, {} }, // cancelled
        { "2.5", true, 2.5f, 2, {} },
        { "3.5", true, 3.5f, 4, {} },
        { "5000", true, 5000, 250, {} },
        { "20行", true, 20, 20, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer.toStdString());
        // Each case counts its own messages, so those of the case before are dropped.
        seams.messages.clear();
        answer(c.answer, c.accepted);
        form->cmdListCount_Click();
        EXPECT_FLOAT_EQ(form->sngPageSize, c.size);
        EXPECT_EQ(form->Lvw->topLevelItemCount(), c.rows);
        EXPECT_EQ(form->Lvw->topLevelItem(0)->text(0), QStringLiteral("N00001"));
        // Must be fatal, since messages[0] is read next.
        ASSERT_EQ(seams.messages.size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(seams.messages[0].prompt, c.message);
            EXPECT_EQ(seams.messages[0].icon, int(Seams::Exclamation));
        }
    }
    EXPECT_EQ(seams.inputRequests.last().prompt, QStringLiteral("请输入列表数目:"));
    EXPECT_EQ(seams.inputRequests.last().defaultText, QStringLiteral("5000")); // proposed before the last answer
}

// Every page holds 2 rows, so 7 rows make 1-2, 3-4, 5-6 and 7. Carrying the half along would put
// the third page at offset 5, which is row 6 instead of row 5. The way back must meet the same
// page starts.
TEST_F(fUserTest, PageSizeOfTwoAndAHalfPagesBackToo)
{
    addMany(7);
    load();
    answer("2.5");
    form->cmdListCount_Click();
    EXPECT_EQ(column(form->Lvw), range(1, 2));
    form->cmdNext_Click();
    form->cmdNext_Click();
    EXPECT_EQ(column(form->Lvw), range(5, 6));
    form->cmdNext_Click();
    EXPECT_EQ(column(form->Lvw), range(7, 7));
    form->cmdPrvou_Click();
    EXPECT_EQ(column(form->Lvw), range(5, 6));
    form->cmdPrvou_Click();
    EXPECT_EQ(column(form->Lvw), range(3, 4));
    form->cmdPrvou_Click();
    EXPECT_EQ(column(form->Lvw), range(1, 2));
}

// Another workstation deletes rows, some on pages already read and some further on, and registers one more while
// the window pages through several hundred rows: the pages close up over the rows gone, the new row waits for the
// refresh, and the way back finds the same pages.
TEST_F(fUserTest, PagesAcrossRowsAnotherStationDeletesAndAdds)
{
    addMany(700);
    load();
    QTest::mouseClick(form->cmdNext, Qt::LeftButton);
    // A fatal assertion inside the helper ends just the helper; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(
        otherStationRuns("DELETE FROM 用户资料 WHERE 编号 IN ('N00150', 'N00250', 'N00260', 'N00400', 'N00699');"
                         "INSERT INTO 用户资料 (编号, 计费状态) VALUES ('Z1', 1)"));
    // Five rows are deleted but four are taken out here: N00150 stays because it stands on the
    // second page, already on screen. That leaves 696 entries. The third page, for example, runs
    // from N00201 to N00302, as N00250 and N00260 are missing from it.
    QStringList live = range(1, 700);
    for (const char *n : { "N00250", "N00260", "N00400", "N00699" })
        live.removeOne(QString::fromLatin1(n));
    // The second page was shown before the deletions.
    QList<QStringList> pages { live.mid(0, 100), live.mid(100, 100) };
    // Starts at 200, 300, 400, 500 and 600 give five more pages, the last with 96 rows.
    for (int from = 200; from < live.size(); from += 100)
        pages << live.mid(from, 100);
    ASSERT_EQ(pages.size(), 7);
    EXPECT_EQ(column(form->Lvw), pages[1]);
    for (int p = 2; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_TRUE(form->cmdNext->isEnabled());
        QTest::mouseClick(form->cmdNext, Qt::LeftButton);
        EXPECT_EQ(column(form->Lvw), pages[p]);
    }
    EXPECT_FALSE(form->cmdNext->isEnabled());
    // The total in the title is the one from loading; neither the deletions nor Z1 change it while
    // paging.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("用户资料  总数: 700"));
    // Stops at the third page, because pages[1] still names N00150, which is gone from the table
    // by now.
    for (int p = pages.size() - 2; p >= 2; --p) {
        SCOPED_TRACE(p);
        QTest::mouseClick(form->cmdPrvou, Qt::LeftButton);
        EXPECT_EQ(column(form->Lvw), pages[p]);
    }
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(fUserTest, RefreshListsEverythingOnOnePage)
{
    addMany(150);
    load();
    // Another workstation registers one more.
    otherStation()->execute("INSERT INTO 用户资料 (编号, 计费状态) VALUES ('Z1', 1)");
    form->cmdAll_Click();
    // The refresh makes the page size the row count, 150 + 1 = 151, so there is no next page. Z1
    // sorts behind the N numbers and lands at index 150.
    EXPECT_FLOAT_EQ(form->sngPageSize, 151);
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 151);
    EXPECT_EQ(form->Lvw->topLevelItem(150)->text(0), QStringLiteral("Z1"));
    EXPECT_FALSE(form->cmdNext->isEnabled());
    EXPECT_TRUE(seams.messages.isEmpty());
}

// One row above the limit that PageSizeAnswers accepts. The refusal must leave both the page size
// and the page on screen untouched.
TEST_F(fUserTest, RefreshRefusesMoreThan5000Rows)
{
    addMany(5001);
    load();
    form->cmdAll_Click();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("列表内容太多"));
    EXPECT_EQ(seams.messages[0].icon, int(Seams::Exclamation));
    EXPECT_FLOAT_EQ(form->sngPageSize, 100);
    EXPECT_EQ(column(form->Lvw), range(1, 100));
}

// The data file was replaced under the workstation: the subscriber list says so, on its next page and when it
// opens, instead of showing an empty register or page.
TEST_F(fUserTest, OnAReplacedFileTheListSaysSoInsteadOfShowingNoSubscribers)
{
    addMany(250);
    load();
    ASSERT_EQ(column(form->Lvw), range(1, 100));
    // The copy lies in the same folder so that the rename stays within one file system.
    // std::filesystem::rename puts it in place of the existing file, which QFile::rename would
    // refuse to do. The rows are identical, so the message can come only from noticing the
    // replacement, not from different data.
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    std::filesystem::rename(copy.toStdString(), path.toStdString());

    QTest::mouseClick(form->cmdNext, Qt::LeftButton);
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")))
        << seams.messages[0].prompt.toStdString();
    EXPECT_EQ(seams.messages[0].icon, int(Seams::Exclamation));

    seams.messages.clear();
    // load() would overwrite the pointer and leave the first window open.
    delete form;
    load();
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")));
}

// Without rows the title carries no total and the tree has a single blank header. Refreshing then
// must not turn the row count 0 into a page size, so 100 stays.
TEST_F(fUserTest, EmptyRegister)
{
    load();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("用户管理"));
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 0);
    EXPECT_EQ(headers(form->Lvw), QStringList{ QString() }) << "an empty register shows no made-up column name";
    EXPECT_EQ(iOpenForms, 1);
    form->cmdAll_Click();
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 0);
    EXPECT_EQ(headers(form->Lvw), QStringList{ QString() });
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_FLOAT_EQ(form->sngPageSize, 100);
    // Subscribers registered meanwhile: the refresh lists them under the table's own columns.
    addMany(3);
    form->cmdAll_Click();
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 3);
    const QStringList columns = headers(form->Lvw);
    // Compared with the table's own field list, so the test holds when the table gains columns
    // between the first and the last.
    ASSERT_EQ(columns.size(), dbData->fields(QStringLiteral("用户资料")).size());
    EXPECT_EQ(columns.first(), QStringLiteral("编号"));
    EXPECT_EQ(columns.last(), QStringLiteral("其它资料"));
    EXPECT_EQ(column(form->Lvw), range(1, 3));
}

// 计费状态 decides first: when it is false, the mark is 停 whatever the balance, as 99 and -99 show.
// Otherwise a balance of 0 gives 未, a positive one 已, and a negative or null one 欠. A null 名称 must
// show as empty text.
TEST_F(fUserTest, StatusMarksAndCellTexts)
{
    struct Case
    {
        const char *number;
        QVariant billed, balance;
        QString tag, tip, state;
        int large, small;
    };
    const QList<Case> cases {
        { "B1", true, 0.0, "未", "未交费用户", "计费中", 2, 4 },
        { "B2", true, 12.5, "已", "已交费用户", "计费中", 3, 3 },
        { "B3", true, -3.0, "欠", "欠费用户", "计费中", 2, 2 },
        { "B4", true, QVariant(), "欠", "欠费用户", "计费中", 2, 2 },
        { "B5", false, 99.0, "停", "", "已报停", 1, 1 },
        { "B6", false, -99.0, "停", "", "已报停", 1, 1 },
    };
    for (const Case &c : cases)
        addRow({ { "编号", c.number }, { "计费状态", c.billed }, { "当前余额", c.balance }, { "名称", QVariant() } });
    load();
    const int stateColumn = headers(form->Lvw).indexOf(QStringLiteral("计费状态"));
    const int nameColumn = headers(form->Lvw).indexOf(QStringLiteral("名称"));
    // Rules out both -1, column not found, and 0, the column of the numbers.
    ASSERT_GT(stateColumn, 0);
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].number);
        // The list is ordered by 编号 and the cases run from B1 to B6, so row i belongs to case i.
        QTreeWidgetItem *item = form->Lvw->topLevelItem(i);
        EXPECT_EQ(item->text(0), QString::fromLatin1(cases[i].number));
        EXPECT_EQ(item->data(0, fUser::TagRole).toString(), cases[i].tag);
        EXPECT_EQ(item->toolTip(0), cases[i].tip);
        EXPECT_EQ(item->data(0, fUser::LargeIconRole).toInt(), cases[i].large);
        EXPECT_EQ(item->data(0, fUser::SmallIconRole).toInt(), cases[i].small);
        EXPECT_EQ(item->text(stateColumn), cases[i].state);
        EXPECT_EQ(item->text(nameColumn), QString());
    }
}

// bHideField is indexed like the columns and has one entry more than there are. Flag 0 is set as
// well but has no effect, so of the first two columns just the second disappears.
TEST_F(fUserTest, HiddenColumnsAndColumnChooser)
{
    addMany(3);
    installSubscriberListCommands();
    QString ranWith;
    Commands::set("fToList", [&] {
        // Records the mode at the moment the command runs, which shows that the button sets
        // sListMode beforehand.
        ranWith = sListMode;
        return true;
    });
    load();
    const QStringList all = headers(form->Lvw);
    EXPECT_EQ(all, form->rUser->fieldNames());
    EXPECT_EQ(bHideField.size(), all.size() + 1);

    form->cmdToLst_Click();
    EXPECT_EQ(ranWith, QStringLiteral("User"));
    const ListWindow::ColumnChooserTarget target = ListWindow::ColumnChooserTargetFor("User");
    ASSERT_TRUE(target.recordset);
    EXPECT_EQ(target.recordset(), form->rUser);

    // The chooser hides 编号 (always shown) and 名称, then asks for the columns again.
    bHideField[0] = true;
    bHideField[1] = true;
    form->cmdNext_Click(); // leave the first page
    // Refilling after a change of columns must show the list from its first row again.
    target.doListFill();
    QStringList expected = all;
    expected.removeAt(1);
    EXPECT_EQ(headers(form->Lvw), expected);
    EXPECT_EQ(column(form->Lvw), range(1, 3));
}

// The list opens in ascending order of 编号, so the first click on that header turns it to
// descending. The names run against the numbers (3 has a, 2 has b, 1 has c), hence ascending by
// name reads 3, 2, 1.
TEST_F(fUserTest, SortByColumnTurnsAtEveryClick)
{
    addRow({ { "编号", "2" }, { "名称", "b" }, { "计费状态", true } });
    addRow({ { "编号", "1" }, { "名称", "c" }, { "计费状态", true } });
    addRow({ { "编号", "3" }, { "名称", "a" }, { "计费状态", true } });
    load();
    form->Lvw_ColumnClick(0);
    EXPECT_EQ(column(form->Lvw), QStringList({ "3", "2", "1" }));
    form->Lvw_ColumnClick(0);
    EXPECT_EQ(column(form->Lvw), QStringList({ "1", "2", "3" }));
    // One header and then another: the second sorts ascending.
    form->Lvw_ColumnClick(0);
    form->Lvw_ColumnClick(1);
    EXPECT_EQ(column(form->Lvw), QStringList({ "3", "2", "1" }));
    EXPECT_EQ(column(form->Lvw, 1), QStringList({ "a", "b", "c" }));
    // The last column sorts too.
    form->Lvw_ColumnClick(form->Lvw->columnCount() - 1);
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 3);
}

TEST_F(fUserTest, ClickedEntryIsBold)
{
    addMany(3);
    load();
    // Valid until the refresh below replaces the entries; it must not be used after that.
    QTreeWidgetItem *second = form->Lvw->topLevelItem(1);
    form->Lvw_ItemClick(second);
    EXPECT_TRUE(second->font(0).bold());
    EXPECT_FALSE(form->Lvw->topLevelItem(0)->font(0).bold());
    form->Lvw_ItemClick(form->Lvw->topLevelItem(2));
    EXPECT_FALSE(second->font(0).bold());
    // A page change drops the entry; the next click is not disturbed by it.
    form->cmdAll_Click();
    form->Lvw_ItemClick(form->Lvw->topLevelItem(0));
    EXPECT_TRUE(form->Lvw->topLevelItem(0)->font(0).bold());
}

// click() runs the connected handlers before it returns, so both lists are complete when compared.
// Print and preview share one hook and differ in its first argument.
TEST_F(fUserTest, ButtonsReachTheirCommandsAndTheListPrintModule)
{
    addMany(2);
    QStringList ran;
    Commands::set("fNewUser", [&] {
        ran << "fNewUser";
        return true;
    });
    Commands::set("fFindUser", [&] {
        ran << "fFindUser";
        return true;
    });
    QStringList printed;
    ListOutput::Hooks hooks;
    hooks.printList = [&](bool preview, QTreeWidget *list, const QString &title) {
        printed << QStringLiteral("%1 %2 %3").arg(preview ? "preview" : "print", list->objectName(), title);
    };
    hooks.exportList = [&](QTreeWidget *list, const QString &title) {
        printed << QStringLiteral("export %1 %2").arg(list->objectName(), title);
    };
    ListOutput::setHooks(hooks);
    load();
    form->cmdNew->click();
    form->cmdFind->click();
    form->cmdPrint->click();
    form->cmdPrintView->click();
    form->cmdToOut->click();
    EXPECT_EQ(ran, QStringList({ "fNewUser", "fFindUser" }));
    EXPECT_EQ(printed, QStringList({ "print Lvw 用户资料", "preview Lvw 用户资料", "export Lvw 用户资料" }));

    // Activation makes this list the current one and tags it with the title that printing uses.
    form->Form_Activate();
    EXPECT_EQ(pCurList, form->Lvw);
    EXPECT_EQ(ListLook::tag(form->Lvw), QStringLiteral("用户资料"));
}

TEST_F(fUserTest, CommandLoadsTheWindowOnce)
{
    addMany(2);
    installSubscriberListCommands();
    EXPECT_TRUE(Commands::run("fUser"));
    // The command created the window, so it is handed to form for TearDown to delete.
    form = fUser::instance();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 2);
    EXPECT_TRUE(Commands::run("fUser"));
    EXPECT_EQ(fUser::instance(), form.data());
    EXPECT_EQ(iOpenForms, 1);
}

// Three windows tiled across an area 690 high get 690 / 3 = 230 each, too little for all the
// buttons at once. Each must still be reachable by scrolling at no less than its minimum height.
TEST_F(fUserTest, AThirdOfTheAreaScrollsToEveryButtonUnsqueezed)
{
    QMdiArea area;
    testsupport::useMdiArea(area, QSize(1000, 690));
    installSubscriberListCommands();
    ASSERT_TRUE(Commands::run("fUser"));
    form = fUser::instance();
    ASSERT_TRUE(form);
    // One band of three when the windows are tiled across.
    testsupport::showFrameNormalAt(form, QSize(1000, 230));
    for (QPushButton *b : form->findChildren<QPushButton *>())
        EXPECT_TRUE(testsupport::scrollsIntoView(form, b)) << b->text().toStdString();
    // The area is a local and dies with the test body, so the commands must let go of its address
    // here.
    Commands::setMdiArea(nullptr);
}
