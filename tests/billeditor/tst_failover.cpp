/*
 * Checks that an open database connection follows a PostgreSQL primary to its streaming standby
 * once the standby is promoted. Helpers build loopback connection parameters, poll a condition for
 * up to 30 seconds, count bills on one server through a fresh connection, and save one two-line
 * bill. The test creates a new database on the primary and waits until it replicates. It then
 * opens one connection listing both hosts and ports, saves a bill, stops the primary, promotes the
 * standby and saves again through that same connection. Without the server pair it skips, or fails
 * when CI is set.
 */
#include "billeditor/billstore.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "support/billrows.h"
#include "support/serverctl.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QThread>
#include <QUuid>
#include <QtTest>

// A primary with a streaming standby (started by the test command): after the primary stops
// and the standby is promoted, the next save through the same connection lands on the new
// primary.
class TestFailover : public QObject
{
    Q_OBJECT
private slots:
    void nextSaveLandsOnThePromotedStandby();
};

namespace {
// Credentials come from K7_PG_USER and K7_PG_PASSWORD, and the host is always loopback, so primary
// and standby differ only in port and database.
DbParams server(int port, const QString &database)
{
    DbParams p;
    p.driver = DbParams::Driver::PostgreSQL;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.user = qEnvironmentVariable("K7_PG_USER");
    p.password = qEnvironmentVariable("K7_PG_PASSWORD");
    p.database = database;
    return p;
}

// Polls `ok` for at most 30 s.
bool eventually(const std::function<bool()> &ok)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000) {
        if (ok())
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Opens its own connection on each call so a poll sees that server's current state; a failed open
// returns -1, which never matches the counts the callers wait for.
int billsOn(const DbParams &p)
{
    QString error;
    auto db = Database::open(p, &error);
    return db ? db->value("SELECT COUNT(*) FROM T_sale").toInt() : -1;
}

BillStore::Result saveBill(Database &db, const QString &code)
{
    RecordSet lines(db);
    if (!BillRows::prepareLines(lines, 2))
        return BillStore::Result::Failed;
    QString why;
    return BillStore::insert(db, BillRows::header(code, "HA01"), lines, &why);
}
} // namespace

void TestFailover::nextSaveLandsOnThePromotedStandby()
{
    if (!TestDatabase::wantsPostgres())
        QSKIP("a failover needs PostgreSQL");
    const QStringList ports =
        qEnvironmentVariable("K7_PG_HA_PORTS").split(u',', Qt::SkipEmptyParts);
    QString why = ServerCtl::unavailable();
    // Exactly two ports are expected: the first is taken as the primary, the second as the
    // standby.
    if (why.isEmpty() && ports.size() != 2)
        why = "no primary with a standby (K7_PG_HA_PORTS): ./k7 test starts them as root";
    if (!why.isEmpty()) {
        if (!qEnvironmentVariable("CI").isEmpty())
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    const int primaryPort = ports[0].toInt();
    const int standbyPort = ports[1].toInt();
    QString error;
    auto admin = Database::open(server(primaryPort, "postgres"), &error);
    // If nothing answers on the primary port, or that server reports it is in recovery, the pair
    // is not in its starting state, so the test skips.
    if (!admin || admin->value("SELECT pg_is_in_recovery()").toBool())
        QSKIP("the standby pair was used by an earlier run; ./k7 test starts a new one");

    // A random hex suffix gives each run its own database, so runs never share bills.
    const QString name = "k7ha_" + QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
    QVERIFY2(admin->exec(QString("CREATE DATABASE %1").arg(name)), qPrintable(admin->lastError()));
    {
        auto fresh = Database::open(server(primaryPort, name), &error);
        QVERIFY2(fresh && Schema::provision(*fresh, &error), qPrintable(error));
    }
    admin.reset();
    // Waits until the standby holds the new database with its empty T_sale table.
    QVERIFY2(eventually([&] { return billsOn(server(standbyPort, name)) == 0; }),
             "the standby never showed the new database");

    DbParams both = server(primaryPort, name);
    both.host = "127.0.0.1, 127.0.0.1";
    both.ports = ports.join(u',');
    auto db = Database::open(both, &error);
    QVERIFY2(db, qPrintable(error));
    // Retries with growing delays let the save after promotion reconnect on this same connection
    // rather than fail.
    db->setReconnectDelays({0, 250, 500, 1000, 2000, 4000});
    // Shows that the first host in the list was chosen, so the port check after promotion proves a
    // real switch.
    QCOMPARE(db->value("SELECT inet_server_port()").toInt(), primaryPort);
    QCOMPARE(saveBill(*db, "HA01-1"), BillStore::Result::Saved);
    // Replication is asynchronous: the standby has the bill before the primary goes.
    QVERIFY(eventually([&] { return billsOn(server(standbyPort, name)) == 1; }));

    // The primary stops first; with -w, pg_ctl waits for the promotion to finish before the next
    // save.
    QVERIFY(ServerCtl::stop(qEnvironmentVariable("K7_PG_HA_PRIMARY")));
    QVERIFY(ServerCtl::pgctl({"-D", qEnvironmentVariable("K7_PG_HA_STANDBY"), "-w", "promote"}));

    QCOMPARE(saveBill(*db, "HA01-2"), BillStore::Result::Saved);
    QCOMPARE(db->value("SELECT inet_server_port()").toInt(), standbyPort);
    // Two bills of two lines each: the first bill reached the standby before the primary stopped.
    QCOMPARE(db->value("SELECT COUNT(*) FROM T_sale").toInt(), 2);
    QCOMPARE(db->value("SELECT COUNT(*) FROM T_SaleDetail").toInt(), 4);
}

QTEST_MAIN(TestFailover)
#include "tst_failover.moc"
