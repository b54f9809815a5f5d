/*
 * Tests how DataGrid lays out, shows, sorts, selects and edits the rows of a RecordSet, on the
 * test database the K7_TEST_DB macros supply. Column order, titles, widths and visibility come
 * from T_FieldShow rows under a grid key, and SaveGridLayout writes them back. Sort markers on the
 * titles and the set's sort keys must stay in step, and so must the grid's current row and the
 * set's current row. Long sets are shown through a RecordSetModel window, so set rows and model
 * rows differ. Messages and questions go through FakeSeams, so tests read what was shown and queue
 * the answers.
 */
#include "model/currentoperator.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "support/fakeseams.h"
#include "support/testdatabase.h"
#include "support/testdatamodule.h"
#include "widgets/datagrid.h"
#include "widgets/gridsettings.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

namespace {

// Customers C001… with companies in reverse order, so a sort by company reverses the list.
bool addCustomers(Database &db, int n)
{
    // Every insert runs inside one transaction; returning false on a failed insert skips the
    // commit.
    Transaction tx(db);
    for (int i = 1; i <= n; ++i) {
        // With n = 3, i = 1 gives C001, 公司002 and tel1; tel cycles tel1, tel2, tel0, so with n = 6
        // each tel value is held by two customers.
        if (!db.exec(QStringLiteral("INSERT INTO Custom (CustCode, Company, tel) VALUES (?, ?, ?)"),
                     {QStringLiteral("C%1").arg(i, 3, 10, QChar(u'0')),
                      QStringLiteral("公司%1").arg(n - i, 3, 10, QChar(u'0')),
                      QStringLiteral("tel%1").arg(i % 3)}))
            return false;
    }
    return tx.commit();
}

// Field names of the grid's shown columns in on-screen order, in lower case so that expected lists
// match on either database.
QStringList shownFields(DataGrid &grid)
{
    QStringList out;
    for (int c : grid.shownColumns())
        out << grid.recordSet()->fieldName(c).toLower(); // PostgreSQL folds names
    return out;
}

// Every value of one field in the set's present row order, as text; tests use it to read the
// result of a sort.
QStringList column(RecordSet &set, const QString &field)
{
    QStringList out;
    for (int r = 0; r < set.rowCount(); ++r)
        out << set.value(r, field).toString();
    return out;
}

} // namespace

// Each private slot is one test; a slot ending in _data fills the rows that QFETCH reads in the
// test of the same name.
class TestDataGrid : public QObject
{
    Q_OBJECT
private slots:
    void sortText_data();
    void sortText();
    void buildColumnsFromSettings();
    void costColumnsNeedTheOperatorsRight_data();
    void costColumnsNeedTheOperatorsRight();
    void cellsShownOneWay_data();
    void cellsShownOneWay();
    void buildColumnsEdgeCases_data();
    void buildColumnsEdgeCases();
    void saveLayoutAfterDrag();
    void titleClicksSortTheSet();
    void markersGoWhenANewStatementDropsTheOrder_data();
    void markersGoWhenANewStatementDropsTheOrder();
    void currentRowFollowsBothWays();
    void untouchedAppendedRowDisappears();
    void footerSums_data();
    void footerSums();
    void copyPasteDelete();
    void typeAheadSearch();
    void datesShownAsDates_data();
    void datesShownAsDates();
    void longSetsShowThroughAWindow();
    void selectionReachesBeyondTheWindow_data();
    void selectionReachesBeyondTheWindow();
};

void TestDataGrid::sortText_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QList<bool>>("up");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys");

    // The built text is two spaces, then the markers joined by ", ", with " DESC " after a marker
    // whose up flag is true; here that gives "  Company DESC " + ", " + "CustCode". An up marker
    // parses back as a descending key.
    QTest::newRow("documented example") << QStringList{"Company", "CustCode"}
                                        << QList<bool>{true, false} << "  Company DESC , CustCode"
                                        << "Company-,CustCode+";
    QTest::newRow("one down") << QStringList{"Company"} << QList<bool>{false} << "  Company"
                              << "Company+";
    QTest::newRow("one up") << QStringList{"tel"} << QList<bool>{true} << "  tel DESC "
                            << "tel-";
    // A trailing digit belongs to the field name, so parsing must give back field1 and field2
    // whole.
    QTest::newRow("a 1 in the name is kept")
        << QStringList{"field1", "field2"} << QList<bool>{false, true} << "  field1, field2 DESC "
        << "field1+,field2-";
    // No markers give an empty text, and an empty text gives no keys.
    QTest::newRow("no marker") << QStringList{} << QList<bool>{} << ""
                               << "";
}

