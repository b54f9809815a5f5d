/*
 * Tests the statistics window over its four screens: transactions, quotations, consignees and
 * activities. Each test builds a CustomerFixture database and rewrites the table it needs. Most
 * tests install FakeSeams, so message boxes are recorded instead of shown. Criteria boxes are
 * filled by objectName through the helpers below, then search() runs, and one column of the
 * resulting RecordSet is compared in row order. init fixes the clock at 2024-03-15 10:00, and the
 * default dates checked below derive from it. cleanup resets the clock so later tests see real
 * time.
 */
#include "model/clock.h"
#include "model/recordset.h"
#include "statistics/statisticsscreens.h"
#include "statistics/statisticswindow.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "widgets/datagrid.h"
#include "widgets/dropdowncombo.h"
#include "widgets/gridprint.h"
#include "widgets/tickdateedit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds the box by objectName and fails with its name when it is absent. A line edit gets setText
// and a combo gets setEditText; any other kind of widget is left untouched.
void type(QWidget &w, const QString &name, const QString &text)
{
    QWidget *box = w.findChild<QWidget *>(name);
    QVERIFY2(box, qPrintable(name));
    if (auto *e = qobject_cast<QLineEdit *>(box))
        e->setText(text);
    else if (auto *c = qobject_cast<QComboBox *>(box))
        c->setEditText(text);
}

// Sets the picker's date and ticks it; the tests tick a picker whenever its date should bound the
// search.
void tick(QWidget &w, const char *name, const QDate &date)
{
    auto *d = w.findChild<TickDateEdit *>(name);
    QVERIFY(d);
    d->setDate(date);
    d->setChecked(true);
}

// Reads one field of every row as text, in row order, so a comparison checks order as well as
// content; an empty set gives an empty list.
QStringList column(RecordSet *set, const char *field)
{
    QStringList out;
    for (int row = 0; row < set->rowCount(); ++row)
        out << set->value(row, QLatin1String(field)).toString();
    return out;
}

// Bills of C01 and C03 to recipient companies and on days the criteria tell apart.
void addBills(Database &db)
{
    // Clearing T_sale first drops the fixture's own C01S and C02S bills, so only the three below
    // can be found.
    K7_VERIFY_SQL(db, exec("DELETE FROM T_sale"));
    const struct
    {
        const char *code, *cust, *recipientCompany, *recipient;
        QDate day;
    } bills[] = {{"B1", "C01", "ABC物流", "王ABC", {2024, 3, 31}},
                 {"B2", "C01", "XABC", "李四", {2024, 4, 1}},
                 {"B3", "C03", "abc'100%", "赵六", {2024, 3, 2}}};
    // F_User receives the recipient company and oldbill the recipient. Days are stored at the
    // start of the day, so B1 sits at 2024-03-31 00:00.
    for (const auto &b : bills)
        QVERIFY2(db.exec("INSERT INTO T_sale (BillCode, CustCode, F_User, oldbill, SaleDate) "
                         "VALUES (?, ?, ?, ?, ?)",
                         {b.code, b.cust, QString::fromUtf8(b.recipientCompany),
                          QString::fromUtf8(b.recipient), b.day.startOfDay()}),
                 qPrintable(db.lastError()));
}
} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0))); }
    void cleanup() { Clock::reset(); }
    void printKeepsCodesAndDatesWhole();
    void transactionCriteria_data();
    void transactionCriteria();
    void nothingAskedKeepsTheList();
    void joinOrderFollowsTheScreen();
    void consigneesByOwner_data();
    void consigneesByOwner();
    void activitiesBetweenDateTexts();
    void documentOfAnotherCustomer();
    void laidOutBeforeTheFirstSearch_data();
    void laidOutBeforeTheFirstSearch();
    void enterInACriterionSearches();
    void listsKeepTheOrderOfEntry();
};

