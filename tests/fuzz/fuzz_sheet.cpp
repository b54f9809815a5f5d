// A whole workbook file, .xls or .xlsx as its first bytes say: the reader refuses it or reads
// it, and what it read keeps the sheet's shape; streamed, rows come in order and as wide as the
// headers.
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
    } else {
        for (const QStringList &row : sheet.rows)
            if (row.size() != sheet.headers.size())
                std::abort();
    }
    qsizetype width = -1;
    int last = 1;
    SheetReader::RowVisitor visitor;
    visitor.headers = [&width](const QStringList &headers) {
        width = headers.size();
        return true;
    };
    visitor.row = [&width, &last](int sheetRow, const QStringList &cells) {
        if (width < 0 || cells.size() != width || sheetRow <= last)
            std::abort();
        last = sheetRow;
        return true;
    };
    SheetReader::StreamOutcome outcome;
    error.clear();
    if (!SheetReader::streamBytes(bytes, visitor, &outcome, &error) && error.isEmpty())
        std::abort();
    return 0;
}
