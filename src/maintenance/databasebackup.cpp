#include "databasebackup.h"

#include "model/database.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDriver>

#include <sqlite3.h>
#include <sys/stat.h>

namespace {

constexpr int kDumpTimeoutMs = 30 * 60 * 1000;
constexpr int kPaceMs = 50;
constexpr int kBusyTries = 250; // 20 ms apart: five seconds of another program's lock

using DatabaseBackup::Progress;
using DatabaseBackup::Result;

Result fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return Result::Failed;
}

sqlite3 *sqliteHandle(Database &db)
{
    const QVariant handle = db.handle().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

// Copies the database page by page with SQLite's backup interface. Between two steps no
// statement runs, so the progress may redraw the screen (and the screen may use the
// connection: pages it changes are copied again).
Result sqliteCopy(Database &db, const QString &path, QString *error, const Progress &progress)
{
    sqlite3 *source = sqliteHandle(db);
    if (!source)
        return fail(error, QStringLiteral("不是SQLite数据库连接"));
    sqlite3 *target = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &target,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(target));
        sqlite3_close(target);
        return fail(error, why);
    }
    sqlite3_backup *copy = sqlite3_backup_init(target, "main", source, "main");
    int rc = copy ? SQLITE_OK : sqlite3_errcode(target);
    QString why = copy ? QString() : QString::fromUtf8(sqlite3_errmsg(target));
    bool cancelled = false;
    int busy = 0;
    QElapsedTimer paced;
    while (copy && (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED)) {
        // Asked before the first step, then every few hundredths of a second.
        if (progress && (!paced.isValid() || paced.elapsed() >= kPaceMs)) {
            paced.start();
            const int total = sqlite3_backup_pagecount(copy);
            const int left = sqlite3_backup_remaining(copy);
            if (!progress(total > 0 ? std::min(99, (total - left) * 100 / total) : 0)) {
                cancelled = true;
                break;
            }
        }
        rc = sqlite3_backup_step(copy, 256);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            continue;
        if (++busy > kBusyTries)
            break;
        sqlite3_sleep(20);
    }
    if (copy && !cancelled && rc != SQLITE_DONE)
        why = QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_backup_finish(copy);
    // One self-contained file, whatever journal the program's database keeps.
    if (why.isEmpty() && !cancelled &&
        sqlite3_exec(target, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        why = QString::fromUtf8(sqlite3_errmsg(target));
    sqlite3_close(target);
    if (cancelled)
        return Result::Cancelled;
    if (!why.isEmpty())
        return fail(error, why);
    if (progress)
        progress(100);
    return Result::Written;
}

// The temporary file and whatever journal SQLite kept beside it.
void removeTemp(const QString &temp)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(temp + QLatin1String(suffix));
}

// A value in libpq's keyword = value form, quoted so spaces and quotes stay inside it.
QString connValue(const QString &value)
{
    QString v = value;
    v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + v + u'\'';
}

bool listsSeveral(const DbParams &p)
{
    return p.host.contains(u',') || p.ports.contains(u',');
}

// Where pg_dump finds the database: like the program's own connection, several hosts or ports
// ("db1,db2", "5432,5433") are tried in turn for the one that takes writes.
QStringList serverArguments(const DbParams &p)
{
    const QString hosts = QString(p.host).remove(u' ');
    const QString ports = QString(p.ports).remove(u' ');
    if (!listsSeveral(p))
        return {QStringLiteral("--host=") + hosts, QStringLiteral("--port=%1").arg(p.port),
                QStringLiteral("--dbname=") + p.database};
    const QString port = ports.isEmpty() ? QString::number(p.port) : ports;
    return {QStringLiteral("--dbname=dbname=%1 host=%2 port=%3 target_session_attrs=read-write")
                .arg(connValue(p.database), connValue(hosts), connValue(port))};
}

// The server a connection like `p` reaches now: with several listed, the one libpq picks for
// writes, as it does for pg_dump.
QString reachedServer(const DbParams &p)
{
    if (!listsSeveral(p))
        return QStringLiteral("%1:%2").arg(p.host.trimmed()).arg(p.port);
    QString error;
    const auto probe = Database::open(p, &error);
    return probe ? probe->serverName() : QString();
}

