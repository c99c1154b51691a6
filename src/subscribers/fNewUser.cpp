/*
 * Runs the subscriber form: browsing, adding, editing, deleting and finding rows of one recordset
 * that the data control shows in bound boxes. Form_Load has to follow construction, because it
 * opens the store and the recordset that the handlers work on. Buttons() switches between
 * browsing, adding and editing, and the captions it sets decide whether the next click on the new
 * or edit button starts an operation or confirms it. A confirmed entry is checked here and then
 * written by the store; a refusal or an ordinary failure leaves the typed values on screen. Enter
 * and Esc pass through the event filter, so repeated Enter presses walk a new subscriber from box
 * to box until it can be saved.
 */
#include "fNewUser.h"

#include "DataControl.h"
#include "DateBox.h"
#include "InputCheck.h"
#include "KeyText.h"
#include "SubscriberNumbering.h"
#include "core/Globals.h"
#include "core/Seams.h"
#include "core/Settings.h"
#include "core/SkipOnError.h"
#include "core/modGlobe.h"
#include "desktop/AmountBox.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/modGlobeForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using modGlobe::FocusIfEmpty;
using modGlobe::FocusIfUnvisited;
namespace numbering = SubscriberNumbering;

// Optional hook, empty until something assigns it; saveNew() tests it before offering the work
// order and passes it the stored number.
std::function<void(const QString &number)> fNewUser::openAccountOrder;

namespace {
// Refers to the form built last and turns null when that form is destroyed, so instance() needs no
// clearing on close.
QPointer<fNewUser> g_instance;

const QString kCapNew = QStringLiteral("新增用户 &N");
const QString kCapConfirmNew = QStringLiteral("确定新增 &O");
const QString kCapEdit = QStringLiteral("修改资料 &E");
const QString kCapConfirmEdit = QStringLiteral("确定修改 &O");
const QString kCapCancel = QStringLiteral("取消新增 &C");
const QString kCapCancelEdit = QStringLiteral("取消修改 &C");
const QString kEditNotSaved = QStringLiteral("本次修改没有保存！");
const QString kNotDeleted = QStringLiteral("没有删除！");
// Marks an opening date that has not been chosen yet: SetNewDefaults() puts it in the box and
// CheckEnbaled() exchanges it for today's date.
const QDate kNotSetDate(2000, 1, 1);
} // namespace

// Builds the widgets only; no data is read before Form_Load().
fNewUser::fNewUser(QWidget *parent) : QWidget(parent)
{
    // Closing destroys the form, so the destructor runs soon after closeEvent() and calls unload()
    // a second time.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fNewUser"));
    setWindowTitle(QStringLiteral("新增用户"));
    buildUi();
    g_instance = this;
}

fNewUser::~fNewUser()
{
    // Covers a form destroyed without a close event, for instance together with its parent; after
    // a normal close this call changes nothing.
    unload();
}

fNewUser *fNewUser::instance()
{
    return g_instance;
}

// Hands out the recordset the form itself works on, so a caller that moves it also moves the
// form's current row.
std::shared_ptr<engine::Recordset> fNewUser::recordset() const
{
    return dtaUser->recordset();
}

