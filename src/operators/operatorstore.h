#pragma once

#include "rightsstore.h"

#include <QList>
#include <QString>

class Database;

// What the rights editor's boxes hold for an operator.
struct OperatorInput
{
    QString name;
    QString password; // as typed; hashed before it is stored
    QString role;
    QString remark;
};

// Operators (table admin) and their rights rows: the rules behind the operator list, the
// rights editor and the password dialog, callable without a window.
namespace Operators {

inline constexpr int kSystemAdminId = 1;
inline constexpr auto kPlainRole = u"普通用户";
inline constexpr auto kSuperRole = u"超级管理员";

// Why an operator cannot be added (or Ok). The texts are what the editor shows.
enum class Refusal { None, NameEmpty, NameTooLong, RoleEmpty, RemarkTooLong, NameTaken };
QString refusalText(Refusal r);

// 1 for an ordinary user, 0 for every other role.
int permitFor(const QString &role);
// The name as stored: blanks around it removed.
QString storedName(const QString &typed);

// The input checks of adding, in the editor's order; NameTaken looks the name up without
// regard to case. *error gets the database's reason when the look-up fails (then None).
Refusal checkNew(Database &db, const OperatorInput &in, QString *error = nullptr);

// Adds the operator (allowed to log in) and copies the role's rights to him, all or nothing.
// Returns his UserID, or 0 with the reason in *error. Does not repeat the input checks.
int add(Database &db, const OperatorInput &in, QString *error);

// Saves an edited operator and his ticked rights in one transaction. An empty password
// keeps the stored one: the editor never shows a stored password, only takes a new one.
bool update(Database &db, int userId, const OperatorInput &in, const QList<RightState> &rights,
            QString *error);

enum class DeleteResult { Deleted, SystemAdmin, Failed };
// Deletes the operator and his rights rows together; the system administrator stays.
DeleteResult remove(Database &db, int userId, QString *error);

// Changing one's own password.
// On a server with the operators' roles it changes his role's password (sent as a SCRAM
// verifier); the server refuses an empty one (EmptyPassword).
enum class PasswordResult {
    Changed,
    WrongOldPassword,
    ConfirmMismatch,
    EmptyPassword,
    NoSuchOperator,
    Failed
};
PasswordResult changePassword(Database &db, const QString &operatorName, const QString &oldPass,
                              const QString &newPass, const QString &confirm, QString *error);

} // namespace Operators
