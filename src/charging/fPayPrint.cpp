#include "fPay.h"

// Receipt printing belongs to the printing side: it fills a print job in mode 30 or 31 from the window's boxes
// (txtBanHao, lblName, lblPayNum, lblShiJiao, dPeriodBase(), txtMonth, ...). Until it is wired here the window
// keeps 打 印 and 设 置 disabled and saves without offering a receipt.
bool fPay::PrintAvailable()
{
    return false;
}

void fPay::PrintPay(bool bShowSetup)
{
    Q_UNUSED(bShowSetup);
}
