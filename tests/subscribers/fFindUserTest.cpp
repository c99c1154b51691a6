/*
 * Drives the subscriber search window by calling its handlers directly: Form_Load fills the
 * choices, cmdBeginFind_Click searches, and the result goes to the window's own list or, beyond a
 * thousand rows, to the shared list window. That list window is a fake whose calls are recorded in
 * order. Commands, hidden-column flags, the current list and the open-form count are global, so
 * tests reset what they change. The last test opens the window in an MDI area and checks that its
 * controls can be reached when it is small.
 */
#include "subscribers/fFindUser.h"
#include "DesktopTestSupport.h"
#include "FakeListWindow.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListLook.h"
#include "subscribers/SubscriberListCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>
#include <filesystem>

// Today is 2026-12-17.
class fFindUserTest : public ListWindowFixture
{
protected:
    void SetUp() override
    {
        ListWindowFixture::SetUp();
        for (const char *area : { "东区", "西区" })
            dbData->execute("INSERT INTO 区域 (区域) VALUES (?)", { QString::fromUtf8(area) });
        dbData->execute("INSERT INTO 用户类型 (用户类型) VALUES ('家庭')");
        iOpenForms = 0;
    }
    void TearDown() override
    {
        // The pointer is a QPointer, so it is null if the window has already been destroyed, and
        // deleting null does nothing.
        delete form;
        Commands::clear();
        ListWindowFixture::TearDown();
    }
    fFindUser *load()
    {
        // The window is built without the command and without being shown, so the load handler is
        // called by hand.
        form = new fFindUser;
        form->Form_Load();
        return form;
    }
    QPointer<fFindUser> form;
};

TEST_F(fFindUserTest, LoadFillsTheChoicesAndDates)
{
    load();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("查找用户"));
    EXPECT_EQ(form->cboQiYi->count(), 2);
    EXPECT_EQ(form->cboLX->count(), 1);
    EXPECT_EQ(form->cboCalc->count(), 2);
    // The three lower dates start in 1980 and the three upper dates at the fixture's today, so an
    // untouched range covers everything between.
    EXPECT_EQ(form->dtpTimeStart->date(), QDate(1980, 1, 1));
    EXPECT_EQ(form->dtpEnd1->date(), QDate(1980, 1, 1));
    EXPECT_EQ(form->dtpYiShou1->date(), QDate(1980, 1, 1));
    EXPECT_EQ(form->dtpEnd->date(), QDate(2026, 12, 17));
    EXPECT_EQ(form->dtpEnd2->date(), QDate(2026, 12, 17));
    EXPECT_EQ(form->dtpYiShou2->date(), QDate(2026, 12, 17));
    EXPECT_TRUE(form->OptZiLiao->isChecked());
    EXPECT_FALSE(form->cmdView->isEnabled());
    // Loading this window does not count it among the open forms.
    EXPECT_EQ(iOpenForms, 0);

    // Just the panel of the chosen tab is enabled, and the other two are switched off.
    form->TabStrip_Click(2);
    EXPECT_TRUE(form->Panel[2]->isEnabled());
    EXPECT_FALSE(form->Panel[0]->isEnabled());
    EXPECT_FALSE(form->Panel[1]->isEnabled());

    // Activation makes this window's list the current one for code that works through pCurList,
    // and tags it with the name of its listing.
    form->Form_Activate();
    EXPECT_EQ(pCurList, form->Lvw);
    EXPECT_EQ(ListLook::tag(form->Lvw), QStringLiteral("用户查询资料"));
}

// The search window opened on a data file replaced under the workstation: its choice lists cannot be read, and
// the operator is told why once, instead of finding them empty.
TEST_F(fFindUserTest, OpenedOnAReplacedFileItSaysSoOnce)
{
    const QString copy = QFileInfo(path).absolutePath() + QStringLiteral("/copy.dat");
    ASSERT_TRUE(QFile::copy(path, copy));
    // The rename puts another file under the same path while the database is still open. The
    // contents are equal, so what is noticed is the exchange of the file and not different data.
    std::filesystem::rename(copy.toStdString(), path.toStdString());
    load();
    // Several choice lists are filled during loading, yet the failure must be reported once and
    // not for each of them.
    ASSERT_EQ(seams.messages.size(), 1) << seams.prompts().join('\n').toStdString();
    EXPECT_TRUE(seams.messages[0].prompt.contains(QStringLiteral("已被替换、移走或删除")));
    EXPECT_EQ(seams.messages[0].icon, int(Seams::Exclamation));
}

