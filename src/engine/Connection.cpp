/*
 * Manages one SQLite handle: nested transactions, a cache of prepared statements, waits for locks,
 * and conversion between QVariant and stored values. A Statement borrows a prepared statement from
 * its Connection, binds the parameters, steps through the rows and gives it back on destruction.
 * SQLite errors from these steps go to fail(), which first records a lost transaction or a
 * replaced file and then raises the matching engine error. The lock-wait callbacks, the notice
 * delay and the kind of wait are globals shared by all connections.
 */
#include "Connection.h"

#include "Database.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>

namespace engine {

void Connection::close()
{
    // Borrowed statements sit in cache or extra too, so this finalizes those still in use. A
    // Statement that outlives the close sees a null db and does not give its pointer back.
    for (sqlite3_stmt *s : std::as_const(cache))
        sqlite3_finalize(s);
    for (sqlite3_stmt *s : std::as_const(extra))
        sqlite3_finalize(s);
    cache.clear();
    extra.clear();
    borrowed.clear();
    if (db) {
        if (txDepth > 0)
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(db);
        db = nullptr;
    }
    presence.reset();
    txDepth = 0;
    txLost = false;
}

void Connection::ensureOpen() const
{
    if (!db)
        raise(ErrObjectInvalid);
}

// Stricter than ensureOpen(): once SQLite has dropped a transaction by itself, work is refused
// until rollback() has unwound every level. Otherwise later statements would run outside the
// transaction the caller believes in.
void Connection::ensureUsable() const
{
    ensureOpen();
    if (txLost)
        raise(ErrTransactionLost);
}

void Connection::ensureSameFile() const
{
    if (replaced)
        raise(ErrFileReplaced);
    if (!identity.valid)
        return;
    bool missing = false;
    const FileIdentity now = identityOf(path, &missing);
    // A name that cannot be looked up for another reason (the network) is left to the engine's own read.
    if (missing || (now.valid && now != identity)) {
        // The flag stays set, so later checks fail at the top without looking the file up again.
        replaced = true;
        raise(ErrFileReplaced);
    }
}

void Connection::fail(int rc)
{
    // SQLite can roll back a whole transaction by itself on some errors. Autocommit being on again
    // while txDepth is above 0 shows that, and it must be noted before the raise below leaves the
    // function.
    if (db && txDepth > 0 && sqlite3_get_autocommit(db))
        txLost = true;
    if (rc == SQLITE_READONLY_DBMOVED)
        replaced = true;
    // A file that may not be written, or whose journal the folder does not let the engine write, says why.
    if (!readOnlyReason.isEmpty() && ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN)
        && rc != SQLITE_READONLY_DBMOVED)
        raise(ErrReadOnly, readOnlyReason);
    // A file that cannot be opened mid-statement (the file itself, its journal) is named by the data file: the
    // operator reads the message, never the SQL.
    raiseSqlite(db, rc, path);
}

void Connection::execPlain(const char *sql)
{
    char *err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    // Ends a shown wait before fail() can throw, so the observer is told on success and on failure
    // alike.
    lockWaitOver();
    sqlite3_free(err);
    if (rc != SQLITE_OK)
        fail(sqlite3_extended_errcode(db));
}

// Depth decides the statement: at 0 it is BEGIN, at 1 SAVEPOINT t1, at 2 SAVEPOINT t2. commit()
// and rollback() rebuild the same names from the depth, so the numbering must agree in all three.
void Connection::begin()
{
    ensureUsable();
    if (txDepth == 0) {
        ensureSameFile();
        // An outermost rollback that failed may have left SQLite inside the old transaction: end it first.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // IMMEDIATE takes the write lock at the start, so a wait for another writer happens here
        // and not in the middle of the caller's changes.
        execPlain("BEGIN IMMEDIATE");
        ++txSerial;
    } else {
        execPlain(QStringLiteral("SAVEPOINT t%1").arg(txDepth).toUtf8().constData());
    }
    // Reached only when the SQL succeeded; a begin that throws leaves the depth as it was and
    // needs no rollback.
    ++txDepth;
}

