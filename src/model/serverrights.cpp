/*
 * Sets up and drives PostgreSQL rights for the program's operators. install creates a group role
 * and a login role, the k7_ functions, table grants, row-level security policies and a role for
 * each named operator in the admin table, all in one transaction. The policies call those
 * functions, which map the session's role back to its operator through the role prefix and read
 * his rights from T_UserAuthority. Afterwards createRole, setRolePassword and the other role calls
 * go through k7_manage_role, and every password this file sends is a SCRAM-SHA-256 verifier built
 * by scramVerifier. On another database, install and the k7_manage_role calls return success
 * without doing anything.
 */
#include "serverrights.h"

#include "changelog.h"
#include "database.h"
#include "schema.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Setting the text is optional, and returning false lets a caller write its check as something ||
// fail(...).
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString literal(const QString &text)
{
    // Makes a SQL string literal by doubling single quotes, so O'Neil becomes 'O''Neil'.
    return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// PBKDF2-HMAC-SHA256, one block: all SCRAM-SHA-256 needs.
QByteArray pbkdf2(const QByteArray &password, const QByteArray &salt, int iterations)
{
    // The first HMAC, keyed by the password, covers the salt followed by the big-endian block
    // index 1. Each later round hashes the previous output and XORs it into the 32-byte result, so
    // with fewer than 2 iterations the result is that first HMAC alone.
    QByteArray u = QMessageAuthenticationCode::hash(salt + QByteArray("\0\0\0\1", 4), password,
                                                    QCryptographicHash::Sha256);
    QByteArray out = u;
    for (int i = 1; i < iterations; ++i) {
        u = QMessageAuthenticationCode::hash(u, password, QCryptographicHash::Sha256);
        for (int k = 0; k < out.size(); ++k)
            out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

// What the statements below need to know about the database at hand.
struct Names
{
    // Role-name prefix, fixed into k7_role_prefix() and put in front of every operator's user name
    // to form his role.
    QString prefix;
    // Schema the definer functions pin their search_path to: the session's current_schema() at
    // install.
    QString schema;
    // Group role that every operator role belongs to; the grants and membership checks name it.
    QString group;
    // Role used before an operator logs in; it may only list the operators and set a first
    // password.
    QString login;
};

// The functions the policies and the program call. The definer functions run as the
// database's owner with a fixed search_path, so nobody can slip them other tables.
QStringList functionStatements(const Names &n)
{
    // pg_temp is listed last so temporary tables are not searched ahead of the schema's own. Under
    // SECURITY DEFINER current_user is the owner, which is why k7_clear_history admits a session
    // whose session_user equals it.
    const QString definer = QStringLiteral("SECURITY DEFINER SET search_path = %1, pg_temp")
                                .arg(ServerRights::quoteIdentifier(n.schema));
    // The group goes in as a string literal because k7_manage_role hands it to format('%I') and
    // pg_has_role at run time.
    const QString group = literal(n.group);
    // k7_pending_password lists roles still waiting for their first password. k7_right(pos) takes
    // the operator's pos-th T_UserAuthority row in UserAuthorityID order; a pos below 1, no
    // operator or no such row gives false. k7_permit gives 1 when the session has no operator row.
    // k7_first_password succeeds once per pending row. k7_manage_role touches only members of the
    // group; create with a verifier carries on into the password branch, and create with NULL
    // marks the role pending.
    return {
        QStringLiteral("CREATE TABLE IF NOT EXISTS k7_pending_password (rolname text PRIMARY KEY)"),
        QStringLiteral("REVOKE ALL ON k7_pending_password FROM PUBLIC"),
        QStringLiteral("CREATE OR REPLACE FUNCTION k7_role_prefix() RETURNS text LANGUAGE sql "
                       "IMMUTABLE AS $f$ SELECT %1::text $f$")
            .arg(literal(n.prefix)),
        // The operator of this session: the admin row whose role logged in.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION k7_operator_name() RETURNS text LANGUAGE sql STABLE %1 "
            "AS $f$ SELECT UserName::text FROM admin WHERE IsUser = 1 AND "
            "k7_role_prefix() || UserName = session_user::text ORDER BY UserID LIMIT 1 $f$")
            .arg(definer),
        // A right by its position, as the program loads them at login.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION k7_right(pos integer) RETURNS boolean LANGUAGE sql "
            "STABLE %1 AS $f$ SELECT coalesce((SELECT Authority <> 0 FROM T_UserAuthority "
            "WHERE lower(UserName) = lower(k7_operator_name()) ORDER BY UserAuthorityID "
            "OFFSET greatest(pos, 1) - 1 LIMIT 1), false) AND pos >= 1 $f$")
            .arg(definer),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION k7_permit() RETURNS integer LANGUAGE sql STABLE %1 "
            "AS $f$ SELECT coalesce((SELECT Permit FROM admin WHERE UserName = "
            "k7_operator_name() ORDER BY UserID LIMIT 1), 1) $f$")
            .arg(definer),
        QStringLiteral("CREATE OR REPLACE FUNCTION k7_is_admin() RETURNS boolean LANGUAGE sql "
                       "STABLE AS $f$ SELECT k7_right(%1) $f$")
            .arg(ServerRights::kAdminRight),
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION k7_login_names() RETURNS TABLE (username text, "
            "rolename text, pending boolean) LANGUAGE sql STABLE %1 AS $f$ SELECT "
            "a.UserName::text, k7_role_prefix() || a.UserName, EXISTS (SELECT 1 FROM "
            "k7_pending_password p WHERE p.rolname = k7_role_prefix() || a.UserName) FROM admin a "
            "WHERE a.IsUser = 1 ORDER BY a.UserID $f$")
            .arg(definer),
        // Only a verifier is accepted, so no password in clear reaches a statement.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION k7_first_password(who text, verifier text) RETURNS "
            "boolean LANGUAGE plpgsql %1 AS $f$ DECLARE r text := k7_role_prefix() || who; "
            "BEGIN IF verifier NOT LIKE 'SCRAM-SHA-256$%' THEN RAISE EXCEPTION "
            "'a SCRAM-SHA-256 verifier is expected'; END IF; "
            "IF NOT EXISTS (SELECT 1 FROM admin WHERE UserName = who AND IsUser = 1) THEN "
            "RETURN false; END IF; "
            "DELETE FROM k7_pending_password WHERE rolname = r; IF NOT FOUND THEN RETURN false; "
            "END IF; EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', r, verifier); "
            "RETURN true; END $f$")
            .arg(definer),
        // The administrator's work on operators' roles, and only on those.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION k7_manage_role(action text, who text, arg text) "
            "RETURNS void LANGUAGE plpgsql %1 AS $f$ DECLARE r text := k7_role_prefix() || "
            "who; g text := %2; BEGIN "
            "IF NOT k7_is_admin() THEN RAISE EXCEPTION '只有管理员可以管理操作员' USING "
            "ERRCODE = '42501'; END IF; "
            "IF action = 'create' THEN "
            "IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN RAISE EXCEPTION "
            "'数据库中已有角色 %', r; END IF; "
            "EXECUTE format('CREATE ROLE %I LOGIN IN ROLE %I', r, g); "
            "IF arg IS NULL THEN INSERT INTO k7_pending_password VALUES (r); "
            "ELSE action := 'password'; END IF; END IF; "
            "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) OR NOT pg_has_role(r, g, "
            "'MEMBER') THEN RAISE EXCEPTION '角色 % 不是本系统的操作员', r; END IF; "
            "IF action = 'password' THEN IF arg NOT LIKE 'SCRAM-SHA-256$%' THEN RAISE "
            "EXCEPTION 'a SCRAM-SHA-256 verifier is expected'; END IF; "
            "EXECUTE format('ALTER ROLE %I PASSWORD %L', r, arg); "
            "DELETE FROM k7_pending_password WHERE rolname = r; "
            "ELSIF action = 'login' THEN EXECUTE format('ALTER ROLE %I %s', r, CASE WHEN arg = "
            "'1' THEN 'LOGIN' ELSE 'NOLOGIN' END); "
            "ELSIF action = 'rename' THEN EXECUTE format('ALTER ROLE %I RENAME TO %I', r, "
            "k7_role_prefix() || arg); UPDATE k7_pending_password SET rolname = k7_role_prefix() "
            "|| arg WHERE rolname = r; "
            "ELSIF action = 'drop' THEN EXECUTE format('DROP ROLE %I', r); "
            "DELETE FROM k7_pending_password WHERE rolname = r; "
            "ELSIF action <> 'create' THEN RAISE EXCEPTION 'unknown action %', action; END IF; "
            "END $f$")
            .arg(definer, group),
        // The history is every operator's to add to and read, and only the administrator's
        // (or the owner's, who set the rights up) to clear.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION k7_clear_history(before timestamp) RETURNS integer "
            "LANGUAGE plpgsql %1 AS $f$ DECLARE n integer; BEGIN "
            "IF NOT k7_is_admin() AND session_user <> current_user THEN RAISE EXCEPTION "
            "'只有管理员可以清除修改记录' USING ERRCODE = '42501'; END IF; "
            "DELETE FROM T_ChangeLog WHERE LogTime < before; GET DIAGNOSTICS n = ROW_COUNT; "
            "RETURN n; END $f$")
            .arg(definer),
    };
}

