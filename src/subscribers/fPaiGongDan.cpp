/*
 * Shows, adds, edits and deletes work orders in one window whose state is m_status: at rest (0),
 * adding (1) or editing (2). Enter drives adding: eventFilter routes it to CmdNew_Click, which
 * first looks the subscriber up in doFind, then moves on through the boxes with bCheckEnabled, and
 * after the last one checks and stores the order. The store's recordsets rGongDan and rYongHu hold
 * the current order and subscriber, so every method that moves them changes what the others read.
 * bFound says that the lookup box still names the row in rYongHu; bOrderShown decides which
 * buttons work. Form_Load has to run before the buttons are of use, because it creates the store.
 */
#include "fPaiGongDan.h"

#include "InputCheck.h"
#include "KeyText.h"
#include "desktop/Commands.h"
#include "core/EraseQuestion.h"
#include "core/Globals.h"
#include "desktop/LongValues.h"
#include "core/Seams.h"
#include "core/SkipOnError.h"
#include "core/modGlobe.h"
#include "desktop/modGlobeForms.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, so after a close instance() gives
// nullptr and Open builds a new window.
QPointer<fPaiGongDan> fPaiGongDan::s_instance;
// While this is unset, doFind skips the choice among similar names, and a text that findSubscriber
// does not match counts as not found.
fPaiGongDan::Chooser fPaiGongDan::chooseSubscriber;

namespace {

// Rethrows the exception being handled in order to see its type, so it may be called from inside a
// catch block only. With no exception in flight the bare throw would end the program.
QString errorDescription()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return engine::describe(e);
    } catch (...) {
        return QStringLiteral("未知错误。");
    }
}

} // namespace

WorkOrderValues WorkOrder::currentValues()
{
    // With no window open the caller gets a default-built set of values, not an error.
    if (fPaiGongDan *w = fPaiGongDan::instance())
        return w->currentValues();
    return {};
}

fPaiGongDan::fPaiGongDan(QWidget *parent) : QWidget(parent)
{
    // Closing destroys the window and its store; nothing may hold on to the pointer after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fPaiGongDan"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    buildUi();
    s_instance = this;
}

fPaiGongDan::~fPaiGongDan()
{
    // The store is a member and is destroyed after this body, so the recordset is still there to
    // have its pending edit cancelled. Errors are skipped because an exception leaving a
    // destructor would end the program.
    if (m_store)
        modGlobe::SkipOnError([&] { modGlobe::CancelPendingEdit(m_store->rGongDan.get()); });
}

fPaiGongDan *fPaiGongDan::instance()
{
    return s_instance.data();
}

fPaiGongDan *fPaiGongDan::Open()
{
    if (s_instance) {
        Commands::showChild(s_instance.data());
        return s_instance.data();
    }
    auto *w = new fPaiGongDan;
    w->Form_Load();
    // Without its orders and subscribers (a data file that could not be read, already reported) the window cannot
    // do anything but fail on every button: it does not stay open.
    if (!w->m_store) {
        delete w;
        return nullptr;
    }
    return w;
}