// Round trip: the markers are turned into text, compared with the expected text, and that text is
// parsed again into keys written as field plus '+' or '-'.
void TestDataGrid::sortText()
{
    QFETCH(QStringList, fields);
    QFETCH(QList<bool>, up);
    QFETCH(QString, text);
    QFETCH(QString, keys);
    QList<GridSort::Marked> marked;
    for (int i = 0; i < fields.size(); ++i)
        marked << GridSort::Marked{fields[i], up[i]};
    const QString built = GridSort::sortText(marked);
    QCOMPARE(built, text);
    QStringList got;
    for (const SortKey &k : GridSort::keysFromText(built))
        got << k.field + (k.descending ? u'-' : u'+');
    QCOMPARE(got.join(u','), keys);
}

void TestDataGrid::buildColumnsFromSettings()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY2(addCustomers(db, 3), qPrintable(db.lastError()));
    RecordSet set(db);
    QVERIFY2(set.openKeyed("Custom", "CustID"), qPrintable(set.lastError()));
    // The tester checks the set's model for consistency for as long as the test runs.
    QAbstractItemModelTester tester(set.model());
    DataGrid grid;
    // The key is found whatever its case.
    BuildGridColumns(&grid, &set, "custom");

    // The expected columns are read from the database itself: rows for Custom with Show = 1, in
    // ShowID order.
    QStringList expected;
    for (const QVariantList &r :
         db.rows("SELECT Field FROM T_FieldShow WHERE TableName = 'Custom' AND Show = 1 "
                 "ORDER BY ShowID"))
        expected << r.value(0).toString().toLower();
    // Guards against an almost empty settings table making the comparison trivial.
    QVERIFY(expected.size() > 5);
    QCOMPARE(shownFields(grid), expected);
    const int company = set.fieldIndex("Company");
    QCOMPARE(set.model()->headerData(company, Qt::Horizontal).toString(), QString("客户名称"));
    QCOMPARE(grid.columnWidth(company), 200);
    // A field without a shown setting stays in the model but its column is hidden.
    QVERIFY(grid.isColumnHidden(set.fieldIndex("province")));
    QCOMPARE(grid.gridKey(), QString("custom"));
    // Building from sound settings shows no message.
    QVERIFY(seams.shown.isEmpty());
    // Row heights are fixed, not fitted to their contents.
    QCOMPARE(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

void TestDataGrid::costColumnsNeedTheOperatorsRight_data()
{
    QTest::addColumn<QVariant>("authority");
    QTest::addColumn<bool>("shown");
    // An authority row of 1 grants the right; a row of 0, or no row at all, withholds it.
    QTest::newRow("holds 0813") << QVariant(1) << true;
    QTest::newRow("0813 off") << QVariant(0) << false;
    QTest::newRow("no 0813 row") << QVariant() << false;
}

// Another operator's save switched the cost columns on for everybody; the operator at the
// screen still sees them only with his own right.
void TestDataGrid::costColumnsNeedTheOperatorsRight()
{
    QFETCH(QVariant, authority);
    QFETCH(bool, shown);
    K7_DATA_MODULE(TestDataModule, f);
    FakeSeams seams;
    Database &db = f.data->db();
    // Marks every setting with DotSize 1 or 3 as shown, for every table, so only the operator's
    // right can still hide the cost column.
    K7_VERIFY_SQL(db, exec("UPDATE T_FieldShow SET Show = 1 WHERE DotSize = 1 OR DotSize = 3"));
    if (authority.isValid())
        K7_VERIFY_SQL(db, exec("INSERT INTO T_UserAuthority (UserName, Code, Authority, Tag) "
                               "VALUES ('张三', '0813', ?, 1)",
                               {authority}));
    f.data->op().login(db, "张三", 1);
    RecordSet set(db);
    QVERIFY2(set.openKeyed("T_bj", "ID"), qPrintable(set.lastError()));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Bj");
    // billcode must show in every case, so a missing jiage means the right hid it and not a broken
    // build.
    QVERIFY(shownFields(grid).contains("billcode"));
    QCOMPARE(shownFields(grid).contains("jiage"), shown);
}

void TestDataGrid::cellsShownOneWay_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("footer");
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    // Amounts show two decimals: 25.6812 rounds to 25.68, and 100 shows as 100.00.
    QTest::newRow("amount") << "ys" << QVariant(25.6812) << "25.68" << right << "25.68";
    QTest::newRow("whole amount") << "hj" << QVariant(100) << "100.00" << right << "100.00";
    // A null amount shows an empty cell, yet its footer sum shows 0.00.
    QTest::newRow("no amount") << "baojia" << QVariant() << "" << right << "0.00";
    // A piece count is not padded to two decimals.
    QTest::newRow("pieces") << "js" << QVariant(3.5) << "3.5" << right << "3.5";
    // Text is left aligned and gets no footer, so the footer check is skipped.
    QTest::newRow("text") << "yunshu" << QVariant("空运") << "空运"
                          << int(Qt::AlignLeft | Qt::AlignVCenter) << "";
}