QStringList functionGrants(const Names &n)
{
    const QString group = ServerRights::quoteIdentifier(n.group);
    const QString login = ServerRights::quoteIdentifier(n.login);
    QStringList out;
    // Every k7_ function with its argument types, which REVOKE and GRANT need to pick the function
    // out.
    const char *const all[] = {"k7_operator_name()",
                               "k7_right(integer)",
                               "k7_permit()",
                               "k7_is_admin()",
                               "k7_login_names()",
                               "k7_first_password(text, text)",
                               "k7_manage_role(text, text, text)",
                               "k7_clear_history(timestamp)"};
    // PostgreSQL grants EXECUTE on new functions to PUBLIC, so this revoke keeps roles outside the
    // group from calling them.
    for (const char *f : all)
        out << QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(QLatin1String(f));
    for (const char *f : all)
        out << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(QLatin1String(f), group);
    // The login role gets only what is needed before a login: the operator list and the one-time
    // first password.
    for (const char *f : {"k7_login_names()", "k7_first_password(text, text)"})
        out << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(QLatin1String(f), login);
    return out;
}

QStringList roleStatements(const Names &n)
{
    QStringList out;
    // Each role is created NOLOGIN only when missing, so running install again leaves existing
    // roles as they are.
    for (const QString &role : {n.group, n.login})
        out << QStringLiteral("DO $d$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname "
                              "= %1) THEN CREATE ROLE %2 NOLOGIN; END IF; END $d$")
                   .arg(literal(role), ServerRights::quoteIdentifier(role));
    const QString schema = ServerRights::quoteIdentifier(n.schema);
    for (const QString &role : {n.group, n.login}) {
        const QString r = ServerRights::quoteIdentifier(role);
        // CONNECT goes through format() because the database's name is read on the server with
        // current_database().
        out << QStringLiteral("DO $d$ BEGIN EXECUTE format('GRANT CONNECT ON DATABASE %I TO "
                              "%I', current_database(), %1); END $d$")
                   .arg(literal(role));
        out << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(schema, r);
    }
    return out;
}