void fNewUser::buildUi()
{
    auto *outer = new QVBoxLayout(modGlobe::ScrollingBody(this));
    lblNote
        = new QLabel(QStringLiteral("说明:带*号为必填项目；用鼠标指针指向该项内容或按扭并停留可以查看提示。"), this);
    outer->addWidget(lblNote);

    auto *body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto *frame = new QGroupBox(QStringLiteral("用户资料"), this);
    auto *grid = new QGridLayout(frame);
    body->addWidget(frame, 1);

    auto line = [this](const char *name, const QString &tip) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (!tip.isEmpty())
            e->setToolTip(tip);
        return e;
    };
    auto combo = [this](const char *name, const QString &tip) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setReadOnly(true); // picked from the list, never typed
        // Sized by the box, not by its longest entry: one long dictionary value must not crowd the form.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
        if (!tip.isEmpty())
            c->setToolTip(tip);
        return c;
    };
    auto date = [this](const char *name, const QString &tip) {
        auto *d = new DateBox(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setToolTip(tip);
        return d;
    };
    int row = 0;
    // Each logical column takes two grid columns, label then input: column 1 puts the label in
    // grid column 2 and the input in 3. A span of 3 from column 0 covers grid columns 1 to 3. The
    // row is captured by reference, so each ++row between calls moves the following pairs down.
    auto pair = [&](const QString &label, QWidget *w, int column, int span = 1) {
        grid->addWidget(new QLabel(label, frame), row, column * 2);
        grid->addWidget(w, row, column * 2 + 1, 1, span);
    };

    txtYongHuBanhao = line("txtYongHuBanhao", QStringLiteral("用户编号"));
    txtName = line("txtName", QStringLiteral("在此输入用户的姓名或单位名称"));
    {
        QFont f = txtName->font();
        f.setPointSizeF(10.5);
        txtName->setFont(f);
    }
    txtDH = line("txtDH", QStringLiteral("在此输入电话号码"));
    txtDW = line("txtDW", QStringLiteral("输入个人的单位或单位的详细名称"));
    txtAddress = line("txtAddress", QStringLiteral("在此输入用户地址"));
    txtShengFeiZheng = line("txtShengFeiZheng", QStringLiteral("用户的身份证号"));
    cboQiYi = combo("cboQiYi", QStringLiteral("用户所在区域,可在基本资料中预定区域"));
    cboLX = combo("cboLX", QString());
    txtIPdizhi = line("txtIPdizhi", QStringLiteral("输入个人的单位或单位的详细名称"));
    txtYouHui = line("txtYouHui", QString());
    txtCZF = line("txtCZF", QStringLiteral("此用户的初装费"));
    txtYeZu = line("txtYeZu", QStringLiteral("设定每月应扣的月租"));
    // The validator installed here is also how checkValues() and refusePastedAmount() recognise an
    // amount box; a line edit without it is checked for length only.
    for (QLineEdit *e : { txtCZF, txtYeZu, txtYouHui })
        AmountBox::install(e, AmountRule::amount(false));
    dtpAZ = date("dtpAZ", QStringLiteral("未报停用户启用计费的日期."));
    dtpEnd = date("dtpEnd", QStringLiteral("月租(服务)到期的日期."));
    cboAZRY = combo("cboAZRY", QStringLiteral("新开户的有线安装人员,可在基本资料中设定"));
    cekAutoCalc = new QCheckBox(QStringLiteral("启用计费(未启用不会计费,即处于停机状态)。"), this);
    cekAutoCalc->setObjectName(QStringLiteral("cekAutoCalc"));
    cekAutoCalc->setChecked(true);
    txtBeiZhu = line("txtBeiZhu", QStringLiteral("备注内容"));
    cmdOthers = new QPushButton(QStringLiteral("&Z 该用户其它资料"), this);
    cmdOthers->setObjectName(QStringLiteral("cmdOthers"));
    dtaUser = new DataControl(this);
    dtaUser->setObjectName(QStringLiteral("dtaUser"));

    pair(QStringLiteral("用户号*:"), txtYongHuBanhao, 0);
    pair(QStringLiteral("名 称 *:"), txtName, 1);
    ++row;
    pair(QStringLiteral("电 话:"), txtDH, 0);
    pair(QStringLiteral("单 位 :"), txtDW, 1);
    ++row;
    pair(QStringLiteral("地 址 *:"), txtAddress, 0, 3);
    ++row;
    pair(QStringLiteral("身份证号:"), txtShengFeiZheng, 0);
    pair(QStringLiteral("区 域  :"), cboQiYi, 1);
    ++row;
    pair(QStringLiteral("用户类型*:"), cboLX, 0);
    pair(QStringLiteral("IP地址 :"), txtIPdizhi, 1);
    ++row;
    pair(QStringLiteral("优惠金额 :"), txtYouHui, 0);
    pair(QStringLiteral("初装费 :"), txtCZF, 1);
    ++row;
    pair(QStringLiteral("月租 *:"), txtYeZu, 0);
    pair(QStringLiteral("开通日期 *:"), dtpAZ, 1);
    ++row;
    pair(QStringLiteral("月租至 *:"), dtpEnd, 0);
    pair(QStringLiteral("销售人员 :"), cboAZRY, 1);
    ++row;
    grid->addWidget(cekAutoCalc, row, 1, 1, 3);
    ++row;
    pair(QStringLiteral("备  注:"), txtBeiZhu, 0, 3);
    ++row;
    grid->addWidget(cmdOthers, row, 1);
    ++row;
    pair(QStringLiteral("状  态:"), dtaUser, 0, 3);
    grid->setRowStretch(row + 1, 1);

    auto *buttons = new QGroupBox(this);
    auto *bl = new QVBoxLayout(buttons);
    body->addWidget(buttons);
    // The pointer is taken by reference so that the member itself is set, and the order of the
    // calls is the order of the buttons from top to bottom.
    auto button = [&](QPushButton *&b, const char *name, const QString &caption, bool enabled, const QString &tip) {
        b = new QPushButton(caption, buttons);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(enabled);
        b->setToolTip(tip);
        bl->addWidget(b);
    };
    button(CmdNew, "CmdNew", kCapNew, true, QStringLiteral("新增用户资料，输入内容后再确认；"));
    button(cmdCancel, "cmdCancel", kCapCancel, false, QStringLiteral("取消新增用户状态"));
    button(cmdEdit, "cmdEdit", kCapEdit, false, QStringLiteral("修改当前用户的资料"));
    button(cmdDelet, "cmdDelet", QStringLiteral("删除用户 &D"), false, QStringLiteral("删除当前的用户"));
    button(cmdFind2, "cmdFind2", QStringLiteral("查流水号 &I"), false, QStringLiteral("按用户编号查找"));
    button(cmdPrint, "cmdPrint", QStringLiteral("打印全部 &P"), true, QStringLiteral("打印当前用户的所有资料"));
    button(cmdSetup, "cmdSetup", QStringLiteral("设置单据 &S"), false, QStringLiteral("设定打印用户登记表参数"));
    button(cmdPrintDJ, "cmdPrintDJ", QStringLiteral("打印单据 &U"), false, QStringLiteral("打印用户登记表单据"));
    button(
        cmdYJ, "cmdYJ", QStringLiteral("迁户打印 &M"), false, QStringLiteral("打印用户的迁户记录。按打印位置可选三项"));
    bl->addStretch(1);
    // Both candidates for the default button exist by now.
    setDefaultButton(CmdNew);

    // Bound in the table's own field order.
    dtaUser->bind(txtYongHuBanhao, QStringLiteral("编号"));
    dtaUser->bind(txtName, QStringLiteral("名称"));
    dtaUser->bind(txtDH, QStringLiteral("电话"));
    dtaUser->bind(txtDW, QStringLiteral("单位"));
    dtaUser->bind(txtAddress, QStringLiteral("地址"));
    dtaUser->bind(txtShengFeiZheng, QStringLiteral("身份证"));
    dtaUser->bind(cboQiYi, QStringLiteral("区域"));
    dtaUser->bind(cboLX, QStringLiteral("用户类型"));
    dtaUser->bind(txtIPdizhi, QStringLiteral("IP地址"));
    dtaUser->bind(txtYouHui, QStringLiteral("优惠金额"));
    dtaUser->bind(txtCZF, QStringLiteral("初装费"));
    dtaUser->bind(txtYeZu, QStringLiteral("月租"));
    dtaUser->bind(dtpAZ, QStringLiteral("开通日期"));
    dtaUser->bind(dtpEnd, QStringLiteral("终止日期"));
    dtaUser->bind(cboAZRY, QStringLiteral("销售人员"));
    dtaUser->bind(cekAutoCalc, QStringLiteral("计费状态"));
    dtaUser->bind(txtBeiZhu, QStringLiteral("备注"));

    connect(dtaUser, &DataControl::reposition, this, &fNewUser::showStatusLine);
    connect(CmdNew, &QPushButton::clicked, this, &fNewUser::CmdNew_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fNewUser::cmdCancel_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &fNewUser::cmdEdit_Click);
    connect(cmdDelet, &QPushButton::clicked, this, &fNewUser::cmdDelet_Click);
    connect(cmdFind2, &QPushButton::clicked, this, &fNewUser::cmdFind2_Click);
    // The documents and the other-information dialog live with the printing side; they find this form through
    // instance() and are run by name. A button whose command is not installed is not offered.
    for (QPushButton *b : { cmdOthers, cmdPrint, cmdSetup, cmdPrintDJ, cmdYJ }) {
        // The object name is part of the command key, for example "fNewUser.cmdPrint"; renaming a
        // button here breaks the link to its command.
        const QString name = QStringLiteral("fNewUser.") + b->objectName();
        connect(b, &QPushButton::clicked, this, [name] { Commands::run(name); });
        // Visibility is decided once, while the form is built, so a command installed later does
        // not bring its button back on this form.
        b->setVisible(Commands::has(name));
    }

    // Enter and Esc act on the default and cancel buttons from every input, as in a dialog.
    installEventFilter(this);
    // Takes in the widgets that exist at this point, including the line edits inside the combo
    // boxes; one created later would need its own filter for Enter and Esc to work in it.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void fNewUser::Form_Load()
{
    // Each loading step has its own handler: an exception is reported and the next step still
    // runs, so one unreadable dictionary table does not keep the form from opening.
    auto step = [](auto &&f) {
        try {
            f();
        } catch (...) {
            modGlobe::ReportError();
        }
    };
    step([&] {
        ++iOpenForms;
        // Set together with the counter, so that unload() takes back exactly the one that was
        // added.
        m_loaded = true;
        SetStatusText(QStringLiteral("正在加载数据...."));
    });
    step([&] {
        // 10410 x 6660 twips at 15 twips to the pixel.
        resize(694, 444);
        modGlobe::ScaleFormToScreen(this);
        Commands::showChild(this, true);
    });
    step([&] { sDateStem = numbering::dateStem(Seams::today()); });
    step([&] { iCalcDate = GetSettingInt(QStringLiteral("System"), QStringLiteral("CalcDate"), 15); });
    step([&] { setWindowTitle(bStar ? QStringLiteral("开 户") : QStringLiteral("新增用户...录入初始用户")); });
    step([&] { bUseDate = GetSettingBool(QStringLiteral("System"), QStringLiteral("UseDate"), true); });
    step([&] {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        m_store = std::make_unique<subscribers::SubscriberStore>(dbData);
    });
    // Captures by reference, which is sound because step() runs its function at once, before the
    // arguments go out of scope.
    auto fill = [&](QComboBox *box, const char *table, const char *field) {
        step([&] {
            auto rs = dbData->openRecordset(QString::fromUtf8(table), engine::RecordsetType::Snapshot);
            modGlobe::FillComboFromRs(rs.get(), box, QString::fromUtf8(field));
            // No entry is preselected; otherwise a required list would look filled in although
            // nobody had chosen from it.
            box->setCurrentIndex(-1);
        });
    };
    fill(cboAZRY, "销售人员", "Name");
    fill(cboQiYi, "区域", "区域");
    fill(cboLX, "用户类型", "用户类型");
    step([&] {
        auto rs = m_store->openSubscribers();
        // Both ends true at once means an empty recordset, which has no last or first row to move
        // to. Otherwise the pass to the end and back leaves the form on the first row.
        if (!(rs->bof() && rs->eof())) {
            rs->moveLast();
            rs->moveFirst();
        }
        dtaUser->setRecordset(rs);
    });
    step([&] {
        // Has to follow setRecordset(), because the edit, delete, find and print buttons are
        // enabled by whether there are rows.
        Buttons(0);
        SetStatusText(QStringLiteral("就绪"));
    });
    // Applies only to the entry of initial subscribers, where saveNew() shows the same conversion
    // of remaining months into a balance for confirmation.
    if (!bStar)
        step([&] {
            Seams::MsgBox(
                QStringLiteral("初始化用户资料时，确定了用户的服务期限后，系统将剩余服务月份按每月月租计算余额！ "),
                Seams::OkOnly, Seams::Information, QStringLiteral("初始化用户资料"));
        });
}

// May be called repeatedly: the flag lets only the first call after loading lower the count of
// open forms.
void fNewUser::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    --iOpenForms;
}