// The same kind of value looks the same in every grid, on both databases.
void TestDataGrid::cellsShownOneWay()
{
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(int, alignment);
    QFETCH(QString, footer);
    K7_TEST_DB(db);
    // The field name comes from the test rows and is spliced into the statement; the value is
    // bound.
    K7_VERIFY_SQL(db, exec(QString("INSERT INTO T_sale (BillCode, %1) VALUES ('B1', ?)").arg(field),
                           {stored}));
    // Two activities ordered by Subject, so row 0 holds Awoke 1 and row 1 holds Awoke 0.
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO T_Schedule (CustCode, Subject, Awoke) VALUES ('C1', 'x', 1)"));
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO T_Schedule (CustCode, Subject, Awoke) VALUES ('C1', 'y', 0)"));
    RecordSet bills(db);
    QVERIFY(bills.open("SELECT * FROM T_sale"));
    DataGrid grid;
    grid.setRecordSet(&bills);
    const QModelIndex cell = bills.model()->index(0, bills.fieldIndex(field));
    QCOMPARE(grid.shownText(cell), shown);
    QCOMPARE(int(grid.shownAlignment(cell)), alignment);
    // An empty expected footer means the column is not made a sum column.
    if (!footer.isEmpty()) {
        grid.setSumColumns({cell.column()});
        QCOMPARE(grid.footerText(cell.column()), footer);
    }
    // A flag is a tick, not "1" or "true".
    RecordSet activities(db);
    QVERIFY(activities.openKeyed("T_Schedule", "ScheduleID", {}, {}, "Subject"));
    // The same grid, given another set, applies the display rules to the new set's fields.
    grid.setRecordSet(&activities);
    const int awoke = activities.fieldIndex("Awoke");
    QCOMPARE(grid.shownText(activities.model()->index(0, awoke)), QString("✓"));
    QCOMPARE(grid.shownText(activities.model()->index(1, awoke)), QString());
}

void TestDataGrid::buildColumnsEdgeCases_data()
{
    QTest::addColumn<int>("fieldCount");
    QTest::addColumn<QStringList>("settings"); // "field:show" in ShowID order
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("message");

    // No shown setting and no setting at all both give an empty grid and no message.
    QTest::newRow("no shown column")
        << 3 << QStringList{"c0:0", "c1:0", "c2:0"} << QStringList{} << "";
    QTest::newRow("key without rows") << 3 << QStringList{} << QStringList{} << "";
    // An unknown field is skipped and named in one message; the rest keep ShowID order, so c2
    // comes before c0.
    QTest::newRow("field the set lacks")
        << 3 << QStringList{"c2:1", "nosuch:1", "c0:1"} << QStringList{"c2", "c0"} << "nosuch";
    QStringList wide, wideShown;
    // Sixty shown columns in reverse order, from c59 down to c0, check that order is taken from
    // ShowID and not from the field order.
    for (int i = 59; i >= 0; --i) {
        wide << QStringLiteral("c%1:1").arg(i);
        wideShown << QStringLiteral("c%1").arg(i);
    }
    QTest::newRow("sixty shown columns") << 60 << wide << wideShown << "";
}

void TestDataGrid::buildColumnsEdgeCases()
{
    QFETCH(int, fieldCount);
    QFETCH(QStringList, settings);
    QFETCH(QStringList, shown);
    QFETCH(QString, message);
    K7_TEST_DB(db);
    FakeSeams seams;
    // Each setting becomes a row under the key Wide, with ShowID equal to its position, width 50,
    // and a title made from the field name.
    for (int i = 0; i < settings.size(); ++i) {
        const QStringList p = settings[i].split(u':');
        QVERIFY2(db.exec("INSERT INTO T_FieldShow (TableName, Field, Name, Show, ShowID, Width, "
                         "SumField, ShowButton, DotSize) VALUES ('Wide', ?, ?, ?, ?, 50, 0, 0, 0)",
                         {p[0], "名" + p[0], p[1].toInt(), i}),
                 qPrintable(db.lastError()));
    }
    QStringList cols;
    // Builds a statement without a table, such as "SELECT 0 AS c0, 1 AS c1, 2 AS c2" for three
    // fields, giving one row.
    for (int i = 0; i < fieldCount; ++i)
        cols << QStringLiteral("%1 AS c%1").arg(i);
    RecordSet set(db);
    QVERIFY2(set.open("SELECT " + cols.join(", ")), qPrintable(set.lastError()));
    DataGrid grid;
    // The key is passed as WIDE while the rows are stored as Wide; the message must name the key
    // as passed.
    BuildGridColumns(&grid, &set, "WIDE");
    QCOMPARE(shownFields(grid), shown);
    if (message.isEmpty()) {
        QVERIFY(seams.shown.isEmpty());
    } else {
        QCOMPARE(seams.shown.size(), 1);
        QVERIFY2(seams.lastText().contains("WIDE") && seams.lastText().contains(message),
                 qPrintable(seams.lastText()));
    }
}

