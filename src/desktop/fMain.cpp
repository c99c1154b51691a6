/*
 * Runs the main window: it builds the menus, toolbar and status bar, takes the user through login
 * and the date checks, and turns clicks into named commands. startUp comes after construction; it
 * opens the data file through the login dialog, sets the menus by the stored start flag, then
 * checks for first use or a new month. Handlers pass their work to runCommand, where a failure
 * becomes false. bEnter, bUnload, m_forceEnd, m_closed and m_ended together decide whether closing
 * asks, backs up or just goes through.
 */
#include "fMain.h"

#include "Commands.h"
#include "DesktopGlobals.h"
#include "Help.h"
#include "KeyLocks.h"
#include "ListLook.h"
#include "ListMenus.h"
#include "ListWindow.h"
#include "MenuHighlight.h"
#include "SeamDialogs.h"
#include "SplashNotices.h"
#include "WaitCursor.h"
#include "core/EraseQuestion.h"
#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/MonthChange.h"
#include "core/Password.h"
#include "core/Paths.h"
#include "core/Seams.h"
#include "core/Settings.h"
#include "core/modGlobe.h"
#include "fEnter.h"
#include "modGlobeForms.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

namespace {

// A guarded pointer: once the window is destroyed, instance() returns null instead of a dangling
// address.
QPointer<fMain> g_instance;

QString plainCaption(QString caption)
{
    // "&&" is a literal ampersand; a single one only marks the access key.
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    // The doubled ampersands must already be replaced here, or both their characters would be
    // removed too: "A && &B" becomes "A & B", and "系统(&S)" becomes "系统(S)".
    caption.remove(QLatin1Char('&'));
    caption.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return caption.trimmed();
}

} // namespace