Result postgresDump(const DbParams &p, const QString &path, QString *error,
                    const Progress &progress, QString *server)
{
    const QString before = reachedServer(p);
    QProcess dump;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password never appears on a command line other users could read.
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    dump.setProcessEnvironment(env);
    dump.start(QStringLiteral("pg_dump"),
               QStringList{QStringLiteral("--format=custom"), QStringLiteral("--no-password"),
                           QStringLiteral("--username=") + p.user,
                           QStringLiteral("--file=") + path} +
                   serverArguments(p));
    if (!dump.waitForStarted())
        return fail(error, QStringLiteral("无法启动 pg_dump：") + dump.errorString());
    QElapsedTimer running;
    running.start();
    // The dump's size is not known beforehand: the operator sees that it runs, and may stop it.
    bool cancelled = false;
    for (;;) {
        if (progress && !progress(-1)) {
            cancelled = true;
            break;
        }
        if (dump.waitForFinished(progress ? kPaceMs : kDumpTimeoutMs) ||
            dump.state() == QProcess::NotRunning || running.elapsed() > kDumpTimeoutMs)
            break;
    }
    if (dump.state() != QProcess::NotRunning) {
        dump.kill();
        dump.waitForFinished();
        return cancelled ? Result::Cancelled : fail(error, QStringLiteral("pg_dump 超时"));
    }
    if (dump.exitStatus() != QProcess::NormalExit || dump.exitCode() != 0)
        return fail(error, QString::fromLocal8Bit(dump.readAllStandardError()).trimmed());
    if (progress)
        progress(100);
    // pg_dump does not say where it connected; a failover in the meantime names both.
    const QString after = reachedServer(p);
    if (server)
        *server = before == after || before.isEmpty() ? after
                  : after.isEmpty()                   ? before
                                                      : before + QStringLiteral(" / ") + after;
    return Result::Written;
}

} // namespace

namespace DatabaseBackup {

QString writtenText(const QString &server, const QString &database, const QString &target)
{
    if (server.isEmpty())
        return QStringLiteral("数据库备份成功！文件备份在") + target;
    return QStringLiteral("数据库备份成功！已备份服务器 %1 上的数据库 %2，文件备份在%3")
        .arg(server, database, target);
}

QString proposedName(const QString &database, const QDate &day)
{
    return database + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral(".bak");
}

bool isLiveFile(const Database &db, const QString &target)
{
    if (db.isPostgres())
        return false;
    const QString live = db.params().database;
    // The database with its journal files: the same file under any name, through any link.
    for (const char *suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = live + QLatin1String(suffix);
        const QString a = QFileInfo(file).canonicalFilePath();
        const QString b = QFileInfo(target).canonicalFilePath();
        if (!a.isEmpty() && a == b)
            return true;
        struct stat x
        {
        }, y{};
        if (::stat(QFile::encodeName(file).constData(), &x) == 0 &&
            ::stat(QFile::encodeName(target).constData(), &y) == 0 && x.st_dev == y.st_dev &&
            x.st_ino == y.st_ino)
            return true;
    }
    return false;
}

Result run(Database &db, const QString &target, QString *error, const Progress &progress,
           QString *server)
{
    if (server)
        server->clear();
    if (isLiveFile(db, target))
        return fail(error, kLiveFile + target);
    // Written beside the target first, so a failure never leaves a partial backup behind.
    const QString temp = target + QStringLiteral(".part");
    removeTemp(temp);
    const Result written = db.isPostgres()
                               ? postgresDump(db.params(), temp, error, progress, server)
                               : sqliteCopy(db, temp, error, progress);
    if (written != Result::Written) {
        removeTemp(temp);
        return written;
    }
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("无法替换文件 ") + target);
    }
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        return fail(error, QStringLiteral("无法写入文件 ") + target);
    }
    return Result::Written;
}

} // namespace DatabaseBackup
