/*
 * Tests that export a record set shown in a data grid to an xlsx workbook, an HTML page and a
 * tab-separated text file. The checks cover both the top-level Export* calls, whose dialogs and
 * message boxes come from FakeSeams, and the lower GridExport writers called directly. Most tests
 * fill Custom or T_sale in a fresh test database, open a RecordSet and lay out grid columns. They
 * then export into a temporary directory that init() replaces for every test. Workbook entries are
 * read back through the unzip tool, so those tests skip without it, and one test sends every
 * format through LibreOffice and compares what it reads with the database.
 */
#include "model/recordset.h"
#include "support/fakeseams.h"
#include "support/testdatabase.h"
#include "widgets/datagrid.h"
#include "widgets/gridexport.h"
#include "widgets/gridsettings.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Three customers: markup characters, a long introduction, a date, and one with blanks.
bool addCustomers(Database &db)
{
    // The introduction is 5001 characters, a run of 5000 repeated characters plus a tail one, so
    // the workbook check can find the whole run still joined to its tail.
    const QString longText = QString(u'长').repeated(5000) + QStringLiteral("尾");
    // The three bound values fill the placeholders in order: the long text for A01's introduce,
    // A01's date, then A03's date. A02 gets NULL for both, which the text export later shows as
    // empty fields.
    return db.exec("INSERT INTO Custom (CustCode, Company, introduce, AddDate) VALUES "
                   "('A01', '<甲&乙> \"引号\" ''单''', ?, ?), ('A02', '上海远洋货运', NULL, NULL), "
                   "('A03', '深圳船务', '短', ?)",
                   {longText, QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                    QDateTime(QDate(2023, 12, 31), QTime(0, 0))});
}

// Shown: CustCode, Company, introduce, AddDate, CustID (a number).
bool showFive(Database &db)
{
    // Every Custom field is hidden first, then exactly the five named ones are shown with ShowID
    // fixing their order: CustCode, Company, introduce, AddDate, and CustID, which falls to the
    // ELSE branch with 4.
    return db.exec("UPDATE T_FieldShow SET Show = 0 WHERE TableName = 'Custom'") &&
           db.exec("UPDATE T_FieldShow SET Show = 1, ShowID = CASE Field WHEN 'CustCode' THEN 0 "
                   "WHEN 'Company' THEN 1 WHEN 'introduce' THEN 2 WHEN 'AddDate' THEN 3 ELSE 4 END "
                   "WHERE TableName = 'Custom' AND Field IN ('CustCode', 'Company', 'introduce', "
                   "'AddDate', 'CustID')");
}

// Returns the bytes of one zip entry, or an empty array when unzip does not finish within 20
// seconds or exits non-zero; callers treat empty output as a failure.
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
    // A new temporary directory for every test function, so an empty file list at the end means
    // this test wrote nothing.
    void init() { m_out = std::make_unique<QTemporaryDir>(); }
    void refusals_data();
    void refusals();
    void excelFileName_data();
    void excelFileName();
    void writesWorkbook();
    void excelCarriesTheTotalsRow();
    void writeFailureNamesTheFile();
    void htmlAndText();
    void excelTakesEditsAndTimes();
    void filesFollowUmask_data();
    void filesFollowUmask();
    void cutCellsAreNamed();
    void furtherSheets();
    void cancelLeavesNoFile_data();
    void cancelLeavesNoFile();
    void officeSuiteReadsExports_data();
    void officeSuiteReadsExports();

private:
    // Set once in initTestCase; the workbook tests skip rather than fail when unzip cannot be
    // found.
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

// A closed set (kind 0, never opened) and an empty one (kind 1, opened on a table with no rows)
// are refused by all three exports before any save dialog. The Excel refusal differs between the
// two cases, while HTML and text share one message.
void TestGridExport::refusals()
{
    QFETCH(int, kind);
    QFETCH(QString, excel);
    K7_TEST_DB(db);
    FakeSeams seams;
    // A file name is queued even though no dialog should ask for it; the empty filter list and
    // empty directory at the end show it was never taken.
    seams.fileNames = {QDir(m_out->path()).filePath("x")};
    RecordSet set(db);
    if (kind == 1)
        QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    grid.setRecordSet(&set);
    QVERIFY(!ExportGridToExcel(&set, &grid));
    QVERIFY(!ExportGridToHtml(&set, &grid));
    QVERIFY(!ExportGridToText(&set, &grid));
    // texts() collects every message shown, in order, so this also pins that each export showed
    // exactly one.
    QCOMPARE(seams.texts(), (QStringList{excel, "当前没有记录", "当前没有记录"}));
    QVERIFY(seams.filters.isEmpty()); // no save dialog
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files), QStringList());
}

