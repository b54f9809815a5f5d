/*
 * Resolves the folder that holds the program's files. A folder given to set() wins; otherwise an
 * installed program uses the user's data folder, and any other run uses the executable's own
 * folder. The path helpers append fixed names to that folder.
 */
#include "apphome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString &homeDir()
{
    // Empty until set() is called; dir() reads empty as "not set".
    static QString dir;
    return dir;
}
} // namespace

namespace AppHome {

void set(const QString &dir)
{
    homeDir() = QDir(dir).absolutePath();
}

bool installed(const QString &executableDir)
{
    const QDir bin(executableDir);
    // True only for a folder named bin whose sibling share/k7 is a directory, e.g. /usr/bin beside
    // /usr/share/k7.
    return bin.dirName() == QLatin1String("bin") &&
           QFileInfo(bin.filePath(QStringLiteral("../share/k7"))).isDir();
}

QString userHome()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("k7"));
}

QString dir()
{
    if (!homeDir().isEmpty())
        return homeDir();
    const QString executableDir = QCoreApplication::applicationDirPath();
    // An installed program cannot write beside itself; each user gets his own home.
    if (installed(executableDir))
        return userHome();
    return executableDir;
}

QString path(const QString &relative)
{
    return QDir(dir()).filePath(relative);
}

QString configFile()
{
    return path(QStringLiteral("Config.ini"));
}
QString exportDir()
{
    return path(QStringLiteral("Export"));
}
QString backupDir()
{
    return path(QStringLiteral("Backup"));
}
QString reportsDir()
{
    return path(QStringLiteral("Reports"));
}

} // namespace AppHome
