#include "sCngCZY.h"

#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Password.h"
#include "core/Seams.h"
#include "fMain.h"
#include "core/modGlobe.h"
#include "modGlobeForms.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

sCngCZY::sCngCZY(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("sCngCZY"));
    setWindowTitle(QStringLiteral("更换操作员"));
    // Nothing else in the program takes input while it is open: a locked program waits for a login here.
    setWindowModality(Qt::ApplicationModal);

    auto *frame = new QGroupBox(QStringLiteral("选择操作员"), this);
    auto *grid = new QGridLayout(frame);
    CboCaoYuoYuan = new QComboBox(frame);
    CboCaoYuoYuan->setObjectName(QStringLiteral("CboCaoYuoYuan"));
    CboCaoYuoYuan->setEditable(false);
    CboCaoYuoYuan->setMinimumWidth(140);
    TxtId = new QLineEdit(frame);
    TxtId->setObjectName(QStringLiteral("TxtId"));
    TxtId->setEchoMode(QLineEdit::Password);
    TxtId->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    cekLock = new QCheckBox(QStringLiteral("锁定系统"), frame);
    cekLock->setObjectName(QStringLiteral("cekLock"));
    cekLock->setToolTip(QStringLiteral("锁定系统后必须选中操作员输入密码后方可解开此系统"));
    grid->addWidget(new QLabel(QStringLiteral("操作员："), frame), 0, 0);
    grid->addWidget(CboCaoYuoYuan, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("口 令:"), frame), 1, 0);
    grid->addWidget(TxtId, 1, 1);
    grid->addWidget(cekLock, 2, 1);

    CmdOk = new QPushButton(QStringLiteral("确定 &O"), this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    CmdOk->setDefault(true);
    CmdOk->setEnabled(false);
    CmdCancle = new QPushButton(QStringLiteral("取消 &C"), this);
    CmdCancle->setObjectName(QStringLiteral("CmdCancle"));
    CmdCancle->setAutoDefault(false);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(CmdOk);
    buttons->addWidget(CmdCancle);
    buttons->addStretch(1);
    auto *outer = new QHBoxLayout(this);
    outer->addWidget(frame, 1);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    modGlobe::ConnectComboClick(CboCaoYuoYuan, [this] { CboCaoYuoYuan_Click(); });
    connect(cekLock, &QCheckBox::clicked, this, &sCngCZY::cekLock_Click);
    connect(CmdOk, &QPushButton::clicked, this, &sCngCZY::CmdOk_Click);
    connect(CmdCancle, &QPushButton::clicked, this, &sCngCZY::CmdCancle_Click);

    // The list from the standing recordset, without choosing anybody.
    const QSignalBlocker block(CboCaoYuoYuan);
    try {
        if (rSysUser && !(rSysUser->bof() && rSysUser->eof())) {
            rSysUser->moveFirst();
            while (!rSysUser->eof()) {
                const QVariant name = rSysUser->value(QStringLiteral("Name"));
                if (!name.isNull() && !name.toString().isEmpty())
                    CboCaoYuoYuan->addItem(name.toString());
                rSysUser->moveNext();
            }
        }
    } catch (...) {
        // A list cut short is not the list of operators: the operator is told why.
        modGlobe::ReportError();
    }
    CboCaoYuoYuan->setCurrentIndex(-1);
}

sCngCZY::~sCngCZY()
{
    unload();
}

bool sCngCZY::Run(QWidget *owner)
{
    if (iOpenForms != 0) {
        Seams::MsgBox(QStringLiteral("必须关闭所有窗口才能更换操作员!"), Seams::OkOnly, Seams::Exclamation);
        return false;
    }
    sCngCZY dialog(owner);
    return dialog.exec() == QDialog::Accepted;
}

bool sCngCZY::locked() const
{
    return cekLock->isChecked();
}

void sCngCZY::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    modGlobe::CentreOverOwner(this);
}

void sCngCZY::CboCaoYuoYuan_Click()
{
    const QString name = CboCaoYuoYuan->currentText();
    if (name.isEmpty())
        return;
    bool found = false;
    try {
        found = ModSql::PositionOperator(name);
    } catch (...) {
        // A row that is gone is no error here (the operator was deleted); a file that cannot be read says why.
        CmdOk->setEnabled(false);
        modGlobe::ReportError();
        return;
    }
    CmdOk->setEnabled(found);
    if (!found)
        Seams::MsgBox(QStringLiteral("操作员 '") + name + QStringLiteral("'已被删除!"));
}

void sCngCZY::cekLock_Click()
{
    if (!cekLock->isChecked())
        return;
    // Once locked, only an operator with his password lets the program go on.
    cekLock->setEnabled(false);
    CmdCancle->setEnabled(false);
}

void sCngCZY::CmdOk_Click()
{
    const QString name = CboCaoYuoYuan->currentText();
    if (name.isEmpty() || !CmdOk->isEnabled())
        return;
    bool match = false;
    try {
        // The row of the chosen operator, wherever the recordset was left.
        match = ModSql::PositionOperator(name) && checkPassword(rSysUser->value(QStringLiteral("PWD")), TxtId->text());
    } catch (...) {
        match = false;
    }
    if (!match) {
        Seams::MsgBox(QStringLiteral("口令不正确!"), Seams::OkOnly, Seams::Exclamation);
        TxtId->setFocus();
        TxtId->selectAll();
        return;
    }
    fMain *main = fMain::instance();
    if (main && main->mnuCZY)
        main->mnuCZY->setEnabled(name == kAdministrator);
    sOperator = name;
    modGlobe::WriteLog(QStringLiteral("交接班"));
    if (main && main->panel(3))
        main->panel(3)->setText(name);
    accept();
}

void sCngCZY::CmdCancle_Click()
{
    reject();
}

void sCngCZY::reject()
{
    // Esc and the cancel button do nothing on a locked program.
    if (locked())
        return;
    QDialog::reject();
}

void sCngCZY::closeEvent(QCloseEvent *event)
{
    if (locked() && result() != QDialog::Accepted) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void sCngCZY::done(int result)
{
    unload();
    QDialog::done(result);
}

void sCngCZY::unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // The rights check reads the operator now logged in: the new one, or the previous one after a cancel.
    try {
        ModSql::PositionOperator(sOperator);
    } catch (...) {
    }
}