void fPaiGongDan::buildUi()
{
    setWindowTitle(QStringLiteral("派 工 单"));
    // Tiled among many windows, the window scrolls instead of squeezing its boxes.
    auto *root = new QHBoxLayout(modGlobe::ScrollingBody(this));
    auto *left = new QVBoxLayout;
    root->addLayout(left, 1);

    lblHint = new QLabel(QStringLiteral("输入用户编号,有线编号,或名称.如果用户还未开户,那么请开户后再开派工单。"
                                        "查询工单请输入工单编号再回车。"),
        this);
    lblHint->setWordWrap(true);
    left->addWidget(lblHint);

    auto makeTypeBox = [this] {
        auto *c = new QComboBox(this);
        c->setEditable(true);
        // Sized by the box, not by its longest entry: one long type must not crowd the other boxes out.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(8);
        c->setToolTip(QStringLiteral("设定每月应扣的月租"));
        return c;
    };
    txtLiuShuiHao = new QLineEdit(this);
    cboYongHuLeiXing = makeTypeBox();
    txtGongdanBanHao = new QLineEdit(this);
    // The list is filled and set to no choice before currentIndexChanged is connected, so nothing
    // reacts to it yet. That is why the constructor part ends with a direct call of
    // businessTypeChanged.
    cboLeiXing = new QComboBox(this);
    cboLeiXing->addItems(WorkOrder::businessTypes());
    cboLeiXing->setCurrentIndex(-1);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("输 入:"), this), 0, 0);
    top->addWidget(txtLiuShuiHao, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("用户类型:"), this), 0, 2);
    top->addWidget(cboYongHuLeiXing, 0, 3);
    top->addWidget(new QLabel(QStringLiteral("工单编号:"), this), 1, 0);
    top->addWidget(txtGongdanBanHao, 1, 1);
    top->addWidget(new QLabel(QStringLiteral("业务类型:"), this), 1, 2);
    top->addWidget(cboLeiXing, 1, 3);
    left->addLayout(top);

    auto *old = new QGroupBox(QStringLiteral("原用户资料"), this);
    auto *og = new QGridLayout(old);
    txtIPDiZhi = new QLineEdit(old);
    txtName = new QLineEdit(old);
    txtDanHua = new QLineEdit(old);
    txtLianXiRen = new QLineEdit(old);
    txtAddress = new QLineEdit(old);
    og->addWidget(new QLabel(QStringLiteral("IP地址:"), old), 0, 0);
    og->addWidget(txtIPDiZhi, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("名 称:"), old), 1, 0);
    og->addWidget(txtName, 1, 1);
    og->addWidget(new QLabel(QStringLiteral("电 话:"), old), 2, 0);
    og->addWidget(txtDanHua, 2, 1);
    og->addWidget(new QLabel(QStringLiteral("联系人:"), old), 3, 0);
    og->addWidget(txtLianXiRen, 3, 1);
    og->addWidget(new QLabel(QStringLiteral("住 址:"), old), 4, 0);
    og->addWidget(txtAddress, 4, 1);

    Fraold = new QGroupBox(QStringLiteral("新用户资料"), this);
    auto *ng = new QGridLayout(Fraold);
    Lold1 = new QLabel(QStringLiteral("新IP地址:"), Fraold);
    Lold2 = new QLabel(QStringLiteral("新类型:"), Fraold);
    Lold3 = new QLabel(QStringLiteral("姓 名:"), Fraold);
    Lold4 = new QLabel(QStringLiteral("电 话："), Fraold);
    Lold5 = new QLabel(QStringLiteral("住 址:"), Fraold);
    txtNewIPDiZhi = new QLineEdit(Fraold);
    cboNewYongHuLeiXing = makeTypeBox();
    // The helper gives the box the window as its parent. Moved into the group, it is switched on
    // and off together with the other new-data inputs when Fraold is.
    cboNewYongHuLeiXing->setParent(Fraold);
    txtNewName = new QLineEdit(Fraold);
    txtNewDanHua = new QLineEdit(Fraold);
    txtNewAddress = new QLineEdit(Fraold);
    const std::pair<QLabel *, QWidget *> rows[] = { { Lold1, txtNewIPDiZhi }, { Lold2, cboNewYongHuLeiXing },
        { Lold3, txtNewName }, { Lold4, txtNewDanHua }, { Lold5, txtNewAddress } };
    int r = 0;
    for (const auto &[label, input] : rows) {
        ng->addWidget(label, r, 0);
        ng->addWidget(input, r++, 1);
    }
    auto *frames = new QHBoxLayout;
    frames->addWidget(old);
    frames->addWidget(Fraold);
    left->addLayout(frames);

    auto makeDate = [this] {
        auto *d = new QDateEdit(this);
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setMinimumDate(QDate(1900, 1, 1));
        // A QDateEdit always holds some date, so noDate() stands for "not filled in". doSplash
        // writes it for a missing date and bCheckEnabled tests for it.
        d->setDate(noDate());
        return d;
    };
    dtpStar = makeDate();
    dtpEnd = makeDate();
    txtBeiZhu = new QLineEdit(this);
    auto *bottom = new QGridLayout;
    bottom->addWidget(new QLabel(QStringLiteral("受理日期:"), this), 0, 0);
    bottom->addWidget(dtpStar, 0, 1);
    bottom->addWidget(new QLabel(QStringLiteral("预 约:"), this), 0, 2);
    bottom->addWidget(dtpEnd, 0, 3);
    bottom->addWidget(new QLabel(QStringLiteral("备 注:"), this), 1, 0);
    bottom->addWidget(txtBeiZhu, 1, 1, 1, 3);
    left->addLayout(bottom);
    left->addStretch();

    auto *buttons = new QVBoxLayout;
    CmdNew = new QPushButton(QStringLiteral("新增 &N"), this);
    cmdCancel = new QPushButton(QStringLiteral("取消 &C"), this);
    cmdEdit = new QPushButton(QStringLiteral("修改 &E"), this);
    cmdDelete = new QPushButton(QStringLiteral("删除 &D"), this);
    cmdDeleteAll = new QPushButton(QStringLiteral("删除全部"), this);
    cmdPrint = new QPushButton(QStringLiteral("打印 &P"), this);
    cmdSetup = new QPushButton(QStringLiteral("设置 &S"), this);
    cmdNewUser = new QPushButton(QStringLiteral("开户 &Y"), this);
    cmdShouFei = new QPushButton(QStringLiteral("收费 &F"), this);
    for (QPushButton *b :
        { CmdNew, cmdCancel, cmdEdit, cmdDelete, cmdDeleteAll, cmdPrint, cmdSetup, cmdNewUser, cmdShouFei })
        buttons->addWidget(b);
    buttons->addStretch();
    root->addLayout(buttons);

    // Object names let other code find a box with findChild, in the way cmdShouFei_Click reaches
    // into the payment window. A renamed box is then no longer found, without any message from the
    // compiler.
    const std::pair<QWidget *, const char *> named[] = { { txtLiuShuiHao, "txtLiuShuiHao" },
        { cboYongHuLeiXing, "cboYongHuLeiXing" }, { txtGongdanBanHao, "txtGongdanBanHao" },
        { cboLeiXing, "cboLeiXing" }, { txtIPDiZhi, "txtIPDiZhi" }, { txtName, "txtName" }, { txtDanHua, "txtDanHua" },
        { txtLianXiRen, "txtLianXiRen" }, { txtAddress, "txtAddress" }, { Fraold, "Fraold" },
        { txtNewIPDiZhi, "txtNewIPDiZhi" }, { cboNewYongHuLeiXing, "cboNewYongHuLeiXing" },
        { txtNewName, "txtNewName" }, { txtNewDanHua, "txtNewDanHua" }, { txtNewAddress, "txtNewAddress" },
        { dtpStar, "dtpStar" }, { dtpEnd, "dtpEnd" }, { txtBeiZhu, "txtBeiZhu" }, { CmdNew, "CmdNew" },
        { cmdCancel, "cmdCancel" }, { cmdEdit, "cmdEdit" }, { cmdDelete, "cmdDelete" },
        { cmdDeleteAll, "cmdDeleteAll" }, { cmdPrint, "cmdPrint" }, { cmdSetup, "cmdSetup" },
        { cmdNewUser, "cmdNewUser" }, { cmdShouFei, "cmdShouFei" } };
    for (const auto &[w, name] : named)
        w->setObjectName(QString::fromLatin1(name));

    connect(CmdNew, &QPushButton::clicked, this, &fPaiGongDan::CmdNew_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &fPaiGongDan::cmdCancel_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &fPaiGongDan::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &fPaiGongDan::cmdDelete_Click);
    connect(cmdDeleteAll, &QPushButton::clicked, this, &fPaiGongDan::cmdDeleteAll_Click);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { doPrint(false); });
    connect(cmdSetup, &QPushButton::clicked, this, [this] { doPrint(true); });
    connect(cmdNewUser, &QPushButton::clicked, this, &fPaiGongDan::cmdNewUser_Click);
    connect(cmdShouFei, &QPushButton::clicked, this, &fPaiGongDan::cmdShouFei_Click);
    // Also fires when code changes the choice, so the new-data group follows the order that
    // doSplash puts on screen as well as the operator's own pick.
    connect(cboLeiXing, &QComboBox::currentIndexChanged, this, [this](int) { businessTypeChanged(); });
    // However the lookup box's text changes (typed, pasted, committed by an input method, set by a caller), it no
    // longer names the subscriber found: the next Enter looks it up again.
    connect(txtLiuShuiHao, &QLineEdit::textChanged, this, [this] { bFound = false; });
    // What the operator typed into the order (keys, paste, input method), as opposed to what the lookup and the walk
    // filled in.
    connect(txtNewIPDiZhi, &QLineEdit::textEdited, this, [this] { m_newIpTyped = true; });
    for (QLineEdit *e : { txtIPDiZhi, txtName, txtDanHua, txtLianXiRen, txtAddress, txtNewIPDiZhi, txtNewName,
             txtNewDanHua, txtNewAddress, cboYongHuLeiXing->lineEdit(), cboNewYongHuLeiXing->lineEdit() })
        connect(e, &QLineEdit::textEdited, this, [this] { m_typedForSubscriber = true; });
    // A subscriber's name, phone or address as long as its field stays in its box; the tool tip shows it whole, and
    // a type picked from the list never widens its box.
    for (QLineEdit *e : { txtIPDiZhi, txtName, txtDanHua, txtLianXiRen, txtAddress, txtNewIPDiZhi, txtNewName,
             txtNewDanHua, txtNewAddress, txtBeiZhu })
        LongValues::showWholeValue(e);
    for (QComboBox *box : { cboYongHuLeiXing, cboNewYongHuLeiXing })
        LongValues::keepInPlace(box, 8);

    // Has to come after the last widget is made: findChildren sees only what exists now, and a box
    // added later would miss the Enter, click and search handling of eventFilter.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    // The window opens in the browse state with no order shown.
    ControlsEnabled(false);
    cmdCancel->setEnabled(false);
    updateBrowseButtons();
    businessTypeChanged();
}

