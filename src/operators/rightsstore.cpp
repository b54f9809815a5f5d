/*
 * Reads and writes the rights rows of the template (T_System), a role (T_PartAuthority) or an
 * operator (T_UserAuthority). tableOf maps each owner kind to its table and column names, so
 * readRows and save share one query shape. save matches tree states to existing rows by code
 * inside one transaction and logs each Authority change. copyRoleToOperator inserts a role's rows
 * for a new operator, and applyCostColumnRight sets the shared cost columns from one operator's
 * 0813 row. On failure each function returns false and puts the database's last error in *error
 * when error is given.
 */
#include "rightsstore.h"

#include "model/changelog.h"
#include "model/database.h"

#include <QHash>
#include <QSqlQuery>

namespace {

// The tag column is spelled differently per table (tag, Tag), so every column name is held per
// table.
struct Table
{
    QString name;
    QString owner; // empty for the template
    QString tag;
    QString key; // empty for the template, which has no key
};

Table tableOf(RightsOwner::Kind kind)
{
    switch (kind) {
    case RightsOwner::Kind::Role:
        return {QStringLiteral("T_PartAuthority"), QStringLiteral("PartName"),
                QStringLiteral("tag"), QStringLiteral("ID")};
    case RightsOwner::Kind::Operator:
        return {QStringLiteral("T_UserAuthority"), QStringLiteral("UserName"),
                QStringLiteral("Tag"), QStringLiteral("UserAuthorityID")};
    case RightsOwner::Kind::Template:
        break;
    }
    // Template, and any kind not matched above, reads T_System.
    return {QStringLiteral("T_System"), {}, QStringLiteral("tag"), {}};
}

// "WHERE owner = ?" (or nothing for the template) and its parameters.
QString ownerCondition(Database &db, const Table &t, const RightsOwner &owner, QVariantList &params)
{
    // The template has no owner column, so every row is read and nothing is added to params.
    if (t.owner.isEmpty())
        return {};
    params << owner.name.trimmed();
    return QStringLiteral(" WHERE ") + db.equalsNoCase(t.owner);
}

QString orderBy(const Table &t)
{
    // The key orders rows of the same code by their key.
    return t.key.isEmpty() ? QStringLiteral(" ORDER BY Code")
                           : QStringLiteral(" ORDER BY Code, ") + t.key;
}

} // namespace

