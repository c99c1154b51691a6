/*
 * Builds a modal options dialog of four stacked pages and moves values between its widgets and a
 * SystemOptions object. The constructor creates all pages first, then GetSet() fills them from the
 * stored options. OK collects the widgets into a new object, validates it and saves only when no
 * problem is found, while Cancel drops what was typed. The reset button works apart from this: it
 * writes to rSystem at once, so a later Cancel does not take it back. A count of open forms goes
 * up in the constructor and is lowered once, by done() or the destructor.
 */
#include "fSetting.h"

#include "core/Globals.h"
#include "Help.h"
#include "core/Seams.h"
#include "core/SystemOptions.h"
#include "fMain.h"
#include "core/modGlobe.h"
#include "modGlobeForms.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Wrapping matters because the dialog has a fixed size taken from its contents: an unwrapped
// paragraph would stretch every page to its full length.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit *lineEdit(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QCheckBox *checkBox(const char *name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The display format is fixed, so dates look the same whatever the locale of the machine.
QDateEdit *datePicker(const char *name, QWidget *parent)
{
    auto *picker = new QDateEdit(parent);
    picker->setObjectName(QString::fromLatin1(name));
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return picker;
}

} // namespace

fSetting::fSetting(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Paired with the decrement in done() or the destructor; m_open records whether that decrement
    // is still owed.
    ++iOpenForms;
    setObjectName(QStringLiteral("fSetting"));
    setWindowTitle(QStringLiteral("系统设置"));
    setModal(true);

    tbsOptions = new QTabBar(this);
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    for (const QString &caption : { QStringLiteral("系统(&S)"), QStringLiteral("收费(&P)"), QStringLiteral("用户(&Y)"),
             QStringLiteral("格式(&F)") })
        tbsOptions->addTab(caption);

    // The order must match the tab captions above, since tbsOptions_Click() shows the page whose
    // index equals the selected tab. Building the pages also creates cmdPath and cmdReset, which
    // are connected further down.
    PicOptions = { buildSystemPage(), buildPaymentPage(), buildSubscriberPage(), buildFormatPage() };
    auto *pages = new QGridLayout;
    for (int i = 0; i < int(PicOptions.size()); ++i) {
        PicOptions[i]->setObjectName(QStringLiteral("PicOptions%1").arg(i));
        // The pages share one place, so the dialog keeps one size whichever page shows.
        QSizePolicy policy = PicOptions[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        PicOptions[i]->setSizePolicy(policy);
        pages->addWidget(PicOptions[i], 0, 0);
    }

    cmdOk = new QPushButton(QStringLiteral("确定 &O"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Enter presses OK. The other buttons give up autoDefault, because a focused auto-default
    // button would otherwise take over the Enter key.
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("取消 &C"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    cmdHelp = new QPushButton(QStringLiteral("帮助 &H"), this);
    cmdHelp->setObjectName(QStringLiteral("cmdHelp"));
    cmdHelp->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(tbsOptions);
    outer->addLayout(pages, 1);
    outer->addLayout(buttons);
    // Ties the dialog to its size hint, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only now because adding the first tab already emits currentChanged, and the
    // handler needs the finished pages.
    connect(tbsOptions, &QTabBar::currentChanged, this, &fSetting::tbsOptions_Click);
    connect(cmdOk, &QPushButton::clicked, this, &fSetting::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fSetting::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &fSetting::cmdHelp_Click);
    connect(cmdPath, &QPushButton::clicked, this, &fSetting::cmdPath_Click);
    connect(cmdReset, &QPushButton::clicked, this, &fSetting::cmdReset_Click);

    // Ctrl+Tab turns the page from anywhere in the dialog, also from inside an input.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // Needs the widgets of all four pages, so it follows the build functions.
    GetSet();
    // Tab 0 is normally current already, in which case this emits nothing; the direct call below
    // is what hides the other three pages.
    tbsOptions->setCurrentIndex(0);
    tbsOptions_Click();
}

fSetting::~fSetting()
{
    // Covers a dialog destroyed without passing through done(). After done() the flag is false and
    // the count stays untouched.
    if (m_open) {
        m_open = false;
        --iOpenForms;
    }
}

// Both accept() and reject() end here, so OK and Cancel share this one place for the count.
void fSetting::done(int result)
{
    // The count goes down when the dialog unloads, before the caller goes on.
    if (m_open) {
        // Cleared together with the decrement, so a second done() or the destructor cannot count
        // the same dialog twice.
        m_open = false;
        --iOpenForms;
    }
    QDialog::done(result);
}

QWidget *fSetting::buildSystemPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    txtTitle = lineEdit("txtTitle", page);
    cekAutoBackUp = checkBox(
        "cekAutoBackUp", QStringLiteral("退出时自动备份数据(备份数据缺省在本系统安装目录下BackUp.dat)。"), page);
    txtPath = lineEdit("txtPath", page);
    // The path changes only through cmdPath. Read-only rather than disabled keeps the text
    // selectable, and the window colour set below shows that it takes no typing.
    txtPath->setReadOnly(true);
    QPalette grey = txtPath->palette();
    grey.setColor(QPalette::Base, palette().color(QPalette::Window));
    txtPath->setPalette(grey);
    cmdPath = new QPushButton(QStringLiteral("..."), page);
    cmdPath->setObjectName(QStringLiteral("cmdPath"));
    cmdPath->setAutoDefault(false);
    cmdPath->setFixedWidth(32);
    cmdReset = new QPushButton(QStringLiteral("点击重置初始状态"), page);
    cmdReset->setObjectName(QStringLiteral("cmdReset"));
    cmdReset->setAutoDefault(false);

    grid->addWidget(new QLabel(QStringLiteral("主窗口标题:"), page), 0, 0);
    grid->addWidget(txtTitle, 0, 1, 1, 2);
    grid->addWidget(cekAutoBackUp, 1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("备份路径:"), page), 2, 0);
    grid->addWidget(txtPath, 2, 1);
    grid->addWidget(cmdPath, 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("状态重置："), page), 3, 0);
    grid->addWidget(cmdReset, 3, 1, 1, 2, Qt::AlignLeft);
    grid->addWidget(
        note(QStringLiteral("  如果发现有线电视用户资料漏输，请点击重置初始状态。重置初始状态仅仅提供录入初始"
                            "用户的环境,即系统在开户界面提供一个可选择的期限，根据剩余月份自动计算用户的余"
                            "额。不影响其它资料和用户。"),
            page),
        4, 0, 1, 3);
    // The empty last row takes up spare height, since all pages are as tall as the tallest one.
    grid->setRowStretch(5, 1);
    page->setMinimumWidth(420);
    return page;
}

QWidget *fSetting::buildPaymentPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    txtBeiZhu = lineEdit("txtBeiZhu", page);
    txtAutoStop = lineEdit("txtAutoStop", page);
    txtPayNumStart = lineEdit("txtPayNumStart", page);
    txtDate = new QSpinBox(page);
    txtDate->setObjectName(QStringLiteral("txtDate"));
    // The spin box clamps what it is given: a stored 40 is shown as 31, and OK then saves 31. Zero
    // is allowed.
    txtDate->setRange(0, 31);
    txtDate->setSingleStep(1);
    // The day count moves only with the arrows.
    txtDate->findChild<QLineEdit *>()->setReadOnly(true);
    cekReMony = checkBox("cekReMony", QStringLiteral("收费记录时显示金额确认;"), page);
    cekMoneyEdit = checkBox("cekMoneyEdit", QStringLiteral("禁止收费员手动更改优惠额和滞纳金(按系统参数计算;"), page);

    grid->addWidget(new QLabel(QStringLiteral("收费备注:"), page), 0, 0);
    grid->addWidget(txtBeiZhu, 0, 1, 1, 3);
    grid->addWidget(note(QStringLiteral("(收费单据标题请在收费单据预览中设定)"), page), 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("欠费数大于金额即自动置为报停用户:"), page), 2, 0, 1, 2);
    grid->addWidget(txtAutoStop, 2, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("收费编号始于:"), page), 3, 0);
    grid->addWidget(txtPayNumStart, 3, 1, 1, 3);
    auto *days = new QHBoxLayout;
    days->addWidget(new QLabel(QStringLiteral("新开户当月超出"), page));
    days->addWidget(txtDate);
    days->addWidget(new QLabel(QStringLiteral("天免交当月费用。"), page));
    days->addStretch(1);
    grid->addLayout(days, 4, 0, 1, 4);
    grid->addWidget(cekReMony, 5, 0, 1, 4);
    grid->addWidget(cekMoneyEdit, 6, 0, 1, 4);
    grid->setRowStretch(7, 1);
    return page;
}

