#pragma once

#include "rowstore.h"
#include "writeconflict.h"

#include <QHash>
#include <QObject>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class ChangeLog;
class Database;
class HeldRows;
class KeyedRows;
class RecordSetModel;

struct SortKey
{
    QString field;
    bool descending = false;
};

// The rows of one statement, with a current row, editing and change signals.
//
// Small sets (dictionaries, cargo lines) hold every row (HeldRows). A keyed set holds only the
// ordered keys of its rows and reads whole rows in pages as they are asked for (KeyedRows), so
// a list of half a million customers costs its keys, not its cells. A numbered set does the
// same over an ordered statement without a key column, by row number; it cannot be edited.
class RecordSet : public QObject
{
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };
    using RowStatus = StoredRow::Status;

    explicit RecordSet(Database &db, QObject *parent = nullptr);
    ~RecordSet() override;

    Database &database() const { return m_db; }

    // Small set: runs the statement and holds all its rows.
    bool open(const QString &sql, const QVariantList &params = {});
    // Keyed set over a table or view: reads the keys of `where` in `orderBy` order, rows in
    // pages. The key column's values must be unique (integers or texts). Posts go to `source`
    // unless setUpdateTable() names another table.
    bool openKeyed(const QString &source, const QString &keyField, const QString &where = {},
                   const QVariantList &params = {}, const QString &orderBy = {});
    // Numbered set over an ordered statement: counts its rows, reads them in pages by row
    // number. Read only.
    bool openNumbered(const QString &sql, const QVariantList &params = {});
    bool reopen();
    void close();
    bool isOpen() const { return m_open; }
    // Keyed or numbered: rows are read in pages.
    bool isKeyed() const { return m_mode != Mode::Held; }
    QString lastError() const { return m_lastError; }
    // Why the last failed write touched no row (another workstation deleted or changed the
    // record); Kind::None when it failed for another reason.
    WriteConflict lastConflict() const { return m_conflict; }

    // The sum of a field over every row of the set (a paged set asks the database, so rows
    // never read count too). False in *ok, with the reason in lastError(), when it fails.
    double sum(const QString &field, bool *ok = nullptr);

    // Where posts go: the table and its key column (identity or unique code).
    void setUpdateTable(const QString &table, const QString &keyField);
    QString updateTable() const { return m_table; }
    QString keyField() const { return m_keyField; }

    int rowCount() const;
    int fieldCount() const { return m_fields.size(); }
    QString fieldName(int field) const { return m_fields.value(field); }
    // Case-insensitive; -1 when the set has no such field.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    QStringList fieldNames() const { return m_fields; }
    QMetaType fieldType(int field) const;

    QVariant value(int row, int field) const;
    QVariant value(int row, const QString &field) const;
    QVariant value(const QString &field) const { return value(m_current, field); }

    // Writes into the row's buffer and announces the change. Outside cached mode the row is
    // written to the database by post(), or when the current row moves away from it.
    bool setValue(int row, int field, const QVariant &value);
    bool setValue(int row, const QString &field, const QVariant &value);
    bool setValue(const QString &field, const QVariant &v) { return setValue(m_current, field, v); }

    int currentRow() const { return m_current; }
    // Moves the current row; posts a pending edit first. False when that post fails.
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(rowCount() > 0 ? 0 : -1); }
    bool last() { return setCurrentRow(rowCount() - 1); }
    bool next();
    bool prior();
    bool isEmpty() const { return rowCount() == 0; }
    // First row whose field equals value (texts without regard to case when noCase).
    int locate(const QString &field, const QVariant &value, bool noCase = false) const;

    State state() const { return m_state; }
    RowStatus rowStatus(int row) const;
    // Appends an empty row at the end and makes it current.
    int append();
    bool post();
    void cancel();
    // Deletes the row from the database (or, in cached mode, marks it for deletion).
    bool remove(int row);
    bool removeCurrent() { return remove(m_current); }

    // Cached mode: posts stay in memory until applyUpdates() writes them in one transaction.
    void setCachedUpdates(bool on) { m_cached = on; }
    bool hasPendingUpdates() const;
    bool applyUpdates();
    void cancelUpdates();

    // Every row's value of one field in row order, read in one statement for a keyed set, so
    // walking a column of a large list costs one column, not whole rows.
    QVector<QVariant> columnValues(const QString &field) const;

    // Walks every row in row order with the values of `fields` (indexes, in that order). A
    // keyed set reads them with one ordered statement instead of page by page; rows edited
    // here and not yet written give what the operator typed, as value() would. `visit`
    // returns false to stop. False, with the reason in *error, when the statement fails.
    using RowVisitor = std::function<bool(int row, const QVector<QVariant> &values)>;
    bool forEachRow(const QList<int> &fields, const RowVisitor &visit,
                    QString *error = nullptr) const;

    // Sorts the set; a keyed set reads its keys again in the new order.
    bool sort(const QList<SortKey> &keys);
    QList<SortKey> sortKeys() const { return m_sort; }

    RecordSetModel *model();

    // Display captions by field (from the column settings); the model's header uses them.
    void setCaption(const QString &field, const QString &caption);
    QString caption(int field) const;

