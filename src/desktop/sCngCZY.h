#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// The change-of-operator dialog "更换操作员" (shift handover). A chosen operator whose password passes the check
// becomes the logged-in operator of the running program, as at the login, and the log gets the row "交接班".
// Ticking "锁定系统" locks the program: from then on only a successful change closes the dialog.
class sCngCZY : public QDialog
{
    Q_OBJECT

public:
    explicit sCngCZY(QWidget *parent = nullptr);
    ~sCngCZY() override;

    // The command: refused while a counted window is open, otherwise the dialog modal. True when the operator
    // changed.
    static bool Run(QWidget *owner);

    bool locked() const;

    QComboBox *CboCaoYuoYuan = nullptr;
    QLineEdit *TxtId = nullptr;
    QCheckBox *cekLock = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdCancle = nullptr;

public slots:
    void CboCaoYuoYuan_Click();
    void cekLock_Click();
    void CmdOk_Click();
    void CmdCancle_Click();
    void reject() override;

protected:
    void done(int result) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void unload();

    bool m_unloaded = false;
};
