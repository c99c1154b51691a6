/*
 * Gathers the criteria of three tabbed panels, has BuildSearch turn them into SQL with parameters
 * and keeps the resulting snapshot in rFind, from which both the window's own list and the general
 * list window are filled. The constructor only creates the controls; Form_Load fills the area and
 * type lists and sets the date ranges, so it belongs between construction and the first search.
 * Showing or activating the window makes its list the program-wide current one, and the destructor
 * withdraws it again. The sort order lives in m_sort and is applied again after each refill of the
 * own list. Errors of a search or of the large view end in the click handlers, which report them.
 */
#include "fFindUser.h"

#include "core/ReadRun.h"
#include "core/Seams.h"
#include "core/SkipOnError.h"
#include "core/modGlobe.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListMenus.h"
#include "desktop/ListWindow.h"
#include "desktop/modGlobeForms.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedLayout>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The window made last. A QPointer turns null by itself when that window is destroyed, so
// instance() returns nullptr after a close instead of a dangling pointer.
QPointer<fFindUser> g_instance;

using modGlobe::SkipOnError;

QLineEdit *criteriaBox(QWidget *parent, const char *name, bool blue = false)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    // Works on a copy of the box's font, so size and weight only take effect with setFont. The
    // families are tried in order: the Noto fonts serve where 宋体 is not installed. The fractional
    // size needs setPointSizeF, as setPointSize takes whole points only.
    QFont f = box->font();
    f.setFamilies({ QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC") });
    f.setPointSizeF(9.75);
    f.setBold(true);
    box->setFont(f);
    if (blue)
        box->setStyleSheet(QStringLiteral("color: blue;"));
    return box;
}

QComboBox *comboBox(QWidget *parent, const char *name)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The operator may type a value that is not in the list. NoInsert keeps Enter from adding such
    // text as a new entry, yet currentText() still returns it, so it counts as a criterion.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // Sized by the box, not by its longest entry.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

QDateEdit *datePicker(QWidget *parent, const char *name)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    box->setCalendarPopup(true);
    box->setMinimumDate(QDate(1753, 1, 1));
    return box;
}

} // namespace

fFindUser::fFindUser(QWidget *parent) : QWidget(parent)
{
    // Closing destroys the window and its inputs, so criteria and results do not survive to the
    // next opening.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fFindUser"));
    setWindowTitle(QStringLiteral("查找用户"));
    buildUi();
    g_instance = this;
}

fFindUser::~fFindUser()
{
    // Lvw is a child and is deleted after this body, so the shared pointer must not go on naming
    // it. The comparison matters: if another window has made its own list current meanwhile, that
    // one stays.
    if (pCurList == Lvw)
        pCurList = nullptr;
}

fFindUser *fFindUser::instance()
{
    return g_instance;
}

