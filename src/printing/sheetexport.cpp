#include "sheetexport.h"

#include "reportdocument.h"
#include "widgets/gridexport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <map>

namespace {

constexpr double kRowTolerance = 1.5; // mm: texts this close in height share a row

} // namespace

namespace SheetExport {

QList<QStringList> rows(const ReportDocument &doc)
{
    // Columns: every distinct left edge across the report, in order.
    std::map<long, int> columnOf;
    for (const PlacedPage &page : doc.pages)
        for (const PlacedItem &i : page.items)
            if (i.kind == PlacedItem::Kind::Text && !i.text.isEmpty())
                columnOf[qRound(i.rect.left())] = 0;
    int n = 0;
    for (auto &[left, column] : columnOf)
        column = n++;
    QList<QStringList> out;
    for (const PlacedPage &page : doc.pages) {
        QList<const PlacedItem *> texts;
        for (const PlacedItem &i : page.items)
            if (i.kind == PlacedItem::Kind::Text && !i.text.isEmpty())
                texts << &i;
        std::stable_sort(texts.begin(), texts.end(), [](const PlacedItem *a, const PlacedItem *b) {
            return a->rect.top() < b->rect.top();
        });
        double rowTop = -1e9;
        for (const PlacedItem *i : texts) {
            if (i->rect.top() > rowTop + kRowTolerance) {
                out << QStringList();
                rowTop = i->rect.top();
            }
            QStringList &row = out.last();
            const int column = columnOf[qRound(i->rect.left())];
            while (row.size() <= column)
                row << QString();
            row[column] = row[column].isEmpty() ? i->text : row[column] + u' ' + i->text;
        }
    }
    return out;
}

bool writeXlsx(const ReportDocument &doc, const QString &path, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // Written beside the target and renamed at the end, so a failure leaves no half file.
    const QFileInfo target(path);
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.k7report-XXXXXX.xlsx"));
    if (!tmp.open())
        return fail(QStringLiteral("无法写入 ") + path);
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());
    tmp.close();
    lxw_workbook *wb = workbook_new(tmpName.constData());
    if (!wb)
        return fail(QStringLiteral("无法写入 ") + path);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // Plain figures become numbers; codes with leading zeros ("010020") stay texts.
    static const QRegularExpression figure(QStringLiteral("^-?(0|[1-9]\\d*)(\\.\\d+)?$"));
    const QList<QStringList> cells = rows(doc);
    for (int r = 0; r < cells.size(); ++r)
        for (int c = 0; c < cells[r].size(); ++c) {
            const QString &text = cells[r][c];
            if (text.isEmpty())
                continue;
            bool cut = false;
            const lxw_error written =
                figure.match(text).hasMatch()
                    ? worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), text.toDouble(),
                                             nullptr)
                    : worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                             GridExport::cellSized(text, &cut).toUtf8().constData(),
                                             nullptr);
            if (written != LXW_NO_ERROR) {
                workbook_close(wb);
                return fail(QStringLiteral("无法写入 ") + path);
            }
        }
    if (workbook_close(wb) != LXW_NO_ERROR)
        return fail(QStringLiteral("无法写入 ") + path);
    // The old file is replaced only by a whole new one, with a new file's rights.
    tmp.setAutoRemove(false);
    QString why;
    if (!GridExport::finishFile(tmp.fileName(), path, &why))
        return fail(QStringLiteral("无法写入 ") + path + QStringLiteral("\n") + why);
    return true;
}

} // namespace SheetExport
