#pragma once

#include <QString>

namespace engine {
class Database;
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

// True when a row of table other than one whose field holds exactly `own` holds a value that reads as text.
bool taken(engine::Database &db, const QString &table, const QString &field, const QString &text,
    const QString &own = QString());

} // namespace KeyText
