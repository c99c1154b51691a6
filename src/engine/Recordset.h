#pragma once

#include "Database.h"

#include <QByteArray>
#include <QHash>
#include <QVector>

struct sqlite3_stmt;

namespace engine {

enum EditMode : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

// What a write of a row read earlier compares the row in the file with, before it writes (see Recordset).
enum class RowCheck {
    SinceEdit, // the row as edit() read it: a standing recordset that writes a field or two by name
    SinceRead, // the row as the recordset last read it for the caller: a form that shows a row and writes it back
};

// One row as a recordset read it: the table, the row's key and every field's value. A caller that must come back
// to the same row later (after other moves, in another recordset on the same table) keeps it and hands it to
// Recordset::returnTo, which finds out whether the file still holds that row as read.
struct RowImage
{
    QString table;
    qint64 key = -1;
    QStringList fields;
    QVector<QVariant> values;

    bool isValid() const { return key >= 0 && !table.isEmpty(); }
    // Null when the field is not in the image.
    QVariant value(const QString &field) const;
};

// A cursor over a table, a stored query or an SQL text.
// Table and dynaset recordsets over one table (and paged snapshots) keep the row keys and read each row when it
// becomes current, so they hold no lock between calls; snapshots, forward-only recordsets and anything else are read
// whole at open.
//
// Lost updates: the file hands a deleted row's key to the next new row, and another workstation may change a row
// between its read here and the write. So update() compares, inside the write's own transaction (a savepoint when
// the caller has one open), the row in the file with the row it was read as, and writes only when they are the same
// in every field; with RowCheck::SinceRead, edit() and deleteRecord() do so as well. When the row is gone or differs
// nothing is written, ErrRowChanged is raised (ErrRecordDeleted for a row gone under RowCheck::SinceEdit, as
// always), a pending edit is dropped, and the recordset holds the row as it is now (or knows it is gone).
class Recordset
{
public:
    // paged: a snapshot that holds row keys only (see Database::openPagedSnapshot).
    Recordset(std::shared_ptr<Connection> conn, SourceKind kind, const QString &source, RecordsetType type,
        const QVariantList &params, bool paged = false);
    ~Recordset();
    Recordset(const Recordset &) = delete;
    Recordset &operator=(const Recordset &) = delete;

    RecordsetType type() const { return m_type; }
    bool updatable() const { return m_keyed && !m_paged; }
    void close();
    bool isOpen() const;
    void requery();

    bool bof() const;
    bool eof() const;
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    int recordCount() const;
    // True when the recordset holds more than rows rows; reads the keys of a whole table only that far.
    bool hasMoreRowsThan(int rows) const;
    int absolutePosition() const; // 0-based; -1 when there is no current row
    void setAbsolutePosition(int position);

    int fieldCount() const;
    QString fieldName(int index) const;
    int fieldType(int index) const;
    int fieldSize(int index) const;
    int fieldIndex(const QString &name) const; // -1 when unknown
    QStringList fieldNames() const;

    QVariant value(int index) const;
    QVariant value(const QString &name) const;
    void setValue(int index, const QVariant &value);
    void setValue(const QString &name, const QVariant &value);

    // Table recordsets
    void setIndex(const QString &indexName);
    QString index() const { return m_index; }
    void seek(const QString &comparison, const QVariantList &keys);
    bool noMatch() const { return m_noMatch; }

    // What edit(), update() and deleteRecord() compare the row in the file with (RowCheck::SinceEdit at open).
    void setRowCheck(RowCheck check) { m_rowCheck = check; }
    RowCheck rowCheck() const { return m_rowCheck; }
    // The current row as this recordset last read it for the caller (read now when it has not been): recordsets
    // over one table only.
    RowImage rowAsRead() const;
    // Makes the row of read current again and compares it, as the file holds it now, with read in every field but
    // those named in mayDiffer. Gone or different: ErrRowChanged, the recordset holding the row as it is now.
    // Called inside the transaction of the write that depends on it, the answer holds until that write.
    void returnTo(const RowImage &read, const QStringList &mayDiffer = {});