// Operators without a role get one (no password yet); a role follows IsUser.
QString operatorRolesStatement(const Names &n)
{
    // Rows with a blank user name are skipped. A missing role is created without a password and
    // marked pending. An existing role of that name outside the group stops the whole install
    // rather than being taken over. LOGIN or NOLOGIN then follows IsUser = 1 on every run.
    return QStringLiteral(
               "DO $d$ DECLARE a record; r text; BEGIN FOR a IN SELECT UserName, IsUser FROM admin "
               "WHERE trim(coalesce(UserName, '')) <> '' LOOP r := k7_role_prefix() || "
               "a.UserName; "
               "IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN "
               "EXECUTE format('CREATE ROLE %I NOLOGIN IN ROLE %I', r, %1); "
               "INSERT INTO k7_pending_password VALUES (r) ON CONFLICT DO NOTHING; "
               "ELSIF NOT pg_has_role(r, %1, 'MEMBER') THEN RAISE EXCEPTION "
               "'数据库中已有同名角色 %，它不属于本系统的操作员', r; END IF; "
               "EXECUTE format('ALTER ROLE %I %s', r, CASE WHEN a.IsUser = 1 THEN 'LOGIN' ELSE "
               "'NOLOGIN' END); END LOOP; END $d$")
        .arg(literal(n.group));
}