void fFindUser::buildUi()
{
    // Tiled among other windows, the window scrolls instead of squeezing its criteria.
    auto *outer = new QVBoxLayout(modGlobe::ScrollingBody(this));
    auto *top = new QHBoxLayout;
    // The layout is hooked in before it gets its contents. Widgets created with this as parent are
    // then moved by Qt to the widget that carries the layout, here the scrolling body.
    outer->addLayout(top);

    auto *tabs = new QVBoxLayout;
    top->addLayout(tabs, 1);
    TabStrip = new QTabBar(this);
    TabStrip->setObjectName(QStringLiteral("TabStrip"));
    TabStrip->addTab(QStringLiteral("用户身份"));
    TabStrip->addTab(QStringLiteral("用户费用"));
    TabStrip->addTab(QStringLiteral("用户类型"));
    tabs->addWidget(TabStrip);
    auto *stack = new QWidget(this);
    auto *stackLayout = new QStackedLayout(stack);
    // With StackAll the layout hides no page by itself; which panel is seen is decided by
    // TabStrip_Click alone.
    stackLayout->setStackingMode(QStackedLayout::StackAll);
    tabs->addWidget(stack);

    // 用户身份
    Panel[0] = new QWidget(stack);
    {
        auto *g = new QGridLayout(Panel[0]);
        txtName = criteriaBox(Panel[0], "txtName");
        txtIPDiZhi = criteriaBox(Panel[0], "txtIPDiZhi");
        cboQiYi = comboBox(Panel[0], "cboQiYi");
        txtDanWei = criteriaBox(Panel[0], "txtDanWei");
        txtDiZhi = criteriaBox(Panel[0], "txtDiZhi");
        txtDianHua = criteriaBox(Panel[0], "txtDianHua");
        g->addWidget(new QLabel(QStringLiteral("名称包含:"), Panel[0]), 0, 0);
        g->addWidget(txtName, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("IP地址:"), Panel[0]), 0, 2);
        g->addWidget(txtIPDiZhi, 0, 3);
        g->addWidget(new QLabel(QStringLiteral("区 域："), Panel[0]), 1, 0);
        g->addWidget(cboQiYi, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("单位包含："), Panel[0]), 1, 2);
        g->addWidget(txtDanWei, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("地址包含："), Panel[0]), 2, 0);
        g->addWidget(txtDiZhi, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("电话包含："), Panel[0]), 2, 2);
        g->addWidget(txtDianHua, 2, 3);
        auto *hint = new QHBoxLayout;
        auto *icon = new QLabel(Panel[0]);
        icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
        hint->addWidget(icon);
        hint->addWidget(
            new QLabel(QStringLiteral("  提示:当找到的记录数超过1000条时，系统将自动打开大窗口以方便查看。"), Panel[0]),
            1);
        g->addLayout(hint, 3, 0, 1, 4);
    }
    // 用户费用
    Panel[1] = new QWidget(stack);
    {
        auto *g = new QGridLayout(Panel[1]);
        auto *group = new QButtonGroup(Panel[1]);
        OptZiLiao = new QRadioButton(
            QStringLiteral("按如下资料查询(此选项查询条件包含用户身份及用户类型中的内容)："), Panel[1]);
        OptZiLiao->setObjectName(QStringLiteral("OptZiLiao"));
        OptQianFei = new QRadioButton(QStringLiteral("欠费"), Panel[1]);
        OptQianFei->setObjectName(QStringLiteral("OptQianFei"));
        OptYiShouFei = new QRadioButton(QStringLiteral("已收费"), Panel[1]);
        OptYiShouFei->setObjectName(QStringLiteral("OptYiShouFei"));
        group->addButton(OptZiLiao);
        group->addButton(OptQianFei);
        group->addButton(OptYiShouFei);
        OptZiLiao->setChecked(true);
        txtShenFenZheng = criteriaBox(Panel[1], "txtShenFenZheng");
        cboCalc = comboBox(Panel[1], "cboCalc");
        cboCalc->addItems({ QStringLiteral("报停"), QStringLiteral("未报停") });
        // Adding entries to an empty combo box selects the first one. Without this reset a fresh
        // window would search for 报停 although nobody had chosen it.
        cboCalc->setCurrentIndex(-1);
        txtYeE1 = criteriaBox(Panel[1], "txtYeE1");
        txtYuE2 = criteriaBox(Panel[1], "txtYuE2");
        dtpEnd1 = datePicker(Panel[1], "dtpEnd1");
        dtpEnd2 = datePicker(Panel[1], "dtpEnd2");
        dtpYiShou1 = datePicker(Panel[1], "dtpYiShou1");
        dtpYiShou2 = datePicker(Panel[1], "dtpYiShou2");

        g->addWidget(OptZiLiao, 0, 0, 1, 6);
        g->addWidget(new QLabel(QStringLiteral("身份证"), Panel[1]), 1, 0);
        g->addWidget(txtShenFenZheng, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("计费状态:"), Panel[1]), 1, 2);
        g->addWidget(cboCalc, 1, 3);
        auto *range = new QHBoxLayout;
        range->addWidget(new QLabel(QStringLiteral("当前余额在"), Panel[1]));
        range->addWidget(txtYeE1);
        range->addWidget(new QLabel(QStringLiteral("与"), Panel[1]));
        range->addWidget(txtYuE2);
        range->addWidget(new QLabel(QStringLiteral("之间；"), Panel[1]));
        g->addLayout(range, 2, 0, 1, 6);
        g->addWidget(OptQianFei, 3, 0);
        g->addWidget(new QLabel(QStringLiteral("终止日期:"), Panel[1]), 3, 1);
        g->addWidget(dtpEnd1, 3, 2);
        g->addWidget(new QLabel(QStringLiteral("至"), Panel[1]), 3, 3);
        g->addWidget(dtpEnd2, 3, 4);
        g->addWidget(OptYiShouFei, 4, 0);
        g->addWidget(new QLabel(QStringLiteral("收费日期："), Panel[1]), 4, 1);
        g->addWidget(dtpYiShou1, 4, 2);
        g->addWidget(new QLabel(QStringLiteral("至"), Panel[1]), 4, 3);
        g->addWidget(dtpYiShou2, 4, 4);
    }
    // 用户类型
    Panel[2] = new QWidget(stack);
    {
        auto *g = new QGridLayout(Panel[2]);
        txtAnZhuangRenRuan = criteriaBox(Panel[2], "txtAnZhuangRenRuan", true);
        cboLX = comboBox(Panel[2], "cboLX");
        dtpTimeStart = datePicker(Panel[2], "dtpTimeStart");
        dtpEnd = datePicker(Panel[2], "dtpEnd");
        g->addWidget(new QLabel(QStringLiteral("销售人员为："), Panel[2]), 0, 0);
        g->addWidget(txtAnZhuangRenRuan, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("用户类型为:"), Panel[2]), 1, 0);
        g->addWidget(cboLX, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("安装日期起:"), Panel[2]), 2, 0);
        g->addWidget(dtpTimeStart, 2, 1);
        g->addWidget(new QLabel(QStringLiteral("至:"), Panel[2]), 2, 2);
        g->addWidget(dtpEnd, 2, 3);
    }
    for (QWidget *p : Panel)
        stackLayout->addWidget(p);

    auto *buttons = new QVBoxLayout;
    top->addLayout(buttons);
    // Takes the member pointer by reference, so the call itself fills cmdBeginFind and the others.
    // The buttons appear from top to bottom in the order of the calls.
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &tip) {
        b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(tip);
        buttons->addWidget(b);
    };
    button(cmdBeginFind, "cmdBeginFind", QStringLiteral("开始查找(&F)"), QStringLiteral("开始查找符合条件的记录"));
    button(cmdKong, "cmdKong", QStringLiteral("全部清空(&L)"), QStringLiteral("清空所有文本"));
    button(cmdView, "cmdView", QStringLiteral("查 看(&V)"), QStringLiteral("大窗口查看所查找的图书。"));
    button(cmdClose, "cmdClose", QStringLiteral("关  闭(&C)"), QStringLiteral("关闭此对话框"));
    buttons->addStretch(1);
    // There is nothing to view until a search has filled the own list.
    cmdView->setEnabled(false);
    cmdBeginFind->setDefault(true);

    Lvw = new QTreeWidget(this);
    Lvw->setObjectName(QStringLiteral("Lvw"));
    Lvw->setRootIsDecorated(false);
    // Spares the view from measuring each row, which counts with up to 1000 of them; it requires
    // that rows have equal height.
    Lvw->setUniformRowHeights(true);
    Lvw->setContextMenuPolicy(Qt::CustomContextMenu);
    // The header emits sectionClicked only while its sections are clickable, and sorting by column
    // hangs on that signal.
    Lvw->header()->setSectionsClickable(true);
    // Until a result is listed the list has no columns to name (left alone, its one column would read "1").
    Lvw->setHeaderLabels({ QString() });
    outer->addWidget(Lvw, 1);

    // Connected only now because adding the first tab already emits currentChanged, at a time when
    // the panels do not exist. That signal is therefore missed, and the direct call afterwards
    // hides the two panels behind the first.
    connect(TabStrip, &QTabBar::currentChanged, this, &fFindUser::TabStrip_Click);
    TabStrip_Click(0);
    connect(cmdBeginFind, &QPushButton::clicked, this, &fFindUser::cmdBeginFind_Click);
    connect(cmdKong, &QPushButton::clicked, this, &fFindUser::cmdKong_Click);
    connect(cmdView, &QPushButton::clicked, this, &fFindUser::cmdView_Click);
    connect(cmdClose, &QPushButton::clicked, this, &fFindUser::cmdClose_Click);
    connect(Lvw->header(), &QHeaderView::sectionClicked, this, &fFindUser::Lvw_ColumnClick);
    // The signal's item and column are dropped: the double-click has made its row current, and the
    // handler reads the current item.
    connect(Lvw, &QTreeWidget::itemDoubleClicked, this, [this] { Lvw_DblClick(); });
    // For a scrolling view Qt gives the position relative to the viewport, not to the whole
    // widget. Mapping it from Lvw itself would shift the menu by the header's height.
    connect(Lvw, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { SkipOnError([&] { modGlobe::ShowListMenu(Lvw->viewport()->mapToGlobal(pos)); }); });
    // The default and the cancel button of the window.
    for (auto key : { Qt::Key_Return, Qt::Key_Enter }) {
        // Qt acts on a default button only inside a QDialog, and this is a plain widget, so the
        // keys are bound by hand. Return and the keypad's Enter are different keys. The context
        // limits them to the time the focus is inside this window, leaving other windows their own
        // Enter and Escape.
        auto *enter = new QShortcut(QKeySequence(key), this);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, cmdBeginFind, &QPushButton::click);
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cmdClose, &QPushButton::click);
    resize(694, 444);
}

