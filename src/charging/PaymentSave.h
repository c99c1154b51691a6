#pragma once

#include "core/DocumentNumber.h"
#include "core/Money.h"
#include "engine/Database.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// Storing one payment: the charge row and, for monthly rent, the subscriber's four fields, as one unit.
namespace PaymentSave {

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

// The stored balance of a subscriber (0 when empty); throws 3021 when there is no such subscriber.
Money StoredBalance(engine::Database &db, const QString &subscriber);
// The stored 终止日期 of a subscriber (invalid when empty); throws 3021 when there is no such subscriber.
QDate StoredPaidUntil(engine::Database &db, const QString &subscriber);

} // namespace PaymentSave
