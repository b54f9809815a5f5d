/*
 * Simulates two workstations saving the same bill kCode, using two connections to one test
 * database. storeBill writes the bill through BillStore::insert. versionOf reads its RowVersion,
 * which each later BillStore::update receives as the version the editor read. openLines loads the
 * lines with cached updates, so edits wait in the RecordSet until update applies them. The tests
 * check that a stale version, a vanished header or a clashing line gives Conflict and writes
 * nothing. They also check that a repeated insert with the same entry key stores the bill only
 * once.
 */
#include "billeditor/billstore.h"
#include "model/database.h"
#include "model/recordset.h"
#include "model/writeconflict.h"
#include "support/billrows.h"
#include "support/testdatabase.h"

#include <QtTest>

// Two workstations (two connections to one database) saving the same bill.
class TestBillConflicts : public QObject
{
    Q_OBJECT
private slots:
    void secondSaveOverAChangedBillIsRefused();
    void billDeletedWhileOpenStoresNothing();
    void lineEditedHereDeletedThereIsRefused_data();
    void lineEditedHereDeletedThereIsRefused();
    void deletingAGoneBillIsRefused();
    void billSavedAgainAfterALostAnswerIsStoredOnce();
};

namespace {
// Every test stores and edits this one bill code.
const QString kCode = QStringLiteral("C0120240105001");

struct Workstation
{
    std::unique_ptr<Database> db;
    std::unique_ptr<RecordSet> lines;
};

// Opens a second connection with the test database's own parameters, under another operator name.
// If the open fails, db stays null and the caller's QVERIFY catches it.
Workstation second(const TestDatabase &holder, const QString &op)
{
    QString error;
    Workstation w;
    w.db = Database::open(holder.params(), &error);
    if (w.db)
        w.db->setOperatorName(op);
    return w;
}

// True only when the insert reports Saved. No entry key is passed, so each call counts as a new
// bill.
bool storeBill(Database &db, int lines)
{
    RecordSet set(db);
    QString why;
    return BillRows::prepareLines(set, lines) &&
           BillStore::insert(db, BillRows::header(kCode, "C01"), set, &why) ==
               BillStore::Result::Saved;
}

// The bill's lines as the editor holds them.
bool openLines(RecordSet &lines)
{
    // Edits are held in the cache until BillStore::update applies them, so a test can keep unsaved
    // changes while the other connection writes.
    lines.setUpdateTable(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    lines.setCachedUpdates(true);
    return lines.open(QStringLiteral("SELECT * FROM T_SaleDetail WHERE BillCode = ? "
                                     "ORDER BY SaleDetailID"),
                      {kCode});
}

// Only the remark column changes, found by its index in BillStore::headerColumns(), so beizhu
// shows whose save reached the database.
QVariantList headerWithNote(const QString &note)
{
    QVariantList h = BillRows::header(kCode, "C01");
    h[BillStore::headerColumns().indexOf(QStringLiteral("beizhu"))] = note;
    return h;
}

// The RowVersion read here is the version handed to update; a save made with an older value is
// refused.
QVariant versionOf(Database &db)
{
    return db.value(QStringLiteral("SELECT RowVersion FROM T_sale WHERE BillCode = ?"), {kCode});
}
} // namespace

void TestBillConflicts::secondSaveOverAChangedBillIsRefused()
{
    K7_TEST_DB(db);
    db.setOperatorName(QStringLiteral("张三"));
    QVERIFY(storeBill(db, 1));
    Workstation b = second(dbHolder, QStringLiteral("李四"));
    QVERIFY(b.db);
    // Both read the bill, then the other workstation saves first.
    const QVariant readHere = versionOf(db);
    const QVariant readThere = versionOf(*b.db);
    RecordSet linesThere(*b.db), linesHere(db);
    QVERIFY(openLines(linesThere) && openLines(linesHere));
    QString why;
    QCOMPARE(
        BillStore::update(*b.db, kCode, readThere, headerWithNote("B 的备注"), linesThere, &why),
        BillStore::Result::Saved);

    // A saves with the version it read before B's save, so update finds a newer row and fills the
    // conflict with kind, operator and time.
    WriteConflict conflict;
    QCOMPARE(BillStore::update(db, kCode, readHere, headerWithNote("A 的备注"), linesHere, &why,
                               &conflict),
             BillStore::Result::Conflict);
    QCOMPARE(conflict.kind, WriteConflict::Kind::Changed);
    QCOMPARE(conflict.by, QStringLiteral("李四"));
    QVERIFY(conflict.at.isValid());
    QVERIFY2(why.contains(QStringLiteral("李四")), qPrintable(why));
    // The refused save leaves B's remark in place.
    QCOMPARE(db.value("SELECT beizhu FROM T_sale WHERE BillCode = ?", {kCode}).toString(),
             QStringLiteral("B 的备注"));
    // Read again, the save goes through.
    QCOMPARE(
        BillStore::update(db, kCode, versionOf(db), headerWithNote("A 的备注"), linesHere, &why),
        BillStore::Result::Saved);
    QCOMPARE(db.value("SELECT beizhu FROM T_sale WHERE BillCode = ?", {kCode}).toString(),
             QStringLiteral("A 的备注"));
}

void TestBillConflicts::billDeletedWhileOpenStoresNothing()
{
    K7_TEST_DB(db);
    QVERIFY(storeBill(db, 1));
    const QVariant read = versionOf(db);
    RecordSet lines(db);
    QVERIFY(openLines(lines));
    // A new line that exists only in the cache, so the test can show that the refused update keeps
    // it.
    lines.append();
    lines.setValue(QStringLiteral("Number"), 3);
    QVERIFY(lines.post());
    Workstation b = second(dbHolder, QStringLiteral("李四"));
    QVERIFY(b.db && BillStore::remove(*b.db, kCode));

    QString why;
    WriteConflict conflict;
    // The header is gone, so update is refused as Deleted with the fixed deleted text.
    QCOMPARE(BillStore::update(db, kCode, read, headerWithNote("改"), lines, &why, &conflict),
             BillStore::Result::Conflict);
    QCOMPARE(conflict.kind, WriteConflict::Kind::Deleted);
    QCOMPARE(why, WriteConflict::kDeletedText);
    // Neither the header nor the pending line was written; both tables are empty.
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_SaleDetail").toInt(), 0);
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_sale").toInt(), 0);
    // The cached line is still pending, so the editor keeps the operator's input.
    QVERIFY(lines.hasPendingUpdates());
}

void TestBillConflicts::lineEditedHereDeletedThereIsRefused_data()
{
    // deleteThere deletes the first line on the other connection; otherwise that side changes its
    // piece count to 9. deleteHere deletes that line here instead of editing it.
    QTest::addColumn<bool>("deleteThere");
    QTest::addColumn<bool>("deleteHere");
    QTest::newRow("edited here, deleted there") << true << false;
    QTest::newRow("edited here, edited there") << false << false;
    QTest::newRow("deleted here, edited there") << false << true;
}

void TestBillConflicts::lineEditedHereDeletedThereIsRefused()
{
    QFETCH(bool, deleteThere);
    QFETCH(bool, deleteHere);
    K7_TEST_DB(db);
    QVERIFY(storeBill(db, 2));
    const QVariant read = versionOf(db);
    RecordSet lines(db);
    QVERIFY(openLines(lines));
    QCOMPARE(lines.rowCount(), 2);
    Workstation b = second(dbHolder, QStringLiteral("李四"));
    QVERIFY(b.db);
    // Both sides act on the first line, named by its key.
    const QVariant first = lines.value(0, QStringLiteral("SaleDetailID"));
    if (deleteThere) {
        // The line is deleted with plain SQL, not through BillStore.
        K7_VERIFY_SQL(*b.db, exec("DELETE FROM T_SaleDetail WHERE SaleDetailID = ?", {first}));
    } else {
        RecordSet there(*b.db);
        QVERIFY(openLines(there));
        there.setValue(0, QStringLiteral("Number"), 9);
        // applyUpdates writes the other side's edit at once, on its own connection.
        QVERIFY2(there.applyUpdates(), qPrintable(there.lastError()));
    }
    if (deleteHere) {
        QVERIFY(lines.remove(0));
    } else {
        lines.setValue(0, QStringLiteral("Number"), 7);
        QVERIFY(lines.post());
    }
    lines.setValue(1, QStringLiteral("Number"), 5); // a change that must not land alone

    QString why;
    WriteConflict conflict;
    // The clash on the first line refuses the whole update, including the edit of the second line.
    QCOMPARE(BillStore::update(db, kCode, read, headerWithNote("改"), lines, &why, &conflict),
             BillStore::Result::Conflict);
    // A line that is gone gives Deleted; a line changed there gives Changed and names the other
    // operator.
    QCOMPARE(conflict.kind,
             deleteThere ? WriteConflict::Kind::Deleted : WriteConflict::Kind::Changed);
    if (!deleteThere)
        QCOMPARE(conflict.by, QStringLiteral("李四"));
    // The remark is still the x that storeBill's header wrote, and no line holds 5. So neither the
    // new remark nor the second line's edit landed: the update is all or nothing.
    QCOMPARE(db.value("SELECT beizhu FROM T_sale WHERE BillCode = ?", {kCode}).toString(),
             QStringLiteral("x"));
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_SaleDetail WHERE Number = 5").toInt(), 0);
}

void TestBillConflicts::deletingAGoneBillIsRefused()
{
    K7_TEST_DB(db);
    QVERIFY(storeBill(db, 1));
    Workstation b = second(dbHolder, QStringLiteral("李四"));
    // The other workstation deletes the bill before this one tries.
    QVERIFY(b.db && BillStore::remove(*b.db, kCode));
    QString why;
    // remove returns false and gives the same text that update uses for a deleted bill.
    QVERIFY(!BillStore::remove(db, kCode, &why));
    QCOMPARE(why, WriteConflict::kDeletedText);
}

void TestBillConflicts::billSavedAgainAfterALostAnswerIsStoredOnce()
{
    K7_TEST_DB(db);
    // The entry key ties the repeated save to the first one.
    const QString entry = QStringLiteral("entry-1");
    RecordSet lines(db);
    QVERIFY(BillRows::prepareLines(lines, 2));
    QString why;
    // The first save reaches the database; the workstation never hears so and still holds
    // the bill and its lines as unsaved.
    QCOMPARE(BillStore::insert(db, BillRows::header(kCode, "C01"), lines, &why, entry),
             BillStore::Result::Saved);
    RecordSet stillHeld(db);
    QVERIFY(BillRows::prepareLines(stillHeld, 2));
    // A second insert with the same key and fresh copies of both lines still reports Saved, but
    // adds nothing: one header and two lines remain, not four.
    QCOMPARE(BillStore::insert(db, BillRows::header(kCode, "C01"), stillHeld, &why, entry),
             BillStore::Result::Saved);
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_sale").toInt(), 1);
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_SaleDetail").toInt(), 2);
    // Another editor's bill with the same number is a different bill: it gets a new number.
    RecordSet other(db);
    QVERIFY(BillRows::prepareLines(other, 1));
    // The same code under a different entry key is reported Duplicate and is not merged with the
    // stored bill.
    QCOMPARE(BillStore::insert(db, BillRows::header(kCode, "C01"), other, &why, "entry-2"),
             BillStore::Result::Duplicate);
}

QTEST_MAIN(TestBillConflicts)
#include "tst_billconflicts.moc"
