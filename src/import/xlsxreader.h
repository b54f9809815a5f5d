#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads an .xlsx workbook with orcus.
namespace XlsxReader {

// The active sheet (the first when none is marked) from A1 to its last used cell: row 0 as
// cell values turned into text, the rows below as the sheet displays them. False, with the
// reason in *error, when the workbook cannot be read.
bool read(const QString &path, QList<QStringList> *cells, QString *error);

} // namespace XlsxReader
