#pragma once

#include "WorkOrderStore.h"
#include "WorkOrderValues.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;

// The work-order window: starts, checks, browses, edits and deletes work orders (table 工程申请) and applies a
// saved order to its subscriber. Browse (0), new (1) and edit (2) are its states; see DoStatus.
class fPaiGongDan : public QWidget
{
    Q_OBJECT
public:
    explicit fPaiGongDan(QWidget *parent = nullptr);
    ~fPaiGongDan() override;

    // The loaded window, or nullptr.
    static fPaiGongDan *instance();
    // Loads the window on first use and shows it in the main window.
    static fPaiGongDan *Open();

    // The subscriber chooser lives with the payment window: it lists the candidates (warning when the list is
    // full), positions rUser on the one picked and returns its 编号, or empty text when cancelled.
    using Chooser = std::function<QString(const QList<subscribers::WorkOrderStore::Candidate> &, RecordsetPtr rUser)>;
    static Chooser chooseSubscriber;

    // Print commands "fPaiGongDan.Print" and "fPaiGongDan.Setup" read the shown order through currentValues().
    static QString printCommand() { return QStringLiteral("fPaiGongDan.Print"); }
    static QString setupCommand() { return QStringLiteral("fPaiGongDan.Setup"); }

    void Form_Load();

    void ControlsEnabled(bool b);
    void DoStatus(int iStatus);
    bool bCheckEnabled();
    void doSplash(bool bClear);
    WorkOrderValues currentValues() const;
    void doTxtSel(QLineEdit *txt);
    void ClearTags();

    void CmdNew_Click();
    void doFind();
    void SplashYongHu(bool bClear);
    void findOrder();
    void doPrint(bool bShowSetup);

    void cmdCancel_Click();
    void cmdEdit_Click();
    void cmdDelete_Click();
    void cmdDeleteAll_Click();
    void cmdNewUser_Click();
    void cmdShouFei_Click();

    // A new order for a subscriber just registered in the subscriber form.
    void newOrderForNewSubscriber(const QString &number);
    // A new order for the subscriber the payment window shows.
    void newOrderFromPayment(
        const QString &number, const QString &name, const QString &phone, const QString &type, const QString &address);

    subscribers::WorkOrderStore *store() const { return m_store.get(); }
    bool isEditing() const { return bEditing; }
    bool orderShown() const { return bOrderShown; }
    bool subscriberFound() const { return bFound; }
    QString statusLine() const { return m_caption; }
    static QDate noDate() { return QDate(2000, 1, 1); }

    QString strUser;
    QString strArress;

    // Controls
    QLabel *lblHint = nullptr;
    QLineEdit *txtLiuShuiHao = nullptr;
    QComboBox *cboYongHuLeiXing = nullptr;
    QLineEdit *txtGongdanBanHao = nullptr;
    QComboBox *cboLeiXing = nullptr;
    QLineEdit *txtIPDiZhi = nullptr;
    QLineEdit *txtName = nullptr;
    QLineEdit *txtDanHua = nullptr;
    QLineEdit *txtLianXiRen = nullptr;
    QLineEdit *txtAddress = nullptr;
    QGroupBox *Fraold = nullptr;
    QLabel *Lold1 = nullptr;
    QLabel *Lold2 = nullptr;
    QLabel *Lold3 = nullptr;
    QLabel *Lold4 = nullptr;
    QLabel *Lold5 = nullptr;
    QLineEdit *txtNewIPDiZhi = nullptr;
    QComboBox *cboNewYongHuLeiXing = nullptr;
    QLineEdit *txtNewName = nullptr;
    QLineEdit *txtNewDanHua = nullptr;
    QLineEdit *txtNewAddress = nullptr;
    QDateEdit *dtpStar = nullptr;
    QDateEdit *dtpEnd = nullptr;
    QLineEdit *txtBeiZhu = nullptr;

    QPushButton *CmdNew = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdEdit = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdDeleteAll = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdSetup = nullptr;
    QPushButton *cmdNewUser = nullptr;
    QPushButton *cmdShouFei = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void orderChangedElsewhere(const QString &order, const QString &what);
    void buildUi();
    void setCaption(const QString &text);
    void businessTypeChanged();
    void saveNewOrder();
    bool filedUnderFoundSubscriber();
    bool valuesFit(bool withSubscriber);
    void returnToBrowse(bool moveToLast);
    void updateBrowseButtons();
    void guardDeactivation(QMdiSubWindow *active);
    QString statusKey() const;
    bool startOverFor(const QString &number);
    bool printAvailable() const;

    std::unique_ptr<subscribers::WorkOrderStore> m_store;
    bool bOrderShown = false;
    bool bEditing = false;
    bool bFound = false;
    int m_status = 0;
    QByteArray sBookmark;
    QString m_newIpOffered; // the new-IP box as the walk left it
    bool m_newIpTyped = false; // the operator typed into the new-IP box since the walk's default
    QString m_orderSubscriber; // 编号 of the subscriber the order's data was filled in for
    qint64 m_orderSubscriberKey = -1; // and its row
    bool m_typedForSubscriber = false; // the operator typed into the order since that subscriber was shown
    QString m_caption;
    bool m_loaded = false;
    bool m_guarding = false;

    static QPointer<fPaiGongDan> s_instance;
};
