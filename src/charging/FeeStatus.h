#pragma once

#include "core/Money.h"

#include <QColor>
#include <QDate>
#include <QString>

// The amounts of the payment window, computed from the texts of its boxes each time and never kept in between.
namespace FeeStatus {

// The boxes JiaoFeiStatus reads.
struct Boxes
{
    QString rent; // lblYueZu: monthly rent or the one-time amount
    QString months; // txtMonth
    QString lateFee; // txtXNJ
    QString extraFee; // txtAddFei
    QString discount; // txtYouHui as it stands
};

// What JiaoFeiStatus writes back.
struct Result
{
    Money due; // the rounded amount every later step uses
    QString dueText; // txtYingJiao, one decimal
    QString discountText; // txtYouHui
    QString collectedText; // lblShiJiao
    QString handedOverText; // txtJiaoLai
    bool enablePrint = false; // true: the print buttons become usable; false: they keep their state
    // The rounded amount due lies beyond what an amount box takes; nothing can be paid or printed from it.
    bool dueBeyond = false;
};

// Amount due = rent x months + late fee + extra fee, to one decimal (half away from zero); the discount proposal
// of the formula (to two decimals) replaces the discount when it is not 0; collected = due - discount.
Result JiaoFeiStatus(const Boxes &boxes, const QString &feeFormula);

// lblZhaoShu: handed over - collected, two decimals.
QString ChangeText(const QString &handedOver, const QString &collected);

// DtpEnd for a number of months: the last day of the month that lies the months after the base month. The month
// sum is rounded to a whole number, halves to the even one (1.5 months from May end in July, 2.5 too).
QDate PaidUntil(const QDate &base, const QString &monthsText);

// The balance the confirmation names: for rent the stored balance + due - late fee - extra fee (what the rent
// of the months adds), otherwise the stored balance.
Money NewBalance(Money stored, bool rent, Money due, Money lateFee, Money extraFee);
// subscriber (number and name) is named on a line of its own, so the cashier sees whom the payment goes to.
QString ConfirmationText(const QDate &paidUntil, Money newBalance, const QString &subscriber = QString());

// Colours of the shown values.
QColor Red();
QColor Blue();
QColor Black();
QColor DueColour(Money due); // txtYingJiao, and the late-fee and discount boxes
QColor CollectedColour(const QString &collectedText); // lblShiJiao
QColor BalanceColour(const QString &balanceText); // lblYuE
QColor StateColour(const QString &stateText); // lblZT

} // namespace FeeStatus
