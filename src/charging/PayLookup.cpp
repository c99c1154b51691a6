#include "PayLookup.h"

#include "subscribers/KeyText.h"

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

bool FindExact(engine::Database &db, engine::Recordset &rUser, const QString &text)
{
    if (rUser.index() != QStringLiteral("编号"))
        rUser.setIndex(QStringLiteral("编号"));
    return KeyText::seek(db, rUser, QStringLiteral("用户资料"), QStringLiteral("编号"), text);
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
    if (order.isEmpty() || limit <= 0)
        return result;
    // One pass over the register tests every field of the order; each field keeps its first `limit` rows in the
    // order of the table, which is what a query per field would list. A scan decrypts the table once, not once per
    // field, and stops as soon as the first field has its `limit` rows.
    QStringList tests;
    for (const QString &field : order)
        tests << QStringLiteral("%1 LIKE ?1 ESCAPE '\\'").arg(engine::quoteIdentifier(field));
    const QString sql = QStringLiteral("SELECT 编号, 名称, 地址, %1 FROM 用户资料 WHERE %2")
                            .arg(tests.join(QLatin1String(", ")), tests.join(QLatin1String(" OR ")));
    QList<QList<Candidate>> found(order.size());
    engine::Cursor rows(db, sql, { ContainsPattern(keyword) });
    while (rows.next()) {
        for (int f = 0; f < order.size(); ++f) {
            if (found[f].size() < limit && rows.isTrue(3 + f))
                found[f] << Candidate { text(rows.value(0)), text(rows.value(1)), text(rows.value(2)) };
        }
        if (found[0].size() >= limit)
            break;
    }
    for (int f = 0; f < order.size(); ++f) {
        if (found[f].isEmpty())
            continue;
        result.field = order[f];
        result.candidates = found[f];
        result.capped = result.candidates.size() >= limit;
        break;
    }
    return result;
}

} // namespace PayLookup
