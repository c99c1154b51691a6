#include "Money.h"

#include <QLocale>
#include <cmath>

namespace {

int64_t pow10(int n)
{
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

int64_t checked(__int128 units)
{
    if (units > INT64_MAX || units < -INT64_MAX)
        throw MoneyOverflow();
    return static_cast<int64_t>(units);
}

// Divides with the given rounding of the remainder.
int64_t divRound(__int128 num, int64_t den, Money::Rounding mode)
{
    const bool neg = num < 0;
    __int128 a = neg ? -num : num;
    __int128 q = a / den;
    const __int128 r = a % den;
    if (r * 2 > den || (r * 2 == den && (mode == Money::Rounding::HalfAwayFromZero || (q % 2) == 1)))
        ++q;
    return checked(neg ? -q : q);
}

} // namespace

MoneyOverflow::MoneyOverflow() : engine::EngineError(6, QStringLiteral("溢出：金额超出了可以计算的范围。")) { }

Money Money::fromInt(int64_t yuan)
{
    return fromUnits(checked(static_cast<__int128>(yuan) * Scale));
}

Money Money::operator+(Money o) const
{
    return fromUnits(checked(static_cast<__int128>(m_units) + o.m_units));
}

Money Money::operator-(Money o) const
{
    return fromUnits(checked(static_cast<__int128>(m_units) - o.m_units));
}

Money Money::operator-() const
{
    return fromUnits(checked(-static_cast<__int128>(m_units)));
}

Money Money::operator*(int64_t n) const
{
    return fromUnits(checked(static_cast<__int128>(m_units) * n));
}

// The double's exact binary value rounded to millionths (a tie away from zero, though no tie there can change the
// result), then to ten-thousandths from the fifth decimal, half away from zero: the value the shortest six-decimal
// text of the double reads as, without making the text.
Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        return Money();
    // Beyond about 9.2e14 no count of ten-thousandths holds the value.
    if (std::fabs(value) >= 9.2e14)
        throw MoneyOverflow();
    int exponent = 0;
    // magnitude = mantissa * 2^(exponent - 53), mantissa a whole number below 2^53
    const double fraction = std::frexp(std::fabs(value), &exponent);
    const auto mantissa = static_cast<int64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent; // the value is mantissa * 10^6 / 2^shift millionths
    const __int128 scaled = static_cast<__int128>(mantissa) * 1000000;
    __int128 millionths;
    if (shift <= 0) {
        millionths = scaled << -shift; // a whole number below 9.2e14: no more than 50 bits
    } else if (shift >= 120) {
        millionths = 0; // below 2^-67: nowhere near half a millionth
    } else {
        const __int128 one = static_cast<__int128>(1) << shift;
        millionths = scaled >> shift;
        if ((scaled & (one - 1)) >= (one >> 1))
            ++millionths;
    }
    const int64_t units = static_cast<int64_t>((millionths + 50) / 100);
    return fromUnits(value < 0 ? -units : units);
}

Money Money::fromString(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    t.replace(QChar(0x3002), QLatin1Char('.'));
    if (ok)
        *ok = false;
    if (t.isEmpty())
        return Money();
    bool neg = false;
    int i = 0;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    __int128 whole = 0;
    __int128 frac = 0;
    int fracDigits = 0;
    bool point = false;
    bool digits = false;
    int extraDigit = -1; // the fifth decimal decides the rounding
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == QLatin1Char('.')) {
            if (point)
                return Money();
            point = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9')
            return Money();
        digits = true;
        const int d = c.unicode() - '0';
        if (!point) {
            whole = whole * 10 + d;
            if (whole > (__int128)1 << 100)
                return Money();
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (extraDigit < 0) {
            extraDigit = d;
        }
    }
    if (!digits)
        return Money();
    frac *= pow10(4 - fracDigits);
    __int128 units = whole * Scale + frac;
    // Half away from zero at the fifth decimal, on the magnitude.
    if (extraDigit >= 5)
        ++units;
    if (units > INT64_MAX)
        return Money();
    if (ok)
        *ok = true;
    return fromUnits(static_cast<int64_t>(neg ? -units : units));
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return fromInt(value.toLongLong());
    default:
        return fromString(value.toString());
    }
}

double Money::toDouble() const
{
    return static_cast<double>(m_units) / Scale;
}

Money Money::rounded(int decimals, Rounding mode) const
{
    if (decimals >= 4)
        return *this;
    const int64_t step = pow10(4 - decimals);
    return fromUnits(checked(static_cast<__int128>(divRound(m_units, step, mode)) * step));
}

QString Money::toString(int decimals) const
{
    const Money r = rounded(decimals);
    const int64_t a = r.m_units < 0 ? -r.m_units : r.m_units;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        const int64_t frac = (a % Scale) / pow10(4 - std::min(decimals, 4));
        s += QLatin1Char('.') + QString::number(frac).rightJustified(std::min(decimals, 4), QLatin1Char('0'));
        for (int i = 4; i < decimals; ++i)
            s += QLatin1Char('0');
    }
    return r.m_units < 0 ? QLatin1Char('-') + s : s;
}

QString Money::toPlainString() const
{
    QString s = toString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s;
}

Money Money::times(Money factor) const
{
    return fromUnits(divRound(static_cast<__int128>(m_units) * factor.m_units, Scale, Rounding::HalfAwayFromZero));
}
