#include "recordset.h"

#include "chinesecollation.h"

#include "database.h"
#include "recordsetmodel.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

namespace {
constexpr int kPageSize = 100;
constexpr int kCacheLimit = 4000;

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
} // namespace

RecordSet::RecordSet(Database &db, QObject *parent) : QObject(parent), m_db(db) {}

RecordSet::~RecordSet() = default;

bool RecordSet::fail(const QString &error)
{
    m_lastError = error;
    return false;
}

void RecordSet::beginReset()
{
    emit aboutToReset();
    if (m_model)
        m_model->beginResetFromSet();
}

void RecordSet::endReset()
{
    if (m_model)
        m_model->endResetFromSet();
    emit wasReset();
}

void RecordSet::readFields(const QSqlRecord &record)
{
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    if (names != m_fields)
        m_captions.clear();
    m_fields.clear();
    m_types.clear();
    m_fieldByLower.clear();
    QHash<QString, QHash<QString, QString>> declared; // SQLite: table -> column -> type
    for (int i = 0; i < record.count(); ++i) {
        m_fields << record.fieldName(i);
        QMetaType type = record.field(i).metaType();
        // The SQLite driver reports DATETIME columns as text; their declared type says more.
        if (!m_db.isPostgres() && type.id() == QMetaType::QString) {
            const QString table =
                record.field(i).tableName().isEmpty() ? m_table : record.field(i).tableName();
            if (!table.isEmpty() && !declared.contains(table)) {
                auto &cols = declared[table];
                for (const QVariantList &r : m_db.rows(
                         QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table}))
                    cols.insert(r.value(0).toString().toLower(), r.value(1).toString().toUpper());
            }
            if (declared.value(table).value(record.fieldName(i).toLower()) ==
                QLatin1String("DATETIME"))
                type = QMetaType(QMetaType::QDateTime);
        }
        m_types << type;
        m_fieldByLower.insert(record.fieldName(i).toLower(), i);
    }
}

RecordSet::RowPtr RecordSet::rowFromQuery(const QSqlQuery &q) const
{
    auto row = std::make_shared<Row>();
    const int n = m_fields.size();
    row->values.resize(n);
    row->dirty.resize(n);
    for (int i = 0; i < n; ++i)
        row->values[i] = q.value(i);
    const int k = fieldIndex(m_keyField);
    if (k >= 0)
        row->key = row->values[k];
    return row;
}

bool RecordSet::open(const QString &sql, const QVariantList &params)
{
    beginReset();
    dropAll();
    m_keyed = false;
    m_sql = sql;
    m_params = params;
    m_sort.clear();
    QSqlQuery q = m_db.query(sql, params);
    const bool ok = q.isActive();
    if (ok) {
        readFields(q.record());
        while (q.next())
            m_rows << rowFromQuery(q);
        m_open = true;
        m_current = m_rows.isEmpty() ? -1 : 0;
    }
    endReset();
    emit currentRowChanged(m_current);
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
    return order.isEmpty() ? m_keyField : order + QStringLiteral(", ") + m_keyField;
}

