/*
 * Checks nextDocCode, which gives the next document code for a customer on a given day. The code
 * is the prefix from docCodePrefix (customer code, then date) followed by a sequence of at least
 * two digits. Each row seeds a fresh test database with codes in T_sale (bills) or T_bj
 * (quotations), then asks for the next code of one kind. The expected result is one past the
 * highest numeric suffix among that customer's codes with that prefix, or the floor when the floor
 * is higher. Rows cover numeric versus text order, suffixes that are not digits, customer codes of
 * other lengths, wildcard characters and the separation of the two tables.
 */
#include "bills/docnumber.h"
#include "bills/nextdoccode.h"
#include "model/database.h"
#include "support/testdatabase.h"

#include <QTest>

namespace {

// Every row uses this day, so each code reads customer code, then 20240105, then the sequence.
const QDate kDay(2024, 1, 5);

// "T_sale|KH00001|KH000012024010501": a stored code of a customer.
bool store(Database &db, const QString &entry)
{
    // Splits an entry into table, customer code and document code.
    const QStringList parts = entry.split(u'|');
    // The two tables spell the code column differently; any name other than T_bj goes to T_sale.
    const QString sql =
        parts.at(0) == u"T_bj"
            ? QStringLiteral("INSERT INTO T_bj (CustCode, billcode) VALUES (?, ?)")
            : QStringLiteral("INSERT INTO T_sale (CustCode, BillCode) VALUES (?, ?)");
    // Returns false when the insert is refused, which the duplicate test relies on.
    return db.exec(sql, {parts.at(1), parts.at(2)});
}

QStringList sequence(const QString &table, const QString &cust, int from, int to)
{
    QStringList entries;
    // docCode pads the sequence, so 1 becomes 01 and 100 stays 100.
    for (int i = from; i <= to; ++i)
        entries << table + u'|' + cust + u'|' + docCode(docCodePrefix(cust, kDay), i);
    return entries;
}

} // namespace

class TestNextDocCode : public QObject
{
    Q_OBJECT

private slots:
    void next_data();
    void next();
    void duplicateIsNumberedAgain();
};

