#pragma once

#include <QList>
#include <QString>

#include <Qt>

class Database;

// Whose rights rows a tree shows or a save writes: the template, a role or an operator.
struct RightsOwner
{
    enum class Kind { Template, Role, Operator };
    Kind kind = Kind::Template;
    QString name; // T_PartAuthority.PartName or T_UserAuthority.UserName

    static RightsOwner role(const QString &name) { return {Kind::Role, name}; }
    static RightsOwner user(const QString &name) { return {Kind::Operator, name}; }
};

// One node of a rights tree as a save sees it.
struct RightState
{
    QString code;
    int tag = 1; // 1 clear, 2 ticked, 3 partly ticked
};

namespace Rights {

inline constexpr int kClear = 1;
inline constexpr int kTicked = 2;
inline constexpr int kPartly = 3;

// One rights row: its code, the function's caption and its tag.
struct RightRow
{
    QString code;
    QString caption;
    int tag = kClear;
};

// 1 for a group code (two digits), 2 for a function (four), 0 for any other code: no node.
int depth(const QString &code);
Qt::CheckState checkState(int tag);
int tag(Qt::CheckState state);

// The owner's rights rows in code order; false with the database's reason in *error.
bool readRows(Database &db, const RightsOwner &owner, QList<RightRow> *out, QString *error);

// Writes the tree's tick states into the owner's rows, matching rows to nodes by code (rows
// without a node stay as they are; no row is added, so positions keep their meaning). A
// ticked node grants, a clear one revokes, a partly ticked group keeps its grant. One
// transaction; false with the database's reason in *error.
bool save(Database &db, const RightsOwner &owner, const QList<RightState> &states, QString *error);

// Copies a role's rows to a new operator in the role's code order, so that the operator's
// positions (UserAuthorityID order) match the template's. Runs inside the caller's
// transaction when there is one.
bool copyRoleToOperator(Database &db, const QString &role, const QString &userName, QString *error);

// The cost columns (T_FieldShow rows with DotSize 1 or 3) follow right "0813" of the given
// operator: shown when his row grants it, hidden otherwise (also when he has no such row).
// These settings are shared, so this changes the columns for everybody.
bool applyCostColumnRight(Database &db, const QString &operatorName, QString *error);

} // namespace Rights