    // Dynaset recordsets
    void findFirst(const QString &field, const QVariant &value);
    void addNew();
    void edit();
    void update();
    void cancelUpdate();
    void deleteRecord();
    int editMode() const { return m_editMode; }
    QByteArray bookmark() const;
    void setBookmark(const QByteArray &bookmark);
    QByteArray lastModified() const { return m_lastModified; }

private:
    void open();
    void ensureOpen() const;
    void requireCurrent() const;
    void requireWritable() const;
    void loadRow() const;
    void fetchRow(int pos) const;
    bool tryFetchRow(int pos) const; // false when the row is no longer in the file
    void readRow(qint64 key) const;
    bool tryReadRow(qint64 key) const;
    bool cachedRowIsCurrent() const;
    void cacheRow(qint64 key, const QVector<QVariant> &row) const;
    // The row of that key as the file holds it now, past the cache; false when there is none.
    bool readNow(qint64 key, QVector<QVariant> *row) const;
    // After a failed comparison: drops a pending edit and holds the row as it is now, or forgets it when it is gone.
    void holdAsNow(qint64 key, bool present, const QVector<QVariant> &row);
    // False when the row differs from base in a field not skipped.
    bool sameAsRead(const QVector<QVariant> &now, const QVector<QVariant> &base, const QVector<bool> &skip = {}) const;
    void placeAtKey(qint64 rowid);
    // After a seek or a find: the row found is read anew, for the caller as well as for the cache.
    void readFoundAnew();
    // The first row from pos on, in the direction of step, that is still in the file; keys of rows deleted
    // meanwhile are dropped.
    int liveRowFrom(int pos, int step);
    void holdKeyOnce(qint64 rowid);
    qint64 currentKey() const; // the rowid of the current row when keyed, else its position
    void loadKeys() const;
    void ensureKeys() const; // every key
    // At least the keys up to position pos, or every key when there are fewer.
    void ensureKeysTo(int pos) const;
    bool hasRowAt(int pos) const;
    bool readsKeysInChunks() const;
    void readKeyChunk() const;
    void startAtFirst();
    void moveTo(int position); // drops a pending addition or edit
    void materialize(const QString &sql);
    QVariant readColumn(sqlite3_stmt *stmt, int col, int fieldType) const;
    int positionOfRowid(qint64 rowid) const;
    QString keysetSql() const;
    bool keysIgnoreTail() const { return m_tail.isEmpty() || !m_index.isEmpty(); }

    std::shared_ptr<Connection> m_conn;
    SourceKind m_kind;
    QString m_source;
    RecordsetType m_type;
    QVariantList m_params;
    bool m_paged = false;
    bool m_open = false;

    // Keyed mode
    bool m_keyed = false;
    QString m_table;
    QString m_selectList; // "*" or the columns of a simple SELECT
    QString m_tail; // WHERE / ORDER BY of a simple SELECT
    QString m_rowSql; // one row by its rowid
    QString m_index;
    QStringList m_indexFields;
    // A whole table reads its keys only when a move needs them: until then the current row is known by its rowid
    // alone, so that opening, ordering and an exact seek cost one index lookup, not a walk of the table.
    mutable QVector<qint64> m_keys;
    mutable bool m_keysRead = true;
    mutable qint64 m_lazyRowid = 0;
    // A whole table in stored order reads its keys a chunk at a time, as far as the moves go: paging through the
    // first rows does not walk a million. The keys are those of the rows there when the first chunk was read (the
    // ceiling): a row another workstation adds later is not taken in, one it deletes is not read.
    mutable bool m_keysComplete = true;
    mutable qint64 m_keyCeiling = 0;
    mutable qint64 m_keysReadTo = 0; // the last key read
    mutable int m_chunkSize = 0;
    mutable QHash<qint64, int> m_positionOf; // built on demand; empty when it must be rebuilt
    QStringList m_columns; // table column behind each field, empty when computed

    // Materialised mode
    QVector<QVector<QVariant>> m_rows;

    QVector<FieldInfo> m_fields;
    QHash<QString, int> m_fieldByName; // lower-case name -> index

    mutable int m_pos = -1; // current row; m_pos == -1 before the first, == count after the last
    bool m_afterDelete = false;
    mutable bool m_rowCached = false;
    mutable qint64 m_cachedKey = 0;
    // When the cached row was read: inside which outermost transaction, after how many changes of this connection.
    mutable quint64 m_cachedInTx = 0;
    mutable int m_cachedAtChanges = -1;
    QVector<bool> m_updateColumns; // the fields m_updateSql sets
    QString m_updateSql;
    mutable QVector<QVariant> m_row;

    // The current row as last read for the caller, and the row edit() started from.
    RowCheck m_rowCheck = RowCheck::SinceEdit;
    mutable bool m_hasRead = false;
    mutable qint64 m_readKey = 0;
    mutable QVector<QVariant> m_readRow;
    QVector<QVariant> m_editBase;

    bool m_noMatch = false;
    int m_editMode = dbEditNone;
    QVector<QVariant> m_buffer;
    QVector<bool> m_dirty;
    QByteArray m_lastModified;
};

} // namespace engine
