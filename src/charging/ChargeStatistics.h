#pragma once

#include "core/Money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace engine {
class Database;
}

// Charge records of a period, for all operators or one, and their counts and sums per operator.
namespace ChargeStatistics {

inline const QString AllOperators = QStringLiteral("所有操作员");

enum Preset { Custom = 0, ThisMonth = 1, ThisQuarter = 2, ThisYear = 3 };

struct Period
{
    QDateTime start;
    QDateTime end;
};

// The period a preset gives on the day today; Custom gives current unchanged.
Period PresetPeriod(Preset preset, const QDate &today, const Period &current);

// The operator text as the dialog holds it: empty or "所有操作员" is every operator.
bool IsAllOperators(const QString &operatorText);

struct Query
{
    QString sql;
    QVariantList params;
};
// Every row of 收费资料 whose 收费日期 lies between start and end, both to the minute and both included; with
// one operator's name, only that operator's rows.
Query PeriodQuery(const Period &period, const QString &operatorText);

// The non-empty Name values of SysUser in table order.
QStringList OperatorNames(engine::Database &db);

struct Totals
{
    int count = 0;
    Money paid; // 实缴合计
    Money discount; // 优惠金额
};
// Rows without an amount count with 0.
Totals Sum(engine::Database &db, const Period &period, const QString &operatorName);

// "yy年MM月dd日至yy年MM月dd日"
QString PeriodText(const Period &period);
QStringList Headers();

struct Table
{
    QVariantList headers;
    QVariantList cells; // row by row, six per row
    bool empty = false; // one operator without charges: nothing to show
};
// For every operator (operators in list order, then the total row) or one operator.
Table Build(engine::Database &db, const Period &period, const QString &operatorText, const QStringList &operators);

} // namespace ChargeStatistics
