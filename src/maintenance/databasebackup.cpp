#include "databasebackup.h"

#include "model/database.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

constexpr int kDumpTimeoutMs = 30 * 60 * 1000;

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

bool sqliteCopy(Database &db, const QString &path, QString *error)
{
    return db.exec(QStringLiteral("VACUUM INTO ?"), {path}) || fail(error, db.lastError());
}

bool postgresDump(const DbParams &p, const QString &path, QString *error)
{
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password never appears on a command line other users could read.
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    dump.setProcessEnvironment(env);
    dump.start(QStringLiteral("pg_dump"),
               {QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                QStringLiteral("--host=") + p.host, QStringLiteral("--port=%1").arg(p.port),
                QStringLiteral("--username=") + p.user, QStringLiteral("--file=") + path,
                QStringLiteral("--dbname=") + p.database});
    if (!dump.waitForStarted())
        return fail(error, QStringLiteral("无法启动 pg_dump：") + dump.errorString());
    if (!dump.waitForFinished(kDumpTimeoutMs)) {
        dump.kill();
        return fail(error, QStringLiteral("pg_dump 超时"));
    }
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        return fail(error, QString::fromLocal8Bit(dump.readAllStandardError()).trimmed());
    return true;
}

} // namespace

namespace DatabaseBackup {

QString proposedName(const QString &database, const QDate &day)
{
    return database + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".bak");
}

bool run(Database &db, const QString &target, QString *error)
{
    // Written beside the target first, so a failure never leaves a partial backup behind.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    const bool written =
        db.isPostgres() ? postgresDump(db.params(), temp, error) : sqliteCopy(db, temp, error);
    if (!written) {
        QFile::remove(temp);
        return false;
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("无法替换文件 ") + target);
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("无法写入文件 ") + target);
    }
    return true;
}

} // namespace DatabaseBackup
