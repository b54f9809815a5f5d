#include "connectionconfig.h"

#include "apphome.h"
#include "inifile.h"

#include <QDir>

namespace ConnectionConfig {

DbParams read(const IniFile &ini)
{
    const QString s = QStringLiteral("DBConn");
    DbParams p;
    const QString driver = ini.value(s, QStringLiteral("Driver")).trimmed();
    p.driver = driver.compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
                       driver.compare(QStringLiteral("QPSQL"), Qt::CaseInsensitive) == 0
                   ? DbParams::Driver::PostgreSQL
                   : DbParams::Driver::SQLite;
    p.host = ini.value(s, QStringLiteral("Server")).trimmed();
    p.port = ini.intValue(s, QStringLiteral("Port"), 5432);
    p.database = ini.value(s, QStringLiteral("Database")).trimmed();
    p.user = ini.value(s, QStringLiteral("User"));
    p.password = ini.value(s, QStringLiteral("Password"));
    if (p.driver == DbParams::Driver::SQLite) {
        if (p.database.isEmpty())
            p.database = QString::fromLatin1(kDefaultSqliteFile);
        if (QDir::isRelativePath(p.database))
            p.database = AppHome::path(p.database);
    }
    return p;
}

bool write(IniFile &ini, const DbParams &p)
{
    const QString s = QStringLiteral("DBConn");
    const bool pg = p.driver == DbParams::Driver::PostgreSQL;
    return ini.setValue(s, QStringLiteral("Driver"),
                        pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")) &&
           ini.setValue(s, QStringLiteral("Server"), p.host) &&
           ini.setValue(s, QStringLiteral("Port"), p.port) &&
           ini.setValue(s, QStringLiteral("Database"), p.database) &&
           ini.setValue(s, QStringLiteral("User"), p.user) &&
           ini.setValue(s, QStringLiteral("Password"), p.password);
}

bool writeDefaults(IniFile &ini)
{
    DbParams p;
    p.database = QString::fromLatin1(kDefaultSqliteFile);
    return write(ini, p);
}

std::unique_ptr<Database> connect(IniFile &ini, QString *error)
{
    const DbParams p = read(ini);
    auto db = Database::open(p, error);
    if (db)
        return db;
    if (ini.intValue(QStringLiteral("config"), QStringLiteral("IsInternet"), -1) != 1)
        return nullptr;
    db = Database::open(p, error);
    if (db)
        ini.setValue(QStringLiteral("DBConn"), QStringLiteral("Server"), p.host);
    return db;
}

} // namespace ConnectionConfig