// What an operator may do with each table; row-level security narrows it to rows.
QStringList tableGrants(const Names &n)
{
    const QString group = ServerRights::quoteIdentifier(n.group);
    QStringList out;
    for (const TableDef &t : Schema::tables()) {
        const QString table = QString::fromLatin1(t.name);
        // Revoking from the group as well clears grants left by an earlier install, so each table
        // ends with exactly the grants below.
        out << QStringLiteral("REVOKE ALL ON %1 FROM PUBLIC, %2").arg(table, group);
        if (table == QLatin1String("admin")) {
            // The password column stays the owner's.
            QStringList readable;
            for (const ColumnDef &c : t.columns)
                if (qstrcmp(c.name, "Password") != 0)
                    readable << QString::fromLatin1(c.name);
            out << QStringLiteral("GRANT SELECT (%1), INSERT, UPDATE, DELETE ON admin TO %2")
                       .arg(readable.join(QStringLiteral(", ")), group);
        } else if (table == ChangeLog::kTable) {
            // Cleared only through k7_clear_history().
            out << QStringLiteral("GRANT SELECT, INSERT ON %1 TO %2").arg(table, group);
        } else {
            out << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2")
                       .arg(table, group);
        }
    }
    for (const char *view : {"S_SaleDetail", "v_bj"}) {
        // A view reads with the rights of whoever asks, so the policies hold through it.
        out << QStringLiteral("ALTER VIEW %1 SET (security_invoker = true)")
                   .arg(QLatin1String(view));
        out << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(QLatin1String(view), group);
    }
    // Sequences behind generated keys need USAGE for an operator's inserts to draw the next value.
    out << QStringLiteral("GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %1 TO %2")
               .arg(ServerRights::quoteIdentifier(n.schema), group);
    return out;
}

struct Policy
{
    const char *table;
    QString see;    // rows he reads (and may change or delete at all)
    QString add;    // rows he may insert
    QString change; // of the rows he sees, those he may change
    QString remove; // of the rows he sees, those he may delete
};

QString right(int position)
{
    // Wrapping the call in a sub-select lets the server evaluate it once per statement instead of
    // once per row.
    return QStringLiteral("(SELECT k7_right(%1))").arg(position);
}