fMain::fMain(QWidget *parent) : QMainWindow(parent)
{
    g_instance = this;
    setObjectName(QStringLiteral("fMain"));
    // F1 opens the help at the topic of whichever window has the keyboard, modal dialogs included.
    Help::installHelpKey();
    setWindowTitle(QStringLiteral("Ostrivan"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_mdi);
    Commands::setMdiArea(m_mdi);
    Seams::setParentWidget(this);

    // The menus come first, because buildToolbar connects its first button to mnuCZY, which
    // buildMenus creates.
    buildMenus();
    buildToolbar();
    buildStatusBar();
}

fMain::~fMain()
{
    // The shared pointer is cleared only while it still names this window's bar, so a bar set by
    // someone else is not lost. Left alone, it would point at a widget that goes with the window.
    if (pProgressBar == Prb)
        pProgressBar = nullptr;
    // The dialog holds this window as its host, so it is deleted while the window is still whole;
    // left to Qt's parent ownership, it would go only during the destruction of the base class.
    if (m_enter)
        delete m_enter;
}

fMain *fMain::instance()
{
    return g_instance;
}

// The dialog is made at the first request and then reused. This window is both its host, which
// hears of the outcome, and its parent.
fEnter *fMain::loginDialog()
{
    if (!m_enter)
        m_enter = new fEnter(this, this);
    return m_enter;
}

// Called from fEnter::login just before the dialog is accepted. Changing mnuCZY also reaches the
// first toolbar button through the action's changed signal. bEnter marks the session as logged in,
// which startUp and closeEvent test.
void fMain::loggedIn(const QString &name)
{
    if (mnuCZY)
        mnuCZY->setEnabled(name == kAdministrator);
    if (QLabel *p = panel(3))
        p->setText(name);
    bEnter = true;
}

void fMain::loginAbandoned()
{
    // Only the flag is set, so the window is not closed while the login dialog is still running;
    // startUp tests it after the file search and again after the dialog, and does the ending.
    bUnload = true;
}

// Panels are counted from 1 for callers: panel(3) is m_panels[2], the operator's name. An index of
// 0 or beyond the last panel gives null.
QLabel *fMain::panel(int index) const
{
    return index >= 1 && index <= int(m_panels.size()) ? m_panels[index - 1] : nullptr;
}

QAction *fMain::toolButton(int index) const
{
    // Counted from 1 like the panels, matching the numbers that tbr_ButtonClick takes:
    // toolButton(5) is m_buttons[4].
    return index >= 1 && index <= int(m_buttons.size()) ? m_buttons[index - 1] : nullptr;
}

QAction *fMain::menuItem(const QString &controlName) const
{
    return m_items.value(controlName);
}

// ---------------------------------------------------------------------------------------------------------------
// Layout

QAction *fMain::addItem(
    QMenu *menu, const QString &caption, const QString &name, void (fMain::*slot)(), const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    connect(a, &QAction::triggered, this, slot);
    // The name is the key under which menuItem, the hint and icon tables and the toggle handlers
    // find the action again, so a renamed item has to be renamed there as well.
    m_items.insert(name, a);
    return a;
}

void fMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    // An enabled item can be reported by both hovered() and the watcher; that only writes the same
    // hint twice. When the menu closes, the panel goes back to its resting text, so no hint is
    // left standing.
    const auto hookHints = [this](QMenu *m) {
        connect(m, &QMenu::hovered, this, &fMain::showHint);
        WatchMenuHighlight(m, [this](QAction *a) { showHint(a); });
        connect(m, &QMenu::aboutToHide, this, [] { SetStatusText(QStringLiteral("就绪")); });
    };
    const auto topMenu = [&](const QString &caption, const QString &name) {
        QMenu *m = bar->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name);
        hookHints(m);
        return m;
    };

    QMenu *sys = topMenu(QStringLiteral("系统(&S)"), QStringLiteral("mnuSystem"));
    addItem(sys, QStringLiteral("数据备份 &C"), QStringLiteral("mnuCopyFile"), &fMain::mnuCopyFile_Click);
    sys->addSeparator();
    addItem(sys, QStringLiteral("更换口令"), QStringLiteral("mnuChangId"), &fMain::mnuChangId_Click);
    mnuCZY = addItem(sys, QStringLiteral("操作员 &U"), QStringLiteral("mnuCZY"), &fMain::mnuCZY_Click);
    addItem(sys, QStringLiteral("更换操作员 &R"), QStringLiteral("mnuChangeCZY"), &fMain::mnuChangeCZY_Click);
    sys->addSeparator();
    addItem(sys, QStringLiteral("系统设置 &O"), QStringLiteral("mnuSysOption"), &fMain::mnuSysOption_Click);
    addItem(sys, QStringLiteral("打印设置 &S"), QStringLiteral("mnuPrintSetup"), &fMain::mnuPrintSetup_Click);
    sys->addSeparator();
    QMenu *log = sys->addMenu(QStringLiteral("上机日志 &L"));
    log->setObjectName(QStringLiteral("mnuLog"));
    log->menuAction()->setObjectName(QStringLiteral("mnuLog"));
    hookHints(log);
    addItem(log, QStringLiteral("查看 &V"), QStringLiteral("mnuLogView"), &fMain::mnuLogView_Click);
    addItem(log, QStringLiteral("删除 &D"), QStringLiteral("mnuDelet"), &fMain::mnuDelet_Click);
    sys->addSeparator();
    addItem(sys, QStringLiteral("退出系统 &E"), QStringLiteral("mnuExit"), &fMain::mnuExit_Click);

    QMenu *data = topMenu(QStringLiteral("资料(&Z)"), QStringLiteral("mnuZiLiao"));
    addItem(data, QStringLiteral("销售人员 &A"), QStringLiteral("mnuAZRY"), &fMain::mnuAZRY_Click);
    addItem(data, QStringLiteral("用户区域 &Q"), QStringLiteral("mnuQiYi"), &fMain::mnuQiYi_Click);
    data->addSeparator();
    addItem(data, QStringLiteral("用户类型 &J"), QStringLiteral("mnuJiBue"), &fMain::mnuJiBue_Click);
    addItem(data, QStringLiteral("业务费用 &X"), QStringLiteral("mnuLeiXing"), &fMain::mnuLeiXing_Click);

    // This item sits directly on the bar, while addItem needs a menu to add to, so its name,
    // connection and entry in m_items are set by hand.
    mnuStar = bar->addAction(QStringLiteral("启用(&Y)"));
    mnuStar->setObjectName(QStringLiteral("mnuStar"));
    connect(mnuStar, &QAction::triggered, this, &fMain::mnuStar_Click);
    m_items.insert(QStringLiteral("mnuStar"), mnuStar);

    mnuUser = topMenu(QStringLiteral("用户(&U)"), QStringLiteral("mnuUser"));
    addItem(mnuUser, QStringLiteral("开户(登记用户) &N"), QStringLiteral("mnuNewUser"), &fMain::mnuNewUser_Click,
        QKeySequence(Qt::Key_F2));
    addItem(mnuUser, QStringLiteral("派工(开户,报停,迁移,转户)"), QStringLiteral("mnuPaiGongDan"),
        &fMain::mnuPaiGongDan_Click, QKeySequence(Qt::Key_F3));
    addItem(mnuUser, QStringLiteral("所有用户业务 &V"), QStringLiteral("mnuViewUser"), &fMain::mnuViewUser_Click);
    mnuUser->addSeparator();
    addItem(mnuUser, QStringLiteral("计费用户(未报停) &J"), QStringLiteral("mnuNoStop"), &fMain::mnuNoStop_Click);
    addItem(mnuUser, QStringLiteral("未计费用户(报停) &S"), QStringLiteral("mnuStopCalc"), &fMain::mnuStopCalc_Click);
    addItem(mnuUser, QStringLiteral("用户查询 &Q"), QStringLiteral("mnuQueryUser"), &fMain::mnuQueryUser_Click);
    mnuUser->addSeparator();
    addItem(mnuUser, QStringLiteral("已交费用户 &A"), QStringLiteral("mnuUserY"), &fMain::mnuUserY_Click);
    addItem(mnuUser, QStringLiteral("未交费用户 &W"), QStringLiteral("mnuUserW"), &fMain::mnuUserW_Click);
    addItem(mnuUser, QStringLiteral("欠费用户 &T"), QStringLiteral("mnuUserT"), &fMain::mnuUserT_Click);

    mnuSF = topMenu(QStringLiteral("收费(&P)"), QStringLiteral("mnuSF"));
    addItem(mnuSF, QStringLiteral("收费录入(收月租费,业务费) &P"), QStringLiteral("mnuSFLR"), &fMain::mnuSFLR_Click,
        QKeySequence(Qt::Key_F4));
    mnuSF->addSeparator();
    addItem(mnuSF, QStringLiteral("查看每日收费记录 &V"), QStringLiteral("mnuViewSF"), &fMain::mnuViewSF_Click,
        QKeySequence(Qt::Key_F8));
    addItem(mnuSF, QStringLiteral("统计收费记录 &J"), QStringLiteral("mnuJieZhang"), &fMain::mnuJieZhang_Click,
        QKeySequence(Qt::Key_F11));

    QMenu *tools = topMenu(QStringLiteral("工具(&T)"), QStringLiteral("mnuTools"));
    addItem(tools, QStringLiteral("自定义查询 &F"), QStringLiteral("mnuUserFind"), &fMain::mnuUserFind_Click,
        QKeySequence(Qt::Key_F9));
    tools->addSeparator();
    addItem(tools, QStringLiteral("压缩数据"), QStringLiteral("mnuCompar"), &fMain::mnuCompar_Click);
    addItem(tools, QStringLiteral("用户统计 &R"), QStringLiteral("mnuUserTongJI"), &fMain::mnuUserTongJI_Click);

    QMenu *view = topMenu(QStringLiteral("查看(&V)"), QStringLiteral("mnuView"));
    QAction *toolbarItem
        = addItem(view, QStringLiteral("工具栏 &T"), QStringLiteral("mnuToolbar"), &fMain::mnuToolbar_Click);
    // The ticks start on to match the visible bars. setChecked does not emit triggered(), so
    // mnuToolbar_Click and mnuStatus_Click are not run here, before the bars they use have been
    // built.
    toolbarItem->setCheckable(true);
    toolbarItem->setChecked(true);
    QAction *statusItem
        = addItem(view, QStringLiteral("状态栏 &S"), QStringLiteral("mnuStatus"), &fMain::mnuStatus_Click);
    statusItem->setCheckable(true);
    statusItem->setChecked(true);

    QMenu *window = topMenu(QStringLiteral("窗口(&W)"), QStringLiteral("mnuWindow"));
    addItem(window, QStringLiteral("重叠(&C)"), QStringLiteral("mnuWindowCascade"), &fMain::mnuWindowCascade_Click);
    addItem(window, QStringLiteral("水平排列(&H)"), QStringLiteral("mnuWindowTileHorizontal"),
        &fMain::mnuWindowTileHorizontal_Click);
    addItem(window, QStringLiteral("垂直排列(&V)"), QStringLiteral("mnuWindowTileVertical"),
        &fMain::mnuWindowTileVertical_Click);
    addItem(window, QStringLiteral("排列图标(&A)"), QStringLiteral("mnuWindowArrangeIcons"),
        &fMain::mnuWindowArrangeIcons_Click);

    QMenu *help = topMenu(QStringLiteral("帮助(&H)"), QStringLiteral("mnuHelp"));
    addItem(help, QStringLiteral("主题 &T"), QStringLiteral("mnuTopic"), &fMain::mnuTopic_Click);
    addItem(help, QStringLiteral("搜索 &S"), QStringLiteral("mnuHlpSerch"), &fMain::mnuHlpSerch_Click);
    help->addSeparator();
    addItem(help, QStringLiteral("关于Ostrivan &A"), QStringLiteral("mnuAbout"), &fMain::mnuAbout_Click);

    // The list popup menu: shown by the list windows, never reachable from the menu bar.
    mnuPopMenu = new QMenu(this);
    mnuPopMenu->setObjectName(QStringLiteral("mnuPopMenu"));
    hookHints(mnuPopMenu);
    // Must run before the icon table is applied: the table names items of this menu, and a name
    // not yet in m_items is passed over without notice.
    buildListMenu();
    modGlobe::SetListMenu(mnuPopMenu);

    // Hints in the first status panel for the highlighted menu item.
    const QList<std::pair<const char *, QString>> hints {
        { "mnuCopyFile", QStringLiteral("将数据备份起来，以防范数据万一丢掉后可以恢复") },
        { "mnuChangId", QStringLiteral("设置各操作人员的登录密码及登录密码修改") },
        { "mnuCZY", QStringLiteral("设定操作人员对本系统的操作权限") },
        { "mnuSysOption", QStringLiteral("设置系统运行参数") },
        { "mnuQiYi", QStringLiteral("对不同的用户群实行分区以方便管理") },
        { "mnuJiBue", QStringLiteral(" 设定不同级别的专线用户") },
        { "mnuLeiXing", QStringLiteral(" 设置开户、报停、迁移等各项业务的收费标准") },
        { "mnuNewUser", QStringLiteral("专线用户入网开户并设置电视资料,缴交初装费") },
    };
    // Hints are kept by action. An item without an entry, such as mnuExit, falls back to its own
    // caption in hintFor.
    for (const auto &[name, text] : hints)
        if (QAction *a = m_items.value(QString::fromLatin1(name)))
            m_hints.insert(a, text);

    // Fills m_icons, from which menuIcon serves the loop below; in the other order the items would
    // get empty icons.
    buildIcons();
    const QList<std::pair<const char *, const char *>> icons {
        { "mnuCopyFile", "备份" },
        { "mnuCZY", "权限" },
        { "mnuSysOption", "设置" },
        { "mnuExit", "退出" },
        { "mnuQiYi", "区域" },
        { "mnuLeiXing", "类型" },
        { "mnuNewUser", "开户" },
        { "mnuUserY", "已交" },
        { "mnuPaiGongDan", "派工" },
        { "mnuSFLR", "缴费" },
        { "mnuViewSF", "记录" },
        { "mnuUserFind", "查看" },
        { "mnuJieZhang", "统计" },
        { "mnuTopic", "帮助" },
        { "mnuPopGrid", "列表" },
        { "mnuPopReport", "列表" },
        { "mnuPopIcon", "大图" },
        { "mnuPopSmallIcon", "小图" },
        { "mnuPrint", "打印" },
        { "mnuPreview", "预览" },
        { "mnuPopFullRow", "整行" },
    };
    for (const auto &[name, key] : icons)
        if (QAction *a = m_items.value(QString::fromLatin1(name)))
            a->setIcon(menuIcon(QString::fromUtf8(key)));
    // A ticked item with a picture would show its tick only as a faint frame around the picture.
    for (QAction *a : std::as_const(m_items))
        if (a->isCheckable() && !a->icon().isNull())
            a->setIcon(withCheckMark(a->icon()));

    buildSystemMenu();
}

