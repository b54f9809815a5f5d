/*
 * Builds document codes as prefix plus a zero-padded daily sequence, and reads the sequence back
 * from a stored code, returning -1 for any code that does not match the pattern.
 */
#include "docnumber.h"

namespace {

constexpr int kMaxSequenceDigits = 18;

} // namespace

QString docCodePrefix(const QString &custCode, QDate day)
{
    return custCode + day.toString(QStringLiteral("yyyyMMdd"));
}

qint64 docSequence(QStringView code, QStringView prefix)
{
    if (!code.startsWith(prefix))
        return -1;
    const QStringView rest = code.mid(prefix.size());
    // Eighteen digits at most is 999,999,999,999,999,999, which is below the qint64 maximum, so
    // the loop below cannot overflow.
    if (rest.isEmpty() || rest.size() > kMaxSequenceDigits)
        return -1;
    qint64 seq = 0;
    for (const QChar c : rest) {
        if (c < u'0' || c > u'9')
            return -1;
        seq = seq * 10 + (c.unicode() - u'0');
    }
    return seq;
}

QString docSequenceText(qint64 seq)
{
    // Example: 7 gives "07" and 123 gives "123".
    return QStringLiteral("%1").arg(seq, 2, 10, QLatin1Char('0'));
}

QString docCode(const QString &prefix, qint64 seq)
{
    return prefix + docSequenceText(seq);
}
