/*
 * Runs the payment window: finds a subscriber, works out what is due, saves the payment and offers
 * the receipt. Lookup places the rUser recordset on a subscriber, SetText copies that row into the
 * window, and JiaoFeiStatus recomputes the amounts whenever a box changes. cmdPay_Click takes the
 * cashier through the open entries, confirms against the stored row and hands the payment to
 * PaymentSave. The boxes themselves hold the working values, so the order in which they are filled
 * and cleared matters. Enter, Escape, F5 and the lookup keys pass through eventFilter.
 */
#include "fPay.h"

#include "core/StoredDate.h"

#include "BoxValue.h"
#include "FeeStatus.h"
#include "PayLookup.h"
#include "PayWorkOrder.h"
#include "fPayFind.h"

#include "core/AmountRule.h"
#include "core/Seams.h"
#include "core/Settings.h"
#include "core/modGlobe.h"
#include "desktop/AmountBox.h"
#include "desktop/Commands.h"
#include "desktop/DesktopGlobals.h"
#include "desktop/ListWindow.h"
#include "desktop/LongValues.h"
#include "desktop/WaitCursor.h"
#include "desktop/modGlobeForms.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

// The QPointer turns null by itself when the closed window is deleted, which is how Open() knows
// that it has to create a new one.
QPointer<fPay> fPay::s_instance;

