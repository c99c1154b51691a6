#include "subscribers/SubscriberStore.h"
#include "SubscriberFixture.h"

using subscribers::FieldValues;
using subscribers::SubscriberStore;
using SaveResult = SubscriberStore::SaveResult;

namespace {
FieldValues newSubscriber(const QString &number, const QString &name = QStringLiteral("王五"))
{
    return { { QStringLiteral("编号"), number }, { QStringLiteral("名称"), name },
        { QStringLiteral("地址"), QStringLiteral("幸福路1号") }, { QStringLiteral("用户类型"), QStringLiteral("家庭") },
        { QStringLiteral("月租"), 50.0 }, { QStringLiteral("开通日期"), QDate(2026, 12, 17) },
        { QStringLiteral("终止日期"), QDate(2026, 11, 30) }, { QStringLiteral("计费状态"), true } };
}
} // namespace

class SubscriberStoreTest : public SubscriberFixture
{
protected:
    void SetUp() override
    {
        SubscriberFixture::SetUp();
        store = std::make_unique<SubscriberStore>(dbData);
    }
    void TearDown() override
    {
        store.reset();
        SubscriberFixture::TearDown();
    }
    // Edits the number and the name of rs's current row.
    SaveResult saveNumberAndName(engine::Recordset &rs, const QString &number, const QString &name)
    {
        return store->saveEdit(rs, { { QStringLiteral("编号"), number }, { QStringLiteral("名称"), name } });
    }
    std::unique_ptr<SubscriberStore> store;
    testsupport::ScriptedSeams seams;
};

TEST_F(SubscriberStoreTest, SerialIsRaisedInTheFileSoTwoStationsNeverShareOne)
{
    setSerial(41);
    auto other = otherStation();
    SubscriberStore otherStore(other);
    // Both stations propose 41; both save.
    EXPECT_EQ(store->currentSerial(), 41);
    EXPECT_EQ(otherStore.currentSerial(), 41);
    EXPECT_EQ(otherStore.raiseSerial(), 42);
    EXPECT_EQ(store->raiseSerial(), 43);
    EXPECT_EQ(serial(), 43);
    // The standing System recordset shows the new serial too.
    ASSERT_TRUE(rSystem);
    EXPECT_EQ(rSystem->value(QStringLiteral("liushuihao")).toLongLong(), 43);
}

TEST_F(SubscriberStoreTest, SaveWritesRowBalanceAndRaisesSerial)
{
    setSerial(7);
    auto rs = store->openSubscribers();
    rs->addNew();
    EXPECT_EQ(store->saveNew(*rs, newSubscriber("Y000007"), Money::fromInt(-50)), SaveResult::Saved);
    EXPECT_EQ(serial(), 8);
    EXPECT_EQ(count("用户资料", "Y000007"), 1);
    EXPECT_EQ(dbData->scalar("SELECT 当前余额 FROM 用户资料 WHERE 编号 = 'Y000007'").toDouble(), -50.0);
    EXPECT_EQ(dbData->scalar("SELECT 终止日期 FROM 用户资料 WHERE 编号 = 'Y000007'").toDate(), QDate(2026, 11, 30));
    // The new row is the current one.
    EXPECT_EQ(rs->value(QStringLiteral("编号")).toString(), "Y000007");
    EXPECT_TRUE(seams.messages.isEmpty());
}

TEST_F(SubscriberStoreTest, TypedDuplicateIsRefusedBeforeWritingAndKeepsTheSerial)
{
    addSubscriber("Y000001", "张三");
    setSerial(5);
    auto rs = store->openSubscribers();
    rs->addNew();
    // Text comparison ignores ASCII case, as the file's key does.
    EXPECT_EQ(store->saveNew(*rs, newSubscriber("y000001"), Money()), SaveResult::Duplicate);
    ASSERT_EQ(seams.prompts(), QStringList { "用户编号重复！" });
    EXPECT_EQ(seams.messages[0].icon, Seams::Information);
    EXPECT_EQ(serial(), 5);
    EXPECT_EQ(countAll("用户资料"), 1);
    EXPECT_EQ(rs->editMode(), engine::dbEditAdd); // still adding
}

TEST_F(SubscriberStoreTest, RacedDuplicateRetriesOnceThenReportsTheDuplicate)
{
    setSerial(9);
    auto other = otherStation();
    // The other workstation saves the same number between our test and our write.
    store->beforeWrite = [&] {
        if (count("用户资料", "Y000009") == 0)
            other->execute("INSERT INTO 用户资料 (编号, 名称, 计费状态) VALUES ('Y000009', '别人', 1)");
    };
    auto rs = store->openSubscribers();
    rs->addNew();
    EXPECT_EQ(store->saveNew(*rs, newSubscriber("Y000009"), Money()), SaveResult::Duplicate);
    EXPECT_EQ(seams.prompts(), (QStringList { "重复的编号或编号!", "用户编号重复！" }));
    EXPECT_EQ(seams.messages[0].icon, Seams::Critical);
    EXPECT_EQ(serial(), 9); // the run whose row was refused raised nothing
    EXPECT_EQ(count("用户资料", "Y000009"), 1);
    EXPECT_EQ(dbData->scalar("SELECT 名称 FROM 用户资料 WHERE 编号 = 'Y000009'").toString(), "别人");
}

