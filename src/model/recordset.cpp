/*
 * Holds the rows of a statement in one of three stores and writes edits back to the update table.
 * Held mode reads every row at open; Keyed mode reads only the key column in order and fetches
 * rows a page at a time by key; Numbered mode counts the statement's rows and fetches them by
 * LIMIT and OFFSET, read-only. Edits mark rows Modified or Inserted with dirty flags and are
 * written as the cursor leaves a row, or all together by applyUpdates when cached. Rows count as
 * stored only once the outermost transaction commits, through markWritten, and views follow
 * through the model's reset, insert and remove calls and the signals.
 */
#include "recordset.h"

#include "changelog.h"
#include "chinesecollation.h"
#include "clock.h"
#include "database.h"
#include "heldrows.h"
#include "keyedrows.h"
#include "recordsetmodel.h"

#include <QDateTime>
#include <QPointer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>
#include <optional>

namespace {
// Rows per page for keyed and numbered stores, and the base of forEachKeyed's look-ahead.
constexpr int kPageSize = 100;
// The columns of a table whose records carry their version and last change.
const QString kVersionField = QStringLiteral("RowVersion");
const QString kChangedByField = QStringLiteral("ChangedBy");
const QString kChangedAtField = QStringLiteral("ChangedAt");

// Null and empty text sort first and equal to each other; two non-text values compare as numbers
// when both convert, and anything else, such as the strings '2' and '10', goes through
// ChineseCollation as text.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bn = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    const bool numeric = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString;
    if (numeric && okA && okB)
        return da < db ? -1 : (da > db ? 1 : 0);
    return ChineseCollation::compare(a.toString(), b.toString());
}

// Values go to the database as it stores them: flags as 0/1.
QVariant toStorage(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    return v;
}

// Decides whether a keyed set uses integer keys and whether new rows can be inserted in batches.
bool isIntegerType(QMetaType t)
{
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return true;
    default:
        return false;
    }
}
} // namespace

// Starts in Held mode with an empty store, so a set never opened still has one.
RecordSet::RecordSet(Database &db, QObject *parent)
    : QObject(parent), m_db(db), m_store(std::make_unique<HeldRows>())
{
    // m_held points into m_store; useStore keeps the two in step.
    m_held = static_cast<HeldRows *>(m_store.get());
}

RecordSet::~RecordSet() = default;

// Keeps the error and always returns false, so callers can write return fail(...).
bool RecordSet::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

void RecordSet::beginReset()
{
    // Views see a reset only once model() has created the model.
    if (m_model)
        m_model->beginResetFromSet();
}

void RecordSet::endReset()
{
    if (m_model)
        m_model->endResetFromSet();
    emit wasReset();
}

void RecordSet::useStore(Mode mode)
{
    m_mode = mode;
    // Exactly one of m_held and m_paged is set after this, matching the mode.
    m_held = nullptr;
    m_paged = nullptr;
    if (mode == Mode::Held) {
        m_held = new HeldRows;
        m_store.reset(m_held);
        return;
    }
    // The reader calls back into the set and checks m_mode at call time, not when it is made.
    auto read = [this](const QVariantList &keys, int first, int count) {
        return m_mode == Mode::Numbered ? readByNumber(first, count) : readByKeys(keys);
    };
    KeyedRows::Keys kind = KeyedRows::Keys::RowNumber;
    // The key column's type decides the key kind, so readFields must have run first; a key of any
    // non-integer type is kept as text.
    if (mode == Mode::Keyed)
        kind = isIntegerType(fieldType(fieldIndex(m_keyField))) ? KeyedRows::Keys::Integer
                                                                : KeyedRows::Keys::Text;
    m_paged = new KeyedRows(kind, read, kPageSize);
    m_store.reset(m_paged);
}

// Rebuilds the field names, types and lower-case name index from the driver's record.
void RecordSet::readFields(const QSqlRecord &record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    // Captions from setCaption survive a reopen only while the field names are the same, in the
    // same order.
    if (names != m_fields)
        m_captions.clear();
    m_fields.clear();
    m_types.clear();
    m_fieldByLower.clear();
    QHash<QString, QHash<QString, QString>> declared; // table -> column -> declared type
    for (int i = 0; i < record.count(); ++i) {
        m_fields << record.fieldName(i);
        QMetaType type = record.field(i).metaType();
        // The SQLite driver reports DATETIME columns as text; their declared type says more.
        if (type.id() == QMetaType::QString) {
            QString table = record.field(i).tableName();
            if (table.isEmpty())
                table = m_mode == Mode::Keyed ? m_source : m_table;
            // Declared types are read once per table during this call.
            if (!table.isEmpty() && !declared.contains(table))
                declared.insert(table, m_db.declaredTypes(table));
            if (declared.value(table).value(record.fieldName(i).toLower()) ==
                QLatin1String("DATETIME"))
                type = QMetaType(QMetaType::QDateTime);
        }
        m_types << type;
        m_fieldByLower.insert(record.fieldName(i).toLower(), i);
    }
}

RowPtr RecordSet::rowFromQuery(const QSqlQuery &q) const
{
    // Rows are shared pointers, so the store and queued write callbacks can refer to the same row.
    auto row = std::make_shared<Row>();
    const int n = m_fields.size();
    row->values.resize(n);
    row->dirty.resize(n);
    for (int i = 0; i < n; ++i)
        row->values[i] = q.value(i);
    // Numbered rows have no key; others copy the key column into row->key for the stores to match
    // on.
    const int k = m_mode == Mode::Numbered ? -1 : fieldIndex(m_keyField);
    if (k >= 0)
        row->key = row->values[k];
    return row;
}

QList<RowPtr> RecordSet::readByKeys(const QVariantList &keys) const
{
    QList<RowPtr> out;
    // Table and field names go into the statement text; only the keys are bound as parameters.
    const QString sql =
        QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
            .arg(m_source, m_keyField, QStringList(keys.size(), QStringLiteral("?")).join(u','));
    // Rows come back in the database's order; the keyed store matches them to positions by key.
    QSqlQuery q = m_db.query(sql, keys);
    while (q.isActive() && q.next())
        out << rowFromQuery(q);
    return out;
}

