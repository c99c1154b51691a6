#include "Database.h"

#include "Connection.h"
#include "Presence.h"
#include "Recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>

namespace engine {

namespace {

int g_sharedBusyMs = 30000; // other workstations wait for a lock rather than fail
int g_compactPageLimit = 0;
constexpr int kExclusiveBusyMs = 2000;
const QString kCompactAlias = QStringLiteral("ostrivan_compact");
constexpr int kOlderPageSize = 1024; // files made before the larger pages, and SQLCipher's default
constexpr qint64 kMinCacheKiB = 32 * 1024;
constexpr qint64 kMaxCacheKiB = 256 * 1024;

// Keys a fresh handle for one page size and reads page one: false when the key or the page size does not fit.
bool keyAndRead(Connection &conn, const QByteArray &key, int pageSize)
{
    if (!key.isEmpty()) {
        sqlite3_key(conn.db, key.constData(), int(key.size()));
        if (pageSize != kOlderPageSize)
            conn.execPlain(QStringLiteral("PRAGMA cipher_page_size = %1").arg(pageSize).toUtf8().constData());
    }
    const int rc = sqlite3_exec(conn.db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    conn.lockWaitOver();
    if (rc == SQLITE_OK)
        return true;
    const int code = sqlite3_extended_errcode(conn.db);
    // A writer stopped halfway left its journal: only a read/write open can play it back.
    if (code == SQLITE_READONLY_ROLLBACK)
        throw EngineError(ErrReadOnly,
            QStringLiteral("数据文件 '%1' 上次写入时被中断，须先用 kardu 打开一次，使其恢复完整后才能只读打开。")
                .arg(conn.path));
    if ((code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT)
        return false;
    raiseSqlite(conn.db, code, conn.path);
}

// The page size a hot journal beside the file was written with (its header is not encrypted), or 0. A journal
// must be played back with the page size of its file, never tried with another.
int journalPageSize(const QString &path)
{
    QFile journal(path + QStringLiteral("-journal"));
    if (!journal.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = journal.read(28);
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    if (head.size() < 28 || !head.startsWith(magic))
        return 0;
    const int size = int(qFromBigEndian<quint32>(head.constData() + 24));
    return size == kPageSize || size == kOlderPageSize ? size : 0;
}

// SQLite counts every allocation it makes under a lock of its own, for figures the program never asks for; a walk
// that saves row by row makes many. The setting only takes before SQLite's first use in the process.
void configureSqliteOnce()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(configured);
}

std::shared_ptr<Connection> openConnection(const QString &path, const QString &password, OpenMode mode)
{
    configureSqliteOnce();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        raise(ErrFileNotFound, QStringLiteral("'%1'。").arg(path));
    // A folder, a pipe or a device is there but holds no data file; a pipe is never opened (that would wait for a
    // writer).
    if (!info.isFile())
        throw EngineError(ErrCorrupt,
            info.isDir() ? QStringLiteral("'%1' 是一个文件夹，不是数据文件。").arg(QDir::toNativeSeparators(path))
                         : QStringLiteral("'%1' 不是数据文件：它是管道、设备或其它特殊文件，不是普通文件。")
                               .arg(QDir::toNativeSeparators(path)));
    // The engine takes an empty file for a new database and would write one into it: no open may do that.
    if (info.size() == 0)
        raise(ErrBadPassword, QStringLiteral("'%1' 是一个空文件（长度为零）。").arg(path));
    const QByteArray key = password.toUtf8();
    // Every open holds the presence that keeps restores and compactions from replacing the file under it; it is
    // taken before the file is opened, so that a replacement under way is waited for and the new file opened.
    const int waitMs = mode == OpenMode::Exclusive ? std::min(kExclusiveBusyMs, g_sharedBusyMs) : g_sharedBusyMs;
    std::shared_ptr<Presence> presence = holdPresence(path, waitMs);
    const QString cannotWrite = mode == OpenMode::ReadOnly ? QString() : readOnlyReasonFor(path);
    // A file that may not be written is opened for reading, so that a write says so instead of failing to make
    // its journal.
    const bool readOnly = mode == OpenMode::ReadOnly || !cannotWrite.isEmpty();
    // A connection is only ever used by the thread that opened it: it needs no lock of its own around every call.
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    const QByteArray file = QFile::encodeName(path);
    // The page size is inside the encrypted header: new files have the larger one, older files the smaller.
    std::shared_ptr<Connection> conn;
    const int journalSize = journalPageSize(path);
    const QList<int> pageSizes = journalSize ? QList<int> { journalSize } : QList<int> { kPageSize, kOlderPageSize };
    for (const int pageSize : pageSizes) {
        conn = std::make_shared<Connection>();
        conn->path = path;
        conn->readOnly = readOnly;
        conn->readOnlyReason = cannotWrite;
        conn->presence = presence;
        conn->identity = presence ? identityOf(*presence) : identityOf(path);
        const int rc = sqlite3_open_v2(file.constData(), &conn->db, flags, nullptr);
        if (rc != SQLITE_OK) {
            // The half-open handle closes with conn on the way out.
            raiseSqlite(conn->db, conn->db ? sqlite3_extended_errcode(conn->db) : rc, path);
        }
        sqlite3_extended_result_codes(conn->db, 1);
        conn->waitForLocks(waitMs);
        // The first read decrypts page one: a wrong password or a file of another kind fails here, not later.
        if (keyAndRead(*conn, key, pageSize)) {
            conn->pageSize = key.isEmpty() ? 0 : pageSize;
            break;
        }
        conn.reset();
    }
    if (!conn)
        raise(ErrBadPassword);
    // Decrypting a page costs more than reading it: keep enough of them that the subscriber register, once read,
    // is searched and listed again without decrypting it anew. The cache grows only as pages are read.
    const qint64 fileKiB = QFileInfo(path).size() / 1024;
    const qint64 cacheKiB = std::clamp<qint64>(fileKiB, kMinCacheKiB, kMaxCacheKiB);
    conn->execPlain(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB).toUtf8().constData());
    if (mode == OpenMode::Exclusive) {
        conn->execPlain("PRAGMA locking_mode=EXCLUSIVE");
        conn->execPlain("BEGIN EXCLUSIVE");
        conn->execPlain("COMMIT");
    }
    return conn;
}

// A source the program writes itself: a text without blanks is a table name, anything else SQL.
SourceKind kindOfProgramSource(const QString &trimmed)
{
    const bool blank = std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.isSpace(); });
    return blank ? SourceKind::Sql : SourceKind::Name;
}

} // namespace