void fNewUser::closeEvent(QCloseEvent *event)
{
    // While the inputs are open the close is refused with a warning, so typed values are not lost;
    // the operator has to confirm or cancel first.
    if (bEditing) {
        event->ignore();
        modGlobe::WarnPendingEdit();
        return;
    }
    // A pending row never outlives the window.
    modGlobe::CancelPendingEdit(recordset().get());
    // Lowers the count at once instead of waiting for the deferred deletion of the form.
    unload();
    event->accept();
}

// A missing recordset or a failing count reads as no rows, which leaves the buttons that need a
// row disabled.
bool fNewUser::hasRows() const
{
    auto rs = dtaUser->recordset();
    try {
        return rs && rs->recordCount() > 0;
    } catch (...) {
        return false;
    }
}

void fNewUser::showStatusLine()
{
    modGlobe::SkipOnError([&] {
        auto rs = dtaUser->recordset();
        if (!rs)
            return;
        const int count = rs->recordCount();
        // The position counts from zero, so the first of 12 rows shows as 1 of 12; an empty
        // recordset shows 0 and is not asked for its position.
        const int position = count > 0 ? rs->absolutePosition() + 1 : 0;
        dtaUser->setCaption(QStringLiteral("登记用户共:") + QString::number(count) + QStringLiteral("  第:")
            + QString::number(position));
    });
}