void TestDataGrid::saveLayoutAfterDrag()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    const QStringList before = shownFields(grid);
    // Drags the third shown column to the first on-screen place; moveSection works on visual
    // indexes, hence visualIndex.
    grid.horizontalHeader()->moveSection(
        grid.horizontalHeader()->visualIndex(grid.shownColumns()[2]), 0);
    // The logical column of before[2] is widened, so its saved Width must be 123.
    grid.setColumnWidth(set.fieldIndex(before[2]), 123);
    // The key's case differs from the stored rows; true asks for a confirmation message.
    QVERIFY(SaveGridLayout(&grid, "cUSTOM", true));

    auto showId = [&](const QString &field) {
        return db
            .value("SELECT ShowID FROM T_FieldShow WHERE TableName = 'Custom' AND lower(Field) = "
                   "lower(?)",
                   {field})
            .toInt();
    };
    // ShowID is rewritten in the new on-screen order: the dragged column is 0 and the two it
    // passed move to 1 and 2, while the fourth keeps 3.
    QCOMPARE(showId(before[2]), 0);
    QCOMPARE(showId(before[0]), 1);
    QCOMPARE(showId(before[1]), 2);
    QCOMPARE(showId(before[3]), 3);
    QCOMPARE(db.value("SELECT Width FROM T_FieldShow WHERE TableName = 'Custom' AND lower(Field) = "
                      "lower(?)",
                      {before[2]})
                 .toInt(),
             123);
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].caption, QString("提示"));
    QCOMPARE(seams.shown[0].text, QString("列属性已成功保存!"));

    // Laid out again, the grid shows the saved order.
    DataGrid again;
    BuildGridColumns(&again, &set, "Custom");
    // A fresh grid built from the same key shows the saved order.
    QCOMPARE(shownFields(again).mid(0, 3), (QStringList{before[2], before[0], before[1]}));

    seams.clear();
    // With false the layout is saved without any message.
    QVERIFY(SaveGridLayout(&grid, "Custom", false));
    QVERIFY(seams.shown.isEmpty());
}

void TestDataGrid::titleClicksSortTheSet()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 6));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    grid.resize(900, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int company = set.fieldIndex("Company");
    const int tel = set.fieldIndex("tel");

    // A real click on the title of Company sets an ascending marker.
    QHeaderView *h = grid.horizontalHeader();
    const QPoint at(h->sectionViewportPosition(company) + 5, h->height() / 2);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(grid.sortMarkers().size(), 1);
    // Companies run in reverse of the codes, so ascending by company puts C006, that is 公司000,
    // first.
    QCOMPARE(column(set, "Company").first(), QString("公司000"));
    // The sort leaves exactly one row selected.
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);

    // Clicking it again flips it.
    grid.titleClicked(company, false);
    // The second click on Company flips it to descending, so 公司005 from C001 comes first.
    QCOMPARE(column(set, "Company").first(), QString("公司005"));
    QCOMPARE(set.sortKeys().size(), 1);
    QVERIFY(set.sortKeys().first().descending);

    // Ctrl+click adds a second marker; a plain click on another column clears the others.
    grid.titleClicked(tel, false);
    grid.titleClicked(company, true);
    QCOMPARE(set.sortKeys().size(), 2);
    QCOMPARE(set.sortKeys()[0].field.toLower(), QString("tel"));
    QCOMPARE(set.sortKeys()[1].field.toLower(), QString("company"));
    // tel ascending groups tel0 (C003, C006), tel1 (C001, C004), tel2 (C002, C005); within each
    // group ascending company puts C006 before C003, C004 before C001, and C005 before C002.
    QCOMPARE(column(set, "CustCode"),
             (QStringList{"C006", "C003", "C004", "C001", "C005", "C002"}));
    // tel already holds an ascending marker, so this plain click flips it and drops Company; up is
    // true for descending, as in the sortText rows.
    grid.titleClicked(tel, false);
    QCOMPARE(grid.sortMarkers().size(), 1);
    QVERIFY(grid.sortMarkers().first().up);
    QVERIFY(seams.shown.isEmpty());
}