// Gives the picture separate unticked and ticked versions in three sizes, and Qt picks one by the
// item's state. Among the checkable items only mnuPopGrid and mnuPopFullRow have a picture and
// come through here; the others keep the ordinary tick.
QIcon fMain::withCheckMark(const QIcon &picture)
{
    QIcon icon;
    for (const int side : { 16, 24, 32 }) {
        const QPixmap plain = picture.pixmap(side, side);
        icon.addPixmap(plain, QIcon::Normal, QIcon::Off);
        icon.addPixmap(picture.pixmap(side, side, QIcon::Disabled), QIcon::Disabled, QIcon::Off);

        // Ticked: the picture faded behind a bold check mark outlined in white.
        QPixmap ticked(plain.size());
        // With the same pixel ratio as the source, drawing is in logical units: 32 device pixels
        // at ratio 2 measure 16 units, so the tick keeps its proportions on a dense screen.
        ticked.setDevicePixelRatio(plain.devicePixelRatio());
        ticked.fill(Qt::transparent);
        QPainter p(&ticked);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(0.35);
        p.drawPixmap(0, 0, plain);
        p.setOpacity(1.0);
        // The tick is laid out on a grid of 16 units. A picture 24 units wide gives s = 1.5, which
        // moves the first point from (2.5, 8.5) to (3.75, 12.75).
        const qreal s = plain.deviceIndependentSize().width() / 16.0; // a picture may come smaller than asked
        const QPolygonF tick { QPointF(2.5 * s, 8.5 * s), QPointF(6.5 * s, 12.5 * s), QPointF(13.5 * s, 3.5 * s) };
        // The white stroke is drawn first and 2 units wider than the coloured one, so a rim of 1
        // unit shows on each side and keeps the mark readable over the picture.
        p.setPen(QPen(Qt::white, 4.5 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(tick);
        p.setPen(QPen(QColor::fromRgba(kCheckMarkColor), 2.5 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(tick);
        p.end();
        icon.addPixmap(ticked, QIcon::Normal, QIcon::On);
        icon.addPixmap(ticked, QIcon::Active, QIcon::On);
        icon.addPixmap(ticked, QIcon::Selected, QIcon::On);
    }
    return icon;
}

// The text comes from m_hints, else from the caption without its access-key marks, and a disabled
// item gets a suffix. mnuLogView has no entry, so it gives "查看 V", or "查看 V (无效)" while disabled.
// Null and separators give an empty string.
QString fMain::hintFor(QAction *action) const
{
    if (!action || action->isSeparator())
        return QString();
    QString text = m_hints.value(action);
    if (text.isEmpty())
        text = plainCaption(action->text());
    if (!action->isEnabled())
        text += QStringLiteral(" (无效)");
    return text;
}

void fMain::showHint(QAction *action)
{
    // Passing over a separator leaves the previous hint in place instead of blanking the panel.
    if (!action || action->isSeparator())
        return;
    SetStatusText(hintFor(action));
}

void fMain::buildListMenu()
{
    QMenu *m = mnuPopMenu;
    addItem(m, QStringLiteral("前景色... &C"), QStringLiteral("mnuForcolor"), &fMain::mnuForcolor_Click);
    addItem(m, QStringLiteral("背景色... &B"), QStringLiteral("mnuBackColor"), &fMain::mnuBackColor_Click);
    addItem(m, QStringLiteral("字体... &F"), QStringLiteral("mnuFont"), &fMain::mnuFont_Click);
    m->addSeparator();
    addItem(m, QStringLiteral("列表 &L"), QStringLiteral("mnuPopList"), &fMain::mnuPopList_Click);
    addItem(m, QStringLiteral("大图标 &I"), QStringLiteral("mnuPopIcon"), &fMain::mnuPopIcon_Click);
    addItem(m, QStringLiteral("小图标 &S"), QStringLiteral("mnuPopSmallIcon"), &fMain::mnuPopSmallIcon_Click);
    addItem(m, QStringLiteral("报表 &R"), QStringLiteral("mnuPopReport"), &fMain::mnuPopReport_Click);
    m->addSeparator();
    // The ticks belong to the menu: a click flips it, and the list follows the tick.
    addItem(m, QStringLiteral("网格行 &G"), QStringLiteral("mnuPopGrid"), &fMain::mnuPopGrid_Click)->setCheckable(true);
    addItem(m, QStringLiteral("随意选择 &A"), QStringLiteral("mnuPopSel"), &fMain::mnuPopSel_Click)->setCheckable(true);
    addItem(m, QStringLiteral("整行选择 &O"), QStringLiteral("mnuPopFullRow"), &fMain::mnuPopFullRow_Click)
        ->setCheckable(true);
    addItem(m, QStringLiteral("多行选择 &M"), QStringLiteral("mnuMulicSel"), &fMain::mnuMulicSel_Click)
        ->setCheckable(true);
    m->addSeparator();
    addItem(m, QStringLiteral("打印 &P"), QStringLiteral("mnuPrint"), &fMain::mnuPrint_Click);
    addItem(m, QStringLiteral("预览 &V"), QStringLiteral("mnuPreview"), &fMain::mnuPreview_Click);
    addItem(m, QStringLiteral("输出 &O"), QStringLiteral("mnuOut"), &fMain::mnuOut_Click);
    // The current list can change between two openings, so the state is worked out at each one.
    // The direct call below sets it for the time before the first opening.
    connect(m, &QMenu::aboutToShow, this, &fMain::refreshListMenu);
    refreshListMenu();
}

void fMain::refreshListMenu()
{
    // These items act on the current list, so without one they are all disabled. Only the enabled
    // state changes here; the ticks stay as they are.
    const bool hasList = !pCurList.isNull();
    for (QAction *a : mnuPopMenu->actions())
        if (!a->isSeparator())
            a->setEnabled(hasList);
}

namespace {

// A 16 x 16 picture for a key that has no fitting standard one: its first character on a coloured tile.
QIcon drawnIcon(const QString &glyph, const QColor &tile)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    // Starting at 0.5 and 15 wide, the tile ends at 15.5, so its smoothed edge lies inside the
    // 16-pixel picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setPixelSize(12);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, glyph);
    p.end();
    return QIcon(pm);
}

} // namespace

// Fills m_icons under the keys that the icon table in buildMenus uses. Both tables hold the keys
// as UTF-8 bytes and convert them with fromUtf8, so a key has to be spelt alike in both to be
// found.
void fMain::buildIcons()
{
    const QList<std::pair<const char *, QStyle::StandardPixmap>> standard {
        { "备份", QStyle::SP_DialogSaveButton },
        { "预览", QStyle::SP_FileDialogContentsView },
        { "查看", QStyle::SP_FileDialogInfoView },
        { "已交", QStyle::SP_DialogYesButton },
        { "列表", QStyle::SP_FileDialogListView },
        { "记录", QStyle::SP_FileDialogDetailedView },
        { "退出", QStyle::SP_DialogCloseButton },
        { "帮助", QStyle::SP_DialogHelpButton },
        { "开户", QStyle::SP_FileIcon },
        { "缴费", QStyle::SP_DialogApplyButton },
    };
    for (const auto &[key, pixmap] : standard)
        m_icons.insert(QString::fromUtf8(key), style()->standardIcon(pixmap));
    const QList<std::pair<const char *, QColor>> drawn {
        { "权限", QColor(0x2e, 0x5e, 0xaa) },
        { "统计", QColor(0x1f, 0x7a, 0x4d) },
        { "整行", QColor(0x6a, 0x4c, 0x93) },
        { "区域", QColor(0xb3, 0x6b, 0x00) },
        { "类型", QColor(0x8c, 0x2d, 0x2d) },
        { "打印", QColor(0x44, 0x44, 0x44) },
        { "小图", QColor(0x2f, 0x6f, 0x8f) },
        { "大图", QColor(0x2f, 0x6f, 0x8f) },
        { "派工", QColor(0xa0, 0x52, 0x2d) },
        { "设置", QColor(0x55, 0x6b, 0x2f) },
    };
    for (const auto &[key, tile] : drawn) {
        const QString k = QString::fromUtf8(key);
        // Only the first character goes on the tile. "小图" and "大图" share a colour, yet their tiles
        // differ by "小" and "大"; two keys with the same first character would need different
        // colours.
        m_icons.insert(k, drawnIcon(k.left(1), tile));
    }
}

// An unknown key gives an empty icon, so the item simply shows no picture.
QIcon fMain::menuIcon(const QString &key) const
{
    return m_icons.value(key);
}

void fMain::buildSystemMenu()
{
    // The platform draws no window menu here, so the window keeps its own, opened with Alt+Space.
    m_sysMenu = new QMenu(this);
    m_sysMenu->setObjectName(QStringLiteral("SystemMenu"));
    const QList<std::pair<SysCommand, QString>> items {
        { SysRestore, QStringLiteral("还原(&R)") },
        { SysMove, QStringLiteral("移动(&M)") },
        { SysSize, QStringLiteral("大小(&S)") },
        { SysMinimize, QStringLiteral("最小化(&N)") },
        { SysMaximize, QStringLiteral("最大化(&X)") },
        { SysClose, QStringLiteral("关闭(&C)") },
        { SysAbout, QStringLiteral("&关于Ostrivan...") },
    };
    for (const auto &[command, caption] : items) {
        // A separator goes in front of these two commands, which makes three groups: restore, move
        // and size; then minimise, maximise and close; then About.
        if (command == SysAbout || command == SysMinimize)
            m_sysMenu->addSeparator();
        QAction *a = m_sysMenu->addAction(caption);
        // The command number travels in the action's data, where both system menu handlers read
        // it, so the captions can change freely.
        a->setData(int(command));
        m_sysItems.insert(int(command), a);
    }
    connect(m_sysMenu, &QMenu::hovered, this, &fMain::systemMenuHovered);
    connect(m_sysMenu, &QMenu::triggered, this, &fMain::systemMenuTriggered);
    connect(m_sysMenu, &QMenu::aboutToHide, this, [] { SetStatusText(QStringLiteral("就绪")); });
    auto *open = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(open, &QShortcut::activated, this, [this] { m_sysMenu->popup(mapToGlobal(QPoint(0, 0))); });
}

QAction *fMain::systemMenuItem(SysCommand command) const
{
    return m_sysItems.value(int(command));
}

void fMain::systemMenuHovered(QAction *action)
{
    static const QHash<int, QString> texts {
        { SysSize, QStringLiteral("改变窗口尺寸") },
        { SysMove, QStringLiteral("移动窗口") },
        { SysMinimize, QStringLiteral("最小化窗口") },
        { SysMaximize, QStringLiteral("最大化窗口") },
        { SysClose, QStringLiteral("关闭窗口") },
        { SysRestore, QStringLiteral("恢复窗口") },
        { SysAbout, QStringLiteral("关于此系统") },
    };
    if (action && !action->isSeparator())
        SetStatusText(texts.value(action->data().toInt()));
}

void fMain::systemMenuTriggered(QAction *action)
{
    if (!action)
        return;
    switch (action->data().toInt()) {
    case SysSize:
        SetStatusText(QStringLiteral("Clicked Size"));
        break;
    case SysMove:
        SetStatusText(QStringLiteral("Clicked on Move the Window"));
        break;
    case SysMinimize:
        SetStatusText(QStringLiteral("Clicked on Minimise the window"));
        showMinimized();
        break;
    case SysMaximize:
        SetStatusText(QStringLiteral("Clicked on Maximise the window"));
        showMaximized();
        break;
    case SysClose:
        SetStatusText(QStringLiteral("Clicked Close"));
        // Goes through closeEvent, so the exit question, the closing of child windows and the exit
        // backup apply here as they do for mnuExit_Click.
        close();
        break;
    case SysRestore:
        SetStatusText(QStringLiteral("Clicked Restore"));
        showNormal();
        break;
    case SysAbout:
        mnuAbout_Click();
        break;
    default:
        break;
    }
}

void fMain::buildToolbar()
{
    tbr = addToolBar(QStringLiteral("工具栏"));
    tbr->setObjectName(QStringLiteral("tbr"));
    tbr->setMovable(false);
    tbr->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button
    {
        QString caption;
        QString tip;
        QStyle::StandardPixmap picture;
    };
    // The position in this table is the button's meaning: entry i becomes button i + 1, which
    // tbr_ButtonClick switches on. The fifth entry, "开户", is button 5 and ends in
    // mnuNewUser_Click. Moving an entry means changing that switch, and also the uses of
    // m_buttons[0] and m_buttons[4].
    const std::array<Button, 12> buttons { {
        { QStringLiteral("授权"), QStringLiteral("操作员授权"), QStyle::SP_FileDialogDetailedView },
        { QStringLiteral("交接班"), QStringLiteral("更换操作员"), QStyle::SP_BrowserReload },
        { QStringLiteral("备份"), QStringLiteral("备份系统数据"), QStyle::SP_DialogSaveButton },
        { QStringLiteral("设置"), QStringLiteral("系统参数设置"), QStyle::SP_FileDialogContentsView },
        { QStringLiteral("开户"), QStringLiteral("登记有线用户"), QStyle::SP_FileIcon },
        { QStringLiteral("用户"), QStringLiteral("查看所有已登记的有线用户"), QStyle::SP_DirIcon },
        { QStringLiteral("欠费户"), QStringLiteral("查看欠费有线用户"), QStyle::SP_MessageBoxWarning },
        { QStringLiteral("未交户"), QStringLiteral("查看未交费有线用户"), QStyle::SP_MessageBoxQuestion },
        { QStringLiteral("已交户"), QStringLiteral("查看已交费有线用户"), QStyle::SP_DialogYesButton },
        { QStringLiteral("查询"), QStringLiteral("自定义查找"), QStyle::SP_FileDialogContentsView },
        { QStringLiteral("收费"), QStringLiteral("有线用户收费"), QStyle::SP_DialogApplyButton },
        { QStringLiteral("记录"), QStringLiteral("查看收费记录"), QStyle::SP_FileDialogListView },
    } };
    for (int i = 0; i < int(buttons.size()); ++i) {
        QAction *a = tbr->addAction(style()->standardIcon(buttons[i].picture), buttons[i].caption);
        a->setToolTip(buttons[i].tip);
        a->setObjectName(QStringLiteral("tbrButton%1").arg(i + 1));
        // The number is captured by value, so each button keeps its own after the loop has ended.
        const int index = i + 1;
        connect(a, &QAction::triggered, this, [this, index] { tbr_ButtonClick(index); });
        m_buttons[i] = a;
    }
    // Button 1 follows the administrator-only state of 操作员 &U.
    connect(mnuCZY, &QAction::changed, this, [this] { m_buttons[0]->setEnabled(mnuCZY->isEnabled()); });
}

void fMain::buildStatusBar()
{
    Pic = statusBar();
    Pic->setObjectName(QStringLiteral("Pic"));
    Pic->setSizeGripEnabled(false);
    // One text per panel, in the order the other methods rely on: status text, label, operator,
    // date, time, caps lock, num lock. loggedIn, tickClock and showKeyLocks write to these places
    // by number.
    const QStringList texts { QStringLiteral("就绪"), QStringLiteral("当前操作员:"), QString(), QString(), QString(),
        QString(), QString() };
    for (int i = 0; i < int(m_panels.size()); ++i) {
        auto *label = new QLabel(texts[i], Pic);
        label->setObjectName(QStringLiteral("StatusBAR_Panel%1").arg(i + 1));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        m_panels[i] = label;
    }
    // The stretch factor lets the status text take the spare width, with the hidden progress bar
    // next to it. The other panels are added as permanent widgets and so stay at the right end.
    Pic->addWidget(m_panels[0], 1);
    Prb = new QProgressBar(Pic);
    Prb->setObjectName(QStringLiteral("Prb"));
    Prb->setRange(0, 100);
    Prb->setMaximumWidth(240);
    Prb->setTextVisible(false);
    Prb->hide();
    Pic->addWidget(Prb);
    // The lock panels are as wide as their texts even while empty, so the date and time keep their place when a
    // lock key is pressed.
    for (const auto &[index, text] : { std::pair { 5, "CAPS" }, std::pair { 6, "NUM" } }) {
        QLabel *label = m_panels[index];
        label->setText(QString::fromLatin1(text));
        // The width is measured while the sample text is still set; after clear() the size hint
        // would be that of an empty label.
        label->setMinimumWidth(label->sizeHint().width());
        label->clear();
    }
    for (int i = 1; i < int(m_panels.size()); ++i)
        Pic->addPermanentWidget(m_panels[i]);
    // Shared pointers through which code that does not know this window reaches the bar and the
    // status text. The destructor takes pProgressBar back.
    pProgressBar = Prb;
    pStatusPanel = m_panels[0];

    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &fMain::tickClock);
    m_clock->start();
    KeyLocks::watchLockKeys(this, [this] { showKeyLocks(); });
    // Both are called once directly, or the lock panels would stay empty until a key changed, and
    // the date and time until the timer's first tick a second later.
    showKeyLocks();
    tickClock();
}

void fMain::tickClock()
{
    // One reading serves both panels. Two readings around midnight could put yesterday's date
    // beside 00:00:00.
    const QDateTime now = Seams::now();
    m_panels[3]->setText(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    m_panels[4]->setText(now.time().toString(QStringLiteral("HH:mm:ss")));
    // A lock key pressed while another program had the keyboard shows here within the second.
    showKeyLocks();
}

void fMain::showKeyLocks()
{
    const KeyLocks::State state = KeyLocks::read();
    m_panels[5]->setText(KeyLocks::capsText(state));
    m_panels[6]->setText(KeyLocks::numText(state));
}

// ---------------------------------------------------------------------------------------------------------------
// Start-up

bool fMain::startUp()
{
    try {
        bPageSetup = true;
        setWindowTitle(GetSetting(QStringLiteral("System"), QStringLiteral("Title"), QStringLiteral("Ostrivan")));
        showMaximized();

        // doLoadDATA runs before the dialog is shown and may put up its own questions. The splash
        // is closed once more afterwards, since a file that opens at the first try raises no
        // question that would have closed it.
        fEnter *login = loginDialog();
        login->doLoadDATA();
        CloseSplash();
        if (bUnload) {
            endProgram();
            return false;
        }

        login->exec();
        // Closing the login by its title bar rejects it without calling loginAbandoned, so bUnload
        // alone would miss that case; bEnter, still false, catches it.
        if (bUnload || !bEnter) {
            endProgram();
            return false;
        }

        // A missing settings recordset counts as not started, which shows the mnuStar item and
        // hides the user and payment menus.
        applyStartedState(rSystem && rSystem->value(QStringLiteral("Star")).toBool());
        pStatusPanel = m_panels[0];

        // Asks only whether the subscriber table has a row at all: with none, the scalar is null.
        // An empty table leads to the date confirmation for first use, a filled one to the month
        // check.
        const bool noSubscriber = dbData->scalar(QStringLiteral("SELECT 1 FROM 用户资料 LIMIT 1")).isNull();
        if (noSubscriber)
            return firstUseStamp();
        return monthChangeCheck();
    } catch (...) {
        // A failure of the load ends it quietly; the window stays as far as it came.
        return !m_ended;
    }
}

// When the system is already started, the fifth button keeps the caption from buildToolbar. Before
// that it is renamed for entering the initial subscribers, and mnuStar_Click puts the caption back
// later.
void fMain::applyStartedState(bool started)
{
    showStartedMenus(started);
    if (!started) {
        m_buttons[4]->setText(QStringLiteral("初始化"));
        m_buttons[4]->setToolTip(QStringLiteral("初始化用户资料,即录入用户的资料，录完后点启用"));
    }
}

void fMain::showStartedMenus(bool started)
{
    bStar = started;
    mnuStar->setVisible(!started);
    // A menu is hidden through its entry on the bar, the menu action; setVisible on the menu
    // itself would act on the popup. These two menus and mnuStar are shown by turns: one state
    // shows the menus, the other the item.
    mnuUser->menuAction()->setVisible(started);
    mnuSF->menuAction()->setVisible(started);
}

// Returns whether start-up may go on. Only a refused date ends the program; a failure to store the
// month and date is reported and start-up continues.
bool fMain::firstUseStamp()
{
    const QDate today = Seams::today();
    const int answer
        = Seams::MsgBox(QStringLiteral("请确认今天日期是：") + today.toString(QStringLiteral("yyyy年MM月dd日"))
                + QStringLiteral(" 如果不是，请设置正确的时间！(如果录入了用户资料，将不可人为非法更改时间！ )"),
            Seams::YesNo, Seams::Question);
    if (answer != Seams::Yes) {
        // Ends at once: no exit question and no exit backup.
        m_forceEnd = true;
        endProgram();
        return false;
    }
    try {
        // edit() opens a change on the shared settings row, and update() writes the month and the
        // date in one go, both taken from the day the operator has just confirmed.
        rSystem->edit();
        rSystem->setValue(QStringLiteral("Month"), MonthChange::yymm(today));
        rSystem->setValue(QStringLiteral("Date"), today);
        rSystem->update();
    } catch (...) {
        // The change may have failed between edit() and update(). It is dropped before the error
        // is shown, so the shared recordset is not left in the middle of an edit.
        modGlobe::CancelPendingEdit(rSystem.get());
        modGlobe::ReportError();
    }
    return true;
}

// Returns whether start-up may go on. An unreadable month is reported and treated as no reason to
// stop; otherwise MonthChange::decide chooses between carrying on, ending the program and running
// the deduction.
bool fMain::monthChangeCheck()
{
    int month = 0;
    try {
        month = rSystem->value(QStringLiteral("Month")).toInt();
    } catch (...) {
        modGlobe::ReportError();
        return true;
    }
    // One reading of the clock for the checks, the question and the deduction: the month the operator agrees to is
    // the month deducted and stored, also when the answer comes after midnight at the end of the month.
    const QDate today = Seams::today();
    switch (MonthChange::decide(month, today)) {
    case MonthChange::Outcome::Nothing:
    case MonthChange::Outcome::GoOn:
        return true;
    case MonthChange::Outcome::End:
        endProgram();
        return false;
    case MonthChange::Outcome::Deduct: {
        // The hourglass belongs to this block and is taken back when the block is left, before the
        // result is worked out below.
        WaitCursor wait;
        const MonthChange::AskedDay asked(today);
        // The command's own result is not used. What counts is whether the window was closed while
        // it ran, and m_closed tells that.
        runCommand(QStringLiteral("fCalc.Calc"));
        break;
    }
    }
    // An aborted deduction closes the window with its usual steps; the operator may have chosen to stay.
    return !m_closed;
}

// Ends the program whatever the operator answers. The first close goes the usual way and can be
// refused; the second sets m_forceEnd, which skips the questions. closeEvent normally announces
// the end, and m_ended keeps programEnded from being emitted twice.
void fMain::endProgram()
{
    if (!m_closed)
        close();
    if (!m_closed) {
        // The operator kept the window, but the program ends anyway.
        m_forceEnd = true;
        close();
    }
    if (!m_ended) {
        m_ended = true;
        emit programEnded();
    }
}

void fMain::closeEvent(QCloseEvent *event)
{
    // A window that has already gone through its closing is accepted at once, so a repeated close
    // brings no second question, backup or signal.
    if (m_closed) {
        event->accept();
        return;
    }
    if (!m_forceEnd) {
        // Only a logged-in operator who has not given up is asked. After an abandoned login the
        // condition is false before the question is reached, and closing goes on.
        if (bEnter && !bUnload
            && Seams::MsgBox(QStringLiteral("真的要退出系统吗?"), Seams::YesNo, Seams::Question) != Seams::Yes) {
            event->ignore();
            return;
        }
        // A child window with an unfinished record keeps the program open.
        m_mdi->closeAllSubWindows();
        // A child that refused its close event is still in the list, and one such child is enough
        // to keep the window open. A forced end does not come here.
        if (!m_mdi->subWindowList().isEmpty()) {
            event->ignore();
            return;
        }
    }
    try {
        // The data file is closed before the exit backup is run. A failure to close it is passed
        // over, so that it cannot keep the window open.
        CloseDataFile();
    } catch (...) {
    }
    // Without a login, or at a forced end such as a refused date at first use, there is no exit
    // backup. From here on the closing is no longer refused.
    if (bEnter && !m_forceEnd)
        runCommand(QStringLiteral("sBeiFen.ExitBackup"));
    m_closed = true;
    // Closing a window does not by itself stop its timer, and tickClock would go on writing to the
    // panels.
    m_clock->stop();
    event->accept();
    if (!m_ended) {
        m_ended = true;
        emit programEnded();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Commands

void fMain::tbr_ButtonClick(int index)
{
    // The buttons call the menu handlers themselves, so rights checks, questions and log rows are
    // the same whichever way a command is reached.
    switch (index) {
    case 1:
        // The button is disabled together with mnuCZY, but this method can also be called with the
        // number directly; the test makes such a call respect the administrator-only state.
        if (mnuCZY->isEnabled())
            mnuCZY_Click();
        break;
    case 2:
        mnuChangeCZY_Click();
        break;
    case 3:
        mnuCopyFile_Click();
        break;
    case 4:
        mnuSysOption_Click();
        break;
    case 5:
        mnuNewUser_Click();
        break;
    case 6:
        mnuViewUser_Click();
        break;
    case 7:
        mnuUserT_Click();
        break;
    case 8:
        mnuUserW_Click();
        break;
    case 9:
        mnuUserY_Click();
        break;
    case 10:
        mnuQueryUser_Click();
        break;
    case 11:
        mnuSFLR_Click();
        break;
    case 12:
        mnuViewSF_Click();
        break;
    default:
        break;
    }
}

void fMain::mnuCopyFile_Click()
{
    if (!modGlobe::CheckRight(QStringLiteral("系统设置")))
        return;
    bBackUp = true;
    runCommand(QStringLiteral("sBeiFen"));
}

void fMain::mnuChangId_Click()
{
    QString answer;
    // The loop is left for the storing step only when two non-empty entries match. An empty or
    // differing entry leads to the question, and any answer but Yes returns with the password
    // unchanged.
    for (;;) {
        // The new password is a secret: it is typed hidden, so it is typed twice, lest a slip lock the operator out.
        answer = Seams::InputBox(QStringLiteral("请输入新口令:"), QString(), QString(), nullptr, true);
        QString question = QStringLiteral("口令为空,没有改变口令，重输吗?");
        if (!answer.isEmpty()) {
            const QString again
                = Seams::InputBox(QStringLiteral("请再次输入新口令:"), QString(), QString(), nullptr, true);
            if (again == answer)
                break;
            question = QStringLiteral("两次输入的口令不一致,没有改变口令，重输吗?");
        }
        if (Seams::MsgBox(question, Seams::YesNo, Seams::Question) != Seams::Yes)
            return;
    }
    const QString deleted = QStringLiteral("该操作员已被删除!");
    try {
        // The logged-in operator's own row, wherever the standing recordset was left; another workstation may have
        // deleted it meanwhile.
        if (!ModSql::UpdateOperator(sOperator, QStringLiteral("PWD"), storedPassword(answer))) {
            // No row was updated, because the operator is no longer in the table; nothing has been
            // stored.
            Seams::MsgBox(deleted, Seams::OkOnly, Seams::Critical);
            return;
        }
    } catch (const engine::EngineError &e) {
        modGlobe::CancelPendingEdit(rSysUser.get());
        // The row can also vanish while it is being written, which arrives as an engine error. It
        // gets the same message as a row missing from the start, and other engine errors are
        // reported as they are.
        if (ModSql::OperatorRowGone(e))
            Seams::MsgBox(deleted, Seams::OkOnly, Seams::Critical);
        else
            modGlobe::ReportError(e);
        return;
    } catch (...) {
        modGlobe::CancelPendingEdit(rSysUser.get());
        modGlobe::ReportError();
        return;
    }
    Seams::MsgBox(QStringLiteral("成功改变口令!"), Seams::OkOnly, Seams::Information);
}

void fMain::mnuCZY_Click()
{
    if (!modGlobe::CheckRight(QStringLiteral("系统设置")))
        return;
    // The command tests for the administrator once more in showOperators. Its result is not used,
    // so the log row below is written however the dialog ended.
    runCommand(QStringLiteral("fSysUser"));
    modGlobe::WriteLog(QStringLiteral("操作员授权"));
}

void fMain::mnuChangeCZY_Click()
{
    // Refused while any form is counted as open, so windows opened under one operator's rights do
    // not stay on the screen for the next one.
    if (iOpenForms != 0) {
        Seams::MsgBox(QStringLiteral("必须关闭所有窗口才能更换操作员!"), Seams::OkOnly, Seams::Exclamation);
        return;
    }
    runCommand(QStringLiteral("sCngCZY"));
}

void fMain::mnuSysOption_Click()
{
    if (!modGlobe::CheckRight(QStringLiteral("系统设置")))
        return;
    runCommand(QStringLiteral("fSetting"));
}

void fMain::mnuPrintSetup_Click()
{
    try {
        runCommand(QStringLiteral("PrintSetup"));
    } catch (...) {
    }
}

void fMain::mnuLogView_Click()
{
    // Compares the operator's name itself instead of asking CheckRight, so no granted right can
    // open the log to anyone but the administrator.
    if (sOperator != kAdministrator) {
        Seams::MsgBox(QStringLiteral("您无此权限"), Seams::OkOnly, Seams::Critical);
        return;
    }
    runCommand(QStringLiteral("ViewLog"));
}

void fMain::mnuDelet_Click()
{
    try {
        // An empty log is left as it is and gets no row of its own.
        if (!ConfirmEraseAll(*dbData, QStringLiteral("上机日志"), QStringLiteral("上机日志")))
            return;
        // The number of deleted rows decides what follows: if the log was emptied after the
        // question was asked, nothing was deleted here and no row is written.
        if (dbData->execute(QStringLiteral("DELETE FROM 上机日志")) == 0)
            return;
    } catch (...) {
        modGlobe::ReportError();
        return;
    }
    // Written after the deletion, since a row added before it would be deleted with the rest. It
    // remains as the trace of who emptied the log.
    modGlobe::WriteLog(QStringLiteral("删除上机日志"));
}

void fMain::mnuExit_Click()
{
    close();
}

void fMain::mnuAZRY_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("资料录入")))
        runCommand(QStringLiteral("fAZRY"));
}

void fMain::mnuQiYi_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("资料录入")))
        runCommand(QStringLiteral("fQiYi"));
}