TEST_F(fFindUserTest, FindsTypedTextWithQuotesInItsOwnList)
{
    addRow({ { "编号", "S1" }, { "名称", "O'Brien" }, { "开通日期", QDate(2020, 1, 1) }, { "计费状态", true } });
    addRow({ { "编号", "S2" }, { "名称", "Smith" }, { "开通日期", QDate(2020, 1, 1) }, { "计费状态", false } });
    load();
    form->txtName->setText("O'B");
    form->cmdBeginFind_Click();
    EXPECT_TRUE(seams.messages.isEmpty());
    EXPECT_EQ(column(form->Lvw), QStringList({ "S1" }));
    EXPECT_TRUE(form->cmdView->isEnabled());
    // The typed text is absent from the statement because it is passed separately, which is why
    // the quote in O'B cannot break the search.
    EXPECT_FALSE(form->sFindSql.contains("O'B"));
    EXPECT_TRUE(window.calls.isEmpty());

    // Suspended ones through the billing box; the name box is cleared first.
    form->txtName->clear();
    form->cboCalc->setCurrentIndex(0); // 报停
    form->cmdBeginFind_Click();
    EXPECT_EQ(column(form->Lvw), QStringList({ "S2" }));
    // The column is found by its heading, so the check does not depend on its position. The value
    // -1 means that the heading is missing and fails the check below, which also rules out column
    // 0.
    const int stateColumn = [&] {
        for (int c = 0; c < form->Lvw->columnCount(); ++c)
            if (form->Lvw->headerItem()->text(c) == "计费状态")
                return c;
        return -1;
    }();
    ASSERT_GT(stateColumn, 0);
    EXPECT_EQ(form->Lvw->topLevelItem(0)->text(stateColumn), QStringLiteral("已报停"));
}

TEST_F(fFindUserTest, NothingFoundEmptiesTheList)
{
    addRow({ { "编号", "S1" }, { "名称", "a" }, { "开通日期", QDate(2020, 1, 1) } });
    load();
    // With no criterion filled in, the search lists the row, which shows that the empty result
    // below is due to the name alone.
    form->cmdBeginFind_Click();
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 1);
    form->txtName->setText("zzz");
    form->cmdBeginFind_Click();
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 0);
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].prompt, QStringLiteral("没有找到用户!"));
    EXPECT_EQ(seams.messages[0].icon, int(Seams::Information));
}

TEST_F(fFindUserTest, AThousandRowsStayAndOneMoreGoesToTheListWindow)
{
    // Exactly the limit: all thousand rows stay in the window's own list and the list window is
    // not touched.
    addMany(1000);
    load();
    form->cmdBeginFind_Click();
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 1000);
    EXPECT_TRUE(window.calls.isEmpty());

    window.sTitle = QStringLiteral("欠费用户"); // the title of the listing before
    addMany(1, QStringLiteral("M"));
    form->cmdBeginFind_Click();
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 1000); // the own list keeps what it had
    // The fake records the title it had when doFill was called. The old title in the first entry
    // shows that the rows are filled in before the new title is set.
    EXPECT_EQ(window.calls, QStringList({ "doFill:欠费用户", "setStitle:用户查询", "show" }));
    ASSERT_TRUE(window.rFill);
    EXPECT_EQ(window.rFill->recordCount(), 1001);

    window.calls.clear();
    // Sends the last result to the list window again. The title is already 用户查询 this time, so both
    // entries show it.
    form->cmdView_Click();
    EXPECT_EQ(window.calls, QStringList({ "doFill:用户查询", "setStitle:用户查询", "show" }));
}

// The list has one row for each payment and not one for each subscriber, so S1 with two payments
// appears twice.
TEST_F(fFindUserTest, PaidOptionListsEveryPayment)
{
    addRow({ { "编号", "S1" }, { "名称", "a" }, { "当前余额", 10.0 }, { "计费状态", true } });
    addPayment("R1", "S1", QDate(2026, 12, 1));
    addPayment("R2", "S1", QDate(2026, 12, 17));
    load();
    form->OptYiShouFei->setChecked(true);
    form->cmdBeginFind_Click();
    EXPECT_EQ(column(form->Lvw), QStringList({ "S1", "S1" }));
    EXPECT_EQ(form->Lvw->headerItem()->text(4), QStringLiteral("余额"));
}

