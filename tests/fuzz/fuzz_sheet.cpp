// A whole workbook file, .xls or .xlsx as its first bytes say: the reader refuses it or reads
// it, and what it read keeps the sheet's shape.
#include "import/sheetreader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    SheetData sheet;
    QString error;
    if (!SheetReader::fromBytes(bytes, &sheet, &error)) {
        if (error.isEmpty() || !sheet.rows.isEmpty())
            std::abort();
        return 0;
    }
    for (const QStringList &row : sheet.rows)
        if (row.size() != sheet.headers.size())
            std::abort();
    return 0;
}