void fMain::mnuJiBue_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("资料录入")))
        runCommand(QStringLiteral("fYHLX"));
}

void fMain::mnuLeiXing_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("资料录入")))
        runCommand(QStringLiteral("fSFLX"));
}

void fMain::mnuStar_Click()
{
    if (!modGlobe::CheckRight(QStringLiteral("系统设置")))
        return;
    if (Seams::MsgBox(QStringLiteral("真的录入完所有用户的初始资料了吗？"), Seams::YesNo, Seams::Question)
        != Seams::Yes)
        return;
    try {
        // The flag is stored before anything changes on the screen. If storing fails, the handler
        // returns early and the window keeps showing the state that is still in the file.
        rSystem->edit();
        rSystem->setValue(QStringLiteral("Star"), true);
        rSystem->update();
    } catch (...) {
        modGlobe::CancelPendingEdit(rSystem.get());
        modGlobe::ReportError();
        return;
    }
    showStartedMenus(true);
    // Puts back the caption that applyStartedState replaced; that method renames the button only
    // when the system is not yet started.
    m_buttons[4]->setText(QStringLiteral("开户"));
}

void fMain::mnuNewUser_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("用户管理")))
        runCommand(QStringLiteral("fNewUser"));
    modGlobe::WriteLog(QStringLiteral("用户管理"));
}

