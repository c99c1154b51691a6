/*
 * Tests the store behind the work-order window against a real database. An order takes a number
 * from offerNumber, is stored and applied to its subscriber by saveAndApply in one unit, and the
 * Effect that comes back is turned into messages by announce. The tests look up the subscriber
 * with findSubscriber before saving, because the store takes the work unit from that row. The last
 * number used lives in the PaiGongDanNum setting, which new stores start from. Messages, beeps and
 * the clock are taken over by ScriptedSeams.
 */
#include "subscribers/WorkOrderStore.h"
#include "SubscriberFixture.h"
#include "core/Settings.h"
#include "engine/EngineError.h"
#include "engine/Recordset.h"

#include <QLocale>

using subscribers::WorkOrderStore;

namespace {

// Old and new values differ in every pair, so a test can tell whether the subscriber's row was
// replaced. The work unit and the order number stay empty, because the store supplies both.
WorkOrderValues orderFor(const QString &number, const QString &type)
{
    WorkOrderValues v;
    v.subscriberNumber = number;
    v.businessType = type;
    v.name = QStringLiteral("张三");
    v.subscriberType = QStringLiteral("家庭");
    v.address = QStringLiteral("东街1号");
    v.ipAddress = QStringLiteral("10.0.0.8");
    v.phone = QStringLiteral("6612345");
    v.contact = QStringLiteral("李四");
    v.newName = QStringLiteral("王五");
    v.newSubscriberType = QStringLiteral("网吧");
    v.newAddress = QStringLiteral("西街2号");
    v.newIpAddress = QStringLiteral("10.0.0.9");
    v.newPhone = QStringLiteral("6654321");
    v.acceptanceDate = QDate(2008, 5, 25);
    v.appointmentDate = QDate(2008, 5, 26);
    v.remark = QStringLiteral("加急");
    return v;
}

} // namespace

class WorkOrderStoreTest : public SubscriberFixture
{
protected:
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        // Resumption periods count from today, so the clock is fixed in May 2008 to make the
        // expected end dates constant.
        seams.clock = QDateTime(QDate(2008, 5, 25), QTime(10, 0));
    }
    QVariant field(const QString &number, const QString &name)
    {
        // A column name cannot be bound as a parameter, so it is quoted into the statement, while
        // the subscriber number is bound.
        return dbData->scalar(
            QStringLiteral("SELECT %1 FROM 用户资料 WHERE 编号 = ?").arg(engine::quoteIdentifier(name)), { number });
    }
    void setField(const QString &number, const QString &name, const QVariant &value)
    {
        dbData->execute(QStringLiteral("UPDATE 用户资料 SET %1 = ? WHERE 编号 = ?").arg(engine::quoteIdentifier(name)),
            { value, number });
    }
    // The order stored and applied to its subscriber (statusKey's billing for 报停 and 复机) in one unit, as the
    // window saves it, the new IP as typed; the number stored goes to *used.
    static WorkOrderStore::Effect saveOrder(WorkOrderStore &store, const WorkOrderValues &v, const QString &statusKey,
        QString *used = nullptr, const std::function<void(const QString &)> &onRenumbered = {})
    {
        // The effect is filled through a reference and returned by value, so callers can hand it
        // straight to announce once the save is over.
        WorkOrderStore::Effect effect;
        const QString number = store.saveAndApply(v, statusKey, false, effect, onRenumbered);
        if (used)
            *used = number;
        return effect;
    }
    testsupport::ScriptedSeams seams;
};

