#include "SubscriberNumbering.h"

namespace SubscriberNumbering {

QString dateStem(const QDate &day)
{
    return day.toString(QStringLiteral("yyMMdd"));
}

QString formatNumber(bool useDate, const QString &stem, qint64 serial)
{
    QString digits = QString::number(serial < 0 ? -serial : serial).rightJustified(6, QLatin1Char('0'));
    if (serial < 0)
        digits.prepend(QLatin1Char('-'));
    return QStringLiteral("Y") + (useDate ? stem : QString()) + digits;
}

QDate defaultEndDate(bool started, const QDate &today, int calcDate)
{
    if (!started)
        return QDate(today.year(), 12, 31);
    const QDate firstOfMonth(today.year(), today.month(), 1);
    if (today.day() > calcDate)
        return firstOfMonth.addMonths(1).addDays(-1);
    return firstOfMonth.addDays(-1);
}

int monthsLeft(const QDate &endDate, const QDate &today)
{
    return 12 * (endDate.year() - today.year()) + (endDate.month() - today.month());
}

Money leadingAmount(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        ++i;
    bool point = false;
    int digits = 0;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit() && c.unicode() < 128) {
            ++digits;
        } else if ((c == QLatin1Char('.') || c == QChar(0x3002)) && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return Money();
    bool ok = false;
    const Money m = Money::fromString(t.left(i), &ok);
    return ok ? m : Money();
}

Money openingBalance(const Money &rent, const QDate &endDate, const QDate &today)
{
    return rent * monthsLeft(endDate, today);
}

} // namespace SubscriberNumbering
