#pragma once

#include "sAddUser.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;

// The operators dialog "系统操作员权限": the administrator chooses an operator and ticks his rights, adds
// operators (sAddUser) and deletes them. It works on the standing recordset rSysUser itself and puts it back on the
// logged-in operator's row when it closes. Counts as an open window while it exists.
class fSysUser : public QDialog, public OperatorList
{
    Q_OBJECT

public:
    explicit fSysUser(QWidget *parent = nullptr);
    ~fSysUser() override;

    // The name of the operator whose rights the boxes show; empty when none is chosen.
    QString chosenOperator() const { return m_chosen; }
    // Refills the list of names from rSysUser; no operator is chosen afterwards.
    void fillNames();
    // Adds a name to the list (after sAddUser saved the row) without choosing it.
    void appendName(const QString &name) override;
    // Puts rSysUser back on the chosen operator's row (after a row was added through it).
    void restoreChosenRow();

    QComboBox *cboSysUser = nullptr;
    // In the order of RightFields(): cekUser, cekSysSetup, Check1, cekPrint, cekMoenyView, cheUpdateShuju,
    // cekMonthMoney, cekZiLiaoLuRu.
    std::array<QCheckBox *, 8> rights {};
    QPushButton *cmdNewSysUser = nullptr;
    QPushButton *cmdDel = nullptr;
    QPushButton *cmdClose = nullptr;

public slots:
    void cboSysUser_Click();
    void cmdNewSysUser_Click();
    void cmdDel_Click();
    void cmdClose_Click();

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void showRights();
    void rightToggled(int index, bool on);
    // The chosen operator's row is gone (deleted at another workstation): nothing stays chosen.
    void operatorGone();
    void unload();

    QString m_chosen;
    bool m_showing = false;
    bool m_open = true;
};
