/*
 * Drives Database, Transaction and RecordSet through commits, rollbacks and injected faults, then
 * checks what the tables and the record sets hold afterwards. A fault armed with armFault fails
 * one chosen statement, either as an error or as a lost connection. disarmFault clears it, and
 * statementsSinceArmed counts the statements run since arming. saveBill runs the record set's
 * applyUpdates inside an outer Transaction. A failure anywhere in it must therefore leave the
 * tables empty and the cached rows still pending for a retry.
 */
#include "model/database.h"
#include "model/recordset.h"
#include "support/testdatabase.h"

#include <QtTest>

// Lets addColumn and QFETCH carry Database::Fault values in the data-driven rows.
Q_DECLARE_METATYPE(Database::Fault)

// What memory believes about a unit of work once it is committed, rolled back or cut short.
class TestTransactions : public QObject
{
    Q_OBJECT
private slots:
    void nestedApplyStaysPendingUntilOuterCommit_data();
    void nestedApplyStaysPendingUntilOuterCommit();
    void innerRollbackEndsTheUnit();
    void postAndRemoveWaitForTheCommit_data();
    void postAndRemoveWaitForTheCommit();
    void seamCountsAndFailsTheChosenStatement();
};

namespace {

// Reads a single value, such as a count, as an int; if value returns an invalid QVariant, toInt
// gives 0.
int count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.value(sql, params).toInt();
}

// Opens the lines of bill B1 and appends n rows with cached updates on, so post only keeps them in
// the set and nothing reaches T_SaleDetail until applyUpdates. It returns false at the first step
// that fails. With n = 2 the rows carry chang 10 and 11.
bool openLines(RecordSet &lines, int n)
{
    if (!lines.open(QStringLiteral("SELECT * FROM T_SaleDetail WHERE BillCode = 'B1'")))
        return false;
    lines.setUpdateTable(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    lines.setCachedUpdates(true);
    for (int i = 0; i < n; ++i) {
        lines.append();
        lines.setValue(QStringLiteral("BillCode"), QStringLiteral("B1"));
        lines.setValue(QStringLiteral("chang"), 10 + i);
        if (!lines.post())
            return false;
    }
    return true;
}

// The header and the cached lines in one unit, as a bill is saved.
bool saveBill(Database &db, RecordSet &lines)
{
    // The && chain stops at the first step that fails, so the guard leaves scope without a commit,
    // the unit is not committed and the caller sees false.
    Transaction tx(db);
    return tx.ok() && db.exec(QStringLiteral("INSERT INTO T_sale (BillCode) VALUES ('B1')")) &&
           lines.applyUpdates() && tx.commit();
}

} // namespace

void TestTransactions::nestedApplyStaysPendingUntilOuterCommit_data()
{
    QTest::addColumn<Database::Fault>("fault");
    // Statements: the header, then the two lines together.
    QTest::newRow("commit fails") << Database::Fault{0, true, false};
    QTest::newRow("connection lost at commit") << Database::Fault{0, true, true};
    QTest::newRow("header fails") << Database::Fault{1, false, false};
    QTest::newRow("lines fail") << Database::Fault{2, false, false};
    QTest::newRow("connection lost at the lines") << Database::Fault{2, false, true};
}

void TestTransactions::nestedApplyStaysPendingUntilOuterCommit()
{
    QFETCH(Database::Fault, fault);
    K7_TEST_DB(db);
    RecordSet lines(db);
    QVERIFY(openLines(lines, 2));

    // Armed after openLines, so the count starts at the header statement that saveBill runs.
    db.armFault(fault);
    QVERIFY(!saveBill(db, lines));
    db.disarmFault();
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_sale"), 0);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_SaleDetail"), 0);
    // Whatever failed, both cached rows must still be Inserted, so the second saveBill writes them
    // again instead of losing them.
    QVERIFY(lines.hasPendingUpdates());
    for (int row = 0; row < 2; ++row)
        QCOMPARE(lines.rowStatus(row), RecordSet::RowStatus::Inserted);

    // Saving again stores the header with both lines, once.
    QVERIFY2(saveBill(db, lines), qPrintable(db.lastError()));
    // One header and two lines: nothing from the failed attempt stayed in the tables or was
    // doubled in the cache.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_sale"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_SaleDetail WHERE BillCode = 'B1'"), 2);
    QVERIFY(!lines.hasPendingUpdates());
    // Once the unit commits, the saved row holds the key the table gave it.
    QVERIFY(!lines.value(0, "SaleDetailID").isNull());
}

