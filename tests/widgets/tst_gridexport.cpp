#include "datagrid.h"
#include "fakeseams.h"
#include "gridexport.h"
#include "gridsettings.h"
#include "recordset.h"
#include "testdatabase.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Three customers: markup characters, a long introduction, a date, and one with blanks.
bool addCustomers(Database &db)
{
    const QString longText = QString(u'长').repeated(5000) + QStringLiteral("尾");
    return db.exec("INSERT INTO Custom (CustCode, Company, introduce, AddDate) VALUES "
                   "('A01', '<甲&乙> \"引号\" ''单''', ?, ?), ('A02', '上海远洋货运', NULL, NULL), "
                   "('A03', '深圳船务', '短', ?)",
                   {longText, QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                    QDateTime(QDate(2023, 12, 31), QTime(0, 0))});
}

// Shown: CustCode, Company, introduce, AddDate, CustID (a number).
bool showFive(Database &db)
{
    return db.exec("UPDATE T_FieldShow SET Show = 0 WHERE TableName = 'Custom'") &&
           db.exec("UPDATE T_FieldShow SET Show = 1, ShowID = CASE Field WHEN 'CustCode' THEN 0 "
                   "WHEN 'Company' THEN 1 WHEN 'introduce' THEN 2 WHEN 'AddDate' THEN 3 ELSE 4 END "
                   "WHERE TableName = 'Custom' AND Field IN ('CustCode', 'Company', 'introduce', "
                   "'AddDate', 'CustID')");
}

QByteArray unzipEntry(const QString &file, const QString &entry)
{
    QProcess p;
    p.start("unzip", {"-p", file, entry});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

} // namespace

class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { m_out = std::make_unique<QTemporaryDir>(); }
    void refusals_data();
    void refusals();
    void excelFileName_data();
    void excelFileName();
    void writesWorkbook();
    void writeFailureNamesTheFile();
    void htmlAndText();
    void excelTakesEditsAndTimes();

private:
    bool m_unzip = false;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestGridExport::initTestCase()
{
    m_unzip = !QStandardPaths::findExecutable("unzip").isEmpty();
}

void TestGridExport::refusals_data()
{
    QTest::addColumn<int>("kind"); // 0 closed, 1 empty
    QTest::addColumn<QString>("excel");
    QTest::newRow("closed") << 0 << "数据没有显示不能导出成Excel文件!";
    QTest::newRow("empty") << 1 << "没有数据,不能导出成Excel文件!";
}

void TestGridExport::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, excel);
    K7_TEST_DB(db);
    FakeSeams seams;
    seams.fileNames = {QDir(m_out->path()).filePath("x")};
    RecordSet set(db);
    if (kind == 1)
        QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    grid.setRecordSet(&set);
    QVERIFY(!ExportGridToExcel(&set, &grid));
    QVERIFY(!ExportGridToHtml(&set, &grid));
    QVERIFY(!ExportGridToText(&set, &grid));
    QCOMPARE(seams.texts(), (QStringList{excel, "当前没有记录", "当前没有记录"}));
    QVERIFY(seams.filters.isEmpty()); // no save dialog
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files), QStringList());
}

void TestGridExport::excelFileName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("used");
    QTest::newRow("plain") << "客户"
                           << "客户.xlsx";
    QTest::newRow("blanks trimmed") << "  /tmp/a  "
                                    << "/tmp/a.xlsx";
    QTest::newRow("other suffix kept") << "a.txt"
                                       << "a.txt.xlsx";
    QTest::newRow(".xls as typed") << "a.xls"
                                   << "a.xls";
    QTest::newRow(".xlsx as typed") << "a.xlsx"
                                    << "a.xlsx";
    QTest::newRow(".xls inside") << "a.xls.bak"
                                 << "a.xls.bak";
    QTest::newRow("capitals") << "A.XLSX"
                              << "A.XLSX";
    QTest::newRow("cancelled") << ""
                               << "";
}

void TestGridExport::excelFileName()
{
    QFETCH(QString, typed);
    QFETCH(QString, used);
    QCOMPARE(GridExport::excelFileName(typed), used);
}

void TestGridExport::writesWorkbook()
{
    if (!m_unzip)
        QSKIP("unzip is not installed");
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY2(addCustomers(db) && showFive(db), qPrintable(db.lastError()));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    set.setCurrentRow(1);
    const QString dir = m_out->path();
    const QString typed = QDir(dir).filePath("客户表");
    seams.fileNames = {"  " + typed + " "};
    seams.answers = {Seams::Yes};

    QVERIFY(ExportGridToExcel(&set, &grid));
    const QString file = typed + ".xlsx";
    QCOMPARE(seams.filters, QStringList{"EXCEL文件(*.xlsx)"});
    QCOMPARE(seams.lastText(), "文件" + file + "已建立，是否打开文件？");
    QCOMPARE(seams.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(set.currentRow(), 1); // walking the rows did not move the cursor
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"客户表.xlsx"});

    const QString sheet = QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml"));
    QVERIFY(!sheet.isEmpty());
    for (const QString &s : {"客户代码", "客户名称", "公司简介", "添加时间", "序号", "A01", "A02",
                             "A03", "上海远洋货运", "&lt;甲&amp;乙&gt;", "长尾"})
        QVERIFY2(sheet.contains(s), qPrintable(s));
    QVERIFY(sheet.contains(QString(u'长').repeated(5000)));
    // Four rows: captions and three customers.
    QCOMPARE(sheet.count("<row "), 4);
    // CustID in the fifth column is a number cell, the dates are numbers with a date style.
    QVERIFY2(QRegularExpression("<c r=\"E2\"[^>]*><v>1</v></c>").match(sheet).hasMatch(),
             qPrintable(sheet.left(2000)));
    const auto date = QRegularExpression("<c r=\"D2\" s=\"(\\d+)\"><v>45356</v></c>").match(sheet);
    QVERIFY2(date.hasMatch(), qPrintable(sheet));
    QVERIFY(!sheet.contains("<c r=\"D3\""));
    const QString styles = QString::fromUtf8(unzipEntry(file, "xl/styles.xml"));
    QVERIFY(styles.contains("yyyy-mm-dd"));

    // No: nothing is opened.
    seams.fileNames = {QDir(dir).filePath("二.xls")};
    seams.answers = {Seams::No};
    seams.opened.clear();
    QVERIFY(ExportGridToExcel(&set, &grid));
    QVERIFY(QFileInfo::exists(QDir(dir).filePath("二.xls")));
    QVERIFY(seams.opened.isEmpty());
}

