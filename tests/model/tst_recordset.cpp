/*
 * Exercises RecordSet against a test database built by K7_TEST_DB, in three opening modes: open()
 * holds every row of a statement, openKeyed() reads a table's or view's keys and fetches rows by
 * page, and openNumbered() pages an ordered statement by row number and refuses writes. Each test
 * opens a set and may name the update table and key with setUpdateTable(). It then edits through
 * append, setValue, post and remove, and checks both the set and the table through Database
 * queries. Cached updates, sorting, RecordSetModel, forEachRow and sum are checked to give the
 * same answers value() gives in every mode.
 */
#include "model/database.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "support/testdatabase.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

class TestRecordSet : public QObject
{
    Q_OBJECT
private slots:
    void postInsertsAndUpdates();
    void fieldNamesIgnoreCase();
    void keyedSetPagesAndEdits();
    void sortByTwoFields_data();
    void sortByTwoFields();
    void cachedUpdatesStayUntilApplied();
    void failedApplyKeepsChanges();
    void newRowsGoInTogether_data();
    void newRowsGoInTogether();
    void untouchedAppendedRowDisappears();
    void modelFollowsTheSet();
    void forEachRowGivesWhatValueGives_data();
    void forEachRowGivesWhatValueGives();
    void pagedOverAnyStatement_data();
    void pagedOverAnyStatement();
    void textKeysPostAndMove();
    void numberedSetIsReadOnly();
    void sumCountsEveryRow_data();
    void sumCountsEveryRow();

private:
    static void addCustomers(Database &db, int n);
    static void addBills(Database &db, const QString &cust, int n);
};

// Bills and quotations B0000.. of one customer, inserted in reverse code order.
void TestRecordSet::addBills(Database &db, const QString &cust, int n)
{
    Transaction tx(db);
    // Inserting from n-1 down to 0 stores the rows in reverse code order, so tests that expect
    // code order show that the set orders by its key or order field rather than by insertion.
    for (int i = n - 1; i >= 0; --i) {
        // A code is the customer, -B, and four digits: customer K1 with i = 7 gives K1-B0007,
        // stored with hj = 7 * 1.5 = 10.5.
        const QString code = QString("%1-B%2").arg(cust).arg(i, 4, 10, QChar('0'));
        QVERIFY2(db.exec("INSERT INTO T_sale (BillCode, CustCode, hj) VALUES (?, ?, ?)",
                         {code, cust, i * 1.5}),
                 qPrintable(db.lastError()));
        // Every T_sale row gets a T_bj row with the same code and customer, so both tables hold
        // the same set of bills.
        QVERIFY2(db.exec("INSERT INTO T_bj (billcode, CustCode) VALUES (?, ?)", {code, cust}),
                 qPrintable(db.lastError()));
    }
    QVERIFY(tx.commit());
}

void TestRecordSet::addCustomers(Database &db, int n)
{
    Transaction tx(db);
    // Codes run C0001..Cn while Company numbers run the other way (n - i), so sorting by Company
    // reverses code order; odd i gets 北京 and even i gets 上海, e.g. n = 450 gives 225 of each.
    for (int i = 1; i <= n; ++i)
        QVERIFY2(
            db.exec("INSERT INTO Custom (CustCode, Company, city) VALUES (?, ?, ?)",
                    {QString("C%1").arg(i, 4, 10, QChar('0')),
                     QString("公司%1").arg(n - i, 4, 10, QChar('0')), i % 2 ? "北京" : "上海"}),
            qPrintable(db.lastError()));
    QVERIFY(tx.commit());
}

