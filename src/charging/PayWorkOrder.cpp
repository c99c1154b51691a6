/*
 * Connects payment and work orders in both directions: one function opens the work-order window
 * and hands it the subscriber's details, the other installs a callback that runs the payment
 * chooser modally and returns the picked number.
 */
#include "PayWorkOrder.h"

#include "fPayFind.h"

#include "engine/Recordset.h"
#include "subscribers/fPaiGongDan.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

namespace PayWorkOrder {

namespace {

QString field(const RecordsetPtr &rs, const QString &name)
{
    // A missing recordset, no current row or a failed read gives empty text, so one bad field does
    // not stop the order.
    try {
        if (!rs || rs->bof() || rs->eof())
            return {};
        const QVariant v = rs->value(name);
        return v.isNull() ? QString() : v.toString();
    } catch (...) {
        return {};
    }
}

} // namespace

void NewOrder(const QLineEdit *number, const QLabel *name, const RecordsetPtr &rUser)
{
    fPaiGongDan *w = nullptr;
    try {
        w = fPaiGongDan::Open();
    } catch (...) {
    }
    if (!w)
        return;
    w->newOrderFromPayment(number->text(), name->text(), field(rUser, QStringLiteral("电话")),
        field(rUser, QStringLiteral("用户类型")), field(rUser, QStringLiteral("地址")));
}

void installChooser()
{
    fPaiGongDan::chooseSubscriber
        = [](const QList<subscribers::WorkOrderStore::Candidate> &candidates, RecordsetPtr rUser) -> QString {
        fPayFind *chooser = fPayFind::instance();
        chooser->Lst->clear();
        for (const auto &c : candidates)
            if (!chooser->AddEntry(c.name, c.number, c.address))
                break;
        chooser->rUser = rUser;
        // The payment window is not involved: a pick only positions the work-order window's recordset.
        chooser->bTagPaiGong = true;
        chooser->SelectFirst();
        chooser->exec();
        const QString picked = chooser->sName;
        // The pick is copied out before the chooser is unloaded; an empty pick leaves it loaded.
        if (!picked.isEmpty())
            fPayFind::Unload();
        return picked;
    };
}

} // namespace PayWorkOrder
