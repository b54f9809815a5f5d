/*
 * Tests the grid's PDF printing: the page-break calculation on row heights alone, and whole PDFs
 * written from a grid and read back as text with pdftotext, without which those tests skip. The
 * PDF checks cover captions, title, print time and page footers, a totals row after the last
 * record, and a progress callback that stops the job before any file exists. The clock is fixed
 * around writePdf so the printed time is known, then reset.
 */
#include "model/clock.h"
#include "model/recordset.h"
#include "support/fakeseams.h"
#include "support/testdatabase.h"
#include "widgets/datagrid.h"
#include "widgets/gridprint.h"
#include "widgets/gridsettings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestGridPrint : public QObject
{
    Q_OBJECT
private slots:
    void pageStarts_data();
    void pageStarts();
    void pdfHoldsChineseAndPageFooter();
    void totalsRowAfterTheLastRow();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
};

// Each row gives the row heights, the page body height and the first row index of every page. A
// row joins the page while the running sum stays within the body: rows of 10 with a body of 35
// take three rows (30) and break before a fourth (40), giving 0, 3, 6. No rows still gives one
// page starting at 0.
void TestGridPrint::pageStarts_data()
{
    QTest::addColumn<QList<qreal>>("heights");
    QTest::addColumn<qreal>("body");
    QTest::addColumn<QList<int>>("starts");

    QTest::newRow("no rows: one page") << QList<qreal>{} << 100.0 << QList<int>{0};
    QTest::newRow("all fit") << QList<qreal>{10, 10, 10} << 30.0 << QList<int>{0};
    QTest::newRow("three a page") << QList<qreal>{10, 10, 10, 10, 10, 10, 10} << 35.0
                                  << QList<int>{0, 3, 6};
    // 10 + 25 = 35 exceeds 30, so row 1 starts page two; 25 + 10 exceeds 30 too, so row 2 starts
    // page three.
    QTest::newRow("tall rows break early")
        << QList<qreal>{10, 25, 10, 10} << 30.0 << QList<int>{0, 1, 2};
    // A row taller than the body gets a page of its own rather than being split.
    QTest::newRow("row taller than a page")
        << QList<qreal>{10, 80, 10} << 30.0 << QList<int>{0, 1, 2};
}

void TestGridPrint::pageStarts()
{
    QFETCH(QList<qreal>, heights);
    QFETCH(qreal, body);
    QFETCH(QList<int>, starts);
    QCOMPARE(GridPrint::pageStarts(heights, body), starts);
}

void TestGridPrint::pdfHoldsChineseAndPageFooter()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    K7_TEST_DB(db);
    FakeSeams seams;
    {
        Transaction tx(db);
        // 150 rows, written in one transaction, so the grid runs over several pages; row 7 carries
        // the long address that must wrap inside its cell.
        for (int i = 0; i < 150; ++i)
            K7_VERIFY_SQL(
                db,
                exec("INSERT INTO Custom (CustCode, Company, address) VALUES (?, ?, ?)",
                     {QString("P%1").arg(i, 3, 10, QChar('0')), QString("宁波港货运代理%1").arg(i),
                      // 225 characters: within the column's 250, which PostgreSQL keeps.
                      i == 7 ? QString("很长的地址").repeated(45) : QString("北京")}));
        QVERIFY(tx.commit());
    }
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    // The fixed clock makes the footer's print time exactly 2025-01-02 09:08:07; it is reset right
    // after writing.
    Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(9, 8, 7)));
    QTemporaryDir dir;
    // Setting K7_KEEP_PDF writes the PDF to that path for inspection instead of the temporary
    // directory.
    const QString pdf = qEnvironmentVariableIsSet("K7_KEEP_PDF")
                            ? qEnvironmentVariable("K7_KEEP_PDF")
                            : dir.filePath("grid.pdf");
    QString error;
    QVERIFY2(GridPrint::writePdf(pdf, &set, &grid, "客户资料", &error), qPrintable(error));
    Clock::reset();

    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains("客户名称"), qPrintable(text.left(500)));
    QVERIFY(text.contains("客户资料"));
    QVERIFY(text.contains("宁波港货运代理149"));
    QVERIFY(text.contains("2025-01-02 09:08:07"));
    // pdftotext ends every page with a form feed, so counting them gives the page total expected
    // in the first and last footers.
    const int pages = text.count(QChar(u'\f'));
    QVERIFY(pages > 1);
    QVERIFY(text.contains(QString("第1页 共%1页").arg(pages)));
    QVERIFY(text.contains(QString("第%1页 共%1页").arg(pages)));
}