signals:
    void fieldChanged(int row, int field);
    void currentRowChanged(int row);
    void wasReset();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);

private:
    enum class Mode { Held, Keyed, Numbered };
    using Row = StoredRow;
    friend class RecordSetModel;

    void readFields(const QSqlRecord &record);
    Row *rowAt(int row) const { return m_store->row(row); }
    RowPtr rowFromQuery(const class QSqlQuery &q) const;
    QList<RowPtr> readByKeys(const QVariantList &keys) const;
    QList<RowPtr> readByNumber(int first, int count) const;
    void useStore(Mode mode);
    bool writeRow(Row &row);
    bool insertRow(Row &row, ChangeLog *log);
    bool runInsert(const QString &sql, const QVariantList &params, const QString &keyField,
                   QVariant *newKey);
    bool insertRows(QVector<std::pair<Row *, Row>> &rows, ChangeLog *log);
    bool insertRun(QVector<std::pair<Row *, Row>> &rows, int first, int count,
                   const QList<int> &fields, ChangeLog *log);
    bool updateRow(Row &row, ChangeLog *log);
    bool deleteByKey(const QVariant &key, const QVariant &version, ChangeLog *log);
    QVariant parentOf(const Row &row) const;
    bool writeLog(ChangeLog &log);
    bool withHistory(const std::function<bool(ChangeLog *)> &write);
    bool conflict(const QVariant &key);
    void stamp(Row &row, bool inserted) const;
    bool fail(const QString &error);
    bool readKeys();
    bool countNumbered();
    QString numberedStatement(bool *ok) const;
    QString keyOrder(bool *ok) const;
    bool sortInMemory(const QList<SortKey> &keys);
    bool sortNumbered(const QList<SortKey> &keys);
    QString orderClause(const QList<SortKey> &keys, bool *ok) const;
    bool forEachKeyed(const QList<int> &fields, const RowVisitor &visit, QString *error) const;
    bool forEachNumbered(const QList<int> &fields, const RowVisitor &visit, QString *error) const;
    void dropRow(int row);
    void dropAll();
    void beginReset();
    void endReset();
    // Ends a reset begun by an open: the set is open on its first row when `ok`.
    bool finishOpen(bool ok);
    bool leaveRow(int row);
    int rowIndexOf(const StoredRow *row, int hint) const;
    void markWritten(QVector<std::pair<StoredRow *, StoredRow>> rows, int hint,
                     QVector<std::pair<QVariant, QVariant>> deletedKeys = {});

    Database &m_db;
    bool m_open = false;
    Mode m_mode = Mode::Held;
    bool m_cached = false;
    QString m_sql;
    QVariantList m_params;
    QString m_table;
    QString m_keyField;
    QString m_source;
    QString m_where;
    QString m_orderBy;
    QStringList m_fields;
    QVector<QMetaType> m_types;
    QHash<QString, int> m_fieldByLower;
    QHash<int, QString> m_captions;
    std::unique_ptr<RowStore> m_store;
    HeldRows *m_held = nullptr;   // m_store when every row is held
    KeyedRows *m_paged = nullptr; // m_store when rows are read in pages
    // Rows removed from a cached set: their keys and the versions they were read at.
    QVector<std::pair<QVariant, QVariant>> m_deletedKeys;
    WriteConflict m_conflict;
    int m_current = -1;
    State m_state = State::Browse;
    QList<SortKey> m_sort;
    QString m_lastError;
    RecordSetModel *m_model = nullptr;
    // While applyUpdates() writes many rows alike: their statements, prepared once.
    QHash<QString, QSqlQuery> *m_prepared = nullptr;
};
