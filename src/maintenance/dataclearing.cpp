#include "dataclearing.h"

#include "model/database.h"

#include <QHash>

namespace DataClearing {

QStringList offeredActions(Database &db)
{
    QStringList out;
    for (const QVariantList &row :
         db.rows(QStringLiteral("SELECT Action FROM Dict_ClearData WHERE F_Flag = 1 ORDER BY ID")))
        out << row.value(0).toString();
    return out;
}

bool run(Database &db, const QStringList &actions)
{
    QHash<QString, QString> statements;
    const auto rows = db.rows(QStringLiteral("SELECT Action, SQL FROM Dict_ClearData ORDER BY ID"));
    for (const QVariantList &row : rows) {
        const QString action = row.value(0).toString();
        if (!statements.contains(action)) // the first row of an action is the one meant
            statements.insert(action, row.value(1).toString());
    }
    Transaction tx(db);
    if (!tx.ok())
        return false;
    for (const QString &action : actions) {
        const auto it = statements.constFind(action);
        if (it != statements.constEnd() && !db.exec(*it))
            return false;
    }
    return tx.commit();
}

} // namespace DataClearing
