#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// The floor each figure is compared with: SQLCipher itself on the same file, with the engine's page size and cache,
// and no engine in between.
class Raw
{
public:
    explicit Raw(const QString &path);
    ~Raw();
    Raw(const Raw &) = delete;
    Raw &operator=(const Raw &) = delete;

    void exec(const char *sql);
    // Steps the statement (prepared once per text) to its end with the values bound, reading every column of every
    // row; returns the rows read, or the rows changed when there were none.
    long long run(const char *sql, const QVariantList &params = {});
    // The first column of the first row, or a null value when there is none.
    QVariant value(const char *sql, const QVariantList &params = {});

private:
    sqlite3_stmt *bound(const char *sql, const QVariantList &params);
    sqlite3 *m_db = nullptr;
};

} // namespace bench