QList<Policy> policies()
{
    const QString admin = QStringLiteral("(SELECT k7_is_admin())");
    // The match ignores case, as k7_right does when it looks up T_UserAuthority.
    const QString own = QStringLiteral("lower(F_User) = lower((SELECT k7_operator_name()))");
    // k7_permit gives 1 for a session without an operator, so such a session never counts as
    // notPlain.
    const QString notPlain = QStringLiteral("(SELECT k7_permit()) = 0");
    // The customer list: his own customers, or all with 41 (workspace), 45 (tool bar, search),
    // 8 (the search by another owner). The administrator sees everything he may clear.
    const QString customer = QStringLiteral("(%1 OR %2 OR %3 OR %4 OR %5)")
                                 .arg(own, right(41), right(45), right(8), admin);
    // Contacts and activities: his own, all with 41.
    const QString entered = QStringLiteral("(%1 OR %2 OR %3)").arg(own, right(41), admin);
    // Quotations and bills: those of a customer he sees, whoever entered them.
    auto ofCustomer = [&](const char *table) {
        // The EXISTS on Custom is itself filtered by Custom's policy for the caller, so a bill
        // shows whenever its customer shows.
        return QStringLiteral("(%1 OR EXISTS (SELECT 1 FROM Custom c WHERE c.CustCode = "
                              "%2.CustCode))")
            .arg(entered, QLatin1String(table));
    };
    // Ordinary users leave other operators' rows alone.
    const QString ownOrAbove = QStringLiteral("(%1 OR %2 OR %3)").arg(own, notPlain, admin);
    const QString yes = QStringLiteral("true");
    // A detail line is seen and may be inserted only when its bill is visible in T_sale, through
    // T_sale's own policy.
    const QString line =
        QStringLiteral("EXISTS (SELECT 1 FROM T_sale s WHERE s.BillCode = T_SaleDetail.BillCode)");
    const QString ownRights =
        QStringLiteral("(lower(UserName) = lower((SELECT k7_operator_name())) OR %1)").arg(admin);
    auto byRight = [&](int position) {
        return QStringLiteral("(%1 OR %2)").arg(right(position), admin);
    };
    // Deleting a customer needs right 4 and, for an ordinary user, his own customer. For Custom,
    // T_bj, T_sale and T_SaleDetail, changing and deleting ask nothing beyond seeing the row.
    return {
        {"Custom", customer, yes, yes,
         QStringLiteral("(%1 AND (%2 OR %3)) OR %4").arg(right(4), own, notPlain, admin)},
        {"Contact", entered, yes, ownOrAbove, ownOrAbove},
        {"T_Schedule", entered, yes, ownOrAbove, ownOrAbove},
        {"T_bj", ofCustomer("T_bj"), yes, yes, yes},
        {"T_sale", ofCustomer("T_sale"), yes, yes, yes},
        // Lines left without their bill stay the administrator's to clear.
        {"T_SaleDetail", QStringLiteral("(%1 OR %2)").arg(line, admin), line, yes, yes},
        {"admin", yes, admin, admin, admin},
        {"T_Part", yes, admin, admin, admin},
        {"T_PartAuthority", yes, admin, admin, admin},
        {"T_System", yes, admin, admin, admin},
        {"T_UserAuthority", ownRights, admin, admin, admin},
        {"Dict_ClearData", yes, admin, admin, admin},
        {"Dict_Country", yes, byRight(42), byRight(42), byRight(42)},
        {"Dict_yh", yes, byRight(43), byRight(43), byRight(43)},
        {"t_yg", yes, byRight(44), byRight(44), byRight(44)},
    };
}

QStringList policyStatements()
{
    QStringList out;
    for (const Policy &p : policies()) {
        const QString t = QString::fromLatin1(p.table);
        out << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(t);
        // Dropping the four names first lets install run again over an earlier install.
        for (const char *name : {"k7_see", "k7_add", "k7_change", "k7_remove"})
            out << QStringLiteral("DROP POLICY IF EXISTS %1 ON %2").arg(QLatin1String(name), t);
        // Each command has a single policy, so its expression alone decides. An INSERT is checked
        // against add, while UPDATE and DELETE reach only rows that also pass see.
        out << QStringLiteral("CREATE POLICY k7_see ON %1 FOR SELECT USING (%2)").arg(t, p.see);
        out << QStringLiteral("CREATE POLICY k7_add ON %1 FOR INSERT WITH CHECK (%2)")
                   .arg(t, p.add);
        // A changed row stays where he sees it (the server holds a row he updates to what
        // his reading allows, too).
        out << QStringLiteral("CREATE POLICY k7_change ON %1 FOR UPDATE USING (%2 AND (%3)) "
                              "WITH CHECK (%2)")
                   .arg(t, p.see, p.change);
        out << QStringLiteral("CREATE POLICY k7_remove ON %1 FOR DELETE USING (%2 AND (%3))")
                   .arg(t, p.see, p.remove);
    }
    return out;
}

