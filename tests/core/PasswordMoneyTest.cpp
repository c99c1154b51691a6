/*
 * Pins the stored-password check and the fixed-point money arithmetic to worked values. Money
 * counts ten-thousandths in a 64-bit integer, so 12.5 is 125000 units, and the cases follow such
 * counts from input through rounding to text. The conversion from double is compared with a second
 * path through six-decimal text over a large set of values. Results that do not fit the count must
 * throw MoneyOverflow, while text that cannot be read gives zero and sets ok to false.
 */
#include "core/Money.h"
#include "core/Password.h"

#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>
#include <vector>

namespace {

// A stored value may be a salted hash or older plain text, and in both letter case counts. A null
// or empty stored value matches nothing, not even an empty entry, so a blank field never passes
// for a missing password.
TEST(PasswordTest, CheckTable)
{
    const QString hashed = hashPassword("579");
    ASSERT_TRUE(isHashedPassword(hashed));
    EXPECT_NE(hashed, hashPassword("579")) << "salted";
    EXPECT_LE(hashed.size(), 255);
    struct Case { QVariant stored; QString typed; bool match; };
    const Case cases[] = {
        {hashed, "579", true},
        {hashed, "578", false},
        {hashed, "", false},
        {hashPassword("Abc"), "abc", false},
        {QString("Abc"), "Abc", true}, // older plain value
        {QString("Abc"), "abc", false},
        {QString("Abc"), "Abc ", false},
        {QVariant(), "", false},
        {QVariant(), "x", false},
        {QString(""), "", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(checkPassword(c.stored, c.typed), c.match)
            << c.stored.toString().left(12).toStdString() << " / " << c.typed.toStdString();
}

TEST(MoneyTest, ParsingRoundingAndText)
{
    bool ok = false;
    EXPECT_EQ(Money::fromString("12.5", &ok).units(), 125000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Money::fromString("12。5", &ok).units(), 125000);
    // Half a unit rounds away from zero, giving -1 and not 0.
    EXPECT_EQ(Money::fromString("-0.00005", &ok).units(), -1);
    // The result is zero for unreadable text as well, so only ok tells it from a real zero amount.
    EXPECT_EQ(Money::fromString("1.2.3", &ok).units(), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Money::fromString("", &ok).units(), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Money::fromDouble(0.1).units(), 1000);
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).units(), 3000);
    EXPECT_EQ(Money::fromVariant(QVariant()).units(), 0);
    EXPECT_EQ(Money::fromVariant(QVariant(30)).units(), 300000);

    // 2.25 lies exactly between 2.2 and 2.3; the default rule moves away from zero, so the
    // negative amount becomes -2.3.
    EXPECT_EQ(Money::fromString("2.25").rounded(1).toString(1), "2.3");
    EXPECT_EQ(Money::fromString("-2.25").rounded(1).toString(1), "-2.3");
    // HalfEven picks the even neighbour on a tie: 2.25 goes down to 2.2, but 2.35 goes up to 2.4.
    EXPECT_EQ(Money::fromString("2.25").rounded(1, Money::Rounding::HalfEven).toString(1), "2.2");
    EXPECT_EQ(Money::fromString("2.35").rounded(1, Money::Rounding::HalfEven).toString(1), "2.4");
    EXPECT_EQ(Money::fromString("2.5").rounded(0, Money::Rounding::HalfEven).toString(0), "2");
    EXPECT_EQ(Money::fromString("12.345").toString(2), "12.35");
    EXPECT_EQ(Money::fromString("30").toPlainString(), "30");
    EXPECT_EQ(Money::fromString("12.50").toPlainString(), "12.5");
    EXPECT_EQ(Money::fromString("50").times(Money::fromString("1.5")).toPlainString(), "75");

    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money::fromDouble(0.1);
    // Ten times 1000 units is exactly 10000, whereas adding 0.1 ten times as a double falls just
    // short of 1.
    EXPECT_EQ(sum, Money::fromInt(1));
}

} // namespace

