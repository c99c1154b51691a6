/*
 * Drives the main window's menus, its list popup and its toolbar from outside and checks what the
 * user would see or what the list would become. The fixture builds a fresh window for each test;
 * makeList supplies a current list, item finds an action by name, and hover plays the pointer and
 * reads the hint from panel 1. Popup actions work on the one list last handed to
 * modGlobe::SetCurrentList, so a test that needs them makes its list first. Dialogs, printing and
 * export are replaced by hooks, which are global and must be taken down again before the next
 * test.
 */
#include "TestSupport.h"
#include "core/Globals.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListLook.h"
#include "desktop/ListMenus.h"
#include "desktop/ListWindow.h"
#include "desktop/fMain.h"

#include <QAccessible>
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSeams;

// Owns the window and at most one list. The list has no parent, so the fixture deletes it itself;
// a test that deletes it early must null the pointer.
class MenuFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The command table outlives the window, so entries left by an earlier test are dropped
        // before the new window can reach them.
        Commands::clear();
        main = std::make_unique<fMain>();
    }
    void TearDown() override
    {
        // The pickers installed by tests capture locals by reference, and those locals are already
        // gone here, so the pickers go first.
        ListDialogs::setColorPicker({});
        ListDialogs::setFontPicker({});
        // The current-list pointer is dropped before the list it points to, so nothing that runs
        // while the window closes can pick up a dead widget.
        pCurList = nullptr;
        delete list;
        main->bUnload = true;
        main.reset();
        Commands::clear();
    }

    // A list of three columns and two rows, made current with its print title.
    QTreeWidget *makeList(const QString &tag = QStringLiteral("用户资料"))
    {
        // Call it once per test: a second call would overwrite the only pointer to the first list,
        // and TearDown would delete just the newer one.
        list = new QTreeWidget;
        list->setColumnCount(3);
        list->setHeaderLabels({ QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("地址") });
        list->addTopLevelItem(
            new QTreeWidgetItem({ QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("东街") }));
        list->addTopLevelItem(
            new QTreeWidgetItem({ QStringLiteral("2"), QStringLiteral("乙"), QStringLiteral("西街") }));
        // The tag becomes the title that print and preview hand on; the refresh afterwards lets
        // the menu take up the new list.
        modGlobe::SetCurrentList(list, tag);
        main->refreshListMenu();
        return list;
    }

    QAction *item(const char *name) { return main->menuItem(QString::fromLatin1(name)); }

    // Highlights an item as the pointer would and returns what panel 1 then shows.
    QString hover(QAction *a)
    {
        // An action may sit in a toolbar as well as in a menu; the cast passes over whatever is
        // not a menu. Emitting the signal by hand needs no open menu, so it also works while the
        // window is hidden.
        for (QObject *o : a->associatedObjects())
            if (auto *menu = qobject_cast<QMenu *>(o)) {
                emit menu->hovered(a);
                return main->panel(1)->text();
            }
        // This failure does not stop the test; the empty string returned next lets the caller's
        // comparison run on.
        ADD_FAILURE() << a->objectName().toStdString() << " sits in no menu";
        return QString();
    }

    std::unique_ptr<fMain> main;
    // Null until makeList runs. Deleting null does nothing, so tests without a list need no
    // special teardown.
    QTreeWidget *list = nullptr;
};

struct HintCase
{
    const char *item;
    const char *hint;
};