QList<RowPtr> RecordSet::readByNumber(int first, int count) const
{
    QList<RowPtr> out;
    bool ok = false;
    const QString sql = numberedStatement(&ok);
    // An unknown sort field reads nothing.
    if (!ok)
        return out;
    // The page is read from the statement in its current sort, so positions follow the order
    // shown.
    QSqlQuery q =
        m_db.query(sql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(count).arg(first), m_params);
    while (q.isActive() && q.next())
        out << rowFromQuery(q);
    return out;
}

bool RecordSet::open(const QString &sql, const QVariantList &params)
{
    // The reset brackets the whole reload, so views never see a half-filled store.
    beginReset();
    dropAll();
    useStore(Mode::Held);
    m_sql = sql;
    m_params = params;
    m_sort.clear();
    QSqlQuery q = m_db.query(sql, params);
    const bool ok = q.isActive();
    if (ok) {
        readFields(q.record());
        while (q.next())
            m_held->append(rowFromQuery(q));
        m_open = true;
        m_current = m_held->count() > 0 ? 0 : -1;
    }
    endReset();
    emit currentRowChanged(m_current);
    // currentRowChanged is emitted even on failure, with -1; the result is ok, with the error kept
    // when it is false.
    return ok || fail(m_db.lastError());
}

QString RecordSet::orderClause(const QList<SortKey> &keys, bool *ok) const
{
    // Only names of the set's own fields reach the statement.
    QStringList parts;
    *ok = true;
    for (const SortKey &k : keys) {
        const int f = fieldIndex(k.field);
        if (f < 0) {
            *ok = false;
            return {};
        }
        // Text columns are wrapped by the database's sortedText for ordering; other types sort by
        // the plain column.
        const QString column = m_types.value(f).id() == QMetaType::QString
                                   ? m_db.sortedText(m_fields[f])
                                   : m_fields[f];
        parts << column + (k.descending ? QStringLiteral(" DESC") : QString());
    }
    return parts.join(QStringLiteral(", "));
}

// The ORDER BY of a keyed set's keys. The key breaks ties so that a sort is stable between
// reads, and a second statement over the same rows meets them in the same order.
QString RecordSet::keyOrder(bool *ok) const
{
    *ok = true;
    QString order = m_orderBy;
    if (!m_sort.isEmpty())
        order = orderClause(m_sort, ok);
    // Example: orderBy 'Name' and key 'ID' give 'Name, ID'; with no order at all, the key alone
    // orders.
    return order.isEmpty() ? m_keyField : order + QStringLiteral(", ") + m_keyField;
}

// Reads only the key column, under the set's filter and order, into the keyed store; pending edits
// survive through beginKeys and endKeys.
bool RecordSet::readKeys()
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_keyField, m_source);
    if (!m_where.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_where;
    bool ok = false;
    const QString order = keyOrder(&ok);
    // A sort on a field the set lacks fails before any statement runs.
    if (!ok)
        return fail(QStringLiteral("排序字段不存在"));
    sql += QStringLiteral(" ORDER BY ") + order;
    QSqlQuery q = m_db.query(sql, m_params);
    if (!q.isActive())
        return fail(m_db.lastError());
    m_paged->beginKeys();
    while (q.next())
        m_paged->addKey(q.value(0));
    m_paged->endKeys();
    return true;
}

bool RecordSet::openKeyed(const QString &source, const QString &keyField, const QString &where,
                          const QVariantList &params, const QString &orderBy)
{
    beginReset();
    dropAll();
    m_mode = Mode::Keyed;
    m_source = source;
    // The source is also the update table until setUpdateTable names another.
    m_table = source;
    m_keyField = keyField;
    m_where = where;
    m_params = params;
    m_orderBy = orderBy;
    m_sort.clear();
    bool ok = false;
    // The statement returns no rows but gives the source's field list.
    QSqlQuery q = m_db.query(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(source));
    if (q.isActive()) {
        readFields(q.record());
        useStore(Mode::Keyed);
        // A key field the source lacks fails the open.
        ok = fieldIndex(keyField) >= 0 ? readKeys() : fail(QStringLiteral("缺少键字段"));
    } else {
        // The store is replaced even on failure, so m_store and m_paged still match Keyed mode.
        useStore(Mode::Keyed);
        fail(m_db.lastError());
    }
    return finishOpen(ok);
}

// The numbered set's statement in its current order: as given, or re-sorted around it.
QString RecordSet::numberedStatement(bool *ok) const
{
    *ok = true;
    if (m_sort.isEmpty())
        return m_sql;
    const QString order = orderClause(m_sort, ok);
    // The given statement becomes a subquery named 'numbered', and the sort wraps around it.
    return QStringLiteral("SELECT * FROM (%1) numbered ORDER BY %2").arg(m_sql, order);
}

bool RecordSet::countNumbered()
{
    // Counts over the unsorted statement, since the order does not change the count.
    const QVariant n =
        m_db.value(QStringLiteral("SELECT COUNT(*) FROM (%1) numbered").arg(m_sql), m_params);
    if (!n.isValid())
        return fail(m_db.lastError());
    // Row numbers 0 to n-1 become the ids; rows load only when asked for.
    m_paged->setRowNumbers(n.toInt());
    return true;
}

// Shared end of the keyed and numbered opens: sets the open flag, places the cursor and closes the
// reset the caller began.
bool RecordSet::finishOpen(bool ok)
{
    m_open = ok;
    if (ok)
        m_current = m_store->count() > 0 ? 0 : -1;
    endReset();
    emit currentRowChanged(m_current);
    return ok;
}

