/*
 * Collects a name and a password typed twice, checks them in the order of the fields, and writes
 * one row through the shared recordset rSysUser. A refused input keeps the dialog open with the
 * focus on the field at fault, so the operator can correct it. Once the write has begun the dialog
 * closes either way: accepted after a stored row, rejected after an engine error or other standard
 * exception. The caller's list hears of the name only after the row is stored.
 */
#include "sAddUser.h"

#include "core/Globals.h"
#include "core/Password.h"
#include "core/Seams.h"
#include "core/modGlobe.h"
#include "modGlobeForms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kContact = QStringLiteral("如有问题，请与程序开发商联系!");

} // namespace

// The dialog keeps list without owning it: a list that is given must outlive the dialog, and null
// means nobody is told.
sAddUser::sAddUser(QWidget *owner, OperatorList *list)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_list(list)
{
    setObjectName(QStringLiteral("sAddUser"));
    setWindowTitle(QStringLiteral("操作员"));
    setModal(true);

    auto *frame = new QGroupBox(this);
    auto *grid = new QGridLayout(frame);
    TxtUser = new QLineEdit(frame);
    TxtUser->setObjectName(QStringLiteral("TxtUser"));
    txtPWD = new QLineEdit(frame);
    txtPWD->setObjectName(QStringLiteral("txtPWD"));
    txtPWD2 = new QLineEdit(frame);
    txtPWD2->setObjectName(QStringLiteral("txtPWD2"));
    for (QLineEdit *e : { txtPWD, txtPWD2 }) {
        e->setEchoMode(QLineEdit::Password);
        e->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    }
    grid->addWidget(new QLabel(QStringLiteral("操作员姓名："), frame), 0, 0);
    grid->addWidget(TxtUser, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("操作员密码:"), frame), 1, 0);
    grid->addWidget(txtPWD, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认密码："), frame), 2, 0);
    grid->addWidget(txtPWD2, 2, 1);

    CmdAdd = new QPushButton(QStringLiteral("确定 &O"), this);
    CmdAdd->setObjectName(QStringLiteral("CmdAdd"));
    CmdAdd->setDefault(true);
    CmdCanCel = new QPushButton(QStringLiteral("取消 &C"), this);
    CmdCanCel->setObjectName(QStringLiteral("CmdCanCel"));
    // Without this, Cancel would take over Enter while it has the focus; so Enter stays with
    // CmdAdd.
    CmdCanCel->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(CmdAdd);
    buttons->addWidget(CmdCanCel);
    buttons->addStretch(1);
    auto *outer = new QHBoxLayout(this);
    outer->addWidget(frame, 1);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(CmdAdd, &QPushButton::clicked, this, &sAddUser::CmdAdd_Click);
    connect(CmdCanCel, &QPushButton::clicked, this, &sAddUser::CmdCanCel_Click);
}

void sAddUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Must follow the base handler, which places the dialog itself and would otherwise override
    // the centring.
    modGlobe::CentreOverOwner(this);
}

void sAddUser::CmdAdd_Click()
{
    const QString name = TxtUser->text();
    // The empty test has to come first, since front() needs at least one character. Only the first
    // character is checked: " Li" is refused, while "Li " passes and is stored with its trailing
    // space.
    if (name.isEmpty() || name.front().isSpace()) {
        Seams::MsgBox(QStringLiteral("操作员名称不正确，第一个字不能为空！"), Seams::OkOnly, Seams::Exclamation);
        TxtUser->setFocus();
        TxtUser->selectAll();
        return;
    }
    if (txtPWD->text().isEmpty()) {
        Seams::MsgBox(QStringLiteral("必须输入密码!"), Seams::OkOnly, Seams::Exclamation);
        txtPWD->setFocus();
        return;
    }
    // An exact comparison: "abc" and "Abc" do not match.
    if (txtPWD2->text() != txtPWD->text()) {
        Seams::MsgBox(QStringLiteral("不能确认密码!"), Seams::OkOnly, Seams::Exclamation);
        txtPWD2->setFocus();
        txtPWD2->selectAll();
        return;
    }
    try {
        if (!rSysUser)
            engine::raise(engine::ErrObjectInvalid);
        // Computed before addNew, so an exception here arises while this method has no new row
        // pending.
        const QString stored = storedPassword(txtPWD->text());
        rSysUser->addNew();
        rSysUser->setValue(QStringLiteral("Name"), name);
        rSysUser->setValue(QStringLiteral("PWD"), stored);
        rSysUser->update();
    } catch (const engine::EngineError &e) {
        // The recordset outlives this dialog, so a row begun by addNew must not stay pending in it
        // for the next user.
        modGlobe::CancelPendingEdit(rSysUser.get());
        const QString text = e.number() == engine::ErrDuplicateKey
            ? QStringLiteral("重复的操作员'") + name + QStringLiteral("' 取消增加!") + kContact
            : e.description() + kContact;
        Seams::MsgBox(text, Seams::OkOnly, Seams::Critical);
        reject();
        return;
    } catch (const std::exception &e) {
        modGlobe::CancelPendingEdit(rSysUser.get());
        Seams::MsgBox(engine::describe(e) + kContact, Seams::OkOnly, Seams::Critical);
        reject();
        return;
    }
    // Reached only when update() has returned without an exception.
    if (m_list)
        m_list->appendName(name);
    accept();
}

void sAddUser::CmdCanCel_Click()
{
    reject();
}
