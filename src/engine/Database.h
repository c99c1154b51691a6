#pragma once

#include "EngineError.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtCore/qnamespace.h>
#include <functional>
#include <memory>

namespace engine {

class Recordset;
class Statement;
struct Connection;

// Page size of the data files made now. Files of SQLCipher's default 1024-byte pages, made earlier, open as they
// are: a larger page costs one decryption for four times the rows when a table is scanned.
constexpr int kPageSize = 4096;

enum class RecordsetType { Table = 1, Dynaset = 2, Snapshot = 4, ForwardOnly = 8 };

// What the text given to openRecordset is: the name of a table or stored query, or an SQL text.
enum class SourceKind { Name, Sql };

enum class OpenMode {
    Shared, // read/write, waits for other workstations' locks
    Exclusive, // read/write, keeps every other opener out until closed
    ReadOnly, // never writes and never takes a write lock
};

// Field type codes as the callers test them (1 = Boolean).
enum FieldType : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbText = 10,
    dbMemo = 12,
};

// The item-data role under which a list view's header keeps each column's field type, so that what is made from
// the list (exports) tells numbers and dates from text.
constexpr int FieldTypeRole = Qt::UserRole + 70;

// True for the number types, Byte to Double.
constexpr bool isNumericType(int type)
{
    return type >= dbByte && type <= dbDouble;
}

struct FieldInfo
{
    QString name;
    int type = dbText;
    int size = 0; // characters for Text, 0 otherwise
};

struct IndexInfo
{
    QString name;
    QStringList fields;
    bool unique = false;
};

// One open data file. Every value reaches SQL as a bound parameter; names that come from data are quoted.
class Database : public std::enable_shared_from_this<Database>
{
public:
    // Never creates a missing file. A wrong password or a file that is not a data file fails here.
    static std::shared_ptr<Database> open(const QString &path, const QString &password,
                                          OpenMode mode = OpenMode::Shared);
    // Writes a new encrypted copy of source into target, which must not exist.
    static void compact(const QString &source, const QString &target, const QString &password);
    // Integrity check of a closed file; an empty list means the file is sound.
    static QStringList check(const QString &path, const QString &password);

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void close();
    bool isOpen() const;
    QString path() const;
    // Why the file can only be read (the file or its folder may not be written), or empty when it can be written.
    QString readOnlyReason() const;

    int execute(const QString &sql, const QVariantList &params = {});
    // Source of the stated kind. A name is only ever looked up as a table or stored query, whatever it reads like.
    std::shared_ptr<Recordset> openRecordset(SourceKind kind, const QString &source,
                                             RecordsetType type = RecordsetType::Dynaset,
                                             const QVariantList &params = {});
    // Sources the program writes itself: a text without blanks is a table name, anything else SQL. Names that
    // come from data or from the operator go through the overload above.
    std::shared_ptr<Recordset> openRecordset(const QString &source, RecordsetType type = RecordsetType::Dynaset,
                                             const QVariantList &params = {});
    // A snapshot for long lists. Over one table it holds only the row keys, in order, and reads a row when it
    // becomes current, so a million rows cost their keys, not their values: rows another workstation changes show
    // as they are now, rows it deletes can no longer be read (ErrRecordDeleted), rows it adds are not listed.
    // Any other source is read whole, as a snapshot is. The kinds of source as for openRecordset.
    std::shared_ptr<Recordset> openPagedSnapshot(
        SourceKind kind, const QString &source, const QVariantList &params = {});
    std::shared_ptr<Recordset> openPagedSnapshot(const QString &source, const QVariantList &params = {});
    // First column of the first row, or a null QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &params = {});

    void beginTrans();
    void commitTrans();
    void rollback();
    int transactionDepth() const;
    // SQLite rolled the open transaction back on its own: every further statement is refused until the caller
    // rolls back (commit is refused as well).
    bool transactionLost() const;

    QStringList tableNames() const;
    bool tableExists(const QString &table) const;
    QList<FieldInfo> fields(const QString &table) const;
    bool hasField(const QString &table, const QString &field) const;
    QList<IndexInfo> indexes(const QString &table) const;
    // A Text field of the given size that allows the empty text.
    void appendTextField(const QString &table, const QString &field, int size = 35);

    // Stored queries. An empty name makes no stored query: open the SQL text instead.
    QStringList queryNames() const;
    QString querySql(const QString &name) const;
    void createQueryDef(const QString &name, const QString &sql);
    void deleteQueryDef(const QString &name);

    void compactTo(const QString &target);
    QStringList integrityCheck();

    std::shared_ptr<Connection> connection() const { return m_conn; }

private:
    Database() = default;
    std::shared_ptr<Connection> m_conn;
    QString m_password;
};

// Rows of a query read one at a time, in the query's order, none of them kept: for a scan that decides as it goes
// and may stop early. Holds the file's read lock until it is destroyed.
class Cursor
{
public:
    Cursor(Database &db, const QString &sql, const QVariantList &params = {});
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;

    bool next(); // false after the last row
    QVariant value(int column) const; // by the stored value's own kind
    bool isTrue(int column) const; // a number other than 0

private:
    std::unique_ptr<Statement> m_statement;
};

// How long an open waits for another workstation's lock before failing with ErrLocked (for files opened later).
void setBusyTimeout(int milliseconds);
// Told when a call has waited for another workstation's lock for about a second (true), and when that wait is
// over, with the lock or without it (false): the program shows the operator that it waits.
void setLockWaitObserver(std::function<void(bool waiting)> observer);
// What the wait told last waits for: another workstation's write (a lock on the data), or the whole file, which
// another program holds for itself (an open waits until it lets go).
enum class LockWaitKind { Write, WholeFile };
LockWaitKind lockWaitKind();
// Why the program waits, in the operator's words, for the kind of wait told last.
QString describeLockWait(LockWaitKind kind = lockWaitKind());
// How long a wait goes on before the observer hears of it (1000 ms unless changed).
void setLockWaitNotice(int milliseconds);
// Called about four times a second while a wait that was told goes on: the program keeps its windows painted.
void setLockWaitRefresh(std::function<void()> refresh);
// Tests: the copy a compaction writes may hold at most this many pages, as a disk that fills up would; 0 lifts it.
void setCompactPageLimit(int pages);

// One line of the engine's integrity check in the operator's words; empty for a line that only heads others.
QString describeIntegrityProblem(const QString &line);

// Names from data enter SQL only through this.
QString quoteIdentifier(const QString &name);

// Workspace: makes the changes of every database opened in it one unit between beginTrans and commitTrans.
class Workspace
{
public:
    explicit Workspace(const QString &name = QStringLiteral("W1"));
    std::shared_ptr<Database> openDatabase(const QString &path, const QString &password,
                                           OpenMode mode = OpenMode::Shared);
    void beginTrans();
    void commitTrans();
    void rollback();
    void close();
    QString name() const { return m_name; }

private:
    QString m_name;
    QList<std::weak_ptr<Database>> m_databases;
};

// Rolls back unless committed: no path out of a block leaves half a change behind.
class Transaction
{
public:
    explicit Transaction(Database &db);
    explicit Transaction(Workspace &ws);
    ~Transaction();
    void commit();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database *m_db = nullptr;
    Workspace *m_ws = nullptr;
    bool m_done = false;
};

} // namespace engine