TEST_F(SubscriberStoreTest, SecondDuplicateKeyFailureIsThrown)
{
    setSerial(1);
    int runs = 0;
    // The other station writes the number again after every test of ours, and takes it away while our message
    // is shown: both runs fail while writing.
    store->beforeWrite = [&] {
        ++runs;
        dbData->execute("INSERT INTO 用户资料 (编号, 名称, 计费状态) VALUES ('Y000001', '别人', 1)");
    };
    seams.onMessage = [&](const Seams::MessageRequest &) {
        dbData->execute("DELETE FROM 用户资料 WHERE 编号 = 'Y000001'");
        return int(Seams::Ok);
    };
    auto rs = store->openSubscribers();
    rs->addNew();
    try {
        store->saveNew(*rs, newSubscriber("Y000001"), Money());
        FAIL() << "no error";
    } catch (const engine::EngineError &e) {
        EXPECT_EQ(e.number(), engine::ErrDuplicateKey);
    }
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seams.prompts(), QStringList { "重复的编号或编号!" });
    EXPECT_EQ(serial(), 1); // neither refused row used up a serial
    EXPECT_EQ(rs->editMode(), engine::dbEditAdd);
}

TEST_F(SubscriberStoreTest, DeleteRemovesSubscriberOrdersAndChargesTogether)
{
    const QString quoted = QStringLiteral("Y'01");
    addSubscriber("Y000001", "张三");
    addSubscriber(quoted, "O'Neil");
    addWorkOrder("G1", quoted);
    addWorkOrder("G2", quoted);
    addWorkOrder("G3", "Y000001");
    addCharge("S1", quoted);
    addCharge("S2", quoted);
    addCharge("S3", "Y000001");
    auto rs = store->openSubscribers();
    ASSERT_TRUE(store->findByNumber(*rs, quoted));
    store->deleteCurrent(*rs);
    EXPECT_EQ(count("用户资料", quoted), 0);
    EXPECT_EQ(count("工程申请", quoted), 0);
    EXPECT_EQ(count("收费资料", quoted), 0);
    // Nothing of the other subscriber goes.
    EXPECT_EQ(count("用户资料", "Y000001"), 1);
    EXPECT_EQ(count("工程申请", "Y000001"), 1);
    EXPECT_EQ(count("收费资料", "Y000001"), 1);
}

