#include "fSFLX.h"

#include "InputCheck.h"
#include "KeyText.h"
#include "desktop/AmountBox.h"
#include "desktop/Commands.h"
#include "core/Money.h"
#include "core/Seams.h"
#include "core/SkipOnError.h"
#include "core/modGlobe.h"
#include "desktop/modGlobeForms.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

QPointer<fSFLX> fSFLX::s_instance;

namespace {

const QString kConfirm = QStringLiteral("确定 &O");
const QString kAdd = QStringLiteral("增加 &A");
const QString kEdit = QStringLiteral("修改 &E");

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// 说明 and 备注 are stored with one blank after the text: the box shows the text without it, so that a save of
// what is shown stores the same text and no blank is added by every edit.
QString boxTextOf(const QVariant &v)
{
    QString text = textOf(v);
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace

fSFLX::fSFLX(QWidget *parent) : QWidget(parent)
{
    s_instance = this;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("业务收费类型"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *note = new QLabel(QStringLiteral("迁移，转户等业务的费用按此设定为标准。"), this);
    Lst = new QListWidget(this);
    Lst->setObjectName(QStringLiteral("Lst"));

    auto *frame = new QGroupBox(QStringLiteral("收费类型"), this);
    auto *form = new QFormLayout(frame);
    txtMingCheng = new QLineEdit(frame);
    txtMingCheng->setObjectName(QStringLiteral("txtMingCheng"));
    txtMoney = new QLineEdit(frame);
    txtMoney->setObjectName(QStringLiteral("txtMoney"));
    // The rule of every amount box: what is typed ("30元" keys as 30, full-width digits as digits) is cleaned as
    // it arrives, so the box always shows the amount that is stored.
    AmountBox::install(txtMoney, AmountRule::amount(false, QStringLiteral("收费金额")));
    txtShuoMing = new QLineEdit(frame);
    txtShuoMing->setObjectName(QStringLiteral("txtShuoMing"));
    txtBeiZhu = new QLineEdit(frame);
    txtBeiZhu->setObjectName(QStringLiteral("txtBeiZhu"));
    form->addRow(QStringLiteral("类型名称："), txtMingCheng);
    form->addRow(QStringLiteral("收费金额："), txtMoney);
    form->addRow(QStringLiteral("说明："), txtShuoMing);
    form->addRow(QStringLiteral("备注："), txtBeiZhu);

    cmdAdd = new QPushButton(kAdd, this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdAdd->setDefault(true);
    cmdDelete = new QPushButton(QStringLiteral("删除 &D"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->setEnabled(false);
    cmdEdit = new QPushButton(kEdit, this);
    cmdEdit->setObjectName(QStringLiteral("cmdEdit"));
    cmdClose = new QPushButton(QStringLiteral("关闭 &C"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : { cmdAdd, cmdDelete, cmdEdit, cmdClose })
        buttons->addWidget(b);
    auto *right = new QVBoxLayout;
    right->addWidget(frame);
    right->addLayout(buttons);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(Lst, 1);
    body->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(body);

    connect(Lst, &QListWidget::itemSelectionChanged, this, &fSFLX::Lst_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &fSFLX::cmdAdd_Click);
    connect(cmdEdit, &QPushButton::clicked, this, &fSFLX::cmdEdit_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &fSFLX::cmdDelete_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] { Commands::closeChild(this); });
}

fSFLX::~fSFLX()
{
    if (m_counted)
        --iOpenForms;
}

fSFLX *fSFLX::instance()
{
    return s_instance.data();
}

bool fSFLX::isStandardFee(const QString &name)
{
    return name == QStringLiteral("迁移费") || name == QStringLiteral("转户费") || name == QStringLiteral("报停费");
}

bool fSFLX::Form_Load()
{
    if (!m_counted) {
        ++iOpenForms;
        m_counted = true;
    }
    // 6180 x 5400 twips.
    resize(412, 360);
    try {
        if (!dbData)
            engine::raise(engine::ErrObjectInvalid);
        m_rs = dbData->openRecordset(QStringLiteral("收费类型"), engine::RecordsetType::Dynaset);
        // An edit or delete writes the row the boxes show, only while the file still holds it as shown.
        m_rs->setRowCheck(engine::RowCheck::SinceRead);
        modGlobe::FillListFromRs(m_rs.get(), Lst, QStringLiteral("类型名称"));
        return true;
    } catch (...) {
        modGlobe::ReportError();
        return false;
    }
}

void fSFLX::ClearTxt()
{
    for (QLineEdit *e : { txtMingCheng, txtMoney, txtShuoMing, txtBeiZhu })
        e->clear();
}

bool fSFLX::findEntry(const QString &name)
{
    if (!m_rs)
        return false;
    m_rs->findFirst(QStringLiteral("类型名称"), name);
    if (m_rs->noMatch())
        return false;
    return true;
}

void fSFLX::Lst_Click()
{
    QListWidgetItem *item = Lst->currentItem();
    if (!item || !item->isSelected()) {
        cmdEdit->setEnabled(false);
        cmdDelete->setEnabled(false);
        return;
    }
    bool found = false;
    try {
        found = findEntry(item->text());
        if (found) {
            txtMingCheng->setText(textOf(m_rs->value(QStringLiteral("类型名称"))));
            const QVariant amount = m_rs->value(QStringLiteral("收费金额"));
            txtMoney->setText(amount.isNull() ? QString() : Money::fromVariant(amount).toPlainString());
            txtShuoMing->setText(boxTextOf(m_rs->value(QStringLiteral("说明"))));
            txtBeiZhu->setText(boxTextOf(m_rs->value(QStringLiteral("备注"))));
            // "确定 &O" of an edit and "删除 &D" write to the row whose fields the boxes show, as they show it: a
            // click on another entry while editing shows that entry, and its row is then the one edited. Taken
            // once the boxes are filled: the row found is read as the file holds it now, and an image taken before
            // that read may be the one the list was filled with, hours ago.
            m_editRow = m_rs->rowAsRead();
        }
    } catch (...) {
        // The boxes would go on showing the fee chosen before: the operator is told why this one cannot be shown.
        found = false;
        modGlobe::ReportError();
    }
    cmdDelete->setEnabled(found);
    cmdEdit->setEnabled(found);
}

bool fSFLX::inputsComplete()
{
    // The name is stored without the blanks around it; blanks only are no name.
    txtMingCheng->setText(KeyText::clean(txtMingCheng->text()));
    // A value shown but not storable (an older row beyond the limit) is refused by name, never stored changed; an
    // empty box is named too, so that 确定 never does nothing without a word.
    auto refuse = [](QLineEdit *box, const QString &message) {
        Seams::MsgBox(message, Seams::OkOnly, Seams::Exclamation);
        box->selectAll();
        box->setFocus();
        return false;
    };
    if (txtMingCheng->text().isEmpty())
        return refuse(txtMingCheng, QStringLiteral("“类型名称”不能为空！"));
    if (txtMoney->text().isEmpty())
        return refuse(txtMoney, QStringLiteral("“收费金额”不能为空！"));
    QString message
        = InputCheck::notAnAmount(QStringLiteral("收费金额"), txtMoney->text(), *AmountBox::ruleOf(txtMoney));
    if (!message.isEmpty())
        return refuse(txtMoney, message);
    const std::pair<QLineEdit *, const char16_t *> texts[]
        = { { txtMingCheng, u"类型名称" }, { txtShuoMing, u"说明" }, { txtBeiZhu, u"备注" } };
    for (const auto &[box, field] : texts) {
        // 说明 and 备注 are stored with one blank after them.
        const QString stored = box == txtMingCheng ? box->text() : box->text() + QLatin1Char(' ');
        message = InputCheck::tooLong(
            QString::fromUtf16(field), stored, InputCheck::textSize(m_rs.get(), QString::fromUtf16(field)));
        if (!message.isEmpty())
            return refuse(box, message);
    }
    return true;
}

void fSFLX::writeFields()
{
    m_rs->setValue(QStringLiteral("类型名称"), txtMingCheng->text());
    m_rs->setValue(QStringLiteral("收费金额"), Money::fromString(txtMoney->text()).toVariant());
    // One blank follows the text, as every older row of the table has it.
    m_rs->setValue(QStringLiteral("说明"), txtShuoMing->text() + QLatin1Char(' '));
    m_rs->setValue(QStringLiteral("备注"), txtBeiZhu->text() + QLatin1Char(' '));
}

bool fSFLX::nameTaken(const QString &name, const QString &own) const
{
    return KeyText::taken(*dbData, QStringLiteral("收费类型"), QStringLiteral("类型名称"), name, own);
}

bool fSFLX::saveEntry(bool adding)
{
    try {
        if (!m_rs)
            engine::raise(engine::ErrObjectInvalid);
        // Fee types are found by name: a name another row holds, or one that reads the same (blanks around it,
        // full-width letters, letter case), is refused as the file's unique key would refuse it, also in older
        // files whose index lets twins through. A row keeps its own name.
        const QString name = txtMingCheng->text();
        if (adding) {
            if (nameTaken(name))
                engine::raise(engine::ErrDuplicateKey);
            m_rs->addNew();
        } else {
            // The row shown, only while it is still that fee type as shown (another workstation may have renamed
            // it, or deleted it and added another that took its row id).
            m_rs->returnTo(m_editRow);
            const QString own = textOf(m_rs->value(QStringLiteral("类型名称")));
            if (nameTaken(name, own))
                engine::raise(engine::ErrDuplicateKey);
            m_rs->edit();
        }
        writeFields();
        m_rs->update();
        // What the boxes show now is what was written: the next edit of the entry starts from there.
        if (!adding)
            m_editRow = m_rs->rowAsRead();
        return true;
    } catch (...) {
        modGlobe::CancelPendingEdit(m_rs.get());
        if (!adding && modGlobe::RowChangedElsewhere()) {
            changedElsewhere(QStringLiteral("本次修改没有保存！"));
            return false;
        }
        modGlobe::ReportError();
        return false;
    }
}

void fSFLX::changedElsewhere(const QString &what)
{
    const QString name = textOf(m_editRow.value(QStringLiteral("类型名称")));
    Seams::MsgBox(QStringLiteral("另一工作站已修改或删除了业务收费类型 '") + name + QStringLiteral("'，") + what
            + QStringLiteral("列表已按数据文件中现在的内容重新列出，请核对后再操作。"),
        Seams::OkOnly, Seams::Exclamation);
    // The list and the boxes as the file holds them now; nothing is selected, nothing is being edited.
    ClearTxt();
    m_editRow = {};
    modGlobe::SkipOnError([&] {
        const QSignalBlocker quiet(Lst);
        m_rs->requery();
        modGlobe::FillListFromRs(m_rs.get(), Lst, QStringLiteral("类型名称"));
        Lst->setCurrentRow(-1);
    });
    cmdEdit->setText(kEdit);
    cmdEdit->setEnabled(false);
    cmdDelete->setEnabled(false);
    cmdAdd->setEnabled(true);
}

void fSFLX::cmdAdd_Click()
{
    if (cmdAdd->text() != kConfirm) {
        ClearTxt();
        cmdAdd->setText(kConfirm);
        cmdEdit->setEnabled(false);
        cmdDelete->setEnabled(false);
        return;
    }
    if (!inputsComplete() || !saveEntry(true))
        return;
    Lst->addItem(txtMingCheng->text());
    cmdAdd->setText(kAdd);
    cmdEdit->setEnabled(true);
    cmdDelete->setEnabled(true);
}

void fSFLX::cmdEdit_Click()
{
    if (cmdEdit->text() != kConfirm) {
        QListWidgetItem *item = Lst->currentItem();
        if (!item || !item->isSelected())
            return;
        try {
            if (!findEntry(item->text()))
                return;
        } catch (...) {
            return;
        }
        cmdEdit->setText(kConfirm);
        cmdAdd->setEnabled(false);
        cmdDelete->setEnabled(false);
        return;
    }
    if (!inputsComplete() || !saveEntry(false))
        return;
    cmdEdit->setText(kEdit);
    cmdAdd->setEnabled(true);
    cmdDelete->setEnabled(true);
}

void fSFLX::cmdDelete_Click()
{
    QListWidgetItem *item = Lst->currentItem();
    if (!item)
        return;
    const QString name = item->text();
    if (isStandardFee(name)) {
        Seams::MsgBox(
            QStringLiteral("不能删除") + name + QStringLiteral("',最基本的业务费不能删除！但您可以设定金额！"),
            Seams::OkOnly, Seams::Exclamation);
        return;
    }
    if (Seams::MsgBox(QStringLiteral("真的删除 '") + name + QStringLiteral("'吗?"), Seams::YesNo, Seams::Question)
        != Seams::Yes)
        return;
    // A row changed, renamed or deleted elsewhere since the boxes showed it is not deleted, and that is said; other
    // errors are passed over and leave the entry where it is.
    try {
        if (!findEntry(name)) {
            changedElsewhere(QStringLiteral("没有删除！"));
            return;
        }
        if (m_editRow.isValid())
            m_rs->returnTo(m_editRow);
        m_rs->deleteRecord();
        ClearTxt();
        const QSignalBlocker quiet(Lst);
        delete Lst->takeItem(Lst->row(item));
        Lst->setCurrentRow(-1);
    } catch (...) {
        if (modGlobe::RowChangedElsewhere()) {
            changedElsewhere(QStringLiteral("没有删除！"));
            return;
        }
    }
    cmdDelete->setEnabled(false);
}

void fSFLX::closeEvent(QCloseEvent *event)
{
    if (cmdAdd->text() == kConfirm
        && Seams::MsgBox(QStringLiteral("取消增加吗？"), Seams::YesNo, Seams::Question) != Seams::Yes) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