void TestRecordSet::postInsertsAndUpdates()
{
    K7_TEST_DB(db);
    RecordSet rs(db);
    QVERIFY(rs.open("SELECT * FROM Contact WHERE CustCode = ?", {"K1"}));
    // Names the table and key column that post() and removeCurrent() write to.
    rs.setUpdateTable("Contact", "ContactId");
    QCOMPARE(rs.rowCount(), 0);
    rs.append();
    rs.setValue("CustCode", "K1");
    rs.setValue("ContactName", "O'Neil 张");
    // The quote and the non-ASCII letter must survive the round trip; the later lookup by this
    // exact name checks that.
    QVERIFY2(rs.post(), qPrintable(rs.lastError()));
    // After the first post the appended row carries the key the database assigned to it.
    QVERIFY(rs.value("ContactId").toInt() > 0);
    // A second post on the same row updates it, which the Tel lookup below confirms.
    rs.setValue("Tel", "010-1234");
    QVERIFY(rs.post());
    QCOMPARE(db.value("SELECT Tel FROM Contact WHERE ContactName = ?", {"O'Neil 张"}).toString(),
             QString("010-1234"));
    // removeCurrent() deletes the row from the table as well, leaving Contact empty.
    QVERIFY(rs.removeCurrent());
    QCOMPARE(db.value("SELECT count(*) FROM Contact").toInt(), 0);
}

void TestRecordSet::fieldNamesIgnoreCase()
{
    K7_TEST_DB(db);
    RecordSet rs(db);
    QVERIFY(rs.open("SELECT * FROM Custom"));
    // Lookups ignore case, so every spelling gives one index, and an unknown name gives -1.
    QVERIFY(rs.fieldIndex("custcode") >= 0);
    QCOMPARE(rs.fieldIndex("CUSTCODE"), rs.fieldIndex("CustCode"));
    QCOMPARE(rs.fieldIndex("nosuch"), -1);
}

void TestRecordSet::keyedSetPagesAndEdits()
{
    K7_TEST_DB(db);
    // Of 450 customers, the 225 with odd codes are in 北京 and make up the keyed set.
    addCustomers(db, 450);
    RecordSet rs(db);
    rs.setUpdateTable("Custom", "CustID");
    QVERIFY2(rs.openKeyed("Custom", "CustID", "city = ?", {"北京"}), qPrintable(rs.lastError()));
    QCOMPARE(rs.rowCount(), 225);
    // Row k of the filtered set is customer 2k + 1: row 0 is C0001 and row 224 is C0449.
    QCOMPARE(rs.value(0, "CustCode").toString(), QString("C0001"));
    QCOMPARE(rs.value(224, "CustCode").toString(), QString("C0449"));
    // By the same rule row 150 is customer 301, which the table check below reads as C0301.
    QVERIFY(rs.setCurrentRow(150));
    QVERIFY(rs.setValue("tel", "555"));
    QVERIFY(rs.setCurrentRow(0)); // leaving the row writes it
    QCOMPARE(db.value("SELECT tel FROM Custom WHERE CustCode = 'C0301'").toString(),
             QString("555"));
    // Appending adds one row at the end of the keyed set; after post it holds the CustID the table
    // assigned, above the 450 already in use.
    const int row = rs.append();
    rs.setValue("CustCode", "NEW1");
    rs.setValue("city", "北京");
    QVERIFY2(rs.post(), qPrintable(rs.lastError()));
    QCOMPARE(rs.rowCount(), 226);
    QCOMPARE(rs.value(row, "CustCode").toString(), QString("NEW1"));
    QVERIFY(rs.value(row, "CustID").toInt() > 450);
}

void TestRecordSet::sortByTwoFields_data()
{
    QTest::addColumn<bool>("keyed");
    // Each sort test runs once with all rows held and once with only keys held.
    QTest::newRow("rows held") << false;
    QTest::newRow("keys only") << true;
}

void TestRecordSet::sortByTwoFields()
{
    QFETCH(bool, keyed);
    K7_TEST_DB(db);
    addCustomers(db, 20);
    RecordSet rs(db);
    // 20 customers, 10 in each city, with codes C0001..C0020.
    QVERIFY(keyed ? rs.openKeyed("Custom", "CustID") : rs.open("SELECT * FROM Custom"));
    QVERIFY(rs.setCurrentRow(4));
    const QString current = rs.value("CustCode").toString();
    // city descending, then Company ascending, so rows 0-9 are 上海 and rows 10-19 are 北京.
    QVERIFY2(rs.sort({{"city", true}, {"Company", false}}), qPrintable(rs.lastError()));
    // Descending by pinyin: shanghai before beijing.
    QCOMPARE(rs.value(0, "city").toString(), QString("上海"));
    QCOMPARE(rs.value(9, "city").toString(), QString("上海"));
    QVERIFY(rs.value(0, "Company").toString() < rs.value(1, "Company").toString());
    QCOMPARE(rs.value(10, "city").toString(), QString("北京"));
    // The current customer stays current after a sort.
    QCOMPARE(rs.value("CustCode").toString(), current);
    // An unknown sort field makes sort() return false.
    QVERIFY(!rs.sort({{"no_such_field", false}}));
}

