#pragma once

#include <QDate>
#include <QString>

class CurrentOperator;
class Database;

// Clearing the history of changes before a date: the administrator's alone (on PostgreSQL
// the server refuses anybody else, too).
namespace HistoryClearing {

enum class Result { Cleared, NotAdministrator, Failed };

// *removed: entries deleted; *error: the database's reason when Failed.
Result run(Database &db, const CurrentOperator &op, const QDate &before, int *removed,
           QString *error);
// The question asked before clearing.
QString question(const QDate &before);

} // namespace HistoryClearing