void fFindUser::Form_Load()
{
    SetStatusText(QStringLiteral("正在读取数据..."));
    // Choice lists that could not be read are not empty dictionaries: the operator is told why, once.
    modGlobe::ReadRun reads;
    // Each list is read in a step of its own, and report() comes after both, so failures are told
    // together. The recordset is needed only while its box is filled.
    reads.step([&] {
        auto rs = dbData->openRecordset(QStringLiteral("区域"), engine::RecordsetType::Snapshot);
        modGlobe::FillComboFromRs(rs.get(), cboQiYi, QStringLiteral("区域"));
    });
    reads.step([&] {
        auto rs = dbData->openRecordset(QStringLiteral("用户类型"), engine::RecordsetType::Snapshot);
        modGlobe::FillComboFromRs(rs.get(), cboLX, QStringLiteral("用户类型"));
    });
    reads.report();
    // Loaded on 2024-05-10, for example, each of the three ranges runs from 1980-01-01 to
    // 2024-05-10. A date box cannot be empty, so the search receives a range even when the
    // operator touches none.
    const QDate today = Seams::today();
    for (QDateEdit *d : { dtpTimeStart, dtpEnd1, dtpYiShou1 })
        d->setDate(QDate(1980, 1, 1));
    for (QDateEdit *d : { dtpEnd, dtpEnd2, dtpYiShou2 })
        d->setDate(today);
    SetStatusText(QStringLiteral("就绪"));
}

