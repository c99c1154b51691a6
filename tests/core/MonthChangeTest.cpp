#include "core/MonthChange.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/ModSql.h"

#include <gtest/gtest.h>

namespace {

using Outcome = MonthChange::Outcome;
using testsupport::ScriptedSeams;

const QString kTwoMonths = QStringLiteral("警告: 由于人为更改了系统时间 "
                                          ",系统月份值大于系统记录的最后月份差2个月，请确认系统月份是否有误?"
                                          "否则请通过系统管理员修改数据库system中的Month值!");
const QString kTwoMonthsHint
    = QStringLiteral("请退出系统，然后将月份值改至上月，然后再启动系统，以扣掉上月的费用。再将月份改回来！");
const QString kJanuary = QStringLiteral(
    "警告: 由于人为更改了系统时间 "
    ",系统的月份值应该是1月份，请确认系统月份是否有误?否则请通过系统管理员修改数据库system中的Month值!");
const QString kBefore = QStringLiteral("警告: 由于人为更改了系统时间 "
                                       ",系统日期值小于系统记录的最后日期数，请确认是否有误?"
                                       "通过系统管理员修改数据库system中的Month值要小于等于当前日期值!");
const QString kGoOn = QStringLiteral("没有扣除本月用户账户余额将可能导致重复扣除费用等操作失误。真的要进入系统吗？");
const QString kNoRight = QStringLiteral("没有扣除用户余额权限，请通过具有该权限的操作员扣除用户本月应扣金额!");

QString deductQuestion(const char *yyMM)
{
    return QStringLiteral("系统月份已改变,是否扣除本月未报停用户账户余额? 请选择是以扣除") + QString::fromUtf8(yyMM)
        + QStringLiteral("的费用！");
}

TEST(MonthChangeTest, YymmIsTheNumberOfTwoDigitYearAndMonth)
{
    EXPECT_EQ(MonthChange::yymm(QDate(2008, 5, 31)), 805);
    EXPECT_EQ(MonthChange::yymm(QDate(2010, 3, 1)), 1003);
    EXPECT_EQ(MonthChange::yymm(QDate(2026, 12, 17)), 2612);
}

struct Case
{
    int month;
    QDate today;
    QList<int> answers; // to the questions, in order
    QStringList asked; // the prompts, in order
    Outcome outcome;
};

// The administrator of a fresh file holds 月扣余额, so a Yes to the deduction question leads to Deduct.
class MonthDecision : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::openAsDataFile(testsupport::makeTestDataFile()));
        sOperator = QStringLiteral("管理员");
        ASSERT_TRUE(ModSql::PositionOperator(sOperator));
    }
    void TearDown() override
    {
        sOperator.clear();
        CloseDataFile();
    }
};