bool RecordSet::readKeys()
{
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(m_keyField, m_table);
    if (!m_where.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_where;
    bool ok = false;
    const QString order = keyOrder(&ok);
    if (!ok)
        return fail(QStringLiteral("排序字段不存在"));
    sql += QStringLiteral(" ORDER BY ") + order;
    QSqlQuery q = m_db.query(sql, m_params);
    if (!q.isActive())
        return fail(m_db.lastError());
    QVector<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    m_keys.swap(keys);
    return true;
}

bool RecordSet::openKeyed(const QString &table, const QString &keyField, const QString &where,
                          const QVariantList &params, const QString &orderBy)
{
    beginReset();
    dropAll();
    m_keyed = true;
    m_table = table;
    m_keyField = keyField;
    m_where = where;
    m_params = params;
    m_orderBy = orderBy;
    m_sort.clear();
    bool ok = false;
    QSqlQuery q = m_db.query(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
    if (q.isActive()) {
        readFields(q.record());
        ok = fieldIndex(keyField) >= 0 ? readKeys() : fail(QStringLiteral("缺少键字段"));
    } else {
        fail(m_db.lastError());
    }
    m_open = ok;
    if (ok)
        m_current = m_keys.isEmpty() ? -1 : 0;
    endReset();
    emit currentRowChanged(m_current);
    return ok;
}

bool RecordSet::reopen()
{
    const QList<SortKey> sort = m_sort;
    const bool ok = m_keyed ? openKeyed(m_table, m_keyField, m_where, m_params, m_orderBy)
                            : open(m_sql, m_params);
    if (ok && !sort.isEmpty())
        this->sort(sort);
    return ok;
}

void RecordSet::dropAll()
{
    m_open = false;
    m_rows.clear();
    m_keys.clear();
    m_cache.clear();
    m_cacheOrder.clear();
    m_deletedKeys.clear();
    m_current = -1;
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
    if (k >= 0)
        for (const RowPtr &r : std::as_const(m_rows))
            r->key = r->values[k];
}

int RecordSet::rowCount() const
{
    return m_keyed ? m_keys.size() : m_rows.size();
}

int RecordSet::fieldIndex(const QString &name) const
{
    return m_fieldByLower.value(name.toLower(), -1);
}

QMetaType RecordSet::fieldType(int field) const
{
    return m_types.value(field);
}

void RecordSet::evict() const
{
    while (m_cache.size() > kCacheLimit && !m_cacheOrder.isEmpty()) {
        const qint64 key = m_cacheOrder.takeFirst();
        auto it = m_cache.find(key);
        if (it != m_cache.end() && (*it)->status == RowStatus::Unchanged && !(*it)->isDirty())
            m_cache.erase(it);
        else if (it != m_cache.end())
            m_cacheOrder << key;
        if (m_cacheOrder.size() > 4 * kCacheLimit)
            break;
    }
}

void RecordSet::loadPage(int row) const
{
    const int first = (row / kPageSize) * kPageSize;
    const int last = std::min<int>(first + kPageSize, m_keys.size());
    QVariantList params;
    QStringList marks;
    for (int i = first; i < last; ++i) {
        if (m_keys[i] < 0 || m_cache.contains(m_keys[i]))
            continue;
        params << m_keys[i];
        marks << QStringLiteral("?");
    }
    if (params.isEmpty())
        return;
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
                            .arg(m_table, m_keyField, marks.join(u','));
    QSqlQuery q = m_db.query(sql, params);
    while (q.isActive() && q.next()) {
        RowPtr r = rowFromQuery(q);
        const qint64 key = r->key.toLongLong();
        m_cache.insert(key, r);
        m_cacheOrder << key;
    }
    evict();
}

RecordSet::Row *RecordSet::rowAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return nullptr;
    if (!m_keyed)
        return m_rows[row].get();
    auto it = m_cache.constFind(m_keys[row]);
    if (it == m_cache.constEnd()) {
        loadPage(row);
        it = m_cache.constFind(m_keys[row]);
        if (it == m_cache.constEnd())
            return nullptr; // deleted by another workstation meanwhile
    }
    return it->get();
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

bool RecordSet::setValue(int row, int field, const QVariant &value)
{
    Row *r = rowAt(row);
    if (!r || field < 0 || field >= m_fields.size())
        return false;
    if (r->values[field] == value && r->values[field].isNull() == value.isNull())
        return true;
    r->values[field] = value;
    r->dirty[field] = true;
    if (r->status == RowStatus::Unchanged)
        r->status = RowStatus::Modified;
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
    if (m_cached || r->status == RowStatus::Unchanged)
        return true;
    return writeRow(*r);
}

bool RecordSet::setCurrentRow(int row)
{
    if (row < -1 || row >= rowCount())
        return false;
    if (row == m_current)
        return true;
    const int old = m_current;
    const int before = rowCount();
    if (!leaveRow(old))
        return false;
    if (rowCount() < before && row > old)
        --row; // the abandoned row was removed before the target
    m_current = std::min(row, rowCount() - 1);
    m_state = State::Browse;
    emit currentRowChanged(m_current);
    return true;
}

bool RecordSet::next()
{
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
        if (noCase ? v.toString().compare(value.toString(), Qt::CaseInsensitive) == 0 : v == value)
            return i;
    }
    return -1;
}

int RecordSet::append()
{
    if (!leaveRow(m_current))
        return -1;
    auto r = std::make_shared<Row>();
    r->values.resize(m_fields.size());
    r->dirty.resize(m_fields.size());
    r->status = RowStatus::Inserted;
    const int at = rowCount();
    if (m_model)
        m_model->beginInsertFromSet(at);
    if (m_keyed) {
        const qint64 temp = m_nextTempKey--;
        m_keys << temp;
        m_cache.insert(temp, r);
    } else {
        m_rows << r;
    }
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
    if (r->status == RowStatus::Inserted) {
        dropRow(m_current);
    } else if (r->status == RowStatus::Modified && !m_cached) {
        // Read the stored row again.
        const int row = m_current;
        if (m_keyed) {
            m_cache.remove(m_keys[row]);
        } else if (!r->key.isNull()) {
            QSqlQuery q = m_db.query(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(m_table, m_keyField), {r->key});
            if (q.isActive() && q.next())
                m_rows[row] = rowFromQuery(q);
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
    if (m_keyed) {
        m_cache.remove(m_keys[row]);
        m_keys.removeAt(row);
    } else {
        m_rows.removeAt(row);
    }
    if (m_model)
        m_model->endRemoveFromSet();
    emit rowsRemoved(row, row);
    if (m_current >= rowCount())
        m_current = rowCount() - 1;
    emit currentRowChanged(m_current);
}

bool RecordSet::remove(int row)
{
    Row *r = rowAt(row);
    if (!r)
        return false;
    if (r->status != RowStatus::Inserted) {
        if (m_cached)
            m_deletedKeys << r->key;
        else if (!deleteByKey(r->key))
            return false;
    }
    m_state = State::Browse;
    dropRow(row);
    return true;
}

bool RecordSet::deleteByKey(const QVariant &key)
{
    if (m_table.isEmpty() || key.isNull())
        return fail(QStringLiteral("记录没有可用的键，无法删除"));
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, m_keyField);
    return m_db.exec(sql, {key}) || fail(m_db.lastError());
}

bool RecordSet::writeRow(Row &row)
{
    if (m_table.isEmpty())
        return fail(QStringLiteral("该记录集不可修改"));
    const bool inserted = row.status == RowStatus::Inserted;
    const bool ok = inserted ? insertRow(row) : updateRow(row);
    if (ok) {
        if (inserted)
            rekey(&row);
        row.status = RowStatus::Unchanged;
        row.dirty.fill(false);
    }
    return ok;
}

bool RecordSet::insertRow(Row &row)
{
    const int k = fieldIndex(m_keyField);
    QStringList cols, marks;
    QVariantList params;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (row.values[i].isNull() || (i == k && m_keyed))
            continue;
        cols << m_fields[i];
        marks << QStringLiteral("?");
        params << toStorage(row.values[i]);
    }
    QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                                 : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                       .arg(m_table, cols.join(u','), marks.join(u','));
    const bool pg = m_db.isPostgres();
    const bool needKey = k >= 0 && row.values[k].isNull();
    if (pg && needKey)
        sql += QStringLiteral(" RETURNING ") + m_keyField;
    QSqlQuery q = m_db.query(sql, params);
    if (!q.isActive())
        return fail(m_db.lastError());
    if (needKey) {
        const QVariant newKey = pg ? (q.next() ? q.value(0) : QVariant()) : q.lastInsertId();
        row.values[k] = newKey;
    }
    if (k >= 0)
        row.key = row.values[k];
    return true;
}

// A keyed set files an inserted row under its temporary key until the database numbers it.
void RecordSet::rekey(Row *row)
{
    if (!m_keyed)
        return;
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->get() != row)
            continue;
        const qint64 temp = it.key();
        const qint64 real = row->key.toLongLong();
        RowPtr keep = *it;
        m_cache.erase(it);
        m_cache.insert(real, keep);
        const int pos = m_keys.indexOf(temp);
        if (pos >= 0)
            m_keys[pos] = real;
        return;
    }
}

