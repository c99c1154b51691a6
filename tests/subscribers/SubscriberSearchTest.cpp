#include "subscribers/SubscriberSearch.h"
#include "ListFixture.h"

#include <algorithm>
#include <functional>

using namespace subscribers;

// Today is 2026-12-17.
class SubscriberSearchTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        auto row = [&](const char *number, const char *name, const QVariant &opened, bool billed,
                       const QVariant &balance, QVariantMap more = {}) {
            more.insert("编号", QString::fromUtf8(number));
            more.insert("名称", QString::fromUtf8(name));
            more.insert("开通日期", opened);
            more.insert("计费状态", billed);
            more.insert("当前余额", balance);
            addRow(more);
        };
        row("S1", "O'Brien", QDate(2020, 1, 1), true, 10.0,
            { { "区域", "东区" }, { "用户类型", "家庭" }, { "销售人员", "张三" }, { "电话", "13800001111" },
                { "地址", "中山路1号" }, { "单位", "甲公司" }, { "IP地址", "10.0.0.1" }, { "身份证", "110101" } });
        row("S2", "100%纯网", QDate(2021, 6, 1), false, -5.0,
            { { "区域", "西区" }, { "用户类型", "单位" }, { "销售人员", "张三丰" }, { "电话", "0571-8888" },
                { "地址", "解放路[2]号" }, { "单位", "乙公司" }, { "IP地址", "10.0.0.12" }, { "身份证", "330102" } });
        row("S3", "a_b", QDate(2026, 12, 17), true, 0.0);
        row("S4", "axb", QDate(2022, 1, 1), true, 20.0);
        row("S5", "张小三", QDate(2023, 1, 1), true, 5.0);
        row("S6", "张三", QVariant(), true, QVariant());
        dbData->execute("UPDATE 用户资料 SET 开通日期 = '2026-12-17 08:30:00' WHERE 编号 = 'S6'");
        row("S7", "old", QDate(1979, 12, 31), true, 1.0);
        row("S8", "future", QDate(2026, 12, 18), true, 1.0);
        row("S9", "nodate", QVariant(), true, 1.0);
    }

    SearchCriteria base() const
    {
        SearchCriteria c;
        c.installFrom = QDate(1980, 1, 1);
        c.installTo = QDate(2026, 12, 17);
        c.endFrom = c.paidFrom = QDate(1980, 1, 1);
        c.endTo = c.paidTo = QDate(2026, 12, 17);
        return c;
    }
    QStringList found(const SearchCriteria &c)
    {
        const SearchQuery q = BuildSearch(c);
        QStringList l = numbers(q.sql, q.params);
        std::sort(l.begin(), l.end());
        return l;
    }
};