TEST_F(MenuFixture, EveryMenuItemHintsItsHelpTextOrElseItsCaption)
{
    // The texts are compared to the letter, leading blank included, as in the hints of mnuJiBue
    // and mnuLeiXing. A caption used as a hint loses its ampersand: the popup's "网格行 &G" is hinted
    // as "网格行 G".
    const HintCase cases[] = {
        { "mnuCopyFile", "将数据备份起来，以防范数据万一丢掉后可以恢复" },
        { "mnuChangId", "设置各操作人员的登录密码及登录密码修改" },
        { "mnuCZY", "设定操作人员对本系统的操作权限" },
        { "mnuSysOption", "设置系统运行参数" },
        { "mnuQiYi", "对不同的用户群实行分区以方便管理" },
        { "mnuJiBue", " 设定不同级别的专线用户" },
        { "mnuLeiXing", " 设置开户、报停、迁移等各项业务的收费标准" },
        { "mnuNewUser", "专线用户入网开户并设置电视资料,缴交初装费" },
        // Items without help text show their caption as the menu shows it.
        { "mnuExit", "退出系统 E" },
        { "mnuPaiGongDan", "派工(开户,报停,迁移,转户)" },
        { "mnuSFLR", "收费录入(收月租费,业务费) P" },
        { "mnuCompar", "压缩数据" },
        { "mnuLogView", "查看 V" },
        { "mnuWindowCascade", "重叠(C)" },
        { "mnuAbout", "关于Ostrivan A" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(hover(item(c.item)), QString::fromUtf8(c.hint)) << c.item;

    // Closing the menu leaves 就绪.
    emit main->findChild<QMenu *>(QStringLiteral("mnuSystem"))->aboutToHide();
    EXPECT_EQ(main->panel(1)->text(), "就绪");

    // The popup's items hint their captions, "(无效)" while there is no list to act on.
    EXPECT_EQ(hover(item("mnuPopGrid")), "网格行 G (无效)");
    makeList();
    main->refreshListMenu();
    EXPECT_EQ(hover(item("mnuPopGrid")), "网格行 G");
}

// Here real mouse events travel through an open menu, where hover only emits the signal. This
// shows that a disabled item, too, gets its hint when the pointer rests on it.
TEST_F(MenuFixture, ThePointerOnAnOpenMenuHintsEnabledAndDisabledItems)
{
    main->show();
    QMenu *sys = main->findChild<QMenu *>(QStringLiteral("mnuSystem"));
    ASSERT_NE(sys, nullptr);
    item("mnuCZY")->setEnabled(false);
    sys->popup(main->mapToGlobal(QPoint(0, 0)));
    // The item rectangles and mouse events used below need a menu that is really on screen, so the
    // test stops here if it does not appear.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sys));
    const auto pointTo = [&](const char *name) {
        // The position is in the menu's own coordinates, at the middle of the item's row.
        QTest::mouseMove(sys, sys->actionGeometry(item(name)).center());
        return main->panel(1)->text();
    };

    EXPECT_EQ(pointTo("mnuChangId"), "设置各操作人员的登录密码及登录密码修改");
    EXPECT_EQ(pointTo("mnuCZY"), "设定操作人员对本系统的操作权限 (无效)");
    EXPECT_EQ(pointTo("mnuSysOption"), "设置系统运行参数");
    // Back onto the disabled item after an enabled one: the hint follows the pointer.
    EXPECT_EQ(pointTo("mnuCZY"), "设定操作人员对本系统的操作权限 (无效)");
    // Hiding the open menu has to bring panel 1 back to its resting text without any signal sent
    // by hand.
    sys->hide();
    EXPECT_EQ(main->panel(1)->text(), "就绪");
}

TEST_F(MenuFixture, TickedItemsWithPicturesShowACheckMark)
{
    makeList();
    main->show();
    QMenu *menu = main->mnuPopMenu;
    menu->popup(main->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    // Pixels of the check mark's colour drawn in the item's row, as the open menu shows it.
    const auto markPixels = [&](QAction *a) {
        // The repaint is requested first, so the grab shows the tick as it stands now and not as
        // it was at the previous count.
        menu->update();
        const QImage row = menu->grab(menu->actionGeometry(a)).toImage();
        const QColor mark = QColor::fromRgba(fMain::kCheckMarkColor);
        int n = 0;
        for (int y = 0; y < row.height(); ++y)
            for (int x = 0; x < row.width(); ++x) {
                const QColor c = row.pixelColor(x, y);
                // A pixel counts when red, green and blue each differ from the mark's colour by
                // less than 40: differences of 39, 0 and 12 count, 40, 0 and 0 do not. The
                // tolerance takes in the blended edges of the drawn mark.
                n += qAbs(c.red() - mark.red()) < 40 && qAbs(c.green() - mark.green()) < 40
                    && qAbs(c.blue() - mark.blue()) < 40;
            }
        return n;
    };
    for (const char *name : { "mnuPopGrid", "mnuPopFullRow" }) {
        SCOPED_TRACE(name);
        QAction *a = item(name);
        // The unticked count comes first as a baseline: zero shows that the item's own picture
        // holds nothing near the mark's colour, so what is counted after ticking comes from the
        // mark.
        a->setChecked(false);
        const int unticked = markPixels(a);
        a->setChecked(true);
        const int ticked = markPixels(a);
        EXPECT_EQ(unticked, 0);
        // Twelve is a lower bound and not the size of the mark, which leaves room for differences
        // in scaling and smoothing.
        EXPECT_GE(ticked, 12);
        // The picture is still there, behind the mark.
        EXPECT_FALSE(a->icon().pixmap(16, QIcon::Normal, QIcon::Off).isNull());
    }
    menu->hide();
}

TEST_F(MenuFixture, MenuItemsCarryThePicturesOfTheirKeys)
{
    const std::pair<const char *, const char *> withIcon[] = { { "mnuCopyFile", "备份" }, { "mnuCZY", "权限" },
        { "mnuSysOption", "设置" }, { "mnuExit", "退出" }, { "mnuQiYi", "区域" }, { "mnuLeiXing", "类型" },
        { "mnuNewUser", "开户" }, { "mnuUserY", "已交" }, { "mnuPaiGongDan", "派工" }, { "mnuSFLR", "缴费" },
        { "mnuViewSF", "记录" }, { "mnuUserFind", "查看" }, { "mnuJieZhang", "统计" }, { "mnuTopic", "帮助" },
        { "mnuPopGrid", "列表" }, { "mnuPopReport", "列表" }, { "mnuPopIcon", "大图" }, { "mnuPopSmallIcon", "小图" },
        { "mnuPrint", "打印" }, { "mnuPreview", "预览" }, { "mnuPopFullRow", "整行" } };
    // Both ends are tested, the picture stored under the key and the icon on the item. That the
    // two are the same picture is not compared.
    for (const auto &[name, key] : withIcon) {
        EXPECT_FALSE(main->menuIcon(QString::fromUtf8(key)).isNull()) << key;
        EXPECT_FALSE(item(name)->icon().isNull()) << name;
    }
    for (const char *name : { "mnuChangId", "mnuJiBue", "mnuPopList", "mnuOut", "mnuAbout" })
        EXPECT_TRUE(item(name)->icon().isNull()) << name;
}

TEST_F(MenuFixture, WindowMenuHintsAndCommands)
{
    QMenu *sys = main->systemMenu();
    ASSERT_NE(sys, nullptr);
    const std::pair<fMain::SysCommand, const char *> hints[] = { { fMain::SysSize, "改变窗口尺寸" },
        { fMain::SysMove, "移动窗口" }, { fMain::SysMinimize, "最小化窗口" }, { fMain::SysMaximize, "最大化窗口" },
        { fMain::SysClose, "关闭窗口" }, { fMain::SysRestore, "恢复窗口" }, { fMain::SysAbout, "关于此系统" } };
    // Hints of the window menu go to the same panel 1 as those of the menu bar, and closing the
    // menu resets it in the same way.
    for (const auto &[command, text] : hints) {
        emit sys->hovered(main->systemMenuItem(command));
        EXPECT_EQ(main->panel(1)->text(), QString::fromUtf8(text)) << text;
    }
    EXPECT_EQ(main->systemMenuItem(fMain::SysAbout)->text(), "&关于Ostrivan...");
    emit sys->aboutToHide();
    EXPECT_EQ(main->panel(1)->text(), "就绪");

    main->systemMenuItem(fMain::SysSize)->trigger();
    EXPECT_EQ(main->panel(1)->text(), "Clicked Size");
    main->systemMenuItem(fMain::SysMove)->trigger();
    EXPECT_EQ(main->panel(1)->text(), "Clicked on Move the Window");

    // The About item opens the same About box as the help menu.
    int abouts = 0;
    // The command holds a reference to the local counter and stays registered until TearDown
    // clears the table, so nothing may run it after this test body ends.
    Commands::set(QStringLiteral("fAbout"), [&abouts] {
        ++abouts;
        return true;
    });
    main->systemMenuItem(fMain::SysAbout)->trigger();
    item("mnuAbout")->trigger();
    EXPECT_EQ(abouts, 2);
}

TEST_F(MenuFixture, PopupItemsNeedACurrentList)
{
    const char *all[] = { "mnuForcolor", "mnuBackColor", "mnuFont", "mnuPopList", "mnuPopIcon", "mnuPopSmallIcon",
        "mnuPopReport", "mnuPopGrid", "mnuPopSel", "mnuPopFullRow", "mnuMulicSel", "mnuPrint", "mnuPreview", "mnuOut" };
    QStringList captions;
    // Separators are written as "-", so the comparison fixes the grouping of the items as well as
    // their order and captions.
    for (QAction *a : main->mnuPopMenu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions,
        (QStringList { "前景色... &C", "背景色... &B", "字体... &F", "-", "列表 &L", "大图标 &I", "小图标 &S",
            "报表 &R", "-", "网格行 &G", "随意选择 &A", "整行选择 &O", "多行选择 &M", "-", "打印 &P", "预览 &V",
            "输出 &O" }));

    // Whether the items are enabled is worked out when the popup is about to open, so the signal
    // is sent before each look at them.
    emit main->mnuPopMenu->aboutToShow();
    for (const char *name : all)
        EXPECT_FALSE(item(name)->isEnabled()) << name << " without a list";
    // Nothing happens, and nothing breaks, when a handler runs without a list.
    int dialogs = 0;
    // Every way to a dialog, a printout or an export raises the same counter, so a single zero at
    // the end covers them all.
    ListDialogs::setColorPicker([&dialogs](const QColor &c, QWidget *) {
        ++dialogs;
        return c;
    });
    ListDialogs::setFontPicker([&dialogs](const QFont &, QWidget *) {
        ++dialogs;
        return std::optional<QFont>();
    });
    // The first hook serves print and preview, told apart by its bool, and the last serves export;
    // the two between stay empty.
    ListOutput::setHooks({ [&dialogs](bool, QTreeWidget *, const QString &) { ++dialogs; }, {}, {},
        [&dialogs](QTreeWidget *, const QString &) { ++dialogs; } });
    // The handlers are called directly because Qt ignores trigger() on a disabled action, which
    // would leave their own check for a list untested.
    for (auto slot : { &fMain::mnuForcolor_Click, &fMain::mnuBackColor_Click, &fMain::mnuFont_Click,
             &fMain::mnuPopList_Click, &fMain::mnuPopIcon_Click, &fMain::mnuPopSmallIcon_Click,
             &fMain::mnuPopReport_Click, &fMain::mnuPopGrid_Click, &fMain::mnuPopSel_Click, &fMain::mnuPopFullRow_Click,
             &fMain::mnuMulicSel_Click, &fMain::mnuPrint_Click, &fMain::mnuPreview_Click, &fMain::mnuOut_Click })
        (main.get()->*slot)();
    EXPECT_EQ(dialogs, 0);
    // TearDown does not reset the output hooks, and these refer to a local counter, so the test
    // removes them itself.
    ListOutput::setHooks({});

    makeList();
    emit main->mnuPopMenu->aboutToShow();
    for (const char *name : all)
        EXPECT_TRUE(item(name)->isEnabled()) << name;

    // A closed list is no current list.
    delete list;
    // Nulled so that TearDown does not delete the list twice. The program is told nothing of the
    // deletion and has to notice it when the popup opens.
    list = nullptr;
    emit main->mnuPopMenu->aboutToShow();
    EXPECT_FALSE(item("mnuPopGrid")->isEnabled());
    EXPECT_FALSE(item("mnuPrint")->isEnabled());
}

TEST_F(MenuFixture, TogglesSetTheListFromTheMenuTickNotFromTheList)
{
    makeList();
    main->refreshListMenu();
    struct Toggle
    {
        const char *item;
        std::function<bool(const QTreeWidget *)> read;
    };
    // Each item is paired with the reader of its property. mnuPopSel is the odd one: its tick
    // means the selection stays visible, so the reader turns hideSelection round.
    const Toggle toggles[] = {
        { "mnuPopGrid", ListLook::gridLines },
        { "mnuPopFullRow", ListLook::fullRowSelect },
        { "mnuMulicSel", ListLook::multiSelect },
        { "mnuPopSel", [](const QTreeWidget *l) { return !ListLook::hideSelection(l); } },
    };
    for (const auto &t : toggles) {
        QAction *a = item(t.item);
        ASSERT_TRUE(a->isCheckable()) << t.item;
        // The starting tick is taken as found. From off, the first click gives tick on and
        // property on, the second gives property off again; from on, the same runs the other way.
        const bool before = a->isChecked();
        a->trigger();
        EXPECT_EQ(a->isChecked(), !before) << t.item;
        EXPECT_EQ(t.read(list), !before) << t.item;
        a->trigger();
        EXPECT_EQ(t.read(list), before) << t.item;
    }

    // Grid lines are drawn, not only noted.
    list->resize(300, 120);
    // Changing the list directly does not move the menu tick, so the tick is set to off separately
    // before the click that should draw the lines.
    ListLook::setGridLines(list, false);
    const QImage plain = list->grab().toImage();
    item("mnuPopGrid")->setChecked(false);
    item("mnuPopGrid")->trigger();
    ASSERT_TRUE(ListLook::gridLines(list));
    EXPECT_NE(list->grab().toImage(), plain);

    // Another list with grid lines already on: without a refresh the tick still says off, so a click turns them on
    // again (no change); after a refresh it says on, so a click turns them off.
    auto *other = new QTreeWidget(list);
    ListLook::setGridLines(other, true);
    modGlobe::SetCurrentList(other, QStringLiteral("欠费用户"));
    item("mnuPopGrid")->setChecked(false);
    item("mnuPopGrid")->trigger();
    EXPECT_TRUE(ListLook::gridLines(other));
    // The tick is made wrong on purpose: the list has its lines on, and only the sync can bring
    // the tick back to on.
    item("mnuPopGrid")->setChecked(false);
    modGlobe::SyncListMenus();
    EXPECT_TRUE(item("mnuPopGrid")->isChecked());
    item("mnuPopGrid")->trigger();
    EXPECT_FALSE(ListLook::gridLines(other));
}

TEST_F(MenuFixture, SyncReadsEveryToggleOfTheCurrentList)
{
    makeList();
    // The four values are mixed so that a sync setting every tick alike would fail. On, off, on
    // and hidden must give ticks on, off, on and off, the last one reversed because mnuPopSel
    // means "keep the selection visible".
    ListLook::setGridLines(list, true);
    ListLook::setFullRowSelect(list, false);
    ListLook::setMultiSelect(list, true);
    ListLook::setHideSelection(list, true);
    modGlobe::SyncListMenus();
    EXPECT_TRUE(item("mnuPopGrid")->isChecked());
    EXPECT_FALSE(item("mnuPopFullRow")->isChecked());
    EXPECT_TRUE(item("mnuMulicSel")->isChecked());
    EXPECT_FALSE(item("mnuPopSel")->isChecked());
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectItems);
    // A hidden selection takes the background's colour while the list is inactive.
    EXPECT_EQ(list->palette().color(QPalette::Inactive, QPalette::Highlight),
        list->palette().color(QPalette::Inactive, QPalette::Base));
}

TEST_F(MenuFixture, ViewModesKeepTheColumnsOfTheReport)
{
    makeList();
    // Hidden before the first change of view, so the report has a column state of its own that
    // must come through three other views.
    list->setColumnHidden(2, true); // hidden by the column chooser
    ASSERT_EQ(ListLook::view(list), ListLook::Report);
    item("mnuPopIcon")->trigger();
    EXPECT_EQ(ListLook::view(list), ListLook::Icon);
    EXPECT_TRUE(list->header()->isHidden());
    EXPECT_TRUE(list->isColumnHidden(1));
    EXPECT_EQ(list->iconSize(), QSize(32, 32));
    item("mnuPopSmallIcon")->trigger();
    EXPECT_EQ(ListLook::view(list), ListLook::SmallIcon);
    EXPECT_EQ(list->iconSize(), QSize(16, 16));
    // This is the third view in a row without a report between. If each change noted the hidden
    // columns anew, column 1, hidden by the icon view, would be taken for the user's choice and
    // stay hidden in the report.
    item("mnuPopList")->trigger();
    EXPECT_EQ(ListLook::view(list), ListLook::List);
    EXPECT_TRUE(list->header()->isHidden());
    item("mnuPopReport")->trigger();
    EXPECT_EQ(ListLook::view(list), ListLook::Report);
    EXPECT_FALSE(list->header()->isHidden());
    EXPECT_FALSE(list->isColumnHidden(1));
    EXPECT_TRUE(list->isColumnHidden(2)) << "a column the chooser hid stays hidden";
}

TEST_F(MenuFixture, ColoursAndFontFromTheirDialogsAndCancelChangesNothing)
{
    makeList();
    QList<QColor> presets;
    QColor answer = Qt::yellow;
    ListDialogs::setColorPicker([&](const QColor &preset, QWidget *) {
        presets << preset;
        // The colour dialog has no separate sign for cancel: handing back the preset is what
        // leaves the colour as it was.
        return answer.isValid() ? answer : preset; // an invalid answer plays the cancel
    });
    const QColor back = ListLook::backColor(list);
    const QColor fore = ListLook::foreColor(list);

    item("mnuBackColor")->trigger();
    EXPECT_EQ(presets.value(0), back) << "preset to the list's background";
    EXPECT_EQ(ListLook::backColor(list), QColor(Qt::yellow));
    EXPECT_EQ(ListLook::foreColor(list), fore);
    answer = Qt::darkBlue;
    item("mnuForcolor")->trigger();
    EXPECT_EQ(presets.value(1), fore) << "preset to the list's text colour";
    EXPECT_EQ(ListLook::foreColor(list), QColor(Qt::darkBlue));
    answer = QColor();
    item("mnuBackColor")->trigger();
    item("mnuForcolor")->trigger();
    EXPECT_EQ(ListLook::backColor(list), QColor(Qt::yellow));
    EXPECT_EQ(ListLook::foreColor(list), QColor(Qt::darkBlue));

    QFont before = list->font();
    // Strike-out is cleared first, so that finding it absent at the end can be put down to the
    // picked font's strike-out not being taken over.
    before.setStrikeOut(false);
    list->setFont(before);
    QFont presetFont;
    std::optional<QFont> chosen;
    ListDialogs::setFontPicker([&](const QFont &preset, QWidget *) {
        presetFont = preset;
        return chosen;
    });
    // chosen is still empty here, and an empty optional is how the font picker reports a cancel.
    item("mnuFont")->trigger();
    EXPECT_EQ(presetFont, before);
    EXPECT_EQ(list->font(), before) << "a cancelled font dialog changes nothing";

    QFont pick(QStringLiteral("Noto Serif CJK SC"), 14);
    pick.setBold(true);
    pick.setItalic(true);
    pick.setUnderline(true);
    pick.setStrikeOut(true); // not among what the list takes
    chosen = pick;
    item("mnuFont")->trigger();
    EXPECT_EQ(list->font().family(), pick.family());
    EXPECT_TRUE(list->font().bold());
    EXPECT_EQ(list->font().pointSize(), 14);
    EXPECT_TRUE(list->font().italic());
    EXPECT_TRUE(list->font().underline());
    EXPECT_FALSE(list->font().strikeOut());
}

TEST_F(MenuFixture, PrintPreviewAndExportHandTheListWithItsTitle)
{
    struct Seen
    {
        QString what;
        QTreeWidget *list;
        QString title;
    };
    QList<Seen> seen;
    ListOutput::setHooks(
        { [&seen](bool preview, QTreeWidget *l, const QString &title) {
             seen.push_back({ preview ? QStringLiteral("preview") : QStringLiteral("print"), l, title });
         },
            {}, {},
            [&seen](QTreeWidget *l, const QString &title) {
                seen.push_back({ QStringLiteral("export"), l, title });
            } });
    makeList(QStringLiteral("用户资料"));
    item("mnuPreview")->trigger();
    item("mnuPrint")->trigger();
    // Only the tag changes, and the list is not made current again: the title has to be read from
    // the list at the moment of the click.
    ListLook::setTag(list, QStringLiteral("欠费用户"));
    item("mnuPreview")->trigger();
    item("mnuOut")->trigger();
    ASSERT_EQ(seen.size(), 4);
    EXPECT_EQ(seen[0].what, "preview");
    EXPECT_EQ(seen[0].title, "用户资料");
    EXPECT_EQ(seen[0].list, list);
    EXPECT_EQ(seen[1].what, "print");
    EXPECT_EQ(seen[1].title, "用户资料");
    EXPECT_EQ(seen[2].title, "欠费用户");
    EXPECT_EQ(seen[3].what, "export");
    EXPECT_EQ(seen[3].list, list);
    EXPECT_EQ(seen[3].title, "输出资料") << "export always uses this title";

    // A print module that fails past its own error report ends the item quietly.
    ListOutput::setHooks(
        { [](bool, QTreeWidget *, const QString &) { throw std::runtime_error("printer gone"); }, {}, {}, {} });
    EXPECT_NO_THROW(item("mnuPrint")->trigger());
    // Removed by hand, because TearDown leaves output hooks in place and the next test would
    // inherit the throwing one.
    ListOutput::setHooks({});
}

// Screen readers read the toolbar by a Chinese name, not by the name the program knows it by.
TEST_F(MenuFixture, TheToolbarIsNamedInChineseToAccessibilityTools)
{
    // Asks through Qt's accessibility layer, the same way a screen reader would, and not through
    // the widget's own properties.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(main->tbr);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->role(), QAccessible::ToolBar);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("工具栏"));
}

} // namespace