namespace {

const QString kRent = QStringLiteral("月租费");
const QString kSystem = QStringLiteral("System");
// A date box cannot be empty, so this date stands for "no date" while no subscriber is shown.
const QDate kNotSet(2000, 1, 1);
const QString kDue = QStringLiteral("应交金额");
const QString kCollected = QStringLiteral("实收金额");

// The families are tried in the order given, so the later ones serve systems that lack the first.
QFont songTi(double points, bool bold = false, bool italic = false)
{
    QFont f(QStringList {
        QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC") });
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

// A bordered label for one of the subscriber's or the payment's values, laid out for a number of characters: a
// longer value is shortened and whole in its tool tip, and never moves the boxes around it.
QLabel *boxLabel(QWidget *parent, int characters, double points = 9.75, bool bold = false)
{
    auto *l = new LongValues::ValueLabel(parent, characters);
    l->setFrameShape(QFrame::StyledPanel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(22);
    l->setFont(songTi(points, bold));
    return l;
}

// Labels draw with WindowText and line edits with Text; setting both lets one helper serve either
// kind of control.
void setForeground(QWidget *w, const QColor &c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

// Null becomes an empty text. Floating-point columns go through Money so that they show as plain
// figures, and a date with a time loses the time.
QString fieldText(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromVariant(v).toPlainString();
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

// A date stored as text is read from its first ten characters: "2024-05-31 08:00:00" gives
// 2024-05-31. Null or unreadable text gives an invalid date, which the caller has to test for.
QDate fieldDate(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d;
}

bool isEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

} // namespace

// buildUi() has to come first, because load() fills the boxes that it creates.
fPay::fPay(QWidget *parent) : QWidget(parent)
{
    s_instance = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("用户交费--回车确认 F5 清空 ESC 退出"));
    setFont(songTi(9.75));
    buildUi();
    load();
}

// Balances the increment in load(), which stands before anything there that can fail, so the count
// is right even for a window whose data did not load.
fPay::~fPay()
{
    --iOpenForms;
}

fPay *fPay::instance()
{
    return s_instance.data();
}

fPay *fPay::Open()
{
    fPay *w = s_instance.data();
    if (!w)
        w = new fPay;
    Commands::showChild(w, true);
    w->txtBanHao->setFocus();
    return w;
}

void fPay::buildUi()
{
    auto *root = new QVBoxLayout(modGlobe::ScrollingBody(this));

    lblTip = new QLabel(
        QStringLiteral(
            "    提示: "
            "交费后余额=交费前余额+应交金额-滞纳金；应交金额=月租合计*缴费月数+滞纳金；实收金额＝应交金额－优惠金额 "
            "(要手工输入滞纳金和优惠额，请在系统设置选项中设定)"),
        this);
    lblTip->setWordWrap(true);
    setForeground(lblTip, QColor(0x80, 0x80, 0x80));
    root->addWidget(lblTip);

    // Subscriber group.
    auto *user
        = new QGroupBox(QStringLiteral("用户资料(输入编号，或用户名称、地址或单位的关键字后回车以检索用户)"), this);
    auto *ug = new QGridLayout(user);
    auto *lblInput = new QLabel(QStringLiteral("输 入: &Z:"), user);
    txtBanHao = new QLineEdit(user);
    txtBanHao->setFont(songTi(10.5));
    lblInput->setBuddy(txtBanHao);
    ug->addWidget(lblInput, 0, 0);
    ug->addWidget(txtBanHao, 0, 1);
    lblName = boxLabel(user, 16);
    lblIPDiZhi = boxLabel(user, 15);
    lblDate = boxLabel(user, 10);
    lblLeiXing = boxLabel(user, 12);
    lblZT = boxLabel(user, 8);
    lblYueZu = boxLabel(user, 10);
    lblDianHua = boxLabel(user, 14);
    lblAddress = boxLabel(user, 30);
    lblYiCiFeiYong = new QLabel(QStringLiteral("月租费:"), user);
    ug->addWidget(new QLabel(QStringLiteral("名 称:"), user), 0, 2);
    ug->addWidget(lblName, 0, 3);
    ug->addWidget(new QLabel(QStringLiteral("IP地址:"), user), 1, 0);
    ug->addWidget(lblIPDiZhi, 1, 1);
    ug->addWidget(new QLabel(QStringLiteral("开通日期:"), user), 1, 2);
    ug->addWidget(lblDate, 1, 3);
    ug->addWidget(new QLabel(QStringLiteral("类 型:"), user), 2, 0);
    ug->addWidget(lblLeiXing, 2, 1);
    ug->addWidget(new QLabel(QStringLiteral("状态(是否计费):"), user), 2, 2);
    ug->addWidget(lblZT, 2, 3);
    ug->addWidget(lblYiCiFeiYong, 3, 0);
    ug->addWidget(lblYueZu, 3, 1);
    ug->addWidget(new QLabel(QStringLiteral("电 话:"), user), 3, 2);
    ug->addWidget(lblDianHua, 3, 3);
    ug->addWidget(new QLabel(QStringLiteral("地 址:"), user), 4, 0);
    ug->addWidget(lblAddress, 4, 1, 1, 3);

    lstItems = new QListWidget(user);
    lstItems->setFont(songTi(10.5));
    lstItems->addItems(PayLookup::DefaultOrder());
    lstItems->setToolTip(QStringLiteral("检索用户的检索顺序，选中项目，单击检索顺序按扭，可优先按此项目检索用户"));
    lstItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstItems->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fitSearchOrderList();
    cmdSorted = new QPushButton(QStringLiteral("检索顺序↑"), user);
    cmdSorted->setFont(songTi(9));
    ug->addWidget(lstItems, 0, 4, 3, 1);
    ug->addWidget(cmdSorted, 3, 4);

    auto *lblLei = new QLabel(QStringLiteral("收费类型:"), user);
    cboLei = new QComboBox(user);
    lblCiShu = new QLabel(QStringLiteral("缴费月数:"), user);
    txtMonth = new QLineEdit(user);
    auto *lblEnd = new QLabel(QStringLiteral("月租至(服务期限):"), user);
    DtpEnd = new QDateEdit(user);
    DtpEnd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DtpEnd->setCalendarPopup(true);
    DtpEnd->setDate(kNotSet);
    auto *lblJiaoLai = new QLabel(QStringLiteral("交来:"), user);
    lblJiaoLai->setFont(songTi(9.75, false, true));
    txtJiaoLai = new QLineEdit(user);
    txtJiaoLai->setFont(songTi(11.25));
    auto *lblZhao = new QLabel(QStringLiteral("找赎:"), user);
    lblZhao->setFont(songTi(9.75, false, true));
    lblZhaoShu = boxLabel(user, 10, 11.25);
    ug->addWidget(lblLei, 5, 0);
    ug->addWidget(cboLei, 5, 1);
    ug->addWidget(lblCiShu, 5, 2);
    ug->addWidget(txtMonth, 5, 3);
    ug->addWidget(lblEnd, 6, 0);
    ug->addWidget(DtpEnd, 6, 1);
    ug->addWidget(lblJiaoLai, 6, 2);
    ug->addWidget(txtJiaoLai, 6, 3);
    ug->addWidget(lblZhao, 6, 4);
    ug->addWidget(lblZhaoShu, 6, 5);
    // The boxes share the width the window has; none is widened by what it shows.
    for (int column : { 1, 3 })
        ug->setColumnStretch(column, 1);
    root->addWidget(user);

    // Payment group.
    auto *pay = new QGroupBox(QStringLiteral("交费资料"), this);
    auto *pg = new QGridLayout(pay);
    lblYuE = boxLabel(pay, 10, 9.75, true);
    txtYingJiao = new QLineEdit(pay);
    txtYingJiao->setFont(songTi(9.75, true));
    // The amount due is computed and never typed. JiaoFeiStatus writes it here, and cmdPay_Click
    // reads it back from this box for the payment.
    txtYingJiao->setEnabled(false);
    lblShiJiao = boxLabel(pay, 10, 9.75, true);
    lblYouHui = boxLabel(pay, 10);
    txtXNJ = new QLineEdit(pay);
    txtXNJ->setFont(songTi(9.75, true));
    txtYouHui = new QLineEdit(pay);
    txtYouHui->setFont(songTi(9.75, true));
    for (QWidget *w :
        { static_cast<QWidget *>(txtYingJiao), static_cast<QWidget *>(txtXNJ), static_cast<QWidget *>(txtYouHui) })
        setForeground(w, FeeStatus::Blue());
    cboPayModal = new QComboBox(pay);
    cboPayModal->setEditable(true);
    cboPayModal->addItems({ QStringLiteral("现金"), QStringLiteral("支票"), QStringLiteral("其它") });
    cboPayModal->setCurrentText(QStringLiteral("现金"));
    lblPayNum = boxLabel(pay, 10);
    lblJiaofeiDate = boxLabel(pay, 10, 10.5);
    txtBeiZhu = new QLineEdit(pay);
    cboAddFei = new QComboBox(pay);
    cboAddFei->setEditable(true);
    txtAddFei = new QLineEdit(pay);
    pg->addWidget(new QLabel(QStringLiteral("交费前余额:"), pay), 0, 0);
    pg->addWidget(lblYuE, 0, 1);
    pg->addWidget(new QLabel(QStringLiteral("应交金额:"), pay), 0, 2);
    pg->addWidget(txtYingJiao, 0, 3);
    pg->addWidget(new QLabel(QStringLiteral("实收金额:"), pay), 0, 4);
    pg->addWidget(lblShiJiao, 0, 5);
    pg->addWidget(new QLabel(QStringLiteral("优惠方式:"), pay), 1, 0);
    pg->addWidget(lblYouHui, 1, 1);
    pg->addWidget(new QLabel(QStringLiteral("滞 纳 金："), pay), 1, 2);
    pg->addWidget(txtXNJ, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("优惠金额:"), pay), 1, 4);
    pg->addWidget(txtYouHui, 1, 5);
    pg->addWidget(new QLabel(QStringLiteral("收费方式："), pay), 2, 0);
    pg->addWidget(cboPayModal, 2, 1);
    pg->addWidget(new QLabel(QStringLiteral("收费编号:"), pay), 2, 2);
    pg->addWidget(lblPayNum, 2, 3);
    pg->addWidget(new QLabel(QStringLiteral("收费日期:"), pay), 2, 4);
    pg->addWidget(lblJiaofeiDate, 2, 5);
    pg->addWidget(new QLabel(QStringLiteral("备 注:"), pay), 3, 0);
    pg->addWidget(txtBeiZhu, 3, 1, 1, 3);
    pg->addWidget(new QLabel(QStringLiteral("增加收费:"), pay), 4, 0);
    pg->addWidget(cboAddFei, 4, 1);
    pg->addWidget(txtAddFei, 4, 2);
    for (int column : { 1, 3, 5 })
        pg->setColumnStretch(column, 1);
    // A fee type, a payment method or an extra fee as long as its field never widens its box; the list shows it whole.
    for (QComboBox *box : { cboLei, cboAddFei, cboPayModal })
        LongValues::keepInPlace(box, 10);
    root->addWidget(pay);

    auto *buttons = new QHBoxLayout;
    cmdPay = new QPushButton(QStringLiteral("收 费 &O"), this);
    cmdPrint = new QPushButton(QStringLiteral("打 印 &P"), this);
    cmdPrintSetup = new QPushButton(QStringLiteral("设 置 &S"), this);
    cmdPaiGong = new QPushButton(QStringLiteral("派 工 &G"), this);
    cmdDangAn = new QPushButton(QStringLiteral("档 案 &D"), this);
    cmdDangAn->setFont(songTi(10.5));
    cmdPay->setDefault(true);
    for (QPushButton *b : { cmdPay, cmdPrint, cmdPrintSetup, cmdPaiGong, cmdDangAn })
        buttons->addWidget(b);
    buttons->addStretch();
    root->addLayout(buttons);
    root->addStretch();

    // Nothing can be paid or printed before a subscriber is shown. SetEdit(true) switches on the
    // Pay button, and JiaoFeiStatus the print buttons once there is something to print.
    cmdPay->setEnabled(false);
    cmdPrint->setEnabled(false);
    cmdPrintSetup->setEnabled(false);
    // The general list window is not part of this program yet.
    cmdDangAn->setEnabled(false);
    for (QWidget *w :
        { static_cast<QWidget *>(txtBeiZhu), static_cast<QWidget *>(cboPayModal), static_cast<QWidget *>(cboAddFei),
            static_cast<QWidget *>(txtAddFei), static_cast<QWidget *>(txtXNJ), static_cast<QWidget *>(txtYouHui) })
        setInputEnabled(w, false);

    connect(cmdPay, &QPushButton::clicked, this, &fPay::cmdPay_Click);
    // rUser is read at the click and not captured now, since load() opens it only after this
    // connection is made.
    connect(cmdPaiGong, &QPushButton::clicked, this, [this] { PayWorkOrder::NewOrder(txtBanHao, lblName, rUser); });
    connect(cmdDangAn, &QPushButton::clicked, this, [this] {
        // The subscriber shown, whatever the number box has been given since.
        const QString number = m_loadedNumber;
        ModSql::ShowRecords(
            QStringLiteral("SELECT * FROM 收费资料 WHERE 编号 = ?"), number + QStringLiteral(" 缴费档案"), { number });
    });
    connect(cmdSorted, &QPushButton::clicked, this, &fPay::cmdSorted_Click);
    connect(cmdPrint, &QPushButton::clicked, this, [this] { PrintPay(false); });
    connect(cmdPrintSetup, &QPushButton::clicked, this, [this] { PrintPay(true); });
    // activated() fires only for the user's own choice. Code that sets the index, such as SetText
    // or ChooseFeeKind, therefore has to call feeKindChanged() itself.
    connect(cboLei, &QComboBox::activated, this, [this](int) { feeKindChanged(); });
    // Unlike activated(), this signal also fires when code changes the text and for each character
    // typed, so load() blocks it while it fills the list.
    connect(cboAddFei, &QComboBox::currentTextChanged, this, [this](const QString &) { extraFeeChanged(); });
    // textChanged also fires for setText() and clear(), so every place that sets the months
    // recomputes the amounts and moves the paid-until date.
    connect(txtMonth, &QLineEdit::textChanged, this, [this](const QString &) { monthsChanged(); });
    connect(txtAddFei, &QLineEdit::textChanged, this, [this](const QString &) { JiaoFeiStatus(); });
    connect(txtJiaoLai, &QLineEdit::textChanged, this, [this](const QString &) {
        lblZhaoShu->setText(FeeStatus::ChangeText(txtJiaoLai->text(), lblShiJiao->text()));
    });
    // Only the colour follows the text here. The amounts are recomputed from eventFilter when a
    // key is released in one of these two boxes.
    for (QLineEdit *box : { txtXNJ, txtYouHui })
        connect(box, &QLineEdit::textChanged, this,
            [box](const QString &t) { setForeground(box, FeeStatus::DueColour(boxValue(t))); });

    // Windows of other libraries (the work-order window's payment button) reach the controls by name.
    setObjectName(QStringLiteral("fPay"));
    const std::pair<QWidget *, const char *> named[] = {
        { lblTip, "lblTip" },
        { txtBanHao, "txtBanHao" },
        { lblName, "lblName" },
        { lblIPDiZhi, "lblIPDiZhi" },
        { lblDate, "lblDate" },
        { lblLeiXing, "lblLeiXing" },
        { lblZT, "lblZT" },
        { lblYiCiFeiYong, "lblYiCiFeiYong" },
        { lblYueZu, "lblYueZu" },
        { lblDianHua, "lblDianHua" },
        { lblAddress, "lblAddress" },
        { lstItems, "lstItems" },
        { cmdSorted, "cmdSorted" },
        { cboLei, "cboLei" },
        { lblCiShu, "lblCiShu" },
        { txtMonth, "txtMonth" },
        { DtpEnd, "DtpEnd" },
        { txtJiaoLai, "txtJiaoLai" },
        { lblZhaoShu, "lblZhaoShu" },
        { lblYuE, "lblYuE" },
        { txtYingJiao, "txtYingJiao" },
        { lblShiJiao, "lblShiJiao" },
        { lblYouHui, "lblYouHui" },
        { txtXNJ, "txtXNJ" },
        { txtYouHui, "txtYouHui" },
        { cboPayModal, "cboPayModal" },
        { lblPayNum, "lblPayNum" },
        { lblJiaofeiDate, "lblJiaofeiDate" },
        { txtBeiZhu, "txtBeiZhu" },
        { cboAddFei, "cboAddFei" },
        { txtAddFei, "txtAddFei" },
        { cmdPay, "cmdPay" },
        { cmdPrint, "cmdPrint" },
        { cmdPrintSetup, "cmdPrintSetup" },
        { cmdPaiGong, "cmdPaiGong" },
        { cmdDangAn, "cmdDangAn" },
    };
    for (const auto &[w, name] : named)
        w->setObjectName(QString::fromLatin1(name));

    // The window sees every key before its controls.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    // leavingAmount and amountsWithinLimits ask these rules for the limits and messages. The
    // editor of cboAddFei has no rule here, which is why leavingAmount names it separately.
    AmountBox::install(txtMonth, AmountRule::months());
    AmountBox::install(txtXNJ, AmountRule::amount(false, QStringLiteral("滞纳金")));
    AmountBox::install(txtYouHui, AmountRule::amount(false, QStringLiteral("优惠金额")));
    AmountBox::install(txtAddFei, AmountRule::amount(true, QStringLiteral("增加收费")));
    AmountBox::install(txtJiaoLai, AmountRule::amount(true, QStringLiteral("交来")));
}

// Opens the recordsets, fills the fee lists and reads the settings. On an engine error the message
// is shown and the window stays open; m_loadOk is then not set here, and Lookup does nothing while
// rUser is null.
void fPay::load()
{
    SetStatusText(QStringLiteral("正在加载数据..."));
    ++iOpenForms;
    // Laid out for 800 x 600 (11140 x 6765 twips); other screens get it scaled with its fonts.
    resize(743, 451);
    modGlobe::ScaleFormToScreen(this);
    // buildUi() measured the list with the unscaled font, so it is measured again now that the
    // form has its final size.
    fitSearchOrderList();
    WaitCursor hourglass;
    try {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        rUser = dbData->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
        rUser->setIndex(QStringLiteral("编号"));
        rPay = dbData->openRecordset(QStringLiteral("收费资料"), engine::RecordsetType::Table);
        rLeiXing = dbData->openRecordset(QStringLiteral("收费类型"), engine::RecordsetType::Table);

        cboLei->clear();
        // Adding the first entry to an empty combo box selects it. Without the block that would
        // run extraFeeChanged and put an extra fee into a window that has no subscriber yet.
        cboAddFei->blockSignals(true);
        cboAddFei->clear();
        auto types = dbData->openRecordset(
            QStringLiteral("SELECT 类型名称 FROM 收费类型 ORDER BY rowid"), engine::RecordsetType::Snapshot);
        for (; !types->eof(); types->moveNext()) {
            const QVariant v = types->value(0);
            // Fee types without a name are left out, as the name is the key by which their amount
            // is looked up later.
            if (v.isNull() || v.toString().isEmpty())
                continue;
            cboLei->addItem(v.toString());
            cboAddFei->addItem(v.toString());
        }
        // The rent has to stay at index 0: SetText selects it by that index, and feeKindChanged
        // falls back to it when a fee type fails. It is not offered as an extra fee.
        cboLei->insertItem(0, kRent);
        cboLei->setCurrentIndex(0);
        // Index -1 together with an empty edit text means that no extra fee is charged until the
        // cashier picks one.
        cboAddFei->setCurrentIndex(-1);
        cboAddFei->setEditText(QString());
        cboAddFei->blockSignals(false);

        m_sBeiZhu = GetSetting(kSystem, QStringLiteral("BeiZhu"), QString());
        // When true, cmdPay_Click reads the stored figures again and asks for confirmation before
        // it saves.
        m_bReReadMony = GetSettingBool(kSystem, QStringLiteral("ReReadMony"), true);
        m_bMoneyEdit = GetSettingBool(kSystem, QStringLiteral("MoneyEdit"), true);
        m_number = DocumentNumber::load(QStringLiteral("PayNumStart"));
        m_bLoaded = false;
        m_loadOk = true;
        SetStatusText(QStringLiteral("就绪"));
    } catch (const engine::EngineError &e) {
        // The error may have struck while the signals were blocked; left so, the extra fee box
        // would no longer react to a choice.
        cboAddFei->blockSignals(false);
        modGlobe::ReportError(e);
    }
}

// The entries from top to bottom are the order in which SearchKeyword is told to search;
// cmdSorted_Click changes it.
QStringList fPay::searchOrder() const
{
    QStringList out;
    for (int i = 0; i < lstItems->count(); ++i)
        out << lstItems->item(i)->text();
    return out;
}

// The background is set by hand along with the state, so that a closed box takes on the window's
// colour and an open one is white.
void fPay::setInputEnabled(QWidget *w, bool enabled)
{
    w->setEnabled(enabled);
    QPalette p = w->palette();
    p.setColor(QPalette::Base, enabled ? QColor(Qt::white) : palette().color(QPalette::Window));
    w->setPalette(p);
}

// The balance, the collected amount and the state each have such a setter, because their colour
// depends on the text. Setting the label directly would leave the colour of the previous value.
void fPay::setBalanceText(const QString &text)
{
    lblYuE->setText(text);
    setForeground(lblYuE, FeeStatus::BalanceColour(text));
}

void fPay::setCollectedText(const QString &text)
{
    lblShiJiao->setText(text);
    setForeground(lblShiJiao, FeeStatus::CollectedColour(text));
}

void fPay::setStateText(const QString &text)
{
    lblZT->setText(text);
    setForeground(lblZT, FeeStatus::StateColour(text));
}

// Shows the subscriber on whose row rUser stands, so the caller has to position rUser first. It
// also records what the later save is checked against: the row as read, the number, and the
// balance and paid-until date the cashier decides on.
void fPay::SetText()
{
    // Set before the fields are filled, because feeKindChanged below shows the subscriber's rent
    // only while m_bLoaded is true.
    m_bLoaded = true;
    cmdDangAn->setEnabled(ListWindow::installed()); // the payment history opens in the general list window
    QString number;
    try {
        number = rUser->value(QStringLiteral("编号")).toString();
    } catch (const engine::EngineError &e) {
        modGlobe::ReportError(e);
        return;
    }
    // The row as the data file holds it now: other workstations may have paid since the recordset read it.
    engine::Recordset *row = nullptr;
    // Declared outside the try block because row points into it: the recordset has to live until
    // the last field has been read.
    RecordsetPtr fresh;
    try {
        // Keyed, so that the row read is known by its row id as well as its values.
        fresh = dbData->openRecordset(
            QStringLiteral("SELECT * FROM 用户资料 WHERE 编号 = ?"), engine::RecordsetType::Dynaset, { number });
        if (!fresh->eof())
            row = fresh.get();
    } catch (const engine::EngineError &e) {
        // What the window then shows is the row as read before, which may be out of date: the cashier is told why.
        modGlobe::ReportError(e);
    }
    // Reached when the fresh read failed and also when it found no row with this number.
    if (!row)
        row = rUser.get();
    // A column that cannot be read comes back as an invalid value, which fieldText shows as empty,
    // so one bad column does not stop the others from being shown.
    auto field = [row](const char *name) -> QVariant {
        try {
            return row->value(QString::fromUtf8(name));
        } catch (const engine::EngineError &) {
            return QVariant();
        }
    };

    // If the row cannot be captured, m_loadedRow stays empty, and cmdPay_Click then reads the
    // balance and date by number instead.
    try {
        m_loadedRow = row->rowAsRead();
    } catch (const engine::EngineError &) {
        m_loadedRow = {};
    }
    m_decidedOn = { Money::fromVariant(field("当前余额")), storedDate(field("终止日期")) };
    m_loadedNumber = fieldText(field("编号"));
    lblName->setText(fieldText(field("名称")));
    lblDate->setText(fieldText(field("开通日期")));
    txtBanHao->setText(m_loadedNumber);
    const QDate end = fieldDate(field("终止日期"));
    // A subscriber without a valid end date starts from today. The base has to be set before
    // feeKindChanged runs, because the months filled in there are counted from it.
    m_dPeriodBase = end.isValid() ? end : Seams::today();
    DtpEnd->setDate(m_dPeriodBase);
    txtBanHao->end(false);
    lblIPDiZhi->setText(fieldText(field("IP地址")));
    lblLeiXing->setText(fieldText(field("用户类型")));
    // Kept apart from the label, which shows the one-time amount while another fee type is chosen.
    // feeKindChanged restores the rent from here.
    m_loadedRent = fieldText(field("月租"));
    lblYueZu->setText(m_loadedRent);
    setBalanceText(fieldText(field("当前余额")));
    txtXNJ->setText(fieldText(field("滞纳金")));
    // A null state counts as not charged.
    const QVariant state = field("计费状态");
    setStateText(!state.isNull() && state.toBool() ? QStringLiteral("计费中") : QStringLiteral("未计费"));
    lblAddress->setText(fieldText(field("地址")));
    lblDianHua->setText(fieldText(field("电话")));

    cboLei->setCurrentIndex(0);
    // Called directly because setCurrentIndex does not raise activated(). It comes after the rent
    // and the late fee are in place, since it computes the amount due from both.
    feeKindChanged();
    // Without a tag on this box, cmdPay_Click stops there once, so each newly shown subscriber
    // gets that stop again.
    modGlobe::SetTag(txtJiaoLai, QString());
    // This number is only an offer. The receipt number that counts is the one Save returns, and
    // cmdPay_Click then replaces the text shown here.
    m_number.offer();
    lblPayNum->setText(m_number.text());
    lblJiaofeiDate->setText(QLocale().toString(Seams::today(), QLocale::ShortFormat));
    cboPayModal->setCurrentText(QStringLiteral("现金"));
    SetEdit(true);
}

// Empties the window but leaves the text in the number box, so that Lookup can go on to search
// with it and the cashier can correct it. m_loadedNumber and m_loadedRow are kept too;
// subscriberChanged drops them itself.
void fPay::ClearText()
{
    m_bLoaded = false;
    cmdDangAn->setEnabled(false);
    for (QLabel *l : { lblName, lblDate, lblLeiXing, lblPayNum, lblIPDiZhi, lblYouHui, lblAddress, lblDianHua,
             lblJiaofeiDate, lblYueZu })
        l->clear();
    setCollectedText(QString());
    setBalanceText(QString());
    setStateText(QString());
    txtYingJiao->clear();
    txtYouHui->clear();
    cboPayModal->setCurrentText(QString());
    txtXNJ->clear();
    txtAddFei->clear();
    cboAddFei->setCurrentText(QString());
    DtpEnd->setDate(kNotSet);
    SetEdit(false);
    // Emptying the months has moved the date box again; a cleared window shows "not set".
    DtpEnd->setDate(kNotSet);
}

// Opens or closes the payment entries. Closing also empties the months and the amount handed over
// but leaves the subscriber's details on show, so after a payment the cashier still sees whose it
// was.
void fPay::SetEdit(bool bEdit)
{
    if (bEdit) {
        setInputEnabled(txtBeiZhu, true);
        txtBeiZhu->setText(m_sBeiZhu);
        setInputEnabled(cboPayModal, true);
        setInputEnabled(cboAddFei, true);
        setInputEnabled(txtAddFei, true);
        // Going by this test, m_bMoneyEdit being true keeps the late fee and discount boxes
        // closed; only when it is false can the cashier type in them.
        if (!m_bMoneyEdit) {
            setInputEnabled(txtXNJ, true);
            setInputEnabled(txtYouHui, true);
        }
    } else {
        for (QWidget *w : { static_cast<QWidget *>(txtBeiZhu), static_cast<QWidget *>(cboPayModal),
                 static_cast<QWidget *>(txtXNJ), static_cast<QWidget *>(cboAddFei), static_cast<QWidget *>(txtAddFei),
                 static_cast<QWidget *>(txtYouHui) })
            setInputEnabled(w, false);
        txtMonth->clear();
        txtJiaoLai->clear();
        lblZhaoShu->clear();
        // These two lines follow the clearing of the months on purpose: emptying that box runs
        // JiaoFeiStatus, which can switch the print buttons on again.
        cmdPrintSetup->setEnabled(false);
        cmdPrint->setEnabled(false);
        // Lookup refuses to work while a subscriber counts as loaded, so this is what allows the
        // next one to be looked up after a payment.
        m_bLoaded = false;
    }
    cmdPay->setEnabled(bEdit);
    // The history follows the loaded subscriber: after a saved payment it waits for the next lookup.
    cmdDangAn->setEnabled(m_bLoaded && ListWindow::installed());
}

QString fPay::subscriberRent() const
{
    return m_loadedRent;
}

// A name that is not in the list changes nothing.
void fPay::ChooseFeeKind(const QString &name)
{
    const int i = cboLei->findText(name);
    if (i < 0)
        return;
    cboLei->setCurrentIndex(i);
    feeKindChanged();
}

// Switches the window between rent, paid for a number of months, and a one-time fee. A one-time
// fee borrows the rent's label and months box for its amount and a fixed count of 1, so both kinds
// go through the same calculation.
void fPay::feeKindChanged()
{
    const QString kind = cboLei->currentText();
    if (kind != kRent) {
        lblCiShu->setText(QStringLiteral("交费次数"));
        // The amount is multiplied by this count, so a fee of 50 stays 50. The box is made
        // read-only so that the count cannot change.
        txtMonth->setText(QStringLiteral("1"));
        txtMonth->setReadOnly(true);
        QPalette p = txtMonth->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Window));
        txtMonth->setPalette(p);
        lblYiCiFeiYong->setText(QStringLiteral("一次费用"));
        QVariant amount;
        bool found = false;
        // Keeps "could not be read", which has already been reported, apart from "not in the
        // list", which gets its own message below.
        bool unread = false;
        try {
            auto rs = dbData->openRecordset(QStringLiteral("SELECT 收费金额 FROM 收费类型 WHERE 类型名称 = ?"),
                engine::RecordsetType::Snapshot, { kind });
            if (!rs->eof()) {
                found = true;
                amount = rs->value(0);
            }
        } catch (const engine::EngineError &e) {
            // The fee types could not be read: the cashier is told why, not that the fee does not exist.
            modGlobe::ReportError(e);
            unread = true;
        }
        if (found) {
            lblYueZu->setText(fieldText(amount));
        } else {
            if (!unread)
                Seams::MsgBox(QStringLiteral("不能找到一次收费类型'") + kind + QStringLiteral("'不能交一次性费用!"),
                    Seams::OkOnly, Seams::Exclamation);
            // Falls back to the rent. The call below cannot repeat itself further, because index 0
            // is the rent and takes the other branch.
            cboLei->setCurrentIndex(0);
            feeKindChanged();
            return;
        }
    } else {
        lblCiShu->setText(QStringLiteral("交费月数"));
        txtMonth->setReadOnly(false);
        QPalette p = txtMonth->palette();
        p.setColor(QPalette::Base, cboLei->palette().color(QPalette::Base));
        txtMonth->setPalette(p);
        // The fixed 1 of a one-time fee must not pass for a number of months, so the box is
        // emptied and six months are proposed.
        txtMonth->clear();
        if (boxValue(txtMonth->text()).isZero())
            txtMonth->setText(QStringLiteral("6"));
        lblYiCiFeiYong->setText(QStringLiteral("月租费"));
        if (m_bLoaded)
            lblYueZu->setText(subscriberRent());
    }
    // Setting the months above already computed once, but with the amount label of the previous
    // kind. This second run uses the new amount.
    JiaoFeiStatus();
    // A fee chosen is a complete amount: one too large is said at once.
    reportDueBeyond();
}

// Speaks only for Due::Beyond. For Due::Overflow the error was already reported where it was
// caught in JiaoFeiStatus.
void fPay::reportDueBeyond()
{
    if (m_due == Due::Beyond)
        Seams::MsgBox(AmountRule::amount(true, kDue).limitMessage(), Seams::OkOnly, Seams::Exclamation);
}

// Runs for each character typed as well as for a choice from the list. A text that matches no fee
// type leaves the amount alone and gives no message, because it may be a name half typed.
void fPay::extraFeeChanged()
{
    const QString name = cboAddFei->currentText();
    if (name.isEmpty()) {
        txtAddFei->clear();
        return;
    }
    bool chosen = false;
    try {
        auto rs = dbData->openRecordset(QStringLiteral("SELECT 收费金额 FROM 收费类型 WHERE 类型名称 = ?"),
            engine::RecordsetType::Snapshot, { name });
        if (!rs->eof()) {
            txtAddFei->setText(fieldText(rs->value(0)));
            chosen = true;
        }
    } catch (const engine::EngineError &e) {
        // No amount is taken from a fee list that could not be read; the cashier is told why.
        modGlobe::ReportError(e);
    }
    JiaoFeiStatus();
    // A fee chosen from the list is a complete amount: one too large is said at once.
    if (chosen)
        reportDueBeyond();
}

// The date is counted from m_dPeriodBase and not from the date shown. Typing 12 passes through 1,
// and both are counted from the same base, so the months do not add up. An invalid result leaves
// the date box as it is.
void fPay::monthsChanged()
{
    JiaoFeiStatus();
    const QDate d = FeeStatus::PaidUntil(m_dPeriodBase, txtMonth->text());
    if (d.isValid())
        DtpEnd->setDate(d);
}

// Reads the amounts from the boxes, lets FeeStatus compute, and writes the results back. It stores
// nothing, so it can run as often as a box changes; m_due keeps the outcome for the checks made
// when paying or leaving a box.
void fPay::JiaoFeiStatus()
{
    FeeStatus::Result r;
    bool overflow = false;
    try {
        r = FeeStatus::JiaoFeiStatus(
            { lblYueZu->text(), txtMonth->text(), txtXNJ->text(), txtAddFei->text(), txtYouHui->text() },
            m_sFeeFormula);
    } catch (const engine::EngineError &e) {
        // A rent stored beyond all reason: no wrapped figure is shown, and nothing can be paid from it.
        modGlobe::ReportError(e);
        overflow = true;
    }
    // An overflow means no figure could be computed at all; Beyond means there is one, but larger
    // than an amount box accepts.
    m_due = overflow ? Due::Overflow : r.dueBeyond ? Due::Beyond : Due::Ok;
    if (m_due != Due::Ok) {
        // Beyond what any amount box takes: neither shown nor printed, and the Pay button refuses it.
        txtYingJiao->clear();
        setCollectedText(QString());
        txtJiaoLai->clear();
        cmdPrint->setEnabled(false);
        cmdPrintSetup->setEnabled(false);
        return;
    }
    txtYingJiao->setText(r.dueText);
    // This only ever switches printing on. It is switched off in the branch above and in
    // SetEdit(false).
    if (r.enablePrint && PrintAvailable()) {
        cmdPrint->setEnabled(true);
        cmdPrintSetup->setEnabled(true);
    }
    // Compared first because setText() moves the cursor to the end, which would disturb a cashier
    // typing in the middle of the discount.
    if (txtYouHui->text() != r.discountText)
        txtYouHui->setText(r.discountText);
    // The collected amount goes in before the amount handed over, because a change of the latter
    // at once computes the change from this label.
    setCollectedText(r.collectedText);
    txtJiaoLai->setText(r.handedOverText);
    setForeground(txtYingJiao, FeeStatus::DueColour(r.due));
}

// Moves the focus to the next entry not yet visited: fee type, then months (rent only), then extra
// fee. Returns true when it stopped at one of them and false when the walk is over.
bool fPay::paymentWalk()
{
    if (modGlobe::FocusIfUnvisited(cboLei, QString()))
        return true;
    if (cboLei->currentText() == kRent && modGlobe::Tag(txtMonth).isEmpty()) {
        modGlobe::FocusIfUnvisited(txtMonth, QStringLiteral("6"));
        JiaoFeiStatus();
        return true;
    }
    if (modGlobe::FocusIfUnvisited(cboAddFei, QString()))
        return true;
    return false;
}

// Enter arrives here only while the Pay button is disabled. With no subscriber loaded it leads
// back to the number box, and searches only if it was pressed there.
void fPay::EnterKey(QWidget *from)
{
    if (!m_bLoaded) {
        txtBanHao->setFocus();
        if (from == txtBanHao)
            Lookup();
        return;
    }
    if (paymentWalk())
        return;
    cmdPay->setEnabled(true);
    cmdPay->setFocus();
    modGlobe::ScrollIntoView(cmdPay);
}

// Tries the text as an exact match first and as a keyword only when that fails. With several
// candidates the chooser window decides, and it shows its choice by calling SetText.
void fPay::Lookup()
{
    const QString text = txtBanHao->text();
    if (m_bLoaded || text.isEmpty() || !rUser)
        return;
    try {
        const bool found = PayLookup::FindExact(*dbData, *rUser, text);
        // Clearing these tags makes the walk stop at the months and the fee type again, so the
        // answers given for the previous subscriber are not taken over.
        modGlobe::SetTag(txtMonth, QString());
        modGlobe::SetTag(cboLei, QString());
        if (found) {
            SetText();
            txtBanHao->end(false);
            return;
        }
        ClearText();
        m_bLoaded = false;
        // The text was copied at the start, so clearing the window just before does not affect the
        // search.
        const PayLookup::KeywordResult result = PayLookup::SearchKeyword(*dbData, text, searchOrder());
        if (result.candidates.isEmpty()) {
            ClearText();
            txtBanHao->setFocus();
            return;
        }
        fPayFind *chooser = fPayFind::instance();
        // The chooser is a shared instance and may still hold the entries of an earlier search.
        chooser->Lst->clear();
        for (const PayLookup::Candidate &c : result.candidates)
            if (!chooser->AddEntry(c.name, c.number, c.address))
                break;
        // Both windows work on the same recordset. SetText reads the row on which rUser stands, so
        // the chooser has to be on the chosen subscriber before it calls showInPayment.
        chooser->rUser = rUser;
        chooser->bTagPaiGong = false;
        // The chooser keeps this callback, and the payment window may be deleted before it; the
        // QPointer then makes the call do nothing.
        chooser->showInPayment = [pay = QPointer<fPay>(this)] {
            if (pay)
                pay->SetText();
        };
        chooser->SelectFirst();
        chooser->exec();
        if (chooser->sName.isEmpty()) {
            txtBanHao->setFocus();
            return;
        }
        // sName is read before Unload(), which gives up the chooser that holds it.
        txtBanHao->setText(chooser->sName);
        txtBanHao->end(false);
        fPayFind::Unload();
    } catch (const engine::EngineError &e) {
        modGlobe::ReportError(e);
    }
}

// Moves the selected entry up one place; the top entry, or no selection, changes nothing. From row
// 2 it goes to row 1, and since it stays current, a second click takes it to row 0.
void fPay::cmdSorted_Click()
{
    const int row = lstItems->currentRow();
    if (row <= 0 || !lstItems->currentItem() || !lstItems->currentItem()->isSelected())
        return;
    // takeItem hands over ownership of the entry, and insertItem below gives it back to the list.
    QListWidgetItem *item = lstItems->takeItem(row);
    lstItems->insertItem(row - 1, item);
    lstItems->setCurrentRow(row - 1);
}

// Takes one step per press. A first press may only lead to the months, the next to the amount
// handed over; after that the stored figures are read again, the cashier confirms, and the payment
// is saved. Each early return leaves the data unsaved. Once Save has succeeded, the window is
// brought in line with what was stored, the receipt is offered, and the entries are closed.
void fPay::cmdPay_Click()
{
    // Every Enter and click confirms the amounts typed so far.
    if (!amountsWithinLimits())
        return;
    const bool rent = cboLei->currentText() == kRent;
    if (rent && modGlobe::Tag(txtMonth).isEmpty()) {
        paymentWalk();
        return;
    }
    // The first time, the amounts are refreshed and the cursor is put here so that the cashier can
    // type the money received. It serves only to show the change and is not part of the payment
    // saved.
    if (modGlobe::Tag(txtJiaoLai).isEmpty()) {
        JiaoFeiStatus();
        txtJiaoLai->selectAll();
        txtJiaoLai->setFocus();
        modGlobe::ScrollIntoView(txtJiaoLai);
        modGlobe::SetTag(txtJiaoLai, QStringLiteral("T"));
        return;
    }
    if (m_loadedNumber.isEmpty())
        return;

    const Money due = boxValue(txtYingJiao->text());
    const Money late = boxValue(txtXNJ->text());
    const Money extra = boxValue(txtAddFei->text());
    // A date typed into the date box is stored as it stands; otherwise the new paid-until date follows from the
    // stored one, which another workstation may have moved since the window read it.
    const bool dateTyped = DtpEnd->date() != FeeStatus::PaidUntil(m_dPeriodBase, txtMonth->text());
    if (m_bReReadMony) {
        Money stored;
        try {
            // The row read, still holding the subscriber shown: its figures now.
            PaymentSave::Figures now;
            if (m_loadedRow.isValid()) {
                now = PaymentSave::CheckSubscriber(*dbData, m_loadedRow);
            } else {
                now.balance = PaymentSave::StoredBalance(*dbData, m_loadedNumber);
                now.paidUntil = PaymentSave::StoredPaidUntil(*dbData, m_loadedNumber);
            }
            // A typed date was chosen by looking at the old figures, so the payment stops if they
            // have changed. A counted date is simply counted again below.
            if (rent && dateTyped && !(now == m_decidedOn)) {
                figuresChanged(PaymentSave::FiguresChanged(m_decidedOn, now), DtpEnd->date());
                return;
            }
            stored = now.balance;
            if (rent && !dateTyped) {
                // If another payment has moved the stored date from the end of June to the end of
                // December, the months entered now run from December.
                m_dPeriodBase = now.paidUntil.isValid() ? now.paidUntil : Seams::today();
                DtpEnd->setDate(FeeStatus::PaidUntil(m_dPeriodBase, txtMonth->text()));
            }
        } catch (const PaymentSave::SubscriberChanged &e) {
            subscriberChanged(e.message());
            return;
        } catch (const engine::EngineError &e) {
            modGlobe::ReportError(e);
        }
        const Money balance = FeeStatus::NewBalance(stored, rent, due, late, extra);
        m_confirmed = false;
        if (Seams::MsgBox(FeeStatus::ConfirmationText(
                              DtpEnd->date(), balance, m_loadedNumber + QLatin1Char(' ') + lblName->text()),
                Seams::YesNo, Seams::Exclamation, QString(), 2)
            != Seams::Yes)
            return;
        // Only a rent payment is compared with the confirmation later, because only there do the
        // balance and paid-until date shown come from the save.
        m_confirmed = rent;
        m_confirmedUntil = DtpEnd->date();
        m_confirmedBalance = balance;
    }

    // The payment below is read from the boxes, so they are recomputed a last time before they are
    // copied.
    JiaoFeiStatus();
    PaymentSave::Payment p;
    p.subscriber = m_loadedNumber;
    p.rent = rent;
    p.collected = boxValue(lblShiJiao->text());
    p.discount = boxValue(txtYouHui->text());
    p.due = boxValue(txtYingJiao->text());
    p.lateFee = boxValue(txtXNJ->text());
    p.extraFee = boxValue(txtAddFei->text());
    p.paidUntil = DtpEnd->date();
    // Months are passed on only for a counted date. A typed date goes with decidedOn instead, the
    // figures it was chosen on; the two never go together.
    if (rent && !dateTyped)
        p.months = boxValue(txtMonth->text());
    p.payDate = Seams::today();
    p.method = cboPayModal->currentText();
    p.operatorName = sOperator;
    p.remark = txtBeiZhu->text();
    p.asRead = m_loadedRow;
    if (rent && dateTyped)
        p.decidedOn = m_decidedOn;

    PaymentSave::Outcome outcome;
    try {
        // Handlers are tried in order, so the two special cases stand above the general engine
        // error, which tells the cashier that nothing was saved.
        outcome = PaymentSave::Save(*dbData, m_number, p, afterChargeRow);
    } catch (const PaymentSave::SubscriberChanged &e) {
        subscriberChanged(e.message());
        return;
    } catch (const PaymentSave::FiguresChanged &e) {
        figuresChanged(e, p.paidUntil);
        return;
    } catch (const engine::EngineError &e) {
        modGlobe::ReportError(e);
        Seams::MsgBox(QStringLiteral("本次收费没有保存，用户资料也未改变!"), Seams::OkOnly, Seams::Exclamation);
        return;
    }
    lblPayNum->setText(outcome.receiptNumber);
    // A one-time fee leaves the balance and the paid-until date in the window as they are.
    if (rent) {
        setBalanceText(outcome.newBalance.toString(2));
        // What was stored, which the receipt shows: the period from the stored date the payment started from.
        if (outcome.periodBase.isValid())
            m_dPeriodBase = outcome.periodBase;
        DtpEnd->setDate(outcome.paidUntil);
        // The next payment of this subscriber is decided on what this one stored.
        m_decidedOn = { outcome.newBalance, outcome.paidUntil };
    }
    SaveSetting(kSystem, QStringLiteral("PayNumStart"), outcome.receiptNumber);

    // The text has to be built before m_confirmed is reset, since it compares the outcome with
    // what was confirmed.
    const QString saved = savedText(outcome);
    m_confirmed = false;
    // Printed while the entries are still filled, because the receipt takes its content from the
    // window; SetEdit(false) below empties them. Without printing available, no question is asked.
    if (PrintAvailable() && Seams::MsgBox(saved, Seams::YesNo, Seams::Question, QString(), 2) == Seams::Yes)
        PrintPay(false);
    // Moved on only after printing, because the receipt's period starts from the old base.
    if (rent)
        m_dPeriodBase = DtpEnd->date();

    cmdPay->setEnabled(false);
    SetEdit(false);
    modGlobe::SetTag(txtMonth, QString());
    modGlobe::SetTag(cboLei, QString());
    // Comes after SetEdit, where emptying the months runs JiaoFeiStatus and can fill this box
    // again.
    txtYingJiao->clear();
    txtBanHao->selectAll();
    txtBanHao->setFocus();
}

// Called when the row no longer holds the subscriber shown. Besides clearing the window it drops
// the number and the row as read; with an empty number cmdPay_Click stops before it reads or saves
// anything.
void fPay::subscriberChanged(const QString &message)
{
    Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation);
    // The window no longer shows a subscriber it may take money for.
    ClearText();
    m_loadedNumber.clear();
    m_loadedRow = {};
    m_confirmed = false;
    cmdPay->setEnabled(false);
    modGlobe::SetTag(txtMonth, QString());
    modGlobe::SetTag(cboLei, QString());
    modGlobe::SetTag(txtJiaoLai, QString());
    txtBanHao->selectAll();
    txtBanHao->setFocus();
}

// Unlike subscriberChanged, this keeps the subscriber and the entries. The next press of Pay is
// compared with the new figures, so it goes through unless the row has changed yet again.
void fPay::figuresChanged(const PaymentSave::FiguresChanged &changed, const QDate &typed)
{
    m_confirmed = false;
    Seams::MsgBox(PaymentSave::FiguresChangedText(m_loadedNumber + QLatin1Char(' ') + lblName->text(), changed, typed),
        Seams::OkOnly, Seams::Exclamation);
    // The figures now are those the next decision is taken on; the date typed stays for the cashier to look at.
    m_decidedOn = changed.now;
    setBalanceText(changed.now.balance.toString(2));
    m_dPeriodBase = changed.now.paidUntil.isValid() ? changed.now.paidUntil : Seams::today();
    DtpEnd->setFocus();
}

// Adds a notice when the save stored something other than what was confirmed. Dates are compared
// by month: confirmed 2024-09-30 and stored 2024-09-15 count as equal, while any difference in the
// balance is reported.
QString fPay::savedText(const PaymentSave::Outcome &outcome) const
{
    const QString saved = QStringLiteral("收费记录已被系统保存!");
    const QString offer = QStringLiteral("打印收费记录吗?");
    // Another workstation may have paid for the subscriber between the confirmation and the save: the save adds to
    // what the row holds then, so the cashier is told what was stored when it is not what was confirmed.
    const QString month = QStringLiteral("yyyy年MM月");
    if (!m_confirmed
        || (outcome.paidUntil.toString(month) == m_confirmedUntil.toString(month)
            && outcome.newBalance == m_confirmedBalance))
        return saved + offer;
    return saved + QStringLiteral("\n用户资料在确认之后已被改变（可能有其他收费同时进行），实际保存为：服务期限至 ")
        + outcome.paidUntil.toString(month) + QStringLiteral("， 余额为：") + outcome.newBalance.toPlainString()
        + QStringLiteral("\n") + offer;
}

// Checks the typed boxes first, where the cursor can be put on the culprit, and then the computed
// amounts, for which there is only a message. The first one beyond its limit ends the check.
bool fPay::amountsWithinLimits()
{
    // Checked when the amount is complete, so that no message interrupts the typing: what was typed, and what is
    // computed from it and from the stored rent or fee.
    const auto refuse = [](const QString &message, QLineEdit *box) {
        Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation);
        if (box && box->isEnabled()) {
            box->selectAll();
            box->setFocus();
        }
        return false;
    };
    for (QLineEdit *box : { txtMonth, txtXNJ, txtYouHui, txtAddFei, txtJiaoLai }) {
        if (AmountBox::beyondLimit(box))
            return refuse(AmountBox::ruleOf(box)->limitMessage(), box);
    }
    const auto beyond = [](const QString &text) {
        // The rule's clean() works on this copy, so the text in the window is not touched.
        QString t = text;
        return AmountRule::amount(true).clean(t) == AmountRule::Check::Beyond;
    };
    // Covers Due::Overflow too: the amount box is empty then and would pass the text check alone.
    if (m_due != Due::Ok || beyond(txtYingJiao->text()))
        return refuse(AmountRule::amount(true, kDue).limitMessage(), nullptr);
    // The label starts out as "月租费:" and loses the colon once feeKindChanged has run; removing it
    // gives the message the same name in both cases.
    QString rentName = lblYiCiFeiYong->text();
    rentName.remove(QLatin1Char(':'));
    if (beyond(lblYueZu->text()))
        return refuse(AmountRule::amount(true, rentName).limitMessage(), nullptr);
    if (beyond(lblShiJiao->text()))
        return refuse(AmountRule::amount(true, kCollected).limitMessage(), nullptr);
    return true;
}