void fFindUser::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Form_Activate is handed over for later activations and also called directly, so the list is
    // current as soon as the window shows.
    Commands::onSubWindowActivated(this, [this] { Form_Activate(); });
    Form_Activate();
}

void fFindUser::Form_Activate()
{
    modGlobe::SetCurrentList(Lvw, QStringLiteral("用户查询资料"));
}

void fFindUser::TabStrip_Click(int index)
{
    // The tab's index is the panel's index, so tabs must be added in the order of Panel. Hidden
    // panels keep their contents, and criteria() still reads them.
    for (int i = 0; i < 3; ++i) {
        Panel[i]->setVisible(i == index);
        Panel[i]->setEnabled(i == index);
    }
}

subscribers::SearchCriteria fFindUser::criteria() const
{
    subscribers::SearchCriteria c;
    // 按如下资料查询 is the fallback when neither of the other two options is checked.
    c.option = OptQianFei->isChecked() ? subscribers::SearchCriteria::QianFei
        : OptYiShouFei->isChecked()    ? subscribers::SearchCriteria::YiShouFei
                                       : subscribers::SearchCriteria::ZiLiao;
    // Inputs of all three panels are passed on whatever the option or the tab shown. Texts go over
    // as typed, the balances too, so an empty balance stays distinct from 0.
    c.name = txtName->text();
    c.ip = txtIPDiZhi->text();
    c.area = cboQiYi->currentText();
    c.unit = txtDanWei->text();
    c.address = txtDiZhi->text();
    c.phone = txtDianHua->text();
    c.idCard = txtShenFenZheng->text();
    c.billing = cboCalc->currentText();
    c.balanceFrom = txtYeE1->text();
    c.balanceTo = txtYuE2->text();
    c.endFrom = dtpEnd1->date();
    c.endTo = dtpEnd2->date();
    c.paidFrom = dtpYiShou1->date();
    c.paidTo = dtpYiShou2->date();
    c.salesman = txtAnZhuangRenRuan->text();
    c.type = cboLX->currentText();
    c.installFrom = dtpTimeStart->date();
    c.installTo = dtpEnd->date();
    return c;
}

