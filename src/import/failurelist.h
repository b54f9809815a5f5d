#pragma once

#include "customerimport.h"
#include "sheetdata.h"

#include <QAbstractTableModel>

// The rows an import refused, for a view: the sheet row, the code, the name and why. Cells
// are made when the view asks for them, so a long list costs no more to show than a short one.
class FailureList : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SheetRow, Code, Name, Reason, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // The failures of `outcome` over `sheet`, which must outlive the list (or the next call).
    void show(const SheetData *sheet, const CustomerImport::Outcome &outcome);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    const SheetData *m_sheet = nullptr;
    QList<CustomerImport::Failure> m_failures;
    int m_codeColumn = -1;
    int m_nameColumn = -1;
};
