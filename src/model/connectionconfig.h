#pragma once

#include "database.h"

class IniFile;

// [DBConn] of Config.ini as connection parameters, and back.
namespace ConnectionConfig {

inline constexpr auto kDefaultSqliteFile = "k7.db";

DbParams read(const IniFile &ini);
bool write(IniFile &ini, const DbParams &params);
// Writes the settings of the embedded database into a Config.ini that has none.
bool writeDefaults(IniFile &ini);
// Opens the configured database; with [config] IsInternet=1 a failed attempt is retried once.
std::unique_ptr<Database> connect(IniFile &ini, QString *error);

} // namespace ConnectionConfig
