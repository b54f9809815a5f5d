#pragma once

#include "sparsesheet.h"

#include <QByteArray>
#include <QString>

// Reads an .xls workbook (BIFF8, Excel 97 and later) straight from its compound file.
namespace XlsReader {

inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;

// The cells of the active sheet (the file's bytes in `data`): row 0 as cell values turned
// into text, the rows below as the sheet displays them (shared and inline texts, booleans,
// errors, stored formula results, numbers under their format); covered cells of merged areas
// are left out. False, with the reason in *error and no cells, when the workbook cannot be
// read or a cell lies outside the sheet.
bool read(const QByteArray &data, SparseSheet *cells, QString *error);

} // namespace XlsReader
