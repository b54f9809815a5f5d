/*
 * Checks Money, a fixed-point amount kept as a 64-bit count of ten-thousandths, along with the
 * free helpers roundTo2 and formatGeneral. Each *_data slot fills a table, and its partner slot
 * fetches one row at a time and compares. The conversions report success through an out flag, so
 * each slot presets that flag to the opposite of the expected value: a flag the call never writes
 * then fails the row. Rejected input must give scaled zero. Double results go through exact(),
 * because QCOMPARE on doubles tolerates small differences.
 */
#include "bills/money.h"

#include <QTest>

#include <cmath>
#include <limits>

// Doubles compared by all their digits: QCOMPARE on doubles is fuzzy.
static QString exact(double x)
{
    // Seventeen significant digits are enough to tell any two doubles apart, so two strings match
    // only when the doubles are identical.
    return QString::number(x, 'g', 17);
}

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void fromDouble_data();
    void fromDouble();
    void fromString_data();
    void fromString();
    void toString_data();
    void toString();
    void fromVariant_data();
    void fromVariant();
    void arithmeticStaysExact();
    void roundTo2_data();
    void roundTo2();
    void formatGeneral_data();
    void formatGeneral();
};

void TestMoney::fromDouble_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<bool>("ok");

    // 813.6456 times 10000 is 8136456, so four decimals are kept without rounding.
    QTest::newRow("four decimals") << 813.6456 << qint64(8136456) << true;
    QTest::newRow("negative") << -813.6456 << qint64(-8136456) << true;
    // 67.80379277 times 10000 is 678037.9277, which rounds to 678038.
    QTest::newRow("more decimals round") << 67.80379277 << qint64(678038) << true;
    // Exact halves go to the even neighbour.
    QTest::newRow("half to even down") << 0.03125 << qint64(312) << true;
    // 937.5 goes up to 938 and 312.5 goes down to 312, each to its even neighbour.
    QTest::newRow("half to even up") << 0.09375 << qint64(938) << true;
    QTest::newRow("negative half") << -0.03125 << qint64(-312) << true;
    // The product in extended precision lies just below (above) the half; a product rounded
    // to double first would land on the half and go the other way.
    QTest::newRow("extended below half") << 146.36915 << qint64(1463691) << true;
    QTest::newRow("extended above half") << 411.48365 << qint64(4114837) << true;
    QTest::newRow("zero") << 0.0 << qint64(0) << true;
    // 922337203685477 times 10000 is 9223372036854770000, still under the qint64 maximum of
    // 9223372036854775807.
    QTest::newRow("largest") << 922337203685477.0 << qint64(9223372036854770000) << true;
    // 1e15 times 10000 is 1e19, past the qint64 range, so the flag is false and the amount is
    // zero.
    QTest::newRow("too large") << 1e15 << qint64(0) << false;
    QTest::newRow("too small") << -1e15 << qint64(0) << false;
    // NaN and infinity have no scaled value and are refused the same way as overflow.
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << qint64(0) << false;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << qint64(0) << false;
}

void TestMoney::fromDouble()
{
    QFETCH(double, input);
    QFETCH(qint64, scaled);
    QFETCH(bool, ok);
    // Starting at !ok means the row fails if fromDouble never writes the flag.
    bool converted = !ok;
    QCOMPARE(Money::fromDouble(input, &converted).scaled(), scaled);
    QCOMPARE(converted, ok);
}

