/*
 * Writes a one-sheet .xlsx through libxlsxwriter from rows of QVariants, so import tests can hand
 * the reader real workbook files; it returns false when the file cannot be created or written.
 */
#pragma once

#include <QDate>
#include <QFile>
#include <QList>
#include <QString>
#include <QVariant>

#include <xlsxwriter.h>

// A one-sheet .xlsx written with libxlsxwriter: texts, numbers, dates (as "yyyy-mm-dd").
inline bool writeXlsx(const QString &path, const QList<QVariantList> &rows)
{
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant &v = rows[r][c];
            if (v.typeId() == QMetaType::QString) {
                worksheet_write_string(sheet, r, c, v.toString().toUtf8().constData(), nullptr);
            } else if (v.typeId() == QMetaType::QDate) {
                const QDate d = v.toDate();
                // The time part is zero, so the cell holds midnight of that day, shown through the
                // "yyyy-mm-dd" format.
                lxw_datetime when = {d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, r, c, &when, date);
            } else if (v.isValid()) {
                worksheet_write_number(sheet, r, c, v.toDouble(), nullptr);
            }
        }
    }
    // libxlsxwriter writes the file when the workbook is closed, so write errors only show here.
    return workbook_close(book) == LXW_NO_ERROR;
}