// The rows trace the naming rule: blanks are trimmed, and an empty name from a cancelled dialog
// stays empty. A final .xls in any case becomes .xlsx, and .xlsx in any case is kept as typed. Any
// other name, including one with .xls in the middle, gets .xlsx appended.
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
    QTest::newRow(".xls written as .xlsx") << "a.xls"
                                           << "a.xlsx";
    QTest::newRow(".XLS written as .xlsx") << "A.XLS"
                                           << "A.xlsx";
    QTest::newRow(".xlsx as typed") << "a.xlsx"
                                    << "a.xlsx";
    QTest::newRow(".xls inside") << "a.xls.bak"
                                 << "a.xls.bak.xlsx";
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

// The full Excel path: the fake dialog returns the name with stray blanks and the user answers Ok
// to the open question, so the trimmed name plus .xlsx must be written, named in the message and
// handed to the opener.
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
    // The cursor is moved before exporting so the later check shows that walking every record for
    // the sheet left it where it was.
    set.setCurrentRow(1);
    const QString dir = m_out->path();
    const QString typed = QDir(dir).filePath("客户表");
    seams.fileNames = {"  " + typed + " "};
    seams.answers = {Seams::Ok};

    QVERIFY(ExportGridToExcel(&set, &grid));
    const QString file = typed + ".xlsx";
    QCOMPARE(seams.filters, QStringList{"EXCEL文件(*.xlsx)"});
    QCOMPARE(seams.lastText(), "文件" + file + "已建立，是否打开文件？");
    QCOMPARE(seams.shown.last().buttons, Seams::Ok | Seams::Cancel);
    QCOMPARE(seams.opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    QCOMPARE(set.currentRow(), 1); // walking the rows did not move the cursor
    // Hidden files are listed too, so no temporary or lock file may remain beside the workbook.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{"客户表.xlsx"});

    const QString sheet = QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml"));
    QVERIFY(!sheet.isEmpty());
    for (const char *s : {"客户代码", "客户名称", "公司简介", "添加时间", "序号", "A01", "A02",
                          "A03", "上海远洋货运", "&lt;甲&amp;乙&gt;", "长尾"})
        QVERIFY2(sheet.contains(QString::fromUtf8(s)), s);
    QVERIFY(sheet.contains(QString(u'长').repeated(5000)));
    // Four rows: captions and three customers.
    QCOMPARE(sheet.count("<row "), 4);
    // CustID in the fifth column is a number cell, the dates are numbers with a date style.
    QVERIFY2(QRegularExpression("<c r=\"E2\"[^>]*><v>1</v></c>").match(sheet).hasMatch(),
             qPrintable(sheet.left(2000)));
    // 45356 is the spreadsheet serial day for 2024-03-05: 2024-01-01 is 45292, plus 31 days of
    // January, 29 of February and 4 more. The captured style index is the date style whose format
    // styles.xml must spell yyyy-mm-dd.
    const auto date = QRegularExpression("<c r=\"D2\" s=\"(\\d+)\"><v>45356</v></c>").match(sheet);
    QVERIFY2(date.hasMatch(), qPrintable(sheet));
    // A02's AddDate is NULL, so its row carries no D cell at all rather than an empty one.
    QVERIFY(!sheet.contains("<c r=\"D3\""));
    const QString styles = QString::fromUtf8(unzipEntry(file, "xl/styles.xml"));
    QVERIFY(styles.contains("yyyy-mm-dd"));

    // No: nothing is opened.
    seams.fileNames = {QDir(dir).filePath("二.xls")};
    // Answering Cancel still writes the file, with the typed .xls turned into .xlsx, but nothing
    // is opened.
    seams.answers = {Seams::Cancel};
    seams.opened.clear();
    QVERIFY(ExportGridToExcel(&set, &grid));
    QVERIFY(QFileInfo::exists(QDir(dir).filePath("二.xlsx")));
    QVERIFY(seams.opened.isEmpty());
}

