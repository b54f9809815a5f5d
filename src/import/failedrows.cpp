/*
 * Writes the rows an import refused to an .xlsx workbook through libxlsxwriter. A temporary file
 * beside the target is filled and closed, then handed to FinishedFile::moveIntoPlace. Row 0 holds
 * the sheet's headers followed by the reason header. Each failure follows on its own row with its
 * cells and its reason, and every column is formatted as text.
 */
#include "failedrows.h"

#include "model/finishedfile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace FailedRows {

bool write(const QString &path, const SheetData &sheet, const QList<CustomerImport::Failure> &rows,
           QString *error)
{
    // Written beside the target and renamed at the end, so a failure leaves no half file.
    QTemporaryFile tmp(QFileInfo(path).absolutePath() + QStringLiteral("/.k7failed-XXXXXX.xlsx"));
    if (!tmp.open()) {
        *error = tmp.errorString();
        return false;
    }
    // The name is taken and the handle closed before libxlsxwriter opens the path itself; the
    // QTemporaryFile object still holds the name for the later remove or move.
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());
    tmp.close();
    lxw_workbook *wb = workbook_new(tmpName.constData());
    if (!wb) {
        *error = QStringLiteral("无法创建工作簿");
        return false;
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *text = workbook_add_format(wb);
    format_set_num_format_index(text, 49); // "@": what is typed in later stays text
    const int width = sheet.columnCount();
    // The loop runs up to and including width, so the reason column at index width also gets the
    // text format and the width of 16.
    for (int c = 0; c <= width; ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), 16, text);
    // An empty cell is skipped rather than written, so it stays blank but keeps the text format of
    // its column. The first write error stops all further writes through the !failed tests.
    auto put = [&](int r, int c, const QString &s) {
        return s.isEmpty() ? LXW_NO_ERROR
                           : worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                                    s.toUtf8().constData(), text);
    };
    lxw_error failed = LXW_NO_ERROR;
    for (int c = 0; c < width && !failed; ++c)
        failed = put(0, c, sheet.headers[c]);
    if (!failed)
        failed = put(0, width, kReasonHeader);
    for (int i = 0; i < rows.size() && !failed; ++i) {
        // A streamed failure (sheetRow above 0) carries its own cells. Otherwise the row comes
        // from the held sheet by dataRow, and an index out of range gives an empty list, so that
        // row is written with blank cells and only its reason.
        const QStringList cells =
            rows[i].sheetRow > 0 ? rows[i].cells : sheet.rows.value(rows[i].dataRow);
        for (int c = 0; c < width && !failed; ++c)
            failed = put(i + 1, c, cells.value(c));
        if (!failed)
            failed = put(i + 1, width, rows[i].reason);
    }
    // The workbook is closed even after a failed write so that it is freed. Its own error counts
    // only when no earlier one was set, so a failed string write is the error reported.
    const lxw_error closed = workbook_close(wb);
    if (!failed)
        failed = closed;
    if (failed) {
        QFile::remove(tmp.fileName());
        *error = QString::fromUtf8(lxw_strerror(failed));
        return false;
    }
    return FinishedFile::moveIntoPlace(tmp.fileName(), path, error);
}

} // namespace FailedRows
