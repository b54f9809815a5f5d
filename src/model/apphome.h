#pragma once

#include <QString>

// The folder that holds Config.ini, Reports, Export, IMG, the backups and, by default, the
// SQLite file: --home when given; else, installed, the user's own data folder
// (~/.local/share/k7); else, run from the build tree, the executable's folder.
namespace AppHome {

void set(const QString &dir);
QString dir();
// Whether the program runs from an installed prefix: <prefix>/bin with <prefix>/share/k7.
bool installed(const QString &executableDir);
// $XDG_DATA_HOME/k7, by default ~/.local/share/k7.
QString userHome();
QString path(const QString &relative);
QString configFile();
QString exportDir();
QString backupDir();
QString reportsDir();

} // namespace AppHome