void fPaiGongDan::Form_Load()
{
    // A second call does nothing, so the store is not replaced under an order in progress.
    if (m_loaded)
        return;
    m_loaded = true;
    // A failing step puts its description into the caption and the load goes on. A load that failed does not
    // end saying it is complete, and the first failure goes to the error reporter as well: lists left empty by a
    // file that could not be read must not pass for empty dictionaries.
    bool failed = false;
    // Each part of the load runs in its own try, so one failure does not keep the later parts from
    // running. Every failure reaches the caption, where the last one stays; only the first goes to
    // the reporter.
    auto step = [&](auto &&f) {
        try {
            f();
        } catch (...) {
            setCaption(errorDescription());
            if (!failed)
                modGlobe::ReportError();
            failed = true;
        }
    };
    // At 15 twips to the pixel, 9555 / 15 = 637, 6045 / 15 = 403 and 200 / 15 gives 13. The window
    // is shown before any data is read, so its caption can already tell of a failure in the steps
    // that follow.
    step([&] {
        // 9555 x 6045 twips, 200 twips from the left at the top of the client area.
        resize(637, 403);
        Commands::showChild(this);
        if (QMdiSubWindow *sub = Commands::frameOf(this))
            sub->move(13, 0);
    });
    // If the constructor throws, m_store stays null. Open takes that as the sign to delete the
    // window, and CmdNew_Click returns at once.
    step([&] { m_store = std::make_unique<subscribers::WorkOrderStore>(); });
    step([&] { dtpStar->setDate(Seams::today()); });
    step([&] {
        // Raised as an engine error so that a missing database takes the same path through step as
        // a failed read.
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        const int size = InputCheck::textLimit(*dbData,
            { { QStringLiteral("工程申请"), QStringLiteral("用户类型") },
                { QStringLiteral("工程申请"), QStringLiteral("新用户类型") } });
        for (QComboBox *box : { cboYongHuLeiXing, cboNewYongHuLeiXing }) {
            auto rs = dbData->openRecordset(QStringLiteral("用户类型"), engine::RecordsetType::Snapshot);
            // After the fill, entries are removed from the end backwards because removeItem shifts
            // the later ones down. With a limit of 10, an entry of 11 characters goes and one of
            // 10 stays; a limit of 0 or less removes nothing.
            modGlobe::FillComboFromRs(rs.get(), box, QStringLiteral("用户类型"));
            // A type longer than the order can store is not offered (older dictionaries may hold one).
            for (int i = box->count() - 1; i >= 0 && size > 0; --i)
                if (box->itemText(i).size() > size)
                    box->removeItem(i);
        }
    });
    if (!failed)
        setCaption(QStringLiteral("完成数据加载"));
}

void fPaiGongDan::setCaption(const QString &text)
{
    m_caption = text;
    setWindowTitle(text);
}

// Two switches act on the new-data boxes: their group, set here by business type, and each box,
// set by ControlsEnabled. Qt lets a box be used only when both are on, so the two may be called in
// either order.
void fPaiGongDan::businessTypeChanged()
{
    const bool on = WorkOrder::isMoveType(cboLeiXing->currentText());
    Fraold->setEnabled(on);
    for (QWidget *w : std::initializer_list<QWidget *> { Lold1, Lold2, Lold3, Lold4, Lold5 })
        w->setEnabled(on);
}

void fPaiGongDan::ControlsEnabled(bool b)
{
    // The order number works the other way round: in browse it is the search box, while an order
    // is being added or edited its number must not be changed by hand. The lookup box is not
    // touched here and stays usable in every state.
    txtGongdanBanHao->setEnabled(!b);
    const QList<QWidget *> inputs { txtBeiZhu, txtDanHua, cboYongHuLeiXing, txtLianXiRen, txtName, txtNewIPDiZhi,
        cboNewYongHuLeiXing, txtNewName, txtIPDiZhi, txtAddress, txtNewAddress, txtNewDanHua, dtpStar, dtpEnd,
        cboLeiXing };
    for (QWidget *w : inputs) {
        w->setEnabled(b);
        QPalette p = w->palette();
        // The background is set by hand to tell the states apart: white for boxes open to input,
        // the window's own colour for locked ones.
        p.setColor(QPalette::Base, b ? QColor(Qt::white) : palette().color(QPalette::Window));
        w->setPalette(p);
    }
}

// Reads m_status and bOrderShown, so it has to be called after either has changed. The edit button
// stays on in state 2 because it is then the button that saves.
void fPaiGongDan::updateBrowseButtons()
{
    const bool browse = m_status == 0;
    cmdEdit->setEnabled(m_status == 2 || (browse && bOrderShown));
    cmdDelete->setEnabled(browse && bOrderShown);
    cmdDeleteAll->setEnabled(browse && bOrderShown);
    // Printing is offered once the print commands are there.
    cmdPrint->setEnabled(browse && bOrderShown && printAvailable());
    cmdSetup->setEnabled(browse && bOrderShown && printAvailable());
}

bool fPaiGongDan::printAvailable() const
{
    // Both commands are required: printing and its setup are offered together or not at all.
    return Commands::has(printCommand()) && Commands::has(setupCommand());
}

// With moveToLast the window goes on to the order last changed, as after saving or cancelling.
// Callers that have already placed rGongDan themselves, findOrder and orderChangedElsewhere, pass
// false, or their order would be replaced on screen.
void fPaiGongDan::returnToBrowse(bool moveToLast)
{
    m_status = 0;
    ControlsEnabled(false);
    CmdNew->setEnabled(true);
    cmdCancel->setEnabled(false);
    cmdNewUser->setEnabled(true);
    cmdShouFei->setEnabled(true);
    CmdNew->setText(QStringLiteral("新增 &N"));
    cmdEdit->setText(QStringLiteral("修改 &E"));
    if (moveToLast) {
        // A failed move is skipped so that the lines after it still run: bEditing must drop to
        // false, or the window would refuse to close.
        modGlobe::SkipOnError([&] {
            if (m_store && m_store->rGongDan->recordCount() > 0) {
                m_store->moveToLastChanged();
                bOrderShown = true;
                doSplash(false);
            }
        });
    }
    bEditing = false;
    updateBrowseButtons();
}

void fPaiGongDan::DoStatus(int iStatus)
{
    if (iStatus == 0) {
        returnToBrowse(true);
        return;
    }
    // Must be set before updateBrowseButtons below, which works out the edit, delete and print
    // buttons from it.
    m_status = iStatus;
    ControlsEnabled(true);
    CmdNew->setEnabled(iStatus == 1);
    cmdCancel->setEnabled(iStatus == 1);
    cmdNewUser->setEnabled(false);
    cmdShouFei->setEnabled(false);
    if (iStatus == 1)
        CmdNew->setText(QStringLiteral("确定 &O"));
    else
        cmdEdit->setText(QStringLiteral("确定 &O"));
    bEditing = true;
    updateBrowseButtons();
}

