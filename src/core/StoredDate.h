#pragma once

#include <QDate>
#include <QDateTime>
#include <QVariant>

// The day a stored date value stands for: a date-and-time gives its date; Null gives an invalid date.
inline QDate storedDate(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QDate();
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
}
