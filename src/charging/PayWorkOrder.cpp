#include "PayWorkOrder.h"

#include "fPay.h"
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

void NewOrder(fPay &pay)
{
    fPaiGongDan *w = nullptr;
    try {
        w = fPaiGongDan::Open();
    } catch (...) {
    }
    if (!w)
        return;
    w->newOrderFromPayment(pay.txtBanHao->text(), pay.lblName->text(), field(pay.rUser, QStringLiteral("电话")),
        field(pay.rUser, QStringLiteral("用户类型")), field(pay.rUser, QStringLiteral("地址")));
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
        if (!picked.isEmpty())
            fPayFind::Unload();
        return picked;
    };
}

} // namespace PayWorkOrder
