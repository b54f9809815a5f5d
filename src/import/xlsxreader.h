#pragma once

#include "sparsesheet.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Reads an .xlsx workbook: the zip container (ZipPackage), the parts as XML.
namespace XlsxReader {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// The cells of the active sheet (the first when none is marked) of the file's bytes: row 0
// as cell values turned into text, the rows below as the sheet displays them (shared, inline
// and rich texts, booleans, errors, stored formula results, numbers under their format);
// covered cells of merged areas are left out. False, with the reason in *error and no cells,
// when the workbook cannot be read or a cell lies outside the sheet.
bool read(const QByteArray &data, SparseSheet *cells, QString *error);

// The same rows handed to `sink` one at a time as the sheet unpacks, in increasing order,
// covered cells already cleared; the sink may keep or empty the row it gets. Neither the
// unpacked sheet nor its rows are held. A sheet whose cells go back to a row already passed
// is refused. An exception the sink throws comes out of stream.
bool stream(const QByteArray &data, const std::function<void(int, SparseSheet::Row &)> &sink,
            QString *error);

// The same from the parts already unpacked (the sheet, its shared strings and styles).
bool readParts(const QByteArray &sheetXml, const QByteArray &sharedStringsXml,
               const QByteArray &stylesXml, bool date1904, SparseSheet *cells, QString *error);

} // namespace XlsxReader
