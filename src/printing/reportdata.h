#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <optional>

class RecordSet;
class TFrm_Data;

// The data sets a report reads, by their names inside templates: record sets that others own
// (reading never moves their current row) or tables of values held here.
class ReportData
{
public:
    struct Rows
    {
        QStringList fields;              // as asked, in the set's spelling where known
        QVector<QVector<QVariant>> rows; // values in the order of `fields`
        QList<bool> known;               // by field: the set has it (else its values are null)
        QString error;
    };
    // Values held here; the first row stands for the set's current row.
    struct Table
    {
        QStringList fields;
        QVector<QVector<QVariant>> rows;
    };

    void add(const QString &name, RecordSet *set);
    void add(const QString &name, const Table &table);
    // Names are matched without regard to case.
    bool has(const QString &name) const { return find(name) != nullptr; }
    bool hasField(const QString &name, const QString &field) const;
    // The current row's value; nothing for an unknown set or field, an invalid value when the
    // set has no current row.
    std::optional<QVariant> current(const QString &name, const QString &field) const;
    QStringList names() const;
    // Each set's name with its field names (none for a set not open yet), for the designer.
    using FieldNames = QList<QPair<QString, QStringList>>;
    FieldNames fieldNames() const;

    // Every row's values of `fields` (unknown fields read as nothing).
    Rows rows(const QString &name, const QStringList &fields) const;

    // The five sets over the data module's shared sets: C, Bj, R, B and S. The own company's
    // set is read afresh each time, so a changed company prints at once.
    static ReportData fromDataModule(TFrm_Data &data);

private:
    struct Entry
    {
        QString name;
        RecordSet *set = nullptr;
        Table table;
    };
    const Entry *find(const QString &name) const;
    static int column(const Table &table, const QString &field);

    QList<Entry> m_sets;
};
