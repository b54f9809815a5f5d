#include "customercode.h"

#include "codelevel.h"

namespace {
constexpr int kSuffixLength = 4;

QString suffixOf(const QString &code)
{
    return code.size() <= kSuffixLength ? code : code.right(kSuffixLength);
}
} // namespace

bool customerCodeEndsInNumber(const QString &code)
{
    return isDigitCode(suffixOf(code));
}

QString nextCustomerCode(const QString &code)
{
    if (!customerCodeEndsInNumber(code))
        return {};
    const QString suffix = suffixOf(code);
    const QString prefix = code.left(code.size() - suffix.size());
    const int n = suffix.toInt() + 1;
    return prefix + QStringLiteral("%1").arg(n, kSuffixLength, 10, QLatin1Char('0'));
}
