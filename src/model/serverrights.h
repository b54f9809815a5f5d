#pragma once

#include <QList>
#include <QString>

class Database;

// The operators' rights enforced by a PostgreSQL server. Every operator is a database role of
// his own name (a member of the group role "k7_operator"); row-level security on the customer
// register and what hangs from it gives him the rows his rights let the program's lists show,
// and the rights, operators and data clearing are the administrator's. Before a login the
// program connects as "k7_login", which may only list the operators' names.
//
// Roles belong to the whole server, not to one database: a server that holds more than one
// database of this program gives each its own role prefix.
//
// SQLite (one workstation, the operator owns the file) has none of this.
namespace ServerRights {

inline constexpr auto kOperatorGroup = "k7_operator";
inline constexpr auto kLoginRole = "k7_login";
// The right (position) that makes an operator an administrator: operators and rights.
inline constexpr int kAdminRight = 34;

// One operator as the login dialog lists him.
struct LoginName
{
    QString name;
    QString role;
    // He has no password yet and must set one before he can log in.
    bool needsPassword = false;
};

// "name" as an SQL identifier, whatever it holds.
QString quoteIdentifier(const QString &name);
// The password as PostgreSQL keeps it (a SCRAM-SHA-256 verifier), so that the password itself
// never travels in a statement or lands in a server log.
QString scramVerifier(const QString &password);

// True when the database has the server rights set up.
bool isInstalled(Database &db);
// Sets up (or brings up to date) roles, grants, functions and policies. Idempotent; run by
// the database's owner, who needs CREATEROLE. Operators without a role get one, without a
// password: they set it at their next login. The connection's role prefix (lower-case
// letters, digits and "_"; Config.ini's RolePrefix) goes before every role name. Does nothing
// on SQLite. False with the reason in *error.
bool install(Database &db, QString *error);

// The operators allowed to log in, in the login list's order (the login role may call it).
QList<LoginName> loginNames(Database &db, QString *error);
// Gives an operator without a password his first one. False when he has one already.
bool setFirstPassword(Database &db, const QString &name, const QString &password, QString *error);

// The administrator's work on operators' roles (refused by the server for anybody else).
// An empty password leaves the operator to set it at his next login.
bool createRole(Database &db, const QString &name, const QString &password, QString *error);
bool setRolePassword(Database &db, const QString &name, const QString &password, QString *error);
bool setRoleLogin(Database &db, const QString &name, bool mayLogin, QString *error);
bool renameRole(Database &db, const QString &oldName, const QString &newName, QString *error);
bool dropRole(Database &db, const QString &name, QString *error);
// Changes the password of the role of the connection itself.
bool setOwnPassword(Database &db, const QString &password, QString *error);

} // namespace ServerRights
