#include "clock.h"
#include "datagrid.h"
#include "fakeseams.h"
#include "gridprint.h"
#include "gridsettings.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a PDF reader extracts for a text: Qt names each embedded glyph by the lowest code point
// that maps to it, and this font shares glyphs between ideographs and radicals (户 and U+2F3E).
QString asExtracted(const QString &text)
{
    static QHash<quint32, QChar> first;
    static QRawFont font;
    if (first.isEmpty()) {
        font = QRawFont::fromFont(QFont(QString::fromUtf16(GridPrint::kFontFamily), 9));
        QString all;
        for (char16_t uc = 0x20; uc < 0xD800; ++uc)
            all += QChar(uc);
        const QList<quint32> glyphs = font.glyphIndexesForString(all);
        for (int i = 0; i < glyphs.size() && i < all.size(); ++i)
            if (glyphs[i] && !first.contains(glyphs[i]))
                first.insert(glyphs[i], all[i]);
    }
    QString out;
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    for (int i = 0; i < text.size(); ++i)
        out += text[i].unicode() < 0x80 ? text[i] : first.value(glyphs.value(i), text[i]);
    return out;
}

} // namespace

class TestGridPrint : public QObject
{
    Q_OBJECT
private slots:
    void pageStarts_data();
    void pageStarts();
    void pdfHoldsChineseAndPageFooter();
};

void TestGridPrint::pageStarts_data()
{
    QTest::addColumn<QList<qreal>>("heights");
    QTest::addColumn<qreal>("body");
    QTest::addColumn<QList<int>>("starts");

    QTest::newRow("no rows: one page") << QList<qreal>{} << 100.0 << QList<int>{0};
    QTest::newRow("all fit") << QList<qreal>{10, 10, 10} << 30.0 << QList<int>{0};
    QTest::newRow("three a page") << QList<qreal>{10, 10, 10, 10, 10, 10, 10} << 35.0
                                  << QList<int>{0, 3, 6};
    QTest::newRow("tall rows break early")
        << QList<qreal>{10, 25, 10, 10} << 30.0 << QList<int>{0, 1, 2};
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
        for (int i = 0; i < 150; ++i)
            K7_VERIFY_SQL(
                db,
                exec("INSERT INTO Custom (CustCode, Company, address) VALUES (?, ?, ?)",
                     {QString("P%1").arg(i, 3, 10, QChar('0')), QString("宁波港货运代理%1").arg(i),
                      i == 7 ? QString("很长的地址").repeated(60) : QString("北京")}));
        QVERIFY(tx.commit());
    }
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    Clock::setFixed(QDateTime(QDate(2025, 1, 2), QTime(9, 8, 7)));
    QTemporaryDir dir;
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
    QVERIFY2(text.contains(asExtracted("客户名称")), qPrintable(text.left(500)));
    QVERIFY(text.contains(asExtracted("客户资料")));
    QVERIFY(text.contains(asExtracted("宁波港货运代理149")));
    QVERIFY(text.contains("2025-01-02 09:08:07"));
    const int pages = text.count(QChar(u'\f'));
    QVERIFY(pages > 1);
    QVERIFY(text.contains(asExtracted(QString("第1页 共%1页").arg(pages))));
    QVERIFY(text.contains(asExtracted(QString("第%1页 共%1页").arg(pages))));
}

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
