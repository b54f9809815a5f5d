/*
 * Tests CargoChargeHandler, which watches a cached record set of T_SaleDetail lines and fills
 * tiji, caiji and SaleMoney from the inputs entered. typing replays edits through the grid model
 * and checks the three outputs; storedLineReadsBackExactly posts a computed line, writes it and
 * reopens it from the database; moneyReadsBackWithoutDrift stores one amount as a double and
 * another as text and checks that both read back as the same Money text. Doubles are compared as
 * 17-digit text so that even the last bit must match, and money is compared as Money text.
 */
#include "bills/cargochargehandler.h"
#include "bills/money.h"
#include "model/database.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "support/testdatabase.h"

#include <QTest>

namespace {

// A bill code in the customer, day and sequence layout checked in tst_docnumber: customer KH00001,
// sequence 01.
const QString kBill = QStringLiteral("KH000012024010501");

// The cargo lines of a bill being added: an empty set that holds its changes.
bool openLines(RecordSet &lines, const QString &billCode)
{
    // Edits are written to T_SaleDetail, keyed on SaleDetailID.
    lines.setUpdateTable(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    // Changes stay in the set until applyUpdates, so a test can edit freely and then write once.
    lines.setCachedUpdates(true);
    // In these tests no detail rows exist yet, so the set opens empty and the first append is row
    // 0.
    return lines.open(QStringLiteral("SELECT * FROM T_SaleDetail WHERE BillCode = ?"), {billCode});
}

// 17 significant digits tell any two doubles apart, so equal text means equal values; a null cell
// gives empty text, matching an empty expectation.
QString doubleText(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 17);
}

// The double a decimal text stands for, written with all its digits.
QString expectedDouble(const QString &text)
{
    // An empty expectation stays empty so that it matches a null cell; any other text must equal
    // the stored double exactly, not merely be close to it.
    return text.isEmpty() ? QString() : QString::number(text.toDouble(), 'g', 17);
}

QString moneyText(const QVariant &v)
{
    // Money text such as 813.6456 is compared, so any rounding in storage would show.
    return v.isNull() ? QString() : Money::fromVariant(v).toString();
}

} // namespace

class TestCargoChargeHandler : public QObject
{
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
    void storedLineReadsBackExactly();
    void moneyReadsBackWithoutDrift_data();
    void moneyReadsBackWithoutDrift();
};