TEST_F(fFindUserTest, ClearLeavesLowerBalanceOptionsAndDates)
{
    addRow({ { "编号", "S1" }, { "名称", "a" }, { "开通日期", QDate(2020, 1, 1) } });
    load();
    form->cmdBeginFind_Click();
    // All these boxes get a text, txtYeE1 among them, so that the one left alone by the clearing
    // can be told from those it empties.
    for (QLineEdit *box : { form->txtName, form->txtAnZhuangRenRuan, form->txtDanWei, form->txtIPDiZhi, form->txtDiZhi,
             form->txtDianHua, form->txtShenFenZheng, form->txtYuE2, form->txtYeE1 })
        box->setText("x");
    form->cboQiYi->setCurrentIndex(1);
    form->cboLX->setCurrentIndex(0);
    form->cboCalc->setCurrentIndex(1);
    form->OptQianFei->setChecked(true);
    form->dtpTimeStart->setDate(QDate(2000, 2, 2));
    // Clearing empties the list, the text boxes and the choices, but leaves the lower balance, the
    // chosen option and the dates. A search right after it can therefore still be narrowed by
    // those.
    form->cmdKong_Click();
    EXPECT_EQ(form->Lvw->topLevelItemCount(), 0);
    for (QLineEdit *box : { form->txtName, form->txtAnZhuangRenRuan, form->txtDanWei, form->txtIPDiZhi, form->txtDiZhi,
             form->txtDianHua, form->txtShenFenZheng, form->txtYuE2 })
        EXPECT_TRUE(box->text().isEmpty()) << box->objectName().toStdString();
    for (QComboBox *box : { form->cboQiYi, form->cboLX, form->cboCalc })
        EXPECT_TRUE(box->currentText().isEmpty()) << box->objectName().toStdString();
    EXPECT_EQ(form->txtYeE1->text(), QStringLiteral("x"));
    EXPECT_TRUE(form->OptQianFei->isChecked());
    EXPECT_EQ(form->dtpTimeStart->date(), QDate(2000, 2, 2));
    // The criteria are read from the boxes, so a cleared box also has to be gone from the next
    // search.
    EXPECT_TRUE(form->criteria().name.isEmpty());
}

TEST_F(fFindUserTest, SortAndDetailBox)
{
    addRow({ { "编号", "2" }, { "名称", "b" }, { "开通日期", QDate(2020, 1, 1) } });
    addRow({ { "编号", "1" }, { "名称", "a" }, { "开通日期", QDate(2020, 1, 1) } });
    addRow({ { "编号", "3" }, { "名称", "c" }, { "开通日期", QDate(2020, 1, 1) } });
    load();
    form->cmdBeginFind_Click();
    // The first click on a column sorts downwards and the second upwards. Names and numbers rise
    // together in these rows, so the number column shows the order.
    form->Lvw_ColumnClick(1);
    EXPECT_EQ(column(form->Lvw), QStringList({ "3", "2", "1" }));
    form->Lvw_ColumnClick(1);
    EXPECT_EQ(column(form->Lvw), QStringList({ "1", "2", "3" }));

    // Without a current row the double click does nothing and shows no empty box.
    form->Lvw_DblClick(); // nothing chosen yet
    EXPECT_TRUE(seams.messages.isEmpty());
    // After the upward sort the second row is subscriber 2, whose number becomes the title of the
    // box.
    form->Lvw->setCurrentItem(form->Lvw->topLevelItem(1));
    form->Lvw_DblClick();
    ASSERT_EQ(seams.messages.size(), 1);
    EXPECT_EQ(seams.messages[0].title, QStringLiteral("2"));
    EXPECT_EQ(seams.messages[0].icon, int(Seams::Information));
    EXPECT_TRUE(seams.messages[0].prompt.startsWith(QStringLiteral("\n名称 :  b\n电话 :  \n")))
        << seams.messages[0].prompt.toStdString();
    // The number is in the title, so the text has one line for each remaining column, and each
    // line begins with a line break.
    EXPECT_EQ(seams.messages[0].prompt.count('\n'), form->Lvw->columnCount() - 1);
}

TEST_F(fFindUserTest, HiddenColumnsOfTheLastListingStayHidden)
{
    addRow({ { "编号", "S1" }, { "名称", "a" }, { "电话", "123" }, { "开通日期", QDate(2020, 1, 1) } });
    load();
    // The flags are global and indexed by column. Hiding index 2 removes the phone column, so the
    // unit heading moves up into its place.
    ResetHideField(20);
    bHideField[2] = true; // 电话
    form->cmdBeginFind_Click();
    EXPECT_EQ(form->Lvw->headerItem()->text(1), QStringLiteral("名称"));
    EXPECT_EQ(form->Lvw->headerItem()->text(2), QStringLiteral("单位"));
    // Drops the flags again, since they would hide columns in the searches of later tests.
    ResetHideField(0);
}

