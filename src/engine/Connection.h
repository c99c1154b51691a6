#pragma once

// Internal to the engine: the SQLCipher handle shared by a database and its recordsets.

#include "Database.h"
#include "EngineError.h"
#include "Presence.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>

#include <sqlcipher/sqlite3.h>

namespace engine {

struct Connection
{
    sqlite3 *db = nullptr;
    QString path;
    bool readOnly = false;
    QString readOnlyReason; // why the file cannot be written, when it cannot (the file or its folder)
    int txDepth = 0;
    // SQLite rolled the open transaction back by itself (disk full, I/O error...): nothing more may run in it.
    bool txLost = false;
    quint64 txSerial = 0; // raised at every outermost transaction begun
    int pageSize = 0; // cipher page size the file opened with; 0 when not encrypted
    QHash<QString, sqlite3_stmt *> cache;
    QSet<sqlite3_stmt *> borrowed; // handed out and not yet given back
    QSet<sqlite3_stmt *> extra; // uncached, made while the cached one for the same SQL was borrowed
    int busyMs = 0; // how long to wait for another workstation's lock
    QElapsedTimer waitClock; // since the current wait began
    bool waitShown = false; // the observer was told that this connection waits
    QElapsedTimer refreshClock; // since the windows were last repainted during a wait
    std::shared_ptr<Presence> presence; // closed after the handle, never before
    FileIdentity identity; // of the file opened; another one under the same name means it was replaced
    mutable bool replaced = false; // found replaced: every further access says so

    ~Connection() { close(); }
    void close();
    void ensureOpen() const;
    // A reset, unbound statement for sql: the cached one when it is free, else a new one of its own.
    sqlite3_stmt *borrow(const QString &sql);
    void giveBack(sqlite3_stmt *stmt);
    // Waits for other workstations' locks up to busyMs, telling the lock-wait observer when it takes long.
    void waitForLocks(int milliseconds);
    // Called when a call into the engine returns: a wait that was shown is over.
    void lockWaitOver();
    // Refuses any statement once the open transaction has been lost.
    void ensureUsable() const;
    // Refuses to go on with a file that another program replaced (restored, compacted) under its name: this
    // connection still reads the old one, and nothing written to it would be kept.
    void ensureSameFile() const;
    // Raises the error of a failed statement, first noting whether SQLite ended the open transaction with it.
    [[noreturn]] void fail(int rc);
    // Runs SQL that binds nothing and returns no rows (a PRAGMA, a transaction statement); a failure is raised.
    void execPlain(const char *sql);

    // Transactions nest: the outermost takes the write lock at once (BEGIN IMMEDIATE), inner ones are savepoints.
    void begin();
    void commit();
    void rollback();
};

// The lock-wait observer and its refresh, for every kind of wait of the engine.
void tellLockWait(bool waiting, LockWaitKind kind = LockWaitKind::Write);
void refreshLockWait();
int lockWaitNoticeMs();

// Raises the engine error that matches an SQLite result code.
[[noreturn]] void raiseSqlite(sqlite3 *db, int rc, const QString &context = QString());

// A borrowed, cached statement: bound on construction, reset when it goes out of scope so that no lock is held.
class Statement
{
public:
    Statement(Connection &conn, const QString &sql, const QVariantList &params = {});
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool step(); // true while there is a row
    sqlite3_stmt *handle() const { return m_stmt; }
    int columnCount() const;

private:
    Connection &m_conn;
    sqlite3_stmt *m_stmt;
};

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value);
// Field type and size from a declared column type such as "TEXT(35)" or "BOOLEAN".
int fieldTypeFromDecl(const QString &decl, int *size = nullptr);
// Reads a column, converting by field type (0 = by the stored value's own kind).
QVariant readValue(sqlite3_stmt *stmt, int col, int fieldType);
// Converts a value for storage in a field of that type: 3421 when it cannot be, 3017 when text is too long.
QVariant toStorage(const QVariant &value, int fieldType, int size);

} // namespace engine
