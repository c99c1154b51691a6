#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// A window that lists the operators: it shows the one the add-operator dialog stored.
class OperatorList
{
public:
    virtual ~OperatorList() = default;
    // Adds a name to the list without choosing it.
    virtual void appendName(const QString &name) = 0;
};

// The add-operator dialog "操作员": a name and a password typed twice; the new row goes through the operators
// dialog's recordset with the password in its stored form and the rights the table gives a new row.
class sAddUser : public QDialog
{
    Q_OBJECT

public:
    // Opens over owner; list (the operators dialog) shows the operator once he is stored.
    sAddUser(QWidget *owner, OperatorList *list);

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
    OperatorList *m_list = nullptr;
};
