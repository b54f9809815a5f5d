#pragma once

#include "smtpsender.h"

#include <QString>

class IniFile;

// The [Mail] section of Config.ini: the server, the account and the texts a new message
// starts from. The password lives in the desktop keyring where one runs (MailPassword).
struct MailSettings
{
    SmtpAccount account;
    QString fromName;
    QString subjectTemplate;
    QString bodyTemplate;

    static const QString kDefaultSubject;
    static const QString kDefaultBody;

    bool configured() const { return !account.host.trimmed().isEmpty(); }
};

namespace MailSettingsStore {

// The settings with the password; *passwordProblem tells when the keyring could not give it.
MailSettings load(IniFile &ini, QString *passwordProblem = nullptr);
// Writes every setting and the password, or says why not in *error. *inKeyring tells where
// the password went.
bool save(IniFile &ini, const MailSettings &settings, bool *inKeyring, QString *error);
// "无" / "STARTTLS" / "SSL" as stored.
QString securityName(MailSecurity security);
MailSecurity securityFrom(const QString &name);

} // namespace MailSettingsStore
