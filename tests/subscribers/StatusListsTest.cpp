/*
 * Checks the queries behind the four status lists and the figures of the statistics message. The
 * arrears and paid lists depend on the System settings, so they are built anew after each change
 * of settings and run against seven fixed subscribers. The billed and suspended lists go by 计费状态
 * alone. The statistics tests start without those seven rows and add their own balances.
 */
#include "subscribers/StatusLists.h"
#include "ListFixture.h"

using namespace subscribers;

namespace {

// One round of settings with the lists it must give. No settings means the defaults, and the
// expected numbers are in sorted order because listed() sorts.
struct SettingsCase
{
    const char *label;
    QList<std::pair<const char *, const char *>> settings; // section System
    QStringList arrears; // 欠费用户 and 未交费用户
    QStringList paid; // 已交费用户
};

} // namespace

// Today is 2026-12-17 (the scripted clock).
class StatusListsTest : public ListFixture
{
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        const QDate today(2026, 12, 17);
        seams.clock = QDateTime(today, QTime(9, 30));
        addRow({ { "编号", "A1" }, { "计费状态", true }, { "当前余额", 100.0 }, { "终止日期", QDate(2026, 12, 31) } });
        addRow({ { "编号", "A2" }, { "计费状态", true }, { "当前余额", 0.0 }, { "终止日期", today } });
        addRow({ { "编号", "A3" }, { "计费状态", true }, { "当前余额", -30.0 }, { "终止日期", QDate(2026, 12, 16) } });
        addRow({ { "编号", "A4" }, { "计费状态", false }, { "当前余额", -20.0 }, { "终止日期", QDate(2026, 11, 1) } });
        addRow({ { "编号", "A5" }, { "计费状态", true }, { "当前余额", QVariant() }, { "终止日期", QVariant() } });
        addRow({ { "编号", "A6" }, { "计费状态", false }, { "当前余额", 0.01 }, { "终止日期", QDate(2027, 1, 1) } });
        // Paid until today, written with a time by an older program: still today.
        addRow({ { "编号", "A7" }, { "计费状态", true }, { "当前余额", 50.0 } });
        // Compared as plain text, '2026-12-17 10:00:00' comes after '2026-12-17', so A7 would slip
        // into the paid list if its time counted.
        dbData->execute("UPDATE 用户资料 SET 终止日期 = '2026-12-17 10:00:00' WHERE 编号 = 'A7'");
    }
    QStringList listed(const StatusList &l) { return sorted(numbers(l.sql)); }
};

TEST_F(StatusListsTest, ArrearsAndPaidListsFollowTheSettings)
{
    // By date, arrears end before the QianFeiDate and paid ones after the YiJiaoDate: with
    // 2026-12-01 only A4 (1 November) is in arrears. By balance the limits themselves are left
    // out: below 0.01 takes A2 (0) but not A6 (0.01), and above 50 takes A1 (100) but not A7 (50).
    // A5, with Null in both fields, is in none of these lists.
    const QList<SettingsCase> cases {
        { "defaults: by date, today; paid until today is in neither", {}, { "A3", "A4" }, { "A1", "A6" } },
        { "by balance 0",
            { { "QianFei", "False" }, { "YuEQianFei", "0" }, { "YiJiao", "False" }, { "yuEYiJiao", "0" } },
            { "A3", "A4" }, { "A1", "A6", "A7" } },
        { "stored dates", { { "QianFeiDate", "2026-12-01" }, { "YiJiaoDate", "2026-12-20" } }, { "A4" },
            { "A1", "A6" } },
        { "slashed date form", { { "QianFeiDate", "2026/12/1" } }, { "A4" }, { "A1", "A6" } },
        { "a date that is none falls back to today", { { "QianFeiDate", "明天" }, { "YiJiaoDate", "" } },
            { "A3", "A4" }, { "A1", "A6" } },
        { "amounts are strict",
            { { "QianFei", "False" }, { "YuEQianFei", "0.01" }, { "YiJiao", "False" }, { "yuEYiJiao", "50" } },
            { "A2", "A3", "A4" }, { "A1" } },
        { "negative threshold", { { "QianFei", "False" }, { "YuEQianFei", "-25" } }, { "A3" }, { "A1", "A6" } },
        { "an amount that is no number counts as 0",
            { { "QianFei", "False" }, { "YuEQianFei", "abc" }, { "YiJiao", "False" },
                { "yuEYiJiao", "1; DROP TABLE 用户资料" } },
            { "A3", "A4" }, { "A1", "A6", "A7" } },
        { "Boolean stored as -1 and 0", { { "QianFei", "-1" }, { "YiJiao", "0" } }, { "A3", "A4" },
            { "A1", "A6", "A7" } },
    };
    for (const SettingsCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Settings would otherwise carry over from the case before.
        testsupport::clearSettings();
        for (const auto &[key, value] : c.settings)
            SaveSetting(QStringLiteral("System"), QString::fromUtf8(key), QString::fromUtf8(value));
        EXPECT_EQ(listed(ArrearsList()), c.arrears);
        EXPECT_EQ(listed(PaidList()), c.paid);
        EXPECT_EQ(ArrearsList().title, QStringLiteral("欠费用户"));
        EXPECT_EQ(PaidList().title, QStringLiteral("已交费用户"));
    }
}

