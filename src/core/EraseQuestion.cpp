#include "EraseQuestion.h"

#include "Seams.h"

#include "engine/Database.h"

QString EraseQuestionText(const QString &what, qint64 rows)
{
    return QStringLiteral("真的要删除全部%1吗？\n共 %2 条记录，删除后不能恢复！").arg(what).arg(rows);
}

bool ConfirmEraseAll(engine::Database &db, const QString &table, const QString &what)
{
    const qint64 rows
        = db.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(engine::quoteIdentifier(table))).toLongLong();
    if (rows == 0)
        return false;
    return Seams::MsgBox(EraseQuestionText(what, rows), Seams::YesNo, Seams::Exclamation, QString(), 2) == Seams::Yes;
}
