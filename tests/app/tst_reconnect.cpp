/*
 * Stops and restarts a PostgreSQL server under live database objects and checks how the program's
 * Database recovers. Reads retry after reconnecting, while a write cut by the loss is refused once
 * with kWriteCutByLoss and left for the caller to repeat, so nothing is stored twice. The cases
 * cover a single connection, an open transaction, a prepared import statement, a bill editor
 * saving during an outage, and shared record sets that reopen and notify the operator. Each server
 * test starts with K7_NEED_SERVER, which skips without PostgreSQL or server control, and fails
 * instead on CI when control is unavailable.
 */
#include "app/connectionnotices.h"
#include "billeditor/billeditor.h"
#include "model/clock.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "model/rowstatement.h"
#include "support/boxes.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/serverctl.h"
#include "support/testdatabase.h"

#include <QFile>
#include <QMainWindow>
#include <QStatusBar>
#include <QtTest>

// The server is stopped and started under a running program: these tests run alone.
class TestReconnect : public QObject
{
    Q_OBJECT
private slots:
    // Each test runs with the Clock fixed, and cleanup releases it.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }
    void readAfterRestart();
    void firstWriteAfterRestartIsRefusedThenStoredOnce();
    void billCutByStopIsSavedOnceAgain();
    void sharedSetsReopenAtTheirRowsAndTheOperatorIsTold();
    void transactionCutByRestartLeavesNothing();
    void removedDatabaseFileIsNotMadeAnew();
    void importStatementOutlivesARestart();
};

namespace {
// Skips unless the test runs on PostgreSQL whose server it may stop.
#define K7_NEED_SERVER()                                                                           \
    do {                                                                                           \
        if (!TestDatabase::wantsPostgres())                                                        \
            QSKIP("a server restart needs PostgreSQL");                                            \
        const QString why = ServerCtl::unavailable();                                              \
        if (!why.isEmpty()) {                                                                      \
            if (!qEnvironmentVariable("CI").isEmpty())                                             \
                QFAIL(qPrintable(why));                                                            \
            QSKIP(qPrintable(why));                                                                \
        }                                                                                          \
    } while (false)

// Collects the connection events reported for db in a static list that is cleared on each call;
// the listener is captureless and appends to that list, so the returned pointer stays valid.
QList<Database::ConnectionEvent> *listen(Database &db)
{
    static QList<Database::ConnectionEvent> events;
    events.clear();
    db.setConnectionListener([](Database::ConnectionEvent e) { events << e; });
    return &events;
}

// Types a complete bill header into the dialog's named boxes and appends two detail lines, 100 and
// 120 long, each 50 by 40, two pieces at price 10.
void fillBill(QWidget &dlg, RecordSet &lines)
{
    const QList<QPair<const char *, const char *>> header = {
        {"Combo_shifa", "中国"}, {"Combo_md", "美国"},     {"Combo_ck", "一号仓"},
        {"Combo_jc", "送货"},    {"Combo_yunshu", "空运"}, {"Combo_fukuan", "发货人"},
        {"Combo_fs", "现结"},    {"Combo_bz", "人民币"},   {"edit_bao", "1"},
        {"edit_tihuo", "0"},     {"Edit_bj", "0"},         {"Edit_je", "0"},
        {"Edit_za", "0"}};
    for (const auto &[name, value] : header)
        Boxes::type(dlg, QLatin1String(name), QString::fromUtf8(value));
    for (double chang : {100.0, 120.0}) {
        lines.append();
        lines.setValue("chang", chang);
        lines.setValue("kuan", 50);
        lines.setValue("gao", 40);
        lines.setValue("Number", 2);
        lines.setValue("SalePrice", 10);
        lines.setValue("jifei", QStringLiteral("体积"));
        // Posting each line stores it in the record set before the next append.
        lines.post();
    }
}
} // namespace

