/*
 * Maps MailSettings to and from the [Mail] section of the IniFile. Texts go through stored and
 * unstored so line breaks survive in a one-line value; security goes through securityName and
 * securityFrom; the password is read and written by MailPassword, apart from the other keys. load
 * falls back to defaults for missing keys, and save writes every key before the password, putting
 * the earlier values back if any write fails.
 */
#include "mailsettings.h"

#include "mailpassword.h"
#include "model/inifile.h"

namespace {
const QString kSection = QStringLiteral("Mail");

// Stored texts keep their line breaks as "\n".
QString stored(const QString &text)
{
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'\n', QStringLiteral("\\n"));
    out.remove(u'\r');
    return out;
}

// A backslash takes the next character as it is, except n, which gives a line break; a backslash
// at the very end is kept. Example: C:\\new\nx gives back C:\new, a break, then x.
QString unstored(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\' && i + 1 < text.size()) {
            out += text[i + 1] == u'n' ? QChar(u'\n') : text[i + 1];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
} // namespace

const QString MailSettings::kDefaultSubject = QStringLiteral("{单据} {编号} - {本公司}");
const QString MailSettings::kDefaultBody =
    QStringLiteral("{客户}：\n\n您好！附件是{单据} {编号}（PDF 文件），请查收。\n\n{本公司}");

namespace MailSettingsStore {

// StartTls breaks out to the last return, so any value outside the named cases is also stored as
// STARTTLS.
QString securityName(MailSecurity security)
{
    switch (security) {
    case MailSecurity::None:
        return QStringLiteral("无");
    case MailSecurity::Ssl:
        return QStringLiteral("SSL");
    case MailSecurity::StartTls:
        break;
    }
    return QStringLiteral("STARTTLS");
}

// "SSL" and "none" match in any case, "无" only exactly; anything else, the empty string included,
// reads as StartTls.
MailSecurity securityFrom(const QString &name)
{
    if (name.compare(QLatin1String("SSL"), Qt::CaseInsensitive) == 0)
        return MailSecurity::Ssl;
    if (name == QStringLiteral("无") ||
        name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return MailSecurity::None;
    return MailSecurity::StartTls;
}

MailSettings load(IniFile &ini, QString *passwordProblem)
{
    MailSettings s;
    SmtpAccount &a = s.account;
    a.host = ini.value(kSection, QStringLiteral("Server")).trimmed();
    a.security = securityFrom(ini.value(kSection, QStringLiteral("Security")));
    // The default port follows the security just read: 465 for SSL, 587 for StartTls and None
    // alike.
    const int defaultPort = a.security == MailSecurity::Ssl ? 465 : 587;
    a.port = ini.intValue(kSection, QStringLiteral("Port"), defaultPort);
    a.user = ini.value(kSection, QStringLiteral("User"));
    a.fromAddress = ini.value(kSection, QStringLiteral("From")).trimmed();
    a.caFile = ini.value(kSection, QStringLiteral("CaFile")).trimmed();
    // Seconds to wait for each answer of the server; a slow server may need more.
    a.responseSeconds = qBound(1, ini.intValue(kSection, QStringLiteral("Timeout"), 30), 600);
    s.fromName = ini.value(kSection, QStringLiteral("FromName"));
    // The default is passed through stored, so unstored turns it back into the same text when the
    // key is missing.
    s.subjectTemplate = unstored(
        ini.value(kSection, QStringLiteral("Subject"), stored(MailSettings::kDefaultSubject)));
    s.bodyTemplate =
        unstored(ini.value(kSection, QStringLiteral("Body"), stored(MailSettings::kDefaultBody)));
    QString problem;
    // A failed read is reported only when the caller passed passwordProblem; the other settings
    // are returned either way.
    if (!MailPassword::read(ini, &a.password, &problem) && passwordProblem)
        *passwordProblem = problem;
    return s;
}

bool save(IniFile &ini, const MailSettings &s, bool *inKeyring, QString *error)
{
    const SmtpAccount &a = s.account;
    // Trimmed the same way load trims them, so a save followed by a load gives equal values.
    const QList<QPair<QString, QString>> values = {
        {QStringLiteral("Server"), a.host.trimmed()},
        {QStringLiteral("Port"), QString::number(a.port)},
        {QStringLiteral("Security"), securityName(a.security)},
        {QStringLiteral("User"), a.user},
        {QStringLiteral("From"), a.fromAddress.trimmed()},
        {QStringLiteral("CaFile"), a.caFile.trimmed()},
        {QStringLiteral("FromName"), s.fromName},
        {QStringLiteral("Subject"), stored(s.subjectTemplate)},
        {QStringLiteral("Body"), stored(s.bodyTemplate)}};
    // The current value of each key, as ini.value returns it, is taken before anything is written,
    // so restore can put it back.
    QList<QPair<QString, QString>> before;
    for (const auto &[key, value] : values)
        before.append({key, ini.value(kSection, key)});
    // All or nothing: a failure puts back what was there.
    const auto restore = [&] {
        for (const auto &[key, value] : before)
            ini.setValue(kSection, key, value);
    };
    for (const auto &[key, value] : values)
        if (!ini.setValue(kSection, key, value)) {
            *error = QStringLiteral("无法写入 ") + ini.path();
            restore();
            return false;
        }
    // The password goes last; when it fails, MailPassword::write has already filled error, and the
    // other keys are put back too.
    if (MailPassword::write(ini, a.password, inKeyring, error))
        return true;
    restore();
    return false;
}

} // namespace MailSettingsStore