TEST_F(SubscriberStoreTest, FailedDeleteLeavesEverythingInPlace)
{
    addSubscriber("Y000001", "张三");
    addSubscriber("Y000002", "李四");
    addWorkOrder("G1", "Y000002");
    addCharge("S1", "Y000002");
    // The subscriber row itself cannot be deleted, after its orders and charges were.
    dbData->execute("CREATE TRIGGER keep BEFORE DELETE ON 用户资料 WHEN old.编号 = 'Y000002' "
                    "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    auto rs = store->openSubscribers();
    ASSERT_TRUE(store->findByNumber(*rs, "Y000002"));
    EXPECT_ANY_THROW(store->deleteCurrent(*rs));
    EXPECT_EQ(count("用户资料", "Y000002"), 1);
    EXPECT_EQ(count("工程申请", "Y000002"), 1);
    EXPECT_EQ(count("收费资料", "Y000002"), 1);
    EXPECT_EQ(rs->recordCount(), 2);
    EXPECT_EQ(rs->value(QStringLiteral("编号")).toString(), "Y000002");
    EXPECT_EQ(dbData->transactionDepth(), 0);
}

struct DeleteCase
{
    int rows;
    int deleteAt; // 0-based
    const char *expectedCurrent; // nullptr: no row left
};

class DeletePosition : public SubscriberStoreTest, public ::testing::WithParamInterface<DeleteCase>
{
};

TEST_P(DeletePosition, CursorMovesToNextOrFirstRow)
{
    const auto &c = GetParam();
    for (int i = 0; i < c.rows; ++i)
        addSubscriber(QStringLiteral("Y00000%1").arg(i + 1), QStringLiteral("用户%1").arg(i + 1));
    auto rs = store->openSubscribers();
    rs->setAbsolutePosition(c.deleteAt);
    store->deleteCurrent(*rs);
    EXPECT_EQ(rs->recordCount(), c.rows - 1);
    if (c.expectedCurrent) {
        ASSERT_FALSE(rs->eof() || rs->bof());
        EXPECT_EQ(rs->value(QStringLiteral("编号")).toString(), QString::fromLatin1(c.expectedCurrent));
    } else {
        EXPECT_TRUE(rs->bof() && rs->eof());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DeletePosition,
    ::testing::Values(DeleteCase { 3, 1, "Y000003" }, DeleteCase { 3, 0, "Y000002" }, DeleteCase { 3, 2, "Y000001" },
        DeleteCase { 1, 0, nullptr }));

TEST_F(SubscriberStoreTest, FindByNumberAndNameStayPutWhenMissing)
{
    addSubscriber("Y000001", "张三");
    addSubscriber("Y'02", "李四");
    addSubscriber("Y000003", "王五");
    auto rs = store->openSubscribers();
    rs->moveLast();
    EXPECT_TRUE(store->findByNumber(*rs, "Y'02"));
    EXPECT_EQ(rs->value(QStringLiteral("名称")).toString(), "李四");
    EXPECT_FALSE(store->findByNumber(*rs, "Y999999"));
    EXPECT_EQ(rs->value(QStringLiteral("名称")).toString(), "李四");
    EXPECT_FALSE(store->findByNumber(*rs, "' OR '1'='1"));
    EXPECT_EQ(rs->value(QStringLiteral("名称")).toString(), "李四");
    EXPECT_TRUE(store->findByName(*rs, "王五"));
    EXPECT_EQ(rs->value(QStringLiteral("编号")).toString(), "Y000003");
    EXPECT_FALSE(store->findByName(*rs, "赵六"));
    EXPECT_EQ(rs->value(QStringLiteral("编号")).toString(), "Y000003");
}

TEST_F(SubscriberStoreTest, FailedEditLeavesTheRowAndItsHistoryAsTheyWere)
{
    addSubscriber("Y000001", "张三");
    addSubscriber("Y000002", "李四");
    addWorkOrder("G1", "Y000002");
    addCharge("S1", "Y000002");
    auto rs = store->openSubscribers();
    ASSERT_TRUE(store->findByNumber(*rs, "Y000002"));
    rs->edit();
    // A number another subscriber holds is refused as on adding, whatever its letter case.
    EXPECT_EQ(saveNumberAndName(*rs, "y000001", "改"), SaveResult::Duplicate);
    EXPECT_EQ(seams.prompts(), QStringList { "用户编号重复！" });
    EXPECT_EQ(rs->editMode(), engine::dbEditInProgress);
    // A write the file refuses.
    dbData->execute("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON 用户资料 BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_THROW(saveNumberAndName(*rs, "Y000022", "改"), engine::EngineError);
    EXPECT_EQ(dbData->scalar("SELECT 名称 FROM 用户资料 WHERE 编号 = 'Y000002'").toString(), "李四");
    EXPECT_EQ(count("工程申请", "Y000002"), 1);
    EXPECT_EQ(count("收费资料", "Y000002"), 1);
    EXPECT_EQ(rs->editMode(), engine::dbEditInProgress);
    // Corrected, the same edit goes through.
    dbData->execute("DROP TRIGGER refuse");
    EXPECT_EQ(saveNumberAndName(*rs, "Y000022", "改"), SaveResult::Saved);
    EXPECT_EQ(dbData->scalar("SELECT 名称 FROM 用户资料 WHERE 编号 = 'Y000022'").toString(), "改");
}

TEST_F(SubscriberStoreTest, ChangedNumberTakesOrdersAndChargesAlong)
{
    addSubscriber("Y261217000000", "张三");
    addSubscriber("Y000002", "李四");
    addWorkOrder("G1", "Y261217000000");
    addWorkOrder("G2", "Y261217000000");
    addCharge("S1", "Y261217000000");
    addWorkOrder("G3", "Y000002");
    auto rs = store->openSubscribers();
    ASSERT_TRUE(store->findByNumber(*rs, "Y261217000000"));
    rs->edit();
    EXPECT_EQ(saveNumberAndName(*rs, "Y999", "张三"), SaveResult::Saved);
    EXPECT_EQ(count("用户资料", "Y999"), 1);
    EXPECT_EQ(count("工程申请", "Y999"), 2);
    EXPECT_EQ(count("收费资料", "Y999"), 1);
    EXPECT_EQ(count("工程申请", "Y261217000000") + count("收费资料", "Y261217000000"), 0);
    EXPECT_EQ(count("工程申请", "Y000002"), 1);
    // The delete now takes the history along with it.
    store->deleteCurrent(*rs);
    EXPECT_EQ(countAll("工程申请"), 1);
    EXPECT_EQ(countAll("收费资料"), 0);
}
