#include "fPay.h"

#include "ReceiptContent.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

bool fPay::PrintAvailable()
{
    return true;
}

void fPay::PrintPay(bool bShowSetup)
{
    // No receipt for an amount that could not be paid.
    if (!amountsWithinLimits())
        return;
    // The receipt takes copies of what the window shows now; the preview never reads the window again.
    ReceiptContent::PayValues v;
    // The subscriber the payment is stored for: the number box may have been given another number since.
    v.banHao = m_loadedNumber;
    v.name = lblName->text();
    v.payNum = lblPayNum->text();
    v.address = lblAddress->text();
    v.leiXing = lblLeiXing->text();
    v.dianHua = lblDianHua->text();
    v.shiJiao = lblShiJiao->text();
    v.beiZhu = txtBeiZhu->text();
    v.operatorName = sOperator;
    v.feeKind = cboLei->currentText();
    v.yueZu = lblYueZu->text();
    v.month = txtMonth->text();
    v.periodBase = m_dPeriodBase;
    v.xnj = txtXNJ->text();
    v.youHui = txtYouHui->text();
    v.addFeeName = cboAddFei->currentText();
    v.addFei = txtAddFei->text();
    ReceiptContent::PrintPay(v, bShowSetup);
}