void TestDataGrid::markersGoWhenANewStatementDropsTheOrder_data()
{
    QTest::addColumn<int>("mode"); // 0 held, 1 keyed, 2 numbered
    QTest::newRow("held") << 0;
    QTest::newRow("keyed") << 1;
    QTest::newRow("numbered") << 2;
}

// The arrow on a title shows the order of the rows: a sort keeps it, a reread keeps it with
// its order, a new statement in its own order takes it away.
void TestDataGrid::markersGoWhenANewStatementDropsTheOrder()
{
    QFETCH(int, mode);
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 4));
    RecordSet set(db);
    auto openAnew = [&] {
        // Each mode opens the same rows in its own way; each statement carries its own order by
        // CustCode.
        if (mode == 0)
            return set.open("SELECT * FROM Custom ORDER BY CustCode");
        if (mode == 1)
            return set.openKeyed("Custom", "CustID", {}, {}, "CustCode");
        return set.openNumbered("SELECT * FROM Custom ORDER BY CustCode");
    };
    QVERIFY(openAnew());
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    // Two clicks on Company leave one descending marker, which a reopen keeps.
    grid.titleClicked(set.fieldIndex("Company"), false);
    grid.titleClicked(set.fieldIndex("Company"), false);
    QCOMPARE(grid.sortMarkers().size(), 1);
    QCOMPARE(set.sortKeys().size(), 1);
    QVERIFY(set.reopen());
    QCOMPARE(grid.sortMarkers().size(), 1);
    // Opening the statement anew brings its own order, so the set's keys and the grid's markers
    // are both cleared.
    QVERIFY(openAnew());
    QVERIFY(set.sortKeys().isEmpty());
    QVERIFY(grid.sortMarkers().isEmpty());
    QVERIFY(seams.shown.isEmpty());
}

void TestDataGrid::currentRowFollowsBothWays()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 250));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    // A freshly built grid starts on row 0.
    QCOMPARE(grid.currentIndex().row(), 0);

    // The set moving its current row moves the grid's current index and selects that one row.
    set.setCurrentRow(180);
    QCOMPARE(grid.currentIndex().row(), 180);
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 1);

    // The grid moving its current index moves the set's current row.
    grid.setCurrentIndex(set.model()->index(42, set.fieldIndex("Company")));
    QCOMPARE(set.currentRow(), 42);

    // A sort keeps the same customer current in both.
    const QString code = set.value("CustCode").toString();
    // After the sort the current customer is unchanged, at whatever row it now sits, in both the
    // set and the grid.
    grid.titleClicked(set.fieldIndex("Company"), false);
    QCOMPARE(set.value("CustCode").toString(), code);
    QCOMPARE(grid.currentIndex().row(), set.currentRow());
}

void TestDataGrid::untouchedAppendedRowDisappears()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 3));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    set.setUpdateTable("Custom", "CustID");
    DataGrid grid;
    // The grid is made editable and the set given its update table before the append.
    grid.setEditable(true);
    BuildGridColumns(&grid, &set, "Custom");
    // The appended row gets index 3, one past the three read rows, becomes current in the grid,
    // and shows as a fourth model row.
    QCOMPARE(set.append(), 3);
    QCOMPARE(grid.currentIndex().row(), 3);
    QCOMPARE(grid.model()->rowCount(), 4);
    // Moving away from the appended row without editing it removes it from the set and the model;
    // row 1 stays current in both.
    grid.setCurrentIndex(set.model()->index(1, set.fieldIndex("Company")));
    QCOMPARE(set.rowCount(), 3);
    QCOMPARE(grid.model()->rowCount(), 3);
    QCOMPARE(set.currentRow(), 1);
    QCOMPARE(grid.currentIndex().row(), 1);
}

void TestDataGrid::footerSums_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::newRow("keyed set, more rows than one page") << true;
    QTest::newRow("small set") << false;
}

