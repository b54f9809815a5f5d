/*
 * Collects named data sources for reports, each either a live RecordSet or a copied Table, and
 * answers by name whether a field exists, its current value and all its rows. Names and fields
 * match case-insensitively, and lookups reach only the first entry with a given name.
 * fromDataModule registers the data module's sets under short names after reading the company set
 * again.
 */
#include "reportdata.h"

#include "model/datamodule.h"
#include "model/recordset.h"

void ReportData::add(const QString &name, RecordSet *set)
{
    m_sets.append({name, set, {}});
}

void ReportData::add(const QString &name, const Table &table)
{
    m_sets.append({name, nullptr, table});
}

const ReportData::Entry *ReportData::find(const QString &name) const
{
    // Returns the first match, so a later entry with the same name is listed by names() but never
    // reached by lookups.
    for (const Entry &e : m_sets)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

int ReportData::column(const Table &table, const QString &field)
{
    for (int i = 0; i < table.fields.size(); ++i)
        if (table.fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool ReportData::hasField(const QString &name, const QString &field) const
{
    const Entry *e = find(name);
    if (!e)
        return false;
    return e->set ? e->set->fieldIndex(field) >= 0 : column(e->table, field) >= 0;
}

std::optional<QVariant> ReportData::current(const QString &name, const QString &field) const
{
    if (!hasField(name, field))
        return std::nullopt;
    const Entry *e = find(name);
    // std::nullopt means the field is unknown; an invalid QVariant means it is known but the set
    // has no current row or the table is empty.
    if (e->set)
        return e->set->currentRow() >= 0 ? e->set->value(field) : QVariant();
    if (e->table.rows.isEmpty())
        return QVariant();
    // For a table the first row serves as the current one.
    return e->table.rows.first().value(column(e->table, field));
}

QStringList ReportData::names() const
{
    QStringList out;
    for (const Entry &e : m_sets)
        out << e.name;
    return out;
}

ReportData::FieldNames ReportData::fieldNames() const
{
    FieldNames out;
    for (const Entry &e : m_sets)
        out << qMakePair(e.name, e.set ? e.set->fieldNames() : e.table.fields);
    return out;
}

ReportData::Rows ReportData::rows(const QString &name, const QStringList &fields) const
{
    Rows out;
    out.fields = fields;
    // known[i] tells whether fields[i] exists in the source; slots of unknown fields stay invalid
    // QVariants. Example: fields {"Name", "X"} with no X give known {true, false} and rows of
    // [name, invalid].
    out.known = QList<bool>(fields.size(), false);
    const Entry *e = find(name);
    if (!e)
        return out;
    if (!e->set) {
        for (int i = 0; i < fields.size(); ++i)
            out.known[i] = column(e->table, fields[i]) >= 0;
        for (const QVector<QVariant> &values : e->table.rows) {
            QVector<QVariant> row(fields.size());
            for (int i = 0; i < fields.size(); ++i)
                if (const int c = column(e->table, fields[i]); c >= 0)
                    row[i] = values.value(c);
            out.rows << row;
        }
        return out;
    }
    RecordSet *s = e->set;
    // A closed set yields no rows and marks every field unknown.
    if (!s->isOpen())
        return out;
    QList<int> indexes;
    // The set returns values in the order of indexes, so value i lands in column targets[i].
    // Example: fields {"A", "Zz", "B"} with Zz unknown give targets {0, 2}.
    QList<int> targets; // where each known field goes in a row of `fields`
    for (int i = 0; i < fields.size(); ++i) {
        const int index = s->fieldIndex(fields[i]);
        if (index < 0)
            continue;
        out.known[i] = true;
        indexes << index;
        targets << i;
    }
    const qsizetype width = fields.size();
    s->forEachRow(
        indexes,
        [&](int, const QVector<QVariant> &values) {
            QVector<QVariant> row(width);
            for (int i = 0; i < targets.size(); ++i)
                row[targets[i]] = values.value(i);
            out.rows << row;
            return true;
        },
        &out.error);
    return out;
}

ReportData ReportData::fromDataModule(TFrm_Data &data)
{
    // Nobody edits the company through this set, so reading it again loses nothing.
    RecordSet *company = data.Qry_Custom;
    // The company set is read again only when it is in Browse with no pending updates and the
    // query succeeds, and is then placed on its first row.
    if (company->state() == RecordSet::State::Browse && !company->hasPendingUpdates() &&
        data.OpenSql(company, QStringLiteral("SELECT * FROM Info ORDER BY id")))
        company->first();
    ReportData out;
    out.add(QStringLiteral("C"), data.Qry_Cust);
    out.add(QStringLiteral("Bj"), data.Qry_Daily);
    out.add(QStringLiteral("R"), company);
    out.add(QStringLiteral("B"), data.Qry_BILL);
    out.add(QStringLiteral("S"), data.Qry_billDetail);
    return out;
}