namespace {

// What an amount read as a double has always been: its six-decimal text, read back.
Money viaText(double value)
{
    // Two roundings happen here, first to six decimals and then to four. 4.96e-5 becomes
    // "0.000050" and then 1 unit, although rounding it straight to four decimals would give 0.
    return Money::fromString(QString::number(value, 'f', 6));
}

TEST(MoneyTest, ADoubleIsTakenAsItsSixDecimalTextReadsAtEveryEdge)
{
    std::vector<double> values = { 0.0, -0.0, 0.1, 0.2, 0.1 + 0.2, 0.3, 2.675, 1.005, 1e-5, 5e-5, 4.9e-5, 4.99999e-5,
        5.00001e-5, 4.95e-5, 0.00005, 0.000049999999, 0.00004950000001, 0.0000495, 12.35, 0.35, 87.65, 30, 79, 1e-7,
        5e-7, 4.999999e-7, 1e-300, 5e-324, 0.0078125, 0.0000495, 0.0001495, 0.12345, 0.12355, 0.99995, 0.999949,
        0.9999950, 1234567.89, 9.1e14, 9.19999e14, 8.99999999999999e14, 123456789012.34567, 4503599627370495.5 / 8192,
        1.0 / 3, 2.0 / 3, 1e10 / 3, 0.015625, 0.5, 1.5, 2.5, 1e-4, 1.23456789, 100.000049, 100.00005 };
    // Every tie of the sixth and fifth decimals near the round figures the register holds.
    for (int i = 0; i < 4000; ++i) {
        // Steps of 0.00005 are half a unit, so every odd i is a tie at the fourth decimal.
        values.push_back(i / 20000.0);
        values.push_back(i / 200000.0 + 0.000005);
        values.push_back(i * 0.0125 + 1e-6 * (i % 7));
        values.push_back(std::ldexp(double(i + 1), -(i % 60)));
        values.push_back(std::ldexp(double(i * 7919 + 1), 30 - (i % 45)));
    }
    // A fixed walk over doubles of every size below the limit.
    uint64_t bits = 0x9E3779B97F4A7C15ull;
    for (int i = 0; i < 20000; ++i) {
        // The shifts are an xorshift generator: from a fixed nonzero start it gives the same
        // values on each run and never reaches zero.
        bits ^= bits << 13;
        bits ^= bits >> 7;
        bits ^= bits << 17;
        // The top 53 bits make an exact fraction below 1, scaled by 2^-50 up to 2^49. The largest
        // is about 5.6e14, within the range compared below.
        const double v = std::ldexp(double(bits >> 11) / double(1ull << 53), int(bits % 100) - 50);
        values.push_back(v);
    }
    // The loop walks a copy because push_back on values could invalidate its iterators. Each value
    // gains its negative and its nearest neighbours on both sides, which puts ties to the test one
    // step off as well.
    for (double v : std::vector<double>(values)) {
        values.push_back(-v);
        values.push_back(std::nextafter(v, 0.0));
        values.push_back(std::nextafter(v, 1e300));
    }
    int differ = 0;
    for (const double v : values) {
        // 9.2e14 is 9.2e18 units, just under the 64-bit limit of about 9.22e18; larger amounts
        // belong to the overflow test.
        if (std::fabs(v) >= 9.2e14)
            continue;
        const Money fast = Money::fromDouble(v);
        const Money text = viaText(v);
        // Every mismatch is counted, but only the first 19 are printed.
        if (fast != text && ++differ < 20)
            ADD_FAILURE() << std::setprecision(17) << v << ": " << fast.units() << " against " << text.units();
    }
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(Money::fromDouble(2.675).units(), 26750);
    EXPECT_EQ(Money::fromDouble(1e-5).units(), 0);
    EXPECT_EQ(Money::fromDouble(5e-5).units(), 1);
    EXPECT_EQ(Money::fromDouble(-5e-5).units(), -1);
    EXPECT_EQ(Money::fromDouble(4.96e-5).units(), 1) << "read as 0.000050";
    EXPECT_EQ(Money::fromDouble(-12.35).units(), -123500);
    EXPECT_EQ(Money::fromDouble(9.1e14).units(), 9100000000000000000);
}

TEST(MoneyTest, OverflowIsReportedNeverWrapped)
{
    bool ok = true;
    EXPECT_TRUE(Money::fromString("99999999999999999999", &ok).isZero());
    EXPECT_FALSE(ok) << "twenty nines would wrap a 64-bit count";
    // 922337203685478 times 10000 ends just above INT64_MAX, while the amount ending in 477.5807
    // is exactly that maximum.
    EXPECT_TRUE(Money::fromString("922337203685478", &ok).isZero());
    EXPECT_FALSE(ok);
    EXPECT_EQ(Money::fromString("922337203685477.5807", &ok).units(), INT64_MAX);
    EXPECT_TRUE(ok);

    // One unit below the maximum, so adding 2 units already overflows. Rounding to whole numbers
    // does too, since the fraction .5806 goes up to 922337203685478.
    const Money big = Money::fromUnits(INT64_MAX - 1);
    const std::function<Money()> overflowing[] = {
        [&] { return big + Money::fromInt(1); },
        [&] { return -big - Money::fromInt(1); },
        [&] {
            Money m = big;
            m += Money::fromUnits(2);
            return m;
        },
        [&] { return big * 2; },
        [&] { return Money::fromInt(1000000000000000); },
        [&] { return Money::fromInt(1000000000).times(Money::fromInt(1000000000)); },
        [&] { return big.rounded(0); },
        [&] { return Money::fromDouble(1e15); },
        [&] { return Money::fromDouble(-2.0037642052129369e18); },
        [&] { return Money::fromVariant(QVariant(1e300)); },
    };
    for (size_t i = 0; i < std::size(overflowing); ++i) {
        try {
            const Money m = overflowing[i]();
            ADD_FAILURE() << "case " << i << " gave " << m.toPlainString().toStdString();
        } catch (const MoneyOverflow &e) {
            EXPECT_EQ(e.number(), 6) << i;
        }
    }
    // Large sums that fit stay exact.
    EXPECT_EQ((Money::fromInt(600) * 9999999 + Money::fromString("0.99")).toPlainString(), "5999999400.99");
}

} // namespace
