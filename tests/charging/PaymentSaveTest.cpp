#include "charging/PaymentSave.h"
#include "PayFixture.h"
#include "core/Settings.h"
#include "engine/EngineError.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

PaymentSave::Payment rentPayment(const QString &subscriber, const char *due, const char *late = "0")
{
    PaymentSave::Payment p;
    p.subscriber = subscriber;
    p.rent = true;
    p.due = Money::fromString(QString::fromUtf8(due));
    p.lateFee = Money::fromString(QString::fromUtf8(late));
    p.collected = p.due;
    p.paidUntil = QDate(2009, 1, 31);
    p.payDate = QDate(2026, 12, 17);
    p.method = QStringLiteral("现金");
    p.operatorName = QStringLiteral("管理员");
    return p;
}

// Runs one worker process per id on the closed data file, each paying count times for S1; extra names more of
// the worker's environment.
void runWorkers(
    const QString &path, const QStringList &ids, int count, const QList<std::pair<QString, QString>> &extra = {})
{
    QList<QProcess *> workers;
    for (const QString &id : ids) {
        auto *p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("KARDU_PAY_WORKER_FILE", path);
        env.insert("KARDU_PAY_WORKER_COUNT", QString::number(count));
        env.insert("KARDU_PAY_WORKER_ID", id);
        for (const auto &[name, value] : extra)
            env.insert(name, value);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(), { "--gtest_filter=ChildProcess.PayWorker" });
        workers << p;
    }
    for (QProcess *p : workers) {
        EXPECT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        delete p;
    }
}

class PaymentSaveTest : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        Subscriber s;
        s.number = "S1";
        s.name = "甲";
        s.balance = 0.1;
        s.lateFee = 2;
        addSubscriber(s);
    }
};

TEST_F(PaymentSaveTest, RentRaisesTheStoredBalanceExactly)
{
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    const auto out = PaymentSave::Save(*dbData, n, rentPayment("S1", "0.2"));
    EXPECT_EQ(out.receiptNumber, "0000002");
    EXPECT_EQ(out.newBalance.toPlainString(), "0.3") << "0.1 + 0.2 without binary residue";
    EXPECT_EQ(field("S1", "当前余额").toDouble(), 0.3);
    EXPECT_EQ(field("S1", "滞纳金").toDouble(), 0.0);
    EXPECT_EQ(field("S1", "终止日期").toDate(), QDate(2009, 1, 31));
    EXPECT_EQ(n.offer(), "0000003");
}

TEST_F(PaymentSaveTest, FailureLeavesNothingAndKeepsTheNumber)
{
    // A taken number forces a renumbering inside the transaction before the failure.
    dbData->execute("INSERT INTO 收费资料 (收费编号, 编号) VALUES ('0000002', 'X')");
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    EXPECT_THROW(PaymentSave::Save(*dbData, n, rentPayment("S1", "100"), [] { engine::raise(engine::ErrLocked); }),
        engine::EngineError);
    EXPECT_EQ(chargeRows(), 1);
    EXPECT_EQ(chargeRows("编号 = 'S1'"), 0);
    EXPECT_DOUBLE_EQ(field("S1", "当前余额").toDouble(), 0.1);
    EXPECT_DOUBLE_EQ(field("S1", "滞纳金").toDouble(), 2.0);
    EXPECT_EQ(n.text(), "0000001");
    EXPECT_EQ(n.counter(), 2);
    EXPECT_EQ(dbData->transactionDepth(), 0);
}

TEST_F(PaymentSaveTest, RentForAVanishedSubscriberStoresNothing)
{
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    try {
        PaymentSave::Save(*dbData, n, rentPayment("GONE", "100"));
        FAIL();
    } catch (const engine::EngineError &e) {
        EXPECT_EQ(e.number(), engine::ErrRecordDeleted);
    }
    EXPECT_EQ(chargeRows(), 0);
    // A one-time fee needs no subscriber row.
    PaymentSave::Payment p = rentPayment("GONE", "50");
    p.rent = false;
    EXPECT_EQ(PaymentSave::Save(*dbData, n, p).receiptNumber, "0000002");
    EXPECT_EQ(chargeRows(), 1);
}

TEST_F(PaymentSaveTest, AFullDiskStoresNothingOfThatPaymentAndTheNextOneGoesThrough)
{
    dbData->execute("UPDATE 用户资料 SET 当前余额 = 0 WHERE 编号 = 'S1'");
    testsupport::limitFileGrowth(*dbData, 0);
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    PaymentSave::Payment p = rentPayment("S1", "10");
    p.remark = QString(200, QChar(u'注'));
    int stored = 0;
    int error = 0;
    while (!error && stored < 2000) {
        try {
            PaymentSave::Save(*dbData, n, p);
            ++stored;
        } catch (const engine::EngineError &e) {
            error = e.number();
        }
    }
    ASSERT_EQ(error, engine::ErrDiskFull);
    EXPECT_GT(stored, 0) << "the disk filled after some payments, not at the first";
    EXPECT_EQ(dbData->transactionDepth(), 0);
    EXPECT_FALSE(dbData->transactionLost());
    EXPECT_EQ(chargeRows(), stored);
    EXPECT_DOUBLE_EQ(field("S1", "当前余额").toDouble(), 10.0 * stored) << "no balance without its charge row";
    dbData->scalar("PRAGMA max_page_count = 1000000");
    EXPECT_NO_THROW(PaymentSave::Save(*dbData, n, p));
    EXPECT_EQ(chargeRows(), stored + 1);
}