// Fills the boxes from the current order, or empties them. Emptying leaves the order number and
// the lookup box alone, so a number that was not found stays there to be corrected.
void fPaiGongDan::doSplash(bool bClear)
{
    if (bClear) {
        for (QLineEdit *e : { txtName, txtAddress, txtIPDiZhi, txtDanHua, txtNewName, txtNewAddress, txtNewIPDiZhi,
                 txtNewDanHua, txtLianXiRen, txtBeiZhu })
            e->clear();
        cboLeiXing->setCurrentIndex(-1);
        cboYongHuLeiXing->setCurrentIndex(-1);
        cboYongHuLeiXing->setEditText(QString());
        dtpStar->setDate(noDate());
        dtpEnd->setDate(noDate());
        return;
    }
    // The whole order is read before the first box is touched, so a failed read cannot leave the
    // boxes showing a mixture of two orders.
    WorkOrderValues v;
    try {
        v = m_store->currentOrder();
    } catch (...) {
        // The window would go on showing the order before as this one.
        modGlobe::ReportError();
        return;
    }
    // Left alone when unchanged, so that a selection in it survives the lookup.
    if (txtGongdanBanHao->text() != v.orderNumber)
        txtGongdanBanHao->setText(v.orderNumber);
    // A changed number goes through textChanged and clears bFound: showing an order does not count
    // as finding its subscriber. The setText calls here do not emit textEdited, so the marks for
    // typed input stay as they are.
    txtLiuShuiHao->setText(v.subscriberNumber);
    // findText gives -1 for a type that is not in the list, and the box then shows no choice.
    cboLeiXing->setCurrentIndex(cboLeiXing->findText(v.businessType));
    txtName->setText(v.name);
    cboYongHuLeiXing->setEditText(v.subscriberType);
    txtAddress->setText(v.address);
    txtIPDiZhi->setText(v.ipAddress);
    txtDanHua->setText(v.phone);
    txtLianXiRen->setText(v.contact);
    txtNewName->setText(v.newName);
    cboNewYongHuLeiXing->setEditText(v.newSubscriberType);
    txtNewAddress->setText(v.newAddress);
    txtNewIPDiZhi->setText(v.newIpAddress);
    txtNewDanHua->setText(v.newPhone);
    dtpStar->setDate(v.acceptanceDate.isValid() ? v.acceptanceDate : noDate());
    dtpEnd->setDate(v.appointmentDate.isValid() ? v.appointmentDate : noDate());
    txtBeiZhu->setText(v.remark);
}

// Takes the boxes as they stand, without trimming or checking. A date not filled in comes out as
// noDate(), which is a valid QDate, so a test with isValid() alone does not recognise it.
WorkOrderValues fPaiGongDan::currentValues() const
{
    WorkOrderValues v;
    v.businessType = cboLeiXing->currentText();
    v.subscriberType = cboYongHuLeiXing->currentText();
    v.orderNumber = txtGongdanBanHao->text();
    v.subscriberNumber = txtLiuShuiHao->text();
    v.newSubscriberType = cboNewYongHuLeiXing->currentText();
    v.name = txtName->text();
    v.ipAddress = txtIPDiZhi->text();
    v.contact = txtLianXiRen->text();
    v.phone = txtDanHua->text();
    v.remark = txtBeiZhu->text();
    v.address = txtAddress->text();
    v.newAddress = txtNewAddress->text();
    v.newName = txtNewName->text();
    v.newIpAddress = txtNewIPDiZhi->text();
    v.newPhone = txtNewDanHua->text();
    v.acceptanceDate = dtpStar->date();
    v.appointmentDate = dtpEnd->date();
    // The work unit printed is the one stored with the order shown, not the last subscriber looked up.
    if (bOrderShown && m_store)
        modGlobe::SkipOnError([&] {
            if (m_store->hasCurrentOrder())
                v.unit = m_store->currentOrder().unit;
        });
    return v;
}

void fPaiGongDan::doTxtSel(QLineEdit *txt)
{
    txt->setSelection(0, int(txt->text().size()));
    txt->setFocus();
}

// A box whose mark is cleared stops the walk again. The old IP address and the contact are not in
// this list; startOverFor clears those two marks itself.
void fPaiGongDan::ClearTags()
{
    modGlobe::ClearVisitMarks({ txtNewName, cboNewYongHuLeiXing, txtNewAddress, txtAddress, txtDanHua, txtNewDanHua,
        txtName, cboYongHuLeiXing, txtNewIPDiZhi });
}

// Every call starts at the top and ends at the first step that asks to stop, so boxes already
// visited are passed over and one Enter moves one box on. True means no step stopped, and only
// then does CmdNew_Click go on to save.
bool fPaiGongDan::bCheckEnabled()
{
    bool stop = false;
    // Each step: reported on error, then the next step runs.
    auto run = [&](auto &&f) {
        if (stop)
            return;
        try {
            stop = f();
        } catch (...) {
            // A step that throws leaves stop unset, so after the report the walk carries on with
            // the next step instead of sticking there.
            modGlobe::ReportError();
        }
    };
    auto stopAtType = [&] {
        cboLeiXing->setFocus();
        return true;
    };
    run([&] { return modGlobe::FocusIfUnvisited(cboYongHuLeiXing); });
    // The business type has no visit mark: the walk stops here every time until one is chosen. The
    // steps below depend on it.
    run([&] { return cboLeiXing->currentIndex() < 0 ? stopAtType() : false; });
    // 计费状态 is true while the subscriber is being billed. 报停 is refused when it is already false,
    // and 复机 in the next step when it is already true. The field is read only for the matching
    // type, since the test on the text comes first.
    run([&] {
        if (cboLeiXing->currentText() != QStringLiteral("报停")
            || m_store->rYongHu->value(QStringLiteral("计费状态")).toBool())
            return false;
        Seams::MsgBox(QStringLiteral("该用户已经为报停状态！"), Seams::OkOnly, Seams::Exclamation);
        return stopAtType();
    });
    run([&] {
        if (cboLeiXing->currentText() != QStringLiteral("复机")
            || !m_store->rYongHu->value(QStringLiteral("计费状态")).toBool())
            return false;
        Seams::MsgBox(QStringLiteral("该用户已经为计费(非报停)状态！"), Seams::OkOnly, Seams::Exclamation);
        return stopAtType();
    });
    for (QWidget *w : std::initializer_list<QWidget *> { txtIPDiZhi, txtName, txtDanHua, txtLianXiRen, txtAddress })
        run([&] { return modGlobe::FocusIfUnvisited(w); });
    // Only a move has new data to walk through. Each new box is offered the matching old value as
    // its default, so Enter alone accepts what stays the same.
    if (WorkOrder::isMoveType(cboLeiXing->currentText())) {
        const std::pair<QWidget *, QString> newInputs[] = { { txtNewIPDiZhi, txtIPDiZhi->text() },
            { cboNewYongHuLeiXing, cboYongHuLeiXing->currentText() }, { txtNewName, txtName->text() },
            { txtNewDanHua, txtDanHua->text() }, { txtNewAddress, txtAddress->text() } };
        for (const auto &[w, old] : newInputs)
            run([&] {
                const QString before = modGlobe::ControlText(w);
                // Despite its name, the result is true when the walk stops at this box now, not
                // when the box was passed earlier.
                const bool visited = modGlobe::FocusIfUnvisited(w, old);
                if (visited && w == txtNewIPDiZhi) {
                    // Remembers the default so that saveNewOrder can tell an accepted offer from a
                    // real change. Setting text from code does not emit textEdited, so the typed
                    // mark has to be taken back by hand below.
                    m_newIpOffered = txtNewIPDiZhi->text();
                    // The walk put its default over what was typed: the box now holds no typed value.
                    if (m_newIpOffered != before)
                        m_newIpTyped = false;
                }
                return visited;
            });
    }
    // For the two dates noDate() does the work of a visit mark: an empty box is filled and the
    // walk stops on it once. The next Enter finds a real date and passes. The acceptance date is
    // offered as today, the appointment as the day after.
    run([&] {
        if (dtpStar->date() != noDate())
            return false;
        dtpStar->setDate(Seams::today());
        dtpStar->setFocus();
        return true;
    });
    run([&] {
        if (dtpEnd->date() != noDate())
            return false;
        dtpEnd->setDate(Seams::today().addDays(1));
        dtpEnd->setFocus();
        return true;
    });
    run([&] { return modGlobe::FocusIfUnvisited(txtBeiZhu); });
    return !stop;
}

