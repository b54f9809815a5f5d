#pragma once

#include "database.h"

class IniFile;

// [DBConn] of Config.ini as connection parameters, and back.
namespace ConnectionConfig {

inline constexpr auto kDefaultSqliteFile = "k7.db";

DbParams read(const IniFile &ini);
bool write(IniFile &ini, const DbParams &params);
// True for a value of SSLMode that libpq knows (or none).
bool isSslMode(const QString &mode);
// Writes the settings of the embedded database into a Config.ini that has none.
bool writeDefaults(IniFile &ini);
// Why a connection could not be opened, in the operator's words: the server cannot be
// reached, the login was refused, the database is missing (or, embedded, the file cannot be
// used), followed by the driver's own text.
QString failureReason(const DbParams &params, const QString &driverText);
// Opens the configured database; with [config] IsInternet=1 a failed attempt is retried once.
std::unique_ptr<Database> connect(IniFile &ini, QString *error);

} // namespace ConnectionConfig