// Warns about a due amount that is too large when the cashier leaves the box that may have caused
// it. It returns false on every path, so the box still handles its own loss of focus.
bool fPay::leavingAmount(QObject *watched, QEvent *event)
{
    if (m_due != Due::Beyond)
        return false;
    auto *box = qobject_cast<QLineEdit *>(watched);
    // The boxes an amount is typed in: those with an amount rule, and the extra fee's list.
    if (!box || (!AmountBox::ruleOf(box) && box != cboAddFei->lineEdit()))
        return false;
    // The Pay and print buttons check the amounts themselves; a box beyond its own limit has said so already.
    if (!AmountBox::leftForAnotherBox(static_cast<QFocusEvent *>(event)) || AmountBox::beyondLimit(box))
        return false;
    reportDueBeyond();
    return false;
}

// Handles keys in the number box. Space is swallowed and starts a new entry; another key that
// carries text first clears the subscriber on show and then reaches the box. Arrow keys carry no
// text and leave the window as it is.
bool fPay::lookupKey(QKeyEvent *key)
{
    if (key->key() == Qt::Key_Space) {
        const int from = txtBanHao->cursorPosition();
        // The length may run past the end, where QLineEdit cuts it off. In "12345" with the cursor
        // after the 2, this selects "345".
        txtBanHao->setSelection(from, int(txtBanHao->text().size()));
        txtBanHao->setFocus();
        m_bLoaded = false;
        return true;
    }
    // Focus moves (Tab) type nothing into the box.
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return false;
    if (!key->text().isEmpty() && !lblName->text().isEmpty())
        ClearText();
    return false;
}

