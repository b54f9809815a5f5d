/*
 * Stores operators in the admin table, with a server path when the server rights are installed:
 * PostgreSQL roles then hold the passwords and admin.Password is not hashed or set. checkNew
 * validates an operator before add. add, update and remove each run in one transaction that also
 * writes the change log and the operator's rights rows, linked by his name, and on the server
 * create, re-password or drop his role. changePassword checks the old password by a trial login on
 * the server or against the stored hash.
 */
#include "operatorstore.h"

#include "model/changelog.h"
#include "model/currentoperator.h"
#include "model/database.h"
#include "model/passwords.h"
#include "model/schema.h"
#include "model/serverrights.h"
#include "model/textlimit.h"

#include <QSqlQuery>

namespace {

// Returns false so a caller can fail and return in one line; a null error pointer drops the
// message. In add, that false converts to 0, add's value for no operator.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// The stored form of a typed password: a hash, or empty for no password. False when a
// non-empty password could not be hashed (it must never be stored in clear).
bool hashed(const QString &typed, QString *out, QString *error)
{
    *out = Passwords::hash(typed);
    // An empty typed password is never a failure, whatever the hash returns for it.
    if (!typed.isEmpty() && out->isEmpty())
        return fail(error, QStringLiteral("密码加密失败"));
    return true;
}

// On a server with the operators' roles the server keeps the passwords, the program none.
bool serverRoles(Database &db)
{
    return ServerRights::isInstalled(db);
}

Operators::PasswordResult changeServerPassword(Database &db, const QString &oldPass,
                                               const QString &newPass, const QString &confirm,
                                               QString *error)
{
    using R = Operators::PasswordResult;
    // The server tells whether the old password is right: a login with it succeeds.
    DbParams probe = db.params();
    // The probe copies the connection's parameters and only swaps in the old password, so it logs
    // in as the same role to the same server.
    probe.password = oldPass;
    QString why;
    // An empty old password is refused without a login attempt; why is not used, so any failure to
    // open reads as WrongOldPassword.
    if (oldPass.isEmpty() || !Database::open(probe, &why))
        return R::WrongOldPassword;
    // Order of checks: old password, then confirmation, then emptiness. Example: a right old
    // password with both new boxes empty gives EmptyPassword.
    if (confirm != newPass)
        return R::ConfirmMismatch;
    if (newPass.isEmpty())
        return R::EmptyPassword;
    if (!ServerRights::setOwnPassword(db, newPass, error))
        return R::Failed;
    // Brings the connection's own record of its password in line with the server, once the server
    // has accepted the change.
    db.setPassword(newPass);
    return R::Changed;
}

} // namespace