// At most one of the two buttons is the default. The choice is also kept in m_default, because
// eventFilter() passes that pointer on for Enter.
void fNewUser::setDefaultButton(QPushButton *button)
{
    for (QPushButton *b : { CmdNew, cmdEdit })
        if (b)
            b->setDefault(b == button);
    m_default = button;
}

// Mode 0 is browsing, 1 adding, 2 editing; other values change nothing. Modes 1 and 2 set only
// what differs from browsing, so they are entered from mode 0 and left through it. The captions
// are state as well: CmdNew_Click() and EditZiLiao() compare them to tell a start from a
// confirmation.
void fNewUser::Buttons(int iMode)
{
    const bool rows = hasRows();
    switch (iMode) {
    case 0:
        // Replaces the "adding" or "editing" caption that the other modes leave on the data
        // control.
        showStatusLine();
        CmdNew->setText(kCapNew);
        CmdNew->setEnabled(true);
        cmdEdit->setText(kCapEdit);
        cmdEdit->setEnabled(rows);
        cmdCancel->setText(kCapCancel);
        cmdCancel->setEnabled(false);
        cmdDelet->setEnabled(rows);
        cmdFind2->setEnabled(rows);
        for (QPushButton *b : { cmdPrint, cmdPrintDJ, cmdSetup, cmdYJ })
            b->setEnabled(rows);
        ControlEnabeld(false);
        break;
    case 1:
        dtaUser->setCaption(QStringLiteral("正在增加用户..."));
        CmdNew->setText(kCapConfirmNew);
        cmdEdit->setEnabled(false);
        cmdCancel->setEnabled(true);
        cmdDelet->setEnabled(false);
        cmdFind2->setEnabled(false);
        ControlEnabeld(true);
        break;
    case 2:
        dtaUser->setCaption(QStringLiteral("正在修改用户..."));
        CmdNew->setEnabled(false);
        cmdEdit->setText(kCapConfirmEdit);
        // An edit begins without a way to cancel; EditZiLiao() enables this button after the first
        // refused or failed write.
        cmdCancel->setEnabled(false);
        cmdDelet->setEnabled(false);
        cmdFind2->setEnabled(false);
        ControlEnabeld(true);
        break;
    default:
        break;
    }
}

// The single switch between viewing and typing. The inputs and bEditing always change together, so
// closeEvent() can rely on the flag to know that values may be unsaved.
void fNewUser::ControlEnabeld(bool bEnabled)
{
    for (QWidget *w :
        std::initializer_list<QWidget *> { txtYongHuBanhao, txtDH, txtDW, txtName, dtpAZ, dtpEnd, cboAZRY, cboLX,
            cboQiYi, txtAddress, txtShengFeiZheng, txtCZF, txtBeiZhu, cekAutoCalc, txtIPdizhi, txtYeZu, txtYouHui })
        w->setEnabled(bEnabled);
    // Moving to another row is blocked while typing, since that would pull the pending row away
    // from the boxes.
    dtaUser->setEnabled(!bEnabled);
    cmdOthers->setEnabled(!bEnabled);
    bEditing = bEnabled;
}

// Empties the marks that the walk in CheckEnbaled() reads, so that the next new subscriber is led
// through these boxes again.
void fNewUser::ClearTags()
{
    for (QWidget *w : std::initializer_list<QWidget *> { txtYongHuBanhao, txtDH, txtDW, txtAddress, txtShengFeiZheng,
             txtCZF, txtBeiZhu, dtpEnd, cboLX, txtIPdizhi, txtYeZu, txtYouHui, cboAZRY })
        modGlobe::SetTag(w, QString());
}

// Labels the messages name the boxes by, as the form shows them.
QList<fNewUser::Box> fNewUser::boxes() const
{
    // Each entry holds the box, the label for messages and the table field whose size limits the
    // text. Label and field can differ: dtpEnd is called "月租至" but stored in "终止日期". The check box
    // is left out because it has no text to check. The order decides which of several bad values
    // is reported first.
    return { { txtYongHuBanhao, QStringLiteral("用户号"), QStringLiteral("编号") },
        { txtName, QStringLiteral("名称"), QStringLiteral("名称") },
        { txtDH, QStringLiteral("电话"), QStringLiteral("电话") },
        { txtDW, QStringLiteral("单位"), QStringLiteral("单位") },
        { txtAddress, QStringLiteral("地址"), QStringLiteral("地址") },
        { txtShengFeiZheng, QStringLiteral("身份证号"), QStringLiteral("身份证") },
        { cboQiYi, QStringLiteral("区域"), QStringLiteral("区域") },
        { cboLX, QStringLiteral("用户类型"), QStringLiteral("用户类型") },
        { txtIPdizhi, QStringLiteral("IP地址"), QStringLiteral("IP地址") },
        { txtYouHui, QStringLiteral("优惠金额"), QStringLiteral("优惠金额") },
        { txtCZF, QStringLiteral("初装费"), QStringLiteral("初装费") },
        { txtYeZu, QStringLiteral("月租"), QStringLiteral("月租") },
        { dtpAZ, QStringLiteral("开通日期"), QStringLiteral("开通日期") },
        { dtpEnd, QStringLiteral("月租至"), QStringLiteral("终止日期") },
        { cboAZRY, QStringLiteral("销售人员"), QStringLiteral("销售人员") },
        { txtBeiZhu, QStringLiteral("备注"), QStringLiteral("备注") } };
}

// The result is false in every case, so a check can report and fail in one return statement.
bool fNewUser::refuseAt(QWidget *box, const QString &message)
{
    Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation);
    // Selected text is replaced by the next keystroke, which suits a line edit; combo boxes and
    // date boxes only get the focus.
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->selectAll();
    box->setFocus();
    return false;
}