void TestDataGrid::footerSums()
{
    QFETCH(bool, keyed);
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 250));
    // Makes CustID a shown sum column for this test.
    K7_VERIFY_SQL(db,
                  exec("UPDATE T_FieldShow SET Show = 1, SumField = 1 WHERE TableName = 'Custom' "
                       "AND Field = 'CustID'"));
    RecordSet set(db);
    if (keyed)
        QVERIFY(set.openKeyed("Custom", "CustID", "CustID > ?", {50}));
    else
        QVERIFY(set.open("SELECT * FROM Custom WHERE CustID > ?", {50}));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    grid.setFooterVisible(true);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int id = set.fieldIndex("CustID");
    // The sum assumes CustIDs 1 to 250 on the fresh table; CustIDs 51 to 250 are 200 numbers
    // averaging 150.5, so 301 * 200 / 2 = 30100, counting rows beyond the first page as well.
    const int expected = (51 + 250) * 200 / 2;
    QCOMPARE(grid.footerText(id), QString::number(expected));
    // Company is not a sum column, so its footer is empty.
    QCOMPARE(grid.footerText(set.fieldIndex("Company")), QString());
    // Painting the grid with its footer must give an image.
    QVERIFY(!grid.grab().isNull());
}

void TestDataGrid::copyPasteDelete()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 4));
    // Only CustCode and Company are shown, so copied rows carry exactly two fields.
    K7_VERIFY_SQL(db,
                  exec("UPDATE T_FieldShow SET Show = CASE WHEN Field IN ('CustCode', 'Company') "
                       "THEN 1 ELSE 0 END WHERE TableName = 'Custom'"));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    set.setUpdateTable("Custom", "CustID");
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    // Rows 1 and 3 are added to row 0, which is already selected, so the selection is 0, 1 and 3.
    grid.selectionModel()->select(set.model()->index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.selectionModel()->select(set.model()->index(3, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(grid.selectedRowNumbers(), (QList<int>{0, 1, 3}));

    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    // Copy gives shown fields joined by tabs and rows joined by newlines, with no trailing
    // newline; with four customers C001 carries 公司003.
    QCOMPARE(QApplication::clipboard()->text(),
             QString("C001\t公司003\nC002\t公司002\nC004\t公司000"));

    // Read-only: paste and delete do nothing.
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(set.rowCount(), 4);
    // A grid that is not editable refuses a paste and returns false.
    QVERIFY(!grid.pasteRows("X1\tY"));

    grid.setEditable(true);
    // Both \r\n and \n end rows, and the trailing newline adds no empty row, so two customers are
    // added and the count goes from 4 to 6.
    QApplication::clipboard()->setText("N001\t新公司一\r\nN002\t新公司二\n");
    QTest::keyClick(&grid, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(set.rowCount(), 6);
    QCOMPARE(db.value("SELECT Company FROM Custom WHERE CustCode = 'N002'").toString(),
             QString("新公司二"));

    // A duplicate code is refused by the database: the operator is told, nothing is kept.
    seams.clear();
    // The repeated code fails on insert; pasteRows returns false, one message is shown, and no row
    // is added to the set.
    QVERIFY(!grid.pasteRows("N001\t重复"));
    QVERIFY2(seams.shown.size() == 1, qPrintable(seams.texts().join(" | ")));
    QCOMPARE(set.rowCount(), 6);

    // Delete asks; No keeps the rows, Yes removes them.
    grid.selectRow(0);
    seams.clear();
    // The fake answers the next question with No.
    seams.answers = {Seams::No};
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(seams.shown.size(), 1);
    // The question offers Yes and No with the safe default.
    QCOMPARE(seams.shown[0].buttons, int(Seams::Yes | Seams::No | Seams::SafeDefault));
    QCOMPARE(set.rowCount(), 6);
    seams.answers = {Seams::Yes};
    QTest::keyClick(&grid, Qt::Key_Delete);
    QCOMPARE(set.rowCount(), 5);
    // Row 0 in key order is C001, so the Yes removes it from the database as well as from the set.
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom WHERE CustCode = 'C001'").toInt(), 0);

    // Ctrl+A selects whole rows.
    QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects all five remaining rows as whole rows.
    QCOMPARE(grid.selectionModel()->selectedRows().size(), 5);
}

void TestDataGrid::typeAheadSearch()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 30));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    // First shown column is the code.
    QCOMPARE(grid.searchColumn(), set.fieldIndex("CustCode"));
    // Typed keys build a prefix that is matched without regard to case; with thirty customers,
    // C020 is the first code starting with C02.
    QTest::keyClicks(&grid, "c02");
    QCOMPARE(set.value("CustCode").toString(), QString("C020"));
    // The next key extends the prefix to c025.
    QTest::keyClick(&grid, Qt::Key_5);
    QCOMPARE(set.value("CustCode").toString(), QString("C025"));
    // With a marker, the marked column is searched.
    grid.titleClicked(set.fieldIndex("Company"), false);
    QCOMPARE(grid.searchColumn(), set.fieldIndex("Company"));
    // Once Company is the marked column it is searched; with thirty customers 公司012 belongs to i =
    // 30 - 12 = 18, that is C018.
    QVERIFY(grid.searchFor("公司012"));
    QCOMPARE(set.value("CustCode").toString(), QString("C018"));
    // A failed search returns false and leaves the current row where it was.
    QVERIFY(!grid.searchFor("没有"));
    QCOMPARE(set.value("CustCode").toString(), QString("C018"));
}