// Why a file can only be read: the file itself, or its folder, in which the engine writes its journal.
QString readOnlyReasonFor(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    if (!file.isWritable())
        return QStringLiteral("数据文件 '%1' 是只读文件，或本用户没有写入它的权限。")
            .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    const QFileInfo dir(file.absolutePath());
    if (!dir.isWritable() || !dir.isExecutable())
        return QStringLiteral("本用户没有在数据文件所在文件夹 '%1' 中建立文件的权限，数据库无法写入它的日志文件。")
            .arg(folder);
    return QString();
}

QString describeIntegrityProblem(const QString &line)
{
    struct Pattern
    {
        QRegularExpression re;
        QString text; // %1, %2 … the captured parts
    };
    static const QList<Pattern> patterns {
        {QRegularExpression(QStringLiteral("^\\*\\*\\* in database \\S+ \\*\\*\\*$")), QString()},
        {QRegularExpression(QStringLiteral("^Page (\\d+) is never used$")), QStringLiteral("第 %1 页未被使用")},
        {QRegularExpression(QStringLiteral("^Page (\\d+): ")), QStringLiteral("第 %1 页无法读取")},
        {QRegularExpression(QStringLiteral("^On tree page (\\d+) cell (\\d+): ")),
         QStringLiteral("第 %1 页第 %2 个单元损坏")},
        {QRegularExpression(QStringLiteral("^On page (\\d+) at right child: ")), QStringLiteral("第 %1 页的下级页损坏")},
        {QRegularExpression(QStringLiteral("^row (\\d+) missing from index (.+)$")),
         QStringLiteral("第 %1 行不在索引 %2 中")},
        {QRegularExpression(QStringLiteral("^wrong # of entries in index (.+)$")),
         QStringLiteral("索引 %1 的条目数不符")},
        {QRegularExpression(QStringLiteral("^Multiple uses for byte (\\d+) of page (\\d+)$")),
         QStringLiteral("第 %2 页第 %1 字节被重复使用")},
        {QRegularExpression(QStringLiteral("^\\d+\\w* reference to page (\\d+)$")),
         QStringLiteral("第 %1 页被重复引用")},
        {QRegularExpression(QStringLiteral("^NULL value in (.+)$")), QStringLiteral("%1 中有不允许的空值")},
        {QRegularExpression(QStringLiteral("^Fragmentation of \\d+ bytes reported as \\d+ on page (\\d+)$")),
         QStringLiteral("第 %1 页的空间记录不符")},
        {QRegularExpression(QStringLiteral("freelist"), QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("空闲页列表损坏")},
    };
    for (const Pattern &p : patterns) {
        const auto m = p.re.match(line);
        if (!m.hasMatch())
            continue;
        QString text = p.text;
        for (int i = 1; i <= m.lastCapturedIndex(); ++i)
            text = text.arg(m.captured(i));
        return text;
    }
    return QStringLiteral("数据结构错误");
}

void setBusyTimeout(int milliseconds)
{
    g_sharedBusyMs = milliseconds;
}

QString quoteIdentifier(const QString &name)
{
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

std::shared_ptr<Database> Database::open(const QString &path, const QString &password, OpenMode mode)
{
    std::shared_ptr<Database> db(new Database);
    db->m_conn = openConnection(path, password, mode);
    db->m_password = password;
    return db;
}

void Database::compact(const QString &source, const QString &target, const QString &password)
{
    auto db = open(source, password, OpenMode::Shared);
    db->compactTo(target);
    db->close();
}

QStringList Database::check(const QString &path, const QString &password)
{
    try {
        auto db = open(path, password, OpenMode::ReadOnly);
        const QStringList problems = db->integrityCheck();
        db->close();
        return problems;
    } catch (const EngineError &e) {
        return {e.description()};
    }
}

Database::~Database()
{
    close();
}

void Database::close()
{
    if (m_conn)
        m_conn->close();
}

bool Database::isOpen() const
{
    return m_conn && m_conn->db;
}

QString Database::path() const
{
    return m_conn ? m_conn->path : QString();
}

QString Database::readOnlyReason() const
{
    return m_conn ? m_conn->readOnlyReason : QString();
}

void setCompactPageLimit(int pages)
{
    g_compactPageLimit = pages;
}

int Database::execute(const QString &sql, const QVariantList &params)
{
    m_conn->ensureOpen();
    Statement st(*m_conn, sql, params);
    while (st.step()) {
    }
    return sqlite3_changes(m_conn->db);
}

std::shared_ptr<Recordset> Database::openRecordset(const QString &source, RecordsetType type,
                                                   const QVariantList &params)
{
    const QString t = source.trimmed();
    return openRecordset(kindOfProgramSource(t), t, type, params);
}

std::shared_ptr<Recordset> Database::openRecordset(SourceKind kind, const QString &source, RecordsetType type,
                                                   const QVariantList &params)
{
    m_conn->ensureOpen();
    return std::make_shared<Recordset>(m_conn, kind, source, type, params);
}

std::shared_ptr<Recordset> Database::openPagedSnapshot(
    SourceKind kind, const QString &source, const QVariantList &params)
{
    m_conn->ensureOpen();
    return std::make_shared<Recordset>(m_conn, kind, source, RecordsetType::Snapshot, params, true);
}

std::shared_ptr<Recordset> Database::openPagedSnapshot(const QString &source, const QVariantList &params)
{
    const QString t = source.trimmed();
    return openPagedSnapshot(kindOfProgramSource(t), t, params);
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    m_conn->ensureOpen();
    Statement st(*m_conn, sql, params);
    if (!st.step())
        return QVariant();
    return readValue(st.handle(), 0, 0);
}

void Database::beginTrans()
{
    m_conn->begin();
}

void Database::commitTrans()
{
    m_conn->commit();
}

void Database::rollback()
{
    m_conn->rollback();
}

bool Database::transactionLost() const
{
    return m_conn && m_conn->txLost;
}

int Database::transactionDepth() const
{
    return m_conn ? m_conn->txDepth : 0;
}

QStringList Database::tableNames() const
{
    m_conn->ensureOpen();
    QStringList out;
    Statement st(*m_conn,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' "
                                "ESCAPE '\\' ORDER BY rowid"));
    while (st.step())
        out << readValue(st.handle(), 0, dbText).toString();
    return out;
}

bool Database::tableExists(const QString &table) const
{
    m_conn->ensureOpen();
    Statement st(*m_conn, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), {table});
    return st.step();
}

