#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>

namespace engine {
class Database;
}

// This month's charge records, day by day: what the charge-record browser lists and deletes. Dates reach the SQL
// only as bound values.
namespace ChargeRecords {

struct Entry
{
    QString key; // "Month" for the whole month, empty for a day
    QString text; // "本月收费记录" or e.g. "5月3日"
    QDate from; // first day covered
    QDate to; // first day no longer covered; null for the month entry (open towards later dates)
};

// A condition on 收费资料 with its bound values.
struct Filter
{
    QString where; // "(收费日期 >= ? ...)"
    QVariantList params;
};

// The month entry followed by one entry per day from the 1st of today's month up to today.
QList<Entry> MonthEntries(const QDate &today);
Filter FilterOf(const Entry &entry);
// "SELECT * FROM 收费资料 WHERE " + the filter.
QString SelectSql(const Filter &filter);

// Deletes the rows of the filter; returns how many went. Charges only: no subscriber record changes.
int DeleteRows(engine::Database &db, const Filter &filter);
// Deletes every charge record of any date.
int DeleteAll(engine::Database &db);

} // namespace ChargeRecords
