#include "nextdoccode.h"

#include "docnumber.h"
#include "model/database.h"

#include <QSqlQuery>

#include <algorithm>

QString nextDocCode(Database &db, DocKind kind, const QString &custCode, QDate day, QString *error,
                    qint64 minSequence)
{
    const bool bill = kind == DocKind::Bill;
    const QString table = bill ? QStringLiteral("T_sale") : QStringLiteral("T_bj");
    const QString column = bill ? QStringLiteral("BillCode") : QStringLiteral("billcode");
    const QString prefix = docCodePrefix(custCode, day);
    // substr and length count characters on both databases, so count them the same way.
    const int length = int(prefix.toUcs4().size());

    // No LIKE: the prefix is compared as plain text. The sequence is what follows it, digits
    // only (nothing is left once the digits are trimmed away), at most 18 of them so that the
    // cast cannot overflow.
    const QString sql = QStringLiteral("SELECT MAX(CAST(substr(%2, ?) AS BIGINT)) FROM %1"
                                       " WHERE CustCode = ? AND substr(%2, 1, ?) = ?"
                                       " AND length(%2) > ? AND length(%2) <= ?"
                                       " AND trim(substr(%2, ?), '0123456789') = ''")
                            .arg(table, column);
    QSqlQuery q =
        db.query(sql, {length + 1, custCode, length, prefix, length, length + 18, length + 1});
    if (!q.isActive() || !q.next()) {
        if (error)
            *error = db.lastError();
        return {};
    }
    const QVariant highest = q.value(0);
    const qint64 next = highest.isNull() ? 1 : highest.toLongLong() + 1;
    return docCode(prefix, std::max(next, minSequence));
}
