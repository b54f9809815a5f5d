#include "billeditor/billstore.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "support/billrows.h"
#include "support/patronipair.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <thread>

#include <unistd.h>

// Two nodes under Patroni in synchronous mode (started by the test command): bills are saved
// in a loop while the primary's postmaster is killed; Patroni promotes the standby and the
// same connection carries on there. Every bill the store reported saved is on the new primary
// once with all its lines; a bill whose commit was cut off is there whole or not at all.
class TestAutoFailover : public QObject
{
    Q_OBJECT
private slots:
    void savedBillsSurviveTheKilledPrimary();
};

namespace {
using PatroniPair::node;

qint64 postmasterPid(const QString &dataDir)
{
    QFile f(dataDir + QStringLiteral("/postmaster.pid"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return f.readLine().trimmed().toLongLong();
}

struct Bill
{
    QString code;
    QString entryKey;
    int lines = 0;
};
} // namespace

void TestAutoFailover::savedBillsSurviveTheKilledPrimary()
{
    if (!TestDatabase::wantsPostgres())
        QSKIP("a failover needs PostgreSQL");
    const QString why = PatroniPair::unavailable();
    if (!why.isEmpty()) {
        if (!PatroniPair::mustSkip())
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    const int primaryPort = PatroniPair::waitForPrimary();
    QVERIFY2(primaryPort, "no primary with a synchronous standby");
    const QStringList ports = PatroniPair::ports();
    const int standbyPort = PatroniPair::standbyOf(primaryPort);
    const qint64 pid =
        postmasterPid(PatroniPair::dataDirs().value(ports.indexOf(QString::number(primaryPort))));
    QVERIFY2(pid > 0, "the primary's postmaster.pid cannot be read");

    const QString name = "k7af_" + QUuid::createUuid().toString(QUuid::Id128).left(16).toLower();
    QString error;
    {
        auto admin = Database::open(node(primaryPort, "postgres"), &error);
        QVERIFY2(admin, qPrintable(error));
        QVERIFY2(admin->exec(QString("CREATE DATABASE %1").arg(name)),
                 qPrintable(admin->lastError()));
        auto fresh = Database::open(node(primaryPort, name), &error);
        QVERIFY2(fresh && Schema::provision(*fresh, &error), qPrintable(error));
    }

    DbParams both = node(primaryPort, name);
    both.host = "127.0.0.1, 127.0.0.1";
    both.ports = ports.join(u',');
    auto db = Database::open(both, &error);
    QVERIFY2(db, qPrintable(error));
    db->setReconnectDelays({0, 250, 500, 1000, 2000, 4000});
    QCOMPARE(db->value("SELECT inet_server_port()").toInt(), primaryPort);

    std::atomic<bool> killed{false};
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        killed = ::kill(pid_t(pid), SIGKILL) == 0;
    });

    QList<Bill> saved;
    QHash<QString, int> attempted; // code: lines
    QStringList otherFailures;
    int savedAfterKill = 0;
    int cutOff = 0;
    QElapsedTimer clock;
    clock.start();
    // Until a good number of bills went in after the failover, at most two minutes.
    for (int i = 0; savedAfterKill < 20 && clock.elapsed() < 120000; ++i) {
        Bill bill{QStringLiteral("AF%05d").arg(i), QUuid::createUuid().toString(), 1 + i % 4};
        attempted.insert(bill.code, bill.lines);
        RecordSet lines(*db);
        QVERIFY(BillRows::prepareLines(lines, bill.lines));
        // Saved again as the operator would press 保存 again, with the same entry key.
        BillStore::Result r = BillStore::Result::Failed;
        while (clock.elapsed() < 120000) {
            QString why;
            r = BillStore::insert(*db, BillRows::header(bill.code, "AF01"), lines, &why,
                                  bill.entryKey);
            if (r != BillStore::Result::Failed)
                break;
            if (db->lastFailureWasConnectionLoss())
                ++cutOff;
            else
                otherFailures << why;
            QThread::msleep(100);
        }
        if (r != BillStore::Result::Saved) {
            QCOMPARE(int(r), int(BillStore::Result::Failed)); // only the clock ran out
            break;
        }
        saved << bill;
        if (killed)
            ++savedAfterKill;
    }
    killer.join();
    QVERIFY2(killed, "the primary's postmaster could not be killed");
    QVERIFY2(otherFailures.isEmpty(), qPrintable(otherFailures.join(u'\n')));
    // The loss may fall on a read, which is repeated on the new connection, or cut a save.
    QVERIFY2(db->reconnections() > 0, "the program never connected again");
    QCOMPARE(savedAfterKill, 20);
    // The program's own connection went over to the promoted standby.
    QCOMPARE(db->value("SELECT inet_server_port()").toInt(), standbyPort);
    QVERIFY(!db->value("SELECT pg_is_in_recovery()").toBool());

    auto check = Database::open(node(standbyPort, name), &error);
    QVERIFY2(check, qPrintable(error));
    QHash<QString, int> stored;
    for (const QVariantList &r :
         check->rows("SELECT s.BillCode, COUNT(d.SaleDetailID) FROM T_sale s "
                     "LEFT JOIN T_SaleDetail d ON d.BillCode = s.BillCode GROUP BY s.BillCode"))
        stored.insert(r[0].toString(), r[1].toInt());
    for (const Bill &b : std::as_const(saved)) {
        QVERIFY2(stored.contains(b.code), qPrintable(b.code + " was reported saved but is gone"));
        QCOMPARE(stored.value(b.code), b.lines);
        QCOMPARE(
            check->value("SELECT COUNT(*) FROM T_sale WHERE EntryKey = ?", {b.entryKey}).toInt(),
            1);
    }
    // Nothing beyond what was saved, save perhaps the one bill in flight at the end, and that
    // one whole.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        QVERIFY2(attempted.contains(it.key()), qPrintable(it.key()));
        QCOMPARE(it.value(), attempted.value(it.key()));
    }
    QVERIFY(stored.size() <= saved.size() + 1);
    QCOMPARE(check->value("SELECT COUNT(*) FROM T_sale").toInt(), stored.size());
    qInfo("%lld bills saved, %d after the kill, %d saves cut off and repeated, %lld stored",
          qlonglong(saved.size()), savedAfterKill, cutOff, qlonglong(stored.size()));
}

QTEST_MAIN(TestAutoFailover)
#include "tst_autofailover.moc"