// Stops at the first bad value, so the operator sees one message at a time. Used for both new and
// edited subscribers.
bool fNewUser::checkValues()
{
    const QList<Box> all = boxes();
    for (const Box &b : all) {
        QString message;
        // Three kinds of check follow: amount rule, plausible date, text length. An empty date
        // passes here, and text is measured against the size of its table field.
        auto *edit = qobject_cast<QLineEdit *>(b.box);
        // An amount box is checked by the rule it was given.
        if (auto *amount = edit ? qobject_cast<const AmountBox::Validator *>(edit->validator()) : nullptr)
            message = InputCheck::notAnAmount(b.label, edit->text(), amount->rule());
        else if (auto *d = qobject_cast<DateBox *>(b.box))
            message = d->isNull() ? QString() : InputCheck::unreasonableDate(b.label, d->date());
        else
            message = InputCheck::tooLong(b.label, modGlobe::ControlText(b.box), dtaUser->fieldSize(b.field));
        if (!message.isEmpty())
            return refuseAt(b.box, message);
    }
    // Compares two boxes, so it comes after each date has passed on its own; without an end date
    // there is nothing to compare.
    if (!dtpEnd->isNull()) {
        const QString message = InputCheck::endBeforeStart(
            QStringLiteral("月租至"), dtpEnd->date(), QStringLiteral("开通日期"), dtpAZ->date(), Seams::today());
        if (!message.isEmpty())
            return refuseAt(dtpEnd, message);
    }
    return true;
}

// One step of the guided entry. Each call starts from the top and returns false at the first box
// that still needs attention, having moved the focus there; the next Enter calls it again and gets
// further. True means every stop is passed and saving may go on. The order of the tests is
// therefore the order in which the operator meets the boxes.
bool fNewUser::CheckEnbaled()
{
    try {
        clearRequiredHint();
        // Values that cannot be stored are refused before the walk goes on, at the box that holds them.
        if (!checkValues())
            return false;
        if (FocusIfUnvisited(txtYongHuBanhao))
            return false;
        if (requiredStep(txtYongHuBanhao))
            return false;
        if (requiredStep(txtName))
            return false;
        if (FocusIfUnvisited(txtDH))
            return false;
        if (FocusIfUnvisited(txtDW))
            return false;
        if (FocusIfUnvisited(txtAddress))
            return false;
        if (requiredStep(txtAddress))
            return false;
        if (FocusIfUnvisited(txtShengFeiZheng))
            return false;
        if (FocusIfUnvisited(cboQiYi))
            return false;
        if (requiredStop(cboLX))
            return false;
        if (FocusIfUnvisited(txtIPdizhi))
            return false;
        if (FocusIfUnvisited(txtYouHui))
            return false;
        if (FocusIfUnvisited(txtCZF))
            return false;
        if (FocusIfUnvisited(txtYeZu))
            return false;
        // A rent of zero is allowed but has to be confirmed. Yes changes the tag from "T" to "8",
        // so this condition no longer holds on later Enters and the question is not repeated; No
        // returns to the box and leaves the tag, so it is asked again.
        if (modGlobe::Tag(txtYeZu) == QLatin1String("T") && numbering::leadingAmount(txtYeZu->text()).isZero()) {
            if (Seams::MsgBox(QStringLiteral("此用户月租为0 ？"), Seams::YesNo, Seams::Question) == Seams::Yes) {
                modGlobe::SetTag(txtYeZu, QStringLiteral("8"));
            } else {
                txtYeZu->setFocus();
                return false;
            }
        }
        if (requiredStop(txtYeZu))
            return false;
        // Today replaces the marker date and the walk stops so it can be seen or changed. On the
        // next Enter the date no longer equals the marker and the walk goes on.
        if (dtpAZ->date() == kNotSetDate) {
            dtpAZ->setDate(Seams::today());
            dtpAZ->setFocus();
            return false;
        }
        // For initial subscribers the end date is proposed once as the last day of the current
        // year: on 10 May 2024 it becomes 31 December 2024. The tag keeps a later pass from
        // overwriting what the operator then enters.
        if (!bStar && modGlobe::Tag(dtpEnd).isEmpty()) {
            dtpEnd->setDate(QDate(Seams::today().year(), 12, 31));
            modGlobe::SetTag(dtpEnd, QStringLiteral("T"));
            dtpEnd->setFocus();
            return false;
        }
        if (FocusIfUnvisited(cboAZRY))
            return false;
        if (FocusIfUnvisited(txtBeiZhu))
            return false;
        return true;
    } catch (...) {
        // An exception counts as not ready, so nothing is saved after a check that could not
        // finish.
        return false;
    }
}

// The opening date gets the marker rather than today, which makes the walk stop there once.
void fNewUser::SetNewDefaults()
{
    const QDate today = Seams::today();
    dtpAZ->setDate(kNotSetDate);
    dtpEnd->setDate(numbering::defaultEndDate(bStar, today, iCalcDate));
    cekAutoCalc->setChecked(true);
}

void fNewUser::CmdNew_Click()
{
    // The caption set by Buttons() is the only record of which half of the operation comes next.
    if (CmdNew->text() == kCapConfirmNew)
        saveNew();
    else
        startNew();
}

void fNewUser::startNew()
{
    try {
        auto rs = dtaUser->recordset();
        if (!rs || !m_store)
            engine::raise(engine::ErrObjectInvalid);
        // A row already pending is used again instead of starting a second one.
        if (rs->editMode() == engine::dbEditNone)
            rs->addNew();
        // Comes before the defaults and the number, which would otherwise be overwritten by the
        // values of the row.
        dtaUser->showCurrent();
        setDefaultButton(CmdNew);
        SetNewDefaults();
        Buttons(1);
        // Only a proposal: the operator can change it, and the store still reports a duplicate
        // when the row is saved.
        txtYongHuBanhao->setText(numbering::formatNumber(bUseDate, sDateStem, m_store->currentSerial()));
        // Needs the inputs enabled by Buttons(1), because a disabled widget cannot take the focus.
        FocusIfUnvisited(txtYongHuBanhao);
    } catch (...) {
        modGlobe::ReportError();
        // A start that failed halfway is undone, so that neither a pending row nor open inputs
        // remain.
        cancelAddition();
    }
}