void Connection::commit()
{
    ensureOpen();
    if (txDepth == 0)
        raise(ErrGeneral, QStringLiteral("没有开始事务。"));
    // A lost transaction raises here, so the caller learns that nothing was committed and must
    // roll back.
    ensureUsable();
    // A failed COMMIT that SQLite answered by rolling back marks the transaction lost (the depth stays until the
    // caller's rollback); one that left the transaction open can be tried again or rolled back.
    if (txDepth == 1)
        execPlain("COMMIT");
    else
        execPlain(QStringLiteral("RELEASE t%1").arg(txDepth - 1).toUtf8().constData());
    // The depth falls only after success, so a failed commit still has its level for the rollback
    // that follows.
    --txDepth;
}

void Connection::rollback()
{
    ensureOpen();
    if (txDepth == 0)
        raise(ErrGeneral, QStringLiteral("没有开始事务。"));
    // The depth falls whatever happens below, so the next transaction starts as one and not as a savepoint.
    const int level = txDepth--;
    if (txLost) {
        // SQLite undid the whole transaction already; each level only unwinds.
        if (txDepth == 0)
            txLost = false;
        return;
    }
    if (level == 1) {
        // SQLite is already outside a transaction, where a ROLLBACK would itself be an error.
        if (sqlite3_get_autocommit(db))
            return;
        execPlain("ROLLBACK");
        return;
    }
    // Level 3 was opened as t2, hence the minus one.
    const QByteArray name = QStringLiteral("t%1").arg(level - 1).toUtf8();
    try {
        // ROLLBACK TO undoes the changes but leaves the savepoint open; RELEASE then removes it.
        execPlain(("ROLLBACK TO " + name).constData());
        execPlain(("RELEASE " + name).constData());
    } catch (const EngineError &) {
        // A failure here that ended the whole transaction leaves the outer levels lost as well.
        if (sqlite3_get_autocommit(db))
            txLost = txDepth > 0;
        throw;
    }
}

// Lends a prepared statement to one user at a time. An idle cached one is reused; when the cached
// one is busy, a second is compiled for the same text, so that two open walks of one query do not
// reset each other.
sqlite3_stmt *Connection::borrow(const QString &sql)
{
    ensureUsable();
    // Where the engine itself looks again at the file (a statement outside any transaction, with no other one
    // running), this looks whether it is still the file under the name.
    if (txDepth == 0 && borrowed.isEmpty())
        ensureSameFile();
    sqlite3_stmt *cached = cache.value(sql, nullptr);
    if (cached && !borrowed.contains(cached)) {
        borrowed.insert(cached);
        return cached;
    }
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        const int ext = sqlite3_extended_errcode(db);
        fail(ext ? ext : rc);
    }
    if (!stmt)
        raise(ErrSyntax); // no statement in the text
    // The key already belongs to the busy statement. Inserting this one in the cache would
    // overwrite that pointer, so it goes to extra and lives until it is given back.
    if (cached) {
        extra.insert(stmt);
    } else {
        // Statements made of operator-built SQL are many and used once; keep the cache from growing without
        // bound, and never finalize one that is still in use.
        if (cache.size() > 200) {
            // The sweep runs when a new text meets 201 or more entries and drops the idle ones
            // together, leaving only borrowed statements before the insert.
            for (auto it = cache.begin(); it != cache.end();) {
                if (borrowed.contains(*it)) {
                    ++it;
                } else {
                    sqlite3_finalize(*it);
                    it = cache.erase(it);
                }
            }
        }
        cache.insert(sql, stmt);
    }
    borrowed.insert(stmt);
    return stmt;
}