// Two workstations paying for one subscriber at once, each process counting its receipt numbers on its own.
TEST_F(PaymentSaveTest, TwoProcessesLoseNoPaymentAndNoBalance)
{
    constexpr int perWorker = 25;
    dbData->execute("UPDATE 用户资料 SET 当前余额 = 0 WHERE 编号 = 'S1'");
    CloseDataFile();
    runWorkers(path, { "A", "B" }, perWorker);
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    EXPECT_EQ(chargeRows(), 2 * perWorker);
    EXPECT_EQ(dbData->scalar("SELECT COUNT(DISTINCT 收费编号) FROM 收费资料").toInt(), 2 * perWorker);
    EXPECT_EQ(chargeRows("操作员 = 'A'"), perWorker);
    EXPECT_EQ(chargeRows("操作员 = 'B'"), perWorker);
    EXPECT_DOUBLE_EQ(field("S1", "当前余额").toDouble(), 2 * perWorker * 10.5);
    EXPECT_DOUBLE_EQ(field("S1", "优惠金额").toDouble(), 2 * perWorker * 0.5);
}

// Three workstations paying one month each, with the window's date long out of date.
TEST_F(PaymentSaveTest, ProcessesPayingAMonthEachMoveThePaidUntilDateByTheSum)
{
    constexpr int perWorker = 20;
    dbData->execute("UPDATE 用户资料 SET 当前余额 = 0, 终止日期 = '2008-05-15' WHERE 编号 = 'S1'");
    CloseDataFile();
    runWorkers(path, { "A", "B", "C" }, perWorker, { { "KARDU_PAY_WORKER_MONTHS", "1" } });
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    EXPECT_EQ(chargeRows(), 3 * perWorker);
    // 60 months after May 2008: the end of May 2013.
    EXPECT_EQ(field("S1", "终止日期").toDate(), QDate(2013, 5, 31));
}

TEST_F(PaymentSaveTest, MonthsFollowTheStoredDateAndADateGivenAsItStands)
{
    dbData->execute("UPDATE 用户资料 SET 终止日期 = '2010-02-10' WHERE 编号 = 'S1'");
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    PaymentSave::Payment p = rentPayment("S1", "30");
    p.months = Money::fromString("1.5"); // 4.5 months counted from January: half to the even, March
    auto out = PaymentSave::Save(*dbData, n, p);
    EXPECT_EQ(out.periodBase, QDate(2010, 2, 10));
    EXPECT_EQ(out.paidUntil, QDate(2010, 3, 31));
    EXPECT_EQ(field("S1", "终止日期").toDate(), QDate(2010, 3, 31));
    // An empty date starts from the day of payment.
    dbData->execute("UPDATE 用户资料 SET 终止日期 = NULL WHERE 编号 = 'S1'");
    p.months = Money::fromInt(1);
    out = PaymentSave::Save(*dbData, n, p);
    EXPECT_EQ(out.periodBase, QDate(2026, 12, 17));
    EXPECT_EQ(field("S1", "终止日期").toDate(), QDate(2027, 1, 31));
    // Without months the date stands as given (typed by hand).
    p.months.reset();
    out = PaymentSave::Save(*dbData, n, p);
    EXPECT_EQ(field("S1", "终止日期").toDate(), QDate(2009, 1, 31));
}

// One workstation of the tests with several processes, started by them.
TEST(ChildProcess, PayWorker)
{
    const QString path = qEnvironmentVariable("KARDU_PAY_WORKER_FILE");
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as a worker of the tests with several processes";
    const int count = qEnvironmentVariableIntValue("KARDU_PAY_WORKER_COUNT");
    const QString id = qEnvironmentVariable("KARDU_PAY_WORKER_ID");
    auto db = engine::Database::open(path, databasePassword());
    DocumentNumber n = DocumentNumber::fromLastUsed("0000001");
    for (int i = 0; i < count; ++i) {
        PaymentSave::Payment p = rentPayment(qEnvironmentVariable("KARDU_PAY_WORKER_SUBSCRIBER", "S1"), "10.5");
        p.discount = Money::fromString("0.5");
        p.operatorName = id;
        if (qEnvironmentVariableIsSet("KARDU_PAY_WORKER_MONTHS"))
            p.months = Money::fromString(qEnvironmentVariable("KARDU_PAY_WORKER_MONTHS"));
        ASSERT_NO_THROW(PaymentSave::Save(*db, n, p)) << i;
    }
    db->close();
}

} // namespace
