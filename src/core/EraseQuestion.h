#pragma once

#include <QString>

namespace engine {
class Database;
}

// Before everything of one table is deleted: asks Yes/No, default No, naming what goes and how many rows.
// False when the operator said No or the table is empty (nothing to delete); a failing count is thrown.
bool ConfirmEraseAll(engine::Database &db, const QString &table, const QString &what);

// The question asked for rows rows of what.
QString EraseQuestionText(const QString &what, qint64 rows);
