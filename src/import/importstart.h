#pragma once

#include "sheetdata.h"

#include <QString>

class QWidget;
class TFrm_Data;

// The first half of "从Excel导入客户数据", before the mapping dialog opens.
namespace ImportStart {

inline const QString kFilter = QStringLiteral("Excel文件(*.xls *.xlsx);;所有文件(*.*)");

// Asks for a workbook, reads its active sheet and pre-fills the customer mapping with its
// headers. False when the operator cancelled, or, after a message naming the file and the
// reason, when the file could not be read or the mapping not written.
bool prepare(TFrm_Data &data, QWidget *parent, SheetData *sheet);

} // namespace ImportStart