// A grid that sums columns ends its workbook with the sums, as its footer shows them.
void TestGridExport::excelCarriesTheTotalsRow()
{
    if (!m_unzip)
        QSKIP("unzip is not installed");
    K7_TEST_DB(db);
    FakeSeams seams;
    // Bills B0, B1 and B2 carry 100.25, 200.5 and 300.75, so the totals cell must hold 601.5.
    for (int i = 0; i < 3; ++i)
        K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode, CustCode, hj) VALUES (?, 'C1', ?)",
                               {QString("B%1").arg(i), 100.25 * (i + 1)}));
    RecordSet set(db);
    QVERIFY(set.open("SELECT BillCode, hj FROM T_sale ORDER BY BillCode"));
    DataGrid grid;
    grid.setRecordSet(&set);
    grid.setSumColumns({set.fieldIndex("hj")});
    const QString file = QDir(m_out->path()).filePath("统计.xlsx");
    seams.fileNames = {file};
    seams.answers = {Seams::Cancel};
    QVERIFY(ExportGridToExcel(&set, &grid));
    const QString sheet = QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml"));
    // Five rows: captions, three bills and the totals row. The sum sits in B5 because hj is the
    // second selected column.
    QCOMPARE(sheet.count("<row "), 5);
    const QString last = sheet.mid(sheet.lastIndexOf("<row "));
    QVERIFY2(last.contains("合计"), qPrintable(last));
    QVERIFY2(QRegularExpression("<c r=\"B5\"[^>]*><v>601.5</v></c>").match(last).hasMatch(),
             qPrintable(last));

    // Without sums there is no such row.
    grid.setSumColumns({});
    seams.fileNames = {file};
    seams.answers = {Seams::Cancel};
    QVERIFY(ExportGridToExcel(&set, &grid));
    // With the sum columns cleared, the same file is overwritten and holds only captions and the
    // three bills.
    QCOMPARE(QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml")).count("<row "), 4);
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
    // The parent folder does not exist, so the write fails. The test expects one error message
    // naming the path in native separators, and no attempt to open it.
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
    // Two names are queued because each export takes one from the dialog. Each gets its own suffix
    // appended, .htm and .txt.
    seams.fileNames = {dir.filePath("list"), dir.filePath("list")};

    QVERIFY(ExportGridToHtml(&set, &grid));
    QVERIFY(ExportGridToText(&set, &grid));
    QCOMPARE(seams.filters, (QStringList{"网页文件(*.htm)", "文本文件(*.txt)"}));

    QFile html(dir.filePath("list.htm"));
    QVERIFY(html.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(html.readAll());
    QVERIFY(page.contains("<meta charset=\"utf-8\">"));
    QVERIFY(page.contains("<th>客户代码</th><th>客户名称</th><th>公司简介</th>"));
    // Texts are marked as texts for both office suites; numbers and dates are not.
    QVERIFY(page.contains("td.t { mso-number-format:\"\\@\"; }"));
    // Quotes, apostrophes and markup are written as entities. Each text cell carries both the
    // class that maps to the text number format and the sdnum attribute, while a number such as
    // CustID 2 gets a bare td.
    QVERIFY2(page.contains("<td class=\"t\" sdnum=\"2052;0;@\">&lt;甲&amp;乙&gt; &quot;引号&quot; "
                           "&#39;单&#39;</td>"),
             qPrintable(page.left(600)));
    QVERIFY(page.contains("<td>2</td>"));
    // Four rows: one caption row and three customers.
    QCOMPARE(page.count("<tr>"), 4);
    QVERIFY(page.contains("<td>2024-03-05</td>"));

    QFile text(dir.filePath("list.txt"));
    QVERIFY(text.open(QIODevice::ReadOnly));
    const QByteArray bytes = text.readAll();
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF")); // office suites take it as UTF-8
    // After the three-byte BOM the lines end in CRLF; SkipEmptyParts drops the empty piece after
    // the last line break.
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[0], QString("客户代码\t客户名称\t公司简介\t添加时间\t序号"));
    // A02 has NULL introduce and AddDate, so both become empty fields between tabs, and CustID 2
    // ends the line.
    QCOMPARE(lines[2], QString("A02\t上海远洋货运\t\t\t2"));
}