void fMain::mnuPaiGongDan_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("用户管理")))
        runCommand(QStringLiteral("fPaiGongDan"));
}

void fMain::mnuViewUser_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("用户管理")))
        runCommand(QStringLiteral("fUser"));
    modGlobe::WriteLog(QStringLiteral("查看用户"));
}

void fMain::mnuNoStop_Click()
{
    runCommand(QStringLiteral("mnuNoStop"));
}

void fMain::mnuStopCalc_Click()
{
    runCommand(QStringLiteral("mnuStopCalc"));
}

void fMain::mnuQueryUser_Click()
{
    runCommand(QStringLiteral("fFindUser"));
}

void fMain::mnuUserY_Click()
{
    runCommand(QStringLiteral("mnuUserY"));
}

void fMain::mnuUserW_Click()
{
    runCommand(QStringLiteral("mnuUserW"));
}

void fMain::mnuUserT_Click()
{
    runCommand(QStringLiteral("mnuUserT"));
}

void fMain::mnuSFLR_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("收费管理")))
        runCommand(QStringLiteral("fPay"));
    modGlobe::WriteLog(QStringLiteral("收费管理"));
}

void fMain::mnuViewSF_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("账务辅助")))
        runCommand(QStringLiteral("fViewMoney"));
    modGlobe::WriteLog(QStringLiteral("查看金额"));
}