void Connection::giveBack(sqlite3_stmt *stmt)
{
    borrowed.remove(stmt);
    if (extra.remove(stmt)) {
        sqlite3_finalize(stmt); // made because the cached one was busy: nobody else holds it
        return;
    }
    // The reset ends the statement's read, which would otherwise go on holding its lock on the
    // file. It does not clear parameters, so those are cleared apart and large texts or blobs are
    // not kept in the cache.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

namespace {

std::function<void(bool)> g_lockWaitObserver;
std::function<void()> g_lockWaitRefresh;
int g_lockWaitNoticeMs = 1000;
LockWaitKind g_lockWaitKind = LockWaitKind::Write;
constexpr int kRefreshMs = 250;

// SQLite calls this each time it meets a lock, with count as the number of earlier calls for the
// same lock. Returning 1 makes it try again; returning 0 ends the attempt with SQLITE_BUSY.
int waitForLock(void *data, int count)
{
    auto *conn = static_cast<Connection *>(data);
    // A count of 0 marks a new wait, so the time limit runs afresh for each lock and not over the
    // whole statement.
    if (count == 0)
        conn->waitClock.start();
    const qint64 waited = conn->waitClock.elapsed();
    if (waited >= conn->busyMs)
        return 0; // give up: the caller gets ErrLocked
    // With a notice time of 1000 ms, shorter waits pass without a word to the observer. After the
    // notice, the refresh callback runs at most once per kRefreshMs.
    if (!conn->waitShown && waited >= g_lockWaitNoticeMs) {
        conn->waitShown = true;
        conn->refreshClock.start();
        tellLockWait(true);
    } else if (conn->waitShown && conn->refreshClock.elapsed() >= kRefreshMs) {
        conn->refreshClock.start();
        refreshLockWait();
    }
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50};
    // The pauses grow from 1 to 50 ms: the ten in the table add up to 178 ms, and later ones are
    // 50 ms each.
    const int delay = count < int(std::size(kDelays)) ? kDelays[count] : 50;
    // The last pause is cut to the time left: with 20 ms remaining, a delay of 50 sleeps only 20.
    sqlite3_sleep(int(std::min<qint64>(delay, conn->busyMs - waited)));
    return 1;
}

} // namespace

void setLockWaitObserver(std::function<void(bool)> observer)
{
    g_lockWaitObserver = std::move(observer);
}

void setLockWaitNotice(int milliseconds)
{
    g_lockWaitNoticeMs = milliseconds;
}

void setLockWaitRefresh(std::function<void()> refresh)
{
    g_lockWaitRefresh = std::move(refresh);
}

LockWaitKind lockWaitKind()
{
    return g_lockWaitKind;
}

QString describeLockWait(LockWaitKind kind)
{
    // Only what the lock tells: another program writes, or holds the whole file for itself. Why it does so this
    // program cannot know.
    if (kind == LockWaitKind::WholeFile)
        return QStringLiteral("数据文件正被其他工作站或程序独占使用，它用完后本机自动继续。");
    return QStringLiteral("其他工作站正在写入数据文件，它写完后本机自动继续。");
}

void tellLockWait(bool waiting, LockWaitKind kind)
{
    // Stored before the observer runs, because the observer may ask lockWaitKind() for it, as
    // Form1::showLockWait() does. The end of a wait leaves the kind unchanged.
    if (waiting)
        g_lockWaitKind = kind;
    if (g_lockWaitObserver)
        g_lockWaitObserver(waiting);
}

void refreshLockWait()
{
    if (g_lockWaitRefresh)
        g_lockWaitRefresh();
}

int lockWaitNoticeMs()
{
    return g_lockWaitNoticeMs;
}

void Connection::waitForLocks(int milliseconds)
{
    busyMs = milliseconds;
    // SQLite keeps the raw this pointer, so the Connection must stay at its address while the
    // handle is open.
    sqlite3_busy_handler(db, &waitForLock, this);
}

void Connection::lockWaitOver()
{
    // Silent unless the notice was given, so each "true" sent by waitForLock() is answered by one
    // "false".
    if (!waitShown)
        return;
    waitShown = false;
    tellLockWait(false);
}

