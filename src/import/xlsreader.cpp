#include "xlsreader.h"

#include "celltext.h"

#include <QFile>

#include <freexl.h>

namespace XlsReader {

namespace {

QString reason(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件不存在或无法打开");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("文件中没有Excel工作簿(可能是加密的工作簿)");
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return QStringLiteral("工作簿的字符集无法识别");
    default:
        return QStringLiteral("文件已损坏或不是.xls工作簿(freexl %1)").arg(code);
    }
}

QString cellText(const FreeXL_CellValue &v)
{
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return CellText::number(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(v.value.text_value);
    default:
        return QString();
    }
}

// Closes the workbook whatever way the read ends.
struct Handle
{
    const void *h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

bool read(const QString &path, QList<QStringList> *cells, QString *error)
{
    cells->clear();
    Handle book;
    int rc = freexl_open(QFile::encodeName(path).constData(), &book.h);
    if (rc != FREEXL_OK) {
        *error = reason(rc);
        return false;
    }
    unsigned int sheets = 0;
    rc = freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    if (rc == FREEXL_OK && sheets == 0) {
        *error = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (rc == FREEXL_OK)
        rc = freexl_select_active_worksheet(book.h, 0);
    if (rc == FREEXL_OK)
        rc = freexl_worksheet_dimensions(book.h, &rows, &columns);
    if (rc != FREEXL_OK) {
        *error = reason(rc);
        return false;
    }
    for (unsigned int row = 0; row < rows; ++row) {
        QStringList line;
        for (unsigned short col = 0; col < columns; ++col) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(book.h, row, col, &v);
            if (rc != FREEXL_OK) {
                *error = reason(rc);
                return false;
            }
            line << cellText(v);
        }
        cells->append(line);
    }
    return true;
}

} // namespace XlsReader