void TestRecordSet::cachedUpdatesStayUntilApplied()
{
    K7_TEST_DB(db);
    // The detail rows below all carry BillCode B1, so the bill row is written first.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('B1')"));
    RecordSet rs(db);
    QVERIFY(rs.open("SELECT * FROM T_SaleDetail WHERE BillCode = ?", {"B1"}));
    rs.setUpdateTable("T_SaleDetail", "SaleDetailID");
    // With cached updates post() keeps rows in the set only; the table stays empty until
    // applyUpdates().
    rs.setCachedUpdates(true);
    for (int i = 0; i < 3; ++i) {
        rs.append();
        rs.setValue("BillCode", "B1");
        rs.setValue("Number", i + 1);
        QVERIFY(rs.post());
    }
    QCOMPARE(db.value("SELECT count(*) FROM T_SaleDetail").toInt(), 0);
    QVERIFY(rs.hasPendingUpdates());
    QVERIFY2(rs.applyUpdates(), qPrintable(rs.lastError()));
    QCOMPARE(db.value("SELECT count(*) FROM T_SaleDetail").toInt(), 3);
    QVERIFY(!rs.hasPendingUpdates());
    // After applying, a removal is cached again, so the table still has 3 rows, and
    // cancelUpdates() brings the removed row back into the set.
    QVERIFY(rs.remove(0));
    QCOMPARE(db.value("SELECT count(*) FROM T_SaleDetail").toInt(), 3);
    rs.cancelUpdates();
    QCOMPARE(rs.rowCount(), 3);
}

void TestRecordSet::newRowsGoInTogether_data()
{
    QTest::addColumn<QList<bool>>("withPieces"); // per row: whether Number is filled
    // inserts is the number of INSERT statements expected: one per run of neighbouring rows that
    // fill the same columns, e.g. true, true, false, true, true makes three runs.
    QTest::addColumn<int>("inserts");
    QTest::newRow("one row") << QList<bool>{true} << 1;
    QTest::newRow("rows alike") << QList<bool>{true, true, true, true} << 1;
    QTest::newRow("one unlike in between") << QList<bool>{true, true, false, true, true} << 3;
    QTest::newRow("none alike") << QList<bool>{true, false, true} << 3;
}

// New rows that fill the same columns go in with one statement each run; every row gets the
// key of the stored row that carries its own values.
void TestRecordSet::newRowsGoInTogether()
{
    QFETCH(QList<bool>, withPieces);
    QFETCH(int, inserts);
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('B1')"));
    // Another set's line first, so keys do not start where row numbers do.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_SaleDetail (BillCode, chang) VALUES ('B1', 99)"));
    RecordSet rs(db);
    // WHERE 1 = 0 opens an empty set that still has every T_SaleDetail column.
    QVERIFY(rs.open("SELECT * FROM T_SaleDetail WHERE 1 = 0"));
    rs.setUpdateTable("T_SaleDetail", "SaleDetailID");
    rs.setCachedUpdates(true);
    for (int i = 0; i < withPieces.size(); ++i) {
        rs.append();
        rs.setValue("BillCode", "B1");
        rs.setValue("chang", 10 + i);
        if (withPieces[i])
            rs.setValue("Number", i + 1);
        QVERIFY(rs.post());
    }
    // db.statements() is read before and after, so the difference counts only what applyUpdates()
    // ran.
    const qint64 before = db.statements();
    QVERIFY2(rs.applyUpdates(), qPrintable(rs.lastError()));
    // With the begin, the history rows (one statement) and the commit.
    QCOMPARE(db.statements() - before, inserts + 3);
    QVERIFY(!rs.hasPendingUpdates());
    // Each row must end up with its own distinct key, and that key must find the stored row with
    // this row's chang and Number, not just a row at the same position.
    QSet<qint64> keys;
    for (int i = 0; i < withPieces.size(); ++i) {
        const QVariant key = rs.value(i, "SaleDetailID");
        keys << key.toLongLong();
        const QList<QVariantList> stored =
            db.rows("SELECT chang, Number FROM T_SaleDetail WHERE SaleDetailID = ?", {key});
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0][0].toInt(), 10 + i);
        QCOMPARE(stored[0][1].isNull(), !withPieces[i]);
    }
    QCOMPARE(keys.size(), withPieces.size());
    // Changed after the insert: the update finds the row by the key it was given.
    rs.setValue(withPieces.size() - 1, "chang", 77);
    QVERIFY2(rs.applyUpdates(), qPrintable(rs.lastError()));
    QCOMPARE(db.value("SELECT chang FROM T_SaleDetail WHERE SaleDetailID = ?",
                      {rs.value(withPieces.size() - 1, "SaleDetailID")})
                 .toInt(),
             77);
}