void TestDataGrid::datesShownAsDates_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::newRow("keyed") << true;
    QTest::newRow("statement") << false;
}

// SQLite hands DATETIME columns back as text; the grid must still show a date.
void TestDataGrid::datesShownAsDates()
{
    QFETCH(bool, keyed);
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, AddDate) VALUES ('D1', ?), ('D2', ?)",
                           {QDateTime(QDate(2024, 3, 5), QTime(0, 0)),
                            QDateTime(QDate(2024, 3, 6), QTime(8, 30))}));
    RecordSet set(db);
    QVERIFY(keyed ? set.openKeyed("Custom", "CustID")
                  : set.open("SELECT CustCode, AddDate FROM Custom ORDER BY CustCode"));
    const int f = set.fieldIndex("AddDate");
    // The field type must be a date-time even when the stored value comes back as text.
    QCOMPARE(set.fieldType(f).id(), int(QMetaType::QDateTime));
    // A value at midnight shows only its date; a value with a time shows it to the second.
    QCOMPARE(set.model()->index(0, f).data().toString(), QString("2024-03-05"));
    QCOMPARE(set.model()->index(1, f).data().toString(), QString("2024-03-06 08:30:00"));
}

void TestDataGrid::longSetsShowThroughAWindow()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 250));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    RecordSetModel *m = set.model();
    // A window of 40 rows: the model shows only 40 rows of the 250 the set holds.
    m->setWindowSize(40);
    // The tester checks the model through every move of the window, reporting failures as test
    // failures.
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int code = set.fieldIndex("CustCode");
    auto codeAt = [&](int row) { return set.value(row, code).toString(); };
    auto topText = [&] {
        // The text at the top-left of the viewport tells which set row is shown at the top.
        return grid.indexAt(QPoint(2, 2)).siblingAtColumn(code).data().toString();
    };

    // The view is told of 40 rows; the grid's bar spans all 250.
    QCOMPARE(m->rowCount(), 40);
    // The grid's own row bar covers the whole set, and the view's scroll bar, which would only
    // cover the window, is hidden.
    QVERIFY(grid.rowBar()->isVisible());
    QVERIFY(!grid.verticalScrollBar()->isVisible());
    // The maximum plus the page step equals the set's 250 rows.
    QCOMPARE(grid.rowBar()->maximum() + grid.rowBar()->pageStep(), 250);

    grid.rowBar()->setValue(200);
    QCOMPARE(grid.topRow(), 200);
    // modelRow maps a set row to its row in the window; a result of zero or more means row 200 is
    // loaded.
    QVERIFY(m->modelRow(200) >= 0);
    QCOMPARE(topText(), codeAt(200));
    grid.rowBar()->setValue(3);
    QCOMPARE(topText(), codeAt(3));

    // The set's current row brings the window along, and the grid's moves the set.
    set.setCurrentRow(180);
    // rowOf maps a model index back to its set row.
    QCOMPARE(grid.rowOf(grid.currentIndex()), 180);
    QCOMPARE(grid.currentIndex().siblingAtColumn(code).data().toString(), codeAt(180));
    // Five rows below 180 in the window is set row 185, which becomes the set's current row and
    // the only selected row.
    grid.setCurrentIndex(m->index(m->modelRow(180) + 5, code));
    QCOMPARE(set.currentRow(), 185);
    QCOMPARE(grid.selectedRowNumbers(), QList<int>{185});
    // rowsAsText takes set row numbers, so row 185 is copied even though the model numbers its
    // rows differently.
    QCOMPARE(grid.rowsAsText({185}).section('\t', 0, 0), codeAt(185));

    // Keys walk on past the window's edge; Ctrl+End is the set's last row.
    set.setCurrentRow(0);
    // Seventy Down keys run past the 40-row window; events are processed after each so the window
    // can follow.
    for (int i = 0; i < 70; ++i) {
        QTest::keyClick(&grid, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    QCOMPARE(set.currentRow(), 70);
    // The bar keeps pace with the top row as keys move the window.
    QCOMPARE(grid.rowBar()->value(), grid.topRow());
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End goes to the set's last row, 249, not the window's last.
    QCOMPARE(set.currentRow(), 249);
    QTest::keyClick(&grid, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(set.currentRow(), 0);
    QVERIFY(grid.searchFor("C240"));
    // Rows count from 0, so customer C240 sits at row 239.
    QCOMPARE(set.currentRow(), 239);

    // Appended rows and a new statement keep the window right.
    set.setUpdateTable("Custom", "CustID");
    grid.setEditable(true);
    // The appended row is number 250, outside the last window, and still becomes the grid's
    // current row.
    QCOMPARE(set.append(), 250);
    QCOMPARE(grid.rowOf(grid.currentIndex()), 250);
    set.cancel();
    QCOMPARE(set.rowCount(), 250);
    // Thirty rows fit within a 40-row window, so the model stops windowing and starts at 0, and
    // the grid's bar is hidden once events are processed.
    QVERIFY(set.openKeyed("Custom", "CustID", "CustID <= ?", {30}));
    QVERIFY(!m->isWindowed());
    QCOMPARE(m->rowCount(), 30);
    QCOMPARE(m->windowStart(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!grid.rowBar()->isVisible());
}

// Steps: "click N", "shift N", "ctrl N" (clicks on the set's row N), "scroll N" (row N at the
// top), "all" (Ctrl+A), "reopen" (the set reads its statement again). Rows: "5-9,210".
void TestDataGrid::selectionReachesBeyondTheWindow_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("rows");
    QTest::newRow("Ctrl+A takes the whole set") << "click 3; all; scroll 200"
                                                << "0-249";
    QTest::newRow("kept while the window moves") << "click 5; shift 9; scroll 200; scroll 0"
                                                 << "5-9";
    QTest::newRow("Shift reaches across windows") << "click 5; scroll 200; shift 210"
                                                  << "5-210";
    QTest::newRow("Shift back across windows") << "click 210; scroll 0; shift 5"
                                               << "5-210";
    QTest::newRow("Ctrl adds beyond the window") << "click 5; scroll 200; ctrl 210"
                                                 << "5,210";
    QTest::newRow("a plain click starts over") << "click 5; shift 9; scroll 200; click 210"
                                               << "210";
    QTest::newRow("a plain click after Ctrl+A") << "all; scroll 120; click 130"
                                                << "130";
    QTest::newRow("a new statement forgets") << "click 3; all; reopen"
                                             << "0";
}

void TestDataGrid::selectionReachesBeyondTheWindow()
{
    QFETCH(QString, steps);
    QFETCH(QString, rows);
    K7_TEST_DB(db);
    FakeSeams seams;
    QVERIFY(addCustomers(db, 250));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    set.model()->setWindowSize(40);
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    const int code = set.fieldIndex("CustCode");
    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        // The index is asked for again after scrolling, since moving the window changes which
        // model row holds the set row.
        const QModelIndex at = grid.indexOf(row, code);
        grid.scrollTo(at);
        QCoreApplication::processEvents();
        // The click is only valid once the row is inside the window.
        QVERIFY(set.model()->modelRow(row) >= 0);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, mods,
                          grid.visualRect(grid.indexOf(row, code)).center());
    };
    // Each step is a verb and an optional row number separated by a space; events are processed
    // after each step so the window and selection settle.
    for (const QString &step : steps.split(u';')) {
        const QString verb = step.trimmed().section(u' ', 0, 0);
        const int row = step.trimmed().section(u' ', 1, 1).toInt();
        if (verb == "click")
            click(row, Qt::NoModifier);
        else if (verb == "shift")
            click(row, Qt::ShiftModifier);
        else if (verb == "ctrl")
            click(row, Qt::ControlModifier);
        else if (verb == "scroll")
            grid.rowBar()->setValue(row);
        else if (verb == "all")
            QTest::keyClick(&grid, Qt::Key_A, Qt::ControlModifier);
        else if (verb == "reopen")
            QVERIFY(set.openKeyed("Custom", "CustID"));
        QCoreApplication::processEvents();
    }
    QList<int> expected;
    // "5-9,210" becomes 5, 6, 7, 8, 9 and 210; a part without a dash is a single row.
    for (const QString &part : rows.split(u',')) {
        const int first = part.section(u'-', 0, 0).toInt();
        const int last = part.contains(u'-') ? part.section(u'-', 1, 1).toInt() : first;
        for (int r = first; r <= last; ++r)
            expected << r;
    }
    QCOMPARE(grid.selectedRowNumbers(), expected);
    // What is selected in the window shows as selected.
    RecordSetModel *m = set.model();
    // Each model row's selected state must match whether its set row, found through setRow, is
    // among the expected rows.
    for (int r = 0; r < m->rowCount(); ++r)
        QCOMPARE(grid.selectionModel()->isRowSelected(r), expected.contains(m->setRow(r)));
}

// QTEST_MAIN creates the application and runs every private slot; the moc include supplies the
// meta-object code for a class defined in this source.
QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
