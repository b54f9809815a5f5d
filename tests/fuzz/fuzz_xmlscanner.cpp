// The scanner of the big parts over any bytes: every token, its name, attributes and texts.
#include "import/xmlscanner.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    XmlScanner x(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    int n = 0;
    for (XmlScanner::Token t;
         (t = x.next()) != XmlScanner::EndDocument && t != XmlScanner::Invalid;) {
        if (t == XmlScanner::StartElement) {
            (void)x.attribute("r");
            (void)x.rawAttribute("t");
            if (++n % 3 == 0)
                (void)x.elementText();
            else if (n % 5 == 0)
                x.skipElement();
        } else if (t == XmlScanner::Characters) {
            (void)x.text();
        }
    }
    return 0;
}
