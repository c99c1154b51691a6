#pragma once

#include <QString>
#include <QVariantList>

struct sqlite3;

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

private:
    sqlite3 *m_db = nullptr;
};

// Peak resident memory grown from construction to the call of megabytes(), from the kernel's high-water mark.
class PeakMemory
{
public:
    PeakMemory();
    double megabytes() const;

private:
    long long m_baseKiB = 0;
};

} // namespace bench
