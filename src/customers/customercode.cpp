/*
 * Counts customer codes up by their four-character numeric tail. Against the database, it skips
 * codes that other customers already hold.
 */
#include "customercode.h"

#include "codelevel.h"
#include "model/database.h"

#include <QSet>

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

QString nextFreeCustomerCode(Database &db, const QString &taken)
{
    QString code = nextCustomerCode(taken.trimmed());
    if (code.isEmpty())
        return {};
    // The prefix is everything before the tail, so only customers whose code starts with it are
    // read.
    const QString prefix =
        taken.trimmed().left(taken.trimmed().size() - suffixOf(taken.trimmed()).size());
    const QString sql = QStringLiteral("SELECT CustCode FROM Custom WHERE %1")
                            .arg(db.likeNoCase(QStringLiteral("CustCode")));
    QSqlQuery q = db.query(sql, {Database::startsPattern(prefix)});
    if (!q.isActive())
        return {};
    QSet<QString> used;
    // Codes are kept trimmed and lowercased, so a stored "kh0010 " blocks "KH0010".
    while (q.next())
        used.insert(q.value(0).toString().trimmed().toLower());
    // E.g. taken "KH0009" with KH0010 and KH0011 used steps twice to KH0012. The guard caps the
    // steps at one more than the number of used codes.
    for (int guard = 0; guard <= used.size() && used.contains(code.toLower()); ++guard)
        code = nextCustomerCode(code);
    return code;
}
