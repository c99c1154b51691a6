#include "DateBox.h"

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
    QDate d;
    if (value.isValid() && !value.isNull())
        d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    setDate(d.isValid() ? d : nullDate());
}
