#pragma once

#include <QList>
#include <QStringList>

// The used range of one worksheet as text: row 1 as headers, then the data rows. Every data
// row has as many cells as there are headers (empty cells are empty texts). Rows with no
// text at all are not data: they are left out and counted in blankRows.
struct SheetData
{
    QStringList headers;
    QList<QStringList> rows;
    // The sheet row (1 = the header row) of each data row; empty when the rows follow the
    // header without gaps (sheet row i + 2).
    QList<int> sheetRows{};
    int blankRows = 0;
    // A sheet too big to hold: its rows are read again from this file as they are imported
    // (SheetReader::stream), and `rows` stays empty; streamedRows is their number.
    QString streamPath{};
    int streamedRows = 0;

    int rowCount() const { return streamPath.isEmpty() ? int(rows.size()) : streamedRows; }

    int columnCount() const { return int(headers.size()); }
    int sheetRow(int dataRow) const
    {
        return dataRow < sheetRows.size() ? sheetRows[dataRow] : dataRow + 2;
    }
};