// One button with two jobs. At rest it opens an empty order; while adding it is the confirm button
// that Enter presses again and again. In state 2 it does nothing.
void fPaiGongDan::CmdNew_Click()
{
    if (!m_store)
        return;
    if (m_status != 1) {
        if (m_status != 0)
            return;
        // Each step of the opening is guarded by itself, so a failing one does not keep the others
        // from running. The offered number is held in a variable and written once more after the
        // state change and the clearing.
        modGlobe::SkipOnError([&] { txtGongdanBanHao->setText(m_store->offerNumber()); });
        const QString offered = txtGongdanBanHao->text();
        modGlobe::SkipOnError([&] { DoStatus(1); });
        modGlobe::SkipOnError([&] { doSplash(true); });
        modGlobe::SkipOnError([&] { txtGongdanBanHao->setText(offered); });
        // Keeps the place of the order current before adding, so that cmdCancel_Click can return
        // to it. An empty bookmark means there was none.
        modGlobe::SkipOnError([&] {
            sBookmark.clear();
            if (m_store->hasCurrentOrder())
                sBookmark = m_store->rGongDan->bookmark();
        });
        setCaption(QStringLiteral("正在新增..."));
        txtLiuShuiHao->setFocus();
        ClearTags();
        bFound = false;
        // Taken from the box just emptied. An order that never fills the new IP address therefore
        // still matches the offer on saving, and the stored address is kept.
        m_newIpOffered = txtNewIPDiZhi->text();
        m_newIpTyped = false;
        m_orderSubscriber.clear();
        m_typedForSubscriber = false;
        return;
    }
    try {
        // The first Enter, and any Enter after the lookup text has changed, only searches. Nothing
        // is walked or saved on that press.
        if (!bFound) {
            doFind();
            return;
        }
        if (!bCheckEnabled())
            return;
        // The subscriber is checked first; the field sizes are looked at only when that holds.
        // Both checks name their own fault and leave the order open, so the operator can correct
        // it and press Enter again.
        if (!filedUnderFoundSubscriber() || !valuesFit(WorkOrder::isMoveType(cboLeiXing->currentText())))
            return;
        saveNewOrder();
    } catch (const subscribers::SubscriberGone &gone) {
        // Nothing was stored; the order stays on screen to be filed under a subscriber that is there.
        bFound = false;
        setCaption(QStringLiteral("工单没有保存!"));
        Seams::MsgBox(gone.message(), Seams::OkOnly, Seams::Exclamation);
        txtLiuShuiHao->setFocus();
    } catch (...) {
        // Any other failure ends the addition: the order is dropped and the window goes back to
        // browse.
        modGlobe::ReportError();
        setCaption(errorDescription());
        cmdCancel_Click();
    }
}

QString fPaiGongDan::statusKey() const
{
    // The subscriber the order was written for: after a lookup the box holds that subscriber's 编号.
    return txtLiuShuiHao->text();
}

void fPaiGongDan::saveNewOrder()
{
    // Values and number are copied before saving, because DoStatus(0) below fills the boxes from
    // the store again. The announcement at the end has to carry the order as it was entered.
    const WorkOrderValues values = currentValues();
    const QString key = statusKey();
    // Left at the value the walk offered, the new-IP box says nothing new: the stored address stays. A value the
    // operator typed is always written.
    const bool keepIp = !m_newIpTyped && txtNewIPDiZhi->text() == m_newIpOffered;
    // Filled in by saveAndApply and handed on to announce, so it has to live until the end of the
    // method.
    subscribers::WorkOrderStore::Effect effect;
    m_store->saveAndApply(
        values, key, keepIp, effect, [this](const QString &next) { txtGongdanBanHao->setText(next); });
    setCaption(QStringLiteral("已保存单据!"));
    DoStatus(0);
    // The order is already stored here. An error while printing is skipped, or it would reach the
    // handler in CmdNew_Click and be treated as a failed order.
    if (printAvailable())
        modGlobe::SkipOnError([&] {
            if (Seams::MsgBox(QStringLiteral("已成功保存工程申请单,打印派工单吗？"), Seams::YesNo, Seams::Question)
                == Seams::Yes)
                doPrint(false);
        });
    subscribers::WorkOrderStore::announce(values, key, effect);
    ClearTags();
    bFound = false;
    m_orderSubscriber.clear();
}

// The order is filed under the lookup box's number and changes the row found for it: they must be one subscriber.
bool fPaiGongDan::filedUnderFoundSubscriber()
{
    bool same = false;
    try {
        const engine::Recordset &rs = *m_store->rYongHu;
        // bof and eof are tested first because without a current row there is no 编号 to read.
        // Letter case is ignored, so "ab12" in the box matches "AB12" in the record.
        same = !rs.bof() && !rs.eof()
            && rs.value(QStringLiteral("编号")).toString().compare(txtLiuShuiHao->text(), Qt::CaseInsensitive) == 0;
    } catch (...) {
        // Not a wrong number but a file that cannot be read: the operator is told why and nothing is saved.
        bFound = false;
        modGlobe::ReportError();
        return false;
    }
    if (same)
        return true;
    bFound = false;
    Seams::MsgBox(QStringLiteral("“输 入”框中的编号不是刚才找到的用户，请按回车重新查找用户！"), Seams::OkOnly,
        Seams::Exclamation);
    txtLiuShuiHao->setFocus();
    return false;
}

