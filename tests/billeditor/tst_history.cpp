/*
 * Checks what T_ChangeLog holds after writes through RecordSet, BillStore and ChangeLog. Helpers
 * flatten log rows, in LogID order, into pipe-joined strings, check that every entry carries the
 * operator name and the host name, add one customer, open customer or bill-line record sets, and
 * store or edit one fixed bill. The tests cover customer edits, additions and deletions, a bill's
 * creation, edit and deletion with its lines, faults injected at the commit and at each statement
 * of a save, clearing by date, and history switched off. Some tests fix the Clock, and cleanup
 * resets it after each one.
 */
#include "billeditor/billstore.h"
#include "model/changelog.h"
#include "model/clock.h"
#include "model/database.h"
#include "model/recordset.h"
#include "support/billrows.h"
#include "support/testdatabase.h"

#include <QSysInfo>
#include <QtTest>

// What a save leaves in the history (T_ChangeLog): the record set's edits, additions and
// deletions, the bill store's header and cargo lines, nothing at all when the save fails.
class TestHistory : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs cleanup after every test function and data row, so a fixed time never carries
    // into the next test.
    void cleanup() { Clock::reset(); }
    void customerWritesLeaveTheirHistory_data();
    void customerWritesLeaveTheirHistory();
    void billAndItsLinesLeaveTheirHistory();
    void failedSaveLeavesNoHistory_data();
    void failedSaveLeavesNoHistory();
    void clearingRemovesOnlyOlderEntries();
    void historyOffWritesNothing();
};

namespace {
// The one bill code used throughout; openLines and billVersion select on it.
const QString kCode = QStringLiteral("C0120240105001");
const QString kZhang = QStringLiteral("张三");

// One entry as "table|key|parent|action|field|old|new"; operator and workstation are checked
// apart, for every entry.
QStringList entries(Database &db, const QString &where = QStringLiteral("1 = 1"))
{
    QStringList out;
    // Ordering by LogID keeps entries in write order, so expected lists can be compared as they
    // are.
    const auto rows = db.rows(QStringLiteral("SELECT TableName, RecordKey, ParentKey, Action, "
                                             "FieldName, OldValue, NewValue FROM T_ChangeLog "
                                             "WHERE %1 ORDER BY LogID")
                                  .arg(where));
    for (const QVariantList &r : rows) {
        QStringList cells;
        for (const QVariant &v : r)
            cells << v.toString();
        // NULL columns become empty strings, so an entry without field, old or new value ends in
        // "|||".
        out << cells.join(u'|');
    }
    return out;
}

int count(Database &db, const QString &sql)
{
    const QVariant v = db.value(sql);
    // -1 marks a failed query so it never equals a real count such as 0.
    return v.isValid() ? v.toInt() : -1;
}

bool everyEntryIsOurs(Database &db)
{
    // Requires at least one entry so an empty log cannot pass; then no entry may carry another
    // operator or another workstation than this machine's host name.
    return count(db, QStringLiteral("SELECT COUNT(*) FROM T_ChangeLog")) > 0 &&
           db.value(QStringLiteral("SELECT COUNT(*) FROM T_ChangeLog WHERE Operator <> ? OR "
                                   "Workstation <> ?"),
                    {kZhang, QSysInfo::machineHostName()})
                   .toInt() == 0;
}

int addCustomer(Database &db)
{
    // Fills the four fields that the delete case expects to find logged.
    db.exec(QStringLiteral("INSERT INTO Custom (CustCode, Company, tel, F_User) VALUES "
                           "('C01', 'A 公司', '123', ?)"),
            {kZhang});
    // CustID is assigned by the database and read back to build the log key.
    return db.value(QStringLiteral("SELECT CustID FROM Custom WHERE CustCode = 'C01'")).toInt();
}

bool openCustomers(RecordSet &set)
{
    set.setUpdateTable(QStringLiteral("Custom"), QStringLiteral("CustID"));
    return set.open(QStringLiteral("SELECT * FROM Custom ORDER BY CustID"));
}

bool openLines(RecordSet &lines)
{
    lines.setUpdateTable(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    // Cached updates keep line edits pending in the set; the fault test relies on row 0 staying
    // Modified after a failed save.
    lines.setCachedUpdates(true);
    return lines.open(QStringLiteral("SELECT * FROM T_SaleDetail WHERE BillCode = ? "
                                     "ORDER BY SaleDetailID"),
                      {kCode});
}

bool storeBill(Database &db)
{
    RecordSet set(db);
    QString why;
    return BillRows::prepareLines(set, 2) &&
           BillStore::insert(db, BillRows::header(kCode, "C01"), set, &why) ==
               BillStore::Result::Saved;
}

QVariant billVersion(Database &db)
{
    return db.value(QStringLiteral("SELECT RowVersion FROM T_sale WHERE BillCode = ?"), {kCode});
}

// The edit the fault test repeats: line 1's count and the bill's note.
BillStore::Result editBill(Database &db, RecordSet &lines, const QVariant &version, QString *why)
{
    lines.setValue(0, QStringLiteral("Number"), 7);
    QVariantList header = BillRows::header(kCode, "C01");
    // Note is found by name in headerColumns, so the edit stays correct if the column order
    // changes.
    header[BillStore::headerColumns().indexOf(QStringLiteral("Note"))] = QStringLiteral("加急");
    return BillStore::update(db, kCode, version, header, lines, why);
}
} // namespace

void TestHistory::customerWritesLeaveTheirHistory_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("expected"); // after the key: "|parent|action|field|old|new"
    QTest::newRow("edit") << "edit" << QStringList{"||修改|Company|A 公司|B 公司"};
    // An addition is a single entry with no field or values.
    QTest::newRow("add") << "add" << QStringList{"||新增|||"};
    // Every field the record held, none of the tracking columns.
    QTest::newRow("delete") << "delete"
                            << QStringList{"||删除|CustCode|C01|", "||删除|Company|A 公司|",
                                           "||删除|tel|123|", "||删除|F_User|张三|"};
}