void fMain::mnuJieZhang_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("账务辅助")))
        runCommand(QStringLiteral("fRPDangBanToravex"));
}

void fMain::mnuUserFind_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("用户管理")))
        runCommand(QStringLiteral("fQuery"));
}

void fMain::mnuCompar_Click()
{
    runCommand(QStringLiteral("mnuCompar"));
}

void fMain::mnuUserTongJI_Click()
{
    runCommand(QStringLiteral("mnuUserTongJI"));
}

void fMain::mnuToolbar_Click()
{
    // triggered() arrives after the tick has flipped, so the tick already holds the state that is
    // wanted.
    tbr->setVisible(m_items.value(QStringLiteral("mnuToolbar"))->isChecked());
}

void fMain::mnuStatus_Click()
{
    Pic->setVisible(m_items.value(QStringLiteral("mnuStatus"))->isChecked());
}

void fMain::mnuWindowCascade_Click()
{
    // The cascade follows the windows' stacking, the one in use last and in front. Restoring a maximised window
    // raises it, so the stacking is put back afterwards and the window in use stays the active one.
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    const QList<QMdiSubWindow *> stack = m_mdi->subWindowList(QMdiArea::StackingOrder);
    const QMdiArea::WindowOrder order = m_mdi->activationOrder();
    // cascadeSubWindows takes the windows in the area's activation order, so the stacking order is
    // set for this one call and the previous setting is put back after it.
    m_mdi->setActivationOrder(QMdiArea::StackingOrder);
    m_mdi->cascadeSubWindows();
    m_mdi->setActivationOrder(order);
    // The list runs from the bottom window to the top one, so raising them in turn rebuilds the
    // same stacking, with the front window raised last.
    for (QMdiSubWindow *w : stack)
        w->raise();
    if (active)
        m_mdi->setActiveSubWindow(active);
}