// Confirms an addition. Every early return leaves the form in adding mode with the typed values,
// and only a stored row leads on to Buttons(0).
void fNewUser::saveNew()
{
    QString number;
    try {
        if (!CheckEnbaled())
            return;
        const QDate today = Seams::today();
        const QDate end = dtpEnd->date();
        const Money rent = numbering::leadingAmount(txtYeZu->text());
        if (!bStar) {
            // With 3 months left and a monthly rent of 20 the prompt proposes a balance of 60.
            const int m = numbering::monthsLeft(end, today);
            const QString prompt = QStringLiteral("系统已计算出此用户还剩下: ") + QString::number(m)
                + QStringLiteral(" 个月服务，按每月月租: ") + txtYeZu->text()
                + QStringLiteral(" 计算，折换成余额相当于:") + (rent * m).toPlainString()
                + QStringLiteral(",如果不是，请确定此用户的期限！");
            if (Seams::MsgBox(prompt, Seams::YesNo, Seams::Information, QStringLiteral("初始化用户余额"))
                != Seams::Yes) {
                // The tags are still set here, so after the end date is corrected the next Enter
                // does not lead through all the boxes again.
                dtpEnd->setFocus();
                return;
            }
        }
        // Cleared before the write, so after a duplicate or a failed write the next confirmation
        // stops at these boxes again.
        ClearTags();
        // The number is stored without the blanks around it; the box shows what is stored.
        txtYongHuBanhao->setText(KeyText::clean(txtYongHuBanhao->text()));
        const subscribers::FieldValues values = dtaUser->boundValues();
        // Kept apart from the box, which is refreshed from the recordset before the number is
        // handed to openAccountOrder.
        number = txtYongHuBanhao->text();
        const auto result
            = m_store->saveNew(*dtaUser->recordset(), values, numbering::openingBalance(rent, end, today));
        // The number is selected for retyping and the form stays in adding mode with the other
        // values untouched.
        if (result == subscribers::SubscriberStore::SaveResult::Duplicate) {
            txtYongHuBanhao->selectAll();
            txtYongHuBanhao->setFocus();
            return;
        }
    } catch (...) {
        // Nothing was stored; what the operator typed stays on screen to be corrected or abandoned.
        modGlobe::ReportError();
        Seams::MsgBox(
            QStringLiteral("新增没有保存！您输入的内容仍在窗口中，请更正后再按“确定新增”，或按“取消新增”放弃新增。"),
            Seams::OkOnly, Seams::Exclamation);
        return;
    }
    // Browsing mode comes first, then the redraw from the recordset; with the focus on CmdNew the
    // next Enter begins another subscriber.
    Buttons(0);
    dtaUser->notifyMoved();
    CmdNew->setFocus();
    if (bStar && openAccountOrder
        && Seams::MsgBox(
               QStringLiteral("成功保存用户资料!立即填写派工单吗？"), Seams::YesNo, Seams::Question, QString(), 2)
            == Seams::Yes)
        openAccountOrder(number);
}

// Serves three cases: cancelling an addition, abandoning an edit after a refused write, and
// cleaning up when startNew() fails.
void fNewUser::cancelAddition()
{
    // The pending row is dropped before the redraw, so the boxes show a stored row again. The two
    // steps after it are guarded separately, so a failure in one does not keep the form from
    // leaving its editing state.
    modGlobe::CancelPendingEdit(dtaUser->recordset().get());
    modGlobe::SkipOnError([&] { Buttons(0); });
    modGlobe::SkipOnError([&] { dtaUser->notifyMoved(); });
    CmdNew->setFocus();
    ClearTags();
    clearRequiredHint();
}

void fNewUser::cmdCancel_Click()
{
    cancelAddition();
}

// Handles both clicks on the edit button, told apart by its caption: the first opens the current
// row for editing, the second checks and writes it. bPai suppresses the reminder that such changes
// normally go through a work order.
void fNewUser::EditZiLiao(bool bPai)
{
    auto rs = dtaUser->recordset();
    if (cmdEdit->text() == kCapEdit) {
        // Only a reminder; the edit goes on after it is closed.
        if (bStar && !bPai)
            Seams::MsgBox(QStringLiteral("此操作正常情况应在派工界面进行，通过录入一张派工单完成操作。"), Seams::OkOnly,
                Seams::Exclamation);
        try {
            if (!rs || !m_store)
                engine::raise(engine::ErrObjectInvalid);
            if (rs->editMode() == engine::dbEditNone)
                rs->edit();
            setDefaultButton(cmdEdit);
            Buttons(2);
        } catch (...) {
            // A row changed on another workstation is handled by showing it afresh. Other failures
            // drop the pending edit and are reported.
            if (modGlobe::RowChangedElsewhere()) {
                changedElsewhere(kEditNotSaved);
                return;
            }
            modGlobe::CancelPendingEdit(rs.get());
            modGlobe::ReportError();
        }
        return;
    }
    // The typed values stay on screen until they are written: a refused or failed write leaves the form editing,
    // so that nothing the operator typed is lost and nothing is shown as saved that was not.
    auto offerCancel = [&] {
        // Until now Cancel was disabled and carried the caption for additions; Buttons(0) restores
        // both when editing ends.
        cmdCancel->setText(kCapCancelEdit);
        cmdCancel->setEnabled(true);
    };
    // An edit is not walked box by box: required values come first, then amounts, dates and
    // lengths, each failure with its own message.
    if (!checkRequired() || !checkValues()) {
        offerCancel();
        return;
    }
    // Has to come before boundValues() is read, so that the cleaned number is the one checked for
    // duplicates and written.
    txtYongHuBanhao->setText(KeyText::clean(txtYongHuBanhao->text()));
    try {
        if (m_store->saveEdit(*rs, dtaUser->boundValues()) == subscribers::SubscriberStore::SaveResult::Duplicate) {
            offerCancel();
            txtYongHuBanhao->selectAll();
            txtYongHuBanhao->setFocus();
            return;
        }
    } catch (...) {
        // A conflict is the one write failure that gives up the typed values, since they were
        // based on a row that no longer exists in that form.
        if (modGlobe::RowChangedElsewhere()) {
            changedElsewhere(kEditNotSaved);
            return;
        }
        modGlobe::ReportError();
        Seams::MsgBox(
            QStringLiteral("修改没有保存！您输入的内容仍在窗口中，请更正后再按“确定修改”，或按“取消修改”放弃修改。"),
            Seams::OkOnly, Seams::Exclamation);
        offerCancel();
        return;
    }
    Buttons(0);
    dtaUser->notifyMoved();
    // cmdEdit stays the default button: the focus on it lets the next Enter start the next edit, whatever input
    // had the focus before the inputs were disabled.
    cmdEdit->setFocus();
}