QWidget *fSetting::buildSubscriberPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    CekCancelDate = checkBox("CekCancelDate", QStringLiteral("用户号码前缀用年月日编号。"), page);
    txtPaigondDanBanHao = lineEdit("txtPaigondDanBanHao", page);
    txtAutoNum = lineEdit("txtAutoNum", page);
    // For display only: GetSet() fills it and shownOptions() does not read it, so saving leaves
    // the serial alone.
    txtAutoNum->setEnabled(false);

    // Each frame: option 0 compares the paid-until date, option 1 the balance.
    const auto frame = [page](const QString &caption, const QString &byDate, const QString &byBalance,
                           std::array<QRadioButton *, 2> &options, const char *optionName, QDateEdit *&picker,
                           const char *pickerName, QLineEdit *&amount, const char *amountName) {
        // The two radio buttons get this box as parent, which makes them exclusive within the
        // frame and independent of the other frame. The widget arguments are references, so the
        // lambda fills the dialog's own members.
        auto *box = new QGroupBox(caption, page);
        auto *g = new QGridLayout(box);
        options[0] = new QRadioButton(byDate, box);
        options[1] = new QRadioButton(byBalance, box);
        // The index ends the object name, giving for example OptYiJiao0 for the date and
        // OptYiJiao1 for the balance.
        for (int i = 0; i < 2; ++i)
            options[i]->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(optionName)).arg(i));
        picker = datePicker(pickerName, box);
        amount = lineEdit(amountName, box);
        g->addWidget(options[0], 0, 0);
        g->addWidget(picker, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("或"), box), 0, 2);
        g->addWidget(options[1], 1, 0);
        g->addWidget(amount, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("元"), box), 1, 2);
        return box;
    };

    grid->addWidget(CekCancelDate, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("工程申请表编号始于："), page), 1, 0);
    grid->addWidget(txtPaigondDanBanHao, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("流水编号(开户界面)始于:"), page), 2, 0);
    grid->addWidget(txtAutoNum, 2, 1);
    grid->addWidget(frame(QStringLiteral("已交费用户"), QStringLiteral("服务期限大于"), QStringLiteral("余额大于"),
                        OptYiJiao, "OptYiJiao", dtpYiJiao, "dtpYiJiao", txtyuEYiJiao, "txtyuEYiJiao"),
        3, 0, 1, 2);
    grid->addWidget(frame(QStringLiteral("欠费用户"), QStringLiteral("服务期限小于"), QStringLiteral("余额小于"),
                        OptQianFei, "OptQianFei", dtpQianFei, "dtpQianFei", txtYuEQianFei, "txtYuEQianFei"),
        4, 0, 1, 2);
    grid->addWidget(
        note(QStringLiteral("(如果您的每次操作是无误，则余额与期限是一致的，无论选择任何选项统计的结果均相同)"), page),
        5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    return page;
}