void TestHistory::customerWritesLeaveTheirHistory()
{
    QFETCH(QString, action);
    QFETCH(QStringList, expected);
    K7_TEST_DB(db);
    db.setOperatorName(kZhang);
    const int id = addCustomer(db);
    RecordSet set(db);
    QVERIFY(openCustomers(set));
    QVariant key = id;
    if (action == QLatin1String("edit")) {
        QVERIFY(set.setValue(QStringLiteral("Company"), QStringLiteral("B 公司")));
        // Writing tel's current value must log nothing; only the Company change is expected.
        QVERIFY(set.setValue(QStringLiteral("tel"), QStringLiteral("123"))); // as it was
        QVERIFY2(set.post(), qPrintable(set.lastError()));
    } else if (action == QLatin1String("add")) {
        set.append();
        set.setValue(QStringLiteral("CustCode"), QStringLiteral("C02"));
        QVERIFY2(set.post(), qPrintable(set.lastError()));
        // The new key can only be read after post, once the row is stored.
        key = set.value(QStringLiteral("CustID"));
    } else {
        QVERIFY2(set.remove(0), qPrintable(set.lastError()));
    }
    const QString prefix = QStringLiteral("Custom|") + key.toString();
    QStringList got = entries(db);
    for (const QString &e : expected)
        QVERIFY2(got.removeOne(prefix + e), qPrintable(e + " missing in " + got.join(" / ")));
    // A deletion may log more fields than the four listed; the loop below accepts those extras
    // only as deletions without RowVersion or ChangedBy.
    if (action != QLatin1String("delete"))
        QVERIFY2(got.isEmpty(), qPrintable(got.join(" / ")));
    for (const QString &e : std::as_const(got)) // the other fields of the deleted record
        QVERIFY2(e.startsWith(prefix + "||删除|") && !e.contains("RowVersion") &&
                     !e.contains("ChangedBy"),
                 qPrintable(e));
    QVERIFY(everyEntryIsOurs(db));
}

