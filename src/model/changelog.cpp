/*
 * Gathers history entries in memory while a unit of work runs and writes them to T_ChangeLog in
 * multi-row INSERTs. It also builds the statements that read a record's history, and it clears old
 * entries. added, changed, changing and deleting append entries that share one time from when(),
 * plus the operator and host name read at construction. Values become text by their schema kind,
 * so equal stored values compare and show alike.
 */
#include "changelog.h"

#include "clock.h"
#include "database.h"
#include "schema.h"
#include "serverrights.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace {

// The column order of every INSERT; bindBatch binds ten values per entry in exactly this order.
const QStringList kColumns = {u"LogTime"_s,   u"Operator"_s,  u"Workstation"_s, u"TableName"_s,
                              u"RecordKey"_s, u"ParentKey"_s, u"Action"_s,      u"FieldName"_s,
                              u"OldValue"_s,  u"NewValue"_s};

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

QString insertStatement(int rows)
{
    // One row's group of ten marks; for 2 rows, VALUES gets two groups and twenty parameters.
    const QString one =
        QStringLiteral("(") + QStringList(kColumns.size(), QStringLiteral("?")).join(u',') + u')';
    return QStringLiteral("INSERT INTO T_ChangeLog (%1) VALUES %2")
        .arg(kColumns.join(u','), QStringList(rows, one).join(u','));
}

QString dateTimeText(const QDateTime &t)
{
    // A value at exactly 00:00:00 prints as the date alone; any other time includes seconds.
    return t.time() == QTime(0, 0) ? t.toString(QStringLiteral("yyyy-MM-dd"))
                                   : t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime asDateTime(const QVariant &v)
{
    // Tries a native date-time, then a date taken at midnight, then text in ISO with milliseconds,
    // then "yyyy-MM-dd HH:mm:ss", then an ISO date; text matching none gives an invalid result.
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QString s = v.toString();
    QDateTime t = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!t.isValid())
        t = QDateTime(QDate::fromString(s, Qt::ISODate), QTime(0, 0));
    return t;
}

// The column as the schema spells it (PostgreSQL reports names in lower case).
QString spelled(const QString &table, const QString &field)
{
    // A column the schema does not know keeps the caller's spelling.
    const QString own = Schema::column(table, field);
    return own.isEmpty() ? field : own;
}

// Never copied into the history.
bool isSecret(const QString &table, const QString &column)
{
    return table.compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0 &&
           column.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0;
}

// The host name as the history shows the workstation, at most as wide as its column.
QString workstation()
{
    // Read once per process and cut to 100 characters.
    static const QString name = QSysInfo::machineHostName().left(100);
    return name;
}

} // namespace

// Operator and workstation are fixed here, so every entry this object writes carries the same
// ones.
ChangeLog::ChangeLog(Database &db)
    : m_db(db), m_operator(db.operatorName()), m_workstation(workstation())
{
}

const QDateTime &ChangeLog::when()
{
    // Set at the first entry and reused, so all entries of one unit share one LogTime.
    if (!m_when.isValid())
        m_when = Clock::now();
    return m_when;
}

