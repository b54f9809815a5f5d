/*
 * Counts and cuts text by code points, not UTF-16 units: a high surrogate directly followed by a
 * low one is stepped over as one character, while an unpaired surrogate counts alone.
 */
#include "textlimit.h"

namespace TextLimit {

int count(QStringView text)
{
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

QString cut(const QString &text, int maxChars)
{
    if (maxChars <= 0)
        return text;
    qsizetype i = 0;
    for (int n = 0; n < maxChars && i < text.size(); ++n) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++i;
    }
    return text.left(i);
}

} // namespace TextLimit
