/*
 * Reads the clearing actions stored in Dict_ClearData. offeredActions lists the enabled ones for
 * the operator to pick. run executes the stored statement of each picked name inside one
 * Transaction, so a failed statement leaves nothing committed.
 */
#include "dataclearing.h"

#include "model/database.h"

#include <QHash>
#include <QSqlQuery>

namespace DataClearing {

QStringList offeredActions(Database &db)
{
    QStringList out;
    for (const QVariantList &row :
         db.rows(QStringLiteral("SELECT Action FROM Dict_ClearData WHERE F_Flag = 1 ORDER BY ID")))
        out << row.value(0).toString();
    return out;
}

namespace {
// Stores the reason only when the caller asked for one, then gives false, so each failure path
// returns in a single line.
bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}
} // namespace

bool run(Database &db, const QStringList &actions, QString *error)
{
    Transaction tx(db);
    if (!tx.ok())
        return fail(error, db.lastError());
    QSqlQuery q = db.query(QStringLiteral("SELECT Action, SQL FROM Dict_ClearData ORDER BY ID"));
    if (!q.isActive())
        return fail(error, db.lastError());
    // Rows arrive ordered by ID and only the first statement per Action text is kept. If rows 3
    // and 7 are both named "X", row 3's SQL runs. F_Flag is not filtered here, so a stored name
    // that is not offered still runs when asked.
    QHash<QString, QString> statements;
    while (q.next()) {
        const QString action = q.value(0).toString();
        if (!statements.contains(action)) // the first row of an action is the one meant
            statements.insert(action, q.value(1).toString());
    }
    for (const QString &action : actions) {
        // A name stored nowhere any more has nothing to clear.
        const auto it = statements.constFind(action);
        // A failing statement returns before commit, so the transaction is never committed and the
        // statements already run in it are not kept.
        if (it != statements.constEnd() && !db.exec(*it))
            return fail(error, action + QStringLiteral("：") + db.lastError());
    }
    if (!tx.commit())
        return fail(error, db.lastError());
    return true;
}

} // namespace DataClearing