namespace {

// Lays the open, not minimised child windows out as bands across (horizontal) or columns (vertical).
void tileBands(QMdiArea *area, bool horizontal)
{
    QList<QMdiSubWindow *> windows;
    for (QMdiSubWindow *w : area->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            windows << w;
    // Also keeps the divisions by n below from dividing by zero.
    if (windows.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow *w = windows[i];
        // Leaves the maximised state first, so that the geometry set below is the one the window
        // shows.
        if (w->isMaximized())
            w->showNormal();
        if (horizontal) {
            // Whole-number division can leave a rest, which the last window takes: three windows
            // in a height of 500 get 166, 166 and 168, so no strip stays uncovered. Columns share
            // out the width the same way.
            const int h = r.height() / n;
            w->setGeometry(0, i * h, r.width(), i == n - 1 ? r.height() - i * h : h);
        } else {
            const int wd = r.width() / n;
            w->setGeometry(i * wd, 0, i == n - 1 ? r.width() - i * wd : wd, r.height());
        }
    }
}

} // namespace

void fMain::mnuWindowTileHorizontal_Click()
{
    tileBands(m_mdi, true);
}

void fMain::mnuWindowTileVertical_Click()
{
    tileBands(m_mdi, false);
}

void fMain::mnuWindowArrangeIcons_Click()
{
    // Minimised child windows line up along the bottom edge.
    const QRect r = m_mdi->viewport()->rect();
    int x = 0;
    int y = r.height();
    for (QMdiSubWindow *w : m_mdi->subWindowList()) {
        if (!w->isMinimized())
            continue;
        const QSize s = w->size();
        // Starts a new row above when the next icon would pass the right edge: at width 500, icons
        // of 160 stand at 0, 160 and 320, and the fourth, ending at 640, goes up. Testing x > 0
        // keeps an icon wider than the area from leaving an empty row.
        if (x > 0 && x + s.width() > r.width()) {
            x = 0;
            y -= s.height();
        }
        w->move(x, y - s.height());
        x += s.width();
    }
}

void fMain::mnuTopic_Click()
{
    Help::showContents(this);
}

void fMain::mnuHlpSerch_Click()
{
    Help::showIndex(this);
}

void fMain::mnuAbout_Click()
{
    runCommand(QStringLiteral("fAbout"));
}

// The handlers run from Qt signals, and an exception must not travel through Qt's event dispatch,
// so one thrown by a command stops here and comes back as false. Callers that need no result
// ignore it.
bool fMain::runCommand(const QString &name)
{
    // A failing window or list is skipped like any other failing step of a handler; but a data file replaced under
    // the program is told, so that a window or list of it never passes for an empty one.
    try {
        return Commands::run(name);
    } catch (const engine::EngineError &e) {
        if (e.number() == engine::ErrFileReplaced)
            modGlobe::ReportError(e);
        return false;
    } catch (...) {
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// List popup menu

void fMain::mnuForcolor_Click()
{
    try {
        modGlobe::PickListForeColor(this);
    } catch (...) {
    }
}

void fMain::mnuBackColor_Click()
{
    try {
        modGlobe::PickListBackColor(this);
    } catch (...) {
    }
}

void fMain::mnuFont_Click()
{
    try {
        modGlobe::PickListFont(this);
    } catch (...) {
    }
}

void fMain::mnuPopList_Click()
{
    // Tested again although the menu disables its items without a list, because the list can go
    // away after the menu was last refreshed and a handler can be called directly.
    if (pCurList)
        ListLook::setView(pCurList, ListLook::List);
}

void fMain::mnuPopIcon_Click()
{
    if (pCurList)
        ListLook::setView(pCurList, ListLook::Icon);
}

void fMain::mnuPopSmallIcon_Click()
{
    if (pCurList)
        ListLook::setView(pCurList, ListLook::SmallIcon);
}

void fMain::mnuPopReport_Click()
{
    if (pCurList)
        ListLook::setView(pCurList, ListLook::Report);
}

// The toggles set the list from the menu's own tick, which has just flipped, not from what the list shows.
void fMain::mnuPopGrid_Click()
{
    if (pCurList)
        ListLook::setGridLines(pCurList, m_items.value(QStringLiteral("mnuPopGrid"))->isChecked());
}

void fMain::mnuPopSel_Click()
{
    // Ticked: the selection stays visible when the list loses the focus.
    if (pCurList)
        ListLook::setHideSelection(pCurList, !m_items.value(QStringLiteral("mnuPopSel"))->isChecked());
}

void fMain::mnuPopFullRow_Click()
{
    if (pCurList)
        ListLook::setFullRowSelect(pCurList, m_items.value(QStringLiteral("mnuPopFullRow"))->isChecked());
}

void fMain::mnuMulicSel_Click()
{
    if (pCurList)
        ListLook::setMultiSelect(pCurList, m_items.value(QStringLiteral("mnuMulicSel"))->isChecked());
}

// Serves printing, preview and export with two flags. preview matters only when exportList is
// false, so the three handlers below pass (false, false), (false, true) and (true, false).
void fMain::putOutList(bool exportList, bool preview)
{
    // The shared pointer is read once, so the list that is tested is the one handed on, even if
    // another becomes current while a print or export window is open.
    QTreeWidget *list = pCurList;
    if (!list)
        return;
    // The print module reports its own errors; anything else it lets through ends the item quietly.
    try {
        if (exportList)
            ListOutput::ExportList(list, QStringLiteral("输出资料"));
        else
            ListOutput::PrintList(preview, list, ListLook::tag(list));
    } catch (...) {
    }
}

void fMain::mnuPrint_Click()
{
    putOutList(false, false);
}

void fMain::mnuPreview_Click()
{
    putOutList(false, true);
}

void fMain::mnuOut_Click()
{
    putOutList(true, false);
}
