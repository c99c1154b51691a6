#include "BoxValue.h"

Money boxValue(const QString &text)
{
    QString number;
    bool point = false;
    bool signAllowed = true;
    for (const QChar c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        if (signAllowed && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            number += c;
            signAllowed = false;
            continue;
        }
        signAllowed = false;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += c;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
            number += c;
        } else {
            break;
        }
    }
    bool ok = false;
    const Money m = Money::fromString(number, &ok);
    return ok ? m : Money();
}