void TestCargoChargeHandler::typing_data()
{
    // Steps are "field=text" typed into the grid in order; "@off" and "@on" switch the
    // handler (it starts switched on). Expected texts are empty for an empty cell.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("tiji");
    QTest::addColumn<QString>("caiji");
    QTest::addColumn<QString>("amount");

    // Common start of the rows below: at price 350 by volume 1.92 gives 672, and at price 12 by
    // cubic feet, taken as 67.8038, it gives 813.6456.
    const QStringList twoPieces{"Number=2", "chang=120", "kuan=80", "gao=100"};
    const QString twoPiecesFeet = QStringLiteral("67.80379277465833");

    QTest::newRow("volume") << twoPieces + QStringList{"SalePrice=350", "jifei=体积"} << "1.92"
                            << twoPiecesFeet << "672";
    // The basis is typed first; the amount is recomputed as later inputs arrive and ends at 12 ×
    // 67.8038.
    QTest::newRow("basis before dimensions")
        << QStringList{"jifei=材积", "SalePrice=12"} + twoPieces << "1.92" << twoPiecesFeet
        << "813.6456";
    QTest::newRow("basis changed")
        << twoPieces + QStringList{"SalePrice=12", "jifei=体积", "jifei=材积"} << "1.92"
        << twoPiecesFeet << "813.6456";
    QTest::newRow("price changed")
        << twoPieces + QStringList{"jifei=体积", "SalePrice=12", "SalePrice=350"} << "1.92"
        << twoPiecesFeet << "672";
    // A basis with no formula leaves the last computed amount as it was.
    QTest::newRow("other basis keeps the amount")
        << twoPieces + QStringList{"SalePrice=350", "jifei=体积", "jifei=按件"} << "1.92"
        << twoPiecesFeet << "672";
    // With a trailing blank the word is no known basis, so neither it nor the later price of 1
    // changes the amount.
    QTest::newRow("basis with a blank keeps the amount")
        << twoPieces + QStringList{"SalePrice=350", "jifei=体积", "jifei=体积 ", "SalePrice=1"}
        << "1.92" << twoPiecesFeet << "672";
    // Without a basis the typed 500 stays, while the new height still halves tiji to 0.96 and
    // updates caiji.
    QTest::newRow("typed amount without basis")
        << twoPieces + QStringList{"SalePrice=350", "SaleMoney=500", "gao=50"} << "0.96"
        << "33.90189638732917"
        << "500";
    // 50.5 × 40 × 30 gives 0.0606, and 0.0606 × 350 = 21.21.
    QTest::newRow("half centimetre")
        << QStringList{"Number=1", "chang=50.5", "kuan=40", "gao=30", "SalePrice=350", "jifei=体积"}
        << "0.0606"
        << "2.1400572094501538"
        << "21.21";
    // Three pieces at 33.3333 × 20 × 10 give 0.01999998; taken as 0.0200, the amount at 350 is 7.
    QTest::newRow("length to 4 decimals") << QStringList{"Number=3", "chang=33.33333", "kuan=20",
                                                         "gao=10",   "SalePrice=350",  "jifei=体积"}
                                          << "0.01999998"
                                          << "0.7062888017798495"
                                          << "7";
    // The amount follows the weight again after the dimensions change, and stays.
    QTest::newRow("weight, dimensions changed later")
        << twoPieces + QStringList{"zzl=156.5", "SalePrice=8.8", "jifei=重量", "chang=60"} << "0.96"
        << "33.90189638732917"
        << "1377.2";
    // With no dimensions, tiji and caiji stay empty cells, not 0.
    QTest::newRow("weight changed") << QStringList{"SalePrice=8.8", "jifei=重量", "zzl=156.5"} << ""
                                    << ""
                                    << "1377.2";
    // Clearing kuan makes the volume, the cubic feet and the amount 0 rather than empty.
    QTest::newRow("cleared dimension counts as 0")
        << twoPieces + QStringList{"SalePrice=350", "jifei=体积", "kuan="} << "0"
        << "0"
        << "0";
    // DisCount is no input of the amount: 672 stays.
    QTest::newRow("discount plays no part")
        << twoPieces + QStringList{"SalePrice=350", "jifei=体积", "DisCount=0.5"} << "1.92"
        << twoPiecesFeet << "672";
    // Outputs set by hand set nothing off.
    QTest::newRow("outputs are no inputs")
        << twoPieces + QStringList{"SalePrice=350", "jifei=体积", "tiji=5", "caiji=6"} << "5"
        << "6"
        << "672";
    // Nothing is computed while the handler is off, so all three outputs stay empty.
    QTest::newRow("switched off") << QStringList{"@off"} + twoPieces +
                                         QStringList{"SalePrice=350", "jifei=体积", "zzl=1"}
                                  << ""
                                  << ""
                                  << "";
    // The outputs keep their values from before the switch-off, although chang and the basis
    // change afterwards.
    QTest::newRow("switched off after a recomputation")
        << twoPieces + QStringList{"SalePrice=350", "jifei=体积", "@off", "chang=60", "jifei=材积"}
        << "1.92" << twoPiecesFeet << "672";
    // After switching back on, the next edit recomputes with the basis typed while off: gao=50
    // gives 0.96, and 0.96 × 350 = 336.
    QTest::newRow("switched on again")
        << QStringList{"@off"} + twoPieces +
               QStringList{"SalePrice=350", "jifei=体积", "@on", "gao=50"}
        << "0.96"
        << "33.90189638732917"
        << "336";
}

void TestCargoChargeHandler::typing()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, tiji);
    QFETCH(QString, caiji);
    QFETCH(QString, amount);
    K7_TEST_DB(db);

    RecordSet lines(db);
    QVERIFY2(openLines(lines, kBill), qPrintable(lines.lastError()));
    CargoChargeHandler handler(lines);
    // This is the same switch that the @off and @on steps toggle.
    handler.setEnabled(true);
    RecordSetModel *grid = lines.model();
    // The grid is made editable so that each step's setData can succeed; each call is checked.
    grid->setEditable(true);
    // The set opened empty, so the appended line is row 0.
    const int row = lines.append();
    QCOMPARE(row, 0);

    for (const QString &step : steps) {
        if (step.startsWith(u'@')) {
            handler.setEnabled(step == u"@on");
            continue;
        }
        const QString field = step.section(u'=', 0, 0);
        // section(u'=', 1) takes everything after the first '=', so "kuan=" gives an empty text,
        // the cleared-cell case.
        const QString text = step.section(u'=', 1);
        // A misspelt field name gives -1 and fails here with the name shown.
        const int column = lines.fieldIndex(field);
        QVERIFY2(column >= 0, qPrintable(field));
        // Edits go through the model as typed cells would, not through lines.setValue.
        QVERIFY(grid->setData(grid->index(row, column), text));
    }

    QCOMPARE(doubleText(lines.value(row, QStringLiteral("tiji"))), expectedDouble(tiji));
    QCOMPARE(doubleText(lines.value(row, QStringLiteral("caiji"))), expectedDouble(caiji));
    QCOMPARE(moneyText(lines.value(row, QStringLiteral("SaleMoney"))), amount);
}