// The grid's footer sums print as a last row.
void TestGridPrint::totalsRowAfterTheLastRow()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    K7_TEST_DB(db);
    FakeSeams seams;
    // Bills carry 100.25, 200.5 and 300.75, which sum to 601.5.
    for (int i = 0; i < 3; ++i)
        K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode, CustCode, hj) VALUES (?, 'C1', ?)",
                               {QString("B%1").arg(i), 100.25 * (i + 1)}));
    RecordSet set(db);
    QVERIFY(set.open("SELECT BillCode, hj FROM T_sale ORDER BY BillCode"));
    DataGrid grid;
    grid.setRecordSet(&set);
    grid.setSumColumns({set.fieldIndex("hj")});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("sums.pdf");
    QString error;
    QVERIFY2(GridPrint::writePdf(pdf, &set, &grid, "合计", &error), qPrintable(error));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
    // Only the last bill line and the totals line are kept. The totals must come second, and both
    // end with their amount in two decimals.
    lines.removeIf([](const QString &l) { return !l.contains("B2") && !l.contains("601.50"); });
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].contains("合计"), qPrintable(lines.join('|')));
    QVERIFY2(lines[0].trimmed().endsWith("300.75"), qPrintable(lines.join('|')));
    // The bill total is an amount: shown, and so printed, with two decimals.
    QVERIFY2(lines[1].trimmed().endsWith("601.50"), qPrintable(lines.join('|')));
}

void TestGridPrint::cancelLeavesNoFile_data()
{
    QTest::addColumn<int>("cancelAt"); // the answer that is 取消, from 1; 0: none
    QTest::addColumn<QList<int>>("heard");
    // 300 rows: measured as steps 0..299, painted as 300..599, asked every 256 steps.
    QTest::newRow("not cancelled") << 0 << QList<int>{0, 256, 512};
    // The callback answers false on call number cancelAt. The second call falls at step 256,
    // inside measuring, and the third at 512, inside painting. cancelAt 0 is never reached, so
    // every answer is yes.
    QTest::newRow("while measuring the rows") << 2 << QList<int>{0, 256};
    QTest::newRow("while painting the pages") << 3 << QList<int>{0, 256, 512};
}

// The grid's PDF with a progress that answers 取消: no file and the cancel as the reason.
void TestGridPrint::cancelLeavesNoFile()
{
    QFETCH(int, cancelAt);
    QFETCH(QList<int>, heard);
    K7_TEST_DB(db);
    {
        Transaction tx(db);
        for (int i = 0; i < 300; ++i)
            K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES (?, ?)",
                                   {QString("P%1").arg(i, 3, 10, QChar('0')),
                                    QString("宁波港货运代理%1").arg(i)}));
        QVERIFY(tx.commit());
    }
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    // Two steps per row, one for measuring and one for painting: 300 rows give 600.
    QCOMPARE(GridPrint::progressSteps(&set), 600);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("grid.pdf");
    QList<int> steps;
    QString error;
    const bool written = GridPrint::writePdf(pdf, &set, &grid, "客户资料", &error, [&](int step) {
        steps << step;
        return steps.size() != cancelAt;
    });
    QCOMPARE(steps, heard);
    QCOMPARE(written, cancelAt == 0);
    QCOMPARE(QFile::exists(pdf), cancelAt == 0);
    // A cancel leaves no PDF and sets error to kExportCancelled; a full run leaves error empty.
    QCOMPARE(error, cancelAt == 0 ? QString() : kExportCancelled);
}

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
