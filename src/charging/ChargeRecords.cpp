#include "ChargeRecords.h"

#include "engine/Database.h"
#include "engine/Recordset.h"

namespace ChargeRecords {

QList<Entry> MonthEntries(const QDate &today)
{
    QList<Entry> out;
    const QDate first(today.year(), today.month(), 1);
    out.append({ QStringLiteral("Month"), QStringLiteral("本月收费记录"), first, QDate() });
    for (int day = 1; day <= today.day(); ++day) {
        const QDate d(today.year(), today.month(), day);
        out.append({ QString(), QStringLiteral("%1月%2日").arg(d.month()).arg(d.day()), d, d.addDays(1) });
    }
    return out;
}

Filter FilterOf(const Entry &entry)
{
    if (!entry.to.isValid())
        return { QStringLiteral("(收费日期 >= ?)"), { entry.from } };
    // A day holds its date-only rows and any row stamped with a time of that day.
    return { QStringLiteral("(收费日期 >= ? AND 收费日期 < ?)"), { entry.from, entry.to } };
}

QString SelectSql(const Filter &filter)
{
    return QStringLiteral("SELECT * FROM 收费资料 WHERE ") + filter.where;
}

int DeleteRows(engine::Database &db, const Filter &filter)
{
    return db.execute(QStringLiteral("DELETE FROM 收费资料 WHERE ") + filter.where, filter.params);
}

int DeleteAll(engine::Database &db)
{
    return db.execute(QStringLiteral("DELETE FROM 收费资料"));
}

} // namespace ChargeRecords