// Values the fields cannot hold are refused at their box before anything is stored. A move's new values go into
// the subscriber's record as well, so they must fit there too.
bool fPaiGongDan::valuesFit(bool withSubscriber)
{
    // Maps each field name to its text size, with 0 for fields that are not text. A name missing
    // from the table also gives 0 from QHash, and 0 is treated as no limit.
    auto sizes = [](const QString &table) {
        QHash<QString, int> out;
        for (const engine::FieldInfo &f : dbData->fields(table))
            out.insert(f.name, f.type == engine::dbText ? f.size : 0);
        return out;
    };
    const QHash<QString, int> order = sizes(QStringLiteral("工程申请"));
    const QHash<QString, int> subscriber = sizes(QStringLiteral("用户资料"));
    struct Box
    {
        QWidget *box;
        const char16_t *label;
        const char16_t *orderField;
        const char16_t *subscriberField; // written by a move, or nullptr
    };
    const Box boxes[] = { { txtLiuShuiHao, u"输 入", u"编号", nullptr },
        { cboYongHuLeiXing, u"用户类型", u"用户类型", nullptr }, { cboLeiXing, u"业务类型", u"业务类型", nullptr },
        { txtIPDiZhi, u"IP地址", u"IP地址", nullptr }, { txtName, u"名 称", u"名称", nullptr },
        { txtDanHua, u"电 话", u"电话", nullptr }, { txtLianXiRen, u"联系人", u"联系人", nullptr },
        { txtAddress, u"住 址", u"地址", nullptr }, { txtNewIPDiZhi, u"新IP地址", u"新IP地址", u"IP地址" },
        { cboNewYongHuLeiXing, u"新类型", u"新用户类型", u"用户类型" },
        { txtNewName, u"新用户资料的姓名", u"新名称", u"名称" },
        { txtNewDanHua, u"新用户资料的电话", u"新电话", u"电话" },
        { txtNewAddress, u"新用户资料的住址", u"新地址", u"地址" }, { txtBeiZhu, u"备 注", u"备注", nullptr } };
    for (const Box &b : boxes) {
        int size = order.value(QString::fromUtf16(b.orderField));
        // The smaller real limit wins. With 50 in the order and 20 in the subscriber record the
        // limit is 20; with 0 in the order it is also 20; with 20 and 0 it stays 20.
        if (withSubscriber && b.subscriberField) {
            const int other = subscriber.value(QString::fromUtf16(b.subscriberField));
            if (other > 0 && (size <= 0 || other < size))
                size = other;
        }
        const QString message = InputCheck::tooLong(QString::fromUtf16(b.label), modGlobe::ControlText(b.box), size);
        if (message.isEmpty())
            continue;
        // Stops at the first value that is too long. In a line edit the whole text is selected, so
        // typing replaces it at once.
        Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation);
        if (auto *e = qobject_cast<QLineEdit *>(b.box))
            doTxtSel(e);
        else
            b.box->setFocus();
        return false;
    }
    return true;
}

// Tries the text with findSubscriber first and falls back to a choice among at most 100
// subscribers with a similar name. An empty box changes nothing.
void fPaiGongDan::doFind()
{
    const QString text = KeyText::clean(txtLiuShuiHao->text());
    if (text.isEmpty())
        return;
    bool found = m_store->findSubscriber(text);
    if (!found) {
        const auto candidates = m_store->searchName(text, 100);
        if (!candidates.isEmpty() && chooseSubscriber) {
            // An empty answer means nobody was picked. After a pick, rememberFound has to run
            // because foundNumber and foundKey are read further down, just as after a direct hit.
            const QString sName = chooseSubscriber(candidates, m_store->rYongHu);
            if (!sName.isEmpty()) {
                m_store->rememberFound();
                found = true;
            }
        }
    }
    // Another subscriber: another number, or the same number now held by another row.
    const bool another = found && !m_orderSubscriber.isEmpty()
        && (m_store->foundNumber() != m_orderSubscriber || m_store->foundKey() != m_orderSubscriberKey);
    // On the first lookup m_orderSubscriber is empty, so nobody counts as another. Later, an order
    // begun for 100 meets another subscriber when 200 is found, and also when 100 is found under a
    // different row key.
    if (another && !startOverFor(m_store->foundNumber())) {
        // The operator keeps the order for the subscriber it was begun for.
        const bool back = m_store->findSubscriber(m_orderSubscriber) && m_store->foundKey() == m_orderSubscriberKey;
        // The text has to be set before bFound: setText fires textChanged, which clears the flag.
        // If the first subscriber is no longer in the same row, back is false and the next Enter
        // searches again.
        txtLiuShuiHao->setText(m_orderSubscriber);
        bFound = back;
        txtLiuShuiHao->setCursorPosition(int(txtLiuShuiHao->text().size()));
        txtLiuShuiHao->setFocus();
        return;
    }
    // The order is filed under the number as the subscriber holds it.
    if (found)
        txtLiuShuiHao->setText(m_store->foundNumber());
    // Has to follow the setText above for the same reason, since it sets bFound on success. It
    // also moves the focus to the confirm button, and the lines below bring it back to the lookup
    // box.
    SplashYongHu(!found);
    txtLiuShuiHao->setCursorPosition(int(txtLiuShuiHao->text().size()));
    txtLiuShuiHao->setFocus();
}

// Another subscriber in the middle of an order: what was filled in for the first one (its IP, contact and new
// data, and the walk's marks on them) must not be written onto the second. The business type, the dates and the
// remark describe the job and stay. Asks first when the operator typed something for the first subscriber.
bool fPaiGongDan::startOverFor(const QString &number)
{
    // The question comes only when something was typed; otherwise the switch goes ahead silently.
    // On a refusal nothing has been changed yet, and doFind restores the first subscriber.
    if (m_typedForSubscriber
        && Seams::MsgBox(QStringLiteral("本单是为用户 '") + m_orderSubscriber + QStringLiteral("' 填写的，换成用户 '")
                   + number + QStringLiteral("' 将清除已填写的IP地址、联系人和新用户资料。要换成这个用户吗？"),
               Seams::YesNo, Seams::Question, QString(), 2)
            != Seams::Yes)
        return false;
    // Name, phone, address and type are not cleared here because SplashYongHu overwrites them from
    // the new subscriber's record. The IP address and the contact are not overwritten there, so
    // they would otherwise remain from the first one.
    for (QLineEdit *e : { txtIPDiZhi, txtLianXiRen, txtNewIPDiZhi, txtNewName, txtNewDanHua, txtNewAddress })
        e->clear();
    cboNewYongHuLeiXing->setCurrentIndex(-1);
    cboNewYongHuLeiXing->setEditText(QString());
    ClearTags();
    modGlobe::ClearVisitMarks({ txtIPDiZhi, txtLianXiRen });
    // The offer must match the box just emptied. With the old offer left standing, an untouched
    // new IP address would look like a change when the order is saved.
    m_newIpOffered.clear();
    m_newIpTyped = false;
    return true;
}

