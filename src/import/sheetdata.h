#pragma once

#include <QList>
#include <QStringList>

// The used range of one worksheet as text: row 1 as headers, then the data rows. Every data
// row has as many cells as there are headers (empty cells are empty texts).
struct SheetData
{
    QStringList headers;
    QList<QStringList> rows;

    int columnCount() const { return int(headers.size()); }
    // Sheet rows including the header row, as the used range counts them.
    int sheetRowCount() const { return headers.isEmpty() ? 0 : int(rows.size()) + 1; }
};