TEST_F(StatusListsTest, BilledAndSuspendedSplitTheRegister)
{
    SaveSetting("System", "QianFei", "False"); // no setting moves these two
    // A5 is billed although its balance and date are Null. The five and the two together make up
    // all seven rows.
    const QStringList billed = listed(NoStopList());
    const QStringList stopped = listed(StopCalcList());
    EXPECT_EQ(billed, QStringList({ "A1", "A2", "A3", "A5", "A7" }));
    EXPECT_EQ(stopped, QStringList({ "A4", "A6" }));
    EXPECT_EQ(NoStopList().title, QStringLiteral("未报停用户资料"));
    EXPECT_EQ(StopCalcList().title, QStringLiteral("报停用户资料"));
}

// Derives from ListFixture, not StatusListsTest, so that the seven rows there do not enter the
// counts.
class UserStatisticsTest : public ListFixture
{
};

TEST_F(UserStatisticsTest, CountsAndSumsByBalance)
{
    for (const auto &[number, balance] : QList<std::pair<QString, QVariant>> {
             { "S1", 100.0 }, { "S2", 0.0 }, { "S3", -30.0 }, { "S4", -20.0 }, { "S5", QVariant() } })
        addRow({ { "编号", number }, { "当前余额", balance } });
    // S5 has no balance: it counts as registered but in none of the three groups, so 1 + 1 + 2
    // gives 4 of 5. The total is 100 - 30 - 20 = 50.
    const UserStatistics s = CountUsers(*dbData);
    EXPECT_EQ(s.registered, 5);
    EXPECT_EQ(s.unpaid, 1);
    EXPECT_EQ(s.paid, 1);
    EXPECT_EQ(s.arrears, 2);
    EXPECT_EQ(StatisticsMessage(s),
        QStringLiteral("登记用户数:5户;\n未交费用户:1户\n已交费用户:1户\n欠费用户数:2户\n\n用户当前余额合计:50元;\n"
                       "已交用户余额合计:100元;\n欠费金额合计:    50元."));
}

TEST_F(UserStatisticsTest, DecimalBalancesAddUpExactly)
{
    // Ten balances of 0.1 sum to 1 exactly; in double arithmetic they would not.
    for (int i = 0; i < 10; ++i)
        addRow({ { "编号", QStringLiteral("P%1").arg(i) }, { "当前余额", 0.1 } });
    // Brings the total to 1 - 12.35 = -11.35.
    addRow({ { "编号", "M1" }, { "当前余额", -12.35 } });
    const UserStatistics s = CountUsers(*dbData);
    EXPECT_EQ(s.paidSum, Money::fromInt(1));
    // The arrears sum is kept negative; only the message shows it without the sign, as 12.35.
    EXPECT_EQ(s.arrearsSum, -Money::fromString("12.35"));
    const QString m = StatisticsMessage(s);
    EXPECT_TRUE(m.contains(QStringLiteral("用户当前余额合计:-11.35元;"))) << m.toStdString();
    EXPECT_TRUE(m.contains(QStringLiteral("已交用户余额合计:1元;")));
    EXPECT_TRUE(m.endsWith(QStringLiteral("欠费金额合计:    12.35元.")));
}
