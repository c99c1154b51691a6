#include "core/Money.h"
#include "core/Password.h"

#include <gtest/gtest.h>

namespace {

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
    EXPECT_EQ(Money::fromString("-0.00005", &ok).units(), -1);
    EXPECT_EQ(Money::fromString("1.2.3", &ok).units(), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Money::fromString("", &ok).units(), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Money::fromDouble(0.1).units(), 1000);
    EXPECT_EQ(Money::fromDouble(0.1 + 0.2).units(), 3000);
    EXPECT_EQ(Money::fromVariant(QVariant()).units(), 0);
    EXPECT_EQ(Money::fromVariant(QVariant(30)).units(), 300000);

    EXPECT_EQ(Money::fromString("2.25").rounded(1).toString(1), "2.3");
    EXPECT_EQ(Money::fromString("-2.25").rounded(1).toString(1), "-2.3");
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
    EXPECT_EQ(sum, Money::fromInt(1));
}

} // namespace

namespace {

TEST(MoneyTest, OverflowIsReportedNeverWrapped)
{
    bool ok = true;
    EXPECT_TRUE(Money::fromString("99999999999999999999", &ok).isZero());
    EXPECT_FALSE(ok) << "twenty nines would wrap a 64-bit count";
    EXPECT_TRUE(Money::fromString("922337203685478", &ok).isZero());
    EXPECT_FALSE(ok);
    EXPECT_EQ(Money::fromString("922337203685477.5807", &ok).units(), INT64_MAX);
    EXPECT_TRUE(ok);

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
