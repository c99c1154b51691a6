/*
 * Lets one operator be picked from a combo box and writes every tick of his rights to his row at
 * once, so there is no save step. The pick moves the shared recordset rSysUser to that row and
 * m_chosen keeps the name, because adding, deleting and refilling move the recordset again.
 * showRights() reads whatever row is current, so the recordset must be positioned or m_chosen
 * emptied before it runs. Closing puts rSysUser back on the row of sOperator.
 */
#include "fSysUser.h"

#include "core/Globals.h"
#include "core/ModSql.h"
#include "core/Seams.h"
#include "core/modGlobe.h"
#include "engine/Database.h"
#include "modGlobeForms.h"
#include "sAddUser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

fSysUser::fSysUser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Balanced by the one decrement in unload(); m_open starts out true for that purpose.
    ++iOpenForms;
    setObjectName(QStringLiteral("fSysUser"));
    setWindowTitle(QStringLiteral("系统操作员权限"));
    setModal(true);

    cboSysUser = new QComboBox(this);
    cboSysUser->setObjectName(QStringLiteral("cboSysUser"));
    cboSysUser->setEditable(false);
    cboSysUser->setMinimumWidth(140);

    auto *frame = new QGroupBox(QStringLiteral("操作权限"), this);
    auto *frameLayout = new QVBoxLayout(frame);
    // The position in this table is also the index into RightFields() in showRights() and
    // rightToggled(), so moving an entry here alone would tie its box to another right.
    const std::array<std::pair<const char *, QString>, 8> boxes { {
        { "cekUser", QStringLiteral("用户管理；") },
        { "cekSysSetup", QStringLiteral("系统参数设置；") },
        { "Check1", QStringLiteral("收费录入、管理；") },
        { "cekPrint", QStringLiteral("发票打印权限；") },
        { "cekMoenyView", QStringLiteral("收费记录查看；") },
        { "cheUpdateShuju", QStringLiteral("修改、删除用户资料；") },
        { "cekMonthMoney", QStringLiteral("每月扣除用户余额；") },
        { "cekZiLiaoLuRu", QStringLiteral("区域或安装人员等资料录入；") },
    } };
    for (int i = 0; i < int(boxes.size()); ++i) {
        rights[i] = new QCheckBox(boxes[i].second, frame);
        rights[i]->setObjectName(QString::fromLatin1(boxes[i].first));
        rights[i]->setEnabled(false);
        frameLayout->addWidget(rights[i]);
        connect(rights[i], &QCheckBox::toggled, this, [this, i](bool on) { rightToggled(i, on); });
    }

    cmdNewSysUser = new QPushButton(QStringLiteral("新增 &N"), this);
    cmdNewSysUser->setObjectName(QStringLiteral("cmdNewSysUser"));
    cmdDel = new QPushButton(QStringLiteral("删除 &D"), this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdDel->setEnabled(false);
    cmdClose = new QPushButton(QStringLiteral("关闭 &C"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in the combo box
    // would press one of them.
    for (QPushButton *b : { cmdNewSysUser, cmdDel, cmdClose })
        b->setAutoDefault(false);

    auto *chooser = new QHBoxLayout;
    chooser->addWidget(new QLabel(QStringLiteral("选中一个操作员:"), this));
    chooser->addWidget(cboSysUser, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdNewSysUser);
    buttons->addWidget(cmdDel);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto *body = new QHBoxLayout;
    body->addWidget(frame, 1);
    body->addLayout(buttons);
    auto *outer = new QVBoxLayout(this);
    outer->addLayout(chooser);
    outer->addLayout(body);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // A new choice looks the operator up once; choosing the shown name again looks it up again.
    modGlobe::ConnectComboClick(cboSysUser, [this] { cboSysUser_Click(); });
    connect(cmdNewSysUser, &QPushButton::clicked, this, &fSysUser::cmdNewSysUser_Click);
    connect(cmdDel, &QPushButton::clicked, this, &fSysUser::cmdDel_Click);
    connect(cmdClose, &QPushButton::clicked, this, &fSysUser::cmdClose_Click);

    // An exception leaving the constructor would skip the destructor, and iOpenForms would stay
    // one too high.
    try {
        fillNames();
    } catch (...) {
        modGlobe::ReportError();
    }
}

fSysUser::~fSysUser()
{
    // Covers a dialog destroyed without passing through done(); after done() the call does
    // nothing.
    unload();
}

void fSysUser::done(int result)
{
    unload();
    QDialog::done(result);
}

// Runs its body once, whichever of done() and the destructor comes first. Errors are swallowed
// because an exception must not leave a destructor.
void fSysUser::unload()
{
    if (!m_open)
        return;
    m_open = false;
    --iOpenForms;
    // The rights check and the password check read the logged-in operator again.
    try {
        modGlobe::CancelPendingEdit(rSysUser.get());
        ModSql::PositionOperator(sOperator);
    } catch (...) {
    }
}

void fSysUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    modGlobe::CentreOverOwner(this);
}

void fSysUser::fillNames()
{
    // The refill walks rSysUser through its rows and leaves the box without a selection, so the
    // old choice must not outlive it, even when the read throws.
    m_chosen.clear();
    {
        // Clearing the box changes its index, which would otherwise run cboSysUser_Click() in the
        // middle of the refill.
        const QSignalBlocker block(cboSysUser);
        if (rSysUser)
            modGlobe::FillComboFromRs(rSysUser.get(), cboSysUser, QStringLiteral("Name"));
        else
            cboSysUser->clear();
    }
    cmdDel->setEnabled(false);
    showRights();
}

void fSysUser::appendName(const QString &name)
{
    const QSignalBlocker block(cboSysUser);
    const int shown = cboSysUser->currentIndex();
    cboSysUser->addItem(name);
    // An empty combo box selects the first item it receives: with shown at -1, addItem() moves the
    // index to 0 and this puts -1 back.
    cboSysUser->setCurrentIndex(shown);
}

void fSysUser::restoreChosenRow()
{
    try {
        // With nobody chosen the lookup is skipped; a row that is no longer found drops the
        // choice, so showRights() cannot show another operator's rights under this name.
        if (!m_chosen.isEmpty() && !ModSql::PositionOperator(m_chosen)) {
            m_chosen.clear();
            cmdDel->setEnabled(false);
        }
    } catch (...) {
        m_chosen.clear();
        cmdDel->setEnabled(false);
    }
    showRights();
}

void fSysUser::cboSysUser_Click()
{
    const QString name = cboSysUser->currentText();
    if (name.isEmpty())
        return;
    bool found = false;
    try {
        // A half-done edit belongs to the row being left, so it is dropped before the recordset
        // moves.
        modGlobe::CancelPendingEdit(rSysUser.get());
        found = ModSql::PositionOperator(name);
    } catch (...) {
        // A row that is gone is no error here (the operator was deleted); a file that cannot be read says why.
        modGlobe::ReportError();
        return;
    }
    if (!found) {
        operatorGone();
        return;
    }
    // Set only after the row was found, since a non-empty m_chosen makes showRights() read the
    // current row and enables the boxes.
    m_chosen = name;
    cmdDel->setEnabled(true);
    showRights();
}

void fSysUser::showRights()
{
    // setChecked() emits toggled just as a user's click does; the flag keeps rightToggled() from
    // writing the values being loaded back to the row.
    m_showing = true;
    const QStringList &fields = modGlobe::RightFields();
    for (int i = 0; i < int(rights.size()); ++i) {
        // Stays false when nobody is chosen or the field cannot be read, so such a box appears
        // unticked.
        bool on = false;
        if (!m_chosen.isEmpty()) {
            try {
                on = rSysUser->value(fields[i]).toBool();
            } catch (...) {
            }
        }
        rights[i]->setChecked(on);
        rights[i]->setEnabled(!m_chosen.isEmpty());
    }
    m_showing = false;
}

void fSysUser::rightToggled(int index, bool on)
{
    if (m_showing || m_chosen.isEmpty())
        return;
    const QString field = modGlobe::RightFields().value(index);
    if (m_chosen == kAdministrator && field == QStringLiteral("系统设置") && !on) {
        // Only he can grant rights: without this one nobody could give it back, nor back the data up.
        Seams::MsgBox(
            QStringLiteral("系统管理员的\"系统参数设置\"权限不能取消!\n取消后授权、系统设置、数据备份和启用将无人能用,"
                           "也无法在系统内恢复。"),
            Seams::OkOnly, Seams::Exclamation);
        // The box has already lost its tick by now; nothing was written, so reading the row again
        // brings it back.
        showRights();
        return;
    }
    try {
        // The row may have moved while a new operator was added through the same recordset.
        if (!ModSql::UpdateOperator(m_chosen, field, on))
            engine::raise(engine::ErrRecordDeleted);
    } catch (const engine::EngineError &e) {
        // The failed edit is cancelled first, because both ways on from here use the recordset
        // again: operatorGone() refills the list, showRights() rereads the row.
        modGlobe::CancelPendingEdit(rSysUser.get());
        if (ModSql::OperatorRowGone(e)) {
            operatorGone();
            return;
        }
        modGlobe::ReportError(e);
        showRights();
    } catch (...) {
        modGlobe::CancelPendingEdit(rSysUser.get());
        modGlobe::ReportError();
        showRights();
    }
}

void fSysUser::operatorGone()
{
    // The choice is dropped before the message appears, so the boxes are already blank and
    // disabled while it is open.
    m_chosen.clear();
    cmdDel->setEnabled(false);
    showRights();
    Seams::beep();
    Seams::MsgBox(QStringLiteral("该操作员已被删除!"), Seams::OkOnly, Seams::Critical);
    // The list shows the operators as they are now: the one just reported gone is no longer offered.
    try {
        fillNames();
    } catch (...) {
        modGlobe::ReportError();
    }
}

void fSysUser::cmdNewSysUser_Click()
{
    {
        // The inner block destroys the add dialog before the chosen operator's row is looked up
        // again.
        sAddUser dialog(this, this);
        dialog.exec();
    }
    restoreChosenRow();
}

void fSysUser::cmdDel_Click()
{
    if (m_chosen.isEmpty())
        return;
    const QString name = m_chosen;
    if (name == kAdministrator) {
        Seams::MsgBox(QStringLiteral("系统管理员不能删除!"), Seams::OkOnly, Seams::Exclamation);
        return;
    }
    if (Seams::MsgBox(QStringLiteral("是否真的删除 '") + name + QStringLiteral("'?"), Seams::YesNo, Seams::Question)
        != Seams::Yes)
        return;
    try {
        // The find and the delete are one unit: no other workstation can delete the operator and hand its row id to
        // a newcomer in between.
        engine::Transaction tx(*dbData);
        // False when the operator is already gone; nothing is deleted then, and the refill below
        // rebuilds the list from the rows that remain.
        if (ModSql::PositionOperator(name))
            rSysUser->deleteRecord();
        tx.commit();
    } catch (...) {
    }
    try {
        fillNames();
    } catch (...) {
        // When fillNames() throws it has not reached its own reset of the button and boxes, so
        // that is done here.
        m_chosen.clear();
        cmdDel->setEnabled(false);
        showRights();
    }
}

void fSysUser::cmdClose_Click()
{
    // accept() ends in done(), which releases the recordset through unload().
    accept();
}