// Another workstation changed or deleted the subscriber since the form showed it: nothing was written. The form
// leaves editing and shows the data file as it is now: the row as changed, or, when it is gone, the next one.
void fNewUser::changedElsewhere(const QString &what)
{
    Seams::MsgBox(QStringLiteral("另一工作站已修改或删除了此用户，") + what
            + QStringLiteral("窗口中显示的是数据文件中现在的资料，请核对后再操作。"),
        Seams::OkOnly, Seams::Exclamation);
    showDataAsNow();
}

void fNewUser::showDataAsNow()
{
    // A return inside this function leaves only the repositioning; the buttons and boxes below are
    // refreshed in either case.
    modGlobe::SkipOnError([&] {
        auto rs = dtaUser->recordset();
        if (!rs)
            return;
        try {
            // A probe whose value is not used: if the current row can still be read, the position
            // stays; an engine error means it is gone.
            rs->value(0);
            return;
        } catch (const engine::EngineError &) {
        }
        rs->moveNext(); // passes over rows gone as well
        // If the last of five rows was deleted, moveNext() runs past the end and the form goes on
        // with the first of the remaining four.
        if (rs->eof() && rs->recordCount() > 0)
            rs->moveFirst();
        // Still at the end means no row was found to stand on, so the query is run again.
        if (rs->eof())
            rs->requery();
    });
    modGlobe::SkipOnError([&] { Buttons(0); });
    modGlobe::SkipOnError([&] { dtaUser->notifyMoved(); });
    cmdEdit->setFocus();
}

// The number, the name and the address are required of an edit as of a new subscriber; blanks are no value.
bool fNewUser::checkRequired()
{
    // Stops at the first blank box, so one message appears per attempt.
    for (QLineEdit *e : { txtYongHuBanhao, txtName, txtAddress })
        if (refuseBlank(e))
            return false;
    return true;
}

// A required box of the walk: an empty one is stopped at, one of blanks only is refused by name.
bool fNewUser::requiredStep(QLineEdit *box)
{
    // The order matters: an empty box is caught by the first test with a status bar hint, and only
    // one holding blanks, such as two spaces, reaches the second with its message.
    return requiredStop(box) || refuseBlank(box);
}

// The walk stops at an empty required box; the status bar says which one, so that an Enter that seems to do
// nothing is explained.
bool fNewUser::requiredStop(QWidget *box)
{
    // A true result means the focus has already been moved to the box.
    if (!FocusIfEmpty(box))
        return false;
    showRequiredHint(box);
    return true;
}

void fNewUser::showRequiredHint(QWidget *box)
{
    const QString label = labelOf(box);
    QString hint;
    // An empty list cannot be satisfied by choosing, so its hint sends the operator to the menu
    // where entries are added.
    if (auto *combo = qobject_cast<QComboBox *>(box)) {
        // A list filled meanwhile shows only when the form is opened again.
        hint = combo->count() == 0
            ? QStringLiteral("“%1”是必填项目，但列表是空的：请先在“资料”菜单的“%1”中增加，再重新打开本窗口。")
            : QStringLiteral("“%1”是必填项目：请从列表中选择后回车。");
    } else {
        hint = QStringLiteral("“%1”是必填项目：请填写后回车。");
    }
    // One argument is enough for the text that contains %1 twice, because arg() replaces every
    // occurrence of the marker.
    SetStatusText(hint.arg(label));
    m_requiredHint = true;
}

void fNewUser::clearRequiredHint()
{
    // The flag limits the reset to a hint set by showRequiredHint(); other status texts stay as
    // they are.
    if (!m_requiredHint)
        return;
    m_requiredHint = false;
    SetStatusText(QStringLiteral("就绪"));
}

// True, after a message naming the box, when a required box holds nothing but blanks.
bool fNewUser::refuseBlank(QLineEdit *box)
{
    // The cleaned text is used for the test only; the box keeps what was typed.
    if (!KeyText::clean(box->text()).isEmpty())
        return false;
    refuseAt(box, QStringLiteral("“%1”不能为空！").arg(labelOf(box)));
    return true;
}

// Gives an empty label for a widget that boxes() does not list.
QString fNewUser::labelOf(const QWidget *box) const
{
    for (const Box &b : boxes())
        if (b.box == box)
            return b.label;
    return QString();
}

void fNewUser::cmdEdit_Click()
{
    EditZiLiao(false);
}

