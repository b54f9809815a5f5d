#include "sheetreader.h"

#include "xlsreader.h"
#include "xlsxreader.h"

#include <QFile>
#include <QFileInfo>

namespace SheetReader {

namespace {

enum class Kind { Xlsx, Xls, Unknown };

// The container decides, not the file name: .xlsx is a zip archive, .xls a compound file.
Kind sniff(const QByteArray &head)
{
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return Kind::Xlsx;
    if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return Kind::Xls;
    return Kind::Unknown;
}

bool isEmptyRow(const QStringList &row)
{
    for (const QString &cell : row)
        if (!cell.trimmed().isEmpty())
            return false;
    return true;
}

// Drops empty rows at the end and gives every row the width of the headers: a column without a
// header cannot be mapped, and a stray cell far to the right must not widen every row.
void fitToHeaders(QList<QStringList> *cells)
{
    while (!cells->isEmpty() && isEmptyRow(cells->last()))
        cells->removeLast();
    if (cells->isEmpty())
        return;
    const QStringList &headers = cells->first();
    qsizetype width = headers.size();
    while (width > 0 && headers[width - 1].trimmed().isEmpty())
        --width;
    for (QStringList &row : *cells)
        row.resize(width);
}

} // namespace

bool read(const QString &path, SheetData *sheet, QString *error)
{
    *sheet = SheetData();
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("文件不存在");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件无法打开(%1)").arg(file.errorString());
        return false;
    }
    const Kind kind = sniff(file.read(8));
    file.close();
    QList<QStringList> cells;
    bool ok = false;
    if (kind == Kind::Xlsx)
        ok = XlsxReader::read(path, &cells, error);
    else if (kind == Kind::Xls)
        ok = XlsReader::read(path, &cells, error);
    else
        *error = QStringLiteral("不是Excel工作簿(.xls或.xlsx)");
    if (!ok)
        return false;
    fitToHeaders(&cells);
    if (cells.isEmpty())
        return true;
    sheet->headers = cells.takeFirst();
    sheet->rows.reserve(cells.size());
    sheet->sheetRows.reserve(cells.size());
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (isEmptyRow(cells[i])) {
            ++sheet->blankRows;
            continue;
        }
        sheet->rows.append(std::move(cells[i]));
        sheet->sheetRows.append(int(i) + 2);
    }
    return true;
}

} // namespace SheetReader
