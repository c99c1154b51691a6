#include "PaymentSave.h"

#include "FeeStatus.h"

#include "core/StoredDate.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

namespace PaymentSave {

Money StoredBalance(engine::Database &db, const QString &subscriber)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT 当前余额 FROM 用户资料 WHERE 编号 = ?"),
        engine::RecordsetType::Snapshot, { subscriber });
    if (rs->eof())
        engine::raise(engine::ErrNoCurrentRecord, subscriber);
    return Money::fromVariant(rs->value(0));
}

QDate StoredPaidUntil(engine::Database &db, const QString &subscriber)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT 终止日期 FROM 用户资料 WHERE 编号 = ?"),
        engine::RecordsetType::Snapshot, { subscriber });
    if (rs->eof())
        engine::raise(engine::ErrNoCurrentRecord, subscriber);
    return storedDate(rs->value(0));
}

Outcome Save(engine::Database &db, DocumentNumber &number, const Payment &payment, const Hook &afterChargeRow)
{
    // The window's number only moves when the whole payment is stored.
    DocumentNumber working = number;
    Outcome outcome;

    engine::Transaction tx(db);
    outcome.receiptNumber = storeWithRenumbering(working, [&](const QString &receipt) {
        db.execute(QStringLiteral(
                       "INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 优惠金额, 收费日期, 收费方式, 操作员, 备注) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { receipt, payment.subscriber, payment.collected.toVariant(), payment.discount.toVariant(), payment.payDate,
                payment.method, payment.operatorName, payment.remark });
    });
    if (afterChargeRow)
        afterChargeRow();

    if (payment.rent) {
        // Raised from what the row holds now, not from what the window showed; an empty amount counts as 0.
        const Money raise = payment.due - payment.lateFee - payment.extraFee;
        QDate paidUntil = payment.paidUntil;
        if (payment.months) {
            // The transaction holds the write lock: the date read now is the one the new date follows.
            const QDate stored = StoredPaidUntil(db, payment.subscriber);
            outcome.periodBase = stored.isValid() ? stored : payment.payDate;
            paidUntil = FeeStatus::PaidUntil(outcome.periodBase, payment.months->toPlainString());
        }
        const int changed = db.execute(
            QStringLiteral("UPDATE 用户资料 SET 当前余额 = ROUND(COALESCE(当前余额, 0) + ?, 4), "
                           "优惠金额 = ROUND(COALESCE(优惠金额, 0) + ?, 4), 终止日期 = ?, 滞纳金 = 0 WHERE 编号 = ?"),
            { raise.toVariant(), payment.discount.toVariant(), paidUntil.isValid() ? QVariant(paidUntil) : QVariant(),
                payment.subscriber });
        if (changed != 1)
            engine::raise(engine::ErrRecordDeleted, payment.subscriber);
        outcome.newBalance = StoredBalance(db, payment.subscriber);
        outcome.paidUntil = paidUntil;
    }
    tx.commit();

    number = working;
    return outcome;
}

} // namespace PaymentSave
