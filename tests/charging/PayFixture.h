#pragma once

#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Money.h"

#include <QDate>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

// A fresh data file opened as the program's, a scripted seam for every dialog, and a few subscribers.
class PayFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    struct Subscriber
    {
        QString number;
        QString name;
        QString address;
        QString unit;
        double rent = 100;
        QVariant balance = 0.0;
        double lateFee = 0;
        QVariant paidUntil; // QDate or null
        bool billed = true;
    };
    void addSubscriber(const Subscriber &s);
    void addSubscriber(const QString &number, const QString &name, const QString &address = QString(),
        const QString &unit = QString());
    // A001 张三 at 东街1号: rent 100, late fee 5, nothing on the account, paid until 2008-05-15.
    void addA001();

    QVariant field(const QString &number, const QString &name);
    // Another workstation: a process of its own pays 10.5 with months of rent for subscriber, and ends.
    void payFromAnotherWorkstation(const QString &subscriber, const QString &months);
    int chargeRows(const QString &where = QString(), const QVariantList &params = {});

    QString path;
    std::unique_ptr<testsupport::ScriptedSeams> seams;
};

// The payment window's own questions, as the cashier reads them.
inline const QString kConfirmPrefix = QStringLiteral("请确认收费金额！ 交费后服务期限至 ");
inline const QString kPrintOffer = QStringLiteral("收费记录已被系统保存!打印收费记录吗?");

// The payment window's tests: A001 and a business fee of 50 (迁移费) to take.
class PayWindowFixture : public PayFixture
{
protected:
    void SetUp() override
    {
        PayFixture::SetUp();
        addA001();
        dbData->execute("UPDATE 收费类型 SET 收费金额 = 50 WHERE 类型名称 = '迁移费'");
    }
};