void TestReconnect::readAfterRestart()
{
    K7_NEED_SERVER();
    K7_TEST_DB(db);
    auto *events = listen(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('A1', '甲')"));
    // The test server commits without waiting for the disk; what an immediate stop must not
    // lose is written out first.
    K7_VERIFY_SQL(db, exec("CHECKPOINT"));
    QVERIFY(ServerCtl::restart());
    // The read after the restart succeeds: reconnected, read once more.
    const QVariant n = db.value("SELECT COUNT(*) FROM Custom");
    QVERIFY2(n.isValid(), qPrintable(db.lastError()));
    QCOMPARE(n.toInt(), 1);
    // Exactly one loss followed by one restore must have been reported.
    QCOMPARE(*events, (QList<Database::ConnectionEvent>{Database::ConnectionEvent::Lost,
                                                        Database::ConnectionEvent::Restored}));
    QVERIFY(!db.isConnectionLost());
}

void TestReconnect::firstWriteAfterRestartIsRefusedThenStoredOnce()
{
    K7_NEED_SERVER();
    K7_TEST_DB(db);
    QVERIFY(ServerCtl::restart());
    const QString insert = "INSERT INTO Custom (CustCode, Company) VALUES ('W1', '乙')";
    // Whether the server had the write cannot be known: it is not sent twice on its own.
    QVERIFY(!db.exec(insert));
    QCOMPARE(db.lastError(), Database::kWriteCutByLoss);
    QVERIFY(db.lastFailureWasConnectionLoss());
    K7_VERIFY_SQL(db, exec(insert));
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom WHERE CustCode = 'W1'").toInt(), 1);
}

void TestReconnect::billCutByStopIsSavedOnceAgain()
{
    K7_NEED_SERVER();
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    // Reconnect delays are set on the fixture database before the outage begins.
    data.db().setReconnectDelays({0, 100});
    QVERIFY(data.Qry_Cust->openKeyed("Custom", "CustID", "CustCode = 'C03'"));
    RecordSet &lines = *data.Qry_billDetail;
    TFrm_AddBill dlg(data, TFrm_AddBill::Mode::Add);
    fillBill(dlg, lines);
    const QString code = dlg.billCode();
    QVERIFY(!code.isEmpty());

    QVERIFY(ServerCtl::stop());
    const bool savedWhileDown = dlg.save();
    // Messages are taken while the server is still down, before start.
    const QStringList shown = seams.texts();
    QVERIFY(ServerCtl::start());
    QVERIFY(!savedWhileDown);
    QVERIFY2(shown.contains(Database::kWriteCutByLoss), qPrintable(shown.join('|')));
    // Everything typed is still there.
    QCOMPARE(Boxes::text(dlg, "Combo_ck"), QStringLiteral("一号仓"));
    QCOMPARE(dlg.billCode(), code);
    QCOMPARE(lines.rowCount(), 2);

    seams.clear();
    // The second save must succeed and store one bill with its two lines, so the failed save left
    // nothing behind and nothing is doubled.
    QVERIFY2(dlg.save(), qPrintable(seams.texts().join('|')));
    Database &db = data.db();
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_sale WHERE CustCode = 'C03'").toInt(), 1);
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_SaleDetail WHERE BillCode = ?", {code}).toInt(), 2);
}

void TestReconnect::sharedSetsReopenAtTheirRowsAndTheOperatorIsTold()
{
    K7_NEED_SERVER();
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    QMainWindow main;
    installConnectionNotices(data, main);
    // Customers are opened ordered by CustCode, and the contact link follows the current customer,
    // which must be C02 with one contact.
    QVERIFY(data.Qry_Cust->openKeyed("Custom", "CustID", {}, {}, "CustCode"));
    data.contactLink()->setActive(true);
    QVERIFY(data.Qry_Cust->setCurrentRow(1));
    QCOMPARE(data.currentCustCode(), QStringLiteral("C02"));
    QCOMPARE(data.Qry_Contact->rowCount(), 1);

    // A customer that came meanwhile: the list shows it once it is read again.
    K7_VERIFY_SQL(data.db(), exec("INSERT INTO Custom (CustCode, Company) VALUES ('C00', '新')"));
    // The open list still has four rows, since it is not read again on its own.
    QCOMPARE(data.Qry_Cust->rowCount(), 4);
    K7_VERIFY_SQL(data.db(), exec("CHECKPOINT"));
    QVERIFY(ServerCtl::restart());
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM Custom").toInt(), 5);
    // The notice appears both in the status bar and, exactly once, through the seams.
    QCOMPARE(main.statusBar()->currentMessage(), Database::kRestored);
    QTRY_VERIFY(seams.texts().contains(Database::kRestored));
    QCOMPARE(seams.texts().count(Database::kRestored), 1);
    // After reopening, C00 sorts first and shifts the others down one row, yet the current
    // customer stays C02 with its one contact.
    QTRY_COMPARE(data.Qry_Cust->rowCount(), 5);
    QCOMPARE(data.currentCustCode(), QStringLiteral("C02"));
    QCOMPARE(data.Qry_Cust->value(0, "CustCode").toString(), QStringLiteral("C00"));
    QCOMPARE(data.Qry_Contact->rowCount(), 1);
    // The list and its details work as before.
    QVERIFY(data.Qry_Cust->setCurrentRow(3));
    QCOMPARE(data.currentCustCode(), QStringLiteral("C03"));
    QCOMPARE(data.Qry_Contact->rowCount(), 0);
}

void TestReconnect::transactionCutByRestartLeavesNothing()
{
    K7_NEED_SERVER();
    K7_TEST_DB(db);
    {
        Transaction tx(db);
        QVERIFY(tx.ok());
        K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('T1', '丙')"));
        QVERIFY(ServerCtl::restart());
        // Nothing of the unit may land on the new connection on its own.
        QVERIFY(!db.exec("INSERT INTO Custom (CustCode, Company) VALUES ('T2', '丁')"));
        QCOMPARE(db.lastError(), Database::kWriteCutByLoss);
        QVERIFY(!db.exec("INSERT INTO Custom (CustCode, Company) VALUES ('T3', '戊')"));
        QVERIFY(!tx.commit());
    }
    // Once tx has gone out of scope, no T row may exist, not even T1 written before the restart.
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom WHERE CustCode LIKE 'T%'").toInt(), 0);
    // The next unit works.
    Transaction tx(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('T4', '己')"));
    QVERIFY(tx.commit());
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom WHERE CustCode LIKE 'T%'").toInt(), 1);
}

void TestReconnect::removedDatabaseFileIsNotMadeAnew()
{
    if (TestDatabase::wantsPostgres())
        QSKIP("an embedded database file only");
    K7_TEST_DB(db);
    // The database file's path is taken from the connection parameters, then the file is deleted.
    const QString file = db.params().database;
    QVERIFY(QFile::remove(file));
    // Reconnecting must fail with the file-missing message and must not create an empty file in
    // its place.
    QVERIFY(!db.reconnect());
    QVERIFY2(db.lastError().contains("数据库文件不存在"), qPrintable(db.lastError()));
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestReconnect)
// The import's statement, prepared once, goes on after the server restarted: the rows after the
// restart are stored, each once.
void TestReconnect::importStatementOutlivesARestart()
{
    K7_NEED_SERVER();
    K7_TEST_DB(db);
    // The statement is prepared once, before the restart, and reused after it.
    RowStatement insert(db);
    QVERIFY2(insert.prepare("INSERT INTO Custom (CustCode, Company) VALUES (?, ?)"),
             qPrintable(insert.error()));
    QVERIFY2(insert.runAlone({"R1", "甲"}, true), qPrintable(insert.error()));
    K7_VERIFY_SQL(db, exec("CHECKPOINT"));
    QVERIFY(ServerCtl::restart());
    QVERIFY2(insert.runAlone({"R2", "乙"}, true), qPrintable(insert.error()));
    QVERIFY2(insert.runAlone({"R3", "丙"}, true), qPrintable(insert.error()));
    // All three rows exist once each, so the prepared statement keeps working across the restart
    // without storing a row twice.
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom WHERE CustCode IN ('R1', 'R2', 'R3')").toInt(),
             3);
}

#include "tst_reconnect.moc"
