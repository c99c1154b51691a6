#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>
#include <QVariantList>

// The payment receipt's content, from the payment window's values as the window shows them.
namespace ReceiptContent {

struct PayValues
{
    QString banHao; // number box txtBanHao
    QString name; // lblName
    QString payNum; // lblPayNum, the receipt number offered
    QString address; // lblAddress
    QString leiXing; // lblLeiXing, subscriber type
    QString dianHua; // lblDianHua
    QString shiJiao; // lblShiJiao, amount collected as shown
    QString beiZhu; // remark box txtBeiZhu
    QString operatorName; // sOperator
    QString feeKind; // cboLei: "月租费" or a business fee type
    QString yueZu; // lblYueZu: the monthly rent (or the one-time amount)
    QString month; // txtMonth
    QDate periodBase; // dPeriodBase; an invalid date counts as today
    QString xnj; // txtXNJ, late fee
    QString youHui; // txtYouHui, discount
    QString addFeeName; // cboAddFei
    QString addFei; // txtAddFei
};

// The receipt format of setting "收费单格式" (section "System"): the leading number of its text, 0 when none.
int ReceiptFormat();
// Mode 31 (pre-printed stationery) for a format other than 0, else mode 30 (plain paper).
long ReceiptMode(int format);
// "(yyyy.mm.dd-yyyy.mm.dd)": from the first day of the month after the base to the last day of the month m months
// after it, the same day the date box gets from the months.
QString RentPeriodText(const QDate &periodBase, const QString &monthsText);
// Items 1 to 10, then the charge lines as pairs (name, amount).
QVariantList Build(const PayValues &values, int receiptFormat);

// Prints the receipt (bShowSetup false) or opens the preview and layout window (true), behind the right
// 打印权限. Returns false when the right was refused and nothing was printed.
bool PrintPay(const PayValues &values, bool bShowSetup);

} // namespace ReceiptContent
