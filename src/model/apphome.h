#pragma once

#include <QString>

// The folder that holds Config.ini, Reports, Export, IMG, the backups and, by default, the
// SQLite file: the executable's folder unless --home names another.
namespace AppHome {

void set(const QString &dir);
QString dir();
QString path(const QString &relative);
QString configFile();
QString exportDir();
QString backupDir();
QString reportsDir();

} // namespace AppHome