void TestTransactions::innerRollbackEndsTheUnit()
{
    K7_TEST_DB(db);
    Transaction outer(db);
    QVERIFY(outer.ok());
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('B1')"));
    {
        Transaction inner(db);
        QVERIFY(inner.ok());
        QVERIFY(!db.exec("INSERT INTO T_nosuchtable (x) VALUES (1)"));
        // The inner guard goes without a commit: the whole unit is undone.
    }
    // The inner failure's message is kept; the check after the commit shows that neither the
    // refused statements nor the failed commit replace it.
    const QString reason = db.lastError();
    // Nothing more of the unit runs on its own, nor is it committed.
    QVERIFY(!db.exec("INSERT INTO T_sale (BillCode) VALUES ('B2')"));
    {
        // Even a new guard cannot start inside the doomed unit.
        Transaction nested(db);
        QVERIFY(!nested.ok());
    }
    // Committing the doomed unit fails but ends it: afterwards inTransaction is false and the B1
    // row is gone.
    QVERIFY(!outer.commit());
    QCOMPARE(db.lastError(), reason);
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_sale"), 0);
    // The connection takes new work afterwards.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('B3')"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_sale"), 1);
}

void TestTransactions::postAndRemoveWaitForTheCommit_data()
{
    QTest::addColumn<bool>("commits");
    QTest::newRow("rolled back") << false;
    QTest::newRow("committed") << true;
}

void TestTransactions::postAndRemoveWaitForTheCommit()
{
    QFETCH(bool, commits);
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('C1', '甲'), "
                           "('C2', '乙')"));
    RecordSet list(db);
    QVERIFY(list.openKeyed("Custom", "CustID", {}, {}, "CustCode"));
    QCOMPARE(list.rowCount(), 2);
    {
        // Inside a transaction the record set holds back both the edit and the removal until the
        // unit ends. A commit makes them final, leaving 1 row with row 0 Unchanged; a failed
        // commit keeps both rows and leaves row 0 Modified for another try.
        Transaction tx(db);
        QVERIFY(list.setCurrentRow(0));
        list.setValue("Company", "甲改");
        QVERIFY(list.post());
        QVERIFY(list.remove(1));
        // Until the unit ends the deleted row stays and the edit stays pending.
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.rowStatus(0), RecordSet::RowStatus::Modified);
        if (!commits)
            db.armFault({0, true, false});
        QCOMPARE(tx.commit(), commits);
        db.disarmFault();
    }
    QCOMPARE(list.rowCount(), commits ? 1 : 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM Custom"), commits ? 1 : 2);
    QCOMPARE(list.rowStatus(0),
             commits ? RecordSet::RowStatus::Unchanged : RecordSet::RowStatus::Modified);
}

void TestTransactions::seamCountsAndFailsTheChosenStatement()
{
    K7_TEST_DB(db);
    // An empty fault counts statements without failing any, so the insert and the read make 2.
    db.armFault({});
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('B1')"));
    QVERIFY(db.value("SELECT COUNT(*) FROM T_sale").isValid());
    QCOMPARE(db.statementsSinceArmed(), 2);

    // Only the second statement fails: B2 passes, B3 gets the injected error and B4 passes again,
    // so a fault fires once.
    db.armFault({2, false, false});
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('B2')"));
    QVERIFY(!db.exec("INSERT INTO T_sale (BillCode) VALUES ('B3')"));
    QCOMPARE(db.lastError(), Database::kInjectedFault);
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('B4')"));

    // A dropped connection: a write is cut, a read outside a transaction is tried again.
    db.armFault({1, false, true});
    // Each lost connection must be followed by exactly one reconnection, so the counter is read
    // before.
    const int reconnections = db.reconnections();
    QVERIFY(!db.exec("INSERT INTO T_sale (BillCode) VALUES ('B5')"));
    QVERIFY(db.lastFailureWasConnectionLoss());
    QCOMPARE(db.reconnections(), reconnections + 1);
    // Armed again because the first loss used it up. The count read loses its first attempt, is
    // tried again, and sees B1, B2 and B4, so 3.
    db.armFault({1, false, true});
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_sale"), 3);
    db.disarmFault();
    // Disarming also resets the statement count.
    QCOMPARE(db.statementsSinceArmed(), 0);
}

QTEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