namespace Rights {

int depth(const QString &code)
{
    // For example, "08" gives 1, "0813" gives 2, and "" or "081" give 0.
    if (code.size() == 2)
        return 1;
    if (code.size() == 4)
        return 2;
    return 0;
}

Qt::CheckState checkState(int tag)
{
    // Any tag other than ticked or partly, such as 0, shows as unchecked.
    switch (tag) {
    case kTicked:
        return Qt::Checked;
    case kPartly:
        return Qt::PartiallyChecked;
    default:
        return Qt::Unchecked;
    }
}

int tag(Qt::CheckState state)
{
    switch (state) {
    case Qt::Checked:
        return kTicked;
    case Qt::PartiallyChecked:
        return kPartly;
    case Qt::Unchecked:
        break;
    }
    return kClear;
}

bool save(Database &db, const RightsOwner &owner, const QList<RightState> &states, QString *error)
{
    const Table t = tableOf(owner.kind);
    // Only the template lacks a key, so it alone is refused.
    if (t.key.isEmpty()) {
        if (error)
            *error = QStringLiteral("权限模板不能在此修改");
        return false;
    }
    // Several rows of one code (an old copy made twice) each take the next node of that code,
    // the last node's state once they run out.
    QHash<QString, QList<int>> byCode;
    // Collects every node's tag per code in tree order; for example, nodes "01" ticked and "01"
    // clear give byCode["01"] = [2, 1].
    for (const RightState &s : states)
        byCode[s.code] << s.tag;

    Transaction tx(db);
    QVariantList params;
    const QString where = ownerCondition(db, t, owner, params);
    QSqlQuery q = db.query(QStringLiteral("SELECT %1, Code, Authority FROM %2").arg(t.key, t.name) +
                               where + orderBy(t),
                           params);
    // The transaction's start is checked here, together with the select.
    if (!tx.ok() || !q.isActive()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    // The rows are buffered and the query is finished before any UPDATE runs on the same
    // connection.
    QList<QVariantList> rows;
    while (q.next())
        rows << QVariantList{q.value(0), q.value(1), q.value(2)};
    q.finish();
    QHash<QString, int> used;
    ChangeLog log(db);
    for (const QVariantList &row : rows) {
        const QString code = row.value(1).toString().trimmed();
        const auto it = byCode.constFind(code);
        if (it == byCode.constEnd() || it->isEmpty())
            continue;
        const int n = used.value(code);
        // For example, with byCode["0102"] = [2, 1] and three rows of code 0102, n goes 0, 1, 2
        // and the states are 2, 1, then qMin(2, 1) = 1, giving 1 again.
        const int state = it->value(qMin(n, int(it->size()) - 1));
        used[code] = n + 1;
        // Partly keeps the row's existing grant; for example, a stored Authority of 5 stays
        // granted and is written as 1.
        const bool granted = state == kPartly ? row.value(2).toInt() != 0 : state == kTicked;
        // Logs the old Authority value and the new 0 or 1, keyed by the row's key.
        log.changed(t.name, row.value(0), {}, QStringLiteral("Authority"), row.value(2),
                    granted ? 1 : 0);
        // The tag column takes the raw state (1, 2 or 3); Authority takes only 0 or 1.
        if (!db.exec(QStringLiteral("UPDATE %1 SET %2 = ?, Authority = ? WHERE %3 = ?")
                         .arg(t.name, t.tag, t.key),
                     {state, granted ? 1 : 0, row.value(0)})) {
            if (error)
                *error = db.lastError();
            return false;
        }
    }
    if (!log.write(error) || !tx.commit()) {
        // log.write may already have set the reason; the database's error is used only when none
        // was given.
        if (error && error->isEmpty())
            *error = db.lastError();
        return false;
    }
    return true;
}

bool copyRoleToOperator(Database &db, const QString &role, const QString &userName, QString *error)
{
    // Opens no transaction of its own; rows are taken in Code, ID order so the copies are inserted
    // in the role's order.
    QSqlQuery q = db.query(QStringLiteral("SELECT Code, FunctionName, Authority, tag "
                                          "FROM T_PartAuthority WHERE ") +
                               db.equalsNoCase(QStringLiteral("PartName")) +
                               QStringLiteral(" ORDER BY Code, ID"),
                           {role.trimmed()});
    if (!q.isActive()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    QList<QVariantList> rows;
    // Authority is reduced to 0 or 1; the tag is copied unchanged.
    while (q.next())
        rows << QVariantList{userName, q.value(0), q.value(1), q.value(2).toInt() != 0 ? 1 : 0,
                             q.value(3)};
    q.finish();
    // Stops at the first failed insert and returns false.
    for (const QVariantList &row : rows) {
        if (!db.exec(QStringLiteral("INSERT INTO T_UserAuthority "
                                    "(UserName, Code, FunctionName, Authority, Tag) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                     row)) {
            if (error)
                *error = db.lastError();
            return false;
        }
    }
    return true;
}

bool applyCostColumnRight(Database &db, const QString &operatorName, QString *error)
{
    // When there are several 0813 rows, the first by UserAuthorityID decides.
    QSqlQuery q = db.query(QStringLiteral("SELECT Authority FROM T_UserAuthority WHERE ") +
                               db.equalsNoCase(QStringLiteral("UserName")) +
                               QStringLiteral(" AND Code = '0813' ORDER BY UserAuthorityID"),
                           {operatorName.trimmed()});
    if (!q.isActive()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    // No 0813 row, or an Authority of 0, hides the columns.
    const bool show = q.next() && q.value(0).toInt() != 0;
    q.finish();
    // Changes every T_FieldShow row with DotSize 1 or 3, whoever else is using them.
    if (!db.exec(QStringLiteral("UPDATE T_FieldShow SET Show = ? WHERE DotSize = 1 OR DotSize = 3"),
                 {show ? 1 : 0})) {
        if (error)
            *error = db.lastError();
        return false;
    }
    return true;
}

bool readRows(Database &db, const RightsOwner &owner, QList<RightRow> *out, QString *error)
{
    const Table t = tableOf(owner.kind);
    QVariantList params;
    const QString where = ownerCondition(db, t, owner, params);
    QSqlQuery q =
        db.query(QStringLiteral("SELECT Code, FunctionName, %1 FROM %2").arg(t.tag, t.name) +
                     where + orderBy(t),
                 params);
    if (!q.isActive()) {
        if (error)
            *error = db.lastError();
        return false;
    }
    // *out is cleared only after the query succeeds, so a failed read leaves it untouched.
    out->clear();
    while (q.next())
        *out << RightRow{q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                         q.value(2).toInt()};
    return true;
}

} // namespace Rights
