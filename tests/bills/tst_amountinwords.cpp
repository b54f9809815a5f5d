/*
 * Checks AmountInWords against a table of amounts in two forms: Program writes every place down to
 * 分 with its unit, zeros included, while Financial drops zero places and ends a whole amount with
 * 整. Each row gives the form, the amount and the expected text; an empty text means the amount is
 * refused.
 */
#include "bills/amountinwords.h"

#include <QTest>

#include <limits>

// Needed so the enum can be a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(AmountWordsForm)

class TestAmountInWords : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
};

void TestAmountInWords::words_data()
{
    QTest::addColumn<AmountWordsForm>("form");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");
    const auto program = AmountWordsForm::Program;
    const auto financial = AmountWordsForm::Financial;

    QTest::newRow("1234.56") << program << 1234.56 << "壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("zeros keep their units") << program << 200.0 << "贰佰零拾零元零角零分";
    QTest::newRow("12.5") << program << 12.5 << "壹拾贰元伍角零分";
    QTest::newRow("zero") << program << 0.0 << "零元零角零分";
    QTest::newRow("below one") << program << 0.5 << "零元伍角零分";
    QTest::newRow("10000.08") << program << 10000.08 << "壹万零仟零佰零拾零元零角捌分";
    QTest::newRow("tenth digit takes 十")
        << program << 1000000000.0 << "壹十零亿零仟零佰零拾零万零仟零佰零拾零元零角零分";
    // 0.125 is exact in binary, so it sits on the half and rounds up to 0.13.
    QTest::newRow("0.125 rounds up") << program << 0.125 << "零元壹角叁分";
    // The double nearest 1.005 lies just below it, so it rounds down to 1.00.
    QTest::newRow("1.005 is held below the half") << program << 1.005 << "壹元零角零分";
    // 9.9951 rounds to 10.00, which adds an integer digit and its unit.
    QTest::newRow("carry into a new digit") << program << 9.9951 << "壹拾零元零角零分";
    // The double nearest 0.005 lies just above the half, so it becomes one 分.
    QTest::newRow("half a fen") << program << 0.005 << "零元零角壹分";
    QTest::newRow("twelve digits")
        << program << 987654321012.34 << "玖仟捌佰柒十陆亿伍仟肆佰叁拾贰万壹仟零佰壹拾贰元叁角肆分";
    QTest::newRow("negative") << program << -12.5 << "负壹拾贰元伍角零分";
    // -0.004 rounds to 0.00, and a zero result is written without the negative sign; -0.0 is
    // treated the same.
    QTest::newRow("negative rounding to zero has no sign") << program << -0.004 << "零元零角零分";
    QTest::newRow("negative zero") << program << -0.0 << "零元零角零分";
    // No unit exists for a thirteenth integer digit: refused rather than written wrongly.
    QTest::newRow("thirteen digits") << program << 1000000000000.0 << "";
    // Rounding comes before the digit count: 999999999999.999 becomes 1000000000000.00, which has
    // thirteen integer digits and is refused.
    QTest::newRow("rounds up to thirteen digits") << program << 999999999999.999 << "";
    QTest::newRow("negative thirteen digits") << program << -1234567890123.0 << "";
    QTest::newRow("huge") << program << 1e300 << "";
    // NaN and infinity have no digits to write and are refused like out-of-range amounts.
    QTest::newRow("nan") << program << std::numeric_limits<double>::quiet_NaN() << "";
    QTest::newRow("infinity") << program << std::numeric_limits<double>::infinity() << "";

    QTest::newRow("financial 1,000,000.00") << financial << 1000000.0 << "壹佰万元整";
    QTest::newRow("financial 10,005.50") << financial << 10005.5 << "壹万零伍元伍角";
    QTest::newRow("financial 0.07") << financial << 0.07 << "柒分";
    QTest::newRow("financial 2,102.38") << financial << 2102.38 << "贰仟壹佰零贰元叁角捌分";
    QTest::newRow("financial 3,560.00") << financial << 3560.0 << "叁仟伍佰陆拾元整";
    QTest::newRow("financial 100,000,000.10") << financial << 100000000.1 << "壹亿元零壹角";
    QTest::newRow("financial zero") << financial << 0.0 << "零元整";
    // With no 角, the gap before 分 is marked by a single 零.
    QTest::newRow("financial no jiao") << financial << 12.05 << "壹拾贰元零伍分";
    QTest::newRow("financial 0.5") << financial << 0.5 << "伍角";
    QTest::newRow("financial 万 group of zeros") << financial << 100000005.0 << "壹亿零伍元整";
    QTest::newRow("financial zeros across 万")
        << financial << 107000.53 << "壹拾万零柒仟元伍角叁分";
    QTest::newRow("financial 元 ends in zero")
        << financial << 1680.32 << "壹仟陆佰捌拾元零叁角贰分";
    QTest::newRow("financial twelve digits")
        << financial << 987654321012.34 << "玖仟捌佰柒拾陆亿伍仟肆佰叁拾贰万壹仟零壹拾贰元叁角肆分";
    QTest::newRow("financial negative") << financial << -3560.0 << "负叁仟伍佰陆拾元整";
    QTest::newRow("financial rounds up") << financial << 0.125 << "壹角叁分";
    QTest::newRow("financial thirteen digits") << financial << 1000000000000.0 << "";
}

void TestAmountInWords::words()
{
    QFETCH(AmountWordsForm, form);
    QFETCH(double, amount);
    QFETCH(QString, words);
    // Whole strings are compared, so an extra or missing unit fails the row.
    QCOMPARE(AmountInWords(amount, form), words);
}

// No application object is created, since only a free function is tested.
QTEST_APPLESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