bool RecordSet::openNumbered(const QString &sql, const QVariantList &params)
{
    beginReset();
    dropAll();
    m_mode = Mode::Numbered;
    m_sql = sql;
    m_params = params;
    m_sort.clear();
    m_source.clear();
    m_where.clear();
    bool ok = false;
    // LIMIT 0 gives the field list without reading rows.
    QSqlQuery q = m_db.query(sql + QStringLiteral(" LIMIT 0"), params);
    useStore(Mode::Numbered);
    if (q.isActive()) {
        readFields(q.record());
        ok = countNumbered();
    } else {
        fail(m_db.lastError());
    }
    return finishOpen(ok);
}

bool RecordSet::reopen()
{
    // Every open clears the sort, so it is saved here and applied again afterwards.
    const QList<SortKey> sort = m_sort;
    bool ok = false;
    switch (m_mode) {
    case Mode::Held:
        ok = open(m_sql, m_params);
        break;
    case Mode::Keyed: {
        // Posts may go elsewhere than the source the keys come from.
        const QString table = m_table;
        const QString key = m_keyField;
        ok = openKeyed(m_source, m_keyField, m_where, m_params, m_orderBy);
        // openKeyed makes the source the update table; the earlier update table and key are put
        // back.
        m_table = table;
        m_keyField = key;
        break;
    }
    case Mode::Numbered:
        ok = openNumbered(m_sql, m_params);
        break;
    }
    // The sort is applied again only after a successful open.
    if (ok && !sort.isEmpty())
        this->sort(sort);
    return ok;
}

// Clears the rows, cursor and queued deletes without signalling; callers bracket it with a reset.
void RecordSet::dropAll()
{
    m_open = false;
    m_store->clear();
    m_deletedKeys.clear();
    m_current = -1;
    // The edit state goes back to Browse.
    m_state = State::Browse;
}

void RecordSet::close()
{
    beginReset();
    dropAll();
    endReset();
    emit currentRowChanged(-1);
}

void RecordSet::setUpdateTable(const QString &table, const QString &keyField)
{
    m_table = table;
    m_keyField = keyField;
    const int k = fieldIndex(keyField);
    // Only held rows get their keys set again here; keyed stores carry keys read from the key
    // column.
    if (k >= 0 && m_held)
        for (const RowPtr &r : m_held->rows())
            r->key = r->values[k];
}

int RecordSet::rowCount() const
{
    return m_store->count();
}

int RecordSet::fieldIndex(const QString &name) const
{
    // Names match without case; an unknown name gives -1, which value() and setValue() treat as no
    // field.
    return m_fieldByLower.value(name.toLower(), -1);
}

QMetaType RecordSet::fieldType(int field) const
{
    return m_types.value(field);
}

QVariant RecordSet::value(int row, int field) const
{
    const Row *r = rowAt(row);
    return r ? r->values.value(field) : QVariant();
}

QVariant RecordSet::value(int row, const QString &field) const
{
    return value(row, fieldIndex(field));
}

// Changes only the row in memory; writing happens through leaveRow, post or applyUpdates.
bool RecordSet::setValue(int row, int field, const QVariant &value)
{
    Row *r = rowAt(row);
    if (!r || field < 0 || field >= m_fields.size())
        return false;
    // An equal value changes nothing, but a null and a non-null value that compare equal still
    // count as a change.
    if (r->values[field] == value && r->values[field].isNull() == value.isNull())
        return true;
    // The first edit of a stored row keeps its values as read in stored, which the change log uses
    // as the values before.
    if (r->status == RowStatus::Unchanged && r->stored.isEmpty())
        r->stored = r->values;
    r->values[field] = value;
    r->dirty[field] = true;
    if (r->status == RowStatus::Unchanged)
        r->status = RowStatus::Modified;
    // Only an edit to the current row moves the set into Edit state.
    if (row == m_current && m_state == State::Browse)
        m_state = State::Edit;
    if (m_model)
        m_model->rowValuesChanged(row, field);
    emit fieldChanged(row, field);
    return true;
}

bool RecordSet::setValue(int row, const QString &field, const QVariant &value)
{
    return setValue(row, fieldIndex(field), value);
}

RecordSet::RowStatus RecordSet::rowStatus(int row) const
{
    const Row *r = rowAt(row);
    return r ? r->status : RowStatus::Unchanged;
}

// Runs before the cursor moves, before a sort and before an append; false means the write failed
// and the cursor must stay where it is.
bool RecordSet::leaveRow(int row)
{
    Row *r = rowAt(row);
    if (!r)
        return true;
    // An appended row nobody typed into disappears as the cursor leaves it.
    if (r->status == RowStatus::Inserted && !r->isDirty()) {
        dropRow(row);
        return true;
    }
    // Cached sets keep edits for applyUpdates.
    if (m_cached || r->status == RowStatus::Unchanged)
        return true;
    return writeRow(*r);
}

bool RecordSet::setCurrentRow(int row)
{
    // -1 is a valid target and means no current row.
    if (row < -1 || row >= rowCount())
        return false;
    if (row == m_current)
        return true;
    const int old = m_current;
    const int before = rowCount();
    if (!leaveRow(old))
        return false;
    // Example: with rows 0 to 4, leaving an untouched appended row 2 for row 4 removes row 2, so
    // the target becomes 3.
    if (rowCount() < before && row > old)
        --row; // the abandoned row was removed before the target
    m_current = std::min(row, rowCount() - 1);
    m_state = State::Browse;
    emit currentRowChanged(m_current);
    return true;
}

bool RecordSet::next()
{
    // Each step goes through setCurrentRow, so moving may write the row being left.
    return m_current + 1 < rowCount() && setCurrentRow(m_current + 1);
}

bool RecordSet::prior()
{
    return m_current > 0 && setCurrentRow(m_current - 1);
}

int RecordSet::locate(const QString &field, const QVariant &value, bool noCase) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    for (int i = 0; i < rowCount(); ++i) {
        const QVariant v = this->value(i, f);
        // With noCase both sides compare as strings; otherwise as QVariants. The first match in
        // row order is returned.
        if (noCase ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0 : v == value)
            return i;
    }
    return -1;
}