// Writes through writeXlsx directly from a set whose cached edits are not yet applied. The
// workbook must show the in-memory values, the appended row, and a time of day on a date.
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
    // Rows are counted from 0: row 1 is A02 and row 2 is A03, whose date lands in D4 because row 1
    // of the sheet holds the captions.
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
    // Five rows: captions, the three stored customers and the appended A09.
    QCOMPARE(sheet.count("<row "), 5);
    // A time of day keeps its fraction of the day and gets its own style.
    const auto dateOnly = QRegularExpression("<c r=\"D2\" s=\"(\\d+)\"><v>45356</v>").match(sheet);
    // 08:30:15 is 30615 seconds, and 30615 / 86400 = 0.354340..., so the value continues
    // 45356.35434 after the day number.
    const auto withTime =
        QRegularExpression("<c r=\"D4\" s=\"(\\d+)\"><v>45356\\.35434").match(sheet);
    QVERIFY2(dateOnly.hasMatch() && withTime.hasMatch(), qPrintable(sheet));
    // Different style indexes mean date-only and date-with-time cells use separate number formats.
    QVERIFY(dateOnly.captured(1) != withTime.captured(1));

    // Stored time text as SQLite keeps it reads the same.
    K7_VERIFY_SQL(db, exec("UPDATE Custom SET AddDate = ? WHERE CustCode = 'A01'",
                           {QDateTime(QDate(2024, 3, 5), QTime(8, 30, 15, 500))}));
    RecordSet fresh(db);
    QVERIFY(fresh.openKeyed("Custom", "CustID"));
    // Only one column is exported here, so A01's date sits in A2.
    QVERIFY2(GridExport::writeXlsx(file, &fresh, {fresh.fieldIndex("AddDate")}, &error),
             qPrintable(error));
    QVERIFY(QRegularExpression("<c r=\"A2\" s=\"\\d+\"><v>45356\\.35434606")
                .match(QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml")))
                .hasMatch());
}

void TestGridExport::filesFollowUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::newRow("022") << 022;
    QTest::newRow("002") << 002;
}

// Every export gets the rights of any new file of the user, as a shared folder needs.
void TestGridExport::filesFollowUmask()
{
    QFETCH(int, mask);
    K7_TEST_DB(db);
    QVERIFY(addCustomers(db));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    const QList<int> columns = GridExport::exportColumns(&set, nullptr);
    const QDir dir(m_out->path());
    // The umask is process-wide, so it is restored straight after the writes and before any check
    // that could end the test early.
    const mode_t old = ::umask(mode_t(mask));
    QString error;
    // The && chain stops at the first writer that fails, leaving that writer's message in error.
    const bool written = GridExport::writeXlsx(dir.filePath("a.xlsx"), &set, columns, &error) &&
                         GridExport::writeHtml(dir.filePath("a.htm"), &set, columns, &error) &&
                         GridExport::writeText(dir.filePath("a.txt"), &set, columns, &error);
    ::umask(old);
    QVERIFY2(written, qPrintable(error));
    for (const char *name : {"a.xlsx", "a.htm", "a.txt"}) {
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
        // With mask 022 the expected mode is 0644, and with 002 it is 0664: 0666 filtered by the
        // umask, as for any plain new file.
        QCOMPARE(int(st.st_mode & 0777), 0666 & ~mask);
    }
}

// A text longer than a cell is cut at a whole character, and the message says where.
void TestGridExport::cutCellsAreNamed()
{
    if (!m_unzip)
        QSKIP("unzip is not installed");
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db) && showFive(db));
    // 32766 characters from the basic plane plus one supplementary character make 32767 characters
    // but 32768 UTF-16 units. The cell must keep that last character whole, so the limit counts
    // characters, and the cut falls before the run of x.
    const QString kept = QString(32766, u'长') + QStringLiteral("𠀀");
    K7_VERIFY_SQL(db, exec("UPDATE Custom SET introduce = ? WHERE CustCode = 'A02'",
                           {kept + QString(8000, u'x')}));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    const QString file = QDir(m_out->path()).filePath("cut.xlsx");
    seams.fileNames = {file};
    seams.answers = {Seams::No};
    QVERIFY(ExportGridToExcel(&set, &grid));
    // A02 is the second customer, so its cell is on sheet row 3 after the captions. The message
    // names that row and the column caption and still asks whether to open the file.
    QCOMPARE(seams.lastText(), "文件" + file +
                                   "已建立，1 个单元格的文字超过 32767 个字符，已截断：第 3 行 "
                                   "公司简介，是否打开文件？");
    const QString sheet = QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml"));
    QVERIFY(sheet.contains(kept + "</t>"));
}

