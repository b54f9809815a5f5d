#include "bills/amountinwords.h"

#include <QTest>

#include <limits>

class TestAmountInWords : public QObject
{
    Q_OBJECT

private slots:
    void words_data();
    void words();
};

void TestAmountInWords::words_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");

    QTest::newRow("1234.56") << 1234.56 << "壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("zeros keep their units") << 200.0 << "贰佰零拾零元零角零分";
    QTest::newRow("12.5") << 12.5 << "壹拾贰元伍角零分";
    QTest::newRow("zero") << 0.0 << "零元零角零分";
    QTest::newRow("below one") << 0.5 << "零元伍角零分";
    QTest::newRow("10000.08") << 10000.08 << "壹万零仟零佰零拾零元零角捌分";
    QTest::newRow("tenth digit takes 十")
        << 1000000000.0 << "壹十零亿零仟零佰零拾零万零仟零佰零拾零元零角零分";
    QTest::newRow("0.125 rounds up") << 0.125 << "零元壹角叁分";
    QTest::newRow("1.005 is held below the half") << 1.005 << "壹元零角零分";
    QTest::newRow("carry into a new digit") << 9.9951 << "壹拾零元零角零分";
    QTest::newRow("half a fen") << 0.005 << "零元零角壹分";
    QTest::newRow("twelve digits")
        << 987654321012.34 << "玖仟捌佰柒十陆亿伍仟肆佰叁拾贰万壹仟零佰壹拾贰元叁角肆分";
    QTest::newRow("negative") << -12.5 << "负壹拾贰元伍角零分";
    QTest::newRow("negative rounding to zero has no sign") << -0.004 << "零元零角零分";
    QTest::newRow("negative zero") << -0.0 << "零元零角零分";
    // No unit exists for a thirteenth integer digit: refused rather than written wrongly.
    QTest::newRow("thirteen digits") << 1000000000000.0 << "";
    QTest::newRow("rounds up to thirteen digits") << 999999999999.999 << "";
    QTest::newRow("negative thirteen digits") << -1234567890123.0 << "";
    QTest::newRow("huge") << 1e300 << "";
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "";
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << "";
}

void TestAmountInWords::words()
{
    QFETCH(double, amount);
    QFETCH(QString, words);
    QCOMPARE(AmountInWords(amount), words);
}

QTEST_APPLESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
