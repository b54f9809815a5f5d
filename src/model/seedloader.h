#pragma once

#include <QString>
#include <QStringList>

class Database;

// Fills freshly created tables with their starting rows: the tab-separated files under
// :/seed (one per table, column names on the first line), the two roles with their rights
// and the initial operator "Admin".
namespace SeedLoader {

bool seed(Database &db, const QStringList &createdTables, QString *error);
// Rows of one seed file: the header first. Empty when there is no file for the table.
QList<QStringList> readTsv(const QString &table);

inline constexpr auto kSuperRole = u"超级管理员";
inline constexpr auto kPlainRole = u"普通用户";

} // namespace SeedLoader