void TestHistory::billAndItsLinesLeaveTheirHistory()
{
    K7_TEST_DB(db);
    db.setOperatorName(kZhang);
    Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    QVERIFY(storeBill(db));
    const QList<QVariantList> ids =
        db.rows(QStringLiteral("SELECT SaleDetailID FROM T_SaleDetail ORDER BY SaleDetailID"));
    QCOMPARE(ids.size(), 2);
    const QString first = ids[0][0].toString();
    // Entries above this LogID belong to the edit that follows.
    const int mark = db.value("SELECT MAX(LogID) FROM T_ChangeLog").toInt();
    const QString second = ids[1][0].toString();
    // A new bill is one entry: its lines as first saved are part of it.
    QCOMPARE(entries(db), (QStringList{"T_sale|" + kCode + "||新增|||"}));

    // A day later: the header's note, line 1's count, line 2 deleted, a line added.
    Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    RecordSet lines(db);
    QVERIFY(openLines(lines));
    // Row 1 is the second stored line, whose ID is `second`.
    QVERIFY(lines.remove(1));
    lines.append();
    lines.setValue(QStringLiteral("chang"), 30.0);
    QString why;
    QCOMPARE(editBill(db, lines, billVersion(db), &why), BillStore::Result::Saved);
    const QString later = QStringLiteral("LogID > %1").arg(mark);
    QStringList got = entries(db, later);
    // The old note "x" is the one the stored bill's header carried.
    QVERIFY(got.removeOne("T_sale|" + kCode + "||修改|Note|x|加急"));
    QVERIFY(got.removeOne("T_SaleDetail|" + first + "|" + kCode + "|修改|Number|1|7"));
    // The deleted line logs each field it held, such as chang 11 and its BillCode; the loop below
    // allows its other fields.
    QVERIFY(got.removeOne("T_SaleDetail|" + second + "|" + kCode + "|删除|chang|11|"));
    QVERIFY(
        got.removeOne("T_SaleDetail|" + second + "|" + kCode + "|删除|BillCode|" + kCode + "|"));
    const QString third = db.value("SELECT MAX(SaleDetailID) FROM T_SaleDetail").toString();
    QVERIFY(got.removeOne("T_SaleDetail|" + third + "|" + kCode + "|新增|||"));
    for (const QString &e : std::as_const(got))
        QVERIFY2(e.startsWith("T_SaleDetail|" + second + "|" + kCode + "|删除|"), qPrintable(e));

    // The bill's history holds its lines', newest first.
    const QList<QVariantList> shown =
        db.rows(ChangeLog::historyStatement(), ChangeLog::historyParameters("T_sale", kCode));
    // The history for the bill's code returns every entry in the log, the line entries included,
    // because their ParentKey is the bill code.
    QCOMPARE(shown.size(), count(db, "SELECT COUNT(*) FROM T_ChangeLog"));
    // Column 0 holds the time: newest first puts the 2 March edit on top and the 1 March addition
    // last.
    QCOMPARE(shown.first().value(0).toDateTime().date(), QDate(2026, 3, 2));
    QCOMPARE(shown.last().value(5).toString(), ChangeLog::kAdded);
    QCOMPARE(shown.last().value(0).toDateTime().date(), QDate(2026, 3, 1));

    // Deleting the bill keeps what it and its remaining line held.
    const int before = count(db, "SELECT COUNT(*) FROM T_ChangeLog");
    QVERIFY(BillStore::remove(db, kCode, &why));
    QVERIFY(count(db, "SELECT COUNT(*) FROM T_ChangeLog WHERE Action = '删除' AND TableName = "
                      "'T_sale' AND FieldName = 'Note' AND OldValue = '加急'") == 1);
    // `before` limits the count to entries written by the deletion.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM T_ChangeLog WHERE LogID > %1 AND "
                                      "TableName = 'T_SaleDetail' AND RecordKey = '%2' AND "
                                      "FieldName = 'Number' AND OldValue = '7'")
                           .arg(before)
                           .arg(first)),
             1);
    QVERIFY(everyEntryIsOurs(db));
}

void TestHistory::failedSaveLeavesNoHistory_data()
{
    QTest::addColumn<QString>("save");
    QTest::addColumn<bool>("loss");
    QTest::newRow("customer edit, failing") << "customer" << false;
    QTest::newRow("customer edit, connection lost") << "customer" << true;
    QTest::newRow("bill edit, failing") << "bill" << false;
    QTest::newRow("bill edit, connection lost") << "bill" << true;
    QTest::newRow("customer deletion, failing") << "deletion" << false;
}

