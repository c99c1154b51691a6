#include "ChargeStatistics.h"

#include "engine/Database.h"
#include "engine/Recordset.h"

namespace ChargeStatistics {

namespace {

QDateTime toMinute(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute(), 0));
}

QDateTime endOfDay(const QDate &d)
{
    return QDateTime(d, QTime(23, 59, 59));
}

QVariantList row(const QString &who, const QString &period, const Totals &t, const QString &note)
{
    return { who, period, t.count, t.paid.toString(2), t.discount.toString(2), note };
}

} // namespace

Period PresetPeriod(Preset preset, const QDate &today, const Period &current)
{
    const int y = today.year();
    switch (preset) {
    case ThisMonth: {
        const QDate first(y, today.month(), 1);
        return { QDateTime(first, QTime(0, 0)), endOfDay(first.addMonths(1).addDays(-1)) };
    }
    case ThisQuarter: {
        const int firstMonth = (today.month() - 1) / 3 * 3 + 1;
        const QDate first(y, firstMonth, 1);
        return { QDateTime(first, QTime(0, 0)), endOfDay(first.addMonths(3).addDays(-1)) };
    }
    case ThisYear:
        return { QDateTime(QDate(y, 1, 1), QTime(0, 0)), endOfDay(QDate(y, 12, 31)) };
    case Custom:
        break;
    }
    return current;
}

bool IsAllOperators(const QString &operatorText)
{
    return operatorText.isEmpty() || operatorText == AllOperators;
}

Query PeriodQuery(const Period &period, const QString &operatorText)
{
    // Both ends to the minute; datetime() makes a date-only row the midnight of its day, so a row of the start
    // day counts and the end day is covered up to its last minute.
    Query q { QStringLiteral("SELECT * FROM 收费资料 WHERE datetime(收费日期) BETWEEN ? AND ?"),
        { toMinute(period.start), toMinute(period.end) } };
    if (!IsAllOperators(operatorText)) {
        q.sql += QStringLiteral(" AND 操作员 = ?");
        q.params << operatorText;
    }
    return q;
}

QStringList OperatorNames(engine::Database &db)
{
    QStringList out;
    auto rs = db.openRecordset(QStringLiteral("SysUser"), engine::RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(QStringLiteral("Name"));
        if (!v.isNull())
            out << v.toString();
    }
    return out;
}

Totals Sum(engine::Database &db, const Period &period, const QString &operatorName)
{
    const Query q = PeriodQuery(period, operatorName);
    Totals t;
    auto rs = db.openRecordset(q.sql, engine::RecordsetType::Snapshot, q.params);
    for (; !rs->eof(); rs->moveNext()) {
        ++t.count;
        t.paid += Money::fromVariant(rs->value(QStringLiteral("实缴合计")));
        t.discount += Money::fromVariant(rs->value(QStringLiteral("优惠金额")));
    }
    return t;
}

QString PeriodText(const Period &period)
{
    const QString f = QStringLiteral("yy年MM月dd日");
    return period.start.toString(f) + QStringLiteral("至") + period.end.toString(f);
}

QStringList Headers()
{
    return { QStringLiteral("操作员"), QStringLiteral("  起  始  时  间 "), QStringLiteral("记录数量"),
        QStringLiteral("实 缴 合 计"), QStringLiteral("优 惠 金 额"), QStringLiteral("说    明") };
}

Table Build(engine::Database &db, const Period &period, const QString &operatorText, const QStringList &operators)
{
    Table table;
    for (const QString &h : Headers())
        table.headers << h;
    const QString p = PeriodText(period);
    if (!IsAllOperators(operatorText)) {
        const Totals t = Sum(db, period, operatorText);
        if (t.count == 0) {
            table.empty = true;
            return table;
        }
        table.cells << row(operatorText, p, t, QStringLiteral("按操作员统计收费记录"));
        return table;
    }
    for (const QString &name : operators)
        table.cells << row(name, p, Sum(db, period, name), QStringLiteral("操作员收费记录"));
    // Every charge of the period, also those of operators since deleted or stored without one.
    table.cells << row(AllOperators, p, Sum(db, period, AllOperators), QStringLiteral("所有操作员收费记录"));
    return table;
}

} // namespace ChargeStatistics