QList<FieldInfo> Database::fields(const QString &table) const
{
    m_conn->ensureOpen();
    if (!tableExists(table))
        raise(ErrTableNotFound, QStringLiteral("'%1'。").arg(table));
    QList<FieldInfo> out;
    Statement st(*m_conn, QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdentifier(table)));
    while (st.step()) {
        FieldInfo f;
        f.name = readValue(st.handle(), 1, dbText).toString();
        f.type = fieldTypeFromDecl(readValue(st.handle(), 2, dbText).toString(), &f.size);
        if (f.type == 0)
            f.type = dbText;
        out << f;
    }
    return out;
}

bool Database::hasField(const QString &table, const QString &field) const
{
    for (const FieldInfo &f : fields(table))
        if (f.name.compare(field, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QList<IndexInfo> Database::indexes(const QString &table) const
{
    m_conn->ensureOpen();
    QList<IndexInfo> out;
    QStringList names;
    QList<bool> unique;
    {
        Statement st(*m_conn, QStringLiteral("PRAGMA index_list(%1)").arg(quoteIdentifier(table)));
        while (st.step()) {
            names << readValue(st.handle(), 1, dbText).toString();
            unique << (sqlite3_column_int(st.handle(), 2) != 0);
        }
    }
    const QString prefix = table + QLatin1Char('.');
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].startsWith(QLatin1String("sqlite_")))
            continue;
        IndexInfo info;
        info.name = names[i].startsWith(prefix) ? names[i].mid(prefix.size()) : names[i];
        info.unique = unique[i];
        Statement st(*m_conn, QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(names[i])));
        while (st.step())
            info.fields << readValue(st.handle(), 2, dbText).toString();
        out << info;
    }
    return out;
}