TEST_F(MonthDecision, TableOfStoredMonthAndToday)
{
    const int Y = Seams::Yes, N = Seams::No;
    const Case cases[] = {
        // Same month: nothing is asked.
        { 805, QDate(2008, 5, 20), {}, {}, Outcome::Nothing },
        // Two months on: the warning, and the program ends whatever the answer.
        { 805, QDate(2008, 7, 1), { Y }, { kTwoMonths }, Outcome::End },
        { 805, QDate(2008, 7, 1), { N }, { kTwoMonths, kTwoMonthsHint }, Outcome::End },
        // December to January: the deduction question names January of the new year.
        { 812, QDate(2009, 1, 3), { Y }, { deductQuestion("09年01月") }, Outcome::Deduct },
        // One month on within the year.
        { 1005, QDate(2010, 6, 1), { Y }, { deductQuestion("10年06月") }, Outcome::Deduct },
        // Years are counted: November to January is two months, not a step back of ten.
        { 811, QDate(2009, 1, 2), { N }, { kTwoMonths, kTwoMonthsHint }, Outcome::End },
        // December to February is two months as well (the month numbers alone would let it pass).
        { 812, QDate(2009, 2, 1), { Y }, { kTwoMonths }, Outcome::End },
        // Another year but one month on from December only in January; a jump of a whole year is two months on.
        { 805, QDate(2009, 5, 1), { Y }, { kTwoMonths }, Outcome::End },
        // A date before the stored month: Yes ends, No goes on without offering a deduction.
        { 806, QDate(2008, 5, 1), { Y }, { kBefore }, Outcome::End },
        { 806, QDate(2008, 5, 1), { N }, { kBefore }, Outcome::GoOn },
        // A year back, not January: the January warning first, then the warning about the earlier date.
        { 1005, QDate(2009, 6, 1), { N, N }, { kJanuary, kBefore }, Outcome::GoOn },
        { 1005, QDate(2009, 6, 1), { Y }, { kJanuary }, Outcome::End },
        { 1005, QDate(2009, 6, 1), { N, Y }, { kJanuary, kBefore }, Outcome::End },
        // No to the deduction: the warning with No as default; Yes goes on, No ends.
        { 805, QDate(2008, 6, 1), { N, Y }, { deductQuestion("08年06月"), kGoOn }, Outcome::GoOn },
        { 805, QDate(2008, 6, 1), { N, N }, { deductQuestion("08年06月"), kGoOn }, Outcome::End },
    };
    for (const Case &c : cases) {
        ScriptedSeams seams;
        seams.answers = c.answers;
        const Outcome got = MonthChange::decide(c.month, c.today);
        const std::string label = std::to_string(c.month) + " @ " + c.today.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(got, c.outcome) << label;
        EXPECT_EQ(seams.prompts(), c.asked) << label;
    }
}

TEST_F(MonthDecision, IconsTitlesAndDefaultButtons)
{
    ScriptedSeams seams;
    seams.answers = { Seams::No, Seams::No, Seams::No, Seams::No };
    MonthChange::decide(1005, QDate(2009, 6, 1));
    ASSERT_EQ(seams.messages.size(), 2);
    for (const auto &m : seams.messages) {
        EXPECT_EQ(m.icon, Seams::Critical);
        EXPECT_EQ(m.title, "时间错误警告");
        EXPECT_EQ(m.buttons, Seams::YesNo);
    }

    ScriptedSeams second;
    second.answers = { Seams::No, Seams::Yes };
    MonthChange::decide(805, QDate(2008, 6, 1));
    ASSERT_EQ(second.messages.size(), 2);
    EXPECT_EQ(second.messages[0].icon, Seams::Question);
    EXPECT_EQ(second.messages[1].icon, Seams::Exclamation);
    EXPECT_EQ(second.messages[1].title, "警告");
    EXPECT_EQ(second.messages[1].defaultButton, 2) << "No is the default";

    ScriptedSeams third;
    third.answers = { Seams::No };
    MonthChange::decide(805, QDate(2008, 7, 1));
    ASSERT_EQ(third.messages.size(), 2);
    EXPECT_EQ(third.messages[1].icon, Seams::NoIcon);
    EXPECT_EQ(third.messages[1].buttons, Seams::OkOnly);
}

TEST_F(MonthDecision, WithoutTheRightTheProgramEndsAfterTwoMessages)
{
    dbData->execute(QStringLiteral("INSERT INTO SysUser (Name, PWD, 月扣余额) VALUES ('李四', 'x', 0)"));
    sOperator = QStringLiteral("李四");
    ScriptedSeams seams;
    seams.answers = { Seams::Yes };
    EXPECT_EQ(MonthChange::decide(805, QDate(2008, 6, 1)), Outcome::End);
    ASSERT_EQ(seams.messages.size(), 3);
    EXPECT_EQ(seams.messages[1].prompt, QStringLiteral("对不起，您无'月扣余额'权限!请通过管理员为您设置该权限!"));
    EXPECT_EQ(seams.messages[2].prompt, kNoRight);
    EXPECT_EQ(seams.messages[2].icon, Seams::Critical);
    EXPECT_EQ(seams.beeps, 1);
}

} // namespace