// The statistics print on its landscape page: columns as wide as their contents, so no bill
// number or date is broken over two lines, and the sums captioned "合计".
void TestStatistics::printKeepsCodesAndDatesWhole()
{
    // The check reads the PDF back as text through pdftotext, so without that program the test
    // cannot run.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext is not installed");
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    K7_VERIFY_SQL(db, exec("DELETE FROM T_sale"));
    QStringList codes, days;
    // Codes are 18 characters long: i = 3 gives KH2024030100000003. The day is 2024-03-(1+i), ys
    // is always 1000.25, and hj is 1234.5 × (i+1).
    for (int i = 0; i < 12; ++i) {
        codes << QStringLiteral("KH20240301%1").arg(i, 8, 10, QChar('0'));
        days << QDate(2024, 3, 1 + i).toString(Qt::ISODate);
        K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode, CustCode, F_User, oldbill, "
                               "SaleDate, address, hj, ys) VALUES (?, 'C01', ?, ?, ?, ?, ?, ?)",
                               {codes.last(), QStringLiteral("宁波港国际货运代理有限公司%1").arg(i),
                                QStringLiteral("王小%1").arg(i), QDate(2024, 3, 1 + i).startOfDay(),
                                QStringLiteral("浙江省宁波市北仑区新碶街道明州路%1号").arg(i),
                                1234.5 * (i + 1), 1000.25}));
    }
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    // The first picker defaults to 2024-03-01. Ticking the second at 2024-03-31 covers all twelve
    // days and gives the search a criterion.
    tick(w, "DateTimePicker2", QDate(2024, 3, 31));
    QVERIFY(w.search());
    QCOMPARE(w.rows()->rowCount(), 12);
    QTemporaryDir dir;
    // Setting K7_KEEP_PDF_DIR keeps the PDF for inspection; otherwise it lives in the temporary
    // directory and is removed with it.
    const QString pdf = qEnvironmentVariableIsSet("K7_KEEP_PDF_DIR")
                            ? qEnvironmentVariable("K7_KEEP_PDF_DIR") + "/statistics.pdf"
                            : dir.filePath("statistics.pdf");
    QString error;
    QVERIFY2(GridPrint::writePdf(pdf, w.rows(), w.grid(), QStringLiteral("交易信息统计"), &error,
                                 {}, true),
             qPrintable(error));
    QProcess p;
    // With -layout, pdftotext keeps each printed row on one text line, which the checks below rely
    // on.
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    const QStringList lines = text.split('\n');
    for (int i = 0; i < codes.size(); ++i) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const QString &l) { return l.contains(codes[i]); });
        QVERIFY2(line != lines.end(), qPrintable(codes[i] + '\n' + text));
        // The date must be on the same text line as its code; a code or date wrapped onto a second
        // line would split it and fail this check.
        QVERIFY2(line->contains(days[i]), qPrintable(days[i] + '\n' + text));
    }
    QVERIFY(!w.grid()->sumColumns().isEmpty());
    const auto totals = std::find_if(lines.begin(), lines.end(),
                                     [](const QString &l) { return l.contains("合计"); });
    QVERIFY2(totals != lines.end(), qPrintable(text));
    // 12003 is the ys sum, 12 × 1000.25. The hj sum would be 1234.5 × 78 = 96291.
    QVERIFY2(totals->contains("12003"), qPrintable(*totals));
}

void TestStatistics::transactionCriteria_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("found");
    // Against addBills: B1 "ABC物流" and B3 "abc'100%" begin with ABC ignoring case, but B2 "XABC"
    // does not.
    QTest::newRow("recipient company begins with") << "Edit_name"
                                                   << "ABC" << QDate() << QStringList{"B1", "B3"};
    // Only B1's recipient "王ABC" contains ABC.
    QTest::newRow("recipient contains") << "combo_company"
                                        << "ABC" << QDate() << QStringList{"B1"};
    // The quote must not break the query. The percent sign is given as typed and B3 is the only
    // match.
    QTest::newRow("quote and percent as typed") << "Edit_name"
                                                << "abc'100%" << QDate() << QStringList{"B3"};
    // B2 on 2024-04-01 falls outside. B1 at 2024-03-31 00:00 is kept, and B3 is after the default
    // start of 2024-03-01.
    QTest::newRow("up to a day, that day included")
        << ""
        << "" << QDate(2024, 3, 31) << QStringList{"B1", "B3"};
    // Only C01's company contains 北京, and its B2 is cut off by the date, leaving B1.
    QTest::newRow("customer name and a day") << "Edit_fax"
                                             << "北京" << QDate(2024, 3, 31) << QStringList{"B1"};
}