bool RecordSet::updateRow(Row &row)
{
    if (row.key.isNull())
        return fail(QStringLiteral("记录没有可用的键，无法保存"));
    QStringList sets;
    QVariantList params;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!row.dirty[i])
            continue;
        sets << m_fields[i] + QStringLiteral(" = ?");
        params << toStorage(row.values[i]);
    }
    if (sets.isEmpty())
        return true;
    params << row.key;
    const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                            .arg(m_table, sets.join(QStringLiteral(", ")), m_keyField);
    if (!m_db.exec(sql, params))
        return fail(m_db.lastError());
    const int k = fieldIndex(m_keyField);
    if (k >= 0)
        row.key = row.values[k];
    return true;
}

bool RecordSet::hasPendingUpdates() const
{
    if (!m_deletedKeys.isEmpty())
        return true;
    for (int i = 0; i < rowCount(); ++i) {
        const Row *r = m_keyed ? m_cache.value(m_keys[i]).get() : m_rows[i].get();
        if (r && r->status != RowStatus::Unchanged)
            return true;
    }
    return false;
}

bool RecordSet::applyUpdates()
{
    Transaction tx(m_db);
    if (!tx.ok())
        return fail(m_db.lastError());
    for (const QVariant &key : std::as_const(m_deletedKeys))
        if (!deleteByKey(key))
            return false;
    // Work on copies so a failure leaves every pending change as it was.
    QVector<std::pair<Row *, Row>> done;
    for (int i = 0; i < rowCount(); ++i) {
        Row *r = m_keyed ? m_cache.value(m_keys[i]).get() : m_rows[i].get();
        if (!r || r->status == RowStatus::Unchanged)
            continue;
        Row copy = *r;
        const bool ok = copy.status == RowStatus::Inserted ? insertRow(copy) : updateRow(copy);
        if (!ok)
            return false;
        done.push_back({r, copy});
    }
    if (!tx.commit())
        return fail(m_db.lastError());
    for (auto &[target, copy] : done) {
        const bool inserted = target->status == RowStatus::Inserted;
        *target = copy;
        if (inserted)
            rekey(target);
        target->status = RowStatus::Unchanged;
        target->dirty.fill(false);
    }
    m_deletedKeys.clear();
    m_state = State::Browse;
    return true;
}

