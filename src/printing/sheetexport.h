#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct ReportDocument;

// A prepared report as a spreadsheet: one sheet, the texts of each page in rows by their
// height on the page and in columns by their left edge, pages one under another. Figures
// are written as numbers; codes (a leading zero, more than 11 digits, a text field's value)
// as texts.
namespace SheetExport {

// The rows of cells as they will be written (tests).
QList<QStringList> rows(const ReportDocument &doc);
// False, with the reason, when the file cannot be written.
bool writeXlsx(const ReportDocument &doc, const QString &path, QString *error = nullptr);

} // namespace SheetExport
