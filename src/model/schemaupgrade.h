#pragma once

#include <QList>
#include <QString>

#include <functional>

class Database;

// What brings a database from `version - 1` to `version`. A step runs inside the upgrade's
// transaction, on either database (db.isPostgres() tells which); tables, columns, indexes and
// views that the schema defines and the database still lacks are created after the last step.
struct UpgradeStep
{
    int version;
    const char *what;
    std::function<bool(Database &db, QString *error)> run;
};

// The schema's versions. The version lives in the table SchemaVersion (one row) on both
// databases, so that it is written in the same transaction as the steps and travels with every
// backup and dump; a database with the program's tables but without that table is version 1.
namespace SchemaUpgrade {

// Every step, in order of version; a new step goes at the end with the next number.
const QList<UpgradeStep> &steps();
// The version this program makes: the last step's.
int latestVersion();

// The database's version: 0 without the program's tables. -1 when it cannot be read.
int version(Database &db, QString *error);
bool writeVersion(Database &db, int version, QString *error);
// Runs the steps the database has not had, in the caller's transaction, and records the
// version. Refuses a database newer than this program.
bool runSteps(Database &db, QString *error);

// The refusal of a database that a newer program has upgraded.
QString tooNewText(int version);
// Where start-up copies an SQLite file before upgrading it: beside it, named by its version.
QString backupPath(const QString &databaseFile, int version);

enum class Outcome { UpToDate, Created, Upgraded, TooNew, Failed };
// What start-up runs: refuses a newer database, copies an SQLite file that needs upgrading
// (backupPath), then provisions. *message says what was done or why not.
Outcome bringUpToDate(Database &db, QString *message);

} // namespace SchemaUpgrade
