#pragma once

#include "PaymentSave.h"
#include "core/DocumentNumber.h"
#include "core/Globals.h"

#include <QDate>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The payment window: a cashier finds a subscriber by number or keyword, chooses the fee, and stores the payment
// with its receipt number. One instance at most; it opens as a maximised child of the main window.
class fPay : public QWidget
{
    Q_OBJECT

public:
    explicit fPay(QWidget *parent = nullptr);
    ~fPay() override;

    // The open payment window, or nullptr.
    static fPay *instance();
    // Opens the window, or brings the open one to the front with its contents unchanged.
    static fPay *Open();

    // Shows the row rUser stands on and prepares a new payment.
    void SetText();
    // Blanks the subscriber and payment fields and leaves the entry state.
    void ClearText();
    // Enters (true) or leaves (false) the entry state.
    void SetEdit(bool bEdit);
    // Recomputes amount due, discount proposal, amount collected and amount handed over from the boxes.
    void JiaoFeiStatus();

    // Receipt printing: prints the receipt of the payment shown (bShowSetup false) or opens the preview and layout
    // window (true). Until printing is wired, PrintAvailable() is false and the window offers no printing.
    void PrintPay(bool bShowSetup);
    static bool PrintAvailable();

    // Enter in the number box: the lookup.
    void Lookup();
    // The Pay button (and every Enter while it is enabled).
    void cmdPay_Click();
    // Moves the selected search-order entry up by one.
    void cmdSorted_Click();
    // Enter with the Pay button disabled.
    void EnterKey(QWidget *from);
    // Selects a fee kind by name (as the cashier's choice in the fee-kind box).
    void ChooseFeeKind(const QString &name);

    bool bLoaded() const { return m_bLoaded; }
    QDate dPeriodBase() const { return m_dPeriodBase; }
    QString sPayNum() const { return m_number.text(); }
    qint64 lPayNum() const { return m_number.counter(); }
    // 编号 of the subscriber whose record a payment changes (the row last shown), empty when none.
    QString loadedSubscriber() const { return m_loadedNumber; }
    QStringList searchOrder() const;

    // Runs inside the payment's transaction after the charge row (tests inject a failure here).
    PaymentSave::Hook afterChargeRow;

    RecordsetPtr rUser; // table recordset on 用户资料, index 编号
    RecordsetPtr rPay; // table recordset on 收费资料
    RecordsetPtr rLeiXing; // table recordset on 收费类型

    // Controls, as the receipt and the work-order window read and write them.
    QLabel *lblTip = nullptr;
    QLineEdit *txtBanHao = nullptr;
    QLabel *lblName = nullptr;
    QLabel *lblIPDiZhi = nullptr;
    QLabel *lblDate = nullptr;
    QLabel *lblLeiXing = nullptr;
    QLabel *lblZT = nullptr;
    QLabel *lblYiCiFeiYong = nullptr;
    QLabel *lblYueZu = nullptr;
    QLabel *lblDianHua = nullptr;
    QLabel *lblAddress = nullptr;
    QListWidget *lstItems = nullptr;
    QPushButton *cmdSorted = nullptr;
    QComboBox *cboLei = nullptr;
    QLabel *lblCiShu = nullptr;
    QLineEdit *txtMonth = nullptr;
    QDateEdit *DtpEnd = nullptr;
    QLineEdit *txtJiaoLai = nullptr;
    QLabel *lblZhaoShu = nullptr;
    QLabel *lblYuE = nullptr;
    QLineEdit *txtYingJiao = nullptr;
    QLabel *lblShiJiao = nullptr;
    QLabel *lblYouHui = nullptr;
    QLineEdit *txtXNJ = nullptr;
    QLineEdit *txtYouHui = nullptr;
    QComboBox *cboPayModal = nullptr;
    QLabel *lblPayNum = nullptr;
    QLabel *lblJiaofeiDate = nullptr;
    QLineEdit *txtBeiZhu = nullptr;
    QComboBox *cboAddFei = nullptr;
    QLineEdit *txtAddFei = nullptr;
    QPushButton *cmdPay = nullptr;
    QPushButton *cmdPrint = nullptr;
    QPushButton *cmdPrintSetup = nullptr;
    QPushButton *cmdPaiGong = nullptr;
    QPushButton *cmdDangAn = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void load();
    void feeKindChanged();
    void extraFeeChanged();
    void monthsChanged();
    void setBalanceText(const QString &text);
    void setCollectedText(const QString &text);
    void setStateText(const QString &text);
    void setInputEnabled(QWidget *w, bool enabled);
    bool paymentWalk();
    bool lookupKey(QKeyEvent *key);
    // Every amount of the payment within its limit; otherwise says which one is too large, focuses its box when it
    // has one, and returns false.
    bool amountsWithinLimits();
    void reportDueBeyond();
    bool leavingAmount(QObject *watched, QEvent *event);
    // The print offer after a save, telling what was stored when it differs from what the cashier confirmed.
    QString savedText(const PaymentSave::Outcome &outcome) const;
    // Nothing was stored: the subscriber confirmed is no longer the row read. Says why; the number is looked up
    // again.
    void subscriberChanged(const QString &message);
    // Nothing was stored: the figures a typed paid-until was decided on changed. Says what changed and shows the
    // figures now, for the cashier to decide again.
    void figuresChanged(const PaymentSave::FiguresChanged &changed, const QDate &typed);
    void closeWindow();
    void fitSearchOrderList();
    QString subscriberRent() const;

    QString m_sBeiZhu;
    bool m_bReReadMony = true;
    bool m_bMoneyEdit = true;
    QString m_sFeeFormula;
    DocumentNumber m_number;
    QDate m_dPeriodBase;
    bool m_bLoaded = false;
    QString m_loadedNumber;
    QString m_loadedRent; // 月租 of the row shown, as text
    // The row shown, as read: a payment lands on it only while it still holds that subscriber.
    engine::RowImage m_loadedRow;
    // The stored balance and paid-until a date typed by hand is decided on: those shown, or those told since.
    PaymentSave::Figures m_decidedOn;
    bool m_loadOk = false;
    enum class Due { Ok, Beyond, Overflow };
    Due m_due = Due::Ok;
    // What the confirmation of a rent payment stated, to be compared with what the save stored.
    bool m_confirmed = false;
    QDate m_confirmedUntil;
    Money m_confirmedBalance;

    static QPointer<fPay> s_instance;
};