int RecordSet::append()
{
    // Numbered sets cannot take new rows.
    if (m_mode == Mode::Numbered) {
        fail(QStringLiteral("该记录集不可修改"));
        return -1;
    }
    // The current row is written, or dropped when it is an untouched new row, first; a failed
    // write stops the append.
    if (!leaveRow(m_current))
        return -1;
    auto r = std::make_shared<Row>();
    r->values.resize(m_fields.size());
    r->dirty.resize(m_fields.size());
    // The new row is all nulls with no key; insertRow stamps it and lets the database choose the
    // key.
    r->status = RowStatus::Inserted;
    const int at = rowCount();
    if (m_model)
        m_model->beginInsertFromSet(at);
    m_store->append(r);
    if (m_model)
        m_model->endInsertFromSet();
    emit rowsInserted(at, at);
    m_current = at;
    m_state = State::Insert;
    emit currentRowChanged(m_current);
    return at;
}

bool RecordSet::post()
{
    Row *r = rowAt(m_current);
    if (!r)
        return true;
    // A cached set leaves the row pending; post then only ends the edit state.
    if (!m_cached && r->status != RowStatus::Unchanged && !writeRow(*r))
        return false;
    m_state = State::Browse;
    return true;
}

void RecordSet::cancel()
{
    Row *r = rowAt(m_current);
    if (!r) {
        m_state = State::Browse;
        return;
    }
    // A new row is simply dropped.
    if (r->status == RowStatus::Inserted) {
        dropRow(m_current);
    } else if (r->status == RowStatus::Modified && !m_cached) {
        // Read the stored row again.
        const int row = m_current;
        // A keyed store forgets the held row so the next read brings back the stored values; a
        // held store instead reads the row again by key and swaps it in.
        if (!m_store->forget(row) && !r->key.isNull()) {
            QSqlQuery q = m_db.query(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, m_keyField), {r->key});
            if (q.isActive() && q.next())
                m_held->replace(row, rowFromQuery(q));
        }
        if (m_model)
            m_model->rowValuesChanged(row, -1);
        emit rowChanged(row);
    }
    m_state = State::Browse;
}

void RecordSet::dropRow(int row)
{
    if (m_model)
        m_model->beginRemoveFromSet(row);
    m_store->removeAt(row);
    if (m_model)
        m_model->endRemoveFromSet();
    emit rowsRemoved(row, row);
    // The cursor moves back when the last row went, and is -1 when none are left.
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
    emit currentRowChanged(m_current);
}

bool RecordSet::remove(int row)
{
    Row *r = rowAt(row);
    if (!r)
        return false;
    // Any earlier conflict is cleared first.
    m_conflict = {};
    if (r->status != RowStatus::Inserted) {
        if (m_mode == Mode::Numbered)
            return fail(QStringLiteral("该记录集不可修改"));
        const int v = fieldIndex(kVersionField);
        const QVariant version = v >= 0 ? r->values[v] : QVariant();
        if (m_cached) {
            // Cached deletes are queued with their version for applyUpdates.
            m_deletedKeys.push_back({r->key, version});
        } else {
            if (!withHistory([&](ChangeLog *log) { return deleteByKey(r->key, version, log); }))
                return false;
        }
    }
    m_state = State::Browse;
    // When cached, or outside a transaction, the row leaves the set at once.
    if (m_cached || !m_db.inTransaction()) {
        dropRow(row);
        return true;
    }
    // The row leaves the set when its deletion is stored, not before.
    QPointer<RecordSet> self(this);
    // The callback finds the row again by pointer, since its index may have changed by then;
    // QPointer covers a set destroyed before the commit.
    m_db.whenStored([self, r, row]() {
        const int at = self ? self->rowIndexOf(r, row) : -1;
        if (at >= 0)
            self->dropRow(at);
    });
    return true;
}

bool RecordSet::deleteByKey(const QVariant &key, const QVariant &version, ChangeLog *log)
{
    // Without an update table or a key, nothing can be deleted.
    if (m_table.isEmpty() || key.isNull())
        return fail(QStringLiteral("记录没有可用的键，无法删除"));
    QString why;
    if (log &&
        !log->deleting(m_table, m_keyField, m_keyField + QStringLiteral(" = ?"), {key}, &why))
        return fail(why);
    QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, m_keyField);
    QVariantList params{key};
    // With a version, the delete only matches the row as it was read; a row changed since matches
    // nothing.
    if (!version.isNull()) {
        sql += QStringLiteral(" AND %1 = ?").arg(kVersionField);
        params << version;
    }
    QSqlQuery q = m_db.query(sql, params);
    if (!q.isActive())
        return fail(m_db.lastError());
    // No row deleted means the row was changed or removed since it was read; conflict() records
    // why and returns false.
    return q.numRowsAffected() > 0 || conflict(key);
}

bool RecordSet::conflict(const QVariant &key)
{
    bool ok = false;
    m_conflict = WriteConflict::find(m_db, m_table, m_keyField, key, &ok);
    // Always returns false; the text is the conflict's description when one was found, else the
    // database error.
    return fail(ok ? m_conflict.text() : m_db.lastError());
}

// Who wrote the row and when, and its next version, in the columns the set has for them.
void RecordSet::stamp(Row &row, bool inserted) const
{
    const int by = fieldIndex(kChangedByField);
    const int at = fieldIndex(kChangedAtField);
    const int v = fieldIndex(kVersionField);
    if (by >= 0)
        row.values[by] = m_db.operatorName();
    if (at >= 0)
        row.values[at] = Clock::now();
    // Example: version 4 becomes 5; a new row or a null version starts at 1.
    if (v >= 0)
        row.values[v] = inserted || row.values[v].isNull() ? 1 : row.values[v].toLongLong() + 1;
}

