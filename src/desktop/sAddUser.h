#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class fSysUser;

// The add-operator dialog "操作员": a name and a password typed twice; the new row goes through the operators
// dialog's recordset with the password in its stored form and the rights the table gives a new row.
class sAddUser : public QDialog
{
    Q_OBJECT

public:
    explicit sAddUser(fSysUser *owner);

    QLineEdit *TxtUser = nullptr;
    QLineEdit *txtPWD = nullptr;
    QLineEdit *txtPWD2 = nullptr;
    QPushButton *CmdAdd = nullptr;
    QPushButton *CmdCanCel = nullptr;

public slots:
    void CmdAdd_Click();
    void CmdCanCel_Click();

protected:
    void showEvent(QShowEvent *event) override;

private:
    fSysUser *m_owner = nullptr;
};
