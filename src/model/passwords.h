#pragma once

#include <QString>

// Operator passwords are kept as Argon2id hashes. An empty password stays empty (no password);
// a password stored in clear text by an older version still matches, exactly.
namespace Passwords {

// Empty for an empty password, and also when hashing failed: callers check for that.
QString hash(const QString &password);
bool isHash(const QString &stored);
// True when `typed` is the password `stored` stands for (blanks count, case counts).
bool matches(const QString &stored, const QString &typed);

} // namespace Passwords
