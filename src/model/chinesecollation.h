#pragma once

class QSqlDatabase;
class QString;

// Chinese text sorted the way a Chinese reader expects it: by pinyin (ICU's "zh" order),
// not by code point. Each database gets a collation named kName.
namespace ChineseCollation {

inline constexpr char kName[] = "k7_zh";

// SQLite: registers the collation on the connection (it lives as long as the connection).
// PostgreSQL: creates the ICU collation once per database. False when the database cannot
// have it; text then sorts by the database's own rules.
bool install(QSqlDatabase &db, bool postgres);

// Orders two texts as the collation does.
int compare(const QString &a, const QString &b);

} // namespace ChineseCollation
