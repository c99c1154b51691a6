/*
 * Checks how option texts that begin with a number, such as an amount followed by its unit, are
 * turned into values.
 */
#include "core/SystemOptions.h"

#include <gtest/gtest.h>

namespace {

TEST(OptionsValues, LeadingNumberReadsTheNumberAtTheStart)
{
    EXPECT_EQ(options::leadingNumber(QStringLiteral("12.5元")), Money::fromString(QStringLiteral("12.5")));
    EXPECT_EQ(options::leadingNumber(QStringLiteral(" 3")), Money::fromInt(3));
    EXPECT_EQ(options::leadingNumber(QStringLiteral("-2.")), Money::fromInt(-2));
    EXPECT_EQ(options::leadingNumber(QStringLiteral(".5")), Money::fromString(QStringLiteral("0.5")));
    // Reading starts at the first character and does not search ahead, so a number after other
    // text counts as zero.
    EXPECT_TRUE(options::leadingNumber(QStringLiteral("元12")).isZero());
    EXPECT_TRUE(options::leadingNumber(QString()).isZero());
    EXPECT_EQ(options::leadingInteger(QStringLiteral("1-Velsor格式")), 1);
    // Unlike leadingNumber, the integer reader takes no sign, so "-1" yields 0.
    EXPECT_EQ(options::leadingInteger(QStringLiteral("-1")), 0);
}

} // namespace