void TestGridExport::writeFailureNamesTheFile()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    const QString target = QDir(m_out->path()).filePath("没有的目录/客户.xlsx");
    seams.fileNames = {target};
    QVERIFY(!ExportGridToExcel(&set, &grid));
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].icon, Seams::Icon::Error);
    QVERIFY2(seams.lastText().contains(QDir::toNativeSeparators(target)),
             qPrintable(seams.lastText()));
    QVERIFY(seams.opened.isEmpty());
}

void TestGridExport::htmlAndText()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db) && showFive(db));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    const QDir dir(m_out->path());
    seams.fileNames = {dir.filePath("list"), dir.filePath("list")};

    QVERIFY(ExportGridToHtml(&set, &grid));
    QVERIFY(ExportGridToText(&set, &grid));
    QCOMPARE(seams.filters, (QStringList{"网页文件(*.htm)", "文本文件(*.txt)"}));

    QFile html(dir.filePath("list.htm"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    QVERIFY(page.contains("<meta charset=\"utf-8\">"));
    QVERIFY(page.contains("<th>客户代码</th><th>客户名称</th><th>公司简介</th>"));
    QVERIFY2(page.contains("<td>&lt;甲&amp;乙&gt; &quot;引号&quot; &#39;单&#39;</td>"),
             qPrintable(page.left(600)));
    QCOMPARE(page.count("<tr>"), 4);
    QVERIFY(page.contains("<td>2024-03-05</td>"));

    QFile text(dir.filePath("list.txt"));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(text.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QString("客户代码\t客户名称\t公司简介\t添加时间\t序号"));
    QCOMPARE(lines[2], QString("A02\t上海远洋货运\t\t\t2"));
}

void TestGridExport::excelTakesEditsAndTimes()
{
    if (!m_unzip)
        QSKIP("unzip is not installed");
    K7_TEST_DB(db);
    QVERIFY2(addCustomers(db) && showFive(db), qPrintable(db.lastError()));
    RecordSet set(db);
    set.setUpdateTable("Custom", "CustID");
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    // Edits held in memory are exported as the grid shows them.
    set.setCachedUpdates(true);
    QVERIFY(set.setValue(1, "Company", "改过的名称"));
    QVERIFY(set.setValue(2, "AddDate", QDateTime(QDate(2024, 3, 5), QTime(8, 30, 15))));
    const int added = set.append();
    QVERIFY(set.setValue(added, "CustCode", "A09"));

    const QString file = QDir(m_out->path()).filePath("edited.xlsx");
    QString error;
    QVERIFY2(GridExport::writeXlsx(file, &set, GridExport::exportColumns(&set, &grid), &error),
             qPrintable(error));
    const QString sheet = QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml"));
    QVERIFY(sheet.contains("改过的名称"));
    QVERIFY(!sheet.contains("上海远洋货运"));
    QVERIFY(sheet.contains("A09"));
    QCOMPARE(sheet.count("<row "), 5);
    // A time of day keeps its fraction of the day and gets its own style.
    const auto dateOnly = QRegularExpression("<c r=\"D2\" s=\"(\\d+)\"><v>45356</v>").match(sheet);
    const auto withTime =
        QRegularExpression("<c r=\"D4\" s=\"(\\d+)\"><v>45356\\.35434").match(sheet);
    QVERIFY2(dateOnly.hasMatch() && withTime.hasMatch(), qPrintable(sheet));
    QVERIFY(dateOnly.captured(1) != withTime.captured(1));

    // Stored time text as SQLite keeps it reads the same.
    K7_VERIFY_SQL(db, exec("UPDATE Custom SET AddDate = ? WHERE CustCode = 'A01'",
                           {QDateTime(QDate(2024, 3, 5), QTime(8, 30, 15, 500))}));
    RecordSet fresh(db);
    QVERIFY(fresh.openKeyed("Custom", "CustID"));
    QVERIFY2(GridExport::writeXlsx(file, &fresh, {fresh.fieldIndex("AddDate")}, &error),
             qPrintable(error));
    QVERIFY(QRegularExpression("<c r=\"A2\" s=\"\\d+\"><v>45356\\.35434606")
                .match(QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml")))
                .hasMatch());
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