bool RecordSet::writeRow(Row &row)
{
    if (m_table.isEmpty() || m_mode == Mode::Numbered)
        return fail(QStringLiteral("该记录集不可修改"));
    // The last conflict is cleared, so a success does not report an old one.
    m_conflict = {};
    const bool inserted = row.status == RowStatus::Inserted;
    return withHistory([&](ChangeLog *log) {
        // The write works on a copy; the real row takes its values only when the transaction is
        // stored.
        Row written = row;
        if (!(inserted ? insertRow(written, log) : updateRow(written, log)))
            return false;
        // The copy is queued to replace the row once stored, with the current row as the position
        // hint.
        markWritten({{&row, std::move(written)}}, m_current);
        return true;
    });
}

// A write and the history it gathers are stored together: where the table is recorded, in
// one transaction (joining the caller's); memory follows only once that commit succeeds.
bool RecordSet::withHistory(const std::function<bool(ChangeLog *)> &write)
{
    ChangeLog log(m_db);
    // History is gathered only for tables the change log records, and only those open a
    // transaction here.
    const bool logged = ChangeLog::records(m_db, m_table);
    std::optional<Transaction> tx;
    if (logged)
        tx.emplace(m_db);
    if (tx && !tx->ok())
        return fail(m_db.lastError());
    // A failed write or log returns before the commit.
    if (!write(logged ? &log : nullptr) || (logged && !writeLog(log)))
        return false;
    // Without history there is no transaction, and the result is the write's alone.
    return !tx || tx->commit() || fail(m_db.lastError());
}

bool RecordSet::writeLog(ChangeLog &log)
{
    QString why;
    return log.write(&why) || fail(why);
}

QVariant RecordSet::parentOf(const Row &row) const
{
    const QString column = ChangeLog::parentColumn(m_table);
    const int f = column.isEmpty() ? -1 : fieldIndex(column);
    return f >= 0 ? row.values[f] : QVariant();
}

int RecordSet::rowIndexOf(const StoredRow *row, int hint) const
{
    // The hint is tried first; otherwise a linear scan compares held-row pointers.
    if (hint >= 0 && hint < rowCount() && m_store->heldRow(hint) == row)
        return hint;
    for (int i = 0; i < rowCount(); ++i)
        if (m_store->heldRow(i) == row)
            return i;
    return -1;
}

// Rows count as stored only once the outermost transaction is: a unit rolled back leaves them
// pending, so the next save writes them again.
void RecordSet::markWritten(QVector<std::pair<StoredRow *, StoredRow>> rows, int hint,
                            QVector<std::pair<QVariant, QVariant>> deletedKeys)
{
    // Read now: inside a transaction the row may leave the set before the commit, so its presence
    // is checked again then.
    const bool later = m_db.inTransaction();
    QPointer<RecordSet> self(this);
    m_db.whenStored(
        [self, later, rows = std::move(rows), hint, deleted = std::move(deletedKeys)]() {
            if (!self)
                return;
            for (const auto &[target, written] : rows) {
                // By the end of the unit the row may have left the set.
                if (later && self->rowIndexOf(target, hint) < 0)
                    continue;
                *target = written;
                target->stored.clear();
                // The store files the row under its new key, as when an appended row's temporary
                // id becomes its database key.
                self->m_store->keyChanged(target);
                target->status = RowStatus::Unchanged;
                target->dirty.fill(false);
            }
            // Deletes leave the queue only once stored, so a unit rolled back keeps them for the
            // next save.
            for (const auto &keyAndVersion : deleted)
                self->m_deletedKeys.removeOne(keyAndVersion);
        });
}

bool RecordSet::insertRow(Row &row, ChangeLog *log)
{
    stamp(row, true);
    const int k = fieldIndex(m_keyField);
    QStringList cols, marks;
    QVariantList params;
    for (int i = 0; i < m_fields.size(); ++i) {
        // Null fields are left out so the database's defaults apply, a generated key among them.
        if (row.values[i].isNull())
            continue;
        cols << m_fields[i];
        marks << QStringLiteral("?");
        params << toStorage(row.values[i]);
    }
    // A row of nulls still inserts, through DEFAULT VALUES.
    const QString sql = cols.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(m_table, cols.join(u','), marks.join(u','));
    // The database is asked for the key only when the row does not carry one.
    const bool needKey = k >= 0 && row.values[k].isNull();
    QVariant newKey;
    if (!runInsert(sql, params, needKey ? m_keyField : QString(), &newKey))
        return fail(m_lastError);
    if (needKey)
        row.values[k] = newKey;
    if (k >= 0)
        row.key = row.values[k];
    // The change log notes the insert under the row's key and its parent value, when the table has
    // a parent column.
    if (log)
        log->added(m_table, row.key, parentOf(row));
    return true;
}

bool RecordSet::runInsert(const QString &sql, const QVariantList &params, const QString &keyField,
                          QVariant *newKey)
{
    // Outside applyUpdates there is no statement cache, and the database runs the insert directly.
    if (!m_prepared) {
        if (m_db.insertReturningKey(sql, params, keyField, newKey))
            return true;
        return fail(m_db.lastError());
    }
    // The returning clause is part of the cache key, so inserts with and without a key request are
    // prepared apart.
    const QString full = sql + m_db.returningClause(keyField);
    // Statements are cached by their full text for one applyUpdates, so rows of the same shape are
    // prepared once.
    auto it = m_prepared->find(full);
    if (it == m_prepared->end()) {
        QSqlQuery q(m_db.handle());
        m_db.notePrepared();
        if (!q.prepare(full))
            return fail(q.lastError().text());
        it = m_prepared->insert(full, q);
    }
    for (int i = 0; i < params.size(); ++i)
        it->bindValue(i, params[i]);
    // passSeam is checked before each run; its failure stops the insert with the database error.
    if (!m_db.passSeam())
        return fail(m_db.lastError());
    if (!it->exec())
        return fail(it->lastError().text());
    if (!keyField.isEmpty())
        *newKey = m_db.insertedKey(*it);
    // finish releases the result so the prepared statement can run again.
    it->finish();
    return true;
}

namespace {
// Bound values one statement may carry on every engine (SQLite's oldest limit is 999).
constexpr int kValuesPerStatement = 900;
} // namespace