void raiseSqlite(sqlite3 *db, int rc, const QString &context)
{
    // SQLite's own text is English: it never reaches the operator; the result code chooses the description.
    switch (rc) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        raise(ErrDuplicateKey);
    case SQLITE_CONSTRAINT_NOTNULL:
        raise(ErrNullValue);
    default:
        break;
    }
    // The low byte of an extended code is its primary code. A foreign key violation, 787, gives
    // 787 & 0xff = 19, SQLITE_CONSTRAINT, while the unique and not-null cases were already picked
    // out above by their full codes.
    switch (rc & 0xff) {
    case SQLITE_CONSTRAINT:
        raise(ErrConstraint);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        raise(ErrLocked);
    // With a wrong key the file header does not read as a database, and SQLite reports the same
    // code for a file that is no database at all.
    case SQLITE_NOTADB:
        raise(ErrBadPassword);
    case SQLITE_CORRUPT:
        raise(ErrCorrupt);
    case SQLITE_CANTOPEN:
        raise(ErrFileNotFound, context);
    case SQLITE_READONLY:
        if (rc == SQLITE_READONLY_DBMOVED)
            raise(ErrFileReplaced);
        raise(ErrReadOnly);
    case SQLITE_FULL:
        raise(ErrDiskFull);
    case SQLITE_IOERR:
        raise(ErrDiskIo);
    case SQLITE_NOMEM:
        raise(ErrOutOfMemory);
    case SQLITE_INTERRUPT:
        raise(ErrInterrupted);
    case SQLITE_ERROR: {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString();
        // SQLite reports "no such table: Foo"; the first 15 characters are the fixed part with its
        // colon and space, which leaves "Foo".
        if (message.startsWith(QLatin1String("no such table")))
            raise(ErrTableNotFound, message.mid(15).trimmed());
        raise(ErrSyntax);
    }
    default:
        raise(ErrGeneral);
    }
}

Statement::Statement(Connection &conn, const QString &sql, const QVariantList &params)
    : m_conn(conn)
    , m_stmt(conn.borrow(sql))
{
    const int expected = sqlite3_bind_parameter_count(m_stmt);
    if (expected != params.size()) {
        // When a constructor throws, the destructor does not run, so the statement has to be given
        // back by hand.
        conn.giveBack(m_stmt);
        raise(ErrGeneral, QStringLiteral("参数个数不符。"));
    }
    // SQLite numbers parameters from 1, the list from 0.
    for (int i = 0; i < params.size(); ++i)
        bindValue(m_stmt, i + 1, params[i]);
}

Statement::~Statement()
{
    // A null db means close() has already finalized the statement, and touching it again would use
    // freed memory. The Connection object itself must still exist.
    if (m_conn.db)
        m_conn.giveBack(m_stmt);
}

// True while a row is ready, false at the end; other results are raised as errors. The wait notice
// is ended first, whichever way the step went.
bool Statement::step()
{
    const int rc = sqlite3_step(m_stmt);
    m_conn.lockWaitOver();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const int ext = sqlite3_extended_errcode(m_conn.db);
    sqlite3_reset(m_stmt);
    m_conn.fail(ext ? ext : rc);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull() || !value.isValid()) {
        sqlite3_bind_null(stmt, index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(stmt, index, value.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    case QMetaType::QDate: {
        const QByteArray t = value.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes; t is gone at the end of this block, long
        // before the statement is stepped.
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        sqlite3_bind_blob(stmt, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = value.toString().toUtf8();
        sqlite3_bind_text(stmt, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Maps a declared column type to a field type by testing prefixes in order. "TEXT(50)" gives
// dbText with size 50, plain "TEXT" gives dbMemo with size 0, and "DECIMAL(10,2)" gives dbDouble.
// An empty declaration gives 0, which readValue() takes as "no conversion"; an unknown one falls
// to dbText.
int fieldTypeFromDecl(const QString &decl, int *size)
{
    const QString d = decl.trimmed().toUpper();
    if (size)
        *size = 0;
    if (d.isEmpty())
        return 0;
    if (d.startsWith(QLatin1String("BOOL")) || d == QLatin1String("BIT") || d == QLatin1String("YESNO"))
        return dbBoolean;
    if (d.startsWith(QLatin1String("DATE")) || d.startsWith(QLatin1String("TIME")))
        return dbDate;
    if (d.startsWith(QLatin1String("MEMO")))
        return dbMemo;
    if (d.startsWith(QLatin1String("TEXT")) || d.contains(QLatin1String("CHAR"))) {
        static const QRegularExpression re(QStringLiteral("\\((\\d+)\\)"));
        const auto m = re.match(d);
        if (size)
            *size = m.hasMatch() ? m.captured(1).toInt() : 0;
        return m.hasMatch() ? dbText : dbMemo;
    }
    if (d.startsWith(QLatin1String("BYTE")))
        return dbByte;
    if (d.startsWith(QLatin1String("SHORT")) || d.startsWith(QLatin1String("SMALLINT")))
        return dbInteger;
    if (d.startsWith(QLatin1String("INT")) || d.startsWith(QLatin1String("LONG")))
        return dbLong;
    if (d.startsWith(QLatin1String("CURRENCY")) || d.startsWith(QLatin1String("MONEY")))
        return dbCurrency;
    if (d.startsWith(QLatin1String("SINGLE")))
        return dbSingle;
    if (d.startsWith(QLatin1String("DOUBLE")) || d.startsWith(QLatin1String("REAL")) || d.startsWith(QLatin1String("FLOAT"))
        || d.startsWith(QLatin1String("NUM")) || d.startsWith(QLatin1String("DEC")))
        return dbDouble;
    return dbText;
}

namespace {

QVariant nativeValue(sqlite3_stmt *stmt, int col)
{
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, col)), sqlite3_column_bytes(stmt, col));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, col)),
                                 sqlite3_column_bytes(stmt, col));
    }
}

