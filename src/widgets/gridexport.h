#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// The name typed in the save dialog, trimmed, ending in ".xlsx": a name ending in ".xls"
// becomes ".xlsx" (the content is an .xlsx workbook), any other gets ".xlsx" added.
QString excelFileName(const QString &typed);
// The set's fields to export: the grid's shown columns, or every field without a grid.
QList<int> exportColumns(RecordSet *set, DataGrid *grid);
// The grid's footer sums for `columns` ("" where a column has none); empty when the grid
// sums nothing.
QStringList footerTotals(DataGrid *grid, const QList<int> &columns);

inline constexpr int kSheetRows = 1048576; // rows of a worksheet, the header row included

struct ExportOptions
{
    QList<double> widths;       // column widths in characters (.xlsx)
    int sheetRows = kSheetRows; // rows per worksheet before the next one begins
    // Hears the rows written now and then; false cancels (nothing is left at the path).
    std::function<bool(int)> progress;
    // The grid's footer sums by exported column, written as a last row captioned "合计";
    // empty: no such row.
    QStringList totals;
};

struct ExportReport
{
    int sheets = 1;        // "Sheet1", "Sheet2", ... each with the header row
    int cutCells = 0;      // texts cut to a cell's 32 767 characters
    QStringList cutPlaces; // the first ten: "第 n 行 caption", "SheetK 第 n 行 caption" past Sheet1
    bool cancelled = false;
};

// Writers; false with the reason in *error. Nothing is left at `path` on failure.
bool writeXlsx(const QString &path, RecordSet *set, const QList<int> &columns, QString *error,
               const QList<double> &widths = {});
bool writeXlsx(const QString &path, RecordSet *set, const QList<int> &columns,
               const ExportOptions &options, ExportReport *report, QString *error);
// "文件<name>已建立，...，是否打开文件？" with the sheets and the cut cells said.
QString doneMessage(const QString &name, const ExportReport &report);
// A text cut, at a whole character, to what a spreadsheet cell holds; *cut says whether it was.
QStringView cellSized(QStringView text, bool *cut);
// `progress` as in ExportOptions; a cancel gives false with "导出已取消".
bool writeHtml(const QString &path, RecordSet *set, const QList<int> &columns, QString *error,
               const std::function<bool(int)> &progress = {});
bool writeText(const QString &path, RecordSet *set, const QList<int> &columns, QString *error,
               const std::function<bool(int)> &progress = {});

} // namespace GridExport
