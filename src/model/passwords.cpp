/*
 * Hashes and checks operator passwords with libsodium's Argon2id string format, starting the
 * library once on first use.
 */
#include "passwords.h"

#include <sodium.h>

namespace {
bool ready()
{
    // The static runs sodium_init once; a failure is remembered, and hashing then gives empty and
    // checking false.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
} // namespace

namespace Passwords {

QString hash(const QString &password)
{
    if (password.isEmpty() || !ready())
        return {};
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    return stored.startsWith(QStringLiteral("$argon2id$"));
}

bool matches(const QString &stored, const QString &typed)
{
    // Anything not in the hash format is compared as plain text, character for character.
    if (!isHash(stored))
        return stored == typed;
    if (typed.isEmpty() || !ready())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = typed.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), pw.size()) == 0;
}

} // namespace Passwords