// A fault at the save's commit, then at each of its statements: nothing of the save is stored,
// no history either, and the set still holds what was typed. Then the save goes through.
void TestHistory::failedSaveLeavesNoHistory()
{
    QFETCH(QString, save);
    QFETCH(bool, loss);
    K7_TEST_DB(db);
    db.setOperatorName(kZhang);
    db.setReconnectDelays({0});
    addCustomer(db);
    QVERIFY(storeBill(db));
    // Clears the setup's entries so that only the save under test can add to the count.
    K7_VERIFY_SQL(db, exec("DELETE FROM T_ChangeLog"));
    const bool bill = save == QLatin1String("bill");
    // Round 0 faults the commit and round n faults the save's nth statement; the first round whose
    // fault does not fire has gone past the save's last statement, and that save must then
    // succeed.
    for (int n = 0;; ++n) {
        const bool atCommit = n == 0;
        // A new set each round reopens the stored rows, so every round starts from what the
        // database holds.
        RecordSet set(db);
        QVERIFY(bill ? openLines(set) : openCustomers(set));
        const QVariant version = billVersion(db);
        db.armFault({atCommit ? 0 : n, atCommit, loss});
        bool saved = false;
        QString why;
        if (bill) {
            saved = editBill(db, set, version, &why) == BillStore::Result::Saved;
        } else if (save == QLatin1String("customer")) {
            set.setValue(QStringLiteral("Company"), QStringLiteral("B 公司"));
            saved = set.post();
        } else {
            saved = set.remove(0);
        }
        const bool fired = db.faultFired();
        db.disarmFault();
        if (!fired) {
            // Round 0 targets the commit, which every save reaches, so only a later round may run
            // clean.
            QVERIFY(n > 0);
            QVERIFY2(saved, qPrintable(why + set.lastError()));
            QVERIFY(count(db, "SELECT COUNT(*) FROM T_ChangeLog") > 0);
            break;
        }
        QVERIFY2(!saved, qPrintable(QStringLiteral("statement %1").arg(n)));
        QCOMPARE(count(db, "SELECT COUNT(*) FROM T_ChangeLog"), 0);
        // Memory still matches the database: the edit is pending, the stored row as it was.
        if (bill) {
            QCOMPARE(set.value(0, "Number").toInt(), 7);
            QCOMPARE(set.rowStatus(0), RecordSet::RowStatus::Modified);
            // The stored count stays 1 while the set still holds the typed 7.
            QCOMPARE(count(db, "SELECT Number FROM T_SaleDetail ORDER BY SaleDetailID"), 1);
            // "x" is the note from before the edit, so the header was not written either.
            QCOMPARE(db.value("SELECT Note FROM T_sale").toString(), QStringLiteral("x"));
        } else if (save == QLatin1String("customer")) {
            QCOMPARE(set.rowStatus(0), RecordSet::RowStatus::Modified);
            QCOMPARE(db.value("SELECT Company FROM Custom").toString(), QStringLiteral("A 公司"));
        } else {
            // After a failed deletion the row is still in the set and in the table.
            QCOMPARE(set.rowCount(), 1);
            QCOMPARE(count(db, "SELECT COUNT(*) FROM Custom"), 1);
        }
    }
}

void TestHistory::clearingRemovesOnlyOlderEntries()
{
    K7_TEST_DB(db);
    db.setOperatorName(kZhang);
    // Each entry is stamped at 23:59:59 on its day and keyed by the day of the month: 30, 31 and
    // 1.
    for (const QDate &day : {QDate(2025, 12, 30), QDate(2025, 12, 31), QDate(2026, 1, 1)}) {
        Clock::setFixed(QDateTime(day, QTime(23, 59, 59)));
        ChangeLog log(db);
        log.changed("Custom", day.day(), {}, "Company", "a", "b");
        QString why;
        QVERIFY2(log.write(&why), qPrintable(why));
    }
    int removed = -1;
    QString why;
    // Only the 30 December entry is older than the cutoff day, so one is removed and the entry
    // late on 31 December stays.
    QVERIFY2(ChangeLog::clearBefore(db, QDate(2025, 12, 31), &removed, &why), qPrintable(why));
    QCOMPARE(removed, 1);
    QCOMPARE(entries(db),
             (QStringList{"Custom|31||修改|Company|a|b", "Custom|1||修改|Company|a|b"}));
}

void TestHistory::historyOffWritesNothing()
{
    K7_TEST_DB(db);
    // With history off, neither a RecordSet post nor a BillStore insert may add an entry.
    db.setKeepsHistory(false);
    addCustomer(db);
    RecordSet set(db);
    QVERIFY(openCustomers(set));
    set.setValue(QStringLiteral("Company"), QStringLiteral("B 公司"));
    QVERIFY(set.post());
    QVERIFY(storeBill(db));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_ChangeLog"), 0);
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