void TestStatistics::transactionCriteria()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QDate, to);
    QFETCH(QStringList, found);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    addBills(f.data->db());
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    QCOMPARE(w.windowTitle(), QStringLiteral("交易信息统计列表"));
    // The first picker starts at the first day of the fixed clock's month: 2024-03-15 gives
    // 2024-03-01.
    QCOMPARE(w.findChild<TickDateEdit *>("DateTimePicker1")->date(), QDate(2024, 3, 1));
    if (!box.isEmpty())
        type(w, box, text);
    if (to.isValid())
        tick(w, "DateTimePicker2", to);
    QVERIFY(w.search());
    QCOMPARE(column(w.rows(), "BillCode"), found);
    // A successful search shows no message at all.
    QVERIFY(seams.shown.isEmpty());
}

void TestStatistics::nothingAskedKeepsTheList()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    addBills(f.data->db());
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    type(w, "Edit_billcode", "B");
    QVERIFY(w.search());
    // All three bill codes contain "B".
    QCOMPARE(w.rows()->rowCount(), 3);
    w.clear();
    QCOMPARE(w.findChild<QLineEdit *>("Edit_billcode")->text(), QString());
    // With every box empty, search() refuses: it returns false and shows the message. It does not
    // rerun, so the rows from the last search stay at 3.
    QVERIFY(!w.search());
    QCOMPARE(seams.lastText(), QStringLiteral("没有查询项目!"));
    QCOMPARE(w.rows()->rowCount(), 3);
    // Blanks alone are a criterion.
    type(w, "Edit_billcode", " ");
    QVERIFY(w.search());
    // The single space is not trimmed to nothing. It becomes a criterion, and no bill code
    // contains a space.
    QCOMPARE(w.rows()->rowCount(), 0);
}

void TestStatistics::joinOrderFollowsTheScreen()
{
    K7_CUSTOMER_FIXTURE(f);
    // No FakeSeams is installed here, because no search runs and no message can be shown.
    StatisticsWindow w(*f.data, StatisticsScreens::quotations());
    type(w, "Edit_email", "北京");
    type(w, "Edit_fax", "139");
    type(w, "Combo_depart", "日本");
    QStringList columns;
    for (const FilledCriterion &c : w.filledCriteria())
        columns << QLatin1String(c.def.column);
    // One entry per filled box, compared as an ordered list of their columns.
    QCOMPARE(columns, (QStringList{"md", "Mobile", "Company"}));
}

void TestStatistics::consigneesByOwner_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QStringList>("found");
    // 张三 owns 王一, 老王 and 王三. 老王 drops out because the name must begin with 王, and the rows come in
    // entry order.
    QTest::newRow("own only") << "张三" << QList<int>{} << QStringList{"王一", "王三"};
    // Right 45 opens every operator's contacts: 李四's 王二 and zhao's 王五 join the list.
    QTest::newRow("right 45") << "张三" << QList<int>{45}
                              << QStringList{"王一", "王二", "王三", "王五"};
    // Operator names are matched without regard to case on both databases.
    QTest::newRow("own, name in other case") << "ZHAO" << QList<int>{} << QStringList{"王五"};
}

void TestStatistics::consigneesByOwner()
{
    QFETCH(QString, who);
    QFETCH(QList<int>, rights);
    QFETCH(QStringList, found);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    K7_VERIFY_SQL(db, exec("DELETE FROM Contact"));
    // Each entry is contact name and owner, split on '|'.
    for (const char *row : {"王一|张三", "王二|李四", "老王|张三", "王三|张三", "王五|zhao"}) {
        const QStringList p = QString::fromUtf8(row).split('|');
        K7_VERIFY_SQL(
            db, exec("INSERT INTO Contact (CustCode, ContactName, F_User) VALUES ('C01', ?, ?)",
                     {p[0], p[1]}));
    }
    f.loginWith(who, 1, rights);
    StatisticsWindow w(*f.data, StatisticsScreens::consignees());
    // A screen with no box typed refuses before any rights or rows matter.
    QVERIFY(!w.search());
    QCOMPARE(seams.lastText(), QStringLiteral("没有查询项目!"));
    type(w, "Edit_name", "王");
    QVERIFY(w.search());
    QCOMPARE(column(w.rows(), "ContactName"), found);
}

