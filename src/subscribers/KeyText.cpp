#include "KeyText.h"

#include "engine/Database.h"
#include "engine/Recordset.h"

#include <QHash>

#include <algorithm>
#include <memory>
#include <utility>

namespace KeyText {

namespace {

bool isAscii(QChar c)
{
    return c.unicode() < 0x80;
}

// True when an index of table leads with field and orders it as the delivered file does (NOCASE: byte by byte,
// the letter case of ASCII aside). Older files, or a file made otherwise, may lack one.
bool readCaseBlindIndex(engine::Database &db, const QString &table, const QString &field)
{
    QStringList names;
    {
        engine::Cursor list(db, QStringLiteral("PRAGMA index_list(%1)").arg(engine::quoteIdentifier(table)));
        while (list.next())
            names << list.value(1).toString();
    }
    for (const QString &name : names) {
        engine::Cursor key(db, QStringLiteral("PRAGMA index_xinfo(%1)").arg(engine::quoteIdentifier(name)));
        if (key.next() && key.value(2).toString().compare(field, Qt::CaseInsensitive) == 0
            && key.value(4).toString().compare(QLatin1String("NOCASE"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The same, read once for each open data file, table and field: the program changes no index of a file it has open.
bool caseBlindIndex(engine::Database &db, const QString &table, const QString &field)
{
    using Key = std::pair<const engine::Database *, QString>;
    static QHash<Key, std::pair<std::weak_ptr<engine::Database>, bool>> known;
    const Key key { &db, table.toCaseFolded() + QLatin1Char('\n') + field.toCaseFolded() };
    const auto at = known.constFind(key);
    // A file closed since, whose object another one now stands in, is read again.
    if (at != known.cend() && at->first.lock().get() == &db)
        return at->second;
    const bool found = readCaseBlindIndex(db, table, field);
    known.removeIf([](const auto &entry) { return entry.value().first.expired(); });
    known.insert(key, { db.weak_from_this(), found });
    return found;
}

struct Range
{
    QString where; // over the field as %1
    QVariantList params;
};

// The stretches of a case-blind index of the field where every value that reads as wanted (a folded text) stands.
// Folding leaves ASCII as it is, letter case aside, so such a value is wanted itself, or begins with an ASCII blank,
// or begins with as much of wanted's leading ASCII as it has and then goes on outside ASCII (a full-width form, an
// ideographic space, a letter with a combining mark), or is wanted followed by blanks. Each is one short range.
QList<Range> rangesOf(const QString &wanted)
{
    QList<Range> ranges;
    ranges << Range { QStringLiteral("%1 = ?"), { wanted } };
    ranges << Range { QStringLiteral("%1 < ?"), { QStringLiteral("!") } }; // an ASCII blank or control first
    const QChar beyondAscii(0x80);
    const auto after = [](QChar c) { return QChar(char16_t(c.unicode() + 1)); };
    qsizetype ascii = 0;
    while (ascii < wanted.size() && isAscii(wanted[ascii]))
        ++ascii;
    for (qsizetype k = 0; k <= ascii; ++k) {
        const QString from = wanted.left(k) + beyondAscii;
        if (k == 0)
            ranges << Range { QStringLiteral("%1 >= ?"), { from } };
        else
            ranges << Range { QStringLiteral("%1 >= ? AND %1 < ?"),
                { from, wanted.left(k - 1) + after(wanted[k - 1]) } };
    }
    if (ascii == wanted.size()) {
        ranges << Range { QStringLiteral("%1 > ? AND %1 < ?"), { wanted, wanted + QLatin1Char('!') } };
    } else {
        // The first character beyond ASCII may be an ASCII letter with a combining mark after it ("e" + U+0301).
        const QString parts = QString(wanted[ascii]).normalized(QString::NormalizationForm_D);
        if (!parts.isEmpty() && isAscii(parts[0]) && parts.size() > 1) {
            const QString head = wanted.left(ascii);
            const QChar base = parts[0].toLower();
            ranges << Range { QStringLiteral("%1 >= ? AND %1 < ?"), { head + base + beyondAscii, head + after(base) } };
        }
    }
    return ranges;
}

} // namespace

QString clean(const QString &text)
{
    return text.trimmed();
}

QString fold(const QString &text)
{
    return clean(text).normalized(QString::NormalizationForm_KC).toCaseFolded();
}

bool same(const QString &a, const QString &b)
{
    return fold(a) == fold(b);
}

QStringList twins(engine::Database &db, const QString &table, const QString &field, const QString &text)
{
    const QString wanted = fold(text);
    if (wanted.isEmpty())
        return {};
    const QString column = engine::quoteIdentifier(field);
    const QString from = engine::quoteIdentifier(table);
    QString sql;
    QVariantList params;
    if (caseBlindIndex(db, table, field)) {
        // A few short stretches of the index, however many rows the table holds.
        QStringList parts;
        for (const Range &r : rangesOf(wanted)) {
            parts << QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %3").arg(column, from, r.where.arg(column));
            params << r.params;
        }
        sql = parts.join(QLatin1String(" UNION ALL "));
    } else {
        // Nothing orders the values as they read: every one is read.
        sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE %1 IS NOT NULL").arg(column, from);
    }
    QList<std::pair<qint64, QString>> found;
    engine::Cursor rows(db, sql, params);
    while (rows.next()) {
        const QString value = rows.value(1).toString();
        if (fold(value) == wanted)
            found.append({ rows.value(0).toLongLong(), value });
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList values;
    for (const auto &row : found)
        if (!values.contains(row.second))
            values << row.second;
    return values;
}

bool taken(engine::Database &db, const QString &table, const QString &field, const QString &text, const QString &own)
{
    const QStringList values = twins(db, table, field, text);
    return std::any_of(values.begin(), values.end(), [&](const QString &v) { return own.isNull() || v != own; });
}

QString stored(engine::Database &db, const QString &table, const QString &field, const QString &text)
{
    const QStringList values = twins(db, table, field, text);
    if (values.isEmpty())
        return QString();
    const QString typed = clean(text);
    return values.contains(typed) ? typed : values.first();
}

bool seek(engine::Database &db, engine::Recordset &rs, const QString &table, const QString &field, const QString &text)
{
    rs.seek(QStringLiteral("="), { text });
    if (!rs.noMatch())
        return true;
    const QString value = stored(db, table, field, text);
    if (value.isNull())
        return false;
    rs.seek(QStringLiteral("="), { value });
    return !rs.noMatch();
}

} // namespace KeyText
