#include "DorvaneFixture.h"

#include <QDate>

using namespace dorvanetest;

namespace {

struct CheckCase
{
    const char *name;
    const char *columnType;
    QVariantList values; // one row each; an invalid QVariant is Null
    QStringList expected;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name << ": " << c.values.size() << " rows of " << c.columnType << ", later occurrences ";
    if (c.expected.isEmpty())
        *os << "none";
    else
        *os << '"' << c.expected.join(QStringLiteral("\", \"")).toStdString() << '"';
}

class CheckCases : public DorvaneTest, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(CheckCases, ListsEachLaterOccurrenceInRowOrder)
{
    const CheckCase &c = GetParam();
    QList<QVariantList> rows;
    for (const QVariant &v : c.values)
        rows << QVariantList { v };
    const QString path = dataFileWithTable(
        QString("CREATE TABLE 检查 (值 %1)").arg(c.columnType), "INSERT INTO 检查 (值) VALUES (?)", rows);
    Form1 form;
    EXPECT_EQ(runCheck(form, path, "检查", "值"), c.expected);
    EXPECT_EQ(form.windowTitle(), QString("已完成检查: 共有%1项重复值!").arg(c.expected.size()));
}

const QVariant Null;

INSTANTIATE_TEST_SUITE_P(Values, CheckCases,
    ::testing::Values(CheckCase { "letterCase", "TEXT", { "A", "b", "B", "A", "a" }, { "B", "A", "a" } },
        CheckCase { "allDistinct", "TEXT", { "x", "y", "z", "xy" }, {} }, CheckCase { "noRows", "TEXT", {}, {} },
        CheckCase { "twoNulls", "TEXT", { Null, Null }, {} },
        CheckCase { "nullBetweenRepeats", "TEXT", { "k", Null, "K", Null }, { "K" } },
        CheckCase { "emptyTextIsAValue", "TEXT", { "", Null, "", "x", "" }, { "", "" } },
        CheckCase { "threeTimes", "TEXT", { "张三", "李四", "张三", "王五", "张三" }, { "张三", "张三" } },
        CheckCase { "blanksCount", "TEXT", { "a", "a ", " a" }, {} },
        CheckCase { "numbers", "DOUBLE", { 1, 2.0, 2, 1.5, 0.1 + 0.2, 0.3, 1 }, { "2", "0.3", "1" } },
        CheckCase {
            "dates", "DATETIME", { QDate(2026, 1, 2), QDate(2026, 1, 3), QDate(2026, 1, 2) }, { "2026-01-02" } }),
    [](const ::testing::TestParamInfo<CheckCase> &info) { return std::string(info.param.name); });

} // namespace

TEST_F(DorvaneTest, EachCheckStartsFromAnEmptyCollectionAndList)
{
    const QString path
        = dataFileWithTable("CREATE TABLE t (v TEXT)", "INSERT INTO t (v) VALUES (?)", { { "a" }, { "a" }, { "b" } });
    Form1 form;
    EXPECT_EQ(runCheck(form, path, "t", "v"), QStringList { "a" });
    form.cmdFind_Click();
    EXPECT_EQ(listed(form.List1), QStringList { "a" }) << "a second check must not count the first one's values";
    EXPECT_EQ(form.windowTitle(), QString("已完成检查: 共有1项重复值!"));
}

TEST_F(DorvaneTest, ChecksTheFieldChosenNotTheFirst)
{
    const QString path = dataFileWithTable("CREATE TABLE t (a TEXT, b TEXT)", "INSERT INTO t (a, b) VALUES (?, ?)",
        { { "x", "1" }, { "x", "2" }, { "y", "2" } });
    Form1 form;
    EXPECT_EQ(runCheck(form, path, "t", "b"), QStringList { "2" });
    ASSERT_TRUE(choose(form.cboField, "a"));
    form.cmdFind_Click();
    EXPECT_EQ(listed(form.List1), QStringList { "x" });
}
