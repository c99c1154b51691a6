#include "AmountRule.h"

#include <algorithm>

namespace {

const QChar kChineseStop(0x3002);
const QChar kFullWidthStop(0xFF0E);
const QChar kFullWidthMinus(0xFF0D);
const QChar kFullWidthZero(0xFF10);
const QChar kFullWidthNine(0xFF19);

// How far beyond its limit a value may go while it is still being typed.
constexpr int64_t kHoldFactor = 1000;

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

QChar AmountRule::readChar(QChar c)
{
    if (c == kChineseStop || c == kFullWidthStop)
        return QLatin1Char('.');
    if (c == kFullWidthMinus)
        return QLatin1Char('-');
    if (c >= kFullWidthZero && c <= kFullWidthNine)
        return QChar(u'0' + (c.unicode() - kFullWidthZero.unicode()));
    return c;
}

AmountRule::AmountRule(bool sign, Money limit, const QString &limitMessage, const QString &signMessage, int decimals,
    const QString &decimalsMessage)
    : m_sign(sign), m_limit(limit), m_limitMessage(limitMessage), m_signMessage(signMessage), m_decimals(decimals),
      m_decimalsMessage(decimalsMessage)
{
}

AmountRule AmountRule::amount(bool signAllowed, const QString &name)
{
    const Money limit = Money::fromUnits(99999999900);
    return AmountRule(signAllowed, limit, name + QStringLiteral("不能超过 ") + limit.toString(2) + QStringLiteral("！"),
        name + QStringLiteral("不能为负数！"), 2, name + QStringLiteral("最多只能有两位小数！"));
}

AmountRule AmountRule::months()
{
    return AmountRule(false, Money::fromInt(MaxMonths),
        QStringLiteral("交费月数不能超过 ") + QString::number(MaxMonths) + QStringLiteral(" 个月！"),
        QStringLiteral("交费月数不能为负数！"), -1, QString());
}

QString AmountRule::messageFor(Check check) const
{
    switch (check) {
    case Check::Beyond:
        return m_limitMessage;
    case Check::Refused:
        return m_signMessage;
    case Check::TooPrecise:
        return m_decimalsMessage;
    case Check::Clean:
        break;
    }
    return QString();
}

bool AmountRule::withinLimit(Money value) const
{
    return value <= m_limit && -value <= m_limit;
}

AmountRule::Reading AmountRule::read(const QString &text, int cursor) const
{
    Reading r;
    QString out;
    int newCursor = cursor;
    bool point = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = readChar(text.at(i));
        bool keep = false;
        if (isDigit(c)) {
            keep = true;
        } else if (c == QLatin1Char('.') && !point) {
            keep = point = true;
        } else if (c == QLatin1Char('-')) {
            if (!m_sign) {
                r.check = Check::Refused;
                return r;
            }
            keep = out.isEmpty();
        }
        if (keep)
            out += c;
        else if (i < cursor)
            --newCursor;
    }
    const int start = out.startsWith(QLatin1Char('-')) ? 1 : 0;
    const int pointAt = out.indexOf(QLatin1Char('.'));
    r.tooPrecise = m_decimals >= 0 && pointAt >= 0 && out.size() - pointAt - 1 > m_decimals;
    // The value's size is judged on its digits, so no text of any length can wrap a number on the way.
    QString whole = out.mid(start, pointAt < 0 ? -1 : pointAt - start);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    r.text = out;
    r.cursor = std::clamp(newCursor, 0, int(out.size()));
    if (whole.size() > 12) {
        r.check = Check::Beyond;
        return r;
    }
    bool ok = false;
    const Money value = Money::fromString(out.mid(start), &ok);
    if (ok && !withinLimit(value)) {
        r.check = Check::Beyond;
        r.holdable = value <= m_limit * kHoldFactor;
        return r;
    }
    if (r.tooPrecise)
        r.check = Check::TooPrecise;
    return r;
}

AmountRule::Check AmountRule::clean(QString &text, int *cursor) const
{
    const Reading r = read(text, cursor ? *cursor : 0);
    if (r.check != Check::Clean)
        return r.check;
    text = r.text;
    if (cursor)
        *cursor = r.cursor;
    return Check::Clean;
}
