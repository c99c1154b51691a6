#include "FeeStatus.h"

#include "BoxValue.h"
#include "basMoney.h"

#include "core/AmountRule.h"

namespace FeeStatus {

Result JiaoFeiStatus(const Boxes &boxes, const QString &feeFormula)
{
    Result r;
    const Money exact
        = boxValue(boxes.rent).times(boxValue(boxes.months)) + boxValue(boxes.lateFee) + boxValue(boxes.extraFee);
    r.dueText = exact.toString(1);
    r.due = boxValue(r.dueText);
    r.dueBeyond = !AmountRule::amount(true).withinLimit(r.due);
    r.discountText = boxes.discount;
    if (!r.due.isZero()) {
        r.enablePrint = true;
        if (r.due > Money()) {
            // The proposal is held in single precision, as it always was: seven significant digits.
            const Money exactProposal = basMoney::EvalFeeFormula(r.due, feeFormula).rounded(2);
            const Money proposal
                = Money::fromDouble(QString::number(double(float(exactProposal.toDouble())), 'g', 7).toDouble());
            if (!proposal.isZero())
                r.discountText = proposal.toPlainString();
        }
        r.collectedText = (r.due - boxValue(r.discountText)).toPlainString();
    } else {
        r.discountText.clear();
        r.collectedText.clear();
    }
    r.handedOverText = boxValue(r.collectedText).toString(2);
    return r;
}

QString ChangeText(const QString &handedOver, const QString &collected)
{
    // A sum handed over beyond what the box takes is refused when the cashier leaves the box: no change is owed on it.
    const Money given = boxValue(handedOver);
    if (!AmountRule::amount(true).withinLimit(given))
        return QString();
    return (given - boxValue(collected)).toString(2);
}

QDate PaidUntil(const QDate &base, const QString &monthsText)
{
    const Money months = boxValue(monthsText);
    // Beyond the months box's limit there is no paid-until date worth showing (and no int to hold the count).
    if (!base.isValid() || !AmountRule::months().withinLimit(months))
        return QDate();
    const Money sum = Money::fromInt(base.month() + 1) + months;
    const int64_t month = sum.rounded(0, Money::Rounding::HalfEven).units() / Money::Scale;
    // Day 0 of a month is the last day of the month before; months beyond 12 roll into the following years.
    return QDate(base.year(), 1, 1).addMonths(int(month - 1)).addDays(-1);
}

Money NewBalance(Money stored, bool rent, Money due, Money lateFee, Money extraFee)
{
    return rent ? stored + due - lateFee - extraFee : stored;
}

QString ConfirmationText(const QDate &paidUntil, Money newBalance, const QString &subscriber)
{
    QString text = QStringLiteral("请确认收费金额！ 交费后服务期限至 ")
        + paidUntil.toString(QStringLiteral("yyyy年MM月")) + QStringLiteral("， 余额为：") + newBalance.toPlainString();
    if (!subscriber.isEmpty())
        text += QStringLiteral("\n收费用户：") + subscriber;
    return text;
}

QColor Red()
{
    return QColor(0xFF, 0, 0);
}
QColor Blue()
{
    return QColor(0, 0, 0xFF);
}
QColor Black()
{
    return QColor(0, 0, 0);
}

QColor DueColour(Money due)
{
    return due.isNegative() ? Red() : Black();
}
QColor CollectedColour(const QString &collectedText)
{
    return boxValue(collectedText).isNegative() ? Red() : Blue();
}
QColor BalanceColour(const QString &balanceText)
{
    return boxValue(balanceText).isNegative() ? Red() : Black();
}
QColor StateColour(const QString &stateText)
{
    return stateText == QStringLiteral("计费中") ? Black() : Red();
}

} // namespace FeeStatus