TEST_F(fFindUserTest, CommandOpensOneWindow)
{
    installSubscriberListCommands();
    EXPECT_TRUE(Commands::run("fFindUser"));
    form = fFindUser::instance();
    ASSERT_TRUE(form);
    // A second run brings back the window that is already open instead of building another, so the
    // instance stays the same.
    EXPECT_TRUE(Commands::run("fFindUser"));
    EXPECT_EQ(fFindUser::instance(), form.data());
    EXPECT_EQ(iOpenForms, 0);
}

TEST_F(fFindUserTest, TheEmptyListNamesNoColumn)
{
    load();
    // Before the first search the tree still has one column, since a tree widget starts with one.
    // Its heading must be blank and not show a default text.
    ASSERT_EQ(form->Lvw->columnCount(), 1);
    EXPECT_EQ(form->Lvw->headerItem()->text(0), QString());
}

TEST_F(fFindUserTest, TiledWithOtherWindowsTheWindowScrollsToEveryCriterionUnsqueezed)
{
    struct Case
    {
        const char *what;
        QSize band;
    };
    // 水平排列: three windows one above another at 1024 x 768, four at 1920 x 1080.
    const Case cases[] = { { "three at 1024 x 768", QSize(1024, 200) }, { "four at 1920 x 1080", QSize(1920, 235) } };
    installSubscriberListCommands();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QMdiArea area;
        // The area is four bands high, while the window is given the size of one band, as it would
        // have when tiled.
        testsupport::useMdiArea(area, QSize(c.band.width(), c.band.height() * 4));
        ASSERT_TRUE(Commands::run("fFindUser"));
        form = fFindUser::instance();
        ASSERT_TRUE(form);
        testsupport::showFrameNormalAt(form, c.band);
        QApplication::processEvents();
        for (int tab = 0; tab < 3; ++tab) {
            form->TabStrip->setCurrentIndex(tab);
            QApplication::processEvents();
            for (QWidget *part : form->Panel[tab]->findChildren<QWidget *>()) {
                // Just the controls that make up a criterion are checked. The inner parts of combo
                // boxes and date boxes, such as their edit fields, are skipped because their size
                // is set by the box around them.
                if (!(qobject_cast<QLineEdit *>(part) || qobject_cast<QComboBox *>(part)
                        || qobject_cast<QDateEdit *>(part) || qobject_cast<QRadioButton *>(part)
                        || qobject_cast<QLabel *>(part))
                    || qobject_cast<QComboBox *>(part->parentWidget())
                    || qobject_cast<QDateEdit *>(part->parentWidget()))
                    continue;
                EXPECT_TRUE(testsupport::scrollsWholeIntoView(form, part))
                    << tab << " " << part->objectName().toStdString() << " " << part->height() << "/"
                    << part->minimumSizeHint().height();
            }
        }
        for (QWidget *part : std::initializer_list<QWidget *> {
                 form->cmdBeginFind, form->cmdKong, form->cmdView, form->cmdClose, form->Lvw })
            EXPECT_TRUE(testsupport::scrollsWholeIntoView(form, part)) << part->objectName().toStdString();
        // No two labels or boxes of the visible panel overlap.
        QList<QRect> taken;
        for (QWidget *part : form->Panel[2]->findChildren<QWidget *>()) {
            // The loop above ended on the third tab, so its panel is the visible one. Nested
            // widgets are left out, because they always overlap the control that contains them.
            if (!part->isVisible() || part->parentWidget() != form->Panel[2])
                continue;
            // Positions are converted to the window's coordinates so that the rectangles can be
            // compared, and each one is tested against all those taken before it.
            const QRect r(part->mapTo(form, QPoint(0, 0)), part->size());
            for (const QRect &t : taken)
                EXPECT_FALSE(t.intersects(r)) << part->objectName().toStdString();
            taken << r;
        }
        // The order matters: windows are closed, their posted deletions are carried out so that
        // the next case opens a new one, and the commands let go of the area before it is
        // destroyed at the end of the loop body.
        area.closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Commands::setMdiArea(nullptr);
    }
}
