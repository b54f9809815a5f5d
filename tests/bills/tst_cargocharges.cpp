/*
 * Tests the two free functions behind a cargo line: cargoVolume turns the piece count and
 * dimensions into tiji and caiji, and cargoLineAmount multiplies the price by the tiji, caiji or
 * weight chosen by the basis word. Each row gives the inputs, the expected doubles and the
 * expected Money text, which is empty when the basis is not recognised and no amount is given.
 */
#include "bills/cargocharges.h"

#include <QTest>

// Compares doubles through 17-digit text, so a difference in the last bit fails while the failure
// message stays readable.
static QString exact(double x)
{
    return QString::number(x, 'g', 17);
}

class TestCargoCharges : public QObject
{
    Q_OBJECT

private slots:
    void line_data();
    void line();
};

void TestCargoCharges::line_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<double>("chang");
    QTest::addColumn<double>("kuan");
    QTest::addColumn<double>("gao");
    QTest::addColumn<double>("zzl");
    QTest::addColumn<QString>("jifei");
    QTest::addColumn<QString>("price");
    QTest::addColumn<double>("tiji");
    QTest::addColumn<double>("caiji");
    QTest::addColumn<QString>("amount"); // empty: the basis gives no amount

    const QString volume = QStringLiteral("体积");
    const QString feet = QStringLiteral("材积");
    const QString weight = QStringLiteral("重量");

    // 2 × 120 × 80 × 100 gives 1.92, and 1.92 × 350 = 672.
    QTest::newRow("two pieces by volume") << 2.0 << 120.0 << 80.0 << 100.0 << 0.0 << volume << "350"
                                          << 1.92 << 67.80379277465833 << "672";
    // 12 × 67.8038: the cubic feet are taken to 4 decimals before the product.
    QTest::newRow("two pieces by cubic feet") << 2.0 << 120.0 << 80.0 << 100.0 << 0.0 << feet
                                              << "12" << 1.92 << 67.80379277465833 << "813.6456";
    QTest::newRow("half centimetre by volume") << 1.0 << 50.5 << 40.0 << 30.0 << 0.0 << volume
                                               << "350" << 0.0606 << 2.1400572094501538 << "21.21";
    // The cubic feet 2.1400572… are taken as 2.1401, and 2.1401 × 12 = 25.6812.
    QTest::newRow("half centimetre by cubic feet")
        << 1.0 << 50.5 << 40.0 << 30.0 << 0.0 << feet << "12" << 0.0606 << 2.1400572094501538
        << "25.6812";
    // The length is used as 33.3333; the volume 0.01999998 enters the amount as 0.0200.
    QTest::newRow("length to 4 decimals") << 3.0 << 33.33333 << 20.0 << 10.0 << 0.0 << volume
                                          << "350" << 0.01999998 << 0.7062888017798495 << "7";
    // 156.5 × 8.8 = 1377.2; the dimensions play no part in the amount.
    QTest::newRow("by weight") << 2.0 << 120.0 << 80.0 << 100.0 << 156.5 << weight << "8.8" << 1.92
                               << 67.80379277465833 << "1377.2";
    // A zero dimension gives zero volume and an amount of 0, not a missing amount.
    QTest::newRow("missing dimension")
        << 2.0 << 120.0 << 0.0 << 100.0 << 0.0 << volume << "350" << 0.0 << 0.0 << "0";
    // The basis word must match exactly: a blank before or after it makes it unknown, so no amount
    // is given.
    QTest::newRow("blank before the basis") << 2.0 << 120.0 << 80.0 << 100.0 << 0.0 << " 体积"
                                            << "350" << 1.92 << 67.80379277465833 << "";
    QTest::newRow("blank after the basis") << 2.0 << 120.0 << 80.0 << 100.0 << 0.0 << "体积 "
                                           << "350" << 1.92 << 67.80379277465833 << "";
    QTest::newRow("no basis") << 2.0 << 120.0 << 80.0 << 100.0 << 156.5 << ""
                              << "350" << 1.92 << 67.80379277465833 << "";
    QTest::newRow("other word") << 2.0 << 120.0 << 80.0 << 100.0 << 156.5 << "件数"
                                << "350" << 1.92 << 67.80379277465833 << "";
}

void TestCargoCharges::line()
{
    QFETCH(double, number);
    QFETCH(double, chang);
    QFETCH(double, kuan);
    QFETCH(double, gao);
    QFETCH(double, zzl);
    QFETCH(QString, jifei);
    QFETCH(QString, price);
    QFETCH(double, tiji);
    QFETCH(double, caiji);
    QFETCH(QString, amount);

    // The length is the first argument, before the piece count.
    const CargoVolume v = cargoVolume(chang, number, kuan, gao);
    QCOMPARE(exact(v.tiji), exact(tiji));
    QCOMPARE(exact(v.caiji), exact(caiji));

    // The amount is computed from the tiji and caiji just checked, so an error in the volume would
    // show in both checks.
    const std::optional<Money> money =
        cargoLineAmount(jifei, Money::fromString(price), v.tiji, v.caiji, zzl);
    // A missing amount must go with an empty expectation, and a present one with a non-empty
    // expectation.
    QCOMPARE(money.has_value(), !amount.isEmpty());
    if (money)
        QCOMPARE(money->toString(), amount);
}

QTEST_APPLESS_MAIN(TestCargoCharges)
#include "tst_cargocharges.moc"