void TestRecordSet::failedApplyKeepsChanges()
{
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES ('TAKEN')"));
    RecordSet rs(db);
    QVERIFY(rs.open("SELECT * FROM T_sale WHERE 1 = 0"));
    // BillCode is the key here, so the second new row clashes with the stored TAKEN.
    rs.setUpdateTable("T_sale", "BillCode");
    rs.setCachedUpdates(true);
    rs.append();
    rs.setValue("BillCode", "OK1");
    rs.append();
    rs.setValue("BillCode", "TAKEN");
    // Both cached rows are written in one unit; the clash fails the whole apply, OK1 included, and
    // both rows stay pending.
    QVERIFY(!rs.applyUpdates());
    QCOMPARE(db.value("SELECT count(*) FROM T_sale").toInt(), 1); // rolled back whole
    QVERIFY(rs.hasPendingUpdates());
    // Renaming the clashing row lets the retry insert both, giving 3 rows together with TAKEN.
    rs.setValue(1, "BillCode", "OK2");
    QVERIFY2(rs.applyUpdates(), qPrintable(rs.lastError()));
    QCOMPARE(db.value("SELECT count(*) FROM T_sale").toInt(), 3);
}

void TestRecordSet::untouchedAppendedRowDisappears()
{
    K7_TEST_DB(db);
    addCustomers(db, 3);
    RecordSet rs(db);
    QVERIFY(rs.open("SELECT * FROM Custom ORDER BY CustID"));
    rs.setUpdateTable("Custom", "CustID");
    // A row appended and given no value is dropped, not posted, when the current row moves away.
    rs.append();
    QCOMPARE(rs.rowCount(), 4);
    QVERIFY(rs.setCurrentRow(0));
    QCOMPARE(rs.rowCount(), 3);
    QCOMPARE(db.value("SELECT count(*) FROM Custom").toInt(), 3);
}

