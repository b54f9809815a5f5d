#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class RecordSet;
class TFrm_Data;

// The data sets a report reads, by their names inside templates, over record sets that
// others own. Reading never moves a set's current row.
class ReportData
{
public:
    struct Rows
    {
        QStringList fields;              // as asked, in the set's spelling where known
        QVector<QVector<QVariant>> rows; // values in the order of `fields`
        QString error;
    };

    void add(const QString &name, RecordSet *set);
    // Names are matched without regard to case; null when unknown.
    RecordSet *set(const QString &name) const;
    QStringList names() const;
    // Each set's name with its field names (none for a set not open yet), for the designer.
    using FieldNames = QList<QPair<QString, QStringList>>;
    FieldNames fieldNames() const;

    // Every row's values of `fields` (unknown fields read as nothing).
    Rows rows(const QString &name, const QStringList &fields) const;

    // The five sets over the data module's shared sets: C, Bj, R, B and S. The own company's
    // set is opened on Info when nobody has opened it yet.
    static ReportData fromDataModule(TFrm_Data &data);

private:
    QList<QPair<QString, RecordSet *>> m_sets;
};
