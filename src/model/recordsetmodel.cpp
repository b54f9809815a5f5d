#include "recordsetmodel.h"

#include "recordset.h"

#include <QDateTime>

RecordSetModel::RecordSetModel(RecordSet *set) : QAbstractTableModel(set), m_set(set) {}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_set->rowCount();
}

int RecordSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_set->fieldCount();
}

QString RecordSetModel::displayText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        QVariant v = m_set->value(index.row(), index.column());
        // SQLite hands dates back as text; show them as dates.
        if (v.typeId() == QMetaType::QString &&
            m_set->fieldType(index.column()).id() == QMetaType::QDateTime) {
            const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
            if (dt.isValid())
                v = dt;
        }
        return displayText(v);
    }
    if (role == Qt::EditRole)
        return m_set->value(index.row(), index.column());
    return {};
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_editable)
        return false;
    if (m_set->currentRow() != index.row() && !m_set->setCurrentRow(index.row()))
        return false;
    return m_set->setValue(index.row(), index.column(), value);
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_set->caption(section);
    return section + 1;
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_editable && index.isValid())
        f |= Qt::ItemIsEditable;
    return f;
}

void RecordSetModel::rowValuesChanged(int row, int field)
{
    const QModelIndex from = index(row, field < 0 ? 0 : field);
    const QModelIndex to = index(row, field < 0 ? columnCount() - 1 : field);
    emit dataChanged(from, to);
}
