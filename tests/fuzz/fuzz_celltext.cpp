// A number under a format code: the first eight bytes are the number, the rest the code.
#include "import/celltext.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    double value = 0;
    if (size >= 8) {
        std::memcpy(&value, data, 8);
        data += 8;
        size -= 8;
    }
    const QString code = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)CellText::formatted(value, code);
    (void)CellText::formatted(value, code, true);
    (void)CellText::formatted(-value, code);
    (void)CellText::formatted(0, code);
    return 0;
}
