#pragma once

#include "sheetdata.h"

#include <QByteArray>
#include <QString>

// Reads the used range of a workbook's active sheet, .xlsx or .xls as its content says.
namespace SheetReader {

// False, with the reason (in the operator's words) in *error and nothing in *sheet, when the
// file cannot be read or lies outside what a sheet can hold; the caller names the file.
bool read(const QString &path, SheetData *sheet, QString *error);

// The same for a file's bytes already read.
bool fromBytes(const QByteArray &data, SheetData *sheet, QString *error);

} // namespace SheetReader
