#include "DateBox.h"

#include "core/StoredDate.h"

DateBox::DateBox(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setMinimumDate(nullDate());
    setSpecialValueText(QStringLiteral(" "));
    setDate(nullDate());
}

QDate DateBox::nullDate()
{
    return QDate(1753, 1, 1);
}

bool DateBox::isNull() const
{
    return date() == nullDate();
}

QVariant DateBox::value() const
{
    return isNull() ? QVariant() : QVariant(date());
}

void DateBox::setValue(const QVariant &value)
{
    const QDate d = storedDate(value);
    setDate(d.isValid() ? d : nullDate());
}