void fFindUser::cmdBeginFind_Click()
{
    try {
        const subscribers::SearchQuery q = subscribers::BuildSearch(criteria());
        sFindSql = q.sql;
        // If opening throws, the assignment does not happen and rFind keeps the previous result.
        rFind = dbData->openRecordset(q.sql, engine::RecordsetType::Snapshot, q.params);
        // Both ends at once mean that there is no row. This is tested before the moves below,
        // which need one.
        if (rFind->bof() && rFind->eof()) {
            Lvw->clear();
            Seams::MsgBox(QStringLiteral("没有找到用户!"), Seams::OkOnly, Seams::Information);
            return;
        }
        // Runs to the last row before the count is read, then returns to the first, where the
        // listing begins.
        rFind->moveLast();
        rFind->moveFirst();
        // The limit itself still belongs to the own list: 1000 rows are listed here, 1001 go to
        // the large window.
        if (rFind->recordCount() <= kOwnListLimit) {
            ModSql::FillListView(rFind.get(), Lvw, bHideField);
            // The refill brings the rows in query order, so the operator's chosen sort is applied
            // again.
            applySort();
            cmdView->setEnabled(true);
        } else {
            showInListWindow();
        }
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fFindUser::showInListWindow()
{
    // Reached from a search with too many rows and from the view button. It shows the rows already
    // in rFind, without running the query again, and does nothing when there is no list window or
    // no result.
    AbstractListWindow *w = ListWindow::Load();
    if (!w || !rFind)
        return;
    // The count line keeps the title of the listing before; the new title follows.
    w->doFill(true, rFind);
    w->setStitle(QStringLiteral("用户查询"));
    w->showAndFocus();
}

void fFindUser::cmdView_Click()
{
    try {
        showInListWindow();
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fFindUser::cmdKong_Click()
{
    // Only the displayed rows go; rFind is left as it is.
    SkipOnError([&] { Lvw->clear(); });
    for (QLineEdit *box :
        { txtName, txtAnZhuangRenRuan, txtDanWei, txtIPDiZhi, txtDiZhi, txtDianHua, txtShenFenZheng, txtYuE2 })
        box->clear();
    for (QComboBox *box : { cboLX, cboQiYi, cboCalc }) {
        // Deselecting and emptying the text are both done because an editable box can hold typed
        // text that belongs to no entry.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    }
}

void fFindUser::cmdClose_Click()
{
    Commands::closeChild(this);
}

void fFindUser::applySort()
{
    SkipOnError([&] { m_sort.reapply(Lvw); });
}

void fFindUser::Lvw_ColumnClick(int column)
{
    SkipOnError([&] {
        // The click is recorded first, since applySort sorts by what m_sort holds.
        m_sort.click(column);
        applySort();
    });
}

void fFindUser::Lvw_DblClick()
{
    QTreeWidgetItem *item = Lvw->currentItem();
    if (!item)
        return;
    QString body;
    // Starts at 1 because column 0 becomes the message's title. A row 7, 8, 9 under the headings
    // A, B, C gives the title 7 and the lines "B :  8" and "C :  9", each preceded by a line
    // break.
    for (int c = 1; c < Lvw->columnCount(); ++c)
        body += QLatin1Char('\n') + Lvw->headerItem()->text(c) + QStringLiteral(" :  ") + item->text(c);
    Seams::MsgBox(body, Seams::OkOnly, Seams::Information, item->text(0));
}