void fPaiGongDan::SplashYongHu(bool bClear)
{
    // A failed lookup does not touch m_orderSubscriber. The order still remembers whom it was
    // begun for, so the next hit is compared with that subscriber.
    if (bClear) {
        for (QLineEdit *e : { txtDanHua, txtAddress, txtIPDiZhi })
            e->clear();
        cboYongHuLeiXing->setEditText(QString());
        bFound = false;
        return;
    }
    const engine::Recordset &rs = *m_store->rYongHu;
    auto text = [&](const char16_t *field) {
        const QVariant v = rs.value(QString::fromUtf16(field));
        return v.isNull() ? QString() : v.toString();
    };
    txtName->setText(text(u"名称"));
    txtDanHua->setText(text(u"电话"));
    cboYongHuLeiXing->setEditText(text(u"用户类型"));
    txtAddress->setText(text(u"地址"));
    CmdNew->setFocus();
    // Set last, after all fields were read: if a read throws, bFound is not set and the order
    // cannot be saved under a half-shown subscriber. The typed mark below starts afresh because
    // the boxes now hold this subscriber's data.
    bFound = true;
    m_orderSubscriber = m_store->foundNumber();
    m_orderSubscriberKey = m_store->foundKey();
    m_typedForSubscriber = false;
}

// Runs on Enter and after each key typed in the order number box, so typing "25" searches for "2"
// and then for "25". An empty box leaves the order on screen as it is.
void fPaiGongDan::findOrder()
{
    const QString text = txtGongdanBanHao->text();
    if (text.isEmpty()) {
        txtGongdanBanHao->setFocus();
        return;
    }
    try {
        const bool found = m_store->findOrder(text);
        // Set before returnToBrowse, whose last step switches the edit, delete and print buttons
        // by it.
        bOrderShown = found;
        doSplash(!found);
        setCaption((found ? QStringLiteral("找到编号为 '") : QStringLiteral("找不到编号为 '")) + text
            + QStringLiteral("'的工程申请单!"));
        returnToBrowse(false);
    } catch (...) {
        setCaption(errorDescription());
        modGlobe::ReportError();
    }
}

void fPaiGongDan::doPrint(bool bShowSetup)
{
    if (!printAvailable())
        return;
    Commands::run(bShowSetup ? setupCommand() : printCommand());
}

void fPaiGongDan::cmdCancel_Click()
{
    modGlobe::SkipOnError([&] { modGlobe::CancelPendingEdit(m_store->rGongDan.get()); });
    modGlobe::SkipOnError([&] { DoStatus(0); });
    // DoStatus(0) has just moved to the order last changed; the bookmark now takes the window back
    // to the one that was current before adding began. An empty bookmark leaves that first move
    // standing.
    modGlobe::SkipOnError([&] {
        if (sBookmark.isEmpty())
            return;
        engine::Recordset &rs = *m_store->rGongDan;
        rs.setBookmark(sBookmark);
        if (!rs.bof() && !rs.eof())
            doSplash(false);
    });
    setCaption(QStringLiteral("已取消新增!"));
    ClearTags();
    m_orderSubscriber.clear();
}

// The first click opens the boxes, the second one saves. After a failed save that is no conflict
// with another workstation, the state stays at 2 and the input remains in the boxes for another
// try.
void fPaiGongDan::cmdEdit_Click()
{
    if (m_status == 0) {
        DoStatus(2);
        return;
    }
    // Passes false because only the order's own field sizes count here, even for a move.
    if (!valuesFit(false))
        return;
    const QString order = txtGongdanBanHao->text();
    try {
        m_store->saveEdit(currentValues());
        DoStatus(0);
        setCaption(QStringLiteral("完成修改单据!"));
    } catch (...) {
        if (modGlobe::RowChangedElsewhere()) {
            orderChangedElsewhere(order, QStringLiteral("本次修改没有保存！"));
            setCaption(QStringLiteral("修改没有保存!"));
            return;
        }
        setCaption(errorDescription());
        modGlobe::ReportError();
    }
}

// Another workstation changed or deleted the order shown (its row id perhaps now another order's): nothing was
// written. The window says so and shows the orders as the file holds them now.
void fPaiGongDan::orderChangedElsewhere(const QString &order, const QString &what)
{
    Seams::MsgBox(QStringLiteral("另一工作站已修改或删除了单据 '") + order + QStringLiteral("'，") + what
            + QStringLiteral("窗口中显示的是数据文件中现在的单据，请核对后再操作。"),
        Seams::OkOnly, Seams::Exclamation);
    modGlobe::SkipOnError([&] { modGlobe::CancelPendingEdit(m_store->rGongDan.get()); });
    modGlobe::SkipOnError([&] { returnToBrowse(false); });
    // The row it pointed to may be gone or belong to another order by now, so it must not be
    // returned to.
    sBookmark.clear();
    bOrderShown = false;
    modGlobe::SkipOnError([&] {
        engine::Recordset &rs = *m_store->rGongDan;
        // Reading a field shows whether the current row still exists. bOrderShown turns true only
        // after the read has succeeded. If the second of three orders is gone the third is shown;
        // if the third is gone, the move runs past the end and wraps to the first.
        try {
            rs.value(0);
            bOrderShown = true;
        } catch (const engine::EngineError &) {
            // Gone: the next order there is, or the first.
            rs.moveNext();
            if (rs.eof() && rs.recordCount() > 0)
                rs.moveFirst();
            bOrderShown = !rs.eof();
        }
    });
    modGlobe::SkipOnError([&] { doSplash(!bOrderShown); });
    // doSplash leaves the order number box alone when it clears, so with no order left the old
    // number has to be removed here.
    if (!bOrderShown)
        modGlobe::SkipOnError([&] { txtGongdanBanHao->clear(); });
    // returnToBrowse set the buttons while bOrderShown still had its old value; this second call
    // brings them in line with the order now shown.
    updateBrowseButtons();
}

void fPaiGongDan::cmdDelete_Click()
{
    if (Seams::MsgBox(QStringLiteral("真的删除 '") + txtGongdanBanHao->text() + QStringLiteral("'吗？"), Seams::YesNo,
            Seams::Exclamation)
        != Seams::Yes)
        return;
    // Kept now because the box takes another order's number as soon as the next one is shown.
    const QString order = txtGongdanBanHao->text();
    try {
        engine::Recordset &rs = *m_store->rGongDan;
        try {
            rs.deleteRecord();
        } catch (...) {
            // A conflict with another workstation has its own message. Anything else is thrown on
            // to the outer handler, which reports it.
            if (!modGlobe::RowChangedElsewhere())
                throw;
            orderChangedElsewhere(order, QStringLiteral("没有删除！"));
            setCaption(QStringLiteral("没有删除单据!"));
            return;
        }
        sBookmark.clear();
        setCaption(QStringLiteral("成功删除单据!"));
        // The recordset still stands on the deleted row, so it has to be moved before anything is
        // read. The next order is shown, after the last one the first, and with none left the
        // boxes are emptied.
        rs.moveNext();
        if (!rs.eof()) {
            doSplash(false);
        } else if (rs.recordCount() > 0) {
            rs.moveFirst();
            doSplash(false);
        } else {
            doSplash(true);
        }
    } catch (...) {
        setCaption(errorDescription());
        modGlobe::ReportError();
    }
}