TEST_F(SubscriberSearchTest, ConditionsOnTheSubscriberData)
{
    struct Case
    {
        const char *label;
        std::function<void(SearchCriteria &)> set;
        QStringList expected;
    };
    const QList<Case> cases {
        { "no criteria: opened from 1980-01-01 to today, a time of day on the last day counts, no date hides nobody",
            [](SearchCriteria &) {}, { "S1", "S2", "S3", "S4", "S5", "S6", "S9" } },
        { "a name with a quote", [](SearchCriteria &c) { c.name = "O'Brien"; }, { "S1" } },
        { "a lone quote", [](SearchCriteria &c) { c.name = "'"; }, { "S1" } },
        { "Latin letters in any case", [](SearchCriteria &c) { c.name = "o'b"; }, { "S1" } },
        { "quote games stay text", [](SearchCriteria &c) { c.name = "' OR '1'='1"; }, {} },
        { "SQL comment stays text", [](SearchCriteria &c) { c.name = "x') OR 1=1 --"; }, {} },
        { "% is a character", [](SearchCriteria &c) { c.name = "%"; }, { "S2" } },
        { "_ is a character", [](SearchCriteria &c) { c.name = "_"; }, { "S3" } },
        { "a backslash is a character", [](SearchCriteria &c) { c.name = "\\"; }, {} },
        { "* stands for any characters", [](SearchCriteria &c) { c.name = "张*三"; }, { "S5", "S6" } },
        { "? stands for one character", [](SearchCriteria &c) { c.name = "张?三"; }, { "S5" } },
        { "brackets are characters", [](SearchCriteria &c) { c.address = "[2]"; }, { "S2" } },
        { "salesman equals, not contains", [](SearchCriteria &c) { c.salesman = "张三"; }, { "S1" } },
        { "salesman part finds nothing", [](SearchCriteria &c) { c.salesman = "张"; }, {} },
        { "area equals", [](SearchCriteria &c) { c.area = "东区"; }, { "S1" } },
        { "type equals", [](SearchCriteria &c) { c.type = "单位"; }, { "S2" } },
        { "unit contains", [](SearchCriteria &c) { c.unit = "乙"; }, { "S2" } },
        { "IP contains", [](SearchCriteria &c) { c.ip = "10.0.0.1"; }, { "S1", "S2" } },
        { "phone contains", [](SearchCriteria &c) { c.phone = "0571"; }, { "S2" } },
        { "id card contains", [](SearchCriteria &c) { c.idCard = "0101"; }, { "S1" } },
        { "报停 finds suspended", [](SearchCriteria &c) { c.billing = "报停"; }, { "S2" } },
        { "未报停 finds billed", [](SearchCriteria &c) { c.billing = "未报停"; },
            { "S1", "S3", "S4", "S5", "S6", "S9" } },
        { "any other billing text counts as suspended", [](SearchCriteria &c) { c.billing = "xyz"; }, { "S2" } },
        { "only the upper balance: from 0", [](SearchCriteria &c) { c.balanceTo = "10"; }, { "S1", "S3", "S5", "S9" } },
        { "only the lower balance: not applied", [](SearchCriteria &c) { c.balanceFrom = "5"; },
            { "S1", "S2", "S3", "S4", "S5", "S6", "S9" } },
        { "negative range",
            [](SearchCriteria &c) {
                c.balanceFrom = "-10";
                c.balanceTo = "0";
            },
            { "S2", "S3" } },
        { "leading numbers of the boxes",
            [](SearchCriteria &c) {
                c.balanceFrom = "abc";
                c.balanceTo = "7.5元";
            },
            { "S3", "S5", "S9" } },
        { "opening dates",
            [](SearchCriteria &c) {
                c.installFrom = QDate(2021, 1, 1);
                c.installTo = QDate(2021, 12, 31);
            },
            { "S2", "S9" } },
        { "every condition together",
            [](SearchCriteria &c) {
                c.name = "a";
                c.billing = "未报停";
                c.balanceTo = "100";
            },
            { "S3", "S4", "S9" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        SearchCriteria criteria = base();
        c.set(criteria);
        EXPECT_EQ(found(criteria), c.expected);
    }
}

TEST_F(SubscriberSearchTest, OperatorTextIsNeverPartOfTheSqlText)
{
    SearchCriteria c = base();
    c.name = "O'Brien";
    c.area = "东区'--";
    c.salesman = "x\"y";
    c.balanceTo = "1;DELETE";
    const SearchQuery q = BuildSearch(c);
    for (const QString &typed :
        { c.name, c.area, c.salesman, c.balanceTo, QStringLiteral("Brien"), QStringLiteral("DELETE") })
        EXPECT_FALSE(q.sql.contains(typed)) << typed.toStdString();
    EXPECT_EQ(q.sql.count('?'), q.params.size());
}

TEST_F(SubscriberSearchTest, PaidAndArrearsOptionsListOneRowPerPayment)
{
    addPayment("R1", "S1", QDate(2026, 12, 1));
    addPayment("R2", "S1", QDate(2026, 12, 10));
    addPayment("R3", "S2", QDate(2026, 12, 5));
    addPayment("R4", "S3", QDate(2026, 12, 5)); // balance 0: in neither
    addPayment("R5", "S4", QDate(2025, 1, 1)); // before the period
    addPayment("R6", "S5", QDate(2026, 12, 17));
    dbData->execute("UPDATE 收费资料 SET 收费日期 = '2026-12-17 15:00:00' WHERE 收费编号 = 'R6'");

    SearchCriteria paid = base();
    paid.option = SearchCriteria::YiShouFei;
    paid.paidFrom = QDate(2026, 12, 1);
    paid.name = "nobody"; // the other criteria take no part
    EXPECT_EQ(found(paid), QStringList({ "S1", "S1", "S5" }));
    const SearchQuery pq = BuildSearch(paid);
    auto rs = dbData->openRecordset(pq.sql, engine::RecordsetType::Snapshot, pq.params);
    EXPECT_EQ(rs->fieldNames(),
        QStringList({ "编号", "名称", "电话", "地址", "余额", "计费中", "收费日期", "终止日期", "备注" }));

    SearchCriteria arrears = base();
    arrears.option = SearchCriteria::QianFei;
    arrears.endFrom = QDate(2026, 12, 1);
    arrears.paidFrom = QDate(2027, 1, 1); // the paid pickers take no part
    EXPECT_EQ(found(arrears), QStringList({ "S2" }));
    const SearchQuery aq = BuildSearch(arrears);
    rs = dbData->openRecordset(aq.sql, engine::RecordsetType::Snapshot, aq.params);
    EXPECT_EQ(rs->fieldNames(),
        QStringList({ "编号", "名称", "电话", "地址", "当前余额", "计费状态", "收费日期", "终止日期", "备注" }));

    arrears.endFrom = QDate(2026, 12, 6);
    EXPECT_TRUE(found(arrears).isEmpty());
}

TEST(SubscriberSearchText, PatternAndLeadingNumber)
{
    EXPECT_EQ(ContainsPattern("ab"), "%ab%");
    EXPECT_EQ(ContainsPattern("1%_\\"), "%1\\%\\_\\\\%");
    EXPECT_EQ(ContainsPattern("a*b?"), "%a%b_%");
    EXPECT_EQ(LeadingNumber("12.5元"), Money::fromString("12.5"));
    EXPECT_EQ(LeadingNumber(" -3"), Money::fromInt(-3));
    EXPECT_EQ(LeadingNumber("abc"), Money());
    EXPECT_EQ(LeadingNumber(""), Money());
    EXPECT_EQ(LeadingNumber("1.2.3"), Money::fromString("1.2"));
}
