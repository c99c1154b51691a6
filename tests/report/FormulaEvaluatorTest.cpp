#include "report/FormulaEvaluator.h"
#include "report/ComponentError.h"

#include <gtest/gtest.h>

using report::ComponentError;
using report::FormulaEvaluator;

namespace {

struct Good
{
    const char *expression;
    double value;
};

void PrintTo(const Good &g, std::ostream *os)
{
    *os << '"' << g.expression << "\" = " << g.value;
}

class EvaluatorGood : public ::testing::TestWithParam<Good>
{
};

TEST_P(EvaluatorGood, GivesTheArithmeticValue)
{
    FormulaEvaluator evaluator;
    EXPECT_DOUBLE_EQ(evaluator.Evaluate(QString::fromUtf8(GetParam().expression)), GetParam().value)
        << GetParam().expression;
}

INSTANTIATE_TEST_SUITE_P(Table, EvaluatorGood,
    ::testing::Values(Good { "", 0 }, Good { "   ", 0 }, Good { "1+2*3", 7 }, Good { "(1+2)*3", 9 },
        Good { "300*0.1", 30 }, Good { "10/4", 2.5 }, Good { "8/2/2", 2 }, Good { "2-3-4", -5 }, Good { "-5+2", -3 },
        Good { "-(2+3)*2", -10 }, Good { "2*-3", -6 }, Good { "+4", 4 }, Good { "((((7))))", 7 },
        Good { " 12.5 * 2 ", 25 }, Good { ".5+1.", 1.5 }, Good { "1E3+1", 1001 }, Good { "300-300*0.15", 255 },
        Good { "0/5", 0 }));

class EvaluatorBad : public ::testing::TestWithParam<const char *>
{
};

TEST_P(EvaluatorBad, RaisesAnErrorWithAReason)
{
    FormulaEvaluator evaluator;
    const QString expression = QString::fromUtf8(GetParam());
    try {
        evaluator.Evaluate(expression);
        ADD_FAILURE() << "no error for " << GetParam();
    } catch (const ComponentError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("无法计算表达式"))) << e.description().toStdString();
        EXPECT_EQ(e.number(), engine::ErrGeneral);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, EvaluatorBad,
    ::testing::Values("1/0", "0/0", "1+", "*2", "(1+2", "1+2)", "()", "5 5", "ABC", "J*0.1", "SIN(1)", "sin(1)", "_PI",
        "_pi*2", "2^3", "1,5", "1;2", "1==1", "1<2", "1?2:3", "E", "2*E", "1E", "1..2", "A=1", "１+1", "1e999*10"));

TEST(FormulaEvaluator, StaysUsableAfterAnError)
{
    FormulaEvaluator evaluator;
    EXPECT_THROW(evaluator.Evaluate(QStringLiteral("1+")), ComponentError);
    EXPECT_DOUBLE_EQ(evaluator.Evaluate(QStringLiteral("2*3")), 6);
    EXPECT_DOUBLE_EQ(evaluator.Evaluate(QString()), 0);
}

} // namespace
