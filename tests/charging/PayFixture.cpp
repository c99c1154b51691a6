#include "PayFixture.h"

#include "charging/fPay.h"
#include "charging/fPayFind.h"

void PayFixture::SetUp()
{
    testsupport::clearSettings();
    seams = std::make_unique<testsupport::ScriptedSeams>();
    path = testsupport::makeTestDataFile();
    ASSERT_TRUE(testsupport::openAsDataFile(path));
    sOperator = QStringLiteral("管理员");
    seams->messages.clear();
}

void PayFixture::TearDown()
{
    delete fPay::instance();
    fPayFind::Unload();
    CloseDataFile();
    seams.reset();
}

void PayFixture::addA001()
{
    Subscriber s;
    s.number = "A001";
    s.name = "张三";
    s.address = "东街1号";
    s.rent = 100;
    s.balance = 0.0;
    s.lateFee = 5;
    s.paidUntil = QDate(2008, 5, 15);
    addSubscriber(s);
}

void PayFixture::addSubscriber(const Subscriber &s)
{
    dbData->execute(
        QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 地址, 单位, 月租, 当前余额, 滞纳金, 终止日期, 计费状态, "
                       "开通日期, 用户类型, 电话, IP地址, 优惠金额) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"),
        { s.number, s.name, s.address, s.unit, s.rent, s.balance, s.lateFee, s.paidUntil, s.billed, QDate(2008, 1, 1),
            QStringLiteral("个人"), QStringLiteral("5551234"), QStringLiteral("10.0.0.1") });
}

void PayFixture::addSubscriber(const QString &number, const QString &name, const QString &address, const QString &unit)
{
    Subscriber s;
    s.number = number;
    s.name = name;
    s.address = address;
    s.unit = unit;
    addSubscriber(s);
}

QVariant PayFixture::field(const QString &number, const QString &name)
{
    return dbData->scalar(
        QStringLiteral("SELECT %1 FROM 用户资料 WHERE 编号 = ?").arg(engine::quoteIdentifier(name)), { number });
}

int PayFixture::chargeRows(const QString &where, const QVariantList &params)
{
    return dbData
        ->scalar(
            QStringLiteral("SELECT COUNT(*) FROM 收费资料") + (where.isEmpty() ? QString() : " WHERE " + where), params)
        .toInt();
}

void PayFixture::payFromAnotherWorkstation(const QString &subscriber, const QString &months)
{
    testsupport::SecondProcess worker(QStringLiteral("PayWorker"),
        { { QStringLiteral("KARDU_PAY_WORKER_FILE"), path }, { QStringLiteral("KARDU_PAY_WORKER_COUNT"), "1" },
            { QStringLiteral("KARDU_PAY_WORKER_ID"), "other" },
            { QStringLiteral("KARDU_PAY_WORKER_SUBSCRIBER"), subscriber },
            { QStringLiteral("KARDU_PAY_WORKER_MONTHS"), months } });
    ASSERT_EQ(worker.finish(), 0) << worker.output().toStdString();
}
