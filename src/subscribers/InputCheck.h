#pragma once

#include "core/AmountRule.h"

#include <QDate>
#include <QList>
#include <QString>
#include <utility>

namespace engine {
class Database;
class Recordset;
}

// Checks of what an operator typed into a record form, before anything is computed or stored. Each returns the
// Chinese message that names the box at fault, or an empty text when the value is acceptable.
namespace InputCheck {

// A text longer than its field's definition (size 0: no limit).
QString tooLong(const QString &label, const QString &text, int size);
// Characters the Text field of rs holds; 0 without a recordset, for other fields and for fields without a size.
int textSize(const engine::Recordset *rs, const QString &field);
// The most characters a value copied to every one of fields (table, field) may have: the narrowest of those Text
// fields that the file has and that have a size; 0 when none has one.
int textLimit(const engine::Database &db, const QList<std::pair<QString, QString>> &fields);

// An amount box: empty, or one number within the limit of the box's rule ("." and letters are refused).
QString notAnAmount(const QString &label, const QString &text, const AmountRule &rule);

// Dates a subscriber's record may hold: the years 1990 to 2099.
QString unreasonableDate(const QString &label, const QDate &date);

// The paid-until date may lie at the end of the month before billing starts (that month still owed), never
// earlier; for a start still to come, at the end of the month before today's.
QString endBeforeStart(
    const QString &endLabel, const QDate &end, const QString &startLabel, const QDate &start, const QDate &today);

} // namespace InputCheck
