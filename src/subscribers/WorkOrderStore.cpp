#include "WorkOrderStore.h"

#include "KeyText.h"
#include "SubscriberSearch.h"
#include "SubscriberStore.h"
#include "core/Seams.h"
#include "core/Settings.h"
#include "core/SkipOnError.h"
#include "core/StoredDate.h"
#include "core/modGlobe.h"
#include "engine/Database.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

#include <cmath>

namespace subscribers {

namespace {

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

QString text(const engine::Recordset &rs, const QString &field)
{
    return text(rs.value(field));
}

QDate date(const engine::Recordset &rs, const QString &field)
{
    return storedDate(rs.value(field));
}

// Edits the current row with set and stores it; when either fails the row keeps its old values and the error
// goes on to the caller.
template<typename F> void writeRow(engine::Recordset &rs, F &&set)
{
    rs.edit();
    try {
        set();
        rs.update();
    } catch (...) {
        modGlobe::CancelPendingEdit(&rs);
        throw;
    }
}

bool onRow(const engine::Recordset &rs)
{
    return !rs.bof() && !rs.eof();
}

} // namespace

WorkOrderStore::WorkOrderStore()
{
    if (!dbData)
        engine::raise(engine::ErrObjectInvalid);
    number = DocumentNumber::load(settingKey());
    rGongDan = dbData->openRecordset(QStringLiteral("工程申请"), engine::RecordsetType::Table);
    rYongHu = dbData->openRecordset(QStringLiteral("用户资料"), engine::RecordsetType::Table);
    // The window writes back the order it shows and the subscriber it found: only while each is still as read.
    rGongDan->setRowCheck(engine::RowCheck::SinceRead);
    rYongHu->setRowCheck(engine::RowCheck::SinceRead);
}

bool WorkOrderStore::hasCurrentOrder() const
{
    return rGongDan && onRow(*rGongDan);
}

WorkOrderValues WorkOrderStore::currentOrder() const
{
    const engine::Recordset &rs = *rGongDan;
    WorkOrderValues v;
    v.orderNumber = text(rs, QStringLiteral("工单编号"));
    v.subscriberNumber = text(rs, QStringLiteral("编号"));
    v.businessType = text(rs, QStringLiteral("业务类型"));
    v.name = text(rs, QStringLiteral("名称"));
    v.unit = text(rs, QStringLiteral("单位"));
    v.subscriberType = text(rs, QStringLiteral("用户类型"));
    v.address = text(rs, QStringLiteral("地址"));
    v.ipAddress = text(rs, QStringLiteral("IP地址"));
    v.phone = text(rs, QStringLiteral("电话"));
    v.contact = text(rs, QStringLiteral("联系人"));
    v.newName = text(rs, QStringLiteral("新名称"));
    v.newSubscriberType = text(rs, QStringLiteral("新用户类型"));
    v.newAddress = text(rs, QStringLiteral("新地址"));
    v.newIpAddress = text(rs, QStringLiteral("新IP地址"));
    v.newPhone = text(rs, QStringLiteral("新电话"));
    v.acceptanceDate = date(rs, QStringLiteral("受理时间"));
    v.appointmentDate = date(rs, QStringLiteral("预约时间"));
    v.remark = text(rs, QStringLiteral("备注"));
    return v;
}

void WorkOrderStore::UpdateField(const WorkOrderValues &v, bool keepUnit)
{
    // A field that cannot be written fails the whole order: no order is stored with a value missing.
    engine::Recordset &rs = *rGongDan;
    auto put = [&](const char16_t *field, const QVariant &value) { rs.setValue(QString::fromUtf16(field), value); };
    auto dateValue = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    put(u"工单编号", v.orderNumber);
    put(u"编号", v.subscriberNumber);
    put(u"业务类型", v.businessType);
    put(u"名称", v.name);
    if (!keepUnit)
        put(u"单位", rYongHu->value(QStringLiteral("单位")));
    put(u"用户类型", v.subscriberType);
    put(u"地址", v.address);
    put(u"IP地址", v.ipAddress);
    put(u"电话", v.phone);
    put(u"联系人", v.contact);
    put(u"新名称", v.newName);
    put(u"新用户类型", v.newSubscriberType);
    put(u"新地址", v.newAddress);
    put(u"新IP地址", v.newIpAddress);
    put(u"新电话", v.newPhone);
    put(u"受理时间", dateValue(v.acceptanceDate));
    put(u"预约时间", dateValue(v.appointmentDate));
    put(u"备注", v.remark);
}

QString WorkOrderStore::storeOrder(WorkOrderValues values, const std::function<void(const QString &)> &onRenumbered)
{
    engine::Recordset &rs = *rGongDan;
    values.orderNumber = number.offer();
    rs.addNew();
    try {
        UpdateField(values, false);
        return storeWithRenumbering(
            number,
            [&](const QString &orderNumber) {
                rs.setValue(QStringLiteral("工单编号"), orderNumber);
                rs.update();
            },
            [&](const QString &next) {
                SaveSetting(QStringLiteral("System"), settingKey(), next);
                if (onRenumbered)
                    onRenumbered(next);
            });
    } catch (...) {
        if (rs.editMode() != engine::dbEditNone)
            modGlobe::CancelPendingEdit(&rs);
        throw;
    }
}

QString WorkOrderStore::saveAndApply(const WorkOrderValues &values, const QString &statusKey, bool keepIp,
    Effect &effect, const std::function<void(const QString &)> &onRenumbered)
{
    const DocumentNumber before = number;
    QString used;
    try {
        engine::Transaction t(*dbData);
        requireSubscriber(values.subscriberNumber);
        used = storeOrder(values, onRenumbered);
        effect = writeEffect(values, statusKey, keepIp);
        t.commit();
    } catch (...) {
        // Neither the order nor the change is in the file: the cursors must not keep a row that is not there,
        // and the number is offered again.
        number = before;
        modGlobe::SkipOnError([&] { rGongDan->requery(); });
        throw;
    }
    SaveSetting(QStringLiteral("System"), settingKey(), used);
    return used;
}

void WorkOrderStore::saveEdit(const WorkOrderValues &values)
{
    engine::Recordset &rs = *rGongDan;
    // A save that failed left the edit pending; pressing OK again repeats it.
    if (rs.editMode() == engine::dbEditNone)
        rs.edit();
    UpdateField(values, true);
    rs.update();
}

bool WorkOrderStore::moveToLastChanged()
{
    engine::Recordset &rs = *rGongDan;
    if (rs.recordCount() == 0)
        return false;
    const QByteArray last = rs.lastModified();
    if (last.isEmpty())
        return onRow(rs);
    rs.setBookmark(last);
    return true;
}

bool WorkOrderStore::findSubscriber(const QString &value)
{
    rYongHu->setIndex(QStringLiteral("编号"));
    // A number is found by any form that reads as it: typed in full-width digits, or held so by an older row.
    if (!KeyText::seek(*dbData, *rYongHu, QStringLiteral("用户资料"), QStringLiteral("编号"), KeyText::clean(value)))
        return false;
    rememberFound();
    return true;
}

QString WorkOrderStore::foundNumber() const
{
    return m_found.isValid() ? text(m_found.value(QStringLiteral("编号"))) : QString();
}

void WorkOrderStore::rememberFound()
{
    // The row as the lookup finds it now, which the window then shows.
    m_found = rYongHu->rowAsRead();
}

void WorkOrderStore::requireSubscriber(const QString &number)
{
    // An order is filed only under a subscriber the lookup found.
    if (!m_found.isValid() || number.isEmpty())
        throw SubscriberGone(number);
    // Read inside the order's transaction, which no other workstation can write into: what is found here is what
    // the order is applied to. The row the lookup showed, holding every value it showed: a row id handed to a
    // newcomer, a renumber or an edit elsewhere since then refuses the order. A payment or the monthly deduction
    // does not: the order neither shows nor writes those fields as read, and a resumption reads the balance here,
    // in the unit.
    try {
        rYongHu->returnTo(m_found, FieldsPaymentsChange());
    } catch (const engine::EngineError &e) {
        if (e.number() != engine::ErrRowChanged)
            throw;
        const QString foundName = text(m_found.value(QStringLiteral("名称")));
        engine::Cursor rows(
            *dbData, QStringLiteral("SELECT rowid, 名称 FROM 用户资料 WHERE 编号 = ? ORDER BY rowid"), { number });
        if (!rows.next())
            throw SubscriberGone(number);
        const QString holder = text(rows.value(1));
        // Still the found row under the same number and name: the subscriber's record was changed, it has no new
        // holder.
        if (rows.value(0).toLongLong() == m_found.key && holder == foundName)
            throw SubscriberGone::edited(number, foundName);
        throw SubscriberGone::changed(number, foundName, holder);
    }
    if (text(*rYongHu, QStringLiteral("编号")) != number)
        throw SubscriberGone(number);
}

QList<WorkOrderStore::Candidate> WorkOrderStore::searchName(const QString &value, int limit) const
{
    QList<Candidate> found;
    auto rs = dbData->openRecordset(QStringLiteral("SELECT * FROM 用户资料 WHERE 名称 LIKE ? ESCAPE '\\' LIMIT ?"),
        engine::RecordsetType::Snapshot, { ContainsPattern(KeyText::clean(value)), limit });
    while (!rs->eof()) {
        found.append({ text(*rs, QStringLiteral("名称")), text(*rs, QStringLiteral("编号")),
            text(*rs, QStringLiteral("地址")) });
        rs->moveNext();
    }
    return found;
}

bool WorkOrderStore::findOrder(const QString &orderNumber)
{
    rGongDan->setIndex(QStringLiteral("工单编号"));
    return KeyText::seek(*dbData, *rGongDan, QStringLiteral("工程申请"), QStringLiteral("工单编号"), orderNumber);
}

WorkOrderStore::Effect WorkOrderStore::writeEffect(const WorkOrderValues &v, const QString &statusKey, bool keepIp)
{
    Effect effect;
    engine::Recordset &rs = *rYongHu;
    if (WorkOrder::isMoveType(v.businessType)) {
        writeRow(rs, [&] {
            if (!keepIp)
                rs.setValue(QStringLiteral("IP地址"), v.newIpAddress);
            rs.setValue(QStringLiteral("地址"), v.newAddress);
            rs.setValue(QStringLiteral("电话"), v.newPhone);
            rs.setValue(QStringLiteral("用户类型"), v.newSubscriberType);
            rs.setValue(QStringLiteral("名称"), v.newName);
        });
        return effect;
    }
    const bool resume = v.businessType == QStringLiteral("复机");
    if (!resume && v.businessType != QStringLiteral("报停"))
        return effect;
    rs.setIndex(QStringLiteral("编号"));
    rs.seek(QStringLiteral("="), { statusKey });
    if (rs.noMatch()) {
        effect.statusStored = false;
        return effect;
    }
    if (resume) {
        // A subscriber without rent has no period to compute: only the billing state changes.
        sngYueZu = rs.value(QStringLiteral("月租")).toFloat();
        effect.rent = sngYueZu;
        if (sngYueZu != 0)
            effect.paidUntil = resumptionEnd(rs.value(QStringLiteral("当前余额")).toDouble(), sngYueZu, Seams::today());
    }
    writeRow(rs, [&] {
        rs.setValue(QStringLiteral("计费状态"), resume);
        if (effect.paidUntil)
            rs.setValue(QStringLiteral("终止日期"), *effect.paidUntil);
    });
    return effect;
}

void WorkOrderStore::announce(const WorkOrderValues &v, const QString &statusKey, const Effect &effect)
{
    const bool resume = v.businessType == QStringLiteral("复机");
    if (!resume && v.businessType != QStringLiteral("报停"))
        return;
    if (!effect.statusStored) {
        Seams::beep();
        Seams::MsgBox(QStringLiteral("没有找到编号为'") + statusKey + QStringLiteral("'的用户，不能更新其计费状态!"),
            Seams::OkOnly, Seams::Critical);
        Seams::MsgBox(QStringLiteral("请记下编号为 '") + statusKey
                + (resume ? QStringLiteral("' 无法重置其计费状态!") : QStringLiteral("' 无法更新计费状态!")),
            Seams::OkOnly, Seams::Critical);
        return;
    }
    if (!resume) {
        Seams::MsgBox(QStringLiteral("用户'") + statusKey + QStringLiteral(" ' 已经为报停状态!"), Seams::OkOnly,
            Seams::Information);
        return;
    }
    Seams::MsgBox(QStringLiteral("用户'") + statusKey
            + QStringLiteral("' 已经启用计费状态! 并且将依据其当前余额重新计算其服务期限！ "),
        Seams::OkOnly, Seams::Information);
    if (effect.paidUntil)
        // Dates inside a sentence are written one way, whatever the system's locale.
        Seams::MsgBox(QStringLiteral("由于用户'") + statusKey
                + QStringLiteral(" 仍有当前余额，其服务期限从下月起按每月'") + QString::number(effect.rent, 'g', 7)
                + QStringLiteral("'元计算,服务期限至 '") + effect.paidUntil->toString(QStringLiteral("yyyy-MM-dd")),
            Seams::OkOnly, Seams::NoIcon);
}

std::optional<QDate> WorkOrderStore::resumptionEnd(double balance, double rent, const QDate &today)
{
    if (rent == 0)
        throw engine::EngineError(11, QStringLiteral("除数为零"));
    // Halfway quotients go to the even neighbour, as the counter's old arithmetic did.
    const double n = std::nearbyint(balance / rent);
    if (!(n >= 1))
        return std::nullopt;
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(int(n));
    return QDate(first.year(), first.month(), first.daysInMonth());
}

bool WorkOrderStore::deleteCurrent()
{
    engine::Recordset &rs = *rGongDan;
    rs.deleteRecord();
    rs.moveNext();
    if (!rs.eof())
        return true;
    if (rs.recordCount() > 0) {
        rs.moveFirst();
        return true;
    }
    return false;
}

void WorkOrderStore::deleteAll()
{
    auto all = dbData->openRecordset(QStringLiteral("工程申请"), engine::RecordsetType::Table);
    while (!all->eof()) {
        all->deleteRecord();
        all->moveNext();
    }
    rGongDan->requery();
}

} // namespace subscribers
