#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>

// Subscriber numbers and the figures a new subscriber starts with. Pure functions of their arguments, so the
// form and the tests agree on every rule without a data file.
namespace SubscriberNumbering {

// "YYMMDD" of the day the subscriber form was loaded; the middle part of dated numbers.
QString dateStem(const QDate &day);

// "Y", the date stem when useDate is set, then the serial with at least six digits.
QString formatNumber(bool useDate, const QString &stem, qint64 serial);

// Default paid-until date of a new subscriber. Started system: the end of this month when today's day is past
// calcDate (the joining month is free), else the end of last month. Initial entry: 31 December of this year.
QDate defaultEndDate(bool started, const QDate &today, int calcDate);

// Whole months from this month to the month of endDate; negative when endDate lies in an earlier month.
int monthsLeft(const QDate &endDate, const QDate &today);

// Leading number of a typed amount, as the counter staff's boxes read it: "12.5.3" -> 12.5, "" -> 0, "abc" -> 0.
Money leadingAmount(const QString &text);

// Balance a new subscriber starts with: rent for each month left (negative months make a debt).
Money openingBalance(const Money &rent, const QDate &endDate, const QDate &today);

} // namespace SubscriberNumbering
