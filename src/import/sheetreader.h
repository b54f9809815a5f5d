#pragma once

#include "sheetdata.h"

#include <QString>

// Reads the used range of a workbook's active sheet, .xlsx or .xls as its content says.
namespace SheetReader {

// False, with the reason (in the operator's words) in *error, when the file cannot be read.
bool read(const QString &path, SheetData *sheet, QString *error);

} // namespace SheetReader
