#pragma once

#include <QString>

class IniFile;

// Where the mail account's password is kept: in the desktop keyring (Secret Service over
// D-Bus, through QtKeychain) when one answers, otherwise in Config.ini, which is then made
// readable by its owner only. [Mail] PasswordStore says which.
namespace MailPassword {

inline const QString kKeyring = QStringLiteral("keyring");
inline const QString kConfig = QStringLiteral("config");

// The stored password; false with *error when the keyring holds it but does not answer.
bool read(IniFile &ini, QString *password, QString *error);
// Stores it, in the keyring when one answers; *inKeyring tells which.
bool write(IniFile &ini, const QString &password, bool *inKeyring, QString *error);
// The keyring's entry for this home's Config.ini (several homes, several accounts).
QString keyringKey(const IniFile &ini);

} // namespace MailPassword