void TestMoney::fromString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<bool>("ok");

    QTest::newRow("integer") << "672" << qint64(6720000) << true;
    QTest::newRow("decimals") << "813.6456" << qint64(8136456) << true;
    // Blanks around the number are skipped.
    QTest::newRow("blanks") << " 12.5 " << qint64(125000) << true;
    QTest::newRow("leading point") << ".5" << qint64(5000) << true;
    QTest::newRow("trailing point") << "3." << qint64(30000) << true;
    QTest::newRow("plus") << "+1" << qint64(10000) << true;
    QTest::newRow("smallest unit") << "-0.0001" << qint64(-1) << true;
    // Empty text is accepted as zero, unlike a lone sign, which is refused.
    QTest::newRow("empty is zero") << "" << qint64(0) << true;
    // 1.23455 is 12345.5 ten-thousandths, an exact half; 5 is odd, so it goes up to 12346.
    QTest::newRow("fifth decimal half, odd goes up") << "1.23455" << qint64(12346) << true;
    // 12344.5 keeps 12344, because 4 is already even.
    QTest::newRow("fifth decimal half, even stays") << "1.23445" << qint64(12344) << true;
    // Any digit past the half puts the value above it, so it rounds up regardless of parity.
    QTest::newRow("above half") << "1.234451" << qint64(12345) << true;
    QTest::newRow("negative half") << "-1.23455" << qint64(-12346) << true;
    // The qint64 maximum 9223372036854775807 reads as 922337203685477.5807 once four decimals are
    // split off.
    QTest::newRow("maximum") << "922337203685477.5807" << std::numeric_limits<qint64>::max()
                             << true;
    QTest::newRow("minimum") << "-922337203685477.5808" << std::numeric_limits<qint64>::min()
                             << true;
    // One unit past the maximum overflows and is refused.
    QTest::newRow("above maximum") << "922337203685477.5808" << qint64(0) << false;
    // .58075 is 5807.5 units; 7 is odd, so it rounds up to 5808, one past the maximum.
    QTest::newRow("rounds above maximum") << "922337203685477.58075" << qint64(0) << false;
    QTest::newRow("letters") << "12a" << qint64(0) << false;
    QTest::newRow("two points") << "1.2.3" << qint64(0) << false;
    QTest::newRow("sign only") << "-" << qint64(0) << false;
    // Neither exponents nor digit grouping are accepted.
    QTest::newRow("exponent") << "1e3" << qint64(0) << false;
    QTest::newRow("thousands separator") << "1,000" << qint64(0) << false;
}

void TestMoney::fromString()
{
    QFETCH(QString, text);
    QFETCH(qint64, scaled);
    QFETCH(bool, ok);
    bool converted = !ok;
    QCOMPARE(Money::fromString(text, &converted).scaled(), scaled);
    QCOMPARE(converted, ok);
}

void TestMoney::toString_data()
{
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << qint64(6720000) << "672";
    QTest::newRow("decimals") << qint64(8136456) << "813.6456";
    // 13772000 is 1377.2000; zeros after the last nonzero decimal are dropped.
    QTest::newRow("trailing zeros dropped") << qint64(13772000) << "1377.2";
    QTest::newRow("below one") << qint64(-5000) << "-0.5";
    QTest::newRow("smallest unit") << qint64(1) << "0.0001";
    QTest::newRow("zero") << qint64(0) << "0";
    // The qint64 minimum has no positive counterpart, yet it must still print in full.
    QTest::newRow("minimum") << std::numeric_limits<qint64>::min() << "-922337203685477.5808";
}

void TestMoney::toString()
{
    QFETCH(qint64, scaled);
    QFETCH(QString, text);
    const Money m = Money::fromScaled(scaled);
    QCOMPARE(m.toString(), text);
    // Printing and parsing back must give the same amount.
    QCOMPARE(Money::fromString(m.toString()), m);
}

void TestMoney::fromVariant_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("scaled");
    QTest::addColumn<bool>("ok");

    QTest::newRow("double") << QVariant(813.6456) << qint64(8136456) << true;
    // Text keeps all nineteen digits, more than a double can hold exactly.
    QTest::newRow("numeric as text")
        << QVariant(QStringLiteral("123456789012345.6789")) << qint64(1234567890123456789) << true;
    QTest::newRow("integer") << QVariant(qlonglong(672)) << qint64(6720000) << true;
    // A typed null and an invalid variant both give zero with success.
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<double>()) << qint64(0) << true;
    QTest::newRow("invalid") << QVariant() << qint64(0) << true;
    QTest::newRow("empty text") << QVariant(QString()) << qint64(0) << true;
    QTest::newRow("bad text") << QVariant(QStringLiteral("abc")) << qint64(0) << false;
    // 2 to the 60th times 10000 is past the qint64 range, so it is refused.
    QTest::newRow("integer out of range") << QVariant(qlonglong(1) << 60) << qint64(0) << false;
}

