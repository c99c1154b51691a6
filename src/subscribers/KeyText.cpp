#include "KeyText.h"

#include "engine/Database.h"

namespace KeyText {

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

bool taken(engine::Database &db, const QString &table, const QString &field, const QString &text, const QString &own)
{
    // The file's own comparison knows neither widths nor blanks: every value is read and compared here.
    const QString wanted = fold(text);
    engine::Cursor rows(db,
        QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL")
            .arg(engine::quoteIdentifier(field), engine::quoteIdentifier(table)));
    while (rows.next()) {
        const QString value = rows.value(0).toString();
        if (!own.isNull() && value == own)
            continue;
        if (fold(value) == wanted)
            return true;
    }
    return false;
}

} // namespace KeyText
