#include "PayLookup.h"

namespace PayLookup {

namespace {
QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}
} // namespace

QStringList DefaultOrder()
{
    return { QStringLiteral("名称"), QStringLiteral("地址"), QStringLiteral("单位") };
}

bool FindExact(engine::Recordset &rUser, const QString &text)
{
    if (rUser.index() != QStringLiteral("编号"))
        rUser.setIndex(QStringLiteral("编号"));
    rUser.seek(QStringLiteral("="), { text });
    return !rUser.noMatch();
}

QString ContainsPattern(const QString &text)
{
    QString escaped;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

KeywordResult SearchKeyword(engine::Database &db, const QString &keyword, const QStringList &order, int limit)
{
    KeywordResult result;
    for (const QString &field : order) {
        const QString sql = QStringLiteral("SELECT 编号, 名称, 地址 FROM 用户资料 WHERE %1 LIKE ? ESCAPE '\\' LIMIT ?")
                                .arg(engine::quoteIdentifier(field));
        auto rs = db.openRecordset(sql, engine::RecordsetType::Snapshot, { ContainsPattern(keyword), limit });
        if (rs->eof())
            continue;
        result.field = field;
        for (; !rs->eof(); rs->moveNext())
            result.candidates << Candidate { text(rs->value(0)), text(rs->value(1)), text(rs->value(2)) };
        result.capped = result.candidates.size() >= limit;
        break;
    }
    return result;
}

} // namespace PayLookup