QWidget *fSetting::buildFormatPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    cboShuFei = new QComboBox(page);
    cboShuFei->setObjectName(QStringLiteral("cboShuFei"));
    // The position in this list is what gets stored as receiptFormat, so reordering the list would
    // change the meaning of saved settings. The work order list below follows the same rule.
    cboShuFei->addItems(SystemOptions::receiptFormats());
    cboShiGongDan = new QComboBox(page);
    cboShiGongDan->setObjectName(QStringLiteral("cboShiGongDan"));
    cboShiGongDan->addItems(SystemOptions::workOrderFormats());
    grid->addWidget(new QLabel(QStringLiteral("您可以选择一种适合业务情况单据打印格式："), page), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("收费单："), page), 1, 0);
    grid->addWidget(cboShuFei, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("施工单："), page), 2, 0);
    grid->addWidget(cboShiGongDan, 2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

void fSetting::showEvent(QShowEvent *event)
{
    // The base handler may place the dialog relative to its parent, so the centring has to come
    // after it.
    QDialog::showEvent(event);
    modGlobe::CentreOnScreen(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

SystemOptions fSetting::shownOptions() const
{
    // A field not copied below keeps its default, and OK would save that default. A new option
    // therefore needs a line here and one in showOptions(). Amounts and start numbers stay as
    // typed text.
    SystemOptions o;
    o.title = txtTitle->text();
    o.autoBackUp = cekAutoBackUp->isChecked();
    o.backUpPath = txtPath->text();
    o.beiZhu = txtBeiZhu->text();
    o.autoStop = txtAutoStop->text();
    o.payNumStart = txtPayNumStart->text();
    o.calcDate = txtDate->value();
    o.reReadMony = cekReMony->isChecked();
    o.moneyEdit = cekMoneyEdit->isChecked();
    o.useDate = CekCancelDate->isChecked();
    o.paiGongDanNum = txtPaigondDanBanHao->text();
    // Option 0 alone decides; false means the balance is compared.
    o.yiJiaoByDate = OptYiJiao[0]->isChecked();
    o.yiJiaoDate = dtpYiJiao->date();
    o.yuEYiJiao = txtyuEYiJiao->text();
    o.qianFeiByDate = OptQianFei[0]->isChecked();
    o.qianFeiDate = dtpQianFei->date();
    o.yuEQianFei = txtYuEQianFei->text();
    // A combo box without a selection reports -1, which is stored as format 0.
    o.receiptFormat = qMax(0, cboShuFei->currentIndex());
    o.workOrderFormat = qMax(0, cboShiGongDan->currentIndex());
    return o;
}

// The reverse of shownOptions(); the two must cover the same fields.
void fSetting::showOptions(const SystemOptions &o)
{
    txtTitle->setText(o.title);
    cekAutoBackUp->setChecked(o.autoBackUp);
    txtPath->setText(o.backUpPath);
    txtBeiZhu->setText(o.beiZhu);
    txtAutoStop->setText(o.autoStop);
    txtPayNumStart->setText(o.payNumStart);
    txtDate->setValue(o.calcDate);
    cekReMony->setChecked(o.reReadMony);
    cekMoneyEdit->setChecked(o.moneyEdit);
    CekCancelDate->setChecked(o.useDate);
    txtPaigondDanBanHao->setText(o.paiGongDanNum);
    // Checking one button clears its partner, so only the chosen one is set: true picks option 0,
    // false option 1.
    OptYiJiao[o.yiJiaoByDate ? 0 : 1]->setChecked(true);
    dtpYiJiao->setDate(o.yiJiaoDate);
    txtyuEYiJiao->setText(o.yuEYiJiao);
    OptQianFei[o.qianFeiByDate ? 0 : 1]->setChecked(true);
    dtpQianFei->setDate(o.qianFeiDate);
    txtYuEQianFei->setText(o.yuEQianFei);
    // An index beyond the list leaves nothing selected, and shownOptions() then turns it into 0.
    cboShuFei->setCurrentIndex(o.receiptFormat);
    cboShiGongDan->setCurrentIndex(o.workOrderFormat);
}

// Two sources are used: the options come from SystemOptions::load(), the serial straight from the
// current row of rSystem. Without an open recordset or a current row the serial box is left as it
// is.
void fSetting::GetSet()
{
    showOptions(SystemOptions::load());
    try {
        if (rSystem && !rSystem->eof() && !rSystem->bof()) {
            const QVariant serial = rSystem->value(QStringLiteral("liushuihao"));
            // Pads to at least six digits: 42 becomes 000042, while 1234567 keeps its seven. A
            // null value converts to 0 and shows 000000.
            txtAutoNum->setText(QStringLiteral("%1").arg(serial.toLongLong(), 6, 10, QLatin1Char('0')));
        }
    } catch (...) {
        // A serial that cannot be read leaves the box empty.
    }
}

// The log row is written after save() returns, so an exception from save() leaves no row.
void fSetting::SaveSet()
{
    shownOptions().save();
    modGlobe::WriteLog(QStringLiteral("系统设置"));
}

// ---------------------------------------------------------------------------------------------------------------
// Pages

int fSetting::currentTab() const
{
    return tbsOptions->currentIndex();
}

// Calls the handler itself because setCurrentIndex() emits nothing when the tab is already
// current. On a real change the handler runs twice, which gives the same result.
void fSetting::selectTab(int index)
{
    tbsOptions->setCurrentIndex(index);
    tbsOptions_Click();
}

// Gives nullptr for an index outside the pages, so callers must check.
QWidget *fSetting::page(int index) const
{
    return index >= 0 && index < int(PicOptions.size()) ? PicOptions[index] : nullptr;
}

void fSetting::tbsOptions_Click()
{
    // With no current tab this is -1, and every page is hidden and disabled.
    const int selected = tbsOptions->currentIndex();
    for (int i = 0; i < int(PicOptions.size()); ++i) {
        PicOptions[i]->setVisible(i == selected);
        // Disabling also bars hidden inputs from focus, so a page must be selected before one of
        // its widgets is focused.
        PicOptions[i]->setEnabled(i == selected);
    }
}

void fSetting::nextTab()
{
    // Wraps round: from the last tab, (3 + 1) % 4 gives 0.
    selectTab((tbsOptions->currentIndex() + 1) % tbsOptions->count());
}

// Handles Ctrl+Tab when the dialog itself has the focus; the event filter sits only on its child
// widgets.
void fSetting::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier)) {
        nextTab();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Sees keys before the focused child does. Returning true swallows Ctrl+Tab, so the input does not
// act on it and the page turns once; a plain Tab still moves the focus. Widgets added after the
// constructor would need the filter installed separately.
bool fSetting::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ControlModifier)) {
            nextTab();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------------
// Buttons

void fSetting::cmdOk_Click()
{
    const SystemOptions o = shownOptions();
    const SystemOptions::Problem problem = o.validate();
    if (problem != SystemOptions::Problem::None) {
        Seams::MsgBox(SystemOptions::problemText(problem), Seams::OkOnly, Seams::Exclamation);
        // Any problem is treated as belonging to the third page, which holds the dates and
        // balances. It is selected before setFocus(), since a widget on a disabled page cannot
        // take the focus.
        selectTab(2);
        if (problem == SystemOptions::Problem::PaidDateBeforeArrearsDate)
            dtpYiJiao->setFocus();
        else
            txtyuEYiJiao->setFocus();
        // The dialog stays open with the typed values, and nothing has been saved.
        return;
    }
    // Saves before accept(), so the new options are stored by the time the caller continues.
    SaveSet();
    accept();
}

void fSetting::cmdCancel_Click()
{
    reject();
}

void fSetting::cmdHelp_Click()
{
    Help::showContext(this, Help::OptionsAndCharges);
}

void fSetting::cmdPath_Click()
{
    // The browser starts from the path shown. The choice only reaches the box here and is stored
    // when OK is pressed.
    const QString chosen = Seams::GetFolder(QStringLiteral("请选择软件备份目录："), txtPath->text());
    // A cancelled browser empties the box: the program folder.
    txtPath->setText(chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen));
}

void fSetting::cmdReset_Click()
{
    if (Seams::MsgBox(QStringLiteral("重设录入初始用户资料吗？"), Seams::YesNo, Seams::Question) != Seams::Yes)
        return;
    try {
        // Raised inside the try block so that an absent recordset takes the same reporting path as
        // a failed write.
        if (!rSystem)
            engine::raise(engine::ErrObjectInvalid);
        // The new value reaches the record only with update(); a failure between the two calls
        // leaves an edit pending, which the catch block cancels.
        rSystem->edit();
        rSystem->setValue(QStringLiteral("Star"), false);
        rSystem->update();
    } catch (...) {
        // The file still says "started": the menus stay as they are.
        modGlobe::CancelPendingEdit(rSystem.get());
        // Reported after the pending edit is dropped, so the recordset is not left in edit mode
        // while the error is handled.
        modGlobe::ReportError();
        return;
    }
    // Toolbar button 5 keeps its caption until the next start.
    if (fMain *main = fMain::instance())
        main->showStartedMenus(false);
    // Reached only after the write succeeded, and set here too so that the flag is right even when
    // no main window exists.
    bStar = false;
}
