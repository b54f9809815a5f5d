#pragma once

#include <QStringList>

class Database;

// "数据初始化": the clearing actions kept in Dict_ClearData and their run in one transaction.
namespace DataClearing {

// The Action texts offered (F_Flag = 1), in stored order.
QStringList offeredActions(Database &db);
// Runs the statement of every action named, in the order given, in one transaction with the
// reading of their statements; a name without a row is skipped. All or nothing: false
// (everything rolled back, the reason in *error) when the list cannot be read or a statement
// fails.
bool run(Database &db, const QStringList &actions, QString *error = nullptr);

} // namespace DataClearing