TEST_F(WorkOrderStoreTest, NumbersStartAfterTheDefaultAndKeepTheirWidth)
{
    WorkOrderStore store;
    // With nothing stored the first offer is 0000002, seven digits wide. Offering alone does not
    // move the counter, so asking twice gives the same number.
    EXPECT_EQ(store.offerNumber(), "0000002");
    // An order that is not stored uses nothing up.
    EXPECT_EQ(store.offerNumber(), "0000002");
    addSubscriber("A1", "张三");
    ASSERT_TRUE(store.findSubscriber("A1"));
    QString used;
    saveOrder(store, orderFor("A1", "开户"), "A1", &used);
    EXPECT_EQ(used, "0000002");
    // The setting holds the number last used and not the next one. Adding one to it gives the
    // following offer, 0000003.
    EXPECT_EQ(GetSetting("System", "PaiGongDanNum"), "0000002");
    EXPECT_EQ(store.offerNumber(), "0000003");
    // A window loaded later starts from the setting.
    WorkOrderStore later;
    EXPECT_EQ(later.offerNumber(), "0000003");
}

// With 0000002 and 0000003 taken, saving tries 0000002, moves to 0000003, then to 0000004, which
// is free. The callback runs once for each move, and the setting has already been written when it
// does.
TEST_F(WorkOrderStoreTest, TakenNumbersAreSkippedSilentlyAndRemembered)
{
    addSubscriber("A1", "张三");
    addWorkOrder("0000002", "A1");
    addWorkOrder("0000003", "A1");
    WorkOrderStore store;
    ASSERT_TRUE(store.findSubscriber("A1"));
    QStringList renumbered;
    QStringList settingAtRenumber;
    QString used;
    saveOrder(store, orderFor("A1", "开户"), "A1", &used, [&](const QString &n) {
        renumbered << n;
        // Read inside the callback to prove the order of steps: the setting already holds the new
        // number when the caller is told of it.
        settingAtRenumber << GetSetting("System", "PaiGongDanNum");
    });
    EXPECT_EQ(used, "0000004");
    EXPECT_EQ(renumbered, QStringList({ "0000003", "0000004" }));
    EXPECT_EQ(settingAtRenumber, QStringList({ "0000003", "0000004" }));
    EXPECT_EQ(GetSetting("System", "PaiGongDanNum"), "0000004");
    // Two orders from the setup plus the one just saved.
    EXPECT_EQ(countAll("工程申请"), 3);
    EXPECT_EQ(store.offerNumber(), "0000005");
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(WorkOrderStoreTest, ANumberOutgrowingItsWidthWidensIt)
{
    // Two digits are stored, so the next number is padded to two, but 99 + 1 needs three and must
    // not be cut.
    SaveSetting("System", "PaiGongDanNum", "99");
    WorkOrderStore store;
    EXPECT_EQ(store.offerNumber(), "100");
}

TEST_F(WorkOrderStoreTest, TheOrderStoresEveryBoxAndTheSubscribersWorkUnit)
{
    addSubscriber("A1", "张三");
    // The order passed in has no unit, so the 星光公司 read back below can only come from the
    // subscriber's row.
    setField("A1", "单位", QStringLiteral("星光公司"));
    WorkOrderStore store;
    ASSERT_TRUE(store.findSubscriber("A1"));
    const WorkOrderValues v = orderFor("A1", "迁户");
    saveOrder(store, v, "A1");
    ASSERT_TRUE(store.findOrder("0000002"));
    const WorkOrderValues back = store.currentOrder();
    EXPECT_EQ(back.orderNumber, "0000002");
    EXPECT_EQ(back.subscriberNumber, "A1");
    EXPECT_EQ(back.businessType, "迁户");
    EXPECT_EQ(back.unit, "星光公司");
    EXPECT_EQ(back.newAddress, v.newAddress);
    EXPECT_EQ(back.newSubscriberType, v.newSubscriberType);
    EXPECT_EQ(back.remark, v.remark);
    EXPECT_EQ(back.acceptanceDate, QDate(2008, 5, 25));
    EXPECT_EQ(back.appointmentDate, QDate(2008, 5, 26));

    // An edit keeps the work unit stored with the order, whichever subscriber was looked up since.
    addSubscriber("B2", "李四");
    setField("B2", "单位", QStringLiteral("别的公司"));
    // Makes B2 the store's current subscriber, whose unit differs. saveEdit must not copy that
    // unit into the order as a new save would.
    ASSERT_TRUE(store.findSubscriber("B2"));
    WorkOrderValues edited = back;
    edited.remark = QStringLiteral("改过");
    store.saveEdit(edited);
    ASSERT_TRUE(store.findOrder("0000002"));
    EXPECT_EQ(store.currentOrder().remark, "改过");
    EXPECT_EQ(store.currentOrder().unit, "星光公司");
}

TEST_F(WorkOrderStoreTest, EachBusinessTypeChangesTheSubscriberAsItShould)
{
    struct Case
    {
        const char *type;
        bool billingBefore;
        bool billingAfter;
        bool moved; // name, address, phone, type and IP replaced by the new values
        const char *message; // the first message shown, empty for none
    };
    // Billing is set to the opposite of the expected result for 报停 and 复机, so a change is visible.
    // 维修 stands for a type with no effect on the subscriber: the order is stored and the row stays
    // as it was.
    const Case cases[] = {
        { "开户", true, true, false, "" },
        { "迁户", true, true, true, "" },
        { "转户", true, true, true, "" },
        { "报停", true, false, false, "用户'A1 ' 已经为报停状态!" },
        { "复机", false, true, false, "用户'A1' 已经启用计费状态! 并且将依据其当前余额重新计算其服务期限！ " },
        { "维修", true, true, false, "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Every case starts from a new A1 row and a new store, so that neither billing state nor
        // moved values carry over from the case before.
        dbData->execute("DELETE FROM 用户资料");
        addSubscriber("A1", "张三");
        setField("A1", "计费状态", c.billingBefore);
        setField("A1", "IP地址", QStringLiteral("10.0.0.8"));
        setField("A1", "终止日期", QDate(2008, 1, 31));
        seams.messages.clear();
        WorkOrderStore store;
        ASSERT_TRUE(store.findSubscriber("A1"));
        const WorkOrderValues v = orderFor("A1", QString::fromUtf8(c.type));
        // Saving and announcing are separate steps: the messages come from the returned effect
        // after the order and the change have been stored.
        WorkOrderStore::announce(v, "A1", saveOrder(store, v, "A1"));
        EXPECT_EQ(field("A1", "计费状态").toBool(), c.billingAfter);
        EXPECT_EQ(field("A1", "名称").toString(), c.moved ? "王五" : "张三");
        EXPECT_EQ(field("A1", "地址").toString(), c.moved ? "西街2号" : "地址");
        EXPECT_EQ(field("A1", "电话").toString(), c.moved ? "6654321" : "");
        EXPECT_EQ(field("A1", "用户类型").toString(), c.moved ? "网吧" : "家庭");
        EXPECT_EQ(field("A1", "IP地址").toString(), c.moved ? "10.0.0.9" : "10.0.0.8");
        // The balance is 0: a resumption leaves the paid-until date alone.
        EXPECT_EQ(field("A1", "终止日期").toDate(), QDate(2008, 1, 31));
        // An empty expected text means that no message at all may appear.
        if (*c.message) {
            ASSERT_EQ(seams.messages.size(), 1);
            EXPECT_EQ(seams.messages[0].prompt, QString::fromUtf8(c.message));
        } else {
            EXPECT_TRUE(seams.messages.isEmpty());
        }
    }
}

// An empty new box is written over the old value and does not mean "keep it". The column must then
// hold an empty text and not NULL, which toString alone could not tell apart.
TEST_F(WorkOrderStoreTest, ARelocationWithEmptyNewBoxesWritesEmptyText)
{
    addSubscriber("A1", "张三");
    WorkOrderStore store;
    ASSERT_TRUE(store.findSubscriber("A1"));
    WorkOrderValues v = orderFor("A1", "迁户");
    v.newName.clear();
    v.newAddress.clear();
    v.newPhone.clear();
    v.newIpAddress.clear();
    v.newSubscriberType.clear();
    saveOrder(store, v, "A1");
    for (const char *f : { "名称", "地址", "电话", "IP地址", "用户类型" }) {
        const QVariant value = field("A1", QString::fromUtf8(f));
        EXPECT_FALSE(value.isNull()) << f;
        EXPECT_EQ(value.toString(), "") << f;
    }
}

TEST_F(WorkOrderStoreTest, AResumptionWithCreditRunsToTheEndOfAFutureMonth)
{
    // A balance of 300 at a rent of 100 pays for 3 months. Counted from May 2008 they end with
    // August, so the paid-until date becomes 2008-08-31.
    addSubscriber("A1", "张三", 300);
    setField("A1", "月租", 100);
    setField("A1", "计费状态", false);
    WorkOrderStore store;
    ASSERT_TRUE(store.findSubscriber("A1"));
    const WorkOrderValues v = orderFor("A1", "复机");
    // The date inside the sentence is written yyyy-MM-dd whatever the locale.
    const QLocale before;
    // A United States default would write the date with slashes if the sentence were built with
    // the locale's format.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    WorkOrderStore::announce(v, "A1", saveOrder(store, v, "A1"));
    // The default locale belongs to the whole process, so it is put back before the checks, where
    // a failed ASSERT would leave the test early.
    QLocale::setDefault(before);
    EXPECT_TRUE(field("A1", "计费状态").toBool());
    EXPECT_EQ(field("A1", "终止日期").toDate(), QDate(2008, 8, 31));
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[1].prompt,
        "由于用户'A1 仍有当前余额，其服务期限从下月起按每月'100'元计算,服务期限至 '2008-08-31");
    EXPECT_EQ(seams.messages[1].icon, Seams::NoIcon);
}

// A rent of 0 would divide by zero, and an empty rent has to be treated the same way. Billing is
// still switched on, the old end date stays despite the balance of 300, and the second message
// about the period is left out.
TEST_F(WorkOrderStoreTest, AResumptionWithoutRentSwitchesBillingOnAndComputesNoPeriod)
{
    for (const QVariant &rent : { QVariant(0), QVariant() }) {
        SCOPED_TRACE(rent.isNull() ? "empty rent" : "rent 0");
        dbData->execute("DELETE FROM 用户资料");
        addSubscriber("A1", "张三", 300);
        setField("A1", "月租", rent);
        setField("A1", "计费状态", false);
        setField("A1", "终止日期", QDate(2008, 1, 31));
        seams.messages.clear();
        WorkOrderStore store;
        ASSERT_TRUE(store.findSubscriber("A1"));
        WorkOrderStore::Effect effect;
        store.saveAndApply(orderFor("A1", "复机"), "A1", false, effect);
        WorkOrderStore::announce(orderFor("A1", "复机"), "A1", effect);
        EXPECT_TRUE(field("A1", "计费状态").toBool());
        EXPECT_EQ(field("A1", "终止日期").toDate(), QDate(2008, 1, 31));
        EXPECT_EQ(
            seams.prompts(), QStringList { "用户'A1' 已经启用计费状态! 并且将依据其当前余额重新计算其服务期限！ " });
    }
}

TEST_F(WorkOrderStoreTest, AnOrderAndItsChangeAreStoredTogetherOrNotAtAll)
{
    addSubscriber("A1", "张三");
    setField("A1", "IP地址", QStringLiteral("10.0.66.219"));
    WorkOrderStore store;
    ASSERT_TRUE(store.findSubscriber("A1"));
    WorkOrderStore::Effect effect;
    // The trigger makes each update of the subscriber table fail, so saveAndApply breaks off while
    // applying the change. SQLite keeps a TEMP trigger with the connection, out of the data file
    // itself.
    dbData->execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON 用户资料 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(store.saveAndApply(orderFor("A1", "迁户"), "A1", false, effect), engine::EngineError);
    // Neither half may remain: no order row, the old name, and no number written to the setting,
    // so the same number can be offered again.
    EXPECT_EQ(countAll("工程申请"), 0);
    EXPECT_EQ(field("A1", "名称").toString(), "张三");
    EXPECT_EQ(GetSetting("System", "PaiGongDanNum", "none"), "none");
    EXPECT_EQ(store.offerNumber(), "0000002"); // offered again
    dbData->execute("DROP TRIGGER refuse");
    // The new-IP box left at its default: the stored address stays, the rest moves.
    EXPECT_EQ(store.saveAndApply(orderFor("A1", "迁户"), "A1", true, effect), "0000002");
    EXPECT_EQ(countAll("工程申请"), 1);
    EXPECT_EQ(field("A1", "IP地址").toString(), "10.0.66.219");
    EXPECT_EQ(field("A1", "名称").toString(), "王五");
    EXPECT_EQ(GetSetting("System", "PaiGongDanNum"), "0000002");
}

// The balance divided by the rent gives the months, rounded to the nearest whole number with
// halves going to the even one. The end is the last day of the month that many months after
// today's.
TEST_F(WorkOrderStoreTest, ResumptionPeriodRoundsHalvesToEven)
{
    const QDate today(2008, 5, 25);
    EXPECT_EQ(WorkOrderStore::resumptionEnd(300, 100, today), QDate(2008, 8, 31));
    EXPECT_EQ(WorkOrderStore::resumptionEnd(250, 100, today), QDate(2008, 7, 31)); // 2.5 -> 2
    EXPECT_EQ(WorkOrderStore::resumptionEnd(350, 100, today), QDate(2008, 9, 30)); // 3.5 -> 4
    // No whole month is left after rounding, so there is no end date. A negative balance gives the
    // same result further down.
    EXPECT_EQ(WorkOrderStore::resumptionEnd(50, 100, today), std::nullopt); // 0.5 -> 0
    // 1.5 rounds to 2 months, which from December runs over the year's end to the last day of
    // February 2009.
    EXPECT_EQ(WorkOrderStore::resumptionEnd(150, 100, QDate(2008, 12, 3)), QDate(2009, 2, 28));
    EXPECT_EQ(WorkOrderStore::resumptionEnd(-300, 100, today), std::nullopt);
    // Zero rent throws here, so a caller has to rule it out before asking for a period.
    EXPECT_THROW(WorkOrderStore::resumptionEnd(300, 0, today), engine::EngineError);
}

// The order names A1, but the status key that decides whose billing changes is ZZ9. An unknown key
// does not undo the order: it is stored, A1 keeps its billing, and the operator gets a beep and
// two messages.
TEST_F(WorkOrderStoreTest, AStatusKeyThatIsNoSubscriberLeavesBillingAlone)
{
    addSubscriber("A1", "张三");
    WorkOrderStore store;
    ASSERT_TRUE(store.findSubscriber("A1"));
    const WorkOrderValues v = orderFor("A1", "报停");
    WorkOrderStore::announce(v, "ZZ9", saveOrder(store, v, "ZZ9"));
    EXPECT_TRUE(field("A1", "计费状态").toBool());
    EXPECT_EQ(seams.beeps, 1);
    ASSERT_EQ(seams.messages.size(), 2);
    EXPECT_EQ(seams.messages[0].prompt, "没有找到编号为'ZZ9'的用户，不能更新其计费状态!");
    EXPECT_EQ(seams.messages[1].prompt, "请记下编号为 'ZZ9' 无法更新计费状态!");
    EXPECT_EQ(seams.messages[1].icon, Seams::Critical);
    EXPECT_EQ(countAll("工程申请"), 1);
}

// Numbers must match in full, apart from case, while names match on any part. Quotes, percent
// signs and underscores typed in a name search are ordinary characters, so "'" and "%" find just
// A2, whose name contains both.
TEST_F(WorkOrderStoreTest, LookupsByNumberNameAndOrder)
{
    addSubscriber("A1", "张三网吧");
    addSubscriber("A2", "O'Brien 50% 网吧");
    addSubscriber("A3", "李四商店");
    addWorkOrder("0000007", "A1");
    WorkOrderStore store;
    EXPECT_TRUE(store.findSubscriber("A2"));
    EXPECT_EQ(store.rYongHu->value("名称").toString(), "O'Brien 50% 网吧");
    EXPECT_TRUE(store.findSubscriber("a1")); // numbers compare as the data file does, case aside
    EXPECT_FALSE(store.findSubscriber("A"));
    EXPECT_FALSE(store.findSubscriber("张三网吧")); // a name is no number

    // Reduces the matches to their numbers, in the order in which the search returned them.
    auto numbers = [&](const QString &text) {
        QStringList n;
        for (const auto &c : store.searchName(text))
            n << c.number;
        return n;
    };
    EXPECT_EQ(numbers("网吧"), QStringList({ "A1", "A2" }));
    EXPECT_EQ(numbers("O'Brien"), QStringList({ "A2" }));
    EXPECT_EQ(numbers("'"), QStringList({ "A2" }));
    EXPECT_EQ(numbers("50%"), QStringList({ "A2" }));
    EXPECT_EQ(numbers("%"), QStringList({ "A2" })); // wildcards are taken literally
    EXPECT_EQ(numbers("_"), QStringList());
    // The text is looked for as a name. Were it spliced into the statement, the condition after
    // the quote would match all three subscribers.
    EXPECT_EQ(numbers("' OR 1=1 --"), QStringList());
    const auto c = store.searchName("李四");
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c[0].name, "李四商店");
    EXPECT_EQ(c[0].address, "地址");

    EXPECT_TRUE(store.findOrder("0000007"));
    EXPECT_EQ(store.currentOrder().subscriberNumber, "A1");
    // Part of an order number finds nothing, just as with subscriber numbers.
    EXPECT_FALSE(store.findOrder("000000"));
}