bool ChangeLog::records(const Database &db, const QString &table)
{
    // Nothing is recorded when the connection keeps no history or the name is empty; the listed
    // tables are compared case-insensitively.
    if (!db.keepsHistory() || table.isEmpty())
        return false;
    for (const char *own : {"T_ChangeLog", "T_FieldShow", "T_Import", "SchemaVersion"})
        if (table.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QString ChangeLog::parentColumn(const QString &table)
{
    if (table.compare(QLatin1String("T_SaleDetail"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("BillCode");
    return {};
}

QString ChangeLog::childTable(const QString &table)
{
    if (table.compare(QLatin1String("T_sale"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("T_SaleDetail");
    return {};
}

QString ChangeLog::text(const QString &table, const QString &field, const QVariant &value)
{
    // Null gives empty text, which changed() compares like any other value and deleting() skips.
    if (!value.isValid() || value.isNull())
        return {};
    const ColumnDef *c = Schema::columnDef(table, field);
    const ColumnKind kind = c ? c->kind : ColumnKind::Text;
    bool ok = false;
    switch (kind) {
    case ColumnKind::Money:
    case ColumnKind::Float: {
        const double d = value.toDouble(&ok);
        // Fifteen significant digits without trailing zeros: 12.50 gives "12.5", 3.0 gives "3".
        if (ok)
            return QString::number(d, 'g', 15);
        break;
    }
    case ColumnKind::Int:
    case ColumnKind::Bit:
    case ColumnKind::Identity: {
        const qlonglong n = value.toLongLong(&ok);
        if (ok)
            return QString::number(n);
        break;
    }
    case ColumnKind::DateTime: {
        const QDateTime t = asDateTime(value);
        if (t.isValid())
            return dateTimeText(t);
        break;
    }
    default:
        break;
    }
    // Unknown kinds, and values that fail to convert for their kind, fall back to plain toString.
    return value.toString();
}

void ChangeLog::added(const QString &table, const QVariant &key, const QVariant &parent)
{
    if (!records(m_db, table))
        return;
    m_entries.push_back(
        {when(), table, key.toString().left(100), parent.toString().left(100), kAdded, {}, {}, {}});
}

void ChangeLog::changed(const QString &table, const QVariant &key, const QVariant &parent,
                        const QString &field, const QVariant &before, const QVariant &after)
{
    // Compared as text, so 1 and 1.0 in a Money column both read "1" and add no entry.
    if (Schema::isTracking(field) || isSecret(table, field) || !records(m_db, table))
        return;
    QString was = text(table, field, before);
    QString now = text(table, field, after);
    if (was == now)
        return;
    m_entries.push_back({when(), table, key.toString().left(100), parent.toString().left(100),
                         kChanged, spelled(table, field), std::move(was), std::move(now)});
}

bool ChangeLog::changing(const QString &table, const QString &keyField, const QVariant &key,
                         const QStringList &columns, const QVariantList &values, QString *error)
{
    if (!records(m_db, table))
        return true;
    // The parent column is read last, so its value sits at index columns.size().
    const QString parentField = parentColumn(table);
    QStringList read = columns;
    if (!parentField.isEmpty())
        read << parentField;
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(read.join(u','), table, keyField),
        {key});
    if (!q.isActive())
        return fail(error, m_db.lastError());
    // A missing row adds no entries and is not an error.
    if (!q.next())
        return true; // the update finds no row either and says so
    const QVariant parent = parentField.isEmpty() ? QVariant() : q.value(columns.size());
    for (int i = 0; i < columns.size(); ++i)
        changed(table, key, parent, columns[i], q.value(i), values.value(i));
    return true;
}

bool ChangeLog::deleting(const QString &table, const QString &keyField, const QString &where,
                         const QVariantList &params, QString *error)
{
    if (!records(m_db, table))
        return true;
    // The schema's columns, not "*": an operator may not read every column (passwords).
    QStringList columns;
    // The schema's columns minus the secret ones; a table the schema does not know falls back to
    // "*".
    if (const TableDef *t = Schema::table(table))
        for (const ColumnDef &c : t->columns)
            if (!isSecret(table, QLatin1String(c.name)))
                columns << QLatin1String(c.name);
    if (columns.isEmpty())
        columns << QStringLiteral("*");
    QSqlQuery q = m_db.query(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns.join(u','), table, where), params);
    if (!q.isActive())
        return fail(error, m_db.lastError());
    const QSqlRecord r = q.record();
    const int k = r.indexOf(keyField);
    const QString parentField = parentColumn(table);
    // p stays -1 for tables without a parent column, or when that column is absent from the
    // result, leaving parent empty.
    const int p = parentField.isEmpty() ? -1 : r.indexOf(parentField);
    const QDateTime &when = this->when();
    while (q.next()) {
        const QString key = q.value(k).toString().left(100);
        const QString parent = p >= 0 ? q.value(p).toString().left(100) : QString();
        const int before = m_entries.size();
        for (int i = 0; i < r.count(); ++i) {
            const QString field = spelled(table, r.fieldName(i));
            QString value = text(table, field, q.value(i));
            // Null values and tracking columns give no entry; a row where every field is skipped
            // still gets the bare entry below.
            if (value.isEmpty() || Schema::isTracking(field))
                continue;
            m_entries.push_back({when, table, key, parent, kDeleted, field, std::move(value), {}});
        }
        if (m_entries.size() == before) // a record without any value is still one deletion
            m_entries.push_back({when, table, key, parent, kDeleted, {}, {}, {}});
    }
    return true;
}

bool ChangeLog::bindBatch(QSqlQuery &q, int first, int count) const
{
    int at = 0;
    for (int i = first; i < first + count; ++i) {
        const Entry &e = m_entries[i];
        q.bindValue(at++, e.when);
        q.bindValue(at++, m_operator);
        q.bindValue(at++, m_workstation);
        q.bindValue(at++, e.table);
        q.bindValue(at++, e.key);
        // An empty parent is bound as a null string, so ParentKey is NULL rather than empty text.
        q.bindValue(at++, e.parent.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : e.parent);
        q.bindValue(at++, e.action);
        q.bindValue(at++, e.field);
        q.bindValue(at++, e.before);
        q.bindValue(at++, e.after);
    }
    return true;
}

bool ChangeLog::write(QString *error)
{
    const int total = m_entries.size();
    if (total == 0)
        return true;
    QSqlQuery q(m_db.handle());
    int prepared = 0;
    // For 95 entries, batches run 40, 40, 15; the statement is prepared for the first 40, reused
    // for the second, and prepared again only for the 15.
    for (int first = 0; first < total; first += kBatch) {
        const int count = std::min(kBatch, total - first);
        if (count != prepared) {
            if (!q.prepare(insertStatement(count)))
                return fail(error, q.lastError().text());
            prepared = count;
        }
        bindBatch(q, first, count);
        // Checked before each batch; false stops the write with the database's reason.
        if (!m_db.passSeam())
            return fail(error, m_db.lastError());
        if (!q.exec())
            return fail(error, QStringLiteral("写入修改记录失败：") + q.lastError().text());
    }
    // Reached only after every batch ran; a failed write returns earlier and keeps all entries.
    m_entries.clear();
    return true;
}

QString ChangeLog::addedRowStatement(const Database &db, const QString &table,
                                     const QString &keyField, const QString &note)
{
    // The key comes from the connection's last insert, computed in SQL as text: the current value
    // of the identity column's sequence on PostgreSQL, last_insert_rowid on SQLite.
    const QString key = db.isPostgres()
                            ? QStringLiteral("currval(pg_get_serial_sequence('%1', '%2'))::text")
                                  .arg(table.toLower(), keyField.toLower())
                            : QStringLiteral("CAST(last_insert_rowid() AS TEXT)");
    // Only the note has its single quotes doubled ("it's" becomes "it''s"); the table name is
    // embedded as given.
    return QStringLiteral("INSERT INTO T_ChangeLog (LogTime, Operator, Workstation, TableName, "
                          "RecordKey, Action, FieldName, OldValue, NewValue) VALUES (?, ?, ?, "
                          "'%1', %2, '%3', '', '', '%4')")
        .arg(table, key, kAdded, QString(note).replace(u'\'', QStringLiteral("''")));
}

QVariantList ChangeLog::addedRowValues() const
{
    // Fills the three leading marks of addedRowStatement in order; the time is read now, not from
    // the unit's shared when().
    return {Clock::now(), m_operator, m_workstation};
}

QString ChangeLog::historyStatement()
{
    // Tables by what the operator calls them, fields by their column captions where the
    // table's grid has one.
    static const std::pair<const char *, const char *> tables[] = {
        {"Custom", "客户:Custom"},
        {"Contact", "收件单位:Contact"},
        {"T_Schedule", "联系活动:Schedule"},
        {"T_bj", "报价:Bj"},
        {"T_sale", "单据:Bill"},
        {"T_SaleDetail", "货物明细:BillDetail"},
        {"admin", "操作员:"},
        {"T_UserAuthority", "操作员权限:"},
        {"T_PartAuthority", "角色权限:"},
        {"Dict_Country", "国家:Goods"},
        {"Dict_yh", "银行:yh"},
        {"t_yg", "员工:"}};
    // The first CASE maps a table to its display caption, and unlisted tables show their own name.
    // The second maps it to its grid name for the T_FieldShow lookup. Unlisted tables give NULL
    // there, so the stored field name shows.
    QString caption = QStringLiteral("CASE l.TableName");
    QString grid = QStringLiteral("CASE l.TableName");
    for (const auto &[table, names] : tables) {
        // Each entry is "caption:grid"; an empty grid part makes the lookup match only T_FieldShow
        // rows whose TableName is empty.
        const QStringList parts = QString::fromUtf8(names).split(u':');
        caption += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(table), parts[0]);
        grid += QStringLiteral(" WHEN '%1' THEN '%2'").arg(QLatin1String(table), parts[1]);
    }
    caption += QStringLiteral(" ELSE l.TableName END");
    grid += QStringLiteral(" END");
    // MIN picks one caption when several rows name the field, and coalesce keeps the stored name
    // when none does. LogID orders entries that share a time.
    return QStringLiteral(
               "SELECT l.LogTime, l.Operator, l.Workstation, %1 AS TableName, l.RecordKey, "
               "l.Action, coalesce((SELECT MIN(f.Name) FROM T_FieldShow f WHERE f.TableName = "
               "%2 AND lower(f.Field) = lower(l.FieldName)), l.FieldName) AS FieldName, "
               "l.OldValue, l.NewValue FROM T_ChangeLog l WHERE (l.TableName = ? AND "
               "l.RecordKey = ?) OR (l.TableName = ? AND l.ParentKey = ?) "
               "ORDER BY l.LogTime DESC, l.LogID DESC")
        .arg(caption, grid);
}

QVariantList ChangeLog::historyParameters(const QString &table, const QVariant &key)
{
    // Tables without children pass "-", so the second condition matches only entries stored under
    // the table name "-".
    const QString child = childTable(table);
    // A bill's lines name it by its code, which is the bill's key in its history too.
    return {table, key.toString(), child.isEmpty() ? QStringLiteral("-") : child, key.toString()};
}

bool ChangeLog::clearBefore(Database &db, const QDate &day, int *removed, QString *error)
{
    // Only entries before midnight at the start of `day` go; entries of that day itself stay.
    const QDateTime limit(day, QTime(0, 0));
    // The server function k7_clear_history does the deletion and returns the count; an invalid
    // result counts as failure.
    if (db.isPostgres() && ServerRights::isInstalled(db)) {
        const QVariant n = db.value(QStringLiteral("SELECT k7_clear_history(?)"), {limit});
        if (!n.isValid())
            return fail(error, db.lastError());
        *removed = n.toInt();
        return true;
    }
    // A plain DELETE, counted by numRowsAffected, which Qt reports as -1 when the driver cannot
    // tell.
    QSqlQuery q = db.query(QStringLiteral("DELETE FROM T_ChangeLog WHERE LogTime < ?"), {limit});
    if (!q.isActive())
        return fail(error, db.lastError());
    *removed = q.numRowsAffected();
    return true;
}
