#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads an .xls workbook (BIFF8, Excel 97 and later) straight from its compound file.
namespace XlsReader {

// The active sheet from A1 to its last used cell: row 0 as cell values turned into text, the
// rows below as the sheet displays them (shared and inline texts, booleans, errors, stored
// formula results, numbers under their format); covered cells of merged areas are empty.
// False, with the reason in *error, when the workbook cannot be read.
bool read(const QString &path, QList<QStringList> *cells, QString *error);

} // namespace XlsReader
