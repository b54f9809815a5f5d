#pragma once

#include "model/database.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QThread>

#include <functional>

#include <unistd.h>

// The two nodes under Patroni that the test command starts (tests/support/patroni.sh): their
// ports and data folders in the same order, and which of them leads now.
namespace PatroniPair {

inline QStringList ports()
{
    return qEnvironmentVariable("K7_PATRONI_PORTS").split(u',', Qt::SkipEmptyParts);
}

inline QStringList dataDirs()
{
    return qEnvironmentVariable("K7_PATRONI_DATA").split(u',', Qt::SkipEmptyParts);
}

// Empty when the pair is there to be used; else why not.
inline QString unavailable()
{
    const QString skip = qEnvironmentVariable("K7_PATRONI_SKIP");
    if (!skip.isEmpty())
        return skip;
    if (ports().size() != 2 || dataDirs().size() != 2)
        return QStringLiteral("no Patroni pair (K7_PATRONI_PORTS): ./k7 test starts one as root");
    if (geteuid() != 0)
        return QStringLiteral("the Patroni pair's servers belong to the postgres user: needs root");
    return {};
}

// The test command said why it has no pair: skip; else a CI run without one fails.
inline bool mustSkip()
{
    return !qEnvironmentVariable("K7_PATRONI_SKIP").isEmpty() ||
           qEnvironmentVariable("CI").isEmpty();
}

inline DbParams node(int port, const QString &database)
{
    DbParams p;
    p.driver = DbParams::Driver::PostgreSQL;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.user = qEnvironmentVariable("K7_PG_USER", QStringLiteral("k7"));
    p.password = qEnvironmentVariable("K7_PG_PASSWORD");
    p.database = database;
    return p;
}

inline bool eventually(const std::function<bool()> &ok, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (ok())
            return true;
        QThread::msleep(200);
    }
    return false;
}

// The port of the node that takes writes now with a synchronous standby behind it; 0 if
// none does.
inline int healthyPrimary()
{
    for (const QString &port : ports()) {
        QString error;
        auto db = Database::open(node(port.toInt(), QStringLiteral("postgres")), &error);
        if (db && !db->value("SELECT pg_is_in_recovery()").toBool() &&
            db->value("SELECT COUNT(*) FROM pg_stat_replication WHERE sync_state = 'sync'")
                    .toInt() == 1)
            return port.toInt();
    }
    return 0;
}

// Waits (an earlier test's old primary may still be rejoining as the standby) at most 90 s.
inline int waitForPrimary()
{
    int port = 0;
    eventually([&] { return (port = healthyPrimary()) != 0; }, 90000);
    return port;
}

// The other node's port.
inline int standbyOf(int primary)
{
    const QStringList p = ports();
    return p.value(1 - p.indexOf(QString::number(primary))).toInt();
}

} // namespace PatroniPair
