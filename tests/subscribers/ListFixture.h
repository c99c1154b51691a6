#pragma once

#include "SubscriberFixture.h"
#include "engine/Recordset.h"

#include <QStringList>
#include <QVariantMap>

// Subscribers with the fields the lists and the search look at.
class ListFixture : public SubscriberFixture
{
protected:
    // Inserts one row of 用户资料 with the given fields (values bound as they are).
    void addRow(const QVariantMap &fields)
    {
        QStringList names, marks;
        QVariantList values;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            names << engine::quoteIdentifier(it.key());
            marks << QStringLiteral("?");
            values << it.value();
        }
        dbData->execute(
            QStringLiteral("INSERT INTO 用户资料 (%1) VALUES (%2)").arg(names.join(','), marks.join(',')), values);
    }
    void addPayment(const QString &receipt, const QString &number, const QVariant &date)
    {
        dbData->execute(
            QStringLiteral("INSERT INTO 收费资料 (收费编号, 编号, 实缴合计, 收费日期) VALUES (?, ?, 50, ?)"),
            { receipt, number, date });
    }
    // Many plain billed subscribers numbered from 00001, in one transaction.
    void addMany(int count, const QString &prefix = QStringLiteral("N"))
    {
        engine::Transaction tx(*dbData);
        for (int i = 1; i <= count; ++i)
            dbData->execute(
                QStringLiteral(
                    "INSERT INTO 用户资料 (编号, 名称, 计费状态, 当前余额, 开通日期) VALUES (?, ?, 1, 0, ?)"),
                { prefix + QString::number(i).rightJustified(5, '0'), QStringLiteral("用户%1").arg(i),
                    QDate(2020, 1, 1) });
        tx.commit();
    }
    static QStringList sorted(QStringList l)
    {
        l.sort();
        return l;
    }
    // The 编号 of every row of a query, in order.
    QStringList numbers(const QString &sql, const QVariantList &params = {})
    {
        QStringList out;
        auto rs = dbData->openRecordset(sql, engine::RecordsetType::Snapshot, params);
        for (; !rs->eof(); rs->moveNext())
            out << rs->value(0).toString();
        return out;
    }

    testsupport::ScriptedSeams seams;
};
