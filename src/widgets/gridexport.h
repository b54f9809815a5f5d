#pragma once

#include <QList>
#include <QString>

class DataGrid;
class RecordSet;

// Exports of a whole grid: every row of its record set, the shown columns in display order,
// the captions as the first row.

// Asks for a file name and writes an .xlsx workbook; refuses a closed or empty set.
bool ExportGridToExcel(RecordSet *set, DataGrid *grid);
// The same as a UTF-8 web page (a table) and as UTF-8 tab-separated text.
bool ExportGridToHtml(RecordSet *set, DataGrid *grid);
bool ExportGridToText(RecordSet *set, DataGrid *grid);

namespace GridExport {

// The name typed in the save dialog, trimmed; ".xlsx" is added unless it holds ".xls".
QString excelFileName(const QString &typed);
// The set's fields to export: the grid's shown columns, or every field without a grid.
QList<int> exportColumns(RecordSet *set, DataGrid *grid);

// Writers; false with the reason in *error. Nothing is left at `path` on failure.
bool writeXlsx(const QString &path, RecordSet *set, const QList<int> &columns, QString *error,
               const QList<double> &widths = {});
bool writeHtml(const QString &path, RecordSet *set, const QList<int> &columns, QString *error);
bool writeText(const QString &path, RecordSet *set, const QList<int> &columns, QString *error);

} // namespace GridExport
