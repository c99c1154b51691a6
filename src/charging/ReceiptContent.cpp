/*
 * Builds the value list for a receipt and sends it to the printer or to the print setup. The
 * format setting is read once and decides both the print mode and the wording of the rent line, so
 * the two agree.
 */
#include "ReceiptContent.h"

#include "BoxValue.h"
#include "FeeStatus.h"
#include "core/Seams.h"
#include "core/Settings.h"
#include "core/modGlobe.h"
#include "printing/AmountInCapitals.h"
#include "printing/TblPrint.h"

namespace ReceiptContent {

namespace {

const QString RentKind = QStringLiteral("月租费");

} // namespace

int ReceiptFormat()
{
    // The options dialog stores the chosen list text; its leading number is the format.
    return GetSettingListChoice(QStringLiteral("System"), QStringLiteral("收费单格式"));
}

long ReceiptMode(int format)
{
    // Every non-zero format shares one mode.
    return format != 0 ? 31 : 30;
}

QString RentPeriodText(const QDate &periodBase, const QString &monthsText)
{
    // The period starts on the first day of the month after the base: a base of 2024-12-15 gives
    // 2025.01.01. Without a valid base, today stands in.
    const QDate base = periodBase.isValid() ? periodBase : Seams::today();
    const QDate start = QDate(base.year(), base.month(), 1).addMonths(1);
    const QDate end = FeeStatus::PaidUntil(base, monthsText);
    const QString pattern = QStringLiteral("yyyy.MM.dd");
    return QStringLiteral("(") + start.toString(pattern) + QStringLiteral("-") + end.toString(pattern)
        + QStringLiteral(")");
}

QVariantList Build(const PayValues &v, int receiptFormat)
{
    const Money collected = boxValue(v.shiJiao);
    // Ten fixed values come first, in this order, followed by name and amount pairs whose number
    // varies with the payment.
    QVariantList items { v.banHao, v.name, v.payNum, v.address, v.leiXing, v.dianHua, AmountInCapitals(collected),
        collected.toString(2), v.beiZhu, v.operatorName };
    auto line = [&items](const QString &name, const QString &amount) { items << name << amount; };
    const Money discount = boxValue(v.youHui);
    if (v.feeKind == RentKind) {
        const Money rent = boxValue(v.yueZu);
        if (!rent.isZero()) {
            const QString name = receiptFormat != 0 ? QStringLiteral("网络使用费：")
                                                    : RentKind + RentPeriodText(v.periodBase, v.month);
            // The rent line shows the monthly rent times the months: 30 for 3 months prints 90.00.
            // Lines with a zero amount are left out.
            line(name, rent.times(boxValue(v.month)).toString(2));
        }
        const Money lateFee = boxValue(v.xnj);
        if (!lateFee.isZero())
            line(QStringLiteral("滞纳金"), lateFee.toString(2));
        if (!discount.isZero())
            line(QStringLiteral("优惠金额"), QStringLiteral("-") + v.youHui);
        const Money extra = boxValue(v.addFei);
        if (!extra.isZero())
            line(v.addFeeName, extra.toString(2));
    } else {
        // Other fee kinds print the collected amount as the box text, without reformatting.
        line(v.feeKind, v.shiJiao);
        if (!discount.isZero())
            line(QStringLiteral("优惠金额"), QStringLiteral("-") + v.youHui);
    }
    return items;
}

bool PrintPay(const PayValues &values, bool bShowSetup)
{
    // False means the print right is missing; true does not prove that a setup dialog succeeded,
    // since its errors are swallowed.
    if (!modGlobe::CheckRight(QStringLiteral("打印权限")))
        return false;
    const int format = ReceiptFormat();
    TblPrint job;
    job.cContent = Build(values, format);
    job.iPrintTvMode = ReceiptMode(format);
    try {
        job.SetInfo();
    } catch (const std::exception &) {
        // Skipped like every failing step here; printing reads the settings again and reports what fails.
    }
    if (bShowSetup) {
        try {
            job.doSetup();
        } catch (const std::exception &) {
        }
    } else {
        // Errors from printing are not caught here and reach the caller.
        job.bWithPrinter = true;
        job.doPrint(0);
    }
    return true;
}

} // namespace ReceiptContent