void TestNextDocCode::next_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("quotation");
    QTest::addColumn<QString>("custCode");
    QTest::addColumn<qint64>("minSequence");
    QTest::addColumn<QString>("code");

    const QString kh = QStringLiteral("KH00001");
    const QString bill = QStringLiteral("T_sale");
    const QString quote = QStringLiteral("T_bj");

    QTest::newRow("first of the day")
        << QStringList() << false << kh << qint64(1) << "KH000012024010501";
    QTest::newRow("second of the day")
        << sequence(bill, kh, 1, 1) << false << kh << qint64(1) << "KH000012024010502";
    // With 01 to 09 stored the next is 10, one past the highest.
    QTest::newRow("01 to 09 stored")
        << sequence(bill, kh, 1, 9) << false << kh << qint64(1) << "KH000012024010510";
    QTest::newRow("99 stored") << sequence(bill, kh, 99, 99) << false << kh << qint64(1)
                               << "KH0000120240105100";
    // As text 99 sorts after 100; as a number it does not.
    QTest::newRow("99 and 100 stored")
        << sequence(bill, kh, 98, 100) << false << kh << qint64(1) << "KH0000120240105101";
    // Suffix 007 is read as 7, and the next, 8, is padded back to two digits.
    QTest::newRow("leading zeros") << QStringList{"T_sale|KH00001|KH0000120240105007"} << false
                                   << kh << qint64(1) << "KH000012024010508";
    // Codes of other days carry another prefix, so they do not count and the day starts at 01.
    QTest::newRow("other days") << QStringList{"T_sale|KH00001|KH000012024010407",
                                               "T_sale|KH00001|KH000012024010603"}
                                << false << kh << qint64(1) << "KH000012024010501";
    // A9 and 3B are not numbers and are skipped; 02 is the highest, so 03 follows.
    QTest::newRow("not digits after the prefix")
        << QStringList{"T_sale|KH00001|KH0000120240105A9", "T_sale|KH00001|KH00001202401053B",
                       "T_sale|KH00001|KH000012024010502"}
        << false << kh << qint64(1) << "KH000012024010503";
    // Fixed positions 16 and 17 would read "9" and part of the date here.
    QTest::newRow("customer code of 5") << sequence(bill, QStringLiteral("KH001"), 1, 9) << false
                                        << "KH001" << qint64(1) << "KH0012024010510";
    // A customer code of ten characters with 12 stored gives 13, so the suffix is found after the
    // prefix rather than at fixed positions.
    QTest::newRow("customer code of 10")
        << sequence(bill, QStringLiteral("KH00000001"), 1, 12) << false << "KH00000001" << qint64(1)
        << "KH000000012024010513";
    // KH000012's codes begin with this customer's prefix, but they are stored under the other
    // customer and do not count.
    QTest::newRow("other customer's code begins with this one")
        << sequence(bill, QStringLiteral("KH000012"), 1, 5) << false << kh << qint64(1)
        << "KH000012024010501";
    // His codes are this customer's prefix followed by digits only.
    QTest::newRow("other customer's code is this code and the date")
        << sequence(bill, QStringLiteral("KH0000120240105"), 1, 5) << false << kh << qint64(1)
        << "KH000012024010501";
    // The % in the code must match only itself; KX1 and KXX1 are ignored, so the next after 03 is
    // 04.
    QTest::newRow("percent is no wildcard")
        << QStringList{"T_sale|K%1|K%12024010503", "T_sale|KX1|KX12024010507",
                       "T_sale|KXX1|KXX12024010509"}
        << false << "K%1" << qint64(1) << "K%12024010504";
    QTest::newRow("underscore is no wildcard")
        << QStringList{"T_sale|K_1|K_12024010502", "T_sale|KA1|KA12024010508"} << false << "K_1"
        << qint64(1) << "K_12024010503";
    // Bills in T_sale do not count toward quotations, so the quotation starts at 01.
    QTest::newRow("quotations apart from bills")
        << sequence(bill, kh, 1, 3) << true << kh << qint64(1) << "KH000012024010501";
    QTest::newRow("quotation after 99")
        << sequence(quote, kh, 1, 99) << true << kh << qint64(1) << "KH0000120240105100";
    QTest::newRow("bills apart from quotations")
        << sequence(quote, kh, 1, 3) << false << kh << qint64(1) << "KH000012024010501";
    // A floor of 5 above the highest stored value, 1, is used as it stands.
    QTest::newRow("floor above the highest")
        << sequence(bill, kh, 1, 1) << false << kh << qint64(5) << "KH000012024010505";
    // With a floor of 3 under the highest stored value, 7, the result is 8.
    QTest::newRow("floor below the highest")
        << sequence(bill, kh, 1, 7) << false << kh << qint64(3) << "KH000012024010508";
}

void TestNextDocCode::next()
{
    QFETCH(QStringList, stored);
    QFETCH(bool, quotation);
    QFETCH(QString, custCode);
    QFETCH(qint64, minSequence);
    QFETCH(QString, code);
    K7_TEST_DB(db);

    // The database error is shown if seeding fails.
    for (const QString &entry : stored)
        QVERIFY2(store(db, entry), qPrintable(db.lastError()));
    QString error;
    const DocKind kind = quotation ? DocKind::Quotation : DocKind::Bill;
    // On success the error text stays empty.
    QCOMPARE(nextDocCode(db, kind, custCode, kDay, &error, minSequence), code);
    QCOMPARE(error, QString());
}

// Two workstations number the same bill; the unique rule refuses the second, which numbers
// again past the refused code. Here the code is held by a row of another customer, which
// the count does not see, so only the floor gets past it.
void TestNextDocCode::duplicateIsNumberedAgain()
{
    K7_TEST_DB(db);
    const QString kh = QStringLiteral("KH00001");
    // Gives another customer the code this customer's first number will produce.
    QVERIFY2(store(db, QStringLiteral("T_sale|OTHER|KH000012024010501")),
             qPrintable(db.lastError()));

    const QString first = nextDocCode(db, DocKind::Bill, kh, kDay);
    QCOMPARE(first, QStringLiteral("KH000012024010501"));
    // The unique rule refuses the same code a second time.
    QVERIFY(!store(db, QStringLiteral("T_sale|KH00001|") + first));

    const QString prefix = docCodePrefix(kh, kDay);
    // A floor one past the refused sequence, 2, gets past the other customer's row, which the
    // count ignores.
    const QString again =
        nextDocCode(db, DocKind::Bill, kh, kDay, nullptr, docSequence(first, prefix) + 1);
    QCOMPARE(again, QStringLiteral("KH000012024010502"));
    QVERIFY2(store(db, QStringLiteral("T_sale|KH00001|") + again), qPrintable(db.lastError()));
}

QTEST_MAIN(TestNextDocCode)
#include "tst_nextdoccode.moc"
