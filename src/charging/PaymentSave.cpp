/*
 * Stores a payment as one transaction: the subscriber's row is checked first, then the charge row
 * is inserted, and for rent the balance, discount, paid-until date and late fee are updated. The
 * check comes first so that the figures it returns stay valid under the write lock until the
 * commit. An exception at any step leaves through the transaction, which rolls back, and the
 * caller's receipt number advances only after the commit. The text helpers explain a refused
 * payment to the cashier.
 */
#include "PaymentSave.h"

#include "FeeStatus.h"

#include "core/StoredDate.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"
#include "subscribers/SubscriberStore.h"

namespace PaymentSave {

Money StoredBalance(engine::Database &db, const QString &subscriber)
{
    auto rs = db.openRecordset(QStringLiteral("SELECT 当前余额 FROM 用户资料 WHERE 编号 = ?"),
        engine::RecordsetType::Snapshot, { subscriber });
    // A missing subscriber raises an error, so it cannot be mistaken for an empty balance, which
    // reads as 0.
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

namespace {

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// Why the row read no longer holds the subscriber confirmed, in the cashier's words.
QString changedText(engine::Database &db, const engine::RowImage &asRead)
{
    // Compares the row by its key first, then looks up who holds the old number now. If '100' was
    // renumbered to '200' and '100' given to someone else, the message names both changes.
    const QString number = text(asRead.value(QStringLiteral("编号")));
    const QString name = text(asRead.value(QStringLiteral("名称")));
    QString why;
    {
        engine::Cursor row(db, QStringLiteral("SELECT 编号 FROM 用户资料 WHERE rowid = ?"), { asRead.key });
        if (!row.next())
            why = QStringLiteral("已被其他工作站删除");
        else if (text(row.value(0)) != number)
            why = QStringLiteral("的编号已被其他工作站改为 '") + text(row.value(0)) + QStringLiteral("'");
        else
            why = QStringLiteral("的资料已被其他工作站修改");
    }
    engine::Cursor holder(db, QStringLiteral("SELECT 名称 FROM 用户资料 WHERE 编号 = ?"), { number });
    if (holder.next() && text(holder.value(0)) != name)
        why += QStringLiteral("，编号 '") + number + QStringLiteral("' 现在是用户 '") + text(holder.value(0))
            + QStringLiteral("' 的编号");
    return QStringLiteral("确认收费的用户 '") + number + QLatin1Char(' ') + name + QStringLiteral("' ") + why
        + QStringLiteral("，本次收费没有保存，用户资料也未改变！请重新读入用户，核对后再收费。");
}

QString monthText(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("yyyy年MM月")) : QStringLiteral("（空）");
}

} // namespace

Figures CheckSubscriber(engine::Database &db, const engine::RowImage &asRead)
{
    auto rs = db.openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
    try {
        // Moves to the row as read while ignoring the fields that payments change, so another
        // payment in between does not count as a different subscriber.
        rs->returnTo(asRead, subscribers::FieldsPaymentsChange());
    } catch (const engine::EngineError &e) {
        // Only a changed row becomes SubscriberChanged; other engine errors pass through
        // unaltered.
        if (e.number() != engine::ErrRowChanged)
            throw;
        throw SubscriberChanged(changedText(db, asRead));
    }
    return { Money::fromVariant(rs->value(QStringLiteral("当前余额"))),
        storedDate(rs->value(QStringLiteral("终止日期"))) };
}

QString FiguresChangedText(const QString &subscriber, const FiguresChanged &changed, const QDate &typed)
{
    QStringList what;
    // Each figure is listed only if it differs, so the message may name the date, the balance or
    // both.
    if (changed.now.paidUntil != changed.before.paidUntil)
        what << QStringLiteral("服务期限由 ") + monthText(changed.before.paidUntil) + QStringLiteral(" 变为 ")
                + monthText(changed.now.paidUntil);
    if (changed.now.balance != changed.before.balance)
        what << QStringLiteral("余额由 ") + changed.before.balance.toPlainString() + QStringLiteral(" 变为 ")
                + changed.now.balance.toPlainString();
    return QStringLiteral("用户 '") + subscriber
        + QStringLiteral("' 的资料在本窗口读入之后已被其他工作站改变（可能有其他收费同时进行）：")
        + what.join(QStringLiteral("，")) + QStringLiteral("。\n您输入的“月租至”（") + monthText(typed)
        + QStringLiteral("）是按原来的数据定的，本次收费没有保存！请按现在的数据重新确定“月租至”后再收费。");
}

Outcome Save(engine::Database &db, DocumentNumber &number, const Payment &payment, const Hook &afterChargeRow)
{
    // The window's number only moves when the whole payment is stored.
    DocumentNumber working = number;
    Outcome outcome;

    engine::Transaction tx(db);
    // The subscriber confirmed, still as read: the transaction holds the write lock, so it stays so until commit.
    const bool byRow = payment.asRead.isValid();
    std::optional<Figures> now;
    if (byRow) {
        now = CheckSubscriber(db, payment.asRead);
        // A typed date rests on the figures seen, so any difference in balance or date refuses the
        // payment. With months given, the date is worked out from the stored one below, and a
        // change elsewhere does no harm.
        if (payment.decidedOn && !payment.months && !(*now == *payment.decidedOn))
            throw FiguresChanged(*payment.decidedOn, *now);
    }
    // The row key and the number are alternatives: a payment with a valid row image is tied to
    // that row, one without it finds the subscriber by number. The same condition serves the reads
    // and the update, so they address the same subscriber.
    const QString where = byRow ? QStringLiteral("rowid = ?") : QStringLiteral("编号 = ?");
    const QVariant which = byRow ? QVariant(payment.asRead.key) : QVariant(payment.subscriber);
    // Filed under the number the subscriber holds, as checked.
    const QString filedUnder = byRow ? payment.asRead.value(QStringLiteral("编号")).toString() : payment.subscriber;
    // The insert is a callback because the receipt number may be taken already; it must use the
    // receipt passed in, not a number captured earlier.
    outcome.receiptNumber = storeWithRenumbering(working, [&](const QString &receipt) {
        db.execute(QStringLiteral(
                       "INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 优惠金额, 收费日期, 收费方式, 操作员, 备注) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            { receipt, filedUnder, payment.collected.toVariant(), payment.discount.toVariant(), payment.payDate,
                payment.method, payment.operatorName, payment.remark });
    });
    if (afterChargeRow)
        afterChargeRow();

    // Other fee kinds store the charge row alone and leave the subscriber's record and the rent
    // fields of the outcome untouched.
    if (payment.rent) {
        // Raised from what the row holds now, not from what the window showed; an empty amount counts as 0.
        const Money raise = payment.due - payment.lateFee - payment.extraFee;
        QDate paidUntil = payment.paidUntil;
        if (payment.months) {
            // The transaction holds the write lock: the date read in it, by the check or now, is the one the new
            // date follows.
            const QDate stored = now
                ? now->paidUntil
                : storedDate(db.scalar(QStringLiteral("SELECT 终止日期 FROM 用户资料 WHERE %1").arg(where), { which }));
            // An empty stored date makes the payment date the base, and the base is returned so
            // the caller knows where the paid period started.
            outcome.periodBase = stored.isValid() ? stored : payment.payDate;
            paidUntil = FeeStatus::PaidUntil(outcome.periodBase, payment.months->toPlainString());
        }
        // The additions happen in SQL on the stored values; COALESCE is needed because NULL plus a
        // number stays NULL in SQLite. An invalid date is stored as NULL.
        const int changed = db.execute(
            QStringLiteral("UPDATE 用户资料 SET 当前余额 = ROUND(COALESCE(当前余额, 0) + ?, 4), "
                           "优惠金额 = ROUND(COALESCE(优惠金额, 0) + ?, 4), 终止日期 = ?, 滞纳金 = 0 WHERE %1")
                .arg(where),
            { raise.toVariant(), payment.discount.toVariant(), paidUntil.isValid() ? QVariant(paidUntil) : QVariant(),
                which });
        // No matching row means the subscriber is gone; raising here also undoes the charge row
        // inserted above.
        if (changed != 1)
            engine::raise(engine::ErrRecordDeleted, payment.subscriber);
        // Read back rather than computed, so the outcome carries the balance as SQL rounded and
        // stored it.
        outcome.newBalance = Money::fromVariant(
            db.scalar(QStringLiteral("SELECT 当前余额 FROM 用户资料 WHERE %1").arg(where), { which }));
        outcome.paidUntil = paidUntil;
    }
    tx.commit();

    number = working;
    return outcome;
}

} // namespace PaymentSave