// Returning true swallows the event, and false lets the control handle it. Enter, Escape and F5
// work the same from every control; only afterwards does the number box get its own treatment.
bool fPay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == txtBeiZhu) {
        // The filter runs before the box handles its focus change, so the selection is queued
        // until that is done.
        QMetaObject::invokeMethod(txtBeiZhu, &QLineEdit::selectAll, Qt::QueuedConnection);
        return false;
    }
    // On release the box already contains the character typed, which it would not yet on the
    // press. A value of 0 triggers nothing here; cmdPay_Click recomputes before it saves.
    if (event->type() == QEvent::KeyRelease && (watched == txtXNJ || watched == txtYouHui)) {
        if (boxValue(static_cast<QLineEdit *>(watched)->text()) > Money())
            JiaoFeiStatus();
        return false;
    }
    if (event->type() == QEvent::FocusOut)
        return leavingAmount(watched, event);
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    QWidget *from = qobject_cast<QWidget *>(watched);
    // The editor inside an editable combo box stands for the combo box.
    if (from && qobject_cast<QComboBox *>(from->parentWidget()))
        from = from->parentWidget();

    if (isEnter(key)) {
        auto *button = qobject_cast<QPushButton *>(from);
        // Enter on an enabled button clicks it. The Pay button is left to the next test, so that
        // Enter there takes the same path as Enter in a box.
        if (button && button != cmdPay && button->isEnabled()) {
            button->click();
            return true;
        }
        // While Pay is enabled, Enter in any box counts as a press of it; cmdPay_Click then
        // decides which step comes next.
        if (cmdPay->isEnabled()) {
            cmdPay_Click();
            return true;
        }
        EnterKey(from);
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        closeWindow();
        return true;
    }
    if (key->key() == Qt::Key_F5) {
        ClearText();
        txtBanHao->setFocus();
        return true;
    }
    if (from == txtBanHao)
        return lookupKey(key);
    return false;
}

