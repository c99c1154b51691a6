#pragma once

#include "SubscriberStore.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class DataControl;
class DateBox;
class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// The subscriber form: registers, edits, finds and deletes subscribers, one row of 用户资料 at a time.
// Browse (0), adding (1) and editing (2) are its three states; see Buttons.
class fNewUser : public QWidget
{
    Q_OBJECT
public:
    explicit fNewUser(QWidget *parent = nullptr);
    ~fNewUser() override;

    // The one open instance, or nullptr.
    static fNewUser *instance();

    // Everything the form does when it is first shown; each failing step is reported and the next one runs.
    void Form_Load();

    void Buttons(int iMode);
    void ControlEnabeld(bool bEnabled);
    // One Enter of the walk over a new subscriber's inputs; true only when every input has been passed.
    bool CheckEnbaled();

    void CmdNew_Click();
    void cmdCancel_Click();
    void EditZiLiao(bool bPai);
    void cmdEdit_Click();
    bool DelRecordset();
    void cmdDelet_Click();
    bool FindUser(const QString &sFind);
    void cmdFind2_Click();
    // Makes the first subscriber of that name current; stays put when there is none.
    bool FindUserByName(const QString &name);

    // Leaves editing and shows the data file as it is now: the current row as another workstation left it, or the
    // next row when it is gone.
    void showDataAsNow();

    bool isEditing() const { return bEditing; }
    QString dateStem() const { return sDateStem; }
    std::shared_ptr<engine::Recordset> recordset() const;
    subscribers::SubscriberStore *store() const { return m_store.get(); }

    // Called with the new subscriber's number when, in the started system, the operator wants an
    // account-opening work order right after registering. Unset: the question is not asked.
    static std::function<void(const QString &number)> openAccountOrder;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void SetNewDefaults();
    void ClearTags();
    void startNew();
    void saveNew();
    void cancelAddition();
    void showStatusLine();
    void setDefaultButton(QPushButton *button);
    bool hasRows() const;
    void unload();
    struct Box
    {
        QWidget *box;
        QString label;
        QString field;
    };
    QList<Box> boxes() const;
    // Refuses with a message naming the box at fault and puts the focus there; true when every value can be stored.
    bool checkValues();
    bool checkRequired();
    bool requiredStep(QLineEdit *box);
    bool requiredStop(QWidget *box);
    void showRequiredHint(QWidget *box);
    void clearRequiredHint();
    bool refuseBlank(QLineEdit *box);
    QString labelOf(const QWidget *box) const;
    bool refuseAt(QWidget *box, const QString &message);
    bool filterComboKey(QKeyEvent *key);
    bool refusePastedAmount(QLineEdit *box, const QString &incoming);
    void changedElsewhere(const QString &what);

    // State
    bool bEditing = false;
    QString sDateStem;
    int iCalcDate = 15;
    bool bUseDate = true;
    bool m_loaded = false;
    bool m_requiredHint = false; // the status bar names the required box the walk stopped at
    std::unique_ptr<subscribers::SubscriberStore> m_store;
    QPushButton *m_default = nullptr;

public:
    // Controls, under the names the counter staff's manuals use.
    QLabel *lblNote = nullptr;
    QLineEdit *txtYongHuBanhao = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtDH = nullptr;
    QLineEdit *txtDW = nullptr;
    QLineEdit *txtAddress = nullptr;
    QLineEdit *txtShengFeiZheng = nullptr;
    QComboBox *cboQiYi = nullptr;
    QComboBox *cboLX = nullptr;
    QLineEdit *txtIPdizhi = nullptr;
    QLineEdit *txtYouHui = nullptr;
    QLineEdit *txtCZF = nullptr;
    QLineEdit *txtYeZu = nullptr;
    DateBox *dtpAZ = nullptr;
    DateBox *dtpEnd = nullptr;
    QComboBox *cboAZRY = nullptr;
    QCheckBox *cekAutoCalc = nullptr;
    QLineEdit *txtBeiZhu = nullptr;
    QPushButton *cmdOthers = nullptr;
    DataControl *dtaUser = nullptr;

    QPushButton *CmdNew = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelet = nullptr;
    QPushButton *cmdFind2 = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdSetup = nullptr;
    QPushButton *cmdPrintDJ = nullptr;
    QPushButton *cmdYJ = nullptr;
};