void TestMoney::fromVariant()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, scaled);
    QFETCH(bool, ok);
    bool converted = !ok;
    QCOMPARE(Money::fromVariant(value, &converted).scaled(), scaled);
    QCOMPARE(converted, ok);
}

void TestMoney::arithmeticStaysExact()
{
    // Ten times 0.1 as doubles is not 1; as money it is.
    Money sum;
    for (int i = 0; i < 10; ++i)
        sum += Money::fromString(u"0.1");
    QCOMPARE(sum, Money::fromString(u"1"));
    // One unit less than 1 is 9999 ten-thousandths.
    QCOMPARE(sum - Money::fromString(u"0.0001"), Money::fromScaled(9999));
    QCOMPARE(-sum, Money::fromScaled(-10000));
    // A default Money equals zero, which is why sum above starts from nothing.
    QVERIFY(Money::fromScaled(1) > Money());
}

void TestMoney::roundTo2_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<double>("rounded");

    // An exactly representable half goes down because 0.01 is held slightly too large.
    QTest::newRow("150.375") << 150.375 << 150.37;
    QTest::newRow("0.125") << 0.125 << 0.12;
    // 100.375 + 50 is exactly 150.375 as a double, so it rounds down like the row above; 100.376 +
    // 50 lies past the half.
    QTest::newRow("sum of 100.375 and 50") << 100.375 + 50.0 << 150.37;
    QTest::newRow("sum of 100.376 and 50") << 100.376 + 50.0 << 150.38;
    // Held slightly above the half.
    QTest::newRow("12.345") << 12.345 << 12.35;
    // Held slightly below the half.
    QTest::newRow("1.005") << 1.005 << 1.0;
    QTest::newRow("negative half") << -0.125 << -0.12;
    QTest::newRow("already two decimals") << 1377.2 << 1377.2;
    QTest::newRow("zero") << 0.0 << 0.0;
    // 1.92 + 0.0606 is about 1.9806 and rounds to 1.98.
    QTest::newRow("volume sum") << 1.92 + 0.0606 << 1.98;
}

void TestMoney::roundTo2()
{
    QFETCH(double, input);
    QFETCH(double, rounded);
    // The leading :: reaches the free function, not the test slot of the same name.
    QCOMPARE(exact(::roundTo2(input)), exact(rounded));
}

void TestMoney::formatGeneral_data()
{
    QTest::addColumn<double>("input");
    QTest::addColumn<QString>("text");

    // The fees add up to 12.5, printed with no trailing zeros.
    QTest::newRow("fees") << 10.0 + 2.5 + 0.0 + 0.0 + 0.0 << "12.5";
    QTest::newRow("whole") << 100.0 << "100";
    // 0.1 + 0.2 is held as 0.30000000000000004; fifteen significant digits hide the tail.
    QTest::newRow("binary noise hidden") << 0.1 + 0.2 << "0.3";
    QTest::newRow("fifteen digits kept") << 123456789012345.0 << "123456789012345";
    // Sixteen significant digits are cut to fifteen, so the last kept digit 6 rounds up to 7.
    QTest::newRow("sixteenth digit rounds") << 1234567.891234567 << "1234567.89123457";
    QTest::newRow("negative") << -2.5 << "-2.5";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("small fixed") << 0.0001 << "0.0001";
    // Small values switch to exponent form with a capital E and no padding on the exponent.
    QTest::newRow("small exponent") << 0.000015 << "1.5E-5";
    QTest::newRow("large exponent") << 1e15 << "1E15";
    // Rounded to fifteen digits the value becomes 1000000000000000, which then prints in exponent
    // form.
    QTest::newRow("carry past fifteen digits") << 999999999999999.9 << "1E15";
}

void TestMoney::formatGeneral()
{
    QFETCH(double, input);
    QFETCH(QString, text);
    QCOMPARE(::formatGeneral(input), text);
}

// No QApplication is created, since nothing in these tests needs one.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
