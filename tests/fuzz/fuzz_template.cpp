// A report template file: it is refused, or it reads, writes and reads again to the same.
#include "printing/templatexml.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReportTemplate tpl;
    QString error;
    if (!TemplateXml::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &tpl,
                           &error)) {
        if (error.isEmpty())
            std::abort();
        return 0;
    }
    QByteArray xml;
    if (!TemplateXml::write(tpl, &xml, &error))
        std::abort(); // what was read can be written
    ReportTemplate again;
    if (!TemplateXml::read(xml, &again, &error) || TemplateXml::write(again) != xml)
        std::abort();
    return 0;
}
