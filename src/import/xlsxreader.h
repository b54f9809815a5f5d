#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads an .xlsx workbook: the zip container through orcus, the parts as XML.
namespace XlsxReader {

// The active sheet (the first when none is marked) from A1 to its last used cell: row 0 as
// cell values turned into text, the rows below as the sheet displays them (shared, inline
// and rich texts, booleans, errors, stored formula results, numbers under their format);
// covered cells of merged areas are empty. False, with the reason in *error, when the
// workbook cannot be read.
bool read(const QString &path, QList<QStringList> *cells, QString *error);

} // namespace XlsxReader
