/*
 * Sets two connections to one database against each other over a single record, each with its own
 * operator name. It checks that RecordSet refuses to overwrite or delete a record the other
 * connection has already deleted or changed. A refused write leaves a WriteConflict in
 * lastConflict, whose kind, operator and time are read, and lastError carries the text for the
 * user. A last test checks that repeated saves from one record set are not taken for conflicts. It
 * also checks that each save raises RowVersion and stamps ChangedBy and ChangedAt.
 */
#include "model/database.h"
#include "model/recordset.h"
#include "model/writeconflict.h"
#include "support/testdatabase.h"

#include <QtTest>

// Writes of one record through a record set, while a second workstation (a second connection
// to the same database) deletes or changes the same record.
class TestWriteConflict : public QObject
{
    Q_OBJECT
private slots:
    void writeOverAnotherWorkstationIsRefused_data();
    void writeOverAnotherWorkstationIsRefused();
    void savesInARowFromOneWorkstation();
};

namespace {
// One table under test: its name, key column and a text column to edit.
struct Table
{
    const char *name, *key, *column;
};
// Each of these tables also takes a CustCode column, as the insert in the test shows.
const Table kTables[] = {{"Custom", "CustID", "Company"},
                         {"Contact", "ContactId", "ContactName"},
                         {"T_Schedule", "ScheduleID", "Subject"},
                         {"T_bj", "ID", "miaosu"}};

// Names the table and key as the update target, then opens the table keyed by that column.
bool openTable(RecordSet &set, const QString &table, const QString &key)
{
    set.setUpdateTable(table, key);
    return set.openKeyed(table, key);
}
} // namespace

void TestWriteConflict::writeOverAnotherWorkstationIsRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("deletedThere");
    QTest::addColumn<bool>("deleteHere");
    // Four rows per table, sixteen in all: an edit or a delete here, against a delete or a change
    // there.
    for (const Table &t : kTables) {
        const auto row = [&](const char *what, bool deletedThere, bool deleteHere) {
            QTest::addRow("%s: %s", t.name, what)
                << QString(t.name) << QString(t.key) << QString(t.column) << deletedThere
                << deleteHere;
        };
        row("edited here, deleted there", true, false);
        row("edited here, changed there", false, false);
        row("deleted here, changed there", false, true);
        row("deleted here, deleted there", true, true);
    }
}

void TestWriteConflict::writeOverAnotherWorkstationIsRefused()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, column);
    QFETCH(bool, deletedThere);
    QFETCH(bool, deleteHere);
    K7_TEST_DB(db);
    db.setOperatorName(QStringLiteral("张三"));
    // One row holding old, the record both connections act on.
    K7_VERIFY_SQL(db, exec(QStringLiteral("INSERT INTO %1 (CustCode, %2) VALUES ('C01', 'old')")
                               .arg(table, column)));
    RecordSet here(db);
    QVERIFY(openTable(here, table, key));
    QCOMPARE(here.rowCount(), 1);
    QCOMPARE(here.value(0, column).toString(), QStringLiteral("old")); // read here first

    QString error;
    // A second connection with the same parameters stands for the other workstation; its operator
    // name is what a Changed conflict must report.
    auto other = Database::open(dbHolder.params(), &error);
    QVERIFY2(other, qPrintable(error));
    other->setOperatorName(QStringLiteral("李四"));
    // The other side acts after here has read the row, so here now holds a stale copy.
    if (deletedThere) {
        K7_VERIFY_SQL(*other, exec(QStringLiteral("DELETE FROM %1").arg(table)));
    } else {
        RecordSet there(*other);
        QVERIFY(openTable(there, table, key));
        QVERIFY(there.setValue(0, column, QStringLiteral("there")));
        QVERIFY2(there.post(), qPrintable(there.lastError()));
    }

    bool written = false;
    if (deleteHere) {
        written = here.remove(0);
    } else {
        QVERIFY(here.setValue(0, column, QStringLiteral("here")));
        // post acts on the current row, so row 0 is made current before posting.
        here.setCurrentRow(0);
        written = here.post();
    }
    QVERIFY(!written);
    const WriteConflict c = here.lastConflict();
    // A delete there leaves the table empty whatever was tried here: neither the edit nor the
    // removal brings the row back.
    if (deletedThere) {
        QCOMPARE(c.kind, WriteConflict::Kind::Deleted);
        QCOMPARE(here.lastError(), WriteConflict::kDeletedText);
        QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0);
    } else {
        // A change there survives: the row still reads there, and the message names the operator
        // who made it.
        QCOMPARE(c.kind, WriteConflict::Kind::Changed);
        QCOMPARE(c.by, QStringLiteral("李四"));
        QVERIFY(c.at.isValid());
        QVERIFY2(here.lastError().contains(QStringLiteral("李四")), qPrintable(here.lastError()));
        QCOMPARE(db.value(QStringLiteral("SELECT %1 FROM %2").arg(column, table)).toString(),
                 QStringLiteral("there"));
    }
}

void TestWriteConflict::savesInARowFromOneWorkstation()
{
    K7_TEST_DB(db);
    db.setOperatorName(QStringLiteral("张三"));
    RecordSet set(db);
    QVERIFY(openTable(set, "Contact", "ContactId"));
    set.append();
    set.setValue(QStringLiteral("ContactName"), QStringLiteral("一"));
    QVERIFY2(set.post(), qPrintable(set.lastError()));
    for (const QString &name : {QStringLiteral("二"), QStringLiteral("三")}) {
        set.setValue(QStringLiteral("ContactName"), name);
        QVERIFY2(set.post(), qPrintable(set.lastError()));
    }
    // Three posts from one set, one insert and two edits, leave RowVersion at 3. The set's own
    // copy follows along, which is why neither later post was refused as a conflict.
    const QList<QVariantList> rows = db.rows(
        QStringLiteral("SELECT ContactName, RowVersion, ChangedBy, ChangedAt FROM Contact"));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("三"));
    QCOMPARE(rows[0][1].toInt(), 3);
    QCOMPARE(rows[0][2].toString(), QStringLiteral("张三"));
    QVERIFY(rows[0][3].toDateTime().isValid());
    QCOMPARE(set.value(QStringLiteral("RowVersion")).toInt(), 3);
}

QTEST_MAIN(TestWriteConflict)
#include "tst_writeconflict.moc"