void TestStatistics::activitiesBetweenDateTexts()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    K7_VERIFY_SQL(db, exec("DELETE FROM T_Schedule"));
    const struct
    {
        const char *company, *start;
    } rows[] = {{"北京华信", "2024-03-01"},
                {"北京华信", "2024-03-16"},
                {"华信北京", "2024-03-15"},
                {"北京远洋", "2024-02-29"}};
    // StartDate is bound as text here, not as a date.
    for (const auto &r : rows)
        K7_VERIFY_SQL(db, exec("INSERT INTO T_Schedule (CustCode, Company, StartDate, Subject) "
                               "VALUES ('C01', ?, ?, 'x')",
                               {QString::fromUtf8(r.company), QString::fromLatin1(r.start)}));
    StatisticsWindow w(*f.data, StatisticsScreens::activities());
    QCOMPARE(w.findChild<QDateEdit *>("DateTimePicker1")->date(), QDate(2024, 3, 1));
    // No box is typed, yet the search runs over the default range, 2024-03-01 to the fixed day
    // 2024-03-15. 2024-02-29 and 2024-03-16 fall outside, and 2024-03-15 itself is inside.
    QVERIFY(w.search());
    QCOMPARE(column(w.rows(), "StartDate"), (QStringList{"2024-03-01", "2024-03-15"}));
    type(w, "Edit_company", "北京");
    QVERIFY(w.search());
    // 华信北京 does not begin with 北京, so only the 2024-03-01 row of 北京华信 is left.
    QCOMPARE(column(w.rows(), "StartDate"), QStringList{"2024-03-01"});
    QVERIFY(seams.shown.isEmpty());
}

void TestStatistics::documentOfAnotherCustomer()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addBills(data.db());
    // Opens the customer list with no condition, which leaves C01 current.
    QVERIFY(data.Qry_Cust->openKeyed("Custom", "CustID", {}, {}, "CustCode"));
    QCOMPARE(data.currentCustCode(), QStringLiteral("C01"));
    // B3 belongs to C03 in addBills. The move makes C03 current and positions the bill query on
    // B3.
    QVERIFY(StatisticsScreens::moveToCustomer(data, "T_sale", "BillCode", "B3", nullptr));
    QCOMPARE(data.currentCustCode(), QStringLiteral("C03"));
    QCOMPARE(data.Qry_BILL->value("BillCode").toString(), QStringLiteral("B3"));
    // A list that does not hold the customer is reloaded within the operator's scope.
    f.loginWith("张三", 1, {});
    // The list is narrowed to C02 alone, so B1's customer C01 is not in it.
    QVERIFY(data.Qry_Cust->openKeyed("Custom", "CustID", "CustCode = 'C02'"));
    QVERIFY(StatisticsScreens::moveToCustomer(data, "T_sale", "BillCode", "B1", nullptr));
    QCOMPARE(data.currentCustCode(), QStringLiteral("C01"));
    QCOMPARE(data.Qry_Cust->rowCount(), 2); // 张三's own customers
    QVERIFY(seams.shown.isEmpty());
    // Another operator's customer stays out of reach, with a word why.
    QVERIFY(!StatisticsScreens::moveToCustomer(data, "T_sale", "BillCode", "B3", nullptr));
    // B3's customer C03 belongs to 李四. 张三 has no rights, so the move fails and the message names
    // the customer.
    QVERIFY(seams.lastText().contains("C03"));
    // A bill deleted meanwhile: said so, and the list is left as it was.
    const int rows = data.Qry_Cust->rowCount();
    QVERIFY(!StatisticsScreens::moveToCustomer(data, "T_sale", "BillCode", "B9", nullptr));
    QCOMPARE(seams.lastText(), QStringLiteral("找不到记录 B9 的客户。"));
    QCOMPARE(data.Qry_Cust->rowCount(), rows);
}