void TestRecordSet::modelFollowsTheSet()
{
    K7_TEST_DB(db);
    addCustomers(db, 5);
    RecordSet rs(db);
    rs.setUpdateTable("Custom", "CustID");
    QVERIFY(rs.openKeyed("Custom", "CustID"));
    RecordSetModel *model = rs.model();
    model->setEditable(true);
    // The tester checks the model's signals and indexes on every change that follows.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    rs.setCaption("Company", "客户名称");
    QCOMPARE(model->headerData(rs.fieldIndex("Company"), Qt::Horizontal).toString(),
             QString("客户名称"));
    QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
    // Editing through the model writes into the set, sends one dataChanged, and makes row 2
    // current.
    QVERIFY(model->setData(model->index(2, rs.fieldIndex("tel")), "888"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(rs.currentRow(), 2);
    rs.append();
    QCOMPARE(model->rowCount(), 6);
    // cancel() drops the unposted appended row, so the model shrinks back to 5 rows.
    rs.cancel();
    QCOMPARE(model->rowCount(), 5);
    // Ascending by Company puts C0005 first, since its Company is 公司0000.
    QVERIFY(rs.sort({{"Company", false}}));
    QCOMPARE(model->index(0, rs.fieldIndex("CustCode")).data().toString(), QString("C0005"));
}

void TestRecordSet::forEachRowGivesWhatValueGives_data()
{
    // keyed picks openKeyed() or open(); change names what is done to the set or the table before
    // the walk.
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QString>("change");
    QTest::newRow("rows held") << false << "";
    QTest::newRow("rows held, edited") << false << "edit";
    QTest::newRow("keyed") << true << "";
    QTest::newRow("keyed, sorted") << true << "sort";
    QTest::newRow("edited, not written") << true << "edit";
    QTest::newRow("appended, not written") << true << "append";
    QTest::newRow("deleted elsewhere") << true << "delete";
    QTest::newRow("added elsewhere") << true << "insert";
    QTest::newRow("written edit moved the row") << true << "move";
}

void TestRecordSet::forEachRowGivesWhatValueGives()
{
    QFETCH(bool, keyed);
    QFETCH(QString, change);
    K7_TEST_DB(db);
    addCustomers(db, 500);
    RecordSet rs(db);
    rs.setUpdateTable("Custom", "CustID");
    QVERIFY(keyed ? rs.openKeyed("Custom", "CustID", "city <> ?", {"广州"})
                  : rs.open("SELECT * FROM Custom"));
    // Both cases sort by Company, so row 0 is C0500 (公司0000) of the 500.
    if (change == "sort" || change == "move")
        QVERIFY(rs.sort({{"Company", false}}));
    if (change == "edit") {
        rs.setCachedUpdates(true);
        QVERIFY(rs.setValue(3, "Company", "改过的名称"));
        // Row 420 gets a null city, which the walk must give back as value() does.
        QVERIFY(rs.setValue(420, "city", QVariant()));
    } else if (change == "append") {
        rs.setCachedUpdates(true);
        const int row = rs.append();
        QVERIFY(rs.setValue(row, "CustCode", "NEW1"));
        QVERIFY(rs.setValue(3, "Company", "改过的名称"));
    } else if (change == "delete") {
        // Removed after the keys were read, so the keyed set still counts these rows; the walk
        // must give an invalid value where C0011 stood, at row 10.
        K7_VERIFY_SQL(db, exec("DELETE FROM Custom WHERE CustCode IN ('C0011', 'C0300')"));
    } else if (change == "insert") {
        K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company, city) VALUES ('C9999', "
                               "'公司0000', '北京')"));
    } else if (change == "move") {
        // Written, so the table now orders it last while the set keeps it first.
        QVERIFY(rs.setValue(0, "Company", "zzz"));
        QVERIFY2(rs.post(), qPrintable(rs.lastError()));
    }

    // The walk reads three columns; the lambda gets their values in this order.
    const QList<int> fields{rs.fieldIndex("CustCode"), rs.fieldIndex("Company"),
                            rs.fieldIndex("city")};
    QList<QVector<QVariant>> walked;
    QString error;
    QVERIFY2(rs.forEachRow(
                 fields,
                 [&](int row, const QVector<QVariant> &values) {
                     // Returning false stops the walk; the count check below then catches any
                     // skipped or repeated row.
                     if (row != walked.size())
                         return false;
                     walked << values;
                     return true;
                 },
                 &error),
             qPrintable(error));
    // Every row, including appended and vanished ones, must be visited once and match value()
    // column by column.
    QCOMPARE(walked.size(), rs.rowCount());
    for (int r = 0; r < rs.rowCount(); ++r)
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(walked[r][i], rs.value(r, fields[i]));
    if (change == "edit" || change == "append")
        QCOMPARE(walked[3][1].toString(), QString("改过的名称"));
    if (change == "append")
        QCOMPARE(walked.last()[0].toString(), QString("NEW1"));
    if (change == "delete")
        QVERIFY(!walked[10][0].isValid());

    int visits = 0;
    // Stopping early is no error: the seventh call returns false, forEachRow still returns true,
    // and no eighth call is made.
    QVERIFY(rs.forEachRow(fields, [&](int, const QVector<QVariant> &) { return ++visits < 7; }));
    QCOMPARE(visits, 7);
    // Field 999 does not exist, so the walk fails and fills error.
    QVERIFY(!rs.forEachRow(
        {fields[0], 999}, [](int, const QVector<QVariant> &) { return true; }, &error));
}

