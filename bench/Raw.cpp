#include "Raw.h"

#include "core/Settings.h"
#include "engine/Database.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <stdexcept>

namespace bench {

namespace {

QHash<QByteArray, sqlite3_stmt *> &statements(sqlite3 *db)
{
    static QHash<sqlite3 *, QHash<QByteArray, sqlite3_stmt *>> all;
    return all[db];
}

} // namespace

Raw::Raw(const QString &path)
{
    sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = databasePassword().toUtf8();
    sqlite3_key(m_db, key.constData(), int(key.size()));
    exec(QByteArray("PRAGMA cipher_page_size = " + QByteArray::number(engine::kPageSize)).constData());
    const qint64 cacheKiB = std::clamp<qint64>(QFileInfo(path).size() / 1024, 32 * 1024, 256 * 1024);
    exec(QByteArray("PRAGMA cache_size = -" + QByteArray::number(cacheKiB)).constData());
    sqlite3_busy_timeout(m_db, 30000);
}

Raw::~Raw()
{
    for (sqlite3_stmt *s : std::as_const(statements(m_db)))
        sqlite3_finalize(s);
    statements(m_db).clear();
    sqlite3_close(m_db);
}

void Raw::exec(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

sqlite3_stmt *Raw::bound(const char *sql, const QVariantList &params)
{
    sqlite3_stmt *&st = statements(m_db)[QByteArray(sql)];
    if (!st && sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        if (v.isNull())
            sqlite3_bind_null(st, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Bool)
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        else if (v.typeId() == QMetaType::Double)
            sqlite3_bind_double(st, i + 1, v.toDouble());
        else {
            const QByteArray t = v.toString().toUtf8();
            sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        }
    }
    return st;
}

long long Raw::run(const char *sql, const QVariantList &params)
{
    sqlite3_stmt *st = bound(sql, params);
    long long rows = 0;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_text(st, c);
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return rows ? rows : sqlite3_changes(m_db);
}

QVariant Raw::value(const char *sql, const QVariantList &params)
{
    sqlite3_stmt *st = bound(sql, params);
    QVariant out;
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
    return out;
}

} // namespace bench