namespace Operators {

QString refusalText(Refusal r)
{
    switch (r) {
    case Refusal::NameEmpty:
        return QStringLiteral("用户名不得为空!");
    case Refusal::NameTooLong:
        return QStringLiteral("用户名不得超过20个字节(一个汉字占2个字节)!");
    case Refusal::RoleEmpty:
        return QStringLiteral("请给用户指定权限!");
    case Refusal::RemarkTooLong:
        return QStringLiteral("用户描述不得超过%1个字!")
            .arg(Schema::maxLength(QStringLiteral("admin"), QStringLiteral("Remark")));
    case Refusal::NameTaken:
        return QStringLiteral("用户名重复,请换一个用户名!");
    case Refusal::None:
        break;
    }
    return {};
}

int permitFor(const QString &role)
{
    // Example: a role equal to kPlainRole apart from surrounding spaces gives Permit 1; any other
    // role, empty included, gives 0.
    return role.trimmed() == QString::fromUtf16(kPlainRole) ? 1 : 0;
}

QString storedName(const QString &typed)
{
    return typed.trimmed();
}

Refusal checkNew(Database &db, const OperatorInput &in, QString *error)
{
    const QString name = storedName(in.name);
    if (name.isEmpty())
        return Refusal::NameEmpty;
    // Login keeps at most 20 bytes of a name; a longer one would lose its rights there.
    if (CurrentOperator::normalizeName(name) != name)
        return Refusal::NameTooLong;
    if (in.role.trimmed().isEmpty())
        return Refusal::RoleEmpty;
    const int remarkMax = Schema::maxLength(QStringLiteral("admin"), QStringLiteral("Remark"));
    // A maxLength of 0 or less means no limit; the remark is counted in code points, so an emoji
    // counts once.
    if (remarkMax > 0 && TextLimit::count(in.remark) > remarkMax)
        return Refusal::RemarkTooLong;
    // Names are compared without case through equalsNoCase, so a name differing only in case
    // counts as taken.
    QSqlQuery q = db.query(QStringLiteral("SELECT COUNT(*) FROM admin WHERE ") +
                               db.equalsNoCase(QStringLiteral("UserName")),
                           {name});
    // A failed lookup returns None with the database's message in *error, so callers check error
    // to tell it from a free name.
    if (!q.isActive() || !q.next()) {
        if (error)
            *error = db.lastError();
        return Refusal::None;
    }
    return q.value(0).toInt() > 0 ? Refusal::NameTaken : Refusal::None;
}

int add(Database &db, const OperatorInput &in, QString *error)
{
    const QString name = storedName(in.name);
    const bool server = serverRoles(db);
    QString password;
    // On the server no hash is made; the role created below holds the password instead.
    if (!server && !hashed(in.password, &password, error))
        return 0;
    Transaction tx(db);
    if (!tx.ok())
        return fail(error, db.lastError());
    // The editor has no box for it: a new operator may log in.
    if (!db.exec(QStringLiteral("INSERT INTO admin (UserName, Password, Permit, PartName, "
                                "Remark, IsUser) VALUES (?, ?, ?, ?, ?, 1)"),
                 {name, password, permitFor(in.role), in.role.trimmed(), in.remark}))
        return fail(error, db.lastError());
    const QVariant id = db.value(QStringLiteral("SELECT UserID FROM admin WHERE ") +
                                     db.equalsNoCase(QStringLiteral("UserName")),
                                 {name});
    if (!id.isValid())
        return fail(error, db.lastError());
    // His rights rows are his role's copied; the history notes the operator.
    ChangeLog log(db);
    log.added(QStringLiteral("admin"), id);
    if (!log.write(error))
        return 0;
    // The chosen role's rights rows are copied to the new operator by name inside the transaction,
    // before the commit.
    if (!Rights::copyRoleToOperator(db, in.role, name, error))
        return 0;
    // Without a password he sets one at his first login.
    if (server && !ServerRights::createRole(db, name, in.password, error))
        return 0;
    if (!tx.commit())
        return fail(error, db.lastError());
    return id.toInt();
}

bool update(Database &db, int userId, const OperatorInput &in, const QList<RightState> &rights,
            QString *error)
{
    Transaction tx(db);
    if (!tx.ok())
        return fail(error, db.lastError());
    // The stored name, not the typed one, links the rights rows and the server role; a missing row
    // with no database error reports the operator as gone.
    const QVariant name =
        db.value(QStringLiteral("SELECT UserName FROM admin WHERE UserID = ?"), {userId});
    if (!name.isValid())
        return fail(error,
                    db.lastError().isEmpty() ? QStringLiteral("该操作员已不存在") : db.lastError());
    // The name box is locked while editing: his rights rows are linked by that name.
    QString sql = QStringLiteral("UPDATE admin SET PartName = ?, Remark = ?, Permit = ?");
    QVariantList params{in.role.trimmed(), in.remark, permitFor(in.role)};
    // Server path: the role's password changes at once and admin.Password stays as it is;
    // otherwise the hash is appended to the SET list.
    if (!in.password.isEmpty() && serverRoles(db)) {
        if (!ServerRights::setRolePassword(db, name.toString().trimmed(), in.password, error))
            return false;
    } else if (!in.password.isEmpty()) {
        QString password;
        if (!hashed(in.password, &password, error))
            return false;
        sql += QStringLiteral(", Password = ?");
        params << password;
    }
    ChangeLog log(db);
    if (!log.changing(
            QStringLiteral("admin"), QStringLiteral("UserID"), userId,
            {QStringLiteral("PartName"), QStringLiteral("Remark"), QStringLiteral("Permit")},
            params, error))
        return false;
    // A password is never shown, only that it changed.
    if (!in.password.isEmpty())
        log.changed(QStringLiteral("admin"), userId, {}, QStringLiteral("Password"), {},
                    QStringLiteral("（已修改）"));
    // userId goes last to fill the WHERE placeholder, after the SET values in their SQL order.
    params << userId;
    if (!log.write(error) || !db.exec(sql + QStringLiteral(" WHERE UserID = ?"), params))
        return fail(error, db.lastError());
    if (!Rights::save(db, RightsOwner::user(name.toString()), rights, error))
        return false;
    if (!tx.commit())
        return fail(error, db.lastError());
    return true;
}

DeleteResult remove(Database &db, int userId, QString *error)
{
    if (userId == kSystemAdminId)
        return DeleteResult::SystemAdmin;
    Transaction tx(db);
    if (!tx.ok()) {
        fail(error, db.lastError());
        return DeleteResult::Failed;
    }
    const QVariant name =
        db.value(QStringLiteral("SELECT UserName FROM admin WHERE UserID = ?"), {userId});
    if (!name.isValid()) {
        fail(error, db.lastError().isEmpty() ? QStringLiteral("该操作员已不存在") : db.lastError());
        return DeleteResult::Failed;
    }
    // Other tables keep his name in F_User: only his rights go with him.
    ChangeLog log(db);
    // Each step runs only if the one before succeeded, and the chain stops at the first failure
    // with tx uncommitted. Order: log the row, write the log, delete the admin row, delete his
    // T_UserAuthority rows by trimmed name, drop his server role when the rights are installed,
    // commit.
    if (!log.deleting(QStringLiteral("admin"), QStringLiteral("UserID"),
                      QStringLiteral("UserID = ?"), {userId}, error) ||
        !log.write(error) ||
        !db.exec(QStringLiteral("DELETE FROM admin WHERE UserID = ?"), {userId}) ||
        !db.exec(QStringLiteral("DELETE FROM T_UserAuthority WHERE ") +
                     db.equalsNoCase(QStringLiteral("UserName")),
                 {name.toString().trimmed()}) ||
        (serverRoles(db) && !ServerRights::dropRole(db, name.toString().trimmed(), error)) ||
        !tx.commit()) {
        // A message already set by the log or the role drop is kept; otherwise the database's last
        // error fills it.
        if (error && error->isEmpty())
            *error = db.lastError();
        return DeleteResult::Failed;
    }
    return DeleteResult::Deleted;
}

PasswordResult changePassword(Database &db, const QString &operatorName, const QString &oldPass,
                              const QString &newPass, const QString &confirm, QString *error)
{
    // On the server, operatorName is not used: the password changed is that of the connection's
    // own role.
    if (serverRoles(db))
        return changeServerPassword(db, oldPass, newPass, confirm, error);
    QSqlQuery q = db.query(QStringLiteral("SELECT UserID, Password FROM admin WHERE ") +
                               db.equalsNoCase(QStringLiteral("UserName")),
                           {operatorName.trimmed()});
    if (!q.isActive()) {
        fail(error, db.lastError());
        return PasswordResult::Failed;
    }
    if (!q.next())
        return PasswordResult::NoSuchOperator;
    const QVariant userId = q.value(0);
    const QString stored = q.value(1).toString();
    // Releases the SELECT's result before the UPDATE runs on the same connection.
    q.finish();
    if (!Passwords::matches(stored, oldPass))
        return PasswordResult::WrongOldPassword;
    // Unlike the server path, this path has no EmptyPassword check; an empty new password goes on
    // to hashed, which accepts it.
    if (confirm != newPass)
        return PasswordResult::ConfirmMismatch;
    QString password;
    if (!hashed(newPass, &password, error))
        return PasswordResult::Failed;
    QSqlQuery u = db.query(QStringLiteral("UPDATE admin SET Password = ? WHERE UserID = ?"),
                           {password, userId});
    if (!u.isActive()) {
        fail(error, db.lastError());
        return PasswordResult::Failed;
    }
    // No row updated means the operator's row went away after it was read.
    if (u.numRowsAffected() == 0)
        return PasswordResult::NoSuchOperator;
    return PasswordResult::Changed;
}

} // namespace Operators