// Records beyond a sheet's rows go on "Sheet2", ..., each with the captions.
void TestGridExport::furtherSheets()
{
    if (!m_unzip)
        QSKIP("unzip is not installed");
    K7_TEST_DB(db);
    QVERIFY(addCustomers(db) && showFive(db));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    const QString file = QDir(m_out->path()).filePath("sheets.xlsx");
    GridExport::ExportOptions options;
    options.sheetRows = 3; // the captions and two records
    GridExport::ExportReport report;
    QString error;
    // This overload takes options and fills a report, which doneMessage turns into the text shown
    // to the user.
    QVERIFY2(GridExport::writeXlsx(file, &set, GridExport::exportColumns(&set, &grid), options,
                                   &report, &error),
             qPrintable(error));
    QCOMPARE(report.sheets, 2);
    const QString book = QString::fromUtf8(unzipEntry(file, "xl/workbook.xml"));
    QVERIFY(book.contains("name=\"Sheet1\"") && book.contains("name=\"Sheet2\""));
    const QString first = QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet1.xml"));
    const QString second = QString::fromUtf8(unzipEntry(file, "xl/worksheets/sheet2.xml"));
    QCOMPARE(first.count("<row "), 3);
    // The second sheet repeats the caption row and holds only A03, the third record.
    QCOMPARE(second.count("<row "), 2);
    QVERIFY(second.contains("客户代码") && second.contains("A03") && !second.contains("A02"));
    QVERIFY(GridExport::doneMessage(file, report).contains("分在 2 个工作表(Sheet1 至 Sheet2)"));

    // A cut cell on the second sheet is named by that sheet's row.
    QVERIFY(
        db.exec("UPDATE Custom SET introduce = ? WHERE CustCode = 'A03'", {QString(40000, u'x')}));
    RecordSet again(db);
    QVERIFY(again.openKeyed("Custom", "CustID"));
    DataGrid grid2;
    BuildGridColumns(&grid2, &again, "Custom");
    QVERIFY2(GridExport::writeXlsx(file, &again, GridExport::exportColumns(&again, &grid2), options,
                                   &report, &error),
             qPrintable(error));
    QCOMPARE(report.cutPlaces, QStringList{"Sheet2 第 2 行 公司简介"});
}

void TestGridExport::cancelLeavesNoFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xlsx") << "xlsx";
    QTest::newRow("htm") << "htm";
    QTest::newRow("txt") << "txt";
}

void TestGridExport::cancelLeavesNoFile()
{
    QFETCH(QString, suffix);
    K7_TEST_DB(db);
    QVERIFY(addCustomers(db));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    const QList<int> columns = GridExport::exportColumns(&set, nullptr);
    const QString file = QDir(m_out->path()).filePath("x." + suffix);
    // A progress callback that returns false on its first call stops each writer at once.
    auto stop = [](int) { return false; };
    QString error;
    // The Excel writer also flags the cancel in its report; the HTML and text writers take the
    // callback as their last argument.
    if (suffix == "xlsx") {
        GridExport::ExportOptions options;
        options.progress = stop;
        GridExport::ExportReport report;
        QVERIFY(!GridExport::writeXlsx(file, &set, columns, options, &report, &error));
        QVERIFY(report.cancelled);
    } else if (suffix == "htm") {
        QVERIFY(!GridExport::writeHtml(file, &set, columns, &error, stop));
    } else {
        QVERIFY(!GridExport::writeText(file, &set, columns, &error, stop));
    }
    QCOMPARE(error, "导出已取消");
    // Hidden files are listed too, so no partial or temporary file may survive a cancel.
    QCOMPARE(QDir(m_out->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

namespace {

// One CSV line as LibreOffice writes it (comma, double quotes).
QStringList csvCells(const QString &line)
{
    QStringList out;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // The next character is checked before it is consumed as the second half of an escaped
            // quote.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out << cell;
            cell.clear();
        } else {
            cell += c;
        }
    }
    return out << cell;
}

} // namespace

void TestGridExport::officeSuiteReadsExports_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("filter"); // LibreOffice's import filter
    QTest::addColumn<bool>("typed");     // the file says which cells are texts
    QTest::addColumn<bool>("astral");    // the importer keeps characters beyond U+FFFF
    // An empty filter adds no --infilter argument, leaving LibreOffice to choose the importer for
    // the workbook.
    QTest::newRow("xlsx") << "xlsx"
                          << "" << true << true;
    // LibreOffice's HTML import drops characters beyond U+FFFF, whether written as UTF-8 or
    // as character references; the page holds them (checked below).
    QTest::newRow("htm") << "htm"
                         << "HTML (StarCalc)" << true << false;
    // A text file cannot say a cell is a text: only the characters are compared.
    QTest::newRow("txt") << "txt"
                         << "Text - txt - csv (StarCalc):9,34" << false << true;
}