void TestRecordSet::pagedOverAnyStatement_data()
{
    // how picks a view keyed by text, a view keyed by an integer ID, or a row-numbered ordered
    // statement; codeField is the code column's spelling in each.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("codeField");
    QTest::newRow("view, text key") << "S_SaleDetail"
                                    << "BillCode";
    QTest::newRow("view, integer key") << "v_bj"
                                       << "billcode";
    QTest::newRow("ordered statement, row numbers") << "numbered"
                                                    << "BillCode";
}

void TestRecordSet::pagedOverAnyStatement()
{
    QFETCH(QString, how);
    QFETCH(QString, codeField);
    K7_TEST_DB(db);
    // 280 bills stored in reverse code order; only K1's 250 fall in the set.
    addBills(db, "K1", 250);
    addBills(db, "K2", 30);
    RecordSet rs(db);
    bool ok = false;
    if (how == "S_SaleDetail")
        ok = rs.openKeyed(how, "BillCode", "CustCode = ?", {"K1"}, "BillCode");
    else if (how == "v_bj")
        ok = rs.openKeyed(how, "ID", "CustCode = ?", {"K1"}, "billcode");
    else
        ok = rs.openNumbered("SELECT * FROM S_SaleDetail WHERE CustCode = ? ORDER BY BillCode",
                             {"K1"});
    QVERIFY2(ok, qPrintable(rs.lastError()));
    QVERIFY(rs.isKeyed());
    QCOMPARE(rs.rowCount(), 250);
    // Each mode orders by code, so row r holds K1-B followed by r in four digits, e.g. row 150 is
    // K1-B0150.
    for (int row : {0, 99, 100, 150, 249})
        QCOMPARE(rs.value(row, codeField).toString(),
                 QString("K1-B%1").arg(row, 4, 10, QChar('0')));
    QVERIFY(rs.hasField("Company")); // the view's own columns
    // One past the last row gives an invalid value.
    QVERIFY(!rs.value(250, codeField).isValid());

    QVERIFY(rs.setCurrentRow(120));
    // Descending by code reverses the rows, so row 0 becomes K1-B0249 and row 249 K1-B0000.
    QVERIFY2(rs.sort({{codeField, true}}), qPrintable(rs.lastError()));
    QCOMPARE(rs.value(0, codeField).toString(), QString("K1-B0249"));
    QCOMPARE(rs.value(249, codeField).toString(), QString("K1-B0000"));
    if (how != "numbered") // a re-sorted statement has no key to find the row by
        QCOMPARE(rs.value(codeField).toString(), QString("K1-B0120"));

    QStringList walked;
    // The walk follows the sorted order, so its first value is K1-B0249.
    QVERIFY(rs.forEachRow({rs.fieldIndex(codeField)}, [&](int, const QVector<QVariant> &v) {
        walked << v[0].toString();
        return true;
    }));
    QCOMPARE(walked.size(), 250);
    QCOMPARE(walked.first(), QString("K1-B0249"));
    QCOMPARE(walked[137], rs.value(137, codeField).toString());
    // reopen() keeps the descending sort, so row 0 is still K1-B0249.
    QVERIFY(rs.reopen());
    QCOMPARE(rs.value(0, codeField).toString(), QString("K1-B0249"));
}