// Row 0 stands for the height of all rows. With a row of 18, three entries and a frame of 1 on
// each side, the height is 54 + 2 + 2 = 58. The list has to be filled before this is called.
void fPay::fitSearchOrderList()
{
    // Just the three entries, each whole, at whatever size the form's scaling gave the font.
    const int frame = 2 * lstItems->frameWidth();
    lstItems->setFixedSize(
        lstItems->sizeHintForColumn(0) + frame + 8, lstItems->sizeHintForRow(0) * lstItems->count() + frame + 2);
}

void fPay::closeWindow()
{
    Commands::closeChild(this);
}

// An enabled Pay button is the sign of a payment begun but not saved, so only then is the cashier
// asked. Any answer but Yes keeps the window open.
void fPay::closeEvent(QCloseEvent *event)
{
    if (cmdPay->isEnabled()
        && Seams::MsgBox(QStringLiteral("未确定交费，退出此操作吗"), Seams::YesNo, Seams::Exclamation, QString(), 2)
            != Seams::Yes) {
        event->ignore();
        return;
    }
    event->accept();
}

// The number box gets the focus now and, through the callback, again when the window is activated
// later.
void fPay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Commands::onSubWindowActivated(this, [this] { txtBanHao->setFocus(); });
    txtBanHao->setFocus();
}
