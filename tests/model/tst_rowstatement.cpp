/*
 * Checks RowStatement, which prepares one INSERT and runs it one row at a time through
 * runAlone(values, keep). Rows written by the statement are compared with rows written by
 * Database::exec from the same SQL. Each row is shown to commit or fail on its own. On SQLite,
 * preparing the statement raises wal_autocheckpoint until the statement is destroyed.
 */
#include "model/database.h"
#include "model/rowstatement.h"
#include "support/testdatabase.h"

#include <QtTest>

namespace {

// %1 is the third column, chosen by each test.
const QString kInsert =
    QStringLiteral("INSERT INTO Custom (CustCode, Company, %1) VALUES (?, ?, ?)");

QVariant stored(Database &db, const QString &code, const QString &column)
{
    return db.value(QStringLiteral("SELECT %1 FROM Custom WHERE CustCode = ?").arg(column), {code});
}

int customers(Database &db)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM Custom")).toInt();
}

} // namespace

class TestRowStatement : public QObject
{
    Q_OBJECT
private slots:
    void storesAsQueries_data();
    void storesAsQueries();
    void eachRowAlone_data();
    void eachRowAlone();
    void journalSettingGivenBack();
};

void TestRowStatement::storesAsQueries_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    // Quotes, semicolons, percent signs and non-ASCII text must come back unchanged.
    QTest::newRow("text") << "memo2" << QVariant(QStringLiteral("O'Neil; 100% 北京"));
    // A null string and an empty string are separate cases, each compared with what a plain query
    // stores.
    QTest::newRow("null text") << "memo2" << QVariant(QString());
    QTest::newRow("empty text") << "memo2" << QVariant(QStringLiteral(""));
    // These characters lie beyond the BMP, so the QString holds them as surrogate pairs.
    QTest::newRow("beyond the BMP") << "memo2" << QVariant(QString::fromUcs4(U"𠀀𠀁 生僻字"));
    QTest::newRow("long text") << "memo2" << QVariant(QString(20000, u'长'));
    QTest::newRow("date and time")
        << "AddDate" << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 678)));
    QTest::newRow("midnight") << "AddDate" << QVariant(QDate(2024, 2, 29).startOfDay());
    // A QVariant of QDateTime type that holds no value: a typed null.
    QTest::newRow("null date") << "AddDate" << QVariant(QMetaType::fromType<QDateTime>());
}

// A row reads back the same whether it came through the statement or through a query.
void TestRowStatement::storesAsQueries()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    K7_TEST_DB(db);
    const QString sql = kInsert.arg(column);
    RowStatement insert(db);
    QVERIFY2(insert.prepare(sql), qPrintable(insert.error()));
    QVERIFY2(insert.runAlone({QStringLiteral("R"), QStringLiteral("甲"), value}, true),
             qPrintable(insert.error()));
    K7_VERIFY_SQL(db, exec(sql, {QStringLiteral("Q"), QStringLiteral("甲"), value}));
    const QVariant ours = stored(db, "R", column);
    const QVariant query = stored(db, "Q", column);
    QCOMPARE(ours.isNull(), query.isNull());
    QCOMPARE(ours, query);
    // Both rows or neither must be NULL: the count is 2 when the value stored null and 0
    // otherwise.
    QCOMPARE(db.value(QStringLiteral("SELECT COUNT(*) FROM Custom WHERE %1 IS NULL").arg(column))
                 .toInt(),
             ours.isNull() ? 2 : 0);
}

void TestRowStatement::eachRowAlone_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("inCallersUnit");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<int>("kept"); // customers afterwards, the one there before included
    QTest::newRow("kept") << "K2" << true << false << true << 2;
    QTest::newRow("tried, not kept") << "K2" << false << false << true << 1;
    QTest::newRow("refused by the unique code") << "k1" << true << false << false << 1;
    QTest::newRow("refused on trial too") << "K1" << false << false << false << 1;
    QTest::newRow("joins the caller's unit") << "K2" << true << true << true << 2;
}

// Each row commits or fails alone; a refused row leaves no transaction open, and the next
// row goes in.
void TestRowStatement::eachRowAlone()
{
    QFETCH(QString, code);
    QFETCH(bool, keep);
    QFETCH(bool, inCallersUnit);
    QFETCH(bool, runs);
    QFETCH(int, kept);
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('K1', '老')"));
    RowStatement insert(db);
    QVERIFY(insert.prepare(kInsert.arg(QStringLiteral("tel"))));
    // When set, the row runs inside a transaction the test opened and later commits.
    std::optional<Transaction> unit;
    if (inCallersUnit)
        unit.emplace(db);
    // runAlone's result and an empty error() agree: a refused row returns false and leaves a
    // message.
    QCOMPARE(insert.runAlone({code, QStringLiteral("新"), QStringLiteral("010")}, keep), runs);
    QCOMPARE(insert.error().isEmpty(), runs);
    if (unit)
        QVERIFY(unit->commit());
    // No transaction is left open in any case, refused rows included.
    QVERIFY(!db.inTransaction());
    QCOMPARE(customers(db), kept);
    // After a refusal the same statement still inserts the next row.
    QVERIFY2(insert.runAlone({QStringLiteral("K9"), QStringLiteral("后来"), QString()}, true),
             qPrintable(insert.error()));
    QCOMPARE(customers(db), kept + 1);
    QCOMPARE(stored(db, "K9", "Company").toString(), "后来");
}

// While rows go in one by one SQLite's log is copied back seldom; afterwards the connection
// copies as often as before.
void TestRowStatement::journalSettingGivenBack()
{
    K7_TEST_DB(db);
    if (db.isPostgres())
        QSKIP("PostgreSQL has no write-ahead log setting per connection");
    const auto pages = [&db] {
        // wal_autocheckpoint is the number of WAL pages after which SQLite copies the log back.
        return db.value(QStringLiteral("PRAGMA wal_autocheckpoint")).toInt();
    };
    const int before = pages();
    QVERIFY(before > 0);
    {
        RowStatement insert(db);
        QVERIFY(insert.prepare(kInsert.arg(QStringLiteral("tel"))));
        // Preparing raises the page count, so copies come seldom while rows go in.
        QVERIFY(pages() > before);
        QVERIFY(insert.runAlone({QStringLiteral("K1"), QStringLiteral("甲"), QString()}, true));
    }
    // Destroying the statement at the end of the block puts the old value back.
    QCOMPARE(pages(), before);
    QCOMPARE(customers(db), 1);
}

QTEST_GUILESS_MAIN(TestRowStatement)
#include "tst_rowstatement.moc"
