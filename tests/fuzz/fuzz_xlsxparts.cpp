// The parts of an .xlsx without its zip: sheet, shared strings and styles, split at bytes
// 0x01 (a fourth part makes it a 1904 workbook). The zip would hide most mutations behind its
// checksums.
#include "import/sparsesheet.h"
#include "import/xlsxreader.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\x01');
    SparseSheet cells(XlsxReader::kMaxRows, XlsxReader::kMaxColumns);
    QString error;
    const bool ok = XlsxReader::readParts(parts.value(0), parts.value(1), parts.value(2),
                                          parts.size() > 3, &cells, &error);
    if (!ok && (error.isEmpty() || !cells.rows().empty()))
        std::abort();
    return 0;
}
