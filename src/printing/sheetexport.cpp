#include "sheetexport.h"

#include "model/finishedfile.h"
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

struct Cell
{
    QString text;
    bool asText = false;
};

// Figures become numbers; a code stays a text: a leading zero ("010020"), more digits than
// a spreadsheet shows whole (a 14-digit bill number would turn into 1.0012E+13), or a
// value of a text field.
bool isNumber(const Cell &cell)
{
    static const QRegularExpression figure(QStringLiteral("^-?(0|[1-9](\\d*))(\\.\\d+)?$"));
    if (cell.asText)
        return false;
    const QRegularExpressionMatch m = figure.match(cell.text);
    if (!m.hasMatch())
        return false;
    const qsizetype whole = m.capturedLength(1);
    const qsizetype all = whole + std::max<qsizetype>(m.capturedLength(3) - 1, 0);
    return whole <= 11 && all <= 15;
}

QList<QList<Cell>> cells(const ReportDocument &doc)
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
    QList<QList<Cell>> out;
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
                out << QList<Cell>();
                rowTop = i->rect.top();
            }
            QList<Cell> &row = out.last();
            const int column = columnOf[qRound(i->rect.left())];
            while (row.size() <= column)
                row << Cell();
            Cell &c = row[column];
            c.asText = c.asText || i->fromText;
            c.text = c.text.isEmpty() ? i->text : c.text + u' ' + i->text;
        }
    }
    return out;
}

} // namespace

namespace SheetExport {

QList<QStringList> rows(const ReportDocument &doc)
{
    QList<QStringList> out;
    for (const QList<Cell> &row : cells(doc)) {
        QStringList texts;
        for (const Cell &c : row)
            texts << c.text;
        out << texts;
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
    // Texts are marked as texts, so a code typed over later stays as typed.
    lxw_format *textFormat = workbook_add_format(wb);
    format_set_num_format_index(textFormat, 49);
    const QList<QList<Cell>> sheet = cells(doc);
    for (int r = 0; r < sheet.size(); ++r)
        for (int c = 0; c < sheet[r].size(); ++c) {
            const QString &text = sheet[r][c].text;
            if (text.isEmpty())
                continue;
            bool cut = false;
            const lxw_error written =
                isNumber(sheet[r][c])
                    ? worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), text.toDouble(),
                                             nullptr)
                    : worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c),
                                             GridExport::cellSized(text, &cut).toUtf8().constData(),
                                             textFormat);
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
    if (!FinishedFile::moveIntoPlace(tmp.fileName(), path, &why))
        return fail(QStringLiteral("无法写入 ") + path + QStringLiteral("\n") + why);
    return true;
}

} // namespace SheetExport
