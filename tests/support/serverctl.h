#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <unistd.h>

// Stops and starts a PostgreSQL cluster of the test command (pg_ctl as the postgres user),
// so that tests can take the server away under a running program.
namespace ServerCtl {

// Empty when the server given by K7_PG_CTL / K7_PG_DATA can be controlled; else why not.
inline QString unavailable()
{
    if (qEnvironmentVariable("K7_PG_CTL").isEmpty() || qEnvironmentVariable("K7_PG_DATA").isEmpty())
        return QStringLiteral("no controllable PostgreSQL server (K7_PG_CTL, K7_PG_DATA: run "
                              "./k7 test)");
    if (geteuid() != 0)
        return QStringLiteral("pg_ctl runs as the postgres user, which needs root");
    return {};
}

inline bool pgctl(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    // The server inherits these: a file, never a pipe the test would wait on.
    const QString log = qEnvironmentVariable("K7_PG_LOG", QStringLiteral("/dev/null"));
    p.setStandardOutputFile(log, QIODevice::Append);
    p.setStandardErrorFile(log, QIODevice::Append);
    p.start(QStringLiteral("runuser"),
            QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                        qEnvironmentVariable("K7_PG_CTL")} +
                args);
    const bool ok =
        p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QStringLiteral("pg_ctl %1: exit %2").arg(args.join(u' ')).arg(p.exitCode());
    return ok;
}

inline bool stop(const QString &dataDir = qEnvironmentVariable("K7_PG_DATA"))
{
    return pgctl({QStringLiteral("-D"), dataDir, QStringLiteral("-m"), QStringLiteral("immediate"),
                  QStringLiteral("-w"), QStringLiteral("stop")});
}

inline bool start()
{
    return pgctl({QStringLiteral("-D"), qEnvironmentVariable("K7_PG_DATA"), QStringLiteral("-o"),
                  qEnvironmentVariable("K7_PG_OPTS"), QStringLiteral("-w"),
                  QStringLiteral("start")});
}

inline bool restart()
{
    return stop() && start();
}

} // namespace ServerCtl