void TestStatistics::laidOutBeforeTheFirstSearch_data()
{
    QTest::addColumn<int>("screen");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::newRow("transactions") << 0 << "BillCode"
                                  << "单据编号";
    QTest::newRow("quotations") << 1 << "billcode"
                                << "报价编号";
    QTest::newRow("consignees") << 2 << "ContactName"
                                << "收件人";
    QTest::newRow("activities") << 3 << "Subject"
                                << "活动主题";
}

void TestStatistics::laidOutBeforeTheFirstSearch()
{
    QFETCH(int, screen);
    QFETCH(QString, field);
    QFETCH(QString, title);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    const StatisticsDefinition defs[] = {
        StatisticsScreens::transactions(), StatisticsScreens::quotations(),
        StatisticsScreens::consignees(), StatisticsScreens::activities()};
    // screen indexes defs in the same order as the _data rows: 0 transactions through 3
    // activities.
    StatisticsWindow w(*f.data, defs[screen]);
    QCOMPARE(w.rows()->rowCount(), 0);
    const int column = w.rows()->fieldIndex(field);
    QVERIFY2(column >= 0, qPrintable(field));
    // Even with no rows, the field exists, its column is visible and it carries its title, so the
    // grid is laid out before any search.
    QVERIFY(!w.grid()->isColumnHidden(column));
    QCOMPARE(w.grid()->model()->headerData(column, Qt::Horizontal).toString(), title);
    QVERIFY(seams.shown.isEmpty());
    // Nothing was searched yet: the export says so, and asks for no file.
    QTest::mouseClick(w.findChild<QPushButton *>("SpeedButton1"), Qt::LeftButton);
    QCOMPARE(seams.lastText(), QStringLiteral("数据没有显示不能导出成Excel文件!"));
    // shown holds exactly this one message.
    QCOMPARE(seams.shown.size(), 1);
}

void TestStatistics::enterInACriterionSearches()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    addBills(f.data->db());
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    type(w, "Edit_billcode", "B2");
    // Return in a criterion line edit runs the search; B2 is the only code containing B2.
    QTest::keyClick(w.findChild<QLineEdit *>("Edit_billcode"), Qt::Key_Return);
    QCOMPARE(column(w.rows(), "BillCode"), QStringList{"B2"});
    // Combo_fs and Edit_billcode are emptied, so Edit_name's XABC is the only criterion left.
    type(w, "Combo_fs", "");
    type(w, "Edit_billcode", "");
    type(w, "Edit_name", "XABC");
    // Enter in a combo also searches, using every box's criterion: only B2's recipient company
    // begins with XABC.
    QTest::keyClick(w.findChild<QComboBox *>("Combo_fs"), Qt::Key_Enter);
    QCOMPARE(column(w.rows(), "BillCode"), QStringList{"B2"});
    type(w, "Edit_name", "");
    // With the typed boxes empty again, Return on the first picker still reaches search, which
    // refuses with the message.
    QTest::keyClick(w.findChild<QWidget *>("DateTimePicker1"), Qt::Key_Return);
    QCOMPARE(seams.lastText(), QStringLiteral("没有查询项目!"));
}

void TestStatistics::listsKeepTheOrderOfEntry()
{
    K7_CUSTOMER_FIXTURE(f);
    Database &db = f.data->db();
    K7_VERIFY_SQL(db, exec("DELETE FROM Dict_ys"));
    for (const char *name : {"空运", "海运", "快递"})
        K7_VERIFY_SQL(db, exec("INSERT INTO Dict_ys (Name) VALUES (?)", {QString::fromUtf8(name)}));
    StatisticsWindow w(*f.data, StatisticsScreens::transactions());
    auto *list = w.findChild<DropDownCombo *>("edit_code");
    QVERIFY(list);
    list->refill();
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    // The names come back in insertion order, so a list sorted by name would fail this comparison.
    QCOMPARE(items, QStringList({"空运", "海运", "快递"}));
}

QTEST_MAIN(TestStatistics)
#include "tst_statistics.moc"