// New rows go in with one statement for each run of rows that fill the same columns, so a
// bill's cargo lines cost one round trip and not one each. Rows whose key is not an integer
// the database numbers go one by one.
bool RecordSet::insertRows(QVector<std::pair<Row *, Row>> &rows, ChangeLog *log)
{
    const int k = fieldIndex(m_keyField);
    // Batching needs an integer key that the database assigns, since the returned keys are sorted
    // to pair them with the rows.
    const bool numbered = k >= 0 && isIntegerType(m_types.value(k));
    // Stamps a row and lists its non-null fields, so rows are compared by the columns they fill
    // after stamping.
    auto filled = [&](Row &row) {
        stamp(row, true);
        QList<int> fields;
        for (int f = 0; f < m_fields.size(); ++f)
            if (!row.values[f].isNull())
                fields << f;
        return fields;
    };
    int i = 0;
    while (i < rows.size()) {
        const QList<int> fields = filled(rows[i].second);
        int n = 1;
        // Rows that carry their own key, or fill no column, go one by one. Example: 10 fields
        // allow up to 90 rows per statement.
        if (numbered && !fields.isEmpty() && !fields.contains(k)) {
            const int most = std::max(1, kValuesPerStatement / int(fields.size()));
            while (i + n < rows.size() && n < most && filled(rows[i + n].second) == fields)
                ++n;
        }
        const bool ok =
            n == 1 ? insertRow(rows[i].second, log) : insertRun(rows, i, n, fields, log);
        if (!ok)
            return false;
        i += n;
    }
    return true;
}

// One INSERT for `count` rows from `first`; the keys come back in ascending order, which is
// the order of the rows (one statement numbers its rows in turn).
bool RecordSet::insertRun(QVector<std::pair<Row *, Row>> &rows, int first, int count,
                          const QList<int> &fields, ChangeLog *log)
{
    QStringList cols;
    for (int f : fields)
        cols << m_fields[f];
    // Example: three fields give '(?,?,?)', repeated once for each row.
    const QString marks = u'(' + QStringList(fields.size(), QStringLiteral("?")).join(u',') + u')';
    QVariantList params;
    params.reserve(count * fields.size());
    for (int r = first; r < first + count; ++r)
        for (int f : fields)
            params << toStorage(rows[r].second.values[f]);
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES %3 RETURNING %4")
            .arg(m_table, cols.join(u','), QStringList(count, marks).join(u','), m_keyField);
    QSqlQuery q = m_db.query(sql, params);
    if (!q.isActive())
        return fail(m_db.lastError());
    QList<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    // A count that does not match fails the whole save rather than guess which row got which key.
    if (keys.size() != count)
        return fail(QStringLiteral("新增的记录数与数据库返回的不一致"));
    std::sort(keys.begin(), keys.end());
    const int k = fieldIndex(m_keyField);
    for (int r = 0; r < count; ++r) {
        Row &row = rows[first + r].second;
        // The smallest key goes to the first row of the run, and so on in order.
        row.values[k] = keys[r];
        row.key = row.values[k];
        if (log)
            log->added(m_table, row.key, parentOf(row));
    }
    return true;
}

bool RecordSet::updateRow(Row &row, ChangeLog *log)
{
    if (row.key.isNull())
        return fail(QStringLiteral("记录没有可用的键，无法保存"));
    // A Modified row with no dirty field writes nothing.
    if (!row.isDirty())
        return true;
    // The row is written only as it was read: its version (when it has one) must still be
    // the stored one, and the statement must find it.
    const int v = fieldIndex(kVersionField);
    const QVariant readVersion = v >= 0 ? row.values[v] : QVariant();
    // Stamping works on next, so the row keeps its values until the update succeeds.
    Row next = row;
    stamp(next, false);
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < m_fields.size(); ++i) {
        // A column goes into SET when edited or when stamping changed it, such as the version, the
        // changer or the time.
        if (!row.dirty[i] && next.values[i] == row.values[i])
            continue;
        sets << m_fields[i] + QStringLiteral(" = ?");
        params << toStorage(next.values[i]);
    }
    QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(m_table, sets.join(QStringLiteral(", ")), m_keyField);
    // The key and the version as read come last, after the SET values.
    params << row.key;
    if (!readVersion.isNull()) {
        sql += QStringLiteral(" AND %1 = ?").arg(kVersionField);
        params << readVersion;
    }
    QSqlQuery q = m_db.query(sql, params);
    if (!q.isActive())
        return fail(m_db.lastError());
    // No row matched: it was changed or deleted since it was read.
    if (q.numRowsAffected() == 0)
        return conflict(row.key);
    // The values before come from stored, kept at the row's first edit.
    const QVector<QVariant> before = row.stored;
    row.values = next.values;
    const int k = fieldIndex(m_keyField);
    if (k >= 0)
        row.key = row.values[k];
    // Each dirty field is logged with its value before and after.
    if (log)
        for (int i = 0; i < m_fields.size(); ++i)
            if (row.dirty[i])
                log->changed(m_table, row.key, parentOf(row), m_fields[i], before.value(i),
                             row.values[i]);
    return true;
}

bool RecordSet::hasPendingUpdates() const
{
    // Queued deletes count as pending too.
    if (!m_deletedKeys.isEmpty())
        return true;
    for (int i = 0; i < rowCount(); ++i) {
        // Only held rows can be pending, since evict() never drops a pending row.
        const Row *r = m_store->heldRow(i);
        if (r && r->status != RowStatus::Unchanged)
            return true;
    }
    return false;
}