// LibreOffice opens each export and shows the cells the database holds: "010020" stays
// "010020", "=1+2" is no formula, Chinese and supplementary-plane characters arrive whole.
void TestGridExport::officeSuiteReadsExports()
{
    QFETCH(QString, suffix);
    QFETCH(QString, filter);
    QFETCH(bool, typed);
    QFETCH(bool, astral);
    const QString soffice = QStandardPaths::findExecutable("soffice");
    // On CI a missing soffice is a failure; elsewhere the test is skipped with a hint on how to
    // install it.
    if (soffice.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("soffice is missing: the k7 script installs libreoffice-calc-nogui");
        QSKIP("LibreOffice (soffice) is not installed: apt-get install libreoffice-calc-nogui");
    }
    K7_TEST_DB(db);
    // The values are ones a spreadsheet tends to reinterpret: a formula, an exponent, leading
    // zeros, a lone minus, quotes and markup, and two characters beyond U+FFFF.
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO Custom (CustCode, Company, tel, fax, Mobile, postcode) VALUES "
                       "('A01', '<甲&乙> \"引号\", ''单''', '=1+2', '1e5', '00123', '010020'), "
                       "('A02', '𠀀𠀁 生僻字', '010-8888', '-', '13800138000', '000000')"));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    const QStringList fields{"CustCode", "Company", "tel", "fax", "Mobile", "postcode"};
    QList<int> columns;
    for (const QString &f : fields)
        columns << set.fieldIndex(f);
    const QDir dir(m_out->path());
    const QString file = dir.filePath("export." + suffix);
    QString error;
    const bool written = suffix == "xlsx"  ? GridExport::writeXlsx(file, &set, columns, &error)
                         : suffix == "htm" ? GridExport::writeHtml(file, &set, columns, &error)
                                           : GridExport::writeText(file, &set, columns, &error);
    QVERIFY2(written, qPrintable(error));
    // For htm and txt the supplementary characters are checked in the raw bytes, because the HTML
    // importer loses them on the way back.
    if (suffix != "xlsx") {
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().contains(QStringLiteral("𠀀𠀁 生僻字").toUtf8()));
    }

    // A user profile inside the temporary directory keeps this run apart from any real LibreOffice
    // profile and from other runs.
    QStringList args{"-env:UserInstallation=" +
                         QUrl::fromLocalFile(dir.filePath("profile")).toString(),
                     "--headless"};
    if (!filter.isEmpty())
        args << "--infilter=" + filter;
    args << "--convert-to"
         << "csv:Text - txt - csv (StarCalc):44,34,76"
         << "--outdir" << dir.filePath("csv") << file;
    QProcess office;
    office.start(soffice, args);
    QVERIFY2(office.waitForFinished(180000), "soffice did not finish");
    // The converted file takes the input's base name with a csv suffix, in the csv folder given as
    // --outdir.
    QFile csv(dir.filePath("csv/export.csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly),
             qPrintable("soffice wrote no csv: " + office.readAllStandardError()));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
    const auto rows = db.rows("SELECT " + fields.join(", ") + " FROM Custom ORDER BY CustID");
    // The first CSV line is the caption row, then one line per record in CustID order, matching
    // the query.
    QCOMPARE(lines.size(), rows.size() + 1);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // trimmed() drops any trailing carriage return before the line is split into cells.
        const QStringList cells = csvCells(lines[r + 1].trimmed());
        QCOMPARE(cells.size(), fields.size());
        for (qsizetype c = 0; c < fields.size(); ++c) {
            const QString want = rows[r][c].toString();
            bool number = false;
            want.toDouble(&number);
            // A text file cannot mark a cell as text, so for txt the values the importer may read
            // as a number or formula, or the lone minus, are not compared.
            if (!typed && (number || want.startsWith('=') || want == "-"))
                continue;
            // For htm, values holding surrogate pairs are not compared, for the reason given in
            // the data table.
            if (!astral &&
                std::any_of(want.begin(), want.end(), [](QChar ch) { return ch.isSurrogate(); }))
                continue;
            QCOMPARE(cells[c], want);
        }
    }
}

QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