bool runAll(Database &db, const QStringList &statements, QString *error)
{
    for (const QString &sql : statements)
        if (!db.exec(sql))
            return fail(error, db.lastError() + QStringLiteral("\n") + sql.left(200));
    return true;
}

bool call(Database &db, const QString &sql, const QVariantList &params, QString *error)
{
    // A statement that did not run leaves the query inactive; any result rows are not read.
    QSqlQuery q = db.query(sql, params);
    if (!q.isActive())
        return fail(error, db.lastError());
    return true;
}

bool manage(Database &db, const char *action, const QString &name, const QVariant &arg,
            QString *error)
{
    // The other database has no server roles, so the operation counts as done.
    if (!db.isPostgres())
        return true;
    return call(db, QStringLiteral("SELECT k7_manage_role(?, ?, ?)"),
                {QString::fromLatin1(action), name, arg}, error);
}

} // namespace

namespace ServerRights {

QString quoteIdentifier(const QString &name)
{
    // Double-quotes an identifier and doubles the quotes inside it, so a"b becomes "a""b"; the
    // quoting also keeps the name's case.
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString scramVerifier(const QString &password)
{
    constexpr int kIterations = 4096;
    // The server prepares the password with SASLprep; NFKC is its main step.
    const QByteArray secret = password.normalized(QString::NormalizationForm_KC).toUtf8();
    QByteArray salt(16, Qt::Uninitialized);
    // A 16-byte salt filled as four random 32-bit words. A fresh salt on each call makes two
    // verifiers of the same password differ.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          salt.size() / 4);
    const QByteArray salted = pbkdf2(secret, salt, kIterations);
    const QByteArray clientKey =
        QMessageAuthenticationCode::hash("Client Key", salted, QCryptographicHash::Sha256);
    const QByteArray storedKey = QCryptographicHash::hash(clientKey, QCryptographicHash::Sha256);
    const QByteArray serverKey =
        QMessageAuthenticationCode::hash("Server Key", salted, QCryptographicHash::Sha256);
    // The layout is the server's stored form: iterations and base64 salt, then base64 StoredKey
    // and ServerKey.
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

bool isInstalled(Database &db)
{
    if (!db.isPostgres())
        return false;
    // Looks for k7_login_names in the current schema only, and treats its presence as the whole
    // install being there.
    return db
        .value(QStringLiteral("SELECT 1 FROM pg_proc WHERE proname = 'k7_login_names' AND "
                              "pronamespace = current_schema()::regnamespace"))
        .isValid();
}

bool install(Database &db, QString *error)
{
    if (!db.isPostgres())
        return true;
    const QString prefix = db.params().rolePrefix;
    // The prefix ends up in role names and in SQL text. Only lower-case letters, digits and
    // underscores pass, and an empty prefix passes too.
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]*$"));
    if (!plain.match(prefix).hasMatch())
        return fail(error, QStringLiteral("角色前缀只能有小写字母、数字和下划线：") + prefix);
    Names n;
    n.prefix = prefix;
    n.schema = db.value(QStringLiteral("SELECT current_schema()")).toString();
    n.group = prefix + QLatin1String(kOperatorGroup);
    n.login = prefix + QLatin1String(kLoginRole);
    // An empty current_schema() means no schema is on the search_path or the query failed; either
    // way nothing is installed.
    if (n.schema.isEmpty())
        return fail(error, db.lastError());
    // All statements share one transaction; an early return leaves it uncommitted.
    Transaction tx(db);
    if (!tx.ok())
        return fail(error, db.lastError());
    // The order matters. Roles exist before grants name them, and the functions and
    // k7_pending_password exist before the policies and the operator loop use them. Operator roles
    // come last.
    if (!runAll(db, roleStatements(n), error) || !runAll(db, functionStatements(n), error) ||
        !runAll(db, functionGrants(n), error) || !runAll(db, tableGrants(n), error) ||
        !runAll(db, policyStatements(), error) || !runAll(db, {operatorRolesStatement(n)}, error))
        return false;
    // Every start reads the schema version, before and after login.
    if (db.tableExists(QStringLiteral("SchemaVersion")) &&
        !runAll(db,
                {QStringLiteral("GRANT SELECT ON SchemaVersion TO %1, %2")
                     .arg(ServerRights::quoteIdentifier(n.group),
                          ServerRights::quoteIdentifier(n.login))},
                error))
        return false;
    if (!tx.commit())
        return fail(error, db.lastError());
    return true;
}

// An empty list means either no operators or a failure; only *error, when given, tells them apart.
QList<LoginName> loginNames(Database &db, QString *error)
{
    QList<LoginName> out;
    QSqlQuery q =
        db.query(QStringLiteral("SELECT username, rolename, pending FROM k7_login_names()"));
    if (!q.isActive()) {
        fail(error, db.lastError());
        return out;
    }
    while (q.next())
        out << LoginName{q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()};
    return out;
}

bool setFirstPassword(Database &db, const QString &name, const QString &password, QString *error)
{
    if (password.isEmpty())
        return fail(error, QStringLiteral("密码不能为空"));
    QSqlQuery q =
        db.query(QStringLiteral("SELECT k7_first_password(?, ?)"), {name, scramVerifier(password)});
    if (!q.isActive() || !q.next())
        return fail(error, db.lastError());
    // The server returns false when the name is no active operator or has no pending row; both
    // become the refusal below.
    if (!q.value(0).toBool())
        return fail(error, QStringLiteral("操作员“%1”已经设置了密码").arg(name));
    return true;
}

bool createRole(Database &db, const QString &name, const QString &password, QString *error)
{
    // An empty password sends a typed NULL, so the server marks the new role pending. Otherwise
    // the role is created and given the verifier in one call.
    return manage(db, "create", name,
                  password.isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                     : QVariant(scramVerifier(password)),
                  error);
}

bool setRolePassword(Database &db, const QString &name, const QString &password, QString *error)
{
    if (password.isEmpty())
        return fail(error, QStringLiteral("密码不能为空"));
    return manage(db, "password", name, scramVerifier(password), error);
}

bool setRoleLogin(Database &db, const QString &name, bool mayLogin, QString *error)
{
    return manage(db, "login", name, mayLogin ? QStringLiteral("1") : QStringLiteral("0"), error);
}

bool renameRole(Database &db, const QString &oldName, const QString &newName, QString *error)
{
    // newName is the bare operator name; the server adds the prefix and moves any pending mark
    // along with the role.
    return manage(db, "rename", oldName, newName, error);
}

bool dropRole(Database &db, const QString &name, QString *error)
{
    // drop ignores the argument.
    return manage(db, "drop", name, QString(), error);
}

bool setOwnPassword(Database &db, const QString &password, QString *error)
{
    if (password.isEmpty())
        return fail(error, QStringLiteral("数据库服务器不接受空密码"));
    // ALTER ROLE takes no bound values; the verifier holds only base64 and "$:".
    return db.exec(QStringLiteral("ALTER ROLE CURRENT_USER PASSWORD ") +
                   literal(scramVerifier(password))) ||
           fail(error, db.lastError());
}

} // namespace ServerRights
