#pragma once

#include "DataFileFixture.h"
#include "TestSupport.h"
#include "core/Globals.h"
#include "core/Settings.h"

#include <QString>
#include <QVariant>
#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A fresh delivered data file opened as the program's data file, with a few helpers to put rows into it.
class SubscriberFixture : public testsupport::DataFileFixture
{
protected:
    void addSubscriber(const QString &number, const QString &name, double balance = 0)
    {
        dbData->execute(QStringLiteral("INSERT INTO 用户资料 (编号, 名称, 地址, 用户类型, 月租, 当前余额, 计费状态) "
                                       "VALUES (?, ?, '地址', '家庭', 50, ?, 1)"),
            { number, name, balance });
    }
    void addWorkOrder(const QString &order, const QString &number)
    {
        dbData->execute(
            QStringLiteral("INSERT INTO 工程申请 (工单编号, 编号, 业务类型) VALUES (?, ?, '开户')"), { order, number });
    }
    void addCharge(const QString &receipt, const QString &number)
    {
        dbData->execute(
            QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计) VALUES (?, ?, 50)"), { receipt, number });
    }
    int count(const QString &table, const QString &number)
    {
        return dbData
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE 编号 = ?").arg(engine::quoteIdentifier(table)),
                { number })
            .toInt();
    }
    int countAll(const QString &table)
    {
        return dbData->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(engine::quoteIdentifier(table))).toInt();
    }
    qint64 serial() { return dbData->scalar(QStringLiteral("SELECT liushuihao FROM System")).toLongLong(); }
    void setSerial(qint64 value) { dbData->execute(QStringLiteral("UPDATE System SET liushuihao = ?"), { value }); }
    // A second workstation on the same file.
    std::shared_ptr<engine::Database> otherStation() { return engine::Database::open(path, databasePassword()); }
    // A second workstation as a process of its own (the body ChildProcess.SubscriberStation): runs statements
    // (separated by ";") on the same file and ends.
    void otherStationRuns(const QString &statements)
    {
        testsupport::SecondProcess station(QStringLiteral("SubscriberStation"),
            { { QStringLiteral("KARDU_STATION_FILE"), path }, { QStringLiteral("KARDU_STATION_SQL"), statements } });
        ASSERT_EQ(station.finish(), 0) << station.output().toStdString();
    }
};
