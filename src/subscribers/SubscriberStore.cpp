#include "SubscriberStore.h"

#include "KeyText.h"
#include "core/Globals.h"
#include "core/Seams.h"
#include "core/modGlobe.h"

namespace subscribers {

namespace {
const QString kTable = QStringLiteral("用户资料");
const QString kNumber = QStringLiteral("编号");
const QString kName = QStringLiteral("名称");
const QString kBalance = QStringLiteral("当前余额");

QString numberOf(const FieldValues &values)
{
    for (const auto &[field, value] : values)
        if (field.compare(kNumber, Qt::CaseInsensitive) == 0)
            return value.toString();
    return QString();
}

// The number is stored without the blanks around it, so that "0005 " never stands beside "0005".
FieldValues withCleanNumber(FieldValues values)
{
    for (auto &[field, value] : values)
        if (field.compare(kNumber, Qt::CaseInsensitive) == 0 && !value.isNull())
            value = KeyText::clean(value.toString());
    return values;
}
} // namespace

QStringList FieldsPaymentsChange()
{
    return { QStringLiteral("当前余额"), QStringLiteral("优惠金额"), QStringLiteral("终止日期"),
        QStringLiteral("滞纳金") };
}

SubscriberStore::SubscriberStore(std::shared_ptr<engine::Database> db) : m_db(std::move(db)) { }

std::shared_ptr<engine::Recordset> SubscriberStore::openSubscribers() const
{
    // Stored order spelled out: left to itself the file may walk the rows along a covering index (by name).
    auto rs
        = m_db->openRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(engine::quoteIdentifier(kTable)),
            engine::RecordsetType::Dynaset);
    // The form writes back the row it shows: only while the file still holds it as shown.
    rs->setRowCheck(engine::RowCheck::SinceRead);
    return rs;
}

bool SubscriberStore::numberExists(const QString &number) const
{
    return KeyText::taken(*m_db, kTable, kNumber, number);
}

qint64 SubscriberStore::currentSerial() const
{
    const QVariant v = m_db->scalar(QStringLiteral("SELECT liushuihao FROM System"));
    return v.isNull() ? 0 : v.toLongLong();
}

qint64 SubscriberStore::raiseSerial()
{
    qint64 serial = 0;
    {
        engine::Transaction t(*m_db);
        serial = bumpSerial();
        t.commit();
    }
    refreshStandingSystem();
    return serial;
}

qint64 SubscriberStore::bumpSerial()
{
    m_db->execute(QStringLiteral("UPDATE System SET liushuihao = COALESCE(liushuihao, 0) + 1"));
    return m_db->scalar(QStringLiteral("SELECT liushuihao FROM System")).toLongLong();
}

// The standing System recordset may hold the row as it was read earlier; let it read the new serial.
void SubscriberStore::refreshStandingSystem() const
{
    try {
        if (rSystem && rSystem->isOpen() && rSystem->editMode() == engine::dbEditNone) {
            rSystem->requery();
            if (!(rSystem->bof() && rSystem->eof()))
                rSystem->moveFirst();
        }
    } catch (const std::exception &) {
        // The next reader of rSystem moves to its row again; nothing is lost here.
    }
}

SubscriberStore::SaveResult SubscriberStore::saveNew(
    engine::Recordset &rs, const FieldValues &typed, const Money &balance)
{
    const FieldValues values = withCleanNumber(typed);
    const QString number = numberOf(values);
    for (int run = 0;; ++run) {
        try {
            // A failed write may have dropped the pending row: start it again with the same values.
            if (rs.editMode() != engine::dbEditAdd)
                rs.addNew();
            rs.setValue(kBalance, balance.toVariant());
            if (numberExists(number)) {
                Seams::MsgBox(QStringLiteral("用户编号重复！"), Seams::OkOnly, Seams::Information);
                return SaveResult::Duplicate;
            }
            for (const auto &[field, value] : values)
                rs.setValue(field, value);
            if (beforeWrite)
                beforeWrite();
            // The serial and the row are one unit: a row that is not written uses up no serial.
            {
                engine::Transaction t(*m_db);
                bumpSerial();
                rs.update();
                t.commit();
            }
            refreshStandingSystem();
            rs.setBookmark(rs.lastModified());
            return SaveResult::Saved;
        } catch (const engine::EngineError &e) {
            if (e.number() != engine::ErrDuplicateKey || run > 0)
                throw;
            Seams::MsgBox(QStringLiteral("重复的编号或编号!"), Seams::OkOnly, Seams::Critical);
        }
    }
}

