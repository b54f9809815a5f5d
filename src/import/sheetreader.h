#pragma once

#include "sheetdata.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Reads the used range of a workbook's active sheet, .xlsx or .xls as its content says.
namespace SheetReader {

// False, with the reason (in the operator's words) in *error and nothing in *sheet, when the
// file cannot be read or lies outside what a sheet can hold; the caller names the file.
bool read(const QString &path, SheetData *sheet, QString *error);

// The same for a file's bytes already read.
bool fromBytes(const QByteArray &data, SheetData *sheet, QString *error);

// A sheet's rows handed over as they are read, for sheets of any size: what is held does not
// grow with the rows (an .xls file, at most 65 536 rows, is read whole first).
struct RowVisitor
{
    // Row 1, as many headers as up to the last one not blank (none when row 1 is empty).
    // Comes before any row; false stops the reading.
    std::function<bool(const QStringList &headers)> headers;
    // Each data row in order: its sheet row (1 = the header row) and its cells, as many as
    // there are headers. Rows blank within the headers are counted, not handed over. False
    // stops the reading.
    std::function<bool(int sheetRow, const QStringList &cells)> row;
};

struct StreamOutcome
{
    bool stopped = false; // a visitor said stop
    int dataRows = 0;     // the rows handed over
    int blankRows = 0;    // blank rows above the last row that holds anything
};

// False, with the reason in *error, when the file cannot be read, lies outside a sheet, or
// turns out far emptier than its headers (as read refuses): the rows already handed over
// stay handed over.
bool stream(const QString &path, const RowVisitor &visitor, StreamOutcome *outcome, QString *error);
// The same for a file's bytes already read.
bool streamBytes(const QByteArray &data, const RowVisitor &visitor, StreamOutcome *outcome,
                 QString *error);

} // namespace SheetReader
