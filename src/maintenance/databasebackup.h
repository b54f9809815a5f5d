#pragma once

#include <QDate>
#include <QString>

class Database;

// A full copy of the program's database written to a file: SQLite copies itself with
// VACUUM INTO, PostgreSQL is dumped with pg_dump in its custom format (restored with
// pg_restore). The target is a path on this workstation.
namespace DatabaseBackup {

// The proposed file name: the database's name, "-", the day as yyyy-MM-dd, ".bak".
QString proposedName(const QString &database, const QDate &day);
// Replaces `target` with a backup of `db`. False, with the reason in *error, on failure; a
// failed attempt leaves no partial file under the target's name.
bool run(Database &db, const QString &target, QString *error);

} // namespace DatabaseBackup
