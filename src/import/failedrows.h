#pragma once

#include "customerimport.h"
#include "sheetdata.h"

#include <QString>

// The rows an import refused, as a workbook the operator corrects and imports again.
namespace FailedRows {

// The header of the last column, which holds why the row was refused. The import's mapping
// never feeds a field from it.
inline const QString kReasonHeader = QStringLiteral("失败原因");

// The sheet's headers and "失败原因", then each failed row as the sheet showed it, every
// cell as text so that "00321" stays "00321". False with the reason in *error.
bool write(const QString &path, const SheetData &sheet, const QList<CustomerImport::Failure> &rows,
           QString *error);

} // namespace FailedRows
