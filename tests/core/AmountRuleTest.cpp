/*
 * Checks the amount rule by itself, with no widget involved. A rule object is built for amounts or
 * for months; it cleans a string in place, returns a verdict, and turns that verdict into the
 * message an operator reads. The first two tests feed texts to the cleaning, and the last one
 * compares the wording and asks the same limits about Money values that are already parsed.
 */
#include "core/AmountRule.h"

#include <gtest/gtest.h>

namespace {

// A table row whose verdict may also be TooPrecise, the answer for an amount with more than two
// decimals.
struct CleanCase
{
    // Printed when a check fails, since the rows share one test and could not be told apart
    // otherwise.
    const char *name;
    bool sign;
    const char *before;
    const char *after; // nullptr: refused, the text stays as it was
    AmountRule::Check result;
};

TEST(AmountRuleTest, CleansEveryTextByOneRule)
{
    using C = AmountRule::Check;
    // The limit is judged before the precision: 9999999.991 has three decimals, yet the verdict is
    // Beyond, while 0.005 is small enough and fails only as TooPrecise. Decimals are counted on
    // the cleaned text, so "-1。2３4" is read as -1.234 and refused, although it holds no ASCII
    // point. The limit holds on both sides of zero: -9999999.98 passes and -10000000.00 does not.
    const CleanCase cases[] = {
        { "digits", false, "125", "125", C::Clean },
        { "letters dropped", false, "1a2b", "12", C::Clean },
        { "Chinese full stop", false, "12。5", "12.5", C::Clean },
        { "full-width digits and point", false, "１２．５", "12.5", C::Clean },
        { "one point at most", false, "1.2.3", "1.23", C::Clean },
        { "stop after a point", false, "1.5。", "1.5", C::Clean },
        { "blanks and currency dropped", false, " 3。5元 ", "3.5", C::Clean },
        { "sign refused where none is allowed", false, "-5", nullptr, C::Refused },
        { "sign in front", true, "-12.5", "-12.5", C::Clean },
        { "full-width minus", true, "－７", "-7", C::Clean },
        { "second sign dropped", true, "-1-2", "-12", C::Clean },
        { "sign only in front", true, "12-", "12", C::Clean },
        { "partial number", true, "-", "-", C::Clean },
        { "empty", false, "", "", C::Clean },
        { "largest amount", false, "9999999.99", "9999999.99", C::Clean },
        { "largest negative amount", true, "-9999999.99", "-9999999.99", C::Clean },
        { "leading zeros do not count", false, "0009999999", "0009999999", C::Clean },
        { "a cent beyond", false, "9999999.991", nullptr, C::Beyond },
        { "a whole cent beyond", false, "10000000.00", nullptr, C::Beyond },
        { "a cent beyond the negative limit", true, "-10000000.00", nullptr, C::Beyond },
        { "a cent within the negative limit", true, "-9999999.98", "-9999999.98", C::Clean },
        { "two decimals", false, "0.05", "0.05", C::Clean },
        { "half a fen", false, "0.005", nullptr, C::TooPrecise },
        { "a third decimal after cleaning", true, "-1。2３4", nullptr, C::TooPrecise },
        { "ten million", false, "10000000", nullptr, C::Beyond },
        { "negative beyond", true, "-10000000", nullptr, C::Beyond },
        { "twenty digits", false, "99999999999999999999", nullptr, C::Beyond },
        { "wraps a 64-bit count", true, "1000000000000000", nullptr, C::Beyond },
        { "many digits after letters", false, "x1234567890123456789012345", nullptr, C::Beyond },
    };
    for (const CleanCase &c : cases) {
        QString text = QString::fromUtf8(c.before);
        EXPECT_EQ(AmountRule::amount(c.sign).clean(text), c.result) << c.name;
        // Each refusal, TooPrecise included, must leave the original characters in place,
        // full-width ones too.
        EXPECT_EQ(text, c.after ? QString::fromUtf8(c.after) : QString::fromUtf8(c.before)) << c.name;
    }
}

TEST(AmountRuleTest, MonthsGoUpToSixHundred)
{
    // Months have no two-decimal restriction: 1.255 is clean here but would be TooPrecise as an
    // amount. Only the upper limit of 600 and the sign can refuse a number of months.
    for (const auto &[text, result] :
        std::initializer_list<std::pair<QString, AmountRule::Check>> { { "600", AmountRule::Check::Clean },
            { "1.5", AmountRule::Check::Clean }, { "1.255", AmountRule::Check::Clean },
            { "600.5", AmountRule::Check::Beyond }, { "601", AmountRule::Check::Beyond },
            { "2147483647", AmountRule::Check::Beyond }, { "-1", AmountRule::Check::Refused } }) {
        // Cleaning writes to its argument, and the bound text is const.
        QString t = text;
        EXPECT_EQ(AmountRule::months().clean(t), result) << text.toStdString();
    }
}

// The figures of the messages are the limits themselves, and each refusal is told in its own words.
TEST(AmountRuleTest, MessagesNameTheAmountAndItsLimit)
{
    // The label given here replaces the default 金额 at the start of each message, so one rule
    // serves several fields.
    const AmountRule late = AmountRule::amount(false, QStringLiteral("滞纳金"));
    EXPECT_EQ(late.messageFor(AmountRule::Check::Beyond), QStringLiteral("滞纳金不能超过 9999999.99！"));
    EXPECT_EQ(late.messageFor(AmountRule::Check::Refused), QStringLiteral("滞纳金不能为负数！"));
    EXPECT_EQ(late.messageFor(AmountRule::Check::TooPrecise), QStringLiteral("滞纳金最多只能有两位小数！"));
    // A clean verdict has nothing to tell, so a caller can take an empty message as no complaint.
    EXPECT_TRUE(late.messageFor(AmountRule::Check::Clean).isEmpty());
    EXPECT_EQ(AmountRule::amount().limitMessage(), QStringLiteral("金额不能超过 9999999.99！"));
    EXPECT_EQ(AmountRule::months().limitMessage(), QStringLiteral("交费月数不能超过 600 个月！"));
    EXPECT_EQ(AmountRule::months().signMessage(), QStringLiteral("交费月数不能为负数！"));
    // With the sign allowed, the limit applies to the size of the value: -9999999.99 is the last
    // one accepted, and a thousandth further is out.
    EXPECT_TRUE(AmountRule::amount(true).withinLimit(Money::fromString(QStringLiteral("-9999999.99"))));
    EXPECT_FALSE(AmountRule::amount(true).withinLimit(Money::fromString(QStringLiteral("-9999999.991"))));
    EXPECT_TRUE(AmountRule::months().withinLimit(Money::fromInt(AmountRule::MaxMonths)));
    // One ten-thousandth over the limit is enough to fail. This holds only while Money keeps at
    // least four decimals; rounded to three, the value would be 600 and pass.
    EXPECT_FALSE(AmountRule::months().withinLimit(Money::fromString(QStringLiteral("600.0001"))));
}

} // namespace
