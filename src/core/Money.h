#pragma once

#include "engine/EngineError.h"

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>

// An amount that a 64-bit count of ten-thousandths cannot hold (about 922 trillion yuan): raised rather than wrapped.
class MoneyOverflow : public engine::EngineError
{
public:
    MoneyOverflow();
};

// Exact amounts: a whole number of ten-thousandths of a yuan. Every sum, product and rounding of money goes
// through this type; a double appears only at the edge where the data file stores one.
class Money
{
public:
    static constexpr int64_t Scale = 10000;
    enum class Rounding { HalfAwayFromZero, HalfEven };

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { Money m; m.m_units = units; return m; }
    // Arithmetic beyond the range raises MoneyOverflow, from here on down.
    static Money fromInt(int64_t yuan);
    // Rounds half away from zero to the fourth decimal (a double such as 0.1 is taken as the decimal it prints as).
    static Money fromDouble(double value);
    // Accepts an optional sign, digits and one decimal point; "。" counts as the point. ok is false otherwise,
    // and also for a number beyond the range (the value is then 0, never a wrapped figure).
    static Money fromString(const QString &text, bool *ok = nullptr);
    // Null and anything unreadable give 0.
    static Money fromVariant(const QVariant &value);

    int64_t units() const { return m_units; }
    double toDouble() const;
    QVariant toVariant() const { return toDouble(); }
    // Fixed decimals, half away from zero: toString(2) of 12.345 is "12.35".
    QString toString(int decimals = 2) const;
    // The shortest text that shows the exact value: 12.5 -> "12.5", 30 -> "30".
    QString toPlainString() const;

    Money rounded(int decimals, Rounding mode = Rounding::HalfAwayFromZero) const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money operator-() const;
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    Money operator*(int64_t n) const;
    // Product with an exact decimal factor (months such as 1.5), rounded half away from zero to 4 decimals.
    Money times(Money factor) const;
    auto operator<=>(const Money &) const = default;
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }

private:
    int64_t m_units = 0;
};