void fPaiGongDan::cmdDeleteAll_Click()
{
    // Compares the operator's name itself and does not ask CheckRight, so no right given to
    // another operator opens this command.
    if (sOperator != QStringLiteral("管理员")) {
        Seams::beep();
        Seams::MsgBox(QStringLiteral("必须由系统管理员删除所有收费记录的权限!"), Seams::OkOnly, Seams::Critical);
        return;
    }
    try {
        // Without an open database the method returns just as after a refusal: nothing is deleted
        // and no message appears.
        if (!dbData || !ConfirmEraseAll(*dbData, QStringLiteral("工程申请"), QStringLiteral("派工单")))
            return;
        m_store->deleteAll();
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fPaiGongDan::cmdNewUser_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("用户管理")))
        Commands::run(QStringLiteral("fNewUser"));
    modGlobe::WriteLog(QStringLiteral("登记用户"), true);
}

void fPaiGongDan::cmdShouFei_Click()
{
    if (modGlobe::CheckRight(QStringLiteral("收费管理"))) {
        const QString number = txtLiuShuiHao->text();
        if (Commands::run(QStringLiteral("fPay"))) {
            // The payment window is reached only through its object name fPay and that of its box
            // txtBanHao. If either is renamed, the window still opens but the number is no longer
            // handed over.
            for (QWidget *w : QApplication::allWidgets()) {
                if (w->objectName() != QStringLiteral("fPay"))
                    continue;
                if (auto *box = w->findChild<QLineEdit *>(QStringLiteral("txtBanHao"))) {
                    box->setText(number);
                    box->setFocus();
                }
            }
        }
    }
    modGlobe::WriteLog(QStringLiteral("收费管理"), true);
}

void fPaiGongDan::newOrderForNewSubscriber(const QString &number)
{
    Commands::showChild(this);
    // Only a window at rest starts a new order; one in the middle of an order keeps it.
    if (m_status != 0)
        return;
    // Must come before the values below: it empties the boxes and resets the business type, so
    // anything set earlier would be lost. Entry 0 is the first of WorkOrder::businessTypes(). The
    // number set here is not looked up until Enter is pressed.
    CmdNew_Click();
    setFocus();
    txtLiuShuiHao->setText(number);
    cboLeiXing->setCurrentIndex(0);
    txtLiuShuiHao->setFocus();
}

void fPaiGongDan::newOrderFromPayment(
    const QString &number, const QString &name, const QString &phone, const QString &type, const QString &address)
{
    // An order already in progress is kept; the window is then only brought forward and the
    // payment data is not taken over.
    if (m_status == 0) {
        CmdNew_Click();
        txtLiuShuiHao->setText(number);
        txtName->setText(name);
        // The name, and the address below, are kept apart from the boxes so that a click into the
        // empty new name or new address box can fill them in; see eventFilter.
        strUser = name;
        txtDanHua->setText(phone);
        cboYongHuLeiXing->setEditText(type);
        txtAddress->setText(address);
        strArress = address;
    }
    Commands::showChild(this);
    txtLiuShuiHao->setFocus();
}

bool fPaiGongDan::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // A click into one of these boxes selects the whole text, so typing replaces it. It is
        // done on release because the press itself sets the cursor and would undo the selection.
        if (watched == txtName || watched == txtDanHua || watched == txtAddress) {
            doTxtSel(static_cast<QLineEdit *>(watched));
        } else if (watched == txtNewName || watched == txtNewAddress) {
            auto *box = static_cast<QLineEdit *>(watched);
            // An empty box takes the name or address handed over by newOrderFromPayment. Being set
            // from code, the value does not count as typed by the operator.
            if (box->text().isEmpty())
                box->setText(watched == txtNewName ? strUser : strArress);
            else
                doTxtSel(box);
        }
        return QWidget::eventFilter(watched, event);
    }
    // The search waits for the release because only then does the box hold the character just
    // typed. Enter is left out here, as it is dealt with on the press.
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A modifier or a shortcut (Ctrl+A, Ctrl+C) types nothing: the order shown and the selection stay.
        const bool typing = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            && key->key() != Qt::Key_Control && key->key() != Qt::Key_Shift && key->key() != Qt::Key_Alt
            && key->key() != Qt::Key_Meta;
        // Any key other than Enter drops the found mark, even an arrow key that changes no text;
        // the next Enter then looks the subscriber up again.
        if (watched == txtLiuShuiHao && !enter && !key->isAutoRepeat())
            bFound = false;
        else if (watched == txtGongdanBanHao && txtGongdanBanHao->isEnabled() && !enter && typing)
            findOrder();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter on a typed order number shows that order, as the hint promises, instead of starting a new one.
    if (watched == txtGongdanBanHao && txtGongdanBanHao->isEnabled() && !txtGongdanBanHao->text().isEmpty()
        && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        findOrder();
        return true;
    }
    // Has to stand before the filter for the business type, which swallows every key it does not
    // list. Enter would otherwise be lost in that box and the walk would stop there.
    if (modGlobe::RouteEnterEscape(watched, key, CmdNew, cmdCancel))
        return true;
    if (watched == cboLeiXing) {
        // The business type is chosen from its list, never typed.
        switch (key->key()) {
        // These keys leave the box, open its list or change the choice, so they are let through.
        // Returning true for the rest ends the event here.
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_F4:
            return QWidget::eventFilter(watched, event);
        default:
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void fPaiGongDan::guardDeactivation(QMdiSubWindow *active)
{
    auto *mine = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Acts only when a different sub window becomes active while an order is open. Outside an MDI
    // frame the cast gives null and nothing is held back.
    if (!bEditing || !mine || !active || active == mine || m_guarding)
        return;
    // Giving the activation back changes the active window again and can call this method anew.
    // The flag makes that inner call return at once, so the warning appears only once.
    m_guarding = true;
    modGlobe::WarnPendingEdit();
    if (QMdiArea *area = mine->mdiArea())
        area->setActiveSubWindow(mine);
    m_guarding = false;
}

void fPaiGongDan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Commands::onSubWindowChanged(this, [this](QMdiSubWindow *active) { guardDeactivation(active); });
}

void fPaiGongDan::closeEvent(QCloseEvent *event)
{
    // An open order keeps the window open: ignoring the event stops the close, and with it the
    // deletion set by WA_DeleteOnClose.
    if (bEditing) {
        event->ignore();
        modGlobe::WarnPendingEdit();
        return;
    }
    if (m_store)
        modGlobe::SkipOnError([&] { modGlobe::CancelPendingEdit(m_store->rGongDan.get()); });
    event->accept();
}