void TestRecordSet::textKeysPostAndMove()
{
    K7_TEST_DB(db);
    addBills(db, "K1", 120);
    RecordSet rs(db);
    QVERIFY(rs.openKeyed("T_sale", "BillCode", "CustCode = ?", {"K1"}, "BillCode"));
    const int row = rs.append();
    QVERIFY(rs.setValue(row, "BillCode", "K1-NEW"));
    QVERIFY(rs.setValue(row, "CustCode", "K1"));
    QVERIFY2(rs.post(), qPrintable(rs.lastError()));
    QCOMPARE(db.value("SELECT count(*) FROM T_sale").toInt(), 121);
    // A second post on the appended row updates it by its code, leaving hj at 9.5.
    QVERIFY(rs.setValue(row, "hj", 9.5));
    QVERIFY2(rs.post(), qPrintable(rs.lastError()));
    QCOMPARE(db.value("SELECT hj FROM T_sale WHERE BillCode = 'K1-NEW'").toDouble(), 9.5);

    // A changed code is where the next edit and a re-read look for the row.
    QVERIFY(rs.setCurrentRow(5));
    QVERIFY(rs.setValue("BillCode", "K1-MOVED"));
    QVERIFY(rs.post());
    QVERIFY(rs.setValue("hj", 7));
    QVERIFY(rs.post());
    QCOMPARE(db.value("SELECT hj FROM T_sale WHERE BillCode = 'K1-MOVED'").toInt(), 7);
    // cancel() drops only the unposted change: hj returns to the posted 7 and the code stays
    // K1-MOVED.
    QVERIFY(rs.setValue("hj", 8));
    rs.cancel();
    QCOMPARE(rs.value(5, "hj").toInt(), 7);
    QCOMPARE(rs.value(5, "BillCode").toString(), QString("K1-MOVED"));
    // remove() finds the row under its changed code and deletes it from the table.
    QVERIFY(rs.remove(5));
    QCOMPARE(db.value("SELECT count(*) FROM T_sale WHERE BillCode = 'K1-MOVED'").toInt(), 0);
}

void TestRecordSet::numberedSetIsReadOnly()
{
    K7_TEST_DB(db);
    addBills(db, "K1", 3);
    RecordSet rs(db);
    QVERIFY(rs.openNumbered("SELECT * FROM T_sale ORDER BY BillCode"));
    rs.setUpdateTable("T_sale", "BillCode");
    // A numbered set has no key, so append returns -1, remove fails, and an edit is held in memory
    // but post() refuses to write it.
    QCOMPARE(rs.append(), -1);
    QVERIFY(!rs.remove(0));
    QVERIFY(rs.setValue(0, "hj", 1));
    QVERIFY(!rs.post());
    QCOMPARE(db.value("SELECT count(*) FROM T_sale").toInt(), 3);
    // A failed open leaves a message in lastError().
    QVERIFY(!rs.openNumbered("SELECT * FROM no_such_table ORDER BY 1"));
    QVERIFY(!rs.lastError().isEmpty());
}

void TestRecordSet::sumCountsEveryRow_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("rows held") << "held";
    QTest::newRow("keyed") << "keyed";
    QTest::newRow("numbered") << "numbered";
}

void TestRecordSet::sumCountsEveryRow()
{
    QFETCH(QString, how);
    K7_TEST_DB(db);
    addBills(db, "K1", 450);
    addBills(db, "K2", 10);
    RecordSet rs(db);
    const QString where = "CustCode = ?";
    if (how == "held")
        QVERIFY(rs.open("SELECT * FROM T_sale WHERE " + where, {"K1"}));
    else if (how == "keyed")
        QVERIFY(rs.openKeyed("S_SaleDetail", "BillCode", where, {"K1"}));
    else
        QVERIFY(
            rs.openNumbered("SELECT * FROM T_sale WHERE " + where + " ORDER BY BillCode", {"K1"}));
    rs.value(0, "hj"); // one page read: the sum must not stop there
    bool ok = false;
    // hj is 1.5 i for i = 0..449, so the sum is 1.5 × 449 × 450 / 2 = 151537.5; K2's rows must not
    // count.
    QCOMPARE(rs.sum("hj", &ok), 1.5 * 449 * 450 / 2);
    QVERIFY(ok);
    // Field names ignore case here as well.
    QCOMPARE(rs.sum("HJ", &ok), 1.5 * 449 * 450 / 2);
    // An unknown field sets ok to false and names the field in lastError().
    rs.sum("no_such_field", &ok);
    QVERIFY(!ok);
    QVERIFY(rs.lastError().contains("no_such_field"));
    RecordSet empty(db);
    // A set with no rows sums to 0 and still reports ok.
    QVERIFY(empty.openKeyed("T_sale", "BillCode", "1 = 0"));
    QCOMPARE(empty.sum("hj", &ok), 0.0);
    QVERIFY(ok);
}

QTEST_GUILESS_MAIN(TestRecordSet)
#include "tst_recordset.moc"
