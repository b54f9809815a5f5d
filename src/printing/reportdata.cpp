#include "reportdata.h"

#include "datamodule.h"
#include "recordset.h"

void ReportData::add(const QString &name, RecordSet *set)
{
    m_sets.append({name, set});
}

RecordSet *ReportData::set(const QString &name) const
{
    for (const auto &[n, s] : m_sets)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

QStringList ReportData::names() const
{
    QStringList out;
    for (const auto &entry : m_sets)
        out << entry.first;
    return out;
}

ReportData::FieldNames ReportData::fieldNames() const
{
    FieldNames out;
    for (const auto &entry : m_sets)
        out << qMakePair(entry.first, entry.second ? entry.second->fieldNames() : QStringList());
    return out;
}

ReportData::Rows ReportData::rows(const QString &name, const QStringList &fields) const
{
    Rows out;
    out.fields = fields;
    RecordSet *s = set(name);
    if (!s || !s->isOpen())
        return out;
    QList<int> indexes;
    QList<int> targets; // where each known field goes in a row of `fields`
    for (int i = 0; i < fields.size(); ++i) {
        const int index = s->fieldIndex(fields[i]);
        if (index < 0)
            continue;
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
    if (!data.Qry_Custom->isOpen() &&
        data.OpenSql(data.Qry_Custom, QStringLiteral("SELECT * FROM Info ORDER BY id")))
        data.Qry_Custom->first();
    ReportData out;
    out.add(QStringLiteral("C"), data.Qry_Cust);
    out.add(QStringLiteral("Bj"), data.Qry_Daily);
    out.add(QStringLiteral("R"), data.Qry_Custom);
    out.add(QStringLiteral("B"), data.Qry_BILL);
    out.add(QStringLiteral("S"), data.Qry_billDetail);
    return out;
}
