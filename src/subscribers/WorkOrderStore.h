#pragma once

#include "WorkOrderValues.h"
#include "core/DocumentNumber.h"
#include "core/Globals.h"
#include "engine/Recordset.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace subscribers {

// The subscriber an order was written for is no longer in the file under the number the order names (another
// workstation deleted or renumbered it): nothing was stored. Its text is the operator's, wherever the failure is
// reported.
class SubscriberGone : public std::runtime_error
{
public:
    explicit SubscriberGone(const QString &number) : std::runtime_error(textFor(number).toStdString()) { }
    // The subscriber found as foundName is no longer as the lookup showed it (changed, renumbered or deleted
    // elsewhere) and number now belongs to the subscriber named holderName: said so, never that nobody has it.
    static SubscriberGone changed(const QString &number, const QString &foundName, const QString &holderName)
    {
        return SubscriberGone(QStringLiteral("编号为 '") + number + QStringLiteral("' 的用户（查找时为 '") + foundName
                + QStringLiteral("'）在查找之后已被其他工作站修改或删除，编号 '") + number
                + QStringLiteral("' 现在的用户是 '") + holderName
                + QStringLiteral("'，工单没有保存！请重新查找用户，核对后再保存。"),
            true);
    }
    // The subscriber found as foundName still holds number, but another workstation changed its record since the
    // lookup (not the payment fields, which an order neither shows nor writes as read).
    static SubscriberGone edited(const QString &number, const QString &foundName)
    {
        return SubscriberGone(QStringLiteral("编号为 '") + number + QStringLiteral("' 的用户 '") + foundName
                + QStringLiteral("' 的资料在查找之后已被其他工作站修改，工单没有保存！请重新查找用户，核对后再保存。"),
            true);
    }
    // What the operator is told.
    QString message() const { return QString::fromStdString(what()); }

private:
    SubscriberGone(const QString &text, bool) : std::runtime_error(text.toStdString()) { }
    static QString textFor(const QString &number)
    {
        return QStringLiteral("编号为 '") + number
            + QStringLiteral("' 的用户已不在用户资料中（已被删除或改了编号），工单没有保存！请重新查找用户。");
    }
};

// The data side of the work-order window: its two table recordsets, the work-order numbers and what a saved
// order does to the subscriber it names. Messages go through the seams; the window only adds its controls.
class WorkOrderStore
{
public:
    // Opens 工程申请 and 用户资料 as table recordsets on the program's data file and reads the last number used.
    WorkOrderStore();

    RecordsetPtr rGongDan; // the order shown is its current row
    RecordsetPtr rYongHu; // the subscriber found by the lookup is its current row
    DocumentNumber number; // setting PaiGongDanNum

    static QString settingKey() { return QStringLiteral("PaiGongDanNum"); }

    // The number a new order is offered (cancelling it uses nothing up).
    QString offerNumber() { return number.offer(); }

    // True while rGongDan stands on a row.
    bool hasCurrentOrder() const;
    // The current order as stored (Null fields as empty text, dates invalid when Null).
    WorkOrderValues currentOrder() const;

    // Writes the values into the pending row of rGongDan in the table's field order; 单位 comes from the found
    // subscriber unless keepUnit. A field that cannot be written throws.
    void UpdateField(const WorkOrderValues &values, bool keepUnit);

    // What a saved order did to its subscriber, for the messages shown once everything is stored.
    struct Effect
    {
        bool statusStored = true; // 报停, 复机: false when the status key is no subscriber's number
        std::optional<QDate> paidUntil; // 复机 with credit: the new 终止日期
        float rent = 0; // 复机: the rent the period was computed with
    };
    // The new order and what it does to its subscriber as one unit: both are stored or neither is (the number is
    // then offered again). keepIp: the new-IP box was left at its default, so the stored IP地址 stays. Shows no
    // message; announce() does afterwards. Inside the unit the order's 编号 must still name the subscriber found
    // (the same row, holding every value the lookup read): otherwise SubscriberGone is thrown and nothing is
    // stored. A number already taken is skipped silently: onRenumbered gets each new number after the setting has
    // taken it. Returns the number stored, which the setting then holds.
    QString saveAndApply(const WorkOrderValues &values, const QString &statusKey, bool keepIp, Effect &effect,
        const std::function<void(const QString &)> &onRenumbered = {});

    // Stores the edited values into the current order, its 单位 unchanged. An order that another workstation
    // changed or deleted since it was shown (its row id perhaps now another order's) is not written: ErrRowChanged,
    // and rGongDan holds the order as it is now.
    void saveEdit(const WorkOrderValues &values);

    // Makes the order saved or changed last the current one; false when there is none.
    bool moveToLastChanged();

    // Subscriber lookup: the subscriber whose 编号 is text, or reads as text (blanks around it, full-width forms and
    // letter case aside), becomes current in rYongHu and is remembered as the one found.
    bool findSubscriber(const QString &text);
    // Remembers rYongHu's current row as the subscriber found (after the chooser positioned it).
    void rememberFound();
    // The 编号 of the subscriber found last, as stored; empty when none.
    QString foundNumber() const;
    // The row of the subscriber found last (-1: none).
    qint64 foundKey() const { return m_found.isValid() ? m_found.key : -1; }
    struct Candidate
    {
        QString name;
        QString number;
        QString address;
    };
    // Subscribers whose 名称 contains text anywhere, in stored order, at most limit of them. * and ? stand for
    // any characters and one character, as in the subscriber search.
    QList<Candidate> searchName(const QString &text, int limit = 100) const;

    // Order lookup by 工单编号, typed in any form that reads as it.
    bool findOrder(const QString &orderNumber);

    // The move's new values into rYongHu's current row, or the billing state (and a resumption's period) into the
    // row of statusKey. A subscriber without rent gets no period. Throws when a row cannot be written.
    Effect writeEffect(const WorkOrderValues &values, const QString &statusKey, bool keepIp);
    // The messages of an applied order; dates in them are written yyyy-MM-dd.
    static void announce(const WorkOrderValues &values, const QString &statusKey, const Effect &effect);
    // The paid-until date a resumed subscriber gets: end of the month n months on, n the rounded quotient of
    // balance and rent; none when n < 1. A rent of 0 is an error.
    static std::optional<QDate> resumptionEnd(double balance, double rent, const QDate &today);

    // Deletes the current order and shows the next one (or the first); false when the table is left empty. An order
    // changed or deleted elsewhere since it was shown is not deleted: ErrRowChanged.
    bool deleteCurrent();
    // Deletes every order, one by one.
    void deleteAll();

private:
    QString storeOrder(WorkOrderValues values, const std::function<void(const QString &)> &onRenumbered);

    // Throws SubscriberGone unless a subscriber was found, holds number and is still that row with every value
    // as the lookup read it (the payment fields aside); rYongHu then stands on it.
    void requireSubscriber(const QString &number);

    float sngYueZu = 0;
    engine::RowImage m_found; // the subscriber found last, as the lookup read it
};

} // namespace subscribers