void RecordSet::cancelUpdates()
{
    reopen();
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
    out.resize(rowCount()); // a failed read leaves the rest empty
    return out;
}

bool RecordSet::forEachRow(const QList<int> &fields, const RowVisitor &visit, QString *error) const
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QStringList columns;
    for (int f : fields) {
        if (f < 0 || f >= m_fields.size())
            return failed(QStringLiteral("字段不存在：%1").arg(f));
        columns << m_fields[f];
    }
    QVector<QVariant> values(fields.size());
    auto take = [&](const Row &r) {
        for (int j = 0; j < fields.size(); ++j)
            values[j] = r.values.value(fields[j]);
    };
    if (!m_keyed) {
        for (int i = 0; i < m_rows.size(); ++i) {
            take(*m_rows[i]);
            if (!visit(i, values))
                break;
        }
        return true;
    }
    if (m_keys.isEmpty())
        return true;

    bool ok = false;
    const QString order = keyOrder(&ok);
    if (!ok)
        return failed(QStringLiteral("排序字段不存在"));
    QString sql = QStringLiteral("SELECT %1").arg(m_keyField);
    for (const QString &c : std::as_const(columns))
        sql += u',' + c;
    sql += QStringLiteral(" FROM ") + m_table;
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
    QHash<qint64, QVector<QVariant>> ahead;
    bool more = q.next();
    qint64 streamKey = more ? q.value(0).toLongLong() : 0;
    auto readStream = [&](QVector<QVariant> &into) {
        for (int j = 0; j < fields.size(); ++j)
            into[j] = q.value(j + 1);
        more = q.next();
        streamKey = more ? q.value(0).toLongLong() : 0;
    };
    for (int i = 0; i < m_keys.size(); ++i) {
        const qint64 key = m_keys[i];
        const auto cached = m_cache.constFind(key);
        const bool edited = cached != m_cache.constEnd() &&
                            ((*cached)->status != RowStatus::Unchanged || (*cached)->isDirty());
        bool found = key < 0; // appended here, not in the table yet
        if (!found && more && streamKey == key) {
            readStream(values);
            found = true;
        }
        if (!found) {
            auto it = ahead.find(key);
            if (it != ahead.end()) {
                values.swap(*it);
                ahead.erase(it);
                found = true;
            }
        }
        for (int n = 0; !found && more && n < kLookAhead; ++n) {
            if (streamKey == key) {
                readStream(values);
                found = true;
            } else {
                QVector<QVariant> early(fields.size());
                const qint64 k = streamKey;
                readStream(early);
                ahead.insert(k, std::move(early));
            }
        }
        if (edited) {
            take(**cached);
        } else if (!found) {
            const Row *r = rowAt(i); // null when another workstation deleted it
            if (r)
                take(*r);
            else
                values.fill(QVariant());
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
    const Row *current = rowAt(m_current);
    beginReset();
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const RowPtr &a, const RowPtr &b) {
        for (int i = 0; i < fields.size(); ++i) {
            const int c = compareValues(a->values[fields[i]], b->values[fields[i]]);
            if (c != 0)
                return keys[i].descending ? c > 0 : c < 0;
        }
        return false;
    });
    m_current = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].get() == current)
            m_current = i;
    endReset();
    return true;
}

bool RecordSet::sort(const QList<SortKey> &keys)
{
    if (!m_open)
        return false;
    if (!leaveRow(m_current))
        return false;
    if (!m_keyed) {
        if (!sortInMemory(keys))
            return false;
        m_sort = keys;
        emit currentRowChanged(m_current);
        return true;
    }
    const qint64 currentKey = m_current >= 0 ? m_keys[m_current] : 0;
    const QList<SortKey> old = m_sort;
    m_sort = keys;
    beginReset();
    const bool ok = readKeys();
    if (!ok)
        m_sort = old;
    m_current = ok ? m_keys.indexOf(currentKey) : m_current;
    if (m_current < 0 && !m_keys.isEmpty())
        m_current = 0;
    endReset();
    emit currentRowChanged(m_current);
    return ok;
}

RecordSetModel *RecordSet::model()
{
    if (!m_model)
        m_model = new RecordSetModel(this);
    return m_model;
}

void RecordSet::setCaption(const QString &field, const QString &caption)
{
    const int f = fieldIndex(field);
    if (f >= 0)
        m_captions.insert(f, caption);
}

QString RecordSet::caption(int field) const
{
    return m_captions.value(field, m_fields.value(field));
}
