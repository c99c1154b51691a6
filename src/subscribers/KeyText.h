#pragma once

#include <QString>
#include <QStringList>

namespace engine {
class Database;
class Recordset;
}

// Keys and names that people read: subscriber numbers, fee-type names, dictionary values. Blanks around them are
// never part of the value, and two values that read the same (full-width "ＶＩＰ" and half-width "VIP", letter
// case aside) are one value.
namespace KeyText {

// The value as it is stored: without the blanks (spaces, tabs, ideographic spaces) around it.
QString clean(const QString &text);
// The form two values are compared in: cleaned, full-width letters, digits and signs as their half-width forms,
// letter case folded.
QString fold(const QString &text);
bool same(const QString &a, const QString &b);

// The values of table.field that read as text, each once, in the order of their rows. Older files hold values
// with blanks around them or in full-width forms: each is compared as it reads.
QStringList twins(engine::Database &db, const QString &table, const QString &field, const QString &text);

// True when a row of table other than one whose field holds exactly `own` holds a value that reads as text.
bool taken(engine::Database &db, const QString &table, const QString &field, const QString &text,
    const QString &own = QString());

// The value of table.field that text stands for: text itself (without its blanks) when a row holds it, else the
// first value that reads as text; a null QString when no row holds one.
QString stored(engine::Database &db, const QString &table, const QString &field, const QString &text);

// Positions rs, a table recordset on table with its index on field, on the row holding text, or else on the row
// holding the value text stands for; false when there is none.
bool seek(engine::Database &db, engine::Recordset &rs, const QString &table, const QString &field, const QString &text);

} // namespace KeyText