void Database::appendTextField(const QString &table, const QString &field, int size)
{
    execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT(%3) COLLATE NOCASE")
                .arg(quoteIdentifier(table), quoteIdentifier(field))
                .arg(size));
}

QStringList Database::queryNames() const
{
    m_conn->ensureOpen();
    QStringList out;
    Statement st(*m_conn, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
    while (st.step())
        out << readValue(st.handle(), 0, dbText).toString();
    return out;
}

QString Database::querySql(const QString &name) const
{
    m_conn->ensureOpen();
    Statement st(*m_conn, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?"), {name});
    if (!st.step())
        raise(ErrItemNotFound, name);
    const QString sql = readValue(st.handle(), 0, dbText).toString();
    // Stored as "CREATE VIEW "name" AS <select>": hand back the select.
    const int as = sql.indexOf(QLatin1String(" AS "), quoteIdentifier(name).size());
    return as >= 0 ? sql.mid(as + 4) : sql;
}

void Database::createQueryDef(const QString &name, const QString &sql)
{
    if (name.trimmed().isEmpty())
        raise(ErrGeneral, QStringLiteral("查询名称不能为空。"));
    if (queryNames().contains(name, Qt::CaseInsensitive) || tableExists(name))
        raise(ErrGeneral, QStringLiteral("对象 '%1' 已存在。").arg(name));
    execute(QStringLiteral("CREATE VIEW %1 AS %2").arg(quoteIdentifier(name), sql));
}

void Database::deleteQueryDef(const QString &name)
{
    if (!queryNames().contains(name, Qt::CaseInsensitive))
        raise(ErrItemNotFound, name);
    execute(QStringLiteral("DROP VIEW %1").arg(quoteIdentifier(name)));
}

namespace {

// The export reports what stopped it only as the text of an error: its code is told by that text.
int exportFailureCode(sqlite3 *db)
{
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    for (const int code : { SQLITE_FULL, SQLITE_IOERR, SQLITE_NOMEM, SQLITE_READONLY, SQLITE_CANTOPEN, SQLITE_CORRUPT,
             SQLITE_NOTADB, SQLITE_BUSY, SQLITE_LOCKED, SQLITE_INTERRUPT }) {
        if (message.contains(QString::fromUtf8(sqlite3_errstr(code)), Qt::CaseInsensitive))
            return code;
    }
    return sqlite3_extended_errcode(db);
}

} // namespace

void Database::compactTo(const QString &target)
{
    m_conn->ensureOpen();
    if (QFileInfo::exists(target))
        raise(ErrTargetExists, target);
    if (m_conn->txDepth > 0)
        raise(ErrGeneral, QStringLiteral("事务进行中，不能压缩。"));
    bool attached = false;
    try {
        // The connection may not create files; an empty file is a database the export can fill.
        QFile empty(target);
        if (!empty.open(QIODevice::WriteOnly))
            raise(ErrFileNotFound, QStringLiteral("'%1'。").arg(target));
        empty.close();
        execute(QStringLiteral("ATTACH DATABASE ? AS %1 KEY ?").arg(kCompactAlias), {target, m_password});
        attached = true;
        // The copy keeps the page size of its source, so that it opens the way the source did.
        if (m_conn->pageSize > 0)
            execute(QStringLiteral("PRAGMA %1.cipher_page_size = %2").arg(kCompactAlias).arg(m_conn->pageSize));
        if (g_compactPageLimit > 0)
            scalar(QStringLiteral("PRAGMA %1.max_page_count = %2").arg(kCompactAlias).arg(g_compactPageLimit));
        {
            Statement exporting(*m_conn, QStringLiteral("SELECT sqlcipher_export('%1')").arg(kCompactAlias));
            const int rc = sqlite3_step(exporting.handle());
            m_conn->lockWaitOver();
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                const int code = exportFailureCode(m_conn->db);
                sqlite3_reset(exporting.handle());
                raiseSqlite(m_conn->db, code, target);
            }
        }
        execute(QStringLiteral("DETACH DATABASE %1").arg(kCompactAlias));
        attached = false;
    } catch (const EngineError &) {
        if (attached) {
            // A failed export may leave its transaction on the copy open, which keeps the copy attached.
            if (!sqlite3_get_autocommit(m_conn->db))
                sqlite3_exec(m_conn->db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_exec(m_conn->db, "DETACH DATABASE ostrivan_compact", nullptr, nullptr, nullptr);
        }
        QFile::remove(target);
        QFile::remove(target + QStringLiteral("-journal"));
        throw;
    }
    // The copy's journal, emptied but kept by an exclusive connection, belongs to nobody now.
    QFile::remove(target + QStringLiteral("-journal"));
}

QStringList Database::integrityCheck()
{
    m_conn->ensureOpen();
    QStringList out;
    try {
        Statement st(*m_conn, QStringLiteral("PRAGMA integrity_check"));
        while (st.step()) {
            // One row may hold many problems, one to a line.
            const QString text = readValue(st.handle(), 0, dbText).toString();
            for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                if (line == QLatin1String("ok"))
                    continue;
                const QString problem = describeIntegrityProblem(line);
                if (!problem.isEmpty())
                    out << problem;
            }
        }
    } catch (const EngineError &e) {
        if (e.number() == ErrLocked)
            throw; // busy is not damaged
        // A check that stops halfway has met a page it cannot read.
        out << (out.isEmpty() ? e.description() : describe(ErrCorrupt));
    }
    return out;
}

Cursor::Cursor(Database &db, const QString &sql, const QVariantList &params)
{
    const std::shared_ptr<Connection> conn = db.connection();
    if (!conn)
        raise(ErrObjectInvalid);
    conn->ensureOpen();
    m_statement = std::make_unique<Statement>(*conn, sql, params);
}

Cursor::~Cursor() = default;

bool Cursor::next()
{
    return m_statement->step();
}

QVariant Cursor::value(int column) const
{
    return readValue(m_statement->handle(), column, 0);
}

bool Cursor::isTrue(int column) const
{
    return sqlite3_column_int64(m_statement->handle(), column) != 0;
}

Workspace::Workspace(const QString &name)
    : m_name(name)
{
}

std::shared_ptr<Database> Workspace::openDatabase(const QString &path, const QString &password, OpenMode mode)
{
    auto db = Database::open(path, password, mode);
    m_databases << db;
    return db;
}

void Workspace::beginTrans()
{
    for (const auto &w : std::as_const(m_databases))
        if (auto db = w.lock(); db && db->isOpen())
            db->beginTrans();
}

void Workspace::commitTrans()
{
    for (const auto &w : std::as_const(m_databases))
        if (auto db = w.lock(); db && db->isOpen())
            db->commitTrans();
}

void Workspace::rollback()
{
    for (const auto &w : std::as_const(m_databases))
        if (auto db = w.lock(); db && db->isOpen() && db->transactionDepth() > 0)
            db->rollback();
}

void Workspace::close()
{
    for (const auto &w : std::as_const(m_databases))
        if (auto db = w.lock())
            db->close();
    m_databases.clear();
}

Transaction::Transaction(Database &db)
    : m_db(&db)
{
    m_db->beginTrans();
}

Transaction::Transaction(Workspace &ws)
    : m_ws(&ws)
{
    m_ws->beginTrans();
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        if (m_db && m_db->isOpen() && m_db->transactionDepth() > 0)
            m_db->rollback();
        if (m_ws)
            m_ws->rollback();
    } catch (...) {
        // A rollback that fails leaves the engine to discard the open transaction when the file closes.
    }
}

void Transaction::commit()
{
    if (m_db)
        m_db->commitTrans();
    if (m_ws)
        m_ws->commitTrans();
    m_done = true;
}

} // namespace engine
