#include "Recordset.h"

#include "Connection.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <limits>

namespace engine {

namespace {

bool tableOrViewExists(Connection &conn, const QString &name, const char *kind)
{
    Statement st(conn, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"),
                 {QString::fromLatin1(kind), name});
    return st.step();
}

// "SELECT <list> FROM <one table> [WHERE ...] [ORDER BY ...]": such a recordset can be updated row by row.
bool parseSimpleSelect(const QString &sql, QString *list, QString *table, QString *tail)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*SELECT\\s+(.+?)\\s+FROM\\s+(\"(?:[^\"]|\"\")+\"|\\[[^\\]]+\\]|[^\\s,;()\"\\[]+)"
                       "(\\s+(?:WHERE|ORDER\\s+BY)\\s.*)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql);
    if (!m.hasMatch())
        return false;
    const QString cols = m.captured(1).trimmed();
    const QString rest = m.captured(3);
    static const QRegularExpression complex(QStringLiteral("\\b(DISTINCT|GROUP\\s+BY|UNION|JOIN|HAVING|LIMIT)\\b|"
                                                           "\\b(SUM|COUNT|AVG|MIN|MAX)\\s*\\("),
                                            QRegularExpression::CaseInsensitiveOption);
    if (complex.match(cols).hasMatch() || complex.match(rest).hasMatch())
        return false;
    QString t = m.captured(2);
    if (t.startsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    else if (t.startsWith(QLatin1Char('[')))
        t = t.mid(1, t.size() - 2);
    *list = cols;
    *table = t;
    *tail = rest;
    return true;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const int ta = a.typeId();
    if (ta == QMetaType::QString || b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    if (ta == QMetaType::QDate || ta == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toDouble() == b.toDouble();
}

// Name and type of a result column; type 0 when the column is an expression with no declared type.
FieldInfo columnInfo(sqlite3_stmt *stmt, int col)
{
    FieldInfo f;
    f.name = QString::fromUtf8(sqlite3_column_name(stmt, col));
    const char *decl = sqlite3_column_decltype(stmt, col);
    f.type = fieldTypeFromDecl(decl ? QString::fromUtf8(decl) : QString(), &f.size);
    return f;
}

// The comparison of a row read earlier and the write that depends on it, as one unit: a transaction of their own,
// or a savepoint inside the caller's. Rolled back unless committed.
class RowWrite
{
public:
    explicit RowWrite(Connection &conn) : m_conn(conn) { m_conn.begin(); }
    ~RowWrite()
    {
        if (m_done)
            return;
        try {
            m_conn.rollback();
        } catch (const std::exception &) {
            // The failure that brought us here is the one the caller hears of.
        }
    }
    RowWrite(const RowWrite &) = delete;
    RowWrite &operator=(const RowWrite &) = delete;
    void commit()
    {
        m_conn.commit();
        m_done = true;
    }

private:
    Connection &m_conn;
    bool m_done = false;
};

QByteArray rowidBookmark(qint64 rowid)
{
    QByteArray b(8, Qt::Uninitialized);
    qToBigEndian(rowid, b.data());
    return b;
}

} // namespace

QVariant RowImage::value(const QString &field) const
{
    for (int i = 0; i < fields.size() && i < values.size(); ++i)
        if (fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return values[i];
    return QVariant();
}

Recordset::Recordset(std::shared_ptr<Connection> conn, SourceKind kind, const QString &source, RecordsetType type,
    const QVariantList &params, bool paged)
    : m_conn(std::move(conn)), m_kind(kind), m_source(source), m_type(type), m_params(params), m_paged(paged)
{
    open();
}

Recordset::~Recordset() = default;

void Recordset::open()
{
    m_conn->ensureOpen();
    const bool isSql = m_kind == SourceKind::Sql;
    const QString src = isSql ? m_source.trimmed() : m_source;
    const bool wantsKeys = m_type == RecordsetType::Table || m_type == RecordsetType::Dynaset || m_paged;
    m_keyed = false;
    m_keysRead = true;
    m_keysComplete = true;
    m_keys.clear();
    m_positionOf.clear();
    m_rowCached = false;
    m_hasRead = false;
    m_updateSql.clear();
    if (!isSql) {
        if (tableOrViewExists(*m_conn, src, "table")) {
            if (wantsKeys) {
                m_keyed = true;
                m_table = src;
                m_selectList = QStringLiteral("*");
                m_tail.clear();
            } else {
                materialize(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(src)));
            }
        } else if (tableOrViewExists(*m_conn, src, "view")) {
            materialize(QStringLiteral("SELECT * FROM %1").arg(quoteIdentifier(src)));
        } else {
            raise(ErrTableNotFound, QStringLiteral("'%1'。").arg(src));
        }
    } else if (wantsKeys && parseSimpleSelect(src, &m_selectList, &m_table, &m_tail)
               && tableOrViewExists(*m_conn, m_table, "table")) {
        m_keyed = true;
    } else {
        materialize(src);
    }

    if (m_keyed) {
        // Field list and the table column behind each field.
        Statement st(*m_conn,
                     QStringLiteral("SELECT %1 FROM %2 WHERE 0").arg(m_selectList, quoteIdentifier(m_table)));
        st.step(); // brings a cached statement up to date with the schema before its columns are read
        const int n = st.columnCount();
        m_fields.clear();
        m_columns.clear();
        for (int i = 0; i < n; ++i) {
            FieldInfo f = columnInfo(st.handle(), i);
            if (f.type == 0)
                f.type = dbText;
            const char *origin = sqlite3_column_origin_name(st.handle(), i);
            m_columns << (origin ? QString::fromUtf8(origin) : QString());
            m_fields << f;
        }
        m_rowSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(m_selectList, quoteIdentifier(m_table));
    }
    m_fieldByName.clear();
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldByName.insert(m_fields[i].name.toLower(), i);
    if (m_keyed && keysIgnoreTail()) {
        startAtFirst();
    } else {
        if (m_keyed)
            loadKeys();
        moveTo(recordCount() > 0 ? 0 : -1);
    }
    m_rowCached = false;
    m_open = true;
}

void Recordset::startAtFirst()
{
    moveTo(-1);
    m_rowCached = false;
    m_positionOf.clear();
    m_keys.clear();
    m_keysRead = true;
    m_keysComplete = true;
    Statement first(*m_conn, keysetSql() + QStringLiteral(" LIMIT 1"));
    if (first.step()) {
        m_lazyRowid = sqlite3_column_int64(first.handle(), 0);
        m_keysRead = false;
        moveTo(0);
    }
}

void Recordset::ensureKeys() const
{
    ensureKeysTo(std::numeric_limits<int>::max());
}

bool Recordset::readsKeysInChunks() const
{
    // A paged snapshot keeps the keys of the rows there at its open; an index order is read whole.
    return m_keyed && !m_paged && m_index.isEmpty() && m_tail.isEmpty();
}

void Recordset::ensureKeysTo(int pos) const
{
    if (!m_keysRead) {
        if (readsKeysInChunks()) {
            m_keys.clear();
            m_positionOf.clear();
            Statement top(*m_conn, QStringLiteral("SELECT max(rowid) FROM %1").arg(quoteIdentifier(m_table)));
            m_keyCeiling = top.step() && sqlite3_column_type(top.handle(), 0) != SQLITE_NULL
                ? sqlite3_column_int64(top.handle(), 0)
                : std::numeric_limits<qint64>::min();
            m_keysReadTo = std::numeric_limits<qint64>::min();
            m_chunkSize = 0;
            m_keysComplete = false;
            readKeyChunk();
            // The current row is the first in stored order unless another workstation changed the start since.
            if (m_keys.isEmpty() || m_keys.first() != m_lazyRowid)
                while (!m_keysComplete)
                    readKeyChunk();
        } else {
            loadKeys();
        }
        m_keysRead = true;
        int current = positionOfRowid(m_lazyRowid);
        if (current < 0) {
            // Removed by another workstation since it became current: it stays current, and reading it says so.
            while (!m_keysComplete)
                readKeyChunk();
            m_keys << m_lazyRowid;
            m_positionOf.clear();
            current = int(m_keys.size()) - 1;
        }
        m_pos = current;
    }
    while (!m_keysComplete && pos >= m_keys.size())
        readKeyChunk();
}

void Recordset::readKeyChunk() const
{
    // Small first, so that the first page costs a few index steps; larger after, so that a walk costs few queries.
    m_chunkSize = m_chunkSize == 0 ? 256 : qMin(m_chunkSize * 4, 65536);
    Statement st(*m_conn,
        QStringLiteral("SELECT rowid FROM %1 WHERE rowid > ? AND rowid <= ? ORDER BY rowid LIMIT ?")
            .arg(quoteIdentifier(m_table)),
        { m_keysReadTo, m_keyCeiling, m_chunkSize });
    int read = 0;
    while (st.step()) {
        m_keysReadTo = sqlite3_column_int64(st.handle(), 0);
        m_keys << m_keysReadTo;
        ++read;
    }
    m_positionOf.clear();
    if (read < m_chunkSize)
        m_keysComplete = true;
}

bool Recordset::hasRowAt(int pos) const
{
    if (pos < 0)
        return false;
    ensureKeysTo(pos);
    return pos < (m_keyed ? int(m_keys.size()) : int(m_rows.size()));
}

qint64 Recordset::currentKey() const
{
    if (!m_keyed)
        return m_pos;
    return m_keysRead ? m_keys[m_pos] : m_lazyRowid;
}

void Recordset::loadKeys() const
{
    // An index order ignores the WHERE of the source: only a whole table takes an index.
    Statement keys(*m_conn, keysetSql(), keysIgnoreTail() ? QVariantList() : m_params);
    m_keys.clear();
    m_positionOf.clear();
    while (keys.step())
        m_keys << sqlite3_column_int64(keys.handle(), 0);
    m_keysComplete = true;
}

void Recordset::moveTo(int position)
{
    m_editMode = dbEditNone;
    m_afterDelete = false;
    m_pos = position;
}

QString Recordset::keysetSql() const
{
    const QString t = quoteIdentifier(m_table);
    if (!m_index.isEmpty()) {
        QStringList order;
        for (const QString &f : m_indexFields)
            order << quoteIdentifier(f);
        order << QStringLiteral("rowid");
        return QStringLiteral("SELECT rowid FROM %1 ORDER BY %2").arg(t, order.join(QLatin1String(", ")));
    }
    // Without an ORDER BY, SQLite may walk a covering index; rows come in the order they were stored.
    static const QRegularExpression orderBy(QStringLiteral("\\bORDER\\s+BY\\b"), QRegularExpression::CaseInsensitiveOption);
    if (orderBy.match(m_tail).hasMatch())
        return QStringLiteral("SELECT %1.rowid FROM %1%2").arg(t, m_tail);
    return QStringLiteral("SELECT %1.rowid FROM %1%2 ORDER BY %1.rowid").arg(t, m_tail);
}

void Recordset::materialize(const QString &sql)
{
    Statement st(*m_conn, sql, m_params);
    bool hasRow = st.step(); // before the columns are read: a step brings the statement up to date
    const int n = st.columnCount();
    m_fields.clear();
    m_columns.clear();
    QVector<int> types(n, 0);
    for (int i = 0; i < n; ++i) {
        const FieldInfo f = columnInfo(st.handle(), i);
        types[i] = f.type;
        m_fields << f;
        m_columns << QString();
    }
    m_rows.clear();
    for (; hasRow; hasRow = st.step()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            row[i] = readValue(st.handle(), i, types[i]);
            if (m_fields[i].type == 0 && !row[i].isNull()) {
                switch (row[i].typeId()) {
                case QMetaType::LongLong: m_fields[i].type = dbLong; break;
                case QMetaType::Double: m_fields[i].type = dbDouble; break;
                default: m_fields[i].type = dbText; break;
                }
            }
        }
        m_rows << row;
    }
    for (FieldInfo &f : m_fields)
        if (f.type == 0)
            f.type = dbText;
}

void Recordset::close()
{
    m_open = false;
    m_keys.clear();
    m_keysRead = true;
    m_keysComplete = true;
    m_positionOf.clear();
    m_rows.clear();
    m_row.clear();
    m_rowCached = false;
    m_hasRead = false;
    m_editMode = dbEditNone;
}

bool Recordset::isOpen() const
{
    return m_open && m_conn && m_conn->db;
}

void Recordset::ensureOpen() const
{
    if (!isOpen())
        raise(ErrObjectInvalid);
}

void Recordset::requery()
{
    ensureOpen();
    open();
}

int Recordset::recordCount() const
{
    ensureKeys();
    return m_keyed ? int(m_keys.size()) : int(m_rows.size());
}

bool Recordset::hasMoreRowsThan(int rows) const
{
    ensureOpen();
    return hasRowAt(qMax(0, rows));
}

// Until the keys are read there is always a current row.
bool Recordset::bof() const
{
    return m_keysRead && (!hasRowAt(0) || m_pos < 0);
}

bool Recordset::eof() const
{
    return m_keysRead && (!hasRowAt(0) || (m_pos >= 0 && !hasRowAt(m_pos)));
}

void Recordset::requireCurrent() const
{
    ensureOpen();
    if (!m_keysRead && !m_afterDelete)
        return;
    if (m_pos < 0 || !hasRowAt(m_pos))
        raise(ErrNoCurrentRecord);
    if (m_afterDelete)
        raise(ErrRecordDeleted);
}

// Moving drops a pending addition or edit, as the original engine did. A move lands only on a row that is still
// there: rows another workstation deleted since the keys were read are dropped on the way, so a walk goes on.
void Recordset::moveFirst()
{
    ensureOpen();
    if (!hasRowAt(0))
        raise(ErrNoCurrentRecord);
    moveTo(liveRowFrom(0, 1));
}

void Recordset::moveLast()
{
    ensureOpen();
    if (recordCount() == 0)
        raise(ErrNoCurrentRecord);
    moveTo(liveRowFrom(recordCount() - 1, -1));
}

void Recordset::moveNext()
{
    ensureOpen();
    ensureKeysTo(0);
    m_editMode = dbEditNone;
    if (m_afterDelete) {
        m_afterDelete = false; // the row after the deleted one (or the end) is already at m_pos
        m_pos = liveRowFrom(m_pos, 1);
        return;
    }
    if (eof())
        raise(ErrNoCurrentRecord);
    m_pos = liveRowFrom(m_pos + 1, 1);
}

void Recordset::movePrevious()
{
    ensureOpen();
    ensureKeysTo(0);
    if (bof())
        raise(ErrNoCurrentRecord);
    moveTo(liveRowFrom(m_pos - 1, -1));
}

int Recordset::liveRowFrom(int pos, int step)
{
    // A paged snapshot keeps every key, so that its pages stay where they were; a row gone is not read.
    if (!m_keyed || m_paged)
        return pos;
    m_rowCached = false; // a row shown a moment ago may be gone by now
    while (hasRowAt(pos) && !tryFetchRow(pos)) {
        m_keys.remove(pos);
        m_positionOf.clear();
        if (step < 0)
            --pos;
    }
    return pos;
}

void Recordset::holdKeyOnce(qint64 rowid)
{
    // The file gives a deleted row's key to the next new row: a key still held belongs to a row that is gone.
    const int stale = positionOfRowid(rowid);
    if (stale < 0)
        return;
    m_keys.remove(stale);
    m_positionOf.clear();
    m_rowCached = false;
    if (stale < m_pos)
        --m_pos;
}

int Recordset::absolutePosition() const
{
    ensureKeysTo(0);
    return (m_pos >= 0 && hasRowAt(m_pos) && !m_afterDelete) ? m_pos : -1;
}

void Recordset::setAbsolutePosition(int position)
{
    ensureOpen();
    if (!hasRowAt(position))
        raise(ErrNoCurrentRecord);
    moveTo(liveRowFrom(position, 1));
}

int Recordset::fieldCount() const
{
    return int(m_fields.size());
}

QString Recordset::fieldName(int index) const
{
    if (index < 0 || index >= m_fields.size())
        raise(ErrItemNotFound);
    return m_fields[index].name;
}

int Recordset::fieldType(int index) const
{
    if (index < 0 || index >= m_fields.size())
        raise(ErrItemNotFound);
    return m_fields[index].type;
}

int Recordset::fieldSize(int index) const
{
    if (index < 0 || index >= m_fields.size())
        raise(ErrItemNotFound);
    return m_fields[index].size;
}

int Recordset::fieldIndex(const QString &name) const
{
    return m_fieldByName.value(name.toLower(), -1);
}

QStringList Recordset::fieldNames() const
{
    QStringList out;
    for (const FieldInfo &f : m_fields)
        out << f.name;
    return out;
}

void Recordset::loadRow() const
{
    readRow(currentKey());
}

void Recordset::fetchRow(int pos) const
{
    if (!tryFetchRow(pos))
        raise(ErrRecordDeleted); // removed by another workstation since the recordset opened
}

bool Recordset::tryFetchRow(int pos) const
{
    ensureKeysTo(pos);
    return tryReadRow(m_keyed ? m_keys[pos] : pos);
}

void Recordset::readRow(qint64 key) const
{
    if (!tryReadRow(key))
        raise(ErrRecordDeleted);
}

bool Recordset::tryReadRow(qint64 key) const
{
    if (m_rowCached && m_cachedKey == key)
        return true;
    m_rowCached = false;
    if (!m_keyed) {
        cacheRow(key, m_rows[int(key)]);
        return true;
    }
    QVector<QVariant> row;
    if (!readNow(key, &row))
        return false;
    cacheRow(key, row);
    return true;
}

bool Recordset::readNow(qint64 key, QVector<QVariant> *row) const
{
    Statement st(*m_conn, m_rowSql, { key });
    if (!st.step())
        return false;
    row->resize(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        (*row)[i] = readValue(st.handle(), i, m_fields[i].type);
    return true;
}

void Recordset::cacheRow(qint64 key, const QVector<QVariant> &row) const
{
    m_row = row;
    m_cachedKey = key;
    m_rowCached = true;
    const bool inTransaction = m_conn->txDepth > 0 && !sqlite3_get_autocommit(m_conn->db);
    m_cachedInTx = inTransaction ? m_conn->txSerial : 0;
    m_cachedAtChanges = sqlite3_total_changes(m_conn->db);
    // What the caller is shown is what a later write of this row is compared with.
    if (m_keyed) {
        m_hasRead = true;
        m_readKey = key;
        m_readRow = row;
    }
}

void Recordset::holdAsNow(qint64 key, bool present, const QVector<QVariant> &row)
{
    m_editMode = dbEditNone;
    m_buffer.clear();
    m_dirty.clear();
    m_editBase.clear();
    if (present) {
        cacheRow(key, row);
    } else {
        m_rowCached = false;
        m_hasRead = false;
    }
}

bool Recordset::sameAsRead(const QVector<QVariant> &now, const QVector<QVariant> &base, const QVector<bool> &skip) const
{
    if (now.size() != base.size())
        return false;
    for (int i = 0; i < now.size(); ++i) {
        if (i < skip.size() && skip[i])
            continue;
        const QVariant &a = now[i];
        const QVariant &b = base[i];
        // Exact: a letter case or a blank changed by another workstation is a change.
        if (a.isNull() != b.isNull() || (!a.isNull() && a != b))
            return false;
    }
    return true;
}

RowImage Recordset::rowAsRead() const
{
    ensureOpen();
    if (!m_keyed)
        raise(ErrGeneral, QStringLiteral("该记录集不是一个表的记录。"));
    requireCurrent();
    const qint64 key = currentKey();
    if (!m_hasRead || m_readKey != key)
        readRow(key);
    RowImage image;
    image.table = m_table;
    image.key = key;
    image.fields = fieldNames();
    image.values = m_readRow;
    return image;
}

void Recordset::placeAtKey(qint64 rowid)
{
    if (!m_keysRead) {
        m_lazyRowid = rowid;
        moveTo(0);
        return;
    }
    int pos = positionOfRowid(rowid);
    if (pos < 0) {
        // Added by another workstation since the keys were read: take it in.
        m_keys << rowid;
        pos = int(m_keys.size()) - 1;
        m_positionOf.insert(rowid, pos);
    }
    moveTo(pos);
}

void Recordset::returnTo(const RowImage &read, const QStringList &mayDiffer)
{
    ensureOpen();
    if (!m_keyed || m_paged || !read.isValid() || read.table.compare(m_table, Qt::CaseInsensitive) != 0)
        raise(ErrGeneral, QStringLiteral("该记录集不是读出该记录的表。"));
    placeAtKey(read.key);
    // The image's fields in this recordset's order; a field this recordset does not have is not compared.
    QVector<QVariant> base(m_fields.size());
    QVector<bool> skip(m_fields.size(), true);
    for (int i = 0; i < m_fields.size(); ++i) {
        const int at = read.fields.indexOf(m_fields[i].name);
        if (at < 0 || at >= read.values.size())
            continue;
        base[i] = read.values[at];
        skip[i] = mayDiffer.contains(m_fields[i].name, Qt::CaseInsensitive);
    }
    QVector<QVariant> now;
    const bool present = readNow(read.key, &now);
    if (!present || !sameAsRead(now, base, skip)) {
        holdAsNow(read.key, present, now);
        raise(ErrRowChanged);
    }
    cacheRow(read.key, now);
}

bool Recordset::cachedRowIsCurrent() const
{
    return m_rowCached && m_keyed && m_cachedKey == currentKey() && m_cachedInTx != 0
        && m_cachedInTx == m_conn->txSerial && m_conn->txDepth > 0 && !sqlite3_get_autocommit(m_conn->db)
        && m_cachedAtChanges == sqlite3_total_changes(m_conn->db);
}

QVariant Recordset::value(int index) const
{
    if (index < 0 || index >= m_fields.size())
        raise(ErrItemNotFound);
    if (m_editMode != dbEditNone)
        return m_buffer[index];
    requireCurrent();
    loadRow();
    return m_row[index];
}

QVariant Recordset::value(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        raise(ErrItemNotFound, name);
    return value(i);
}

void Recordset::setValue(int index, const QVariant &value)
{
    ensureOpen();
    if (index < 0 || index >= m_fields.size())
        raise(ErrItemNotFound);
    if (m_editMode == dbEditNone)
        raise(ErrUpdateWithoutEdit);
    if (m_columns[index].isEmpty())
        raise(ErrReadOnly, m_fields[index].name);
    m_buffer[index] = toStorage(value, m_fields[index].type, m_fields[index].size);
    m_dirty[index] = true;
}

void Recordset::setValue(const QString &name, const QVariant &value)
{
    const int i = fieldIndex(name);
    if (i < 0)
        raise(ErrItemNotFound, name);
    setValue(i, value);
}

void Recordset::setIndex(const QString &indexName)
{
    ensureOpen();
    if (!m_keyed)
        raise(ErrGeneral, QStringLiteral("该记录集不支持索引。"));
    QStringList fields;
    for (const QString &candidate : {m_table + QLatin1Char('.') + indexName, indexName}) {
        Statement info(*m_conn, QStringLiteral("PRAGMA index_info(%1)").arg(quoteIdentifier(candidate)));
        while (info.step())
            fields << readValue(info.handle(), 2, dbText).toString();
        if (!fields.isEmpty())
            break;
    }
    if (fields.isEmpty())
        raise(ErrItemNotFound, indexName);
    m_index = indexName;
    m_indexFields = fields;
    startAtFirst();
}

void Recordset::seek(const QString &comparison, const QVariantList &keys)
{
    ensureOpen();
    if (m_index.isEmpty())
        raise(ErrGeneral, QStringLiteral("未设置索引。"));
    static const QStringList ops{QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"),
                                 QStringLiteral("<="), QStringLiteral("<")};
    const QString op = comparison.trimmed();
    if (!ops.contains(op) || keys.isEmpty() || keys.size() > m_indexFields.size())
        raise(ErrGeneral, QStringLiteral("Seek 参数无效。"));
    QStringList where;
    QStringList order;
    for (int i = 0; i < keys.size(); ++i)
        where << QStringLiteral("%1 %2 ?").arg(quoteIdentifier(m_indexFields[i]), i + 1 == keys.size() ? op : "=");
    const bool descending = op.startsWith(QLatin1Char('<'));
    for (const QString &f : m_indexFields)
        order << quoteIdentifier(f) + (descending ? QStringLiteral(" DESC") : QString());
    order << (descending ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    Statement st(*m_conn,
                 QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                     .arg(quoteIdentifier(m_table), where.join(QLatin1String(" AND ")), order.join(QLatin1String(", "))),
                 keys);
    m_editMode = dbEditNone;
    if (!st.step()) {
        m_noMatch = true;
        return;
    }
    const qint64 rowid = sqlite3_column_int64(st.handle(), 0);
    m_noMatch = false;
    readFoundAnew();
    placeAtKey(rowid);
}

void Recordset::readFoundAnew()
{
    // A row found is shown as the file holds it now, and that is the row the caller then holds (rowAsRead, an edit):
    // not the one an earlier read of the same row took, which another workstation may have changed since.
    m_rowCached = false;
    m_hasRead = false;
}

int Recordset::positionOfRowid(qint64 rowid) const
{
    if (m_positionOf.isEmpty() && !m_keys.isEmpty()) {
        m_positionOf.reserve(m_keys.size());
        for (int i = 0; i < m_keys.size(); ++i)
            m_positionOf.insert(m_keys[i], i);
    }
    return m_positionOf.value(rowid, -1);
}

void Recordset::findFirst(const QString &field, const QVariant &value)
{
    ensureOpen();
    const int fi = fieldIndex(field);
    if (fi < 0)
        raise(ErrItemNotFound, field);
    m_noMatch = true;
    if (m_keyed && !m_columns[fi].isEmpty()) {
        const QVariant key = toStorage(value, m_fields[fi].type, 0);
        QSet<qint64> hits;
        {
            Statement st(*m_conn,
                         QStringLiteral("SELECT rowid FROM %1 WHERE %2 %3")
                             .arg(quoteIdentifier(m_table), quoteIdentifier(m_columns[fi]),
                                  key.isNull() ? QStringLiteral("IS NULL") : QStringLiteral("= ?")),
                         key.isNull() ? QVariantList() : QVariantList{key});
            while (st.step())
                hits.insert(sqlite3_column_int64(st.handle(), 0));
        }
        if (hits.isEmpty())
            return;
        ensureKeys();
        for (int i = 0; i < m_keys.size(); ++i) {
            if (hits.contains(m_keys[i])) {
                moveTo(i);
                m_noMatch = false;
                readFoundAnew();
                return;
            }
        }
        return;
    }
    // A computed field, or a recordset read whole: compare row by row.
    for (int i = 0; i < recordCount(); ++i) {
        fetchRow(i);
        if (sameValue(m_row[fi], value)) {
            moveTo(i);
            m_noMatch = false;
            return;
        }
    }
}

void Recordset::requireWritable() const
{
    // A file this user may not write says why, in the words the login used.
    if (m_conn->readOnly && !m_conn->readOnlyReason.isEmpty())
        raise(ErrReadOnly, m_conn->readOnlyReason);
    if (!updatable() || m_conn->readOnly)
        raise(ErrReadOnly);
}

void Recordset::addNew()
{
    ensureOpen();
    requireWritable();
    m_buffer = QVector<QVariant>(m_fields.size());
    m_dirty = QVector<bool>(m_fields.size(), false);
    m_editMode = dbEditAdd;
}

void Recordset::edit()
{
    ensureOpen();
    requireWritable();
    requireCurrent();
    const qint64 key = currentKey();
    if (m_rowCheck == RowCheck::SinceRead && m_hasRead && m_readKey == key) {
        // The caller holds the row as it read it: an edit starts from that row only while the file still has it so.
        QVector<QVariant> now;
        const bool present = readNow(key, &now);
        if (!present || !sameAsRead(now, m_readRow)) {
            holdAsNow(key, present, now);
            raise(ErrRowChanged);
        }
        cacheRow(key, now);
    } else {
        // Read the row as it is now, not as it was when last shown, unless it was read in this same write
        // transaction with no change since: no other workstation can write while the transaction is open.
        if (!cachedRowIsCurrent())
            m_rowCached = false;
        loadRow();
    }
    m_editBase = m_row;
    m_buffer = m_row;
    m_dirty.resize(m_fields.size());
    m_dirty.fill(false);
    m_editMode = dbEditInProgress;
}

void Recordset::update()
{
    ensureOpen();
    if (m_editMode == dbEditNone)
        raise(ErrUpdateWithoutEdit);
    QVariantList values;
    values.reserve(m_fields.size() + 1);
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_dirty[i])
            values << m_buffer[i];
    const auto dirtyColumns = [this] {
        QStringList cols;
        for (int i = 0; i < m_fields.size(); ++i)
            if (m_dirty[i])
                cols << quoteIdentifier(m_columns[i]);
        return cols;
    };
    const auto t = [this] { return quoteIdentifier(m_table); };
    // A failed save keeps the pending addition or edit, so the caller can correct it or cancel it.
    if (m_editMode == dbEditAdd) {
        const QStringList cols = dirtyColumns();
        QString sql;
        if (cols.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t());
        } else {
            QStringList marks;
            for (int i = 0; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(t(), cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        }
        {
            Statement st(*m_conn, sql, values);
            st.step();
        }
        const qint64 rowid = sqlite3_last_insert_rowid(m_conn->db);
        // Keys still to be read will hold the new row; until then the current row stays as it is.
        if (m_keysRead) {
            ensureKeys();
            holdKeyOnce(rowid);
            const bool hadCurrent = m_pos >= 0 && m_pos < recordCount() && !m_afterDelete;
            m_keys << rowid;
            if (!m_positionOf.isEmpty())
                m_positionOf.insert(rowid, int(m_keys.size()) - 1);
            if (!hadCurrent && !m_afterDelete)
                m_pos = int(m_keys.size()) - 1;
        }
        m_lastModified = rowidBookmark(rowid);
    } else {
        const qint64 rowid = currentKey();
        RowWrite unit(*m_conn);
        // The row must still be the one the edit started from: its key may have gone to a newcomer, another
        // workstation may have written it.
        QVector<QVariant> now;
        const bool present = readNow(rowid, &now);
        if (!present && m_rowCheck == RowCheck::SinceEdit)
            raise(ErrRecordDeleted);
        if (!present || !sameAsRead(now, m_editBase)) {
            holdAsNow(rowid, present, now);
            raise(ErrRowChanged);
        }
        if (!values.isEmpty()) {
            // A walk that sets the same fields on every row builds its statement once.
            if (m_updateColumns != m_dirty || m_updateSql.isEmpty()) {
                QStringList sets;
                for (const QString &c : dirtyColumns())
                    sets << c + QStringLiteral(" = ?");
                m_updateSql
                    = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?").arg(t(), sets.join(QLatin1String(", ")));
                m_updateColumns = m_dirty;
            }
            values << rowid;
            Statement st(*m_conn, m_updateSql, values);
            st.step();
            if (sqlite3_changes(m_conn->db) == 0)
                raise(ErrRecordDeleted);
        }
        // The row as written is the row read from now on: the next edit of it starts from there.
        const bool written = m_rowCheck == RowCheck::SinceRead && readNow(rowid, &now);
        unit.commit();
        m_editMode = dbEditNone;
        m_editBase.clear();
        if (written)
            cacheRow(rowid, now);
        else
            m_rowCached = m_hasRead = false; // read anew when asked: the row as read before is older than the write
        m_lastModified = rowidBookmark(rowid);
        return;
    }
    m_editMode = dbEditNone;
    m_rowCached = false;
}

void Recordset::cancelUpdate()
{
    ensureOpen();
    if (m_editMode == dbEditNone)
        raise(ErrUpdateWithoutEdit);
    m_editMode = dbEditNone;
    m_buffer.clear();
    m_dirty.clear();
}

void Recordset::deleteRecord()
{
    ensureOpen();
    requireWritable();
    ensureKeys();
    requireCurrent();
    m_editMode = dbEditNone;
    const qint64 key = m_keys[m_pos];
    RowWrite unit(*m_conn);
    if (m_rowCheck == RowCheck::SinceRead) {
        // Deletes the row the caller read, never one that took its key, nor one changed since it was read.
        QVector<QVariant> now;
        const bool present = readNow(key, &now);
        if (!present || (m_hasRead && m_readKey == key && !sameAsRead(now, m_readRow))) {
            holdAsNow(key, present, now);
            raise(ErrRowChanged);
        }
    }
    {
        Statement st(*m_conn, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteIdentifier(m_table)), { key });
        st.step();
    }
    unit.commit();
    m_hasRead = false;
    m_keys.remove(m_pos);
    m_positionOf.clear();
    m_afterDelete = true;
    m_rowCached = false;
}

QByteArray Recordset::bookmark() const
{
    requireCurrent();
    if (m_keyed)
        return rowidBookmark(currentKey());
    QByteArray b(4, Qt::Uninitialized);
    qToBigEndian(qint32(m_pos), b.data());
    return b;
}

void Recordset::setBookmark(const QByteArray &bookmark)
{
    ensureOpen();
    ensureKeys();
    int pos = -1;
    if (m_keyed && bookmark.size() == 8)
        pos = positionOfRowid(qFromBigEndian<qint64>(bookmark.constData()));
    else if (!m_keyed && bookmark.size() == 4)
        pos = qFromBigEndian<qint32>(bookmark.constData());
    if (pos < 0 || pos >= recordCount())
        raise(ErrRecordDeleted);
    moveTo(pos);
}

} // namespace engine
