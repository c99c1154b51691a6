#include "charging/PayLookup.h"
#include "PayFixture.h"

namespace {

class PayLookupTest : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        addSubscriber("A001", "张三", "东街1号", "一中");
        addSubscriber("A002", "A001李四", "西街", "二中"); // a name that holds another subscriber's number
        addSubscriber("A003", "王五", "南街", "张三公司"); // 张三 in the unit only
        addSubscriber("A004", "赵六", "光明路张三巷", "三中"); // 张三 in the address only
        addSubscriber("A005", "孙七", "光明路9号", "四中");
        addSubscriber("A006", "O'Brien", "港口路", "");
        addSubscriber("A007", "100%满意", "港口路", "");
        addSubscriber("A008", "1000满意", "港口路", "");
        addSubscriber("A009", "a_b", "港口路", "");
        addSubscriber("A010", "axb", "港口路", "");
        rUser = dbData->openRecordset("用户资料", engine::RecordsetType::Table);
    }

    QStringList numbers(const PayLookup::KeywordResult &r)
    {
        QStringList out;
        for (const auto &c : r.candidates)
            out << c.number;
        return out;
    }

    RecordsetPtr rUser;
};

TEST_F(PayLookupTest, ExactNumberIsFoundBeforeAnyKeyword)
{
    ASSERT_TRUE(PayLookup::FindExact(*dbData, *rUser, "A001"));
    EXPECT_EQ(rUser->value("名称").toString(), "张三");
    EXPECT_FALSE(PayLookup::FindExact(*dbData, *rUser, "A00")) << "a prefix is no number";
    EXPECT_FALSE(PayLookup::FindExact(*dbData, *rUser, "zzz"));
}

struct KeywordCase
{
    const char *keyword;
    QStringList order;
    const char *field;
    QStringList numbers;
};

TEST_F(PayLookupTest, KeywordSearchFollowsTheSearchOrder)
{
    const QStringList def = PayLookup::DefaultOrder();
    const QStringList addressFirst { "地址", "名称", "单位" };
    const QStringList unitFirst { "单位", "名称", "地址" };
    const KeywordCase cases[] = {
        { "张三", def, "名称", { "A001" } },
        // Moved to the top, the address is searched first although a name matches too.
        { "张三", addressFirst, "地址", { "A004" } },
        { "张三", unitFirst, "单位", { "A003" } },
        // Only in the address: found there with the default order.
        { "光明", def, "地址", { "A004", "A005" } },
        { "四中", def, "单位", { "A005" } },
        { "不存在", def, "", {} },
        // Wildcard characters and quotes are taken literally.
        { "'", def, "名称", { "A006" } },
        { "O'B", def, "名称", { "A006" } },
        { "%", def, "名称", { "A007" } },
        { "0%", def, "名称", { "A007" } },
        { "_", def, "名称", { "A009" } },
        { "a_", def, "名称", { "A009" } },
        { "*", def, "", {} },
        // Letters match without regard to case, as in the original file.
        { "o'brien", def, "名称", { "A006" } },
    };
    for (const auto &c : cases) {
        const auto r = PayLookup::SearchKeyword(*dbData, QString::fromUtf8(c.keyword), c.order);
        EXPECT_EQ(r.field, QString::fromUtf8(c.field)) << c.keyword;
        EXPECT_EQ(numbers(r), c.numbers) << c.keyword << " in " << c.order.join(",").toStdString();
        EXPECT_FALSE(r.capped);
    }
}

TEST_F(PayLookupTest, AtMostAHundredCandidates)
{
    for (int i = 0; i < 101; ++i)
        addSubscriber(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("批量%1").arg(i));
    auto r = PayLookup::SearchKeyword(*dbData, "批量", PayLookup::DefaultOrder());
    EXPECT_EQ(r.candidates.size(), 100);
    EXPECT_TRUE(r.capped);
    dbData->execute("DELETE FROM 用户资料 WHERE 编号 = 'B100'");
    r = PayLookup::SearchKeyword(*dbData, "批量", PayLookup::DefaultOrder());
    EXPECT_EQ(r.candidates.size(), 100);
    EXPECT_TRUE(r.capped) << "exactly 100 rows still warn";
    dbData->execute("DELETE FROM 用户资料 WHERE 编号 = 'B099'");
    r = PayLookup::SearchKeyword(*dbData, "批量", PayLookup::DefaultOrder());
    EXPECT_EQ(r.candidates.size(), 99);
    EXPECT_FALSE(r.capped);
}

} // namespace

namespace {

// Many addresses match before the only name that does: the name still wins, and the addresses it outranks are not
// listed.
TEST_F(PayLookupTest, AnEarlierFieldWinsThoughItsMatchComesLastInTheTable)
{
    for (int i = 0; i < 150; ++i)
        addSubscriber(
            QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("某人"), QStringLiteral("批量路"));
    addSubscriber(QStringLiteral("C999"), QStringLiteral("批量先生"), QStringLiteral("北街"));
    const auto r = PayLookup::SearchKeyword(*dbData, "批量", PayLookup::DefaultOrder());
    EXPECT_EQ(r.field, "名称");
    EXPECT_EQ(numbers(r), QStringList { "C999" });
    EXPECT_FALSE(r.capped);
    const auto byAddress = PayLookup::SearchKeyword(*dbData, "批量", { "地址", "名称" });
    EXPECT_EQ(byAddress.field, "地址");
    EXPECT_EQ(byAddress.candidates.size(), 100);
    EXPECT_EQ(byAddress.candidates.first().number, "C000");
    EXPECT_TRUE(byAddress.capped);
}

} // namespace
