/*
 * Turns the [DBConn] section into DbParams and back, normalising the driver, the port list and
 * relative paths on the way in. connect() checks SSLMode first, then opens the database, retries
 * once only when [config] IsInternet is 1, and after a successful retry writes the host back to
 * Server. failureReason() matches keywords in the driver's text to choose an operator message.
 */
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
    // Only "PostgreSQL" or "QPSQL", in any case, selects PostgreSQL; an empty Driver or any other
    // word means SQLite.
    p.driver = driver.compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) == 0 ||
                       driver.compare(QStringLiteral("QPSQL"), Qt::CaseInsensitive) == 0
                   ? DbParams::Driver::PostgreSQL
                   : DbParams::Driver::SQLite;
    p.host = ini.value(s, QStringLiteral("Server")).trimmed();
    // Several servers have one port each ("5432,5433"); one port serves them all.
    const QString ports = ini.value(s, QStringLiteral("Port")).trimmed();
    if (ports.contains(u',')) {
        p.ports = ports;
        // The first entry, trimmed, becomes the single port: " 5432 ,5433" gives 5432, and text
        // that is not a number gives 0.
        p.port = ports.section(u',', 0, 0).trimmed().toInt();
    } else {
        // 5432 is the fallback passed to intValue for a single port.
        p.port = ini.intValue(s, QStringLiteral("Port"), 5432);
    }
    p.database = ini.value(s, QStringLiteral("Database")).trimmed();
    // User and password are not trimmed, so blanks in them are kept.
    p.user = ini.value(s, QStringLiteral("User"));
    p.password = ini.value(s, QStringLiteral("Password"));
    // Lower-casing lets "Require" pass isSslMode, whose list is compared case-sensitively.
    p.sslMode = ini.value(s, QStringLiteral("SSLMode")).trimmed().toLower();
    p.sslRootCert = ini.value(s, QStringLiteral("SSLRootCert")).trimmed();
    p.rolePrefix = ini.value(s, QStringLiteral("RolePrefix")).trimmed();
    if (!p.sslRootCert.isEmpty() && QDir::isRelativePath(p.sslRootCert))
        p.sslRootCert = AppHome::path(p.sslRootCert);
    // Only the embedded file gets a default name and a path under the application home; a
    // PostgreSQL database name is kept as typed.
    if (p.driver == DbParams::Driver::SQLite) {
        if (p.database.isEmpty())
            p.database = QString::fromLatin1(kDefaultSqliteFile);
        if (QDir::isRelativePath(p.database))
            p.database = AppHome::path(p.database);
    }
    return p;
}

namespace {

// Encryption keys appear in Config.ini once somebody sets them.
bool writeOptional(IniFile &ini, const QString &key, const QString &value)
{
    const QString s = QStringLiteral("DBConn");
    // Succeeds without writing when the value is empty and the key is absent; an empty value over
    // an existing key is still written, so clearing a setting is stored.
    return (value.isEmpty() && !ini.contains(s, key)) || ini.setValue(s, key, value);
}

} // namespace

bool write(IniFile &ini, const DbParams &p)
{
    const QString s = QStringLiteral("DBConn");
    const bool pg = p.driver == DbParams::Driver::PostgreSQL;
    // Writing stops at the first failed setValue, leaving later keys unwritten. A port list is
    // written as its text, so read() finds the comma again.
    return ini.setValue(s, QStringLiteral("Driver"),
                        pg ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite")) &&
           ini.setValue(s, QStringLiteral("Server"), p.host) &&
           (p.ports.isEmpty() ? ini.setValue(s, QStringLiteral("Port"), p.port)
                              : ini.setValue(s, QStringLiteral("Port"), p.ports)) &&
           ini.setValue(s, QStringLiteral("Database"), p.database) &&
           ini.setValue(s, QStringLiteral("User"), p.user) &&
           ini.setValue(s, QStringLiteral("Password"), p.password) &&
           writeOptional(ini, QStringLiteral("SSLMode"), p.sslMode) &&
           writeOptional(ini, QStringLiteral("SSLRootCert"), p.sslRootCert) &&
           writeOptional(ini, QStringLiteral("RolePrefix"), p.rolePrefix);
}

bool isSslMode(const QString &mode)
{
    static const QStringList modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return mode.isEmpty() || modes.contains(mode);
}

bool writeDefaults(IniFile &ini)
{
    // All other fields keep DbParams's defaults; the bare file name is resolved later by read().
    DbParams p;
    p.database = QString::fromLatin1(kDefaultSqliteFile);
    return write(ini, p);
}

QString failureReason(const DbParams &params, const QString &driverText)
{
    const QString text = driverText.trimmed();
    auto has = [&text](const char *words) {
        return text.contains(QLatin1String(words), Qt::CaseInsensitive);
    };
    QString reason;
    // Login words are tested before SSL words, so a text saying both "SSL" and "password
    // authentication failed" is reported as a refused login.
    if (params.driver == DbParams::Driver::SQLite)
        reason = QStringLiteral("无法打开数据库文件 ") + params.database;
    else if (has("password authentication failed") || has("no pg_hba.conf entry") ||
             (has("role \"") && has("does not exist")) || has("authentication failed") ||
             has("no password supplied"))
        reason = QStringLiteral("数据库服务器拒绝登录（用户名或密码不对）");
    else if (has("certificate") || has("SSL") || has("sslmode") || has("root cert"))
        reason = QStringLiteral(
                     "与数据库服务器 %1 的加密连接未能建立（证书、主机名或 SSLMode 设置不对）")
                     .arg(params.host);
    else if (has("database \"") && has("does not exist"))
        reason = QStringLiteral("数据库 %1 不存在").arg(params.database);
    else
        reason = QStringLiteral("无法连接到数据库服务器 %1").arg(params.host);
    return text.isEmpty() ? reason : reason + QStringLiteral("：") + text;
}

std::unique_ptr<Database> connect(IniFile &ini, QString *error)
{
    const DbParams p = read(ini);
    // An unknown SSLMode fails before any connection is tried.
    if (!isSslMode(p.sslMode)) {
        if (error)
            *error = QStringLiteral("Config.ini 中的 SSLMode “%1” 无效（可用 disable、require、"
                                    "verify-full）")
                         .arg(p.sslMode);
        return nullptr;
    }
    auto db = Database::open(p, error);
    if (db)
        return db;
    // A missing IsInternet reads as -1, so only an explicit 1 allows the second attempt.
    if (ini.intValue(QStringLiteral("config"), QStringLiteral("IsInternet"), -1) != 1)
        return nullptr;
    db = Database::open(p, error);
    if (db)
        ini.setValue(QStringLiteral("DBConn"), QStringLiteral("Server"), p.host);
    return db;
}

} // namespace ConnectionConfig