SubscriberStore::SaveResult SubscriberStore::saveEdit(engine::Recordset &rs, const FieldValues &typed)
{
    const FieldValues values = withCleanNumber(typed);
    // The number the row holds in the file, not the one typed over it.
    if (rs.editMode() != engine::dbEditNone)
        rs.cancelUpdate();
    const QString stored = rs.value(kNumber).toString();
    const QString number = numberOf(values);
    const bool renumbered = number != stored;
    try {
        if (renumbered && KeyText::taken(*m_db, kTable, kNumber, number, stored)) {
            rs.edit();
            Seams::MsgBox(QStringLiteral("用户编号重复！"), Seams::OkOnly, Seams::Information);
            return SaveResult::Duplicate;
        }
        // The work orders and charge records follow their subscriber to the new number, in the same unit.
        engine::Transaction t(*m_db);
        rs.edit();
        for (const auto &[field, value] : values)
            rs.setValue(field, value);
        rs.update();
        if (renumbered)
            for (const QString &table : { QStringLiteral("工程申请"), QStringLiteral("收费资料") })
                m_db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                                  .arg(engine::quoteIdentifier(table), engine::quoteIdentifier(kNumber)),
                    { number, stored });
        t.commit();
        return SaveResult::Saved;
    } catch (...) {
        // Another workstation changed or deleted the row since it was shown: the recordset holds it as it is now,
        // and nothing typed over the old values may be written over the new ones.
        if (modGlobe::RowChangedElsewhere())
            throw;
        // The file is as it was; the edit stays pending so that it can be corrected or abandoned.
        try {
            if (rs.editMode() == engine::dbEditNone) {
                rs.edit();
                for (const auto &[field, value] : values)
                    rs.setValue(field, value);
            }
        } catch (const std::exception &) {
        }
        throw;
    }
}

void SubscriberStore::deleteCurrent(engine::Recordset &rs)
{
    const QString number = rs.value(kNumber).toString();
    try {
        engine::Transaction t(*m_db);
        m_db->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                          .arg(engine::quoteIdentifier(QStringLiteral("工程申请")), engine::quoteIdentifier(kNumber)),
            { number });
        m_db->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                          .arg(engine::quoteIdentifier(QStringLiteral("收费资料")), engine::quoteIdentifier(kNumber)),
            { number });
        rs.deleteRecord();
        t.commit();
    } catch (...) {
        // Changed or deleted elsewhere since it was shown: nothing deleted, the recordset holds the row as it is now.
        if (modGlobe::RowChangedElsewhere())
            throw;
        // The file is as it was; let the cursor see it so again, on the same subscriber.
        try {
            rs.requery();
            findFirst(rs, kNumber, number);
        } catch (const std::exception &) {
        }
        throw;
    }
    if (rs.recordCount() > 0) {
        // The cursor now stands where the deleted row was: on the row after it, or past the end.
        if (rs.eof()) {
            rs.moveFirst();
        } else {
            rs.moveNext();
            if (rs.eof())
                rs.moveFirst();
        }
    } else {
        rs.requery();
    }
}

bool SubscriberStore::findFirst(engine::Recordset &rs, const QString &field, const QString &value) const
{
    if (rs.bof() && rs.eof())
        return false;
    QByteArray mark;
    if (!rs.bof() && !rs.eof())
        mark = rs.bookmark();
    rs.findFirst(field, value);
    if (!rs.noMatch())
        return true;
    if (!mark.isEmpty())
        rs.setBookmark(mark);
    return false;
}

bool SubscriberStore::findByNumber(engine::Recordset &rs, const QString &number) const
{
    // The number as typed, as the file compares it; else the number as a row holds it, typed in any form that reads
    // as it.
    const QString typed = KeyText::clean(number);
    if (typed.isEmpty())
        return false;
    if (findFirst(rs, kNumber, typed))
        return true;
    const QString stored = KeyText::stored(*m_db, kTable, kNumber, number);
    if (stored.isNull() || stored == typed)
        return false;
    return findFirst(rs, kNumber, stored);
}

bool SubscriberStore::findByName(engine::Recordset &rs, const QString &name) const
{
    return findFirst(rs, kName, name);
}

} // namespace subscribers
