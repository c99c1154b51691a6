#include "charging/FeeStatus.h"
#include "TestSupport.h"
#include "charging/BoxValue.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct ValueCase
{
    const char *text;
    const char *value;
};

TEST(BoxValueTest, ReadsTheNumberAtTheStartOfTheText)
{
    const ValueCase cases[] = {
        { "", "0" },
        { "abc", "0" },
        { "12abc", "12" },
        { "1.2.3", "1.2" },
        { " 1 2", "12" },
        { "-5", "-5" },
        { "--5", "0" },
        { ".5", "0.5" },
        { "5.", "5" },
        { "0.00005", "0.0001" },
        { "605.0", "605" },
        { "-0.3", "-0.3" },
        { "3-2", "3" },
        { "。5", "0" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(boxValue(QString::fromUtf8(c.text)).toPlainString(), QString::fromUtf8(c.value)) << c.text;
}

struct StatusCase
{
    const char *rent, *months, *late, *extra, *discount;
    const char *due, *discountOut, *collected, *handed;
    bool red;
    bool print;
};

TEST(JiaoFeiStatusTest, AmountsFromTheBoxes)
{
    const StatusCase cases[] = {
        // The late fee is part of what is due and collected.
        { "100", "6", "5", "", "", "605.0", "", "605", "605.00", false, true },
        // The amount due is rounded to one decimal first; that rounded figure is collected.
        { "33.33", "3", "", "", "", "100.0", "", "100", "100.00", false, true },
        { "0.25", "1", "", "", "", "0.3", "", "0.3", "0.30", false, true },
        { "0.05", "1", "", "", "", "0.1", "", "0.1", "0.10", false, true },
        // Fractional months charge exactly.
        { "100", "1.5", "", "", "", "150.0", "", "150", "150.00", false, true },
        { "100", "1.2.3", "", "", "", "120.0", "", "120", "120.00", false, true },
        // A discount typed by the cashier is taken off.
        { "50", "1", "", "", "5", "50.0", "5", "45", "45.00", false, true },
        { "20", "1", "", "10", "", "30.0", "", "30", "30.00", false, true },
        // Nothing due: collected and discount are emptied, handed over is 0.00, print buttons keep their state.
        { "0", "6", "", "", "7", "0.0", "", "", "0.00", false, false },
        { "", "", "", "", "", "0.0", "", "", "0.00", false, false },
        // A negative extra fee lowers the amount due; below 0 it shows red and still computes.
        { "10", "1", "", "-30", "", "-20.0", "", "-20", "-20.00", true, true },
        { "-0.25", "1", "", "", "", "-0.3", "", "-0.3", "-0.30", true, true },
    };
    for (const auto &c : cases) {
        const FeeStatus::Result r = FeeStatus::JiaoFeiStatus(
            { QString::fromUtf8(c.rent), QString::fromUtf8(c.months), QString::fromUtf8(c.late),
                QString::fromUtf8(c.extra), QString::fromUtf8(c.discount) },
            QString());
        const std::string label = std::string(c.rent) + " x " + c.months + " + " + c.late + " + " + c.extra;
        EXPECT_EQ(r.dueText, QString::fromUtf8(c.due)) << label;
        EXPECT_EQ(r.discountText, QString::fromUtf8(c.discountOut)) << label;
        EXPECT_EQ(r.collectedText, QString::fromUtf8(c.collected)) << label;
        EXPECT_EQ(r.handedOverText, QString::fromUtf8(c.handed)) << label;
        EXPECT_EQ(FeeStatus::DueColour(r.due) == FeeStatus::Red(), c.red) << label;
        EXPECT_EQ(r.enablePrint, c.print) << label;
    }
}

TEST(JiaoFeiStatusTest, FormulaProposesTheDiscountOnlyWhenNotZero)
{
    testsupport::ScriptedSeams seams;
    FeeStatus::Result r = FeeStatus::JiaoFeiStatus({ "100", "3", "", "", "" }, "j*0.1");
    EXPECT_EQ(r.discountText, "30");
    EXPECT_EQ(r.collectedText, "270");
    // A proposal rounded to two decimals.
    r = FeeStatus::JiaoFeiStatus({ "100", "1", "", "", "" }, "J/3");
    EXPECT_EQ(r.discountText, "33.33");
    EXPECT_EQ(r.collectedText, "66.67");
    // An empty formula leaves a typed discount alone.
    r = FeeStatus::JiaoFeiStatus({ "100", "1", "", "", "8" }, "");
    EXPECT_EQ(r.discountText, "8");
    EXPECT_EQ(r.collectedText, "92");
    // The proposal keeps seven significant digits, as a single-precision number does.
    r = FeeStatus::JiaoFeiStatus({ "123456.7", "1", "", "", "" }, "J+0.01");
    EXPECT_EQ(r.discountText, "123456.7");
    r = FeeStatus::JiaoFeiStatus({ "12345678", "1", "", "", "" }, "J*1");
    EXPECT_EQ(r.discountText, "12345680");
    // No proposal for a negative amount due.
    r = FeeStatus::JiaoFeiStatus({ "-100", "1", "", "", "" }, "j*0.1");
    EXPECT_EQ(r.discountText, "");
    EXPECT_TRUE(seams.messages.isEmpty());
}

// The discount proposal is rounded to two decimals half away from zero, as the amount due is to one: half a fen
// more of discount, never a figure that depends on how the binary double happened to fall.
TEST(JiaoFeiStatusTest, ProposalEndingInHalfAFenRoundsAwayFromZero)
{
    struct Case
    {
        const char *name;
        const char *rent;
        const char *formula;
        const char *discount;
        const char *collected;
    };
    const Case cases[] = {
        { "0.505 up to 0.51", "10.1", "J*0.05", "0.51", "9.59" },
        { "0.525 up to 0.53, not to the even 0.52", "10.5", "J*0.05", "0.53", "9.97" },
        { "2.675, a double just below the half", "10.7", "J*0.25", "2.68", "8.02" },
        { "0.515 up to 0.52", "10.3", "J*0.05", "0.52", "9.78" },
        { "-0.505 away from zero", "10.1", "-J*0.05", "-0.51", "10.61" },
        { "past the half", "10.1", "J*0.0504", "0.51", "9.59" },
        { "just below the half", "10.1", "J*0.0499", "0.5", "9.6" },
    };
    testsupport::ScriptedSeams seams;
    for (const Case &c : cases) {
        const FeeStatus::Result r
            = FeeStatus::JiaoFeiStatus({ QString::fromUtf8(c.rent), "1", "", "", "" }, QString::fromUtf8(c.formula));
        EXPECT_EQ(r.discountText, QString::fromUtf8(c.discount)) << c.name;
        EXPECT_EQ(r.collectedText, QString::fromUtf8(c.collected)) << c.name;
    }
    EXPECT_TRUE(seams.messages.isEmpty());
}

// The rounded amount due answers to the same limit as every amount box.
TEST(JiaoFeiStatusTest, DueBeyondTheLimit)
{
    struct Case
    {
        const char *rent, *months, *extra;
        bool beyond;
    };
    const Case cases[] = {
        { "9999999.99", "1", "", true }, // rounds to 10,000,000.0
        { "9999999.95", "1", "", true },
        { "9999999.94", "1", "", false },
        { "9999999.9", "1", "", false },
        { "1666666.67", "6", "", true },
        { "", "", "-9999999.94", false },
        { "", "", "-9999999.95", true },
        { "100", "6", "9999999", true },
    };
    for (const Case &c : cases) {
        const FeeStatus::Result r = FeeStatus::JiaoFeiStatus(
            { QString::fromUtf8(c.rent), QString::fromUtf8(c.months), "", QString::fromUtf8(c.extra), "" }, QString());
        EXPECT_EQ(r.dueBeyond, c.beyond) << c.rent << " x " << c.months << " + " << c.extra << " = "
                                         << r.dueText.toStdString();
    }
}

TEST(JiaoFeiStatusTest, ChangeIsHandedOverLessCollected)
{
    EXPECT_EQ(FeeStatus::ChangeText("100", "45"), "55.00");
    EXPECT_EQ(FeeStatus::ChangeText("", "45"), "-45.00");
    EXPECT_EQ(FeeStatus::ChangeText("0.1", "0.3"), "-0.20");
    // Typed past the limit, the sum stands in the box until it is left, but no change is worked out from it.
    EXPECT_EQ(FeeStatus::ChangeText("9999999.99", "0"), "9999999.99");
    EXPECT_EQ(FeeStatus::ChangeText("10000000", "45"), "");
    EXPECT_EQ(FeeStatus::ChangeText("-10000000", "45"), "");
}

TEST(JiaoFeiStatusTest, ColoursOfShownValues)
{
    EXPECT_EQ(FeeStatus::CollectedColour("0"), FeeStatus::Blue());
    EXPECT_EQ(FeeStatus::CollectedColour(""), FeeStatus::Blue());
    EXPECT_EQ(FeeStatus::CollectedColour("-1"), FeeStatus::Red());
    EXPECT_EQ(FeeStatus::BalanceColour("-0.01"), FeeStatus::Red());
    EXPECT_EQ(FeeStatus::BalanceColour("600.00"), FeeStatus::Black());
    EXPECT_EQ(FeeStatus::StateColour("计费中"), FeeStatus::Black());
    EXPECT_EQ(FeeStatus::StateColour("未计费"), FeeStatus::Red());
}

struct DateCase
{
    QDate base;
    const char *months;
    QDate expected;
};

TEST(DtpEndTest, LastDayOfTheMonthTheMonthsReach)
{
    const DateCase cases[] = {
        { QDate(2008, 12, 10), "12", QDate(2009, 12, 31) },
        { QDate(2008, 5, 20), "6", QDate(2008, 11, 30) },
        // 5 + 1.5 + 1 = 7.5 rounds to 8 and 5 + 2.5 + 1 = 8.5 rounds to 8: both move two months.
        { QDate(2008, 5, 20), "1.5", QDate(2008, 7, 31) },
        { QDate(2008, 5, 20), "2.5", QDate(2008, 7, 31) },
        // Halves go to the even month sum: 4 + 0.5 + 1 = 5.5 -> 6, 6 + 0.5 + 1 = 7.5 -> 8.
        { QDate(2008, 4, 1), "0.5", QDate(2008, 5, 31) },
        { QDate(2008, 6, 1), "0.5", QDate(2008, 7, 31) },
        // Leap February and the end of the base month for no months.
        { QDate(2008, 1, 31), "1", QDate(2008, 2, 29) },
        { QDate(2008, 5, 20), "", QDate(2008, 5, 31) },
        // A one-time fee counts 1: the end of the month after the base month.
        { QDate(2008, 12, 5), "1", QDate(2009, 1, 31) },
        { QDate(2008, 3, 5), "25", QDate(2010, 4, 30) },
        // The months box's limit: 600 months still give a date, beyond it none (never a wrapped year).
        { QDate(2008, 5, 15), "600", QDate(2058, 5, 31) },
        { QDate(2008, 5, 15), "601", QDate() },
        { QDate(2008, 5, 15), "2147483647", QDate() },
        { QDate(2008, 5, 15), "99999999999999999999", QDate(2008, 5, 31) }, // unreadable: no months
    };
    for (const auto &c : cases)
        EXPECT_EQ(FeeStatus::PaidUntil(c.base, QString::fromUtf8(c.months)), c.expected)
            << c.base.toString(Qt::ISODate).toStdString() << " + " << c.months;
}

TEST(ConfirmationTest, NewBalanceWithMoneyPrecision)
{
    // Rent 100 x 6 with a late fee of 5 on a balance of 0: due 605.0, balance 600.
    const Money due = boxValue("605.0");
    const Money balance = FeeStatus::NewBalance(Money(), true, due, boxValue("5"), Money());
    EXPECT_EQ(balance.toPlainString(), "600");
    EXPECT_EQ(FeeStatus::ConfirmationText(QDate(2008, 11, 30), balance),
        "请确认收费金额！ 交费后服务期限至 2008年11月， 余额为：600");
    // A balance single precision would blur keeps every cent.
    const Money big = FeeStatus::NewBalance(boxValue("123456.78"), true, boxValue("100.0"), Money(), Money());
    EXPECT_EQ(big.toPlainString(), "123556.78");
    // One-time fees leave the balance as stored.
    EXPECT_EQ(FeeStatus::NewBalance(boxValue("7.5"), false, boxValue("55"), Money(), Money()).toPlainString(), "7.5");
}

} // namespace
