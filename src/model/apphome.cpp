#include "apphome.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString &homeDir()
{
    static QString dir;
    return dir;
}
} // namespace

namespace AppHome {

void set(const QString &dir)
{
    homeDir() = QDir(dir).absolutePath();
}

QString dir()
{
    if (homeDir().isEmpty())
        return QCoreApplication::applicationDirPath();
    return homeDir();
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