bool RecordSet::applyUpdates()
{
    // Every queued delete, update and insert goes into one transaction; any failure returns before
    // the commit.
    Transaction tx(m_db);
    if (!tx.ok())
        return fail(m_db.lastError());
    m_conflict = {};
    ChangeLog log(m_db);
    ChangeLog *l = ChangeLog::records(m_db, m_table) ? &log : nullptr;
    // Deletes run first, before any update or insert.
    for (const auto &[key, version] : std::as_const(m_deletedKeys))
        if (!deleteByKey(key, version, l))
            return false;
    // Work on copies so a failure leaves every pending change as it was.
    QVector<std::pair<Row *, Row>> done;
    QVector<std::pair<Row *, Row>> inserted;
    QHash<QString, QSqlQuery> prepared;
    // m_prepared points at this call's local cache and is reset on every way out of the loops and
    // the inserts.
    m_prepared = &prepared;
    for (int i = 0; i < rowCount(); ++i) {
        Row *r = m_store->heldRow(i);
        if (!r || r->status == RowStatus::Unchanged)
            continue;
        if (r->status == RowStatus::Inserted) {
            // New rows are gathered and inserted after all updates, so they can be batched.
            inserted.push_back({r, *r});
            continue;
        }
        Row copy = *r;
        // A failed update returns with every row still as it was, since only a copy was changed.
        if (!updateRow(copy, l)) {
            m_prepared = nullptr;
            return false;
        }
        done.push_back({r, copy});
    }
    const bool ok = insertRows(inserted, l);
    m_prepared = nullptr;
    if (!ok)
        return false;
    // Inserted rows join the list that markWritten applies.
    done += inserted;
    if (l && !writeLog(log))
        return false;
    // Queued before the commit so it runs once the outermost transaction is stored; -1 because
    // rows are matched by pointer.
    markWritten(std::move(done), -1, m_deletedKeys);
    if (!tx.commit())
        return fail(m_db.lastError());
    m_state = State::Browse;
    return true;
}

void RecordSet::cancelUpdates()
{
    // Drops pending edits by reading everything again, keeping the sort.
    reopen();
}

double RecordSet::sum(const QString &field, bool *ok)
{
    if (ok)
        *ok = false;
    const int f = fieldIndex(field);
    if (!m_open || f < 0) {
        fail(QStringLiteral("字段不存在：%1").arg(field));
        return 0;
    }
    double total = 0;
    // Held sets add up in memory, unsaved edits included; other modes ask the database, which sees
    // only stored values.
    if (m_mode == Mode::Held) {
        for (int r = 0; r < rowCount(); ++r)
            total += value(r, f).toDouble();
    } else {
        QString sql;
        if (m_mode == Mode::Numbered) {
            // Numbered sets sum over the whole statement, keyed sets over the source under the
            // filter.
            sql = QStringLiteral("SELECT SUM(%1) FROM (%2) numbered").arg(m_fields[f], m_sql);
        } else {
            sql = QStringLiteral("SELECT SUM(%1) FROM %2").arg(m_fields[f], m_source);
            if (!m_where.isEmpty())
                sql += QStringLiteral(" WHERE ") + m_where;
        }
        QSqlQuery q = m_db.query(sql, m_params);
        if (!q.isActive() || !q.next()) {
            fail(m_db.lastError());
            return 0;
        }
        total = q.value(0).toDouble();
    }
    if (ok)
        *ok = true;
    return total;
}

QVector<QVariant> RecordSet::columnValues(const QString &field) const
{
    QVector<QVariant> out;
    const int f = fieldIndex(field);
    if (f < 0)
        return out;
    out.reserve(rowCount());
    forEachRow({f}, [&out](int, const QVector<QVariant> &values) {
        out << values[0];
        return true;
    });
    // Keeps one value per row even when the read stopped early.
    out.resize(rowCount()); // a failed read leaves the rest empty
    return out;
}

bool RecordSet::forEachRow(const QList<int> &fields, const RowVisitor &visit, QString *error) const
{
    for (int f : fields) {
        if (f < 0 || f >= m_fields.size()) {
            if (error)
                *error = QStringLiteral("字段不存在：%1").arg(f);
            return false;
        }
    }
    // Fields are checked first; keyed and numbered sets stream from the database instead of
    // loading pages.
    if (m_mode == Mode::Keyed)
        return forEachKeyed(fields, visit, error);
    if (m_mode == Mode::Numbered)
        return forEachNumbered(fields, visit, error);
    QVector<QVariant> values(fields.size());
    for (int i = 0; i < rowCount(); ++i) {
        // Held rows are visited in memory, edits included.
        const Row *r = m_store->row(i);
        for (int j = 0; j < fields.size(); ++j)
            values[j] = r->values.value(fields[j]);
        if (!visit(i, values))
            break;
    }
    return true;
}

bool RecordSet::forEachNumbered(const QList<int> &fields, const RowVisitor &visit,
                                QString *error) const
{
    bool ok = false;
    const QString sql = numberedStatement(&ok);
    QSqlQuery q = m_db.query(sql, m_params);
    if (!ok || !q.isActive()) {
        if (error)
            *error = ok ? m_db.lastError() : QStringLiteral("排序字段不存在");
        return false;
    }
    QVector<QVariant> values(fields.size());
    // Field indexes address the statement's columns directly, and the loop stops at rowCount even
    // if the statement now yields more rows.
    for (int i = 0; i < rowCount() && q.next(); ++i) {
        for (int j = 0; j < fields.size(); ++j)
            values[j] = q.value(fields[j]);
        if (!visit(i, values))
            break;
    }
    return true;
}