// A computed line stored with its bill reads back as it was computed.
void TestCargoChargeHandler::storedLineReadsBackExactly()
{
    K7_TEST_DB(db);
    // A header row for kBill is inserted first so that the detail line has a bill to belong to.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES (?)", {kBill}));
    RecordSet lines(db);
    // Opened with an empty bill code so that no stored line is loaded; the line gets its BillCode
    // only after its inputs are set.
    QVERIFY2(openLines(lines, QString()), qPrintable(lines.lastError()));
    CargoChargeHandler handler(lines);
    handler.setEnabled(true);
    const int row = lines.append();
    // Values set directly on the record set still drive the handler, as the expected 813.6456
    // below shows.
    for (const auto &[field, value] : {std::pair{"Number", QVariant(2.0)},
                                       {"chang", 120.0},
                                       {"kuan", 80.0},
                                       {"gao", 100.0},
                                       {"SalePrice", 12.0},
                                       {"jifei", QStringLiteral("材积")}})
        QVERIFY(lines.setValue(row, QString::fromLatin1(field), value));
    QVERIFY(lines.setValue(row, QStringLiteral("BillCode"), kBill));
    // post ends the edit of the row, then applyUpdates writes the cached change; a fresh set reads
    // it back, so stored values are checked and not cached ones.
    QVERIFY2(lines.post(), qPrintable(lines.lastError()));
    QVERIFY2(lines.applyUpdates(), qPrintable(lines.lastError()));

    RecordSet stored(db);
    QVERIFY2(openLines(stored, kBill), qPrintable(stored.lastError()));
    QCOMPARE(stored.rowCount(), 1);
    // 12 × 67.8038 = 813.6456, kept to four decimals through storage.
    QCOMPARE(moneyText(stored.value(0, QStringLiteral("SaleMoney"))), QStringLiteral("813.6456"));
    QCOMPARE(moneyText(stored.value(0, QStringLiteral("SalePrice"))), QStringLiteral("12"));
    QCOMPARE(doubleText(stored.value(0, QStringLiteral("tiji"))), expectedDouble("1.92"));
    QCOMPARE(doubleText(stored.value(0, QStringLiteral("caiji"))),
             expectedDouble("67.80379277465833"));
}

void TestCargoChargeHandler::moneyReadsBackWithoutDrift_data()
{
    QTest::addColumn<QString>("amount");

    // Four-decimal values of both signs up to twelve integer digits, each of which must survive
    // storage both as a double and as text.
    for (const char *text : {"0.0001", "813.6456", "-12.5", "150.375", "1377.2", "99999999999.9999",
                             "-99999999999.9999", "123456789012.3456"})
        QTest::newRow(text) << QString::fromLatin1(text);
}

void TestCargoChargeHandler::moneyReadsBackWithoutDrift()
{
    QFETCH(QString, amount);
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode) VALUES (?)", {kBill}));
    const Money money = Money::fromString(amount);

    RecordSet lines(db);
    QVERIFY2(openLines(lines, kBill), qPrintable(lines.lastError()));
    const int row = lines.append();
    QVERIFY(lines.setValue(row, QStringLiteral("BillCode"), kBill));
    // The amount goes in as a double and the price as text, covering both ways a money value can
    // reach these columns.
    QVERIFY(lines.setValue(row, QStringLiteral("SaleMoney"), money.toDouble()));
    QVERIFY(lines.setValue(row, QStringLiteral("SalePrice"), money.toString()));
    QVERIFY2(lines.post(), qPrintable(lines.lastError()));
    QVERIFY2(lines.applyUpdates(), qPrintable(lines.lastError()));

    // Read with plain SQL rather than through the record set, so the stored column values
    // themselves are checked.
    const QList<QVariantList> rows =
        db.rows(QStringLiteral("SELECT SaleMoney, SalePrice FROM T_SaleDetail WHERE BillCode = ?"),
                {kBill});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(Money::fromVariant(rows.at(0).at(0)).toString(), money.toString());
    QCOMPARE(Money::fromVariant(rows.at(0).at(1)).toString(), money.toString());
}

QTEST_MAIN(TestCargoChargeHandler)
#include "tst_cargochargehandler.moc"