// Tries the date alone, then the date-time forms, and returns an invalid QVariant when none fits.
// The callers differ on that: readValue() keeps the text, toStorage() raises.
QVariant parseDate(const QString &t)
{
    if (t.size() == 10) {
        const QDate d = QDate::fromString(t, Qt::ISODate);
        if (d.isValid())
            return d;
    }
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(t, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd hh:mm"));
    return dt.isValid() ? QVariant(dt) : QVariant();
}

// "yyyy-MM-dd", the form every date is stored in, read without going through text; anything else is left to
// parseDate.
std::optional<QDate> isoDate(sqlite3_stmt *stmt, int col)
{
    const unsigned char *t = sqlite3_column_text(stmt, col);
    if (!t || sqlite3_column_bytes(stmt, col) != 10)
        return std::nullopt;
    // "2024-03-05" fills the parts with 2024, 3 and 5, the dashes at places 4 and 7 moving to the
    // next part. "2024-02-30" passes the digit test but is refused by QDate.
    int parts[3] = { 0, 0, 0 };
    for (int i = 0, part = 0; i < 10; ++i) {
        if (i == 4 || i == 7) {
            if (t[i] != '-')
                return std::nullopt;
            ++part;
        } else if (t[i] >= '0' && t[i] <= '9') {
            parts[part] = parts[part] * 10 + (t[i] - '0');
        } else {
            return std::nullopt;
        }
    }
    const QDate d(parts[0], parts[1], parts[2]);
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

} // namespace

// Looks first at how the value is stored and then at the declared type, since SQLite lets a column
// hold values of other kinds. Pairs not answered by the first switch go through nativeValue() and
// are converted in the second.
QVariant readValue(sqlite3_stmt *stmt, int col, int fieldType)
{
    // The kinds a walk over many rows reads most, straight from the stored value.
    switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        if (fieldType == dbByte || fieldType == dbInteger || fieldType == dbLong)
            return QVariant(int(sqlite3_column_int64(stmt, col)));
        if (fieldType == dbBoolean)
            return QVariant(sqlite3_column_int64(stmt, col) != 0);
        // A whole number in an amount column may be stored as an integer; falling through reads it
        // as a double, so 3 and 3.0 come back as the same type.
        [[fallthrough]];
    case SQLITE_FLOAT:
        if (fieldType == dbCurrency || fieldType == dbSingle || fieldType == dbDouble)
            return QVariant(sqlite3_column_double(stmt, col));
        break;
    case SQLITE_TEXT:
        if (fieldType == dbDate)
            if (const std::optional<QDate> d = isoDate(stmt, col))
                return *d;
        break;
    default:
        break;
    }
    const QVariant v = nativeValue(stmt, col);
    if (v.isNull() || fieldType == 0)
        return v;
    switch (fieldType) {
    case dbBoolean:
        if (v.typeId() == QMetaType::QString)
            return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v.toString() == "1"
                || v.toString() == "-1";
        return v.toLongLong() != 0;
    case dbByte:
    case dbInteger:
    case dbLong:
        if (v.typeId() == QMetaType::LongLong)
            return QVariant(int(v.toLongLong()));
        // A fraction in a whole-number field is rounded, not cut: 2.6 reads as 3.
        return QVariant(int(qRound64(v.toDouble())));
    case dbCurrency:
    case dbSingle:
    case dbDouble:
        if (v.typeId() == QMetaType::QString) {
            bool ok = false;
            const double d = QLocale::c().toDouble(v.toString(), &ok);
            // Text that is no number is returned as it stands, so a reader still sees what the
            // field holds.
            return ok ? QVariant(d) : v;
        }
        return QVariant(v.toDouble());
    case dbDate:
        if (v.typeId() == QMetaType::QString) {
            const QVariant d = parseDate(v.toString());
            return d.isValid() ? d : v;
        }
        return v;
    default:
        if (v.typeId() == QMetaType::QByteArray)
            return v;
        return v.toString();
    }
}