bool RecordSet::forEachKeyed(const QList<int> &fields, const RowVisitor &visit,
                             QString *error) const
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (rowCount() == 0)
        return true;
    bool ok = false;
    const QString order = keyOrder(&ok);
    if (!ok)
        return failed(QStringLiteral("排序字段不存在"));
    // The key comes first, then the fields asked for, so stream column j + 1 is field j.
    QString sql = QStringLiteral("SELECT %1").arg(m_keyField);
    for (int f : fields)
        sql += u',' + m_fields[f];
    sql += QStringLiteral(" FROM ") + m_source;
    if (!m_where.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_where;
    sql += QStringLiteral(" ORDER BY ") + order;
    QSqlQuery q = m_db.query(sql, m_params);
    if (!q.isActive())
        return failed(m_db.lastError());

    // The statement meets the rows in the keys' order unless the table changed since the keys
    // were read (rows added, deleted or moved by a written edit). Rows it gives early wait in
    // `ahead`; a key it does not give within a short look-ahead is read on its own.
    constexpr int kLookAhead = 2 * kPageSize;
    const bool integers = m_paged->kind() == KeyedRows::Keys::Integer;
    // Integer keys pass through toLongLong so one key compares equal whatever type the driver
    // gives it.
    auto keyText = [integers](const QVariant &k) {
        return integers ? QString::number(k.toLongLong()) : k.toString();
    };
    QVector<QVariant> values(fields.size());
    QHash<QString, QVector<QVariant>> ahead;
    bool more = q.next();
    QString streamKey = more ? keyText(q.value(0)) : QString();
    auto readStream = [&](QVector<QVariant> &into) {
        for (int j = 0; j < fields.size(); ++j)
            into[j] = q.value(j + 1);
        more = q.next();
        streamKey = more ? keyText(q.value(0)) : QString();
    };
    for (int i = 0; i < rowCount(); ++i) {
        const QVariant stored = m_paged->keyAt(i);
        const Row *held = m_paged->heldRow(i);
        const bool edited = held && held->isPending();
        bool found = !stored.isValid(); // appended here, not in the table yet
        const QString key = found ? QString() : keyText(stored);
        // The usual case: the stream is on this row's key.
        if (!found && more && streamKey == key) {
            readStream(values);
            found = true;
        }
        if (!found) {
            // A row the stream gave early is taken from the waiting list.
            auto it = ahead.find(key);
            if (it != ahead.end()) {
                values.swap(*it);
                ahead.erase(it);
                found = true;
            }
        }
        // Otherwise up to 200 rows are read ahead, each that does not match waiting in ahead under
        // its key.
        for (int n = 0; !found && more && n < kLookAhead; ++n) {
            if (streamKey == key) {
                readStream(values);
                found = true;
            } else {
                QVector<QVariant> early(fields.size());
                const QString k = streamKey;
                readStream(early);
                ahead.insert(k, std::move(early));
            }
        }
        // Pending edits win over the stream; a key the stream did not give falls back to rowAt.
        const Row *r = edited ? held : (found ? nullptr : rowAt(i));
        if (r) {
            for (int j = 0; j < fields.size(); ++j)
                values[j] = r->values.value(fields[j]);
        } else if (!found) {
            values.fill(QVariant()); // another workstation deleted it
        }
        if (!visit(i, values))
            break;
    }
    return true;
}

bool RecordSet::sortInMemory(const QList<SortKey> &keys)
{
    QVector<int> fields;
    for (const SortKey &k : keys) {
        const int f = fieldIndex(k.field);
        if (f < 0)
            return fail(QStringLiteral("排序字段不存在：%1").arg(k.field));
        fields << f;
    }
    // The current row is remembered by pointer and found again after sorting.
    const Row *current = rowAt(m_current);
    beginReset();
    QVector<RowPtr> &rows = m_held->rows();
    // stable_sort keeps rows that compare equal in their earlier order.
    std::stable_sort(rows.begin(), rows.end(), [&](const RowPtr &a, const RowPtr &b) {
        for (int i = 0; i < fields.size(); ++i) {
            const int c = compareValues(a->values[fields[i]], b->values[fields[i]]);
            // The first key that tells two rows apart decides; descending reverses its comparison.
            if (c != 0)
                return keys[i].descending ? c > 0 : c < 0;
        }
        return false;
    });
    // -1 when the current row is no longer in the set.
    m_current = -1;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].get() == current)
            m_current = i;
    endReset();
    return true;
}

bool RecordSet::sortNumbered(const QList<SortKey> &keys)
{
    bool ok = false;
    // Only checks the fields; the clause is built again at each read.
    orderClause(keys, &ok);
    if (!ok)
        return fail(QStringLiteral("排序字段不存在"));
    beginReset();
    m_sort = keys;
    const int n = m_paged->count();
    // Held pages were read in the old order and are dropped; the cursor goes back to the first
    // row.
    m_paged->clear();
    m_paged->setRowNumbers(n);
    m_current = n > 0 ? 0 : -1;
    endReset();
    return true;
}

bool RecordSet::sort(const QList<SortKey> &keys)
{
    if (!m_open)
        return false;
    // The current row is written first; a failed write stops the sort.
    if (!leaveRow(m_current))
        return false;
    if (m_mode != Mode::Keyed) {
        // Set before the rows are reset, so that views asking for the order see the new one.
        const QList<SortKey> old = m_sort;
        m_sort = keys;
        if (m_mode == Mode::Held ? !sortInMemory(keys) : !sortNumbered(keys)) {
            m_sort = old;
            return false;
        }
        emit currentRowChanged(m_current);
        return true;
    }
    // The current row is found again by key after the keys are read in the new order; an appended
    // row not yet written has no key, so the cursor falls to the first row.
    const QVariant currentKey = m_paged->keyAt(m_current);
    const QList<SortKey> old = m_sort;
    m_sort = keys;
    beginReset();
    const bool ok = readKeys();
    if (!ok)
        m_sort = old;
    if (ok)
        m_current = m_paged->indexOfKey(currentKey);
    // An empty set keeps -1.
    if (m_current < 0 && rowCount() > 0)
        m_current = 0;
    endReset();
    emit currentRowChanged(m_current);
    return ok;
}

RecordSetModel *RecordSet::model()
{
    // Made once, on first request; until then the set sends no model notifications.
    if (!m_model)
        m_model = new RecordSetModel(this);
    return m_model;
}

void RecordSet::setCaption(const QString &field, const QString &caption)
{
    // Captions are kept by field index; unknown names are ignored.
    const int f = fieldIndex(field);
    if (f >= 0)
        m_captions.insert(f, caption);
}

QString RecordSet::caption(int field) const
{
    // A field without a caption shows its name.
    return m_captions.value(field, m_fields.value(field));
}
