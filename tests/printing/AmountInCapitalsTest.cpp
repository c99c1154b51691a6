#include "printing/AmountInCapitals.h"

#include <gtest/gtest.h>

namespace {

struct CapitalsCase
{
    const char *name;
    const char *amount;
    const char *expected;
};

void PrintTo(const CapitalsCase &c, std::ostream *os)
{
    *os << c.amount << " -> " << c.expected;
}

class AmountInCapitalsTest : public ::testing::TestWithParam<CapitalsCase>
{
};

TEST_P(AmountInCapitalsTest, WritesTheAmountInCapitals)
{
    bool ok = false;
    const Money amount = Money::fromString(QString::fromLatin1(GetParam().amount), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(AmountInCapitals(amount).toStdString(), std::string(GetParam().expected)) << GetParam().amount;
}

INSTANTIATE_TEST_SUITE_P(Table, AmountInCapitalsTest,
    ::testing::Values(CapitalsCase { "zero", "0", "零元整" }, CapitalsCase { "fenOnly", "0.05", "伍分" },
        CapitalsCase { "jiaoOnly", "0.5", "伍角" }, CapitalsCase { "jiaoAndFen", "0.56", "伍角陆分" },
        CapitalsCase { "ten", "10", "壹拾元整" }, CapitalsCase { "twelve", "12", "壹拾贰元整" },
        CapitalsCase { "hundredAndJiao", "100.5", "壹佰元伍角" },
        CapitalsCase { "zeroBeforeUnitsAndFen", "1005.07", "壹仟零伍元零柒分" },
        CapitalsCase { "wanZeroOne", "10001", "壹万零壹元整" }, CapitalsCase { "wanEven", "10000", "壹万元整" },
        CapitalsCase { "shiWanZeroTen", "100010", "壹拾万零壹拾元整" },
        CapitalsCase { "baiWanZeroFen", "1010000.01", "壹佰零壹万元零壹分" },
        CapitalsCase { "zeroInsideHundreds", "605", "陆佰零伍元整" },
        CapitalsCase { "allNines", "99.99", "玖拾玖元玖角玖分" },
        CapitalsCase { "wanZeroHundreds", "10500", "壹万零伍佰元整" },
        CapitalsCase { "shiWanZeroHundreds", "100500", "壹拾万零伍佰元整" },
        CapitalsCase { "baiWanZeroFiveFen", "1010000.05", "壹佰零壹万元零伍分" },
        CapitalsCase { "yiZeroOne", "100000001", "壹亿零壹元整" },
        CapitalsCase { "yiAndQianWan", "110000000", "壹亿壹仟万元整" },
        CapitalsCase { "negativeYuan", "-5", "负伍元整" },
        CapitalsCase { "negativeWithJiao", "-12.5", "负壹拾贰元伍角" },
        CapitalsCase { "negativeFen", "-0.05", "负伍分" },
        // Rounded to the fen, half away from zero.
        CapitalsCase { "roundsHalfAwayFromZero", "2.345", "贰元叁角伍分" },
        CapitalsCase { "negativeRoundsToZero", "-0.004", "零元整" }),
    [](const ::testing::TestParamInfo<CapitalsCase> &info) { return std::string(info.param.name); });

} // namespace