// Converts a caller's value to the kind its field stores, before it is bound. Null passes through
// for every type; a value that cannot be converted raises ErrTypeConversion, where readValue()
// would return it unchanged.
QVariant toStorage(const QVariant &value, int fieldType, int size)
{
    if (value.isNull() || !value.isValid())
        return QVariant();
    const int t = value.typeId();
    const bool isText = t == QMetaType::QString;
    switch (fieldType) {
    case dbBoolean: {
        if (t == QMetaType::Bool)
            return value;
        if (isText) {
            const QString s = value.toString().trimmed();
            if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || s == QLatin1String("-1"))
                return true;
            if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || s == QLatin1String("0"))
                return false;
            // Other text counts as a number: "2" and "0.5" are true, "0.0" is false, and "yes"
            // raises.
            bool ok = false;
            const double d = QLocale::c().toDouble(s, &ok);
            if (!ok)
                raise(ErrTypeConversion);
            return d != 0;
        }
        return value.toDouble() != 0;
    }
    case dbByte:
    case dbInteger:
    case dbLong:
    case dbCurrency:
    case dbSingle:
    case dbDouble: {
        double d = 0;
        if (isText) {
            bool ok = false;
            d = QLocale::c().toDouble(value.toString().trimmed(), &ok);
            if (!ok)
                raise(ErrTypeConversion);
        } else if (t == QMetaType::Bool) {
            // True becomes -1 in a number field, whereas bindValue() writes a Bool as 1.
            // readValue() takes any nonzero number in a yes/no field as true, so both forms read
            // alike.
            d = value.toBool() ? -1 : 0;
        } else if (t == QMetaType::QDate || t == QMetaType::QDateTime) {
            raise(ErrTypeConversion);
        } else {
            bool ok = false;
            d = value.toDouble(&ok);
            if (!ok)
                raise(ErrTypeConversion);
        }
        if (fieldType == dbByte || fieldType == dbInteger || fieldType == dbLong)
            return QVariant(qlonglong(qRound64(d)));
        return QVariant(d);
    }
    case dbDate: {
        if (t == QMetaType::QDate || t == QMetaType::QDateTime)
            return value;
        if (isText) {
            const QVariant d = parseDate(value.toString().trimmed());
            if (!d.isValid())
                raise(ErrTypeConversion);
            return d;
        }
        raise(ErrTypeConversion);
    }
    case dbText:
    case dbMemo: {
        QString s;
        if (t == QMetaType::Bool)
            s = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else if (t == QMetaType::QDate)
            s = value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else if (t == QMetaType::QDateTime)
            s = value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        else
            s = value.toString();
        // The length is counted in UTF-16 units and not in stored bytes, so a size of 4 admits
        // four common Chinese characters, which take 12 bytes in UTF-8. A size of 0 means no
        // limit, and memo fields are not measured.
        if (fieldType == dbText && size > 0 && s.size() > size)
            raise(ErrFieldTooLong);
        return s;
    }
    default:
        return value;
    }
}

} // namespace engine
