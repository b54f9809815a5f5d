/*
 * Explains a write that matched no row by reading the record back: find looks up the row by key
 * and sorts the outcome into Deleted or Changed, and text turns that into the message shown to the
 * operator.
 */
#include "writeconflict.h"

#include "database.h"

#include <QSqlQuery>

QString WriteConflict::text() const
{
    switch (kind) {
    case Kind::None:
        return {};
    case Kind::Deleted:
        return kDeletedText;
    case Kind::Changed:
        break;
    }
    // A blank or all-space name falls back to the plain wording, and a name that is shown is
    // trimmed.
    const QString who = by.trimmed().isEmpty() ? QStringLiteral("其他用户")
                                               : QStringLiteral("其他用户（%1）").arg(by.trimmed());
    const QString when =
        at.isValid()
            ? QStringLiteral("于 %1 ").arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
            : QString();
    return QStringLiteral("该记录已被%1%2修改").arg(who, when);
}

WriteConflict WriteConflict::find(Database &db, const QString &table, const QString &keyField,
                                  const QVariant &key, bool *ok)
{
    const bool tracked =
        db.columns(table).contains(QStringLiteral("ChangedBy"), Qt::CaseInsensitive);
    // Tables without a ChangedBy column still get the row-exists check; the two NULLs then give
    // Changed with no name and no time, so text shows only "该记录已被其他用户修改".
    const QString sql = tracked ? QStringLiteral("SELECT ChangedBy, ChangedAt FROM %1 WHERE %2 = ?")
                                : QStringLiteral("SELECT NULL, NULL FROM %1 WHERE %2 = ?");
    // table and keyField go into the SQL text as given; only key is bound as a parameter.
    QSqlQuery q = db.query(sql.arg(table, keyField), {key});
    *ok = q.isActive();
    WriteConflict c;
    if (!*ok)
        return c;
    if (!q.next()) {
        c.kind = Kind::Deleted;
        return c;
    }
    c.kind = Kind::Changed;
    c.by = q.value(0).toString();
    c.at = q.value(1).toDateTime();
    return c;
}
