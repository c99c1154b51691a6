#include "report/QueryCondition.h"
#include "ReportTestData.h"
#include "engine/Recordset.h"
#include "report/ComponentError.h"

#include <QDate>
#include <gtest/gtest.h>

using report::QueryCondition;

namespace {

using C = QueryCondition;

QueryCondition cond(const char *field, int type, C::Comparison op, const char *value, C::Join join = C::And)
{
    QueryCondition c;
    c.field = QString::fromUtf8(field);
    c.fieldType = type;
    c.comparison = op;
    c.value = QString::fromUtf8(value);
    c.join = join;
    return c;
}

struct TailCase
{
    const char *name;
    QList<QueryCondition> conditions;
    const char *tail;
};

void PrintTo(const TailCase &c, std::ostream *os)
{
    *os << c.name << ": " << c.conditions.size() << " conditions -> \"" << c.tail << '"';
}

class ConditionTail : public ::testing::TestWithParam<TailCase>
{
};

TEST_P(ConditionTail, IsQuotedSqliteText)
{
    EXPECT_EQ(report::buildConditionTail(GetParam().conditions), QString::fromUtf8(GetParam().tail));
}

const int T = engine::dbText, N = engine::dbDouble, B = engine::dbBoolean, D = engine::dbDate;

INSTANTIATE_TEST_SUITE_P(Table, ConditionTail,
    ::testing::Values(TailCase { "none", {}, "" },
        TailCase { "textEqual", { cond("名称", T, C::Equal, "张三") }, " WHERE \"名称\" = '张三'" },
        TailCase { "quoteDoubled", { cond("名称", T, C::Equal, "O'Brien") }, " WHERE \"名称\" = 'O''Brien'" },
        TailCase { "injection", { cond("名称", T, C::Equal, "x' OR '1'='1") }, " WHERE \"名称\" = 'x'' OR ''1''=''1'" },
        TailCase { "quotedFieldName", { cond("a\"b", T, C::NotEqual, "") }, " WHERE \"a\"\"b\" <> ''" },
        TailCase { "containsEscapesWildcards", { cond("备注", T, C::Contains, "50%_off\\") },
            " WHERE \"备注\" LIKE '%50\\%\\_off\\\\%' ESCAPE '\\'" },
        TailCase { "beginsWith", { cond("编号", T, C::BeginsWith, "01") }, " WHERE \"编号\" LIKE '01%' ESCAPE '\\'" },
        TailCase { "endsWith", { cond("编号", T, C::EndsWith, "9'") }, " WHERE \"编号\" LIKE '%9''' ESCAPE '\\'" },
        TailCase { "matchesStarAndQuestion", { cond("名称", T, C::Matches, "张*明?%") },
            " WHERE \"名称\" LIKE '张%明_\\%' ESCAPE '\\'" },
        TailCase { "number", { cond("月租", N, C::GreaterOrEqual, " 12.50 ") }, " WHERE \"月租\" >= 12.50" },
        TailCase { "fullWidthNumber", { cond("月租", N, C::Less, "－１２．５") }, " WHERE \"月租\" < -12.5" },
        TailCase { "plusSign", { cond("月租", N, C::Greater, "+3") }, " WHERE \"月租\" > 3" },
        TailCase { "booleanYes", { cond("计费状态", B, C::Equal, "是") }, " WHERE \"计费状态\" = 1" },
        TailCase { "booleanNo", { cond("计费状态", B, C::NotEqual, "False") }, " WHERE \"计费状态\" <> 0" },
        TailCase { "dateBySlash", { cond("开通日期", D, C::LessOrEqual, "2026/1/5") },
            " WHERE date(\"开通日期\") <= '2026-01-05'" },
        TailCase { "dateChinese", { cond("开通日期", D, C::Equal, "2026年12月17日") },
            " WHERE date(\"开通日期\") = '2026-12-17'" },
        TailCase {
            "emptyText", { cond("地址", T, C::IsEmpty, "ignored") }, " WHERE (\"地址\" IS NULL OR \"地址\" = '')" },
        TailCase { "notEmptyNumber", { cond("月租", N, C::IsNotEmpty, "") }, " WHERE \"月租\" IS NOT NULL" },
        TailCase {
            "numberContainsIsText", { cond("月租", N, C::Contains, "5") }, " WHERE \"月租\" LIKE '%5%' ESCAPE '\\'" },
        TailCase { "joins",
            { cond("a", T, C::Equal, "1"), cond("b", T, C::Equal, "2", C::Or), cond("c", T, C::Equal, "3") },
            " WHERE \"a\" = '1' OR \"b\" = '2' AND \"c\" = '3'" },
        TailCase { "firstJoinIgnored", { cond("a", T, C::Equal, "1", C::Or) }, " WHERE \"a\" = '1'" }),
    [](const auto &info) { return std::string(info.param.name); });

struct BadCase
{
    const char *name;
    QueryCondition condition;
};

void PrintTo(const BadCase &c, std::ostream *os)
{
    *os << c.name << ": field \"" << c.condition.field.toStdString() << "\" value \"" << c.condition.value.toStdString()
        << '"';
}

class ConditionRefused : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(ConditionRefused, NamesTheFieldAndBuildsNothing)
{
    try {
        report::buildConditionTail({ cond("编号", T, C::Equal, "ok"), GetParam().condition });
        ADD_FAILURE() << "accepted";
    } catch (const report::ComponentError &e) {
        if (!GetParam().condition.field.isEmpty()) {
            EXPECT_TRUE(e.description().contains(GetParam().condition.field)) << e.description().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ConditionRefused,
    ::testing::Values(BadCase { "wordForNumber", cond("月租", N, C::Equal, "abc") },
        BadCase { "numberThenSql", cond("月租", N, C::Equal, "1; DROP TABLE x") },
        BadCase { "numberExpression", cond("月租", N, C::Equal, "1+1") },
        BadCase { "emptyNumber", cond("月租", N, C::Equal, "") },
        BadCase { "twoPoints", cond("月租", N, C::Equal, "1.2.3") },
        BadCase { "notABoolean", cond("计费状态", B, C::Equal, "也许") },
        BadCase { "notADate", cond("开通日期", D, C::Equal, "2026-13-01") },
        BadCase { "noField", cond("", T, C::Equal, "x") }),
    [](const auto &info) { return std::string(info.param.name); });

// The tails run on a real data file select exactly the rows they describe, whatever the values hold.
class ConditionOnData : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = reporttest::openFreshDataFile();
        add("0001", "O'Brien", "50%_off", 12.5, QDate(2026, 1, 5), true);
        add("0002", "张三明", "5000 off", 30, QDate(2026, 12, 17), false);
        add("0003", "张明x", "a\\b", 0, QDate(2025, 6, 1), true);
        add("0004", "x' OR '1'='1", QString(), 12.5, QDate(), false);
    }
    void add(const char *number, const QString &name, const QString &note, double rent, QDate opened, bool billed)
    {
        db->execute(QStringLiteral(
                        "INSERT INTO 用户资料 (编号, 名称, 备注, 月租, 开通日期, 计费状态) VALUES (?, ?, ?, ?, ?, ?)"),
            { QString::fromUtf8(number), name, note.isNull() ? QVariant() : QVariant(note), rent,
                opened.isValid() ? QVariant(opened) : QVariant(), billed });
    }
    QStringList numbers(const QList<QueryCondition> &conditions)
    {
        auto rs = db->openRecordset(QStringLiteral("SELECT 编号 FROM 用户资料") + report::buildConditionTail(conditions)
                + QStringLiteral(" ORDER BY 编号"),
            engine::RecordsetType::Snapshot);
        QStringList out;
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString();
        return out;
    }
    std::shared_ptr<engine::Database> db;
};

TEST_F(ConditionOnData, SelectsExactlyTheDescribedRows)
{
    const QStringList n1 { "0001" }, n4 { "0004" };
    EXPECT_EQ(numbers({ cond("名称", T, C::Equal, "O'Brien") }), n1);
    EXPECT_EQ(numbers({ cond("名称", T, C::Equal, "x' OR '1'='1") }), n4);
    EXPECT_EQ(numbers({ cond("备注", T, C::Contains, "%_") }), n1);
    EXPECT_EQ(numbers({ cond("备注", T, C::BeginsWith, "50") }), (QStringList { "0001", "0002" }));
    EXPECT_EQ(numbers({ cond("备注", T, C::Contains, "\\") }), QStringList { "0003" });
    EXPECT_EQ(numbers({ cond("名称", T, C::Matches, "张*明") }), QStringList { "0002" });
    EXPECT_EQ(numbers({ cond("名称", T, C::Matches, "张?x") }), QStringList { "0003" });
    EXPECT_EQ(numbers({ cond("月租", N, C::Equal, "12.50") }), (QStringList { "0001", "0004" }));
    EXPECT_EQ(numbers({ cond("月租", N, C::Greater, "12.5"), cond("计费状态", B, C::Equal, "否", C::Or) }),
        (QStringList { "0002", "0004" }));
    EXPECT_EQ(numbers({ cond("计费状态", B, C::Equal, "是"), cond("月租", N, C::Equal, "0") }), QStringList { "0003" });
    EXPECT_EQ(numbers({ cond("开通日期", D, C::GreaterOrEqual, "2026-01-05") }), (QStringList { "0001", "0002" }));
    EXPECT_EQ(numbers({ cond("开通日期", D, C::Equal, "2026/12/17") }), QStringList { "0002" });
    EXPECT_EQ(numbers({ cond("开通日期", D, C::IsEmpty, "") }), n4);
    EXPECT_EQ(numbers({ cond("备注", T, C::IsEmpty, "") }), n4);
    EXPECT_EQ(numbers({ cond("备注", T, C::IsNotEmpty, "") }), (QStringList { "0001", "0002", "0003" }));
    // The table is still whole after every value above.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM 用户资料")).toInt(), 4);
}

} // namespace
