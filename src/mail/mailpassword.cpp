#include "mailpassword.h"

#include "model/inifile.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace {

const QString kSection = QStringLiteral("Mail");
const QString kService = QStringLiteral("k7-mail");
// A keyring that is being started by D-Bus may take a moment; one that never answers must not
// hold the window.
constexpr int kKeyringWaitMs = 8000;

// Runs a keyring job to its end or the wait; false with the reason otherwise.
bool finish(QKeychain::Job *job, QString *error)
{
    QEventLoop loop;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(kKeyringWaitMs, &loop, &QEventLoop::quit);
    job->start();
    if (!done)
        loop.exec();
    if (!done) {
        *error = QStringLiteral("桌面密钥环没有响应");
        return false;
    }
    if (job->error() != QKeychain::NoError) {
        *error = job->errorString();
        return false;
    }
    return true;
}

bool ownerOnly(const IniFile &ini)
{
    return QFile::setPermissions(ini.path(), QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace

namespace MailPassword {

QString keyringKey(const IniFile &ini)
{
    return QStringLiteral("smtp:") + ini.path();
}

bool read(IniFile &ini, QString *password, QString *error)
{
    if (ini.value(kSection, QStringLiteral("PasswordStore")) != kKeyring) {
        *password = ini.value(kSection, QStringLiteral("Password"));
        return true;
    }
    auto *job = new QKeychain::ReadPasswordJob(kService);
    job->setKey(keyringKey(ini));
    if (!finish(job, error)) {
        *error = QStringLiteral("无法从桌面密钥环读取邮件密码：") + *error;
        return false;
    }
    *password = job->textData();
    return true;
}

bool write(IniFile &ini, const QString &password, bool *inKeyring, QString *error)
{
    auto *job = new QKeychain::WritePasswordJob(kService);
    job->setKey(keyringKey(ini));
    job->setTextData(password);
    QString keyringError;
    *inKeyring = finish(job, &keyringError);
    if (*inKeyring) {
        // No copy stays behind in the file once the keyring holds it.
        if (ini.setValue(kSection, QStringLiteral("PasswordStore"), kKeyring) &&
            ini.setValue(kSection, QStringLiteral("Password"), QString()))
            return true;
        *error = QStringLiteral("无法写入 ") + ini.path();
        return false;
    }
    // Made private before the password is written into it.
    if (!ini.setValue(kSection, QStringLiteral("PasswordStore"), kConfig) || !ownerOnly(ini) ||
        !ini.setValue(kSection, QStringLiteral("Password"), password) || !ownerOnly(ini)) {
        *error = QStringLiteral("无法写入 ") + ini.path();
        return false;
    }
    return true;
}

} // namespace MailPassword
