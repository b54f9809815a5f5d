/*
 * Table model over the failures of one import. show() swaps in the failure list and the code and
 * name columns under a model reset. data() builds each cell from the failure's own cells or, when
 * the sheet was held whole, from the sheet row the failure points at.
 */
#include "failurelist.h"

void FailureList::show(const SheetData *sheet, const CustomerImport::Outcome &outcome)
{
    beginResetModel();
    m_sheet = sheet;
    m_failures = outcome.failedRows;
    m_codeColumn = outcome.codeColumn;
    m_nameColumn = outcome.nameColumn;
    endResetModel();
}

int FailureList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_failures.size());
}

int FailureList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FailureList::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_failures.size())
        return {};
    const CustomerImport::Failure &f = m_failures[index.row()];
    // A failure keeps its own cells; the sheet's rows are there only when it was held whole.
    const QStringList cells = f.sheetRow > 0 ? f.cells
                              : m_sheet      ? m_sheet->rows.value(f.dataRow)
                                             : QStringList();
    switch (index.column()) {
    case SheetRow:
        // The row number comes from the failure when it was streamed, otherwise from the sheet.
        // With no sheet it is dataRow + 2, so data row 0 shows as row 2, under header row 1.
        return f.sheetRow > 0 ? f.sheetRow : m_sheet ? m_sheet->sheetRow(f.dataRow) : f.dataRow + 2;
    case Code:
        // When no code column was found (-1), value() gives an empty text, so the cell is blank;
        // the name column behaves the same way.
        return cells.value(m_codeColumn).trimmed();
    case Name:
        return cells.value(m_nameColumn).trimmed();
    case Reason:
        return f.reason;
    default:
        return {};
    }
}

QVariant FailureList::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case SheetRow:
        return QStringLiteral("行号");
    case Code:
        return QStringLiteral("客户编号");
    case Name:
        return QStringLiteral("客户名称");
    case Reason:
        return QStringLiteral("失败原因");
    default:
        return {};
    }
}
