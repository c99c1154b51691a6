/*
 * Builds and runs the modal dialog that shows a subscriber's balance and end date and edits the
 * memo 其它资料. Open() reads the form's current row, fills the controls and blocks in exec() until
 * the dialog is closed. The dialog shares the form's recordset instead of opening its own, so
 * OKButton_Click() writes to the row on which the form stands and must respect an edit the form
 * has already begun. If the row was changed elsewhere, control goes back to the form through
 * m_changedElsewhere.
 */
#include "fZiLiao.h"

#include "fNewUser.h"

#include "core/Money.h"
#include "core/Seams.h"
#include "core/modGlobe.h"
#include "desktop/SeamDialogs.h"
#include "desktop/modGlobeForms.h"
#include "engine/Recordset.h"

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Clears itself when the dialog is destroyed, which lets instance() return nullptr without any
// reset.
QPointer<fZiLiao> g_dialog;

const QString kMemo = QStringLiteral("其它资料");

} // namespace

fZiLiao *fZiLiao::instance()
{
    return g_dialog;
}

fZiLiao::fZiLiao(QWidget *owner, std::shared_ptr<engine::Recordset> rs)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_rs(std::move(rs))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fZiLiao"));
    setModal(true);

    auto framed = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setMinimumWidth(110);
        return l;
    };
    Label1 = new QLabel(QStringLiteral("用户当前余额为"), this);
    lblYuE = framed("lblYuE");
    Label2 = new QLabel(QStringLiteral("服务期限至："), this);
    lblEnd = framed("lblEnd");
    Line1 = new QFrame(this);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    Label4 = new QLabel(
        QStringLiteral(
            "  收费后，该用户的余额将增加，其服务期限亦将廷长。以下是该用户的其它资料。您可以更改该用户的其它资料："),
        this);
    Label4->setWordWrap(true);
    txtOthers = new QPlainTextEdit(this);
    txtOthers->setObjectName(QStringLiteral("txtOthers"));
    OKButton = new QPushButton(QStringLiteral("确定"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    CancelButton = new QPushButton(QStringLiteral("取消"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // With autoDefault off, Enter still presses 确定 while the focus is on 取消.
    CancelButton->setAutoDefault(false);

    auto *values = new QGridLayout;
    values->addWidget(Label1, 0, 0);
    values->addWidget(lblYuE, 0, 1);
    values->addWidget(Label2, 0, 2);
    values->addWidget(lblEnd, 0, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(values);
    outer->addWidget(Line1);
    outer->addWidget(Label4);
    outer->addWidget(txtOthers, 1);
    outer->addLayout(buttons);
    // Laid out for 800 x 600 like the subscriber form it belongs to, and scaled to the screen the same way.
    resize(460, 300);
    // Scaling comes before setFixedSize(), which freezes whatever size the dialog has by then.
    modGlobe::ScaleFormToScreen(this);
    setFixedSize(size());

    connect(OKButton, &QPushButton::clicked, this, &fZiLiao::OKButton_Click);
    connect(CancelButton, &QPushButton::clicked, this, &fZiLiao::CancelButton_Click);
    g_dialog = this;
}

fZiLiao::~fZiLiao() = default;

QString fZiLiao::BalanceText(const QVariant &value)
{
    // An unknown balance leaves the label empty, so it cannot be taken for a balance of 0.
    if (value.isNull())
        return QString();
    // The shortest text of the amount: 150 shows as "150", 12.5 as "12.5".
    QString text = Money::fromVariant(value).toString(4);
    // The decimals go first, then the bare point: 150.0000 becomes "150." and then "150". The
    // point stops this loop, so the zero of 150 itself survives.
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString fZiLiao::DateText(const QVariant &value)
{
    // A null of a date type also ends as empty text, because an invalid date formats to an empty
    // string.
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value.isNull() ? QString() : value.toString();
    }
}

void fZiLiao::Open(fNewUser &form)
{
    // Declared outside the try block so that the handler can delete a half-filled dialog. Before
    // the dialog exists it is null, and deleting null does nothing.
    QPointer<fZiLiao> dialog;
    try {
        std::shared_ptr<engine::Recordset> rs = form.recordset();
        // Raised only to reach the handler below, which answers any failure to read the row with
        // the same notice.
        if (!rs)
            engine::raise(engine::ErrNoCurrentRecord);
        const QVariant name = rs->value(QStringLiteral("名称"));
        if (name.isNull() || name.toString().isEmpty()) {
            Seams::MsgBox(QStringLiteral("请保存此用户资料后再增加其它资料！"), Seams::OkOnly, Seams::Exclamation);
            return;
        }
        dialog = new fZiLiao(Seams::parentWidget(), rs);
        dialog->m_name = name.toString();
        // Holds the form by reference, so the form must outlive the dialog.
        dialog->m_changedElsewhere = [&form] { form.showDataAsNow(); };
        dialog->setWindowTitle(QStringLiteral("用户:") + name.toString() + QStringLiteral("\u3000其它资料"));
        dialog->lblYuE->setText(BalanceText(rs->value(QStringLiteral("当前余额"))));
        dialog->lblEnd->setText(DateText(rs->value(QStringLiteral("终止日期"))));
        const QVariant memo = rs->value(kMemo);
        if (!memo.isNull())
            dialog->txtOthers->setPlainText(memo.toString());
    } catch (...) {
        delete dialog;
        Seams::MsgBox(QStringLiteral("没有当前用户！"), Seams::OkOnly, Seams::Information);
        return;
    }
    // The dialog has WA_DeleteOnClose and is deleted as exec() returns; nothing after this may use
    // it.
    dialog->exec();
}

void fZiLiao::OKButton_Click()
{
    bool started = false;
    try {
        // An edit already open belongs to the form: the memo is only added to it, and saving or
        // dropping it stays with the form. Only an edit begun here is updated or cancelled here.
        if (m_rs->editMode() == 0) {
            m_rs->edit();
            started = true;
        }
        m_rs->setValue(kMemo, txtOthers->toPlainText());
        if (started)
            m_rs->update();
    } catch (...) {
        // The dialog stays open for another try; an edit it started is not left pending on the form's row.
        if (started) {
            // A failure while cancelling is swallowed. Once this inner handler is left, the failed
            // write is the current exception again for the check below.
            try {
                if (m_rs->editMode() != 0)
                    m_rs->cancelUpdate();
            } catch (...) {
            }
        }
        if (!modGlobe::RowChangedElsewhere())
            return;
        // Nothing was written; the memo typed here belongs to a row that is no longer as it was shown.
        Seams::MsgBox(QStringLiteral("另一工作站已修改或删除了用户 '") + m_name
                + QStringLiteral("'，其它资料没有保存！请在用户资料窗口中核对该用户后再修改。"),
            Seams::OkOnly, Seams::Exclamation);
        // Under exec() closing only hides the dialog and ends its loop, so the members used next
        // are still alive.
        close();
        if (m_changedElsewhere)
            m_changedElsewhere();
        return;
    }
    close();
}

void fZiLiao::CancelButton_Click()
{
    // The recordset is not touched, so whatever was typed into the memo is dropped.
    close();
}
