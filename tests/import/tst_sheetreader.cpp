/*
 * Tests the spreadsheet import: number display by CellText, whole-sheet reading by
 * SheetReader::read and SheetReader::fromBytes, row delivery by SheetReader::stream, and the
 * XmlScanner tokenizer. Workbooks come from fixture files, are written on the fly through the lxw_
 * calls and the tinyxls and zip fixtures, or are assembled byte by byte from the record helpers
 * further down. Most reading tests first check the SheetData that read fills. They then pass the
 * same file to compareStreamed, so both paths must agree on headers, rows, sheet row numbers and
 * the blank-row count. The hostile cases also bound the growth of the process's peak memory and
 * the wall time of each read.
 */
#include "import/celltext.h"
#include "import/sheetreader.h"
#include "import/xmlscanner.h"
#include "tinyxls.h"
#include "xlsxfixture.h"
#include "zipfixture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <limits>

#include <sys/resource.h>

namespace {

// The rows SheetReader::stream hands over, gathered as read gives them.
bool streamed(const QString &file, SheetData *sheet, QString *error,
              int stopAfter = std::numeric_limits<int>::max())
{
    *sheet = SheetData();
    // The visitor writes into the caller's SheetData through the captured pointer. The sheet is
    // reset first, so a reused SheetData (streamedBigSheet reads twice into one) starts empty.
    SheetReader::RowVisitor visitor;
    visitor.headers = [sheet](const QStringList &headers) {
        sheet->headers = headers;
        return true;
    };
    // Returning false asks stream to stop. With stopAfter 1000 the callback returns true for rows
    // 1 to 999 and false once the 1000th is stored, so exactly 1000 rows are kept.
    visitor.row = [sheet, stopAfter](int sheetRow, const QStringList &cells) {
        sheet->rows << cells;
        sheet->sheetRows << sheetRow;
        return sheet->rows.size() < stopAfter;
    };
    SheetReader::StreamOutcome outcome;
    const bool ok = SheetReader::stream(file, visitor, &outcome, error);
    sheet->blankRows = outcome.blankRows;
    // Success needs both stream's own result and agreement between the data-row count stream
    // reports and the rows the visitor actually received. A stopped read is therefore judged by
    // the caller on its row count.
    return ok && outcome.dataRows == sheet->rows.size();
}

// Streaming gives what reading the whole sheet gives (sheet rows written out in full).
void compareStreamed(const QString &file, const SheetData &read)
{
    // QCOMPARE and QVERIFY2 here return only from this helper. The failure is still recorded for
    // the calling test, which carries on after the call.
    SheetData sheet;
    QString error;
    QVERIFY2(streamed(file, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.headers, read.headers);
    QCOMPARE(sheet.rows, read.rows);
    for (int i = 0; i < read.rows.size(); ++i)
        QCOMPARE(sheet.sheetRow(i), read.sheetRow(i));
    QCOMPARE(sheet.blankRows, read.blankRows);
}

} // namespace

// Qt Test slots: each _data slot fills a table, and the slot of the same name without the suffix
// runs once per row of that table.
class TestSheetReader : public QObject
{
    Q_OBJECT
private slots:
    void displayedNumbers_data();
    void displayedNumbers();
    void officeSuiteWorkbooks_data();
    void officeSuiteWorkbooks();
    void xlsxHeadersAndDisplayedTexts();
    void xlsxActiveSheet();
    void xlsxEmptySheet();
    void strayCellBeyondTheHeaders();
    void xls();
    void damagedWorkbooks_data();
    void damagedWorkbooks();
    void unreadable_data();
    void unreadable();
    void xmlScanner_data();
    void xmlScanner();
    void hostileWorkbooks_data();
    void hostileWorkbooks();
    void streamedBigSheet();

private:
    // All slots share the one temporary directory, which is removed with the test object. A second
    // write to the same name replaces the first file.
    QString path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

void TestSheetReader::displayedNumbers_data()
{
    QTest::addColumn<int>("id"); // a built-in format, or 0 for `code`
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");

    QTest::newRow("whole") << 0 << "" << 42.0 << "42";
    QTest::newRow("phone") << 0 << "" << 13800138000.0 << "13800138000";
    QTest::newRow("fraction") << 0 << "" << 3.5 << "3.5";
    // 0.1 + 0.2 is held in binary as a value just above 0.3, and the displayed text must round
    // that away.
    QTest::newRow("no binary noise") << 0 << "" << 0.1 + 0.2 << "0.3";
    QTest::newRow("negative zero") << 0 << "" << -0.0 << "0";
    QTest::newRow("General code") << 0 << "General" << 7.0 << "7";
    QTest::newRow("General negative") << 0 << "General" << -0.5 << "-0.5";
    QTest::newRow("text format") << 49 << "" << 7.0 << "7";
    // Zero placeholders pad on the left: five zeros show 321 as 00321. The 000 case below shows
    // that a longer number is never cut.
    QTest::newRow("zero padded code") << 0 << "00000" << 321.0 << "00321";
    QTest::newRow("post code") << 0 << "000000" << 12345.0 << "012345";
    QTest::newRow("padding, longer number") << 0 << "000" << 12345.0 << "12345";
    // Digits fill the pattern, so 1234567 under 000-0000 becomes 123-4567.
    QTest::newRow("telephone pattern") << 0 << "000-0000" << 1234567.0 << "123-4567";
    QTest::newRow("built-in thousands") << 4 << "" << 1234567.891 << "1,234,567.89";
    QTest::newRow("thousands, negative") << 0 << "#,##0.00" << -1234.5 << "-1,234.50";
    QTest::newRow("thousands, small") << 3 << "" << 999.0 << "999";
    // The trailing comma divides by 1000: 1234567 becomes 1234.567, which is rounded to no
    // decimals and grouped as 1,235.
    QTest::newRow("scaled by a thousand") << 0 << "#,##0," << 1234567.0 << "1,235";
    QTest::newRow("negative section") << 0 << "#,##0.00;(#,##0.00)" << -5.0 << "(5.00)";
    // The three sections serve positive, negative and zero values. 0.0 picks the third, whose
    // quoted literal prints a lone dash.
    QTest::newRow("zero section") << 0 << "0.00;-0.00;\"-\"" << 0.0 << "-";
    QTest::newRow("literal text") << 0 << "0\"件\"" << 3.0 << "3件";
    QTest::newRow("optional decimals") << 0 << "0.##" << 2.5 << "2.5";
    QTest::newRow("leading hash") << 0 << "#.00" << 0.5 << ".50";
    QTest::newRow("two decimals") << 0 << "0.00" << 3.14159 << "3.14";
    QTest::newRow("rounding") << 0 << "0.00" << 2.675000001 << "2.68";
    QTest::newRow("built-in two decimals") << 2 << "" << 1234.5 << "1234.50";
    // Percent multiplies by 100 first: 0.125 becomes 12.5, shown with two decimals as 12.50%.
    QTest::newRow("percent") << 0 << "0.00%" << 0.125 << "12.50%";
    QTest::newRow("percent one decimal") << 0 << "0.0%" << 0.125 << "12.5%";
    QTest::newRow("built-in percent") << 9 << "" << 0.5 << "50%";
    QTest::newRow("scientific") << 11 << "" << 12345.0 << "1.23E+04";
    QTest::newRow("colour section") << 0 << "[Red]0.0;[Blue]-0.0" << 2.0 << "2.0";
    // Each _x reserves a blank the width of x, which gives the leading and trailing spaces of the
    // expected text.
    QTest::newRow("accounting padding") << 0 << "_(* #,##0_);_(* (#,##0)" << 1234.0 << " 1,234 ";
    // Serial 45000 counts days in the 1900 date system and lands on 2023-03-15. The fraction is
    // the time of day, so 45000.5 in a later row is noon.
    QTest::newRow("built-in date") << 14 << "" << 45000.0 << "2023-03-15";
    QTest::newRow("date code") << 0 << "yyyy-mm-dd" << 45000.0 << "2023-03-15";
    QTest::newRow("escaped date code") << 0 << "yyyy\\-mm\\-dd" << 45351.0 << "2024-02-29";
    QTest::newRow("slashes") << 0 << "yyyy/m/d" << 45000.0 << "2023/3/15";
    QTest::newRow("chinese date") << 0 << "yyyy\"年\"m\"月\"d\"日\"" << 45000.0 << "2023年3月15日";
    QTest::newRow("chinese date, escaped")
        << 0 << "yyyy\\年m\\月d\\日" << 45351.0 << "2024年2月29日";
    QTest::newRow("east asian built-in") << 31 << "" << 45000.0 << "2023年3月15日";
    QTest::newRow("month and day built-in") << 58 << "" << 45000.0 << "3月15日";
    QTest::newRow("weekday") << 0 << "yyyy-mm-dd aaaa" << 45000.0 << "2023-03-15 星期三";
    QTest::newRow("locale tag") << 0 << "[$-804]yyyy\"年\"m\"月\"" << 45000.0 << "2023年3月";
    QTest::newRow("date and time") << 0 << "yyyy-mm-dd hh:mm" << 45000.5 << "2023-03-15 12:00";
    // 0.25 of a day is 6:00 and 1/1440 of a day is one minute. So mm after h must be read as
    // minutes, not as a month.
    QTest::newRow("minutes after hours") << 0 << "h:mm:ss" << 0.25 + 1.0 / 1440 << "6:01:00";
    QTest::newRow("am/pm") << 18 << "" << 0.75 << "6:00 PM";
    QTest::newRow("chinese am/pm") << 34 << "" << 0.75 << "下午6时00分";
    // Elapsed hours do not wrap at 24: 1.5 days is 36 hours.
    QTest::newRow("elapsed hours") << 46 << "" << 1.5 << "36:00:00";
    QTest::newRow("month name") << 0 << "d-mmm-yy" << 45000.0 << "15-Mar-23";
    // Serials 59 and 61 are one calendar day apart, because serial 60 is a 29 February 1900 that
    // the numbering counts but the calendar lacks.
    QTest::newRow("before the phantom leap day") << 14 << "" << 59.0 << "1900-02-28";
    QTest::newRow("after it") << 14 << "" << 61.0 << "1900-03-01";
    // A negative serial has no date, so the plain number is shown instead.
    QTest::newRow("date out of range") << 14 << "" << -1.0 << "-1";
}

void TestSheetReader::displayedNumbers()
{
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(double, value);
    QFETCH(QString, shown);
    // An id of 0 selects the row's own code. Any other id is first turned into its built-in code
    // text by CellText::builtinCode.
    QCOMPARE(CellText::formatted(value, id ? CellText::builtinCode(id) : code), shown);
}

// Workbooks made by LibreOffice from fixtures/customers.fods: what a real office suite writes.
void TestSheetReader::officeSuiteWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "customers.xlsx";
    QTest::newRow("xls") << "customers.xls";
}

void TestSheetReader::officeSuiteWorkbooks()
{
    QFETCH(QString, file);
    SheetData sheet;
    QString error;
    // K7_IMPORT_FIXTURES is joined to "/" as an adjacent string literal, so the macro must expand
    // to a literal.
    QVERIFY2(SheetReader::read(QStringLiteral(K7_IMPORT_FIXTURES "/") + file, &sheet, &error),
             qPrintable(error));
    // Headers are the cell values as text. The rows below expect displayed texts, such as
    // zero-padded codes, grouped amounts and dates.
    QCOMPARE(sheet.headers, (QStringList{"客户代码", "客户名称", "邮编", "金额", "比例", "加入日期",
                                         "中文日期", "公式名称", "公式数值", "是否", "备注"}));
    QList<QStringList> rows{
        {"00321", "北京华信", "012345", "1,234,567.89", "12.5%", "2024-02-29", "2024年2月29日",
         "公司北京华信", "2469135.78", "TRUE", "𠀀𠀁 生僻字"},
        {"K004", "合并的名称", "", "-5.00", "", "", "", "", "", "", "00123"},
        {"00123", "=1+2", "1e5", "", "", "", "", "#DIV/0!", "", "", ""},
        {"13800138000", "最后一行", "", "", "", "", "", "", "", "", ""},
    };
    if (file.endsWith(".xls"))
        rows[0][7] = "0"; // LibreOffice keeps no text result of a formula in an .xls
    QCOMPARE(sheet.rows.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(sheet.rows[i], rows[i]);
    // Sheet row numbers are one-based and skip blanks: data at rows 2, 4, 5 and 7 leaves rows 3
    // and 6 blank, hence blankRows 2.
    QCOMPARE(sheet.sheetRows, (QList<int>{2, 4, 5, 7}));
    QCOMPARE(sheet.blankRows, 2);
    compareStreamed(QStringLiteral(K7_IMPORT_FIXTURES "/") + file, sheet);
}

// Headers are values as text; data cells are what the sheet shows.
void TestSheetReader::xlsxHeadersAndDisplayedTexts()
{
    const QString file = path("formats.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, "客户");
    lxw_format *date = workbook_add_format(book);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format *builtinDate = workbook_add_format(book);
    // Built-in format 14 is set by index rather than by code text. Both this cell and the custom
    // yyyy-mm-dd cell must show 2024-02-29.
    format_set_num_format_index(builtinDate, 14);
    lxw_format *percent = workbook_add_format(book);
    format_set_num_format(percent, "0.0%");
    const char *headers[] = {"客户代码", "电话", "金额", "加入", "旧日期", "比例", "是否", "公式"};
    for (int c = 0; c < 8; ++c)
        worksheet_write_string(ws, 0, c, headers[c], nullptr);
    worksheet_write_number(ws, 0, 8, 2024, nullptr); // a numeric header
    worksheet_write_string(ws, 1, 0, "O'Neil; 100%", nullptr);
    worksheet_write_number(ws, 1, 1, 13800138000.0, nullptr);
    worksheet_write_number(ws, 1, 2, 12.5, nullptr);
    lxw_datetime when = {2024, 2, 29, 0, 0, 0};
    worksheet_write_datetime(ws, 1, 3, &when, date);
    worksheet_write_datetime(ws, 1, 4, &when, builtinDate);
    worksheet_write_number(ws, 1, 5, 0.25, percent);
    worksheet_write_boolean(ws, 1, 6, 1, nullptr);
    worksheet_write_formula_num(ws, 1, 7, "=1+1", nullptr, 2);
    worksheet_write_number(ws, 2, 0, 1001, nullptr); // a sparse last row
    // Comparing with LXW_NO_ERROR makes a failed write stop the test before the file is read.
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    SheetData sheet;
    QString error;
    QVERIFY2(SheetReader::read(file, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.headers, (QStringList{"客户代码", "电话", "金额", "加入", "旧日期", "比例",
                                         "是否", "公式", "2024"}));
    QCOMPARE(sheet.rows.size(), 2);
    // The numeric header widened the sheet to nine columns. The formula cell shows its result 2,
    // and the ninth cell, never written, is empty.
    QCOMPARE(sheet.rows[0], (QStringList{"O'Neil; 100%", "13800138000", "12.5", "2024-02-29",
                                         "2024-02-29", "25.0%", "TRUE", "2", ""}));
    QCOMPARE(sheet.sheetRows, (QList<int>{2, 3}));
    // The sparse row is padded with empty strings to the header width of nine.
    QCOMPARE(sheet.rows[1], (QStringList{"1001", "", "", "", "", "", "", "", ""}));
    compareStreamed(file, sheet);
}

void TestSheetReader::xlsxActiveSheet()
{
    const QString file = path("two.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *first = workbook_add_worksheet(book, "一");
    lxw_worksheet *second = workbook_add_worksheet(book, "二");
    worksheet_write_string(first, 0, 0, "first", nullptr);
    worksheet_write_string(second, 0, 0, "second", nullptr);
    // The second sheet is made active, so the reader must pick it rather than the first sheet in
    // the workbook.
    worksheet_activate(second);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    SheetData sheet;
    QString error;
    QVERIFY2(SheetReader::read(file, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.headers, QStringList{"second"});
}

void TestSheetReader::xlsxEmptySheet()
{
    const QString file = path("empty.xlsx");
    // An empty workbook is a successful read with no headers and no rows, not an error.
    QVERIFY(writeXlsx(file, {}));
    SheetData sheet;
    QString error;
    QVERIFY2(SheetReader::read(file, &sheet, &error), qPrintable(error));
    QVERIFY(sheet.headers.isEmpty());
    QVERIFY(sheet.rows.isEmpty());
}

// A note left in the sheet's last column widens no row: rows are as wide as the headers (a
// column without a header cannot be mapped), and a row with only the stray note is blank.
void TestSheetReader::strayCellBeyondTheHeaders()
{
    const QString file = path("stray.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(ws, 0, 0, "客户代码", nullptr);
    worksheet_write_string(ws, 0, 1, "客户名称", nullptr);
    // 2000 data rows fill sheet rows 2 to 2001. The note then goes into sheet row 2002, in the
    // last column the writer allows.
    for (int r = 1; r <= 2000; ++r) {
        worksheet_write_string(ws, r, 0, QByteArray::number(r).constData(), nullptr);
        worksheet_write_string(ws, r, 1, "某公司", nullptr);
    }
    worksheet_write_string(ws, 2001, LXW_COL_MAX - 1, "备注", nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    SheetData sheet;
    QString error;
    QVERIFY2(SheetReader::read(file, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.headers, (QStringList{"客户代码", "客户名称"}));
    QCOMPARE(sheet.rows.size(), 2000);
    QCOMPARE(sheet.rows.last(), (QStringList{"2000", "某公司"}));
    // The note's row counts as one blank row, because its only cell lies beyond the two headed
    // columns.
    QCOMPARE(sheet.blankRows, 1);
    compareStreamed(file, sheet);
}

// The active sheet, stored formula results of both kinds.
void TestSheetReader::xls()
{
    const QString file = path("old.xls");
    const QVariantMap textFormula{{"formula", "公司𠀀"}};
    const QVariantMap numberFormula{{"formula", 7.5}};
    // The second list is another sheet whose text must not appear. The trailing {} in the first
    // sheet is an empty row.
    QVERIFY(writeTinyXls(file,
                         {{"客户代码", "客户名称", "电话", "金额", "加入"},
                          {"K001", "北京公司", 13800138000.0, 2.5, QDate(2024, 2, 29)},
                          {"K002", textFormula, 42.0, numberFormula, QVariant()},
                          {}},
                         {{"不是这一页"}}));
    SheetData sheet;
    QString error;
    QVERIFY2(SheetReader::read(file, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.headers, (QStringList{"客户代码", "客户名称", "电话", "金额", "加入"}));
    QCOMPARE(sheet.rows.size(), 2); // the empty last row is not data
    QCOMPARE(sheet.rows[0], (QStringList{"K001", "北京公司", "13800138000", "2.5", "2024-02-29"}));
    // A formula cell shows its stored result, whether text or number, and a null QVariant shows as
    // an empty cell.
    QCOMPARE(sheet.rows[1], (QStringList{"K002", "公司𠀀", "42", "7.5", ""}));
}

void TestSheetReader::damagedWorkbooks_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "customers.xlsx";
    QTest::newRow("xls") << "customers.xls";
}

// Cut or garbled workbooks never crash the reader: it reads them or says why not.
void TestSheetReader::damagedWorkbooks()
{
    QFETCH(QString, file);
    QFile original(QStringLiteral(K7_IMPORT_FIXTURES "/") + file);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QList<QByteArray> damaged;
    // Nine truncations, keeping 10% up to 90% of the file's bytes.
    for (int tenth = 1; tenth < 10; ++tenth)
        damaged << bytes.left(bytes.size() * tenth / 10);
    // The fixed seed 7 makes the 200 corrupted copies the same on every run. Each copy has four
    // bytes overwritten at random positions.
    QRandomGenerator random(7);
    for (int i = 0; i < 200; ++i) {
        QByteArray b = bytes;
        for (int k = 0; k < 4; ++k)
            b[random.bounded(int(b.size()))] = char(random.bounded(256));
        damaged << b;
    }
    // The writes below reach byte 512 + 508 + 3 = 1023, so the file must hold at least 1024 bytes.
    if (file.endsWith(".xls") && bytes.size() >= 1024) {
        // A sector list that points back at itself, with a count of four thousand million.
        QByteArray b = bytes;
        const auto put = [&b](int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
        put(0x44, 0);
        put(0x48, 0xFFFFFFFF);
        put(512 + 508, 0);
        damaged << b;
    }
    const QString path = m_dir.filePath("damaged." + QFileInfo(file).suffix());
    // Every variant overwrites the same file. A read may succeed, but a failure must come with a
    // message.
    for (const QByteArray &b : std::as_const(damaged)) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(b);
        out.close();
        SheetData sheet;
        QString error;
        if (!SheetReader::read(path, &sheet, &error))
            QVERIFY(!error.isEmpty());
    }
}

void TestSheetReader::unreadable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");

    // The missing case writes no file at all; every other case writes its content first.
    QTest::newRow("missing") << "missing.xlsx" << QByteArray();
    QTest::newRow("empty") << "empty.xls" << QByteArray("");
    QTest::newRow("text") << "list.xlsx" << QByteArray("客户代码,客户名称\nK1,A\n");
    QTest::newRow("broken zip") << "broken.xlsx" << QByteArray("PK\x03\x04 not really a zip");
    QTest::newRow("broken compound file")
        << "broken.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, 'x');
}

void TestSheetReader::unreadable()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString file = m_dir.filePath(name);
    if (name != u"missing.xlsx") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    SheetData sheet;
    QString error;
    QVERIFY(!SheetReader::read(file, &sheet, &error));
    QVERIFY(!error.isEmpty());
    // A failed read must leave the headers empty.
    QVERIFY(sheet.headers.isEmpty());
}

void TestSheetReader::xmlScanner_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("texts"); // of every <t>, joined by "|"; "!" when refused

    QTest::newRow("elements") << QByteArray("<a><t>x</t> <t>y</t></a>") << "x|y";
    QTest::newRow("references") << QByteArray("<t>&lt;&amp;&gt;&quot;&apos;&#20013;&#x4E2D;</t>")
                                << "<&>\"'中中";
    QTest::newRow("beyond the BMP") << QByteArray("<t>&#x20000;\xF0\xA0\x80\x81</t>")
                                    << QString::fromUcs4(U"\U00020000\U00020001");
    QTest::newRow("CDATA") << QByteArray("<t>a<![CDATA[<b>&amp;</b>]]>c</t>") << "a<b>&amp;</b>c";
    QTest::newRow("declaration, comments")
        << QByteArray("<?xml version=\"1.0\"?><!-- <t>no</t> --><a><t>a<!-- x -->b</t></a>")
        << "ab";
    QTest::newRow("prefixed names") << QByteArray("<x:a xmlns:x=\"u\"><x:t>p</x:t></x:a>") << "p";
    // A literal CR LF and a lone CR both become LF, while the character reference &#13; survives
    // as CR.
    QTest::newRow("line ends") << QByteArray("<t>a\r\nb\rc&#13;</t>") << "a\nb\nc\r";
    // <t/> yields an empty text, hence the empty entry before the separator.
    QTest::newRow("empty element") << QByteArray("<a><t/><t >z</t ></a>") << "|z";
    QTest::newRow("quoted >") << QByteArray("<a><t k='a>b' j=\"\">v</t></a>") << "v";
    // Text inside a child element is dropped; only the <t> element's own text is kept.
    QTest::newRow("child element") << QByteArray("<t>a<b>zz</b>c</t>") << "ac";
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE<\0t\0>\0\x2D\x4E<\0/\0t\0>\0", 18) << "中";
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF<t>m</t>") << "m";
    QTest::newRow("cut short") << QByteArray("<a><t>x") << "!";
    QTest::newRow("cut in a tag") << QByteArray("<a><t k=\"x") << "!";
    QTest::newRow("tags crossed") << QByteArray("<a><t>x</a></t>") << "!";
    QTest::newRow("unknown entity") << QByteArray("<t>&nbsp;</t>") << "!";
    QTest::newRow("unquoted attribute") << QByteArray("<a k=v/>") << "!";
    QTest::newRow("comment not closed") << QByteArray("<a><!-- x </a>") << "!";
}

// The reader of the big parts: what QXmlStreamReader would give for the texts, and a refusal
// for what is not well formed.
void TestSheetReader::xmlScanner()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, texts);
    XmlScanner x(xml);
    QStringList got;
    // The loop ends at the end of the document or at a refusal. Each start of an element named t
    // contributes the text read by elementText.
    for (XmlScanner::Token t;
         (t = x.next()) != XmlScanner::EndDocument && t != XmlScanner::Invalid;)
        if (t == XmlScanner::StartElement && x.name() == "t")
            got << x.elementText();
    // In a refused case, the texts gathered before the refusal are printed to help diagnose a
    // missing error.
    if (texts == u"!") {
        QVERIFY2(x.hasError(), qPrintable(got.join(u'|')));
        QVERIFY(!x.errorString().isEmpty());
    } else {
        QVERIFY2(!x.hasError(), qPrintable(x.errorString()));
        QCOMPARE(got.join(u'|'), texts);
    }
}

namespace {

// Little-endian encoders used to build record payloads byte by byte.
QByteArray le16(quint16 v)
{
    QByteArray b(2, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le32(quint32 v)
{
    QByteArray b(4, Qt::Uninitialized);
    qToLittleEndian(v, b.data());
    return b;
}

// A LABEL cell: UTF-16 text at (row, column).
QByteArray label(quint16 row, quint16 col, const QString &text)
{
    // Fields: row, column, a zero third field, the length in UTF-16 units, a flag byte of 1, then
    // two bytes per unit. A character beyond the BMP is counted and written as two units.
    QByteArray b = le16(row) + le16(col) + le16(0) + le16(quint16(text.size())) + '\x01';
    for (QChar c : text)
        b += le16(c.unicode());
    return xlsRecord(0x0204, b);
}

QByteArray numberCell(quint16 row, quint16 col, quint16 xf, double v)
{
    // The double's eight bytes are copied as they lie in memory, after the row, column and xf
    // fields.
    QByteArray b = le16(row) + le16(col) + le16(xf);
    b.append(reinterpret_cast<const char *>(&v), 8);
    return xlsRecord(0x0203, b);
}

QByteArray mergedCells(const QList<std::array<quint16, 4>> &areas) // rows, then columns
{
    // A count of areas, then four 16-bit fields per area: first row, last row, first column, last
    // column.
    QByteArray b = le16(quint16(areas.size()));
    for (const auto &a : areas)
        b += le16(a[0]) + le16(a[1]) + le16(a[2]) + le16(a[3]);
    return xlsRecord(0x00E5, b);
}

QByteArray xlsOf(const QByteArray &sheet, const QByteArray &globals = {})
{
    // The temporary directory is deleted when xlsOf returns, after the bytes are read. An empty
    // result signals a failed write, which hostileWorkbooks rejects through its isEmpty check.
    QTemporaryDir dir;
    const QString file = dir.filePath("x.xls");
    if (!writeXlsRecords(file, sheet, globals))
        return {};
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray xlsxOf(const QByteArray &sheetBody, const QByteArray &styles = {})
{
    return ZipFixture::zipOf(ZipFixture::workbookParts(sheetBody, styles));
}

// Rows `first` to `last` of `row`, with %1 for the row number.
QByteArray rowsXml(int first, int last, const QByteArray &row)
{
    QByteArray out;
    for (int r = first; r <= last; ++r)
        out += QByteArray(row).replace("%1", QByteArray::number(r));
    return out;
}

long peakKilobytes()
{
    rusage u{};
    // ru_maxrss is the peak resident size, in kilobytes on Linux, and never falls. A difference
    // therefore shows only growth past the highest peak of everything run before.
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

} // namespace

void TestSheetReader::hostileWorkbooks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refusal"); // a part of the message; empty: read
    QTest::addColumn<int>("rows");        // data rows when read
    QTest::addColumn<int>("columns");

    // .xls: rows are never padded to the widest; a column past IV is refused.
    QTest::newRow("xls column past the sheet")
        << xlsOf(label(0, 0, "客户代码") + label(0, 65535, "x") + label(65535, 0, "y"))
        << "第 1 行第 65536 列超出工作表范围" << 0 << 0;
    // Column 255 and row 65535 are still accepted. The header in the far column makes 256 columns,
    // and the far row is the one data row.
    QTest::newRow("xls far corners")
        << xlsOf(label(0, 255, "备注") + label(65535, 0, "y")) << "" << 1 << 256;
    {
        // Every sector of the file is listed as a DIFAT sector pointing at itself.
        QByteArray b = xlsOf(label(0, 0, "客户代码"));
        const qsizetype start = b.size();
        for (int i = 0; i < 2000; ++i) {
            // Each appended sector is 127 zero words plus its own index, 512 bytes in all. The
            // formula makes sector n the one starting at byte (n + 1) * 512, so after a 4096-byte
            // file the indexes run 7, 8, and so on.
            const quint32 self = quint32((start + i * 512) / 512 - 1);
            QByteArray sector;
            for (int k = 0; k < 127; ++k)
                sector += le32(0);
            b += sector + le32(self);
        }
        // The header words at 0x44 and 0x48 are pointed at the first appended sector and given the
        // count 2000.
        qToLittleEndian(quint32(start / 512 - 1), b.data() + 0x44);
        qToLittleEndian(quint32(2000), b.data() + 0x48);
        QTest::newRow("xls self-chaining DIFAT") << b << "分配表" << 0 << 0;
    }
    {
        // Overlapping merged areas, each over the whole sheet, on many cells.
        QByteArray cells = label(0, 0, "客户代码") + label(0, 1, "客户名称");
        for (quint16 r = 1; r <= 4000; ++r)
            cells += label(r, 0, "K") + label(r, 1, "N");
        // 1000 identical areas, each over rows 0 to 65535 and columns 0 to 255.
        QList<std::array<quint16, 4>> whole(1000, {0, 65535, 0, 255});
        QTest::newRow("xls overlapping merges")
            << xlsOf(cells + mergedCells(whole)) << "合并单元格" << 0 << 0;
        QList<std::array<quint16, 4>> pairs;
        // Areas over rows 1–2, 3–4, up to 3999–4000 in column 1. These are 2000 disjoint merges,
        // and all 4000 rows must still be read.
        for (quint16 r = 1; r <= 4000; r += 2)
            pairs.append({r, quint16(r + 1), 1, 1});
        QTest::newRow("xls many merges") << xlsOf(cells + mergedCells(pairs)) << "" << 4000 << 2;
    }
    {
        // One shared string of 60 000 characters over 8 000 CONTINUE records.
        const QByteArray chars(60000, 'a');
        // The string record declares one string of 60000 characters and a zero flag byte, then
        // carries only the first 8. Each following continuation record adds a zero byte and the
        // next 8 characters.
        QByteArray sst = xlsRecord(0x00FC, le32(1) + le32(1) + le16(60000) + '\0' + chars.left(8));
        for (qsizetype at = 8; at < chars.size(); at += 8)
            sst += xlsRecord(0x003C, '\0' + chars.mid(at, 8));
        // This cell sits at row 0, column 0, so the long string becomes the only header and the
        // label below is the only data row.
        const QByteArray cell = xlsRecord(0x00FD, le16(0) + le16(0) + le16(0) + le32(0));
        QTest::newRow("xls long continued string")
            << xlsOf(cell + label(1, 0, "x"), sst) << "" << 1 << 1;
        // A format code past the spreadsheets' limit.
        const QByteArray code(60000, '0');
        // Format 200 declares 60000 characters, 8000 in this record and the rest in continuation
        // records of 8000 each.
        QByteArray format = le16(200) + le16(60000) + '\0' + code.left(8000);
        QByteArray formats = xlsRecord(0x041E, format);
        for (qsizetype at = 8000; at < code.size(); at += 8000)
            formats += xlsRecord(0x003C, '\0' + code.mid(at, 8000));
        QTest::newRow("xls long format code")
            << xlsOf(label(0, 0, "金额") + numberCell(1, 0, 0, 1.0), formats)
            << "数字格式代码超过 255 个字符" << 0 << 0;
    }

    // .xlsx: the zip's own claims are checked before anything is unpacked.
    {
        QList<ZipPart> parts = ZipFixture::workbookParts("<sheetData/>");
        // A local size claim near 4 GiB on the first part must be refused with a message naming
        // xl/workbook.xml.
        parts[0].claimedSize = 0xFFFFFFF0;
        QTest::newRow("xlsx claiming 4 GB")
            << ZipFixture::zipOf(parts) << "xl/workbook.xml" << 0 << 0;
        // 64 << 20 is 64 MiB of spaces, which compress to a tiny fraction of that. The refusal is
        // on the expansion ratio.
        QList<ZipPart> bomb = ZipFixture::workbookParts("<sheetData/>" + QByteArray(64 << 20, ' '));
        QTest::newRow("xlsx deflate bomb") << ZipFixture::zipOf(bomb) << "倍以上" << 0 << 0;
        // The same bomb with part 2's claimed size lowered to 1000 must fail on the size mismatch
        // instead. The row above already holds its own zip bytes.
        bomb[2].claimedSize = 1000;
        QTest::newRow("xlsx bomb claiming little")
            << ZipFixture::zipOf(bomb) << "解压后的大小与记录的不符" << 0 << 0;
    }
    // Row 100000000 is past the 1048576 rows a sheet allows, while row 1048576, two cases below,
    // is read.
    QTest::newRow("xlsx row past the sheet")
        << xlsxOf("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>客户代码</t></is>"
                  "</c></row><row r=\"100000000\"><c r=\"A100000000\"><v>1</v></c></row>"
                  "</sheetData>")
        << "第 100000000 行超出工作表范围" << 0 << 0;
    // The row has no r attribute, so the row number comes from the cell reference alone and must
    // be checked there.
    QTest::newRow("xlsx cell past the sheet")
        << xlsxOf("<sheetData><row><c r=\"A100000000\"><v>1</v></c></row></sheetData>")
        << "第 100000000 行超出工作表范围" << 0 << 0;
    QTest::newRow("xlsx last row")
        << xlsxOf("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>代码</t></is>"
                  "</c></row><row r=\"1048576\"><c r=\"A1048576\"><v>1</v></c></row>"
                  "</sheetData>")
        << "" << 1 << 1;
    // Row 2147483647, the largest int, is already past the sheet, and the unnumbered row after it
    // would follow it.
    QTest::newRow("xlsx row number overflows")
        << xlsxOf("<sheetData><row r=\"2147483647\"/><row><c><v>1</v></c></row></sheetData>")
        << "第 2147483647 行超出工作表范围" << 0 << 0;
    // Each row from 2 to 20001 writes column XFD before column A. With one header only column A is
    // kept, giving 20000 rows of one column.
    QTest::newRow("xlsx column XFD on every row")
        << xlsxOf("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>代码</t></is></c>"
                  "</row>" +
                  rowsXml(2, 20001,
                          "<row r=\"%1\"><c r=\"XFD%1\"><v>1</v></c><c r=\"A%1\">"
                          "<v>2</v></c></row>") +
                  "</sheetData>")
        << "" << 20000 << 1;
    // A single header in column XFD would make every row 16384 cells wide with one value in each,
    // and such a sheet must be refused.
    QTest::newRow("xlsx header in XFD, one cell a row")
        << xlsxOf("<sheetData><row r=\"1\"><c r=\"XFD1\" t=\"inlineStr\"><is><t>备注</t></is></c>"
                  "</row>" +
                  rowsXml(2, 20001, "<row r=\"%1\"><c r=\"A%1\"><v>2</v></c></row>") +
                  "</sheetData>")
        << "表格太空" << 0 << 0;
    // XFE is column 16385, one past XFD.
    QTest::newRow("xlsx column past the sheet")
        << xlsxOf("<sheetData><row><c r=\"XFE1\"><v>1</v></c></row></sheetData>")
        << "第 1 行第 16385 列超出工作表范围" << 0 << 0;
    QByteArray declarations;
    // 300000 short declarations follow the sheet data, each numbered i * 7919 mod 1000003. The
    // sheet has no rows, so it must read with zero rows within the bounds.
    for (int i = 0; i < 300000; ++i)
        declarations += "<!x " + QByteArray::number(qint64(i) * 7919 % 1000003) + ">";
    QTest::newRow("xlsx many declarations")
        << xlsxOf("<sheetData/>" + declarations) << "" << 0 << 0;
    // 3000 rows, and 3000 copies of one merge that covers all of column A.
    QTest::newRow("xlsx overlapping merges")
        << xlsxOf("<sheetData>" +
                  rowsXml(1, 3000, "<row><c t=\"inlineStr\"><is><t>a</t></is></c></row>") +
                  "</sheetData>" + "<mergeCells>" +
                  QByteArray("<mergeCell ref=\"A1:A1048576\"/>").repeated(3000) + "</mergeCells>")
        << "合并单元格" << 0 << 0;
    {
        // The cell's s="0" selects the single xf, which uses format 200 with its 60000-character
        // code.
        const QByteArray code(60000, '0');
        QTest::newRow("xlsx long format code")
            << xlsxOf("<sheetData>" + rowsXml(1, 3000, "<row><c s=\"0\"><v>1</v></c></row>") +
                          "</sheetData>",
                      "<styleSheet><numFmts><numFmt numFmtId=\"200\" formatCode=\"" + code +
                          "\"/></numFmts><cellXfs><xf numFmtId=\"200\"/></cellXfs></styleSheet>")
            << "数字格式代码超过 255 个字符" << 0 << 0;
    }
}

// Files made to hurt: each is refused naming what is wrong, or read, within a bound of
// memory and time that has nothing to do with the sizes they claim.
void TestSheetReader::hostileWorkbooks()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, refusal);
    QFETCH(int, rows);
    QFETCH(int, columns);
    QVERIFY(!file.isEmpty());
    // Memory is measured as growth of the peak over its value before this case.
    const long before = peakKilobytes();
    QElapsedTimer clock;
    clock.start();
    SheetData sheet;
    QString error;
    const bool read = SheetReader::fromBytes(file, &sheet, &error);
    const qint64 ms = clock.elapsed();
    const long grown = peakKilobytes() - before;
    // The budget is 256 MB plus four times the file's size: a 10 MB file may raise the peak by up
    // to 296 MB.
    QVERIFY2(grown < 256 * 1024 + file.size() / 1024 * 4,
             qPrintable(QString("peak grew by %1 MB").arg(grown / 1024)));
    QVERIFY2(ms < 15000, qPrintable(QString("took %1 ms").arg(ms)));
    if (refusal.isEmpty()) {
        QVERIFY2(read, qPrintable(error));
        QCOMPARE(sheet.rows.size(), rows);
        QCOMPARE(sheet.columnCount(), columns);
    } else {
        QVERIFY(!read);
        QVERIFY2(error.contains(refusal), qPrintable(error));
        QVERIFY(sheet.rows.isEmpty());
    }

    // Streamed, the same file is refused for the same reason or gives the same rows.
    const QString file2 = path("hostile.bin");
    // stream reads from a path, so the same bytes are written to a file first.
    QFile out(file2);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(file);
    out.close();
    clock.restart();
    SheetData rowsStreamed;
    QString streamError;
    const bool streamRead = streamed(file2, &rowsStreamed, &streamError);
    QVERIFY2(clock.elapsed() < 15000, qPrintable(QString("took %1 ms").arg(clock.elapsed())));
    // This bound still starts from before, so the peak across fromBytes and stream together must
    // stay within one budget.
    QVERIFY2(peakKilobytes() - before < 256 * 1024 + file.size() / 1024 * 4,
             qPrintable(QString("peak grew by %1 MB").arg((peakKilobytes() - before) / 1024)));
    if (refusal.isEmpty()) {
        QVERIFY2(streamRead, qPrintable(streamError));
        QCOMPARE(rowsStreamed.rows.size(), rows);
        QCOMPARE(rowsStreamed.columnCount(), columns);
    } else {
        QVERIFY(!streamRead);
        QVERIFY2(streamError.contains(refusal), qPrintable(streamError));
    }
}

// A sheet whose XML is several times what the reader holds at once: rows cut at every piece
// boundary come out whole, a merged area written after all rows still clears its covered
// cells, and a visitor that says stop ends the reading there.
void TestSheetReader::streamedBigSheet()
{
    const QString file = path("big.xlsx");
    lxw_workbook *book = workbook_new(QFile::encodeName(file).constData());
    lxw_worksheet *ws = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(ws, 0, 0, "客户代码", nullptr);
    worksheet_write_string(ws, 0, 1, "客户名称", nullptr);
    worksheet_write_string(ws, 0, 2, "备注", nullptr);
    // Indexes 1 to 90000, with index 500 left blank, give 89999 data rows and one blank row.
    const int last = 90000;
    for (int r = 1; r <= last; ++r) {
        if (r == 500)
            continue; // a blank row
        worksheet_write_string(ws, r, 0, QByteArray("C").append(QByteArray::number(r)).constData(),
                               nullptr);
        worksheet_write_string(
            ws, r, 1, QByteArray("公司").append(QByteArray::number(r)).constData(), nullptr);
        worksheet_write_number(ws, r, 2, r * 0.5, nullptr);
    }
    // The merge covers rows 89999–90000 and columns 1–2. Its top-left cell keeps 合并, and the three
    // other cells must come out empty.
    worksheet_merge_range(ws, last - 1, 1, last, 2, "合并", nullptr);
    QCOMPARE(workbook_close(book), LXW_NO_ERROR);

    SheetData sheet;
    QString error;
    QVERIFY2(streamed(file, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.headers, (QStringList{"客户代码", "客户名称", "备注"}));
    QCOMPARE(sheet.rows.size(), last - 1);
    QCOMPARE(sheet.blankRows, 1);
    // The last two rows are checked separately below, because the merge changed them.
    for (int i = 0; i < sheet.rows.size() - 2; ++i) {
        // Sheet row numbers are one-based, so subtracting 1 gives back the writer's index r. For r
        // = 3 the expected row is C3, 公司3, 1.5.
        const int r = sheet.sheetRows[i] - 1;
        const QStringList want{"C" + QString::number(r), "公司" + QString::number(r),
                               QString::number(r * 0.5)};
        if (sheet.rows[i] != want)
            QFAIL(qPrintable(QString("row %1: %2").arg(r + 1).arg(sheet.rows[i].join('|'))));
    }
    QCOMPARE(sheet.rows.last(), (QStringList{"C" + QString::number(last), "", ""}));
    QCOMPARE(sheet.rows[sheet.rows.size() - 2],
             (QStringList{"C" + QString::number(last - 1), "合并", ""}));

    // When the visitor stops at 1000 rows, stream may report success or not. Either is accepted,
    // as long as exactly 1000 rows arrived.
    QVERIFY2(streamed(file, &sheet, &error, 1000) || sheet.rows.size() == 1000, qPrintable(error));
    QCOMPARE(sheet.rows.size(), 1000);
}

// QTEST_GUILESS_MAIN runs the slots under a core application with no GUI. The moc include compiles
// the meta-object code for this file's Q_OBJECT class.
QTEST_GUILESS_MAIN(TestSheetReader)
#include "tst_sheetreader.moc"
