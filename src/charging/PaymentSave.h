#pragma once

#include "core/DocumentNumber.h"
#include "core/Money.h"
#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

// Storing one payment: the charge row and, for monthly rent, the subscriber's four fields, as one unit.
namespace PaymentSave {

// The figures a payment starts from, as stored: the balance (empty counts as 0) and the paid-until date.
struct Figures
{
    Money balance;
    QDate paidUntil; // invalid when empty
    bool operator==(const Figures &other) const = default;
};

// The subscriber the cashier confirmed is no longer the row the window read (deleted, renumbered, changed, or its
// row id now another subscriber's): nothing was stored. The text says which subscriber and why.
class SubscriberChanged : public std::runtime_error
{
public:
    explicit SubscriberChanged(const QString &text) : std::runtime_error(text.toStdString()) { }
    QString message() const { return QString::fromStdString(what()); }
};

// A paid-until date typed by hand was decided on figures that another workstation has changed since (a payment,
// the monthly deduction): nothing was stored, and the cashier decides again on the figures now.
class FiguresChanged : public std::runtime_error
{
public:
    FiguresChanged(const Figures &before, const Figures &now)
        : std::runtime_error("figures changed"), before(before), now(now)
    {
    }
    Figures before;
    Figures now;
};

struct Payment
{
    QString subscriber; // 编号 of the subscriber whose record the payment changes
    bool rent = false; // fee kind "月租费"
    Money collected; // 实缴合计
    Money discount; // 优惠金额 of this payment
    Money due; // amount due as shown
    Money lateFee;
    Money extraFee;
    QDate paidUntil; // new 终止日期 (rent only), stored as it stands when months is not given
    // Months paid (rent only): when given, the new 终止日期 follows from the 终止日期 stored at the moment of the
    // save (or from payDate when it is empty), so payments taken meanwhile elsewhere are not overwritten.
    std::optional<Money> months;
    QDate payDate; // 收费日期
    QString method; // 收费方式
    QString operatorName; // 操作员
    QString remark; // 备注
    // The subscriber's row as the window read it. When given, the payment lands on that row only, and only while
    // it still holds the subscriber as read (its 编号 and every field but those that payments and the monthly
    // deduction change): otherwise SubscriberChanged and nothing is stored.
    engine::RowImage asRead;
    // A paid-until date typed by hand (months not given): the stored figures the cashier decided on. When they
    // changed since, FiguresChanged and nothing is stored.
    std::optional<Figures> decidedOn;
};

struct Outcome
{
    QString receiptNumber; // the number the charge row was stored under
    Money newBalance; // the subscriber's stored balance after the payment (rent only)
    QDate periodBase; // the 终止日期 the payment started from (payDate when it was empty; rent only)
    QDate paidUntil; // the 终止日期 stored by the payment (rent only)
};

// Test hook: runs inside the transaction after the charge row was stored.
using Hook = std::function<void()>;

// Stores the payment in one transaction. The receipt number is taken from `number` (renumbered past numbers taken
// meanwhile); the balance and discount are raised from their stored values, so concurrent payments add up. On
// success `number` has advanced past the number used; on any failure nothing is stored, `number` is unchanged
// and the error is thrown.
Outcome Save(engine::Database &db, DocumentNumber &number, const Payment &payment, const Hook &afterChargeRow = {});

// The subscriber's stored figures, once its row is found to hold the subscriber as read (see Payment::asRead);
// otherwise SubscriberChanged. Called inside the payment's transaction, the answer holds for the payment.
Figures CheckSubscriber(engine::Database &db, const engine::RowImage &asRead);
// What a cashier is told of figures changed under a typed paid-until date.
QString FiguresChangedText(const QString &subscriber, const FiguresChanged &changed, const QDate &typed);

// The stored balance of a subscriber (0 when empty); throws 3021 when there is no such subscriber.
Money StoredBalance(engine::Database &db, const QString &subscriber);
// The stored 终止日期 of a subscriber (invalid when empty); throws 3021 when there is no such subscriber.
QDate StoredPaidUntil(engine::Database &db, const QString &subscriber);

} // namespace PaymentSave
