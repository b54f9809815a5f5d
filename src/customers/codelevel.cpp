/*
 * Helpers for category codes: they count a code's level against a digit pattern, find a parent by
 * dropping the last two characters and test for digits only.
 */
#include "codelevel.h"

int CodeLevel(const QString &pattern, const QString &code)
{
    const qsizetype length = code.size();
    if (length == 0)
        return 0;
    qsizetype sum = 0;
    // With the two-digit pattern, "0101" (length 4) reaches sums 2 then 4 and is level 2; a code
    // of length 3 overshoots at 4 and gives -1.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const int step = pattern.at(i).digitValue();
        if (step <= 0)
            return -1;
        sum += step;
        if (sum == length)
            return int(i + 1);
        if (sum > length)
            return -1;
    }
    return -1;
}

int categoryLevel(const QString &code)
{
    return CodeLevel(QString::fromUtf16(kCategoryPattern), code);
}

QString categoryParentCode(const QString &code)
{
    return code.size() <= 2 ? QString() : code.left(code.size() - 2);
}

bool isDigitCode(const QString &code)
{
    if (code.isEmpty())
        return false;
    for (QChar c : code)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}