// Returns true only after the row has been deleted; a refusal by the operator, a conflict and an
// error all give false.
bool fNewUser::DelRecordset()
{
    try {
        auto rs = dtaUser->recordset();
        // An empty recordset stands at both ends, so it is reported here as having no current
        // record before any field is read.
        if (!rs || !m_store || rs->bof() || rs->eof())
            engine::raise(engine::ErrNoCurrentRecord);
        const QString name = rs->value(QStringLiteral("名称")).toString();
        // Outside initial entry a remaining balance needs a confirmation of its own: with a
        // balance of 35 the operator is asked twice, with 0 only once.
        if (bStar && !Money::fromVariant(rs->value(QStringLiteral("当前余额"))).isZero()) {
            if (Seams::MsgBox(QStringLiteral("用户:'") + name
                        + QStringLiteral("',账户余额不为0!(服务未到期或欠费),真的要删除吗？"),
                    Seams::YesNo, Seams::Critical)
                == Seams::No)
                return false;
        }
        if (Seams::MsgBox(QStringLiteral("删除此用户将不可撤消操作，并且将删除施工单中及缴费记录中关于此户的记录， "
                                         "确实要删除用户: '")
                    + name + QStringLiteral("'"),
                Seams::YesNo, Seams::Question, QString(), 2)
            == Seams::No)
            return false;
        m_store->deleteCurrent(*rs);
        dtaUser->notifyMoved();
        // Runs after the deletion so that the row count is the new one; when the last subscriber
        // is gone, the edit, delete, find and print buttons are disabled.
        Buttons(0);
        return true;
    } catch (...) {
        // Tested before the general report, because a row changed elsewhere was not deleted and
        // has to be shown as it is now.
        if (modGlobe::RowChangedElsewhere()) {
            changedElsewhere(kNotDeleted);
            return false;
        }
        modGlobe::ReportError();
        modGlobe::SkipOnError([&] { dtaUser->notifyMoved(); });
        return false;
    }
}

void fNewUser::cmdDelet_Click()
{
    DelRecordset();
}

// Looks for the given number, or asks for one when it is blank. Blank input in the dialog as well
// ends the search without moving the current row.
bool fNewUser::FindUser(const QString &sFind)
{
    QString number = KeyText::clean(sFind);
    if (number.isEmpty())
        number = KeyText::clean(Seams::InputBox(QStringLiteral("请输入要查找的编号:")));
    if (number.isEmpty())
        return false;
    bool found = false;
    try {
        found = m_store && m_store->findByNumber(*dtaUser->recordset(), number);
    } catch (...) {
        modGlobe::ReportError();
    }
    // Redraws whether or not the search succeeded, so the boxes agree with wherever the recordset
    // now stands.
    modGlobe::SkipOnError([&] { dtaUser->notifyMoved(); });
    return found;
}

void fNewUser::cmdFind2_Click()
{
    // The empty argument makes FindUser() ask for the number.
    FindUser(QString());
}

// Unlike FindUser(), it never prompts and passes the name on exactly as given, without removing
// blanks.
bool fNewUser::FindUserByName(const QString &name)
{
    if (name.isEmpty())
        return false;
    bool found = false;
    try {
        found = m_store && m_store->findByName(*dtaUser->recordset(), name);
    } catch (...) {
        modGlobe::ReportError();
    }
    modGlobe::SkipOnError([&] { dtaUser->notifyMoved(); });
    return found;
}

// True means the key is swallowed.
bool fNewUser::filterComboKey(QKeyEvent *key)
{
    // Values come from the dictionaries only: every typed character, Backspace and Delete included, is dropped.
    if (key->key() == Qt::Key_Delete || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
        return true;
    // Arrow keys carry no text and pass, so the choice can still be changed from the keyboard. Tab
    // is exempted by key because it does carry text and has to move the focus.
    const QString text = key->text();
    return !text.isEmpty() && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
}

// Text pasted or committed by an input method into an amount box that the box cannot take as an amount (no digit
// in it, a sign, a value beyond the limit) is refused by the box's name and limit; the box keeps what it held.
bool fNewUser::refusePastedAmount(QLineEdit *box, const QString &incoming)
{
    // Line edits without an amount validator leave here, so pasting into names, addresses and the
    // like is not affected.
    const auto *amount = qobject_cast<const AmountBox::Validator *>(box->validator());
    if (!amount || incoming.isEmpty())
        return false;
    // Works out the text the box would hold without changing it. With "120", the "2" selected and
    // "5" pasted, start is 1, the result is "150" and the cursor position 2.
    QString would = box->text();
    const int start = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    would.replace(start, box->hasSelectedText() ? int(box->selectedText().size()) : 0, incoming);
    int pos = start + int(incoming.size());
    // Besides text the validator rejects outright, content without a single digit is refused;
    // blanks alone are exempt from that second test.
    const bool refused = amount->validate(would, pos) == QValidator::Invalid
        || (!incoming.trimmed().isEmpty()
            && std::none_of(incoming.begin(), incoming.end(), [](QChar c) { return c.isDigit(); }));
    if (refused)
        Seams::MsgBox(InputCheck::notAnAmount(labelOf(box), QStringLiteral("?"), amount->rule()), Seams::OkOnly,
            Seams::Exclamation);
    return refused;
}

// Sees the events of the form and its child widgets before they do; returning true keeps an event
// from its target.
bool fNewUser::eventFilter(QObject *watched, QEvent *event)
{
    // Input method text arrives as its own event type, so it is tested before the lines below sort
    // out everything but key presses.
    if (auto *box = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::InputMethod
            && refusePastedAmount(box, static_cast<QInputMethodEvent *>(event)->commitString()))
            return true;
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Paste)
            && refusePastedAmount(box, QApplication::clipboard()->text()))
            return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Comes before the combo box filter, which would swallow Enter and Esc as keys that carry
    // text.
    if (modGlobe::RouteEnterEscape(watched, key, m_default, cmdCancel))
        return true;
    // The key can arrive at the combo box or at the line edit inside it, so both are compared.
    for (QComboBox *c : { cboAZRY, cboLX, cboQiYi })
        if (watched == c || watched == c->lineEdit())
            return filterComboKey(key);
    return QWidget::eventFilter(watched, event);
}
