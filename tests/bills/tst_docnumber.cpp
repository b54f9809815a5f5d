/*
 * Tests document numbering: docCodePrefix joins a customer code to the day written as yyyyMMdd,
 * docCode appends a sequence, docSequence reads the sequence back after a given prefix or returns
 * -1, and docSequenceText writes a sequence with at least two digits.
 */
#include "bills/docnumber.h"

#include <QTest>

class TestDocNumber : public QObject
{
    Q_OBJECT

private slots:
    void prefix();
    void sequence_data();
    void sequence();
    void sequenceText_data();
    void sequenceText();
};

void TestDocNumber::prefix()
{
    // Customer KH00001 and the day make the prefix; sequence 1 is then written as 01.
    QCOMPARE(docCodePrefix(QStringLiteral("KH00001"), QDate(2024, 1, 5)),
             QStringLiteral("KH0000120240105"));
    QCOMPARE(docCode(docCodePrefix(QStringLiteral("KH00001"), QDate(2024, 1, 5)), 1),
             QStringLiteral("KH000012024010501"));
}

void TestDocNumber::sequence_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<qint64>("sequence");

    const QString p = QStringLiteral("KH0000120240105");
    QTest::newRow("first") << p + "01" << p << qint64(1);
    QTest::newRow("hundredth") << p + "100" << p << qint64(100);
    QTest::newRow("leading zeros") << p + "007" << p << qint64(7);
    // Read after the prefix, whatever the length of the customer code.
    QTest::newRow("short customer code") << "A2024010512"
                                         << "A20240105" << qint64(12);
    QTest::newRow("long customer code") << "CUSTOMER1020240105103"
                                        << "CUSTOMER1020240105" << qint64(103);
    // A code with nothing after the prefix has no sequence.
    QTest::newRow("prefix alone") << p << p << qint64(-1);
    // Only digits may follow the prefix.
    QTest::newRow("letter after prefix") << p + "0A" << p << qint64(-1);
    // Another customer's code that begins with this prefix is not a sequence of it.
    QTest::newRow("longer customer code") << p + "X01" << p << qint64(-1);
    QTest::newRow("other day") << "KH000012024010601" << p << qint64(-1);
    // The prefix is compared with letter case, so a lowercase code does not match.
    QTest::newRow("letter case differs") << "kh000012024010501" << p << qint64(-1);
    // Eighteen digits still read back; the next row, with nineteen, gives -1.
    QTest::newRow("eighteen digits") << p + "999999999999999999" << p << qint64(999999999999999999);
    QTest::newRow("nineteen digits") << p + "1000000000000000000" << p << qint64(-1);
}

void TestDocNumber::sequence()
{
    QFETCH(QString, code);
    QFETCH(QString, prefix);
    QFETCH(qint64, sequence);
    QCOMPARE(docSequence(code, prefix), sequence);
}

void TestDocNumber::sequenceText_data()
{
    QTest::addColumn<qint64>("sequence");
    QTest::addColumn<QString>("text");

    // Sequences below 10 get a leading zero to reach two digits; longer ones are written as they
    // are.
    QTest::newRow("1") << qint64(1) << "01";
    QTest::newRow("9") << qint64(9) << "09";
    QTest::newRow("10") << qint64(10) << "10";
    QTest::newRow("100") << qint64(100) << "100";
}

void TestDocNumber::sequenceText()
{
    QFETCH(qint64, sequence);
    QFETCH(QString, text);
    QCOMPARE(docSequenceText(sequence), text);
}

QTEST_APPLESS_MAIN(TestDocNumber)
#include "tst_docnumber.moc"
