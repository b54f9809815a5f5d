/*
 * Presents a RecordSet to Qt views as a table with one column per field. When the set has more
 * rows than the window size, the model shows only a window of that many rows, starting at m_first.
 * RecordSet drives the model through the private FromSet hooks. Inserts and removals become row
 * signals while the set fits in the window, and full resets with a re-clamped start once it does
 * not. Cell text gives doubles and dates a fixed format, and edits move the set's current row
 * before writing.
 */
#include "recordsetmodel.h"

#include "recordset.h"

#include <QDateTime>

#include <algorithm>

RecordSetModel::RecordSetModel(RecordSet *set) : QAbstractTableModel(set), m_set(set) {}

int RecordSetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const int total = m_set->rowCount();
    // Windowed, the count is the window size or the rows left after m_first, whichever is less.
    // For example, 12000 rows, a window of 5000 and a start of 7000 give min(5000, 5000) = 5000.
    return total > m_windowSize ? std::min(m_windowSize, total - m_first) : total;
}

bool RecordSetModel::isWindowed() const
{
    return m_set->rowCount() > m_windowSize;
}

void RecordSetModel::setWindowSize(int rows)
{
    beginResetModel();
    // At least one row, so a zero or negative size still leaves a window.
    m_windowSize = std::max(1, rows);
    m_first = clampedStart(m_first);
    endResetModel();
}

int RecordSetModel::clampedStart(int first) const
{
    const int total = m_set->rowCount();
    if (total <= m_windowSize)
        return 0;
    // The last start that still fills a whole window. With 12000 rows and a window of 5000, starts
    // run from 0 to 7000.
    return std::clamp(first, 0, total - m_windowSize);
}

void RecordSetModel::moveWindow(int setRow)
{
    const int first = clampedStart(setRow);
    if (first == m_first)
        return;
    beginResetModel();
    m_first = first;
    endResetModel();
}

int RecordSetModel::modelRow(int setRow) const
{
    if (setRow < m_first || setRow >= m_first + rowCount())
        return -1;
    return setRow - m_first;
}

void RecordSetModel::endResetFromSet()
{
    // A new statement or order starts at the top; the grid moves to the current row.
    m_first = 0;
    endResetModel();
}

// A windowed model cannot say where in its rows a row came or went: it starts over.
void RecordSetModel::beginInsertFromSet(int row)
{
    // Counts the row about to be added. m_resetting carries the choice to endInsertFromSet, so the
    // matching end call follows.
    m_resetting = m_set->rowCount() + 1 > m_windowSize;
    if (m_resetting)
        beginResetModel();
    else
        beginInsertRows({}, row, row);
}

void RecordSetModel::endInsertFromSet()
{
    if (m_resetting) {
        // The row count has changed, so the start is clamped again to keep the window inside the
        // set.
        m_first = clampedStart(m_first);
        endResetModel();
        m_resetting = false;
    } else {
        endInsertRows();
    }
}

void RecordSetModel::beginRemoveFromSet(int row)
{
    // The row being removed is still counted here, so a set larger than the window resets.
    m_resetting = m_set->rowCount() > m_windowSize;
    if (m_resetting)
        beginResetModel();
    else
        beginRemoveRows({}, row, row);
}

void RecordSetModel::endRemoveFromSet()
{
    if (m_resetting) {
        m_first = clampedStart(m_first);
        endResetModel();
        m_resetting = false;
    } else {
        endRemoveRows();
    }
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
        // Fifteen significant digits, so 0.1 + 0.2 shows as 0.3 rather than 0.30000000000000004.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // A time of exactly midnight shows the date alone.
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                                        : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

QString RecordSetModel::cellText(int setRow, int field) const
{
    QVariant v = m_set->value(setRow, field);
    // SQLite hands dates back as text; show them as dates.
    if (v.typeId() == QMetaType::QString && m_set->fieldType(field).id() == QMetaType::QDateTime) {
        const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        if (dt.isValid())
            v = dt;
    }
    return displayText(v);
}

QVariant RecordSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return cellText(setRow(index.row()), index.column());
    if (role == Qt::EditRole)
        return m_set->value(setRow(index.row()), index.column());
    return {};
}

bool RecordSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !m_editable)
        return false;
    const int row = setRow(index.row());
    // Moving the current row posts a pending edit on the old row first. If that post fails, this
    // edit is refused.
    if (m_set->currentRow() != row && !m_set->setCurrentRow(row))
        return false;
    return m_set->setValue(row, index.column(), value);
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_set->caption(section);
    // Row headers number the set's rows from 1, so a window starting at 7000 shows 7001 on its
    // first row.
    return setRow(section) + 1;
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
    const int at = modelRow(row);
    if (at < 0)
        return;
    // A negative field marks the whole row, from the first column to the last.
    const QModelIndex from = index(at, field < 0 ? 0 : field);
    const QModelIndex to = index(at, field < 0 ? columnCount() - 1 : field);
    emit dataChanged(from, to);
}
