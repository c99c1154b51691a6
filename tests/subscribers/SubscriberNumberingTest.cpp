#include "subscribers/SubscriberNumbering.h"

#include <gtest/gtest.h>

namespace numbering = SubscriberNumbering;

TEST(SubscriberNumbering, DateStemIsTwoDigitYearMonthDay)
{
    EXPECT_EQ(numbering::dateStem(QDate(2008, 5, 25)), "080525");
    EXPECT_EQ(numbering::dateStem(QDate(2031, 12, 1)), "311201");
}

struct NumberCase
{
    bool useDate;
    qint64 serial;
    const char *expected;
};

class GeneratedNumber : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(GeneratedNumber, FollowsTheRule)
{
    const auto &c = GetParam();
    EXPECT_EQ(numbering::formatNumber(c.useDate, QStringLiteral("080525"), c.serial), QString::fromLatin1(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Table, GeneratedNumber,
    ::testing::Values(NumberCase { true, 42, "Y080525000042" }, NumberCase { false, 42, "Y000042" },
        NumberCase { true, 0, "Y080525000000" }, NumberCase { true, 999999, "Y080525999999" },
        NumberCase { false, 999999, "Y999999" }, NumberCase { true, 1000000, "Y0805251000000" },
        NumberCase { false, 1000000, "Y1000000" }, NumberCase { false, 2000000, "Y2000000" }));

struct BalanceCase
{
    bool started;
    QDate today;
    int calcDate;
    QDate expectedEnd;
    int expectedMonths;
    int expectedBalance; // with a rent of 50
};

class OpeningBalance : public ::testing::TestWithParam<BalanceCase>
{
};

TEST_P(OpeningBalance, DefaultEndAndBalance)
{
    const auto &c = GetParam();
    const QDate end = numbering::defaultEndDate(c.started, c.today, c.calcDate);
    EXPECT_EQ(end, c.expectedEnd);
    EXPECT_EQ(numbering::monthsLeft(end, c.today), c.expectedMonths);
    EXPECT_EQ(numbering::openingBalance(Money::fromInt(50), end, c.today), Money::fromInt(c.expectedBalance));
}

INSTANTIATE_TEST_SUITE_P(Table, OpeningBalance,
    ::testing::Values(
        // Started: the day equal to CalcDate still owes this month; one day later it is free.
        BalanceCase { true, QDate(2026, 5, 15), 15, QDate(2026, 4, 30), -1, -50 },
        BalanceCase { true, QDate(2026, 5, 16), 15, QDate(2026, 5, 31), 0, 0 },
        BalanceCase { true, QDate(2026, 5, 1), 15, QDate(2026, 4, 30), -1, -50 },
        BalanceCase { true, QDate(2026, 1, 10), 15, QDate(2025, 12, 31), -1, -50 },
        BalanceCase { true, QDate(2026, 2, 28), 27, QDate(2026, 2, 28), 0, 0 },
        BalanceCase { true, QDate(2026, 12, 20), 15, QDate(2026, 12, 31), 0, 0 },
        // Initial entry: paid up to the end of the year.
        BalanceCase { false, QDate(2026, 5, 15), 15, QDate(2026, 12, 31), 7, 350 },
        BalanceCase { false, QDate(2026, 12, 1), 15, QDate(2026, 12, 31), 0, 0 }));

TEST(SubscriberNumbering, PastEndDateGivesADebt)
{
    const QDate today(2026, 5, 15);
    EXPECT_EQ(numbering::monthsLeft(QDate(2025, 10, 31), today), -7);
    EXPECT_EQ(numbering::openingBalance(Money::fromInt(50), QDate(2025, 10, 31), today), Money::fromInt(-350));
    EXPECT_EQ(numbering::monthsLeft(QDate(2028, 1, 31), today), 20);
}

TEST(SubscriberNumbering, RentIsTheLeadingNumberOfTheBox)
{
    const std::pair<const char *, const char *> cases[] = {
        { "50", "50" },
        { "12.5.3", "12.5" },
        { "", "0" },
        { "abc", "0" },
        { "0", "0" },
        { "。5", "0.5" },
        { "38.", "38" },
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(numbering::leadingAmount(QString::fromUtf8(text)).toPlainString(), QString::fromLatin1(expected))
            << text;
    // Amounts stay exact: 33.33 a month for 3 months.
    EXPECT_EQ(numbering::openingBalance(numbering::leadingAmount("33.33"), QDate(2026, 8, 31), QDate(2026, 5, 1))
                  .toPlainString(),
        "99.99");
}