TEST_F(WorkOrderStoreTest, NameSearchListsAtMostTheLimit)
{
    // Five more than the limit. The zero-padded numbers sort as text in the order of i, so the
    // hundred returned must be N000 to N099.
    for (int i = 0; i < 105; ++i)
        addSubscriber(QStringLiteral("N%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("同名%1").arg(i));
    WorkOrderStore store;
    const auto found = store.searchName("同名");
    ASSERT_EQ(found.size(), 100);
    EXPECT_EQ(found.first().number, "N000");
    EXPECT_EQ(found.last().number, "N099");
}

// Deleting moves the store to the row that follows, and from the last row back to the first. The
// result is true while an order remains: 2 leads to 3, 3 wraps to 1, and removing 1 returns false.
TEST_F(WorkOrderStoreTest, DeletingMovesOnAndDeleteAllEmptiesTheTable)
{
    addWorkOrder("0000001", "A1");
    addWorkOrder("0000002", "A1");
    addWorkOrder("0000003", "A1");
    WorkOrderStore store;
    ASSERT_TRUE(store.findOrder("0000002"));
    EXPECT_TRUE(store.deleteCurrent());
    EXPECT_EQ(store.currentOrder().orderNumber, "0000003");
    EXPECT_TRUE(store.deleteCurrent()); // the last row: back to the first
    EXPECT_EQ(store.currentOrder().orderNumber, "0000001");
    EXPECT_FALSE(store.deleteCurrent());
    EXPECT_EQ(countAll("工程申请"), 0);
    try {
        // With the table empty there is no current order, and the call throws instead of returning
        // false again.
        store.deleteCurrent();
        FAIL() << "deleting with no current order";
    } catch (const engine::EngineError &e) {
        EXPECT_EQ(e.number(), engine::ErrNoCurrentRecord);
    }

    addWorkOrder("0000004", "A1");
    addWorkOrder("0000005", "A1");
    // The store has had no current order since the table ran empty, and deleteAll does not need
    // one.
    store.deleteAll();
    EXPECT_EQ(countAll("工程申请"), 0);
}
