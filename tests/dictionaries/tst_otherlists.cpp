/*
 * Tests `OtherLists`, a tabbed screen over twelve tables that hold only names, all read through
 * the one shared set `Qry_Other`. Selecting a page reloads `Qry_Other` with that page's table and
 * shows only that page's grid. The toolbar actions `Btn_Add` and `Btn_Del` act on the current
 * page. A pending edit is stored before the page changes, and if storing fails, both the page
 * change and closing are refused. The tests compare the set with direct SQL and check messages
 * through `FakeSeams`.
 */
#include "dictionaries/otherlists.h"
#include "dictionaryfixture.h"
#include "model/schema.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "widgets/datagrid.h"
#include "widgets/textlimitbox.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

namespace {

QAction *toolAction(OtherLists &screen, const char *name)
{
    return screen.findChild<QAction *>(name);
}

// Reads the table's names in `id` order, the order the page is expected to list them in.
QStringList names(Database &db, const QString &table)
{
    QStringList out;
    for (const QVariantList &r : db.rows("SELECT Name FROM " + table + " ORDER BY id"))
        out << r.value(0).toString();
    return out;
}

} // namespace

class TestOtherLists : public QObject
{
    Q_OBJECT
private slots:
    void pagesNameSchemaTables();
    void everyPageShowsItsTable_data();
    void everyPageShowsItsTable();
    void addTwiceLeavesTwoEmptyNames();
    void typedNameIsStoredWhenLeavingThePage();
    void longNameIsBounded();
    void deleteAsks_data();
    void deleteAsks();
    void deleteOnEmptyListAsksAndDoesNothing();
    void deletingANameLeavesItsUsersAlone();
    void failedStoreKeepsThePageAndTheText();
};

// Pages are fixed: twelve of them, each naming a table known to `Schema` and having a `Name`
// column.
void TestOtherLists::pagesNameSchemaTables()
{
    const QList<OtherLists::Page> &pages = OtherLists::pages();
    QCOMPARE(pages.size(), 12);
    QCOMPARE(pages.at(0).caption, QString("运输方式"));
    QCOMPARE(pages.at(7).table, QString("Dict_lx"));
    QCOMPARE(pages.at(11).caption, QString("结算币种"));
    for (const OtherLists::Page &p : pages) {
        QVERIFY2(Schema::table(p.table), qPrintable(p.table));
        QCOMPARE(Schema::column(p.table, "Name"), QString("Name"));
    }
}

void TestOtherLists::everyPageShowsItsTable_data()
{
    QTest::addColumn<int>("page");
    // One data row per page, named after its table.
    for (int i = 0; i < OtherLists::pages().size(); ++i)
        QTest::newRow(qPrintable(OtherLists::pages().at(i).table)) << i;
}

void TestOtherLists::everyPageShowsItsTable()
{
    QFETCH(int, page);
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    const QString table = OtherLists::pages().at(page).table;
    // A known row guarantees the page has something to show even if the seeded table is empty.
    K7_VERIFY_SQL(f.data->db(), exec("INSERT INTO " + table + " (Name) VALUES ('唯一的名称')"));
    OtherLists screen(*f.data);
    QCOMPARE(screen.windowTitle(), QString("其它管理"));
    screen.show();
    QCOMPARE(screen.currentPage(), 0);
    screen.tabs()->setCurrentIndex(page);
    QCOMPARE(screen.currentPage(), page);
    QCOMPARE(DictionaryFixture::column(f.data->Qry_Other, "Name"), names(f.data->db(), table));
    QVERIFY(f.data->Qry_Other->rowCount() > 0);
    QVERIFY(screen.grid(page)->isVisible());
    // Only the current page's grid is visible; every other page's grid stays hidden.
    for (int other = 0; other < OtherLists::pages().size(); ++other)
        if (other != page)
            QVERIFY(!screen.grid(other)->isVisible());
    QCOMPARE(screen.grid(page)->shownColumns(), QList<int>{f.data->Qry_Other->fieldIndex("Name")});
    QCOMPARE(seams.shown.size(), 0);
}

// Page 10 is `Dict_fk`. Each add stores a row with an empty name at once, and a second empty name
// is accepted without any message.
void TestOtherLists::addTwiceLeavesTwoEmptyNames()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    const int before = db.value("SELECT COUNT(*) FROM Dict_fk").toInt();
    OtherLists screen(*f.data);
    screen.showPage(10);
    toolAction(screen, "Btn_Add")->trigger();
    toolAction(screen, "Btn_Add")->trigger();
    QCOMPARE(db.value("SELECT COUNT(*) FROM Dict_fk").toInt(), before + 2);
    QCOMPARE(db.value("SELECT COUNT(*) FROM Dict_fk WHERE Name = ''").toInt(), 2);
    QCOMPARE(f.data->Qry_Other->rowCount(), before + 2);
    QCOMPARE(seams.shown.size(), 0);
}

void TestOtherLists::typedNameIsStoredWhenLeavingThePage()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    OtherLists screen(*f.data);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    // Page 2 is `Dict_department`. The name is typed into the grid's cell editor, and the edit is
    // not yet committed when the page changes.
    screen.showPage(2);
    toolAction(screen, "Btn_Add")->trigger();
    DataGrid *grid = screen.grid(2);
    const QModelIndex cell = grid->model()->index(f.data->Qry_Other->currentRow(),
                                                  f.data->Qry_Other->fieldIndex("Name"));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    typeText(editor, "三号仓");
    // Switching pages with the cell still being edited stores the name first.
    screen.tabs()->setCurrentIndex(3);
    QCOMPARE(screen.currentPage(), 3);
    QCOMPARE(f.data->db()
                 .value("SELECT COUNT(*) FROM Dict_department WHERE Name = ?", {"三号仓"})
                 .toInt(),
             1);
    QCOMPARE(seams.shown.size(), 0);
}

// The cell editor on page 0, `Dict_ys`, must limit input to the `Name` column's maximum length
// from `Schema`.
void TestOtherLists::longNameIsBounded()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    OtherLists screen(*f.data);
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    toolAction(screen, "Btn_Add")->trigger();
    DataGrid *grid = screen.grid(0);
    const QModelIndex cell = grid->model()->index(f.data->Qry_Other->currentRow(),
                                                  f.data->Qry_Other->fieldIndex("Name"));
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = grid->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(TextLimit::limitOf(editor), Schema::maxLength("Dict_ys", "Name"));
}

void TestOtherLists::deleteAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("removed");
    QTest::newRow("Yes") << int(Seams::Yes) << 1;
    QTest::newRow("No") << int(Seams::No) << 0;
}

void TestOtherLists::deleteAsks()
{
    QFETCH(int, answer);
    QFETCH(int, removed);
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    seams.answers << answer;
    Database &db = f.data->db();
    K7_VERIFY_SQL(db, exec("INSERT INTO Dict_js (Name) VALUES ('EUR')"));
    const int before = db.value("SELECT COUNT(*) FROM Dict_js").toInt();
    OtherLists screen(*f.data);
    // Page 11 is `Dict_js`; `last()` makes the just-inserted `EUR` row current, since rows are
    // listed in `id` order.
    screen.showPage(11);
    f.data->Qry_Other->last();
    toolAction(screen, "Btn_Del")->trigger();
    QCOMPARE(seams.shown.size(), 1);
    // The question has its own caption, text and information icon, and only a Yes removes the
    // `EUR` row.
    QCOMPARE(seams.shown[0].caption, QString("删除记录"));
    QCOMPARE(seams.shown[0].text, QString("您确定要删除这条记录吗？"));
    QCOMPARE(seams.shown[0].icon, Seams::Icon::Information);
    QCOMPARE(db.value("SELECT COUNT(*) FROM Dict_js").toInt(), before - removed);
    QCOMPARE(db.value("SELECT COUNT(*) FROM Dict_js WHERE Name = 'EUR'").toInt(), 1 - removed);
}

// Unlike the dictionary lists, this screen asks the question even when page 0 has no row to
// delete.
void TestOtherLists::deleteOnEmptyListAsksAndDoesNothing()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    K7_VERIFY_SQL(f.data->db(), exec("DELETE FROM Dict_ys"));
    OtherLists screen(*f.data);
    QCOMPARE(f.data->Qry_Other->rowCount(), 0);
    toolAction(screen, "Btn_Del")->trigger();
    QCOMPARE(seams.texts(), QStringList{"您确定要删除这条记录吗？"});
    QCOMPARE(seams.shown.size(), 1); // no error after the Yes
}

// Page 4 is `Dict_custType`. Deleting a customer type removes only its name row; a `Custom` row
// that stores the same text keeps it.
void TestOtherLists::deletingANameLeavesItsUsersAlone()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.data->db();
    K7_VERIFY_SQL(db, exec("INSERT INTO Dict_custType (Name) VALUES ('直客')"));
    QVERIFY2(
        db.exec("INSERT INTO Custom (CustCode, Company, CustType) VALUES ('C1', '甲', '直客')"),
        qPrintable(db.lastError()));
    OtherLists screen(*f.data);
    screen.showPage(4);
    QVERIFY(f.data->Qry_Other->setCurrentRow(f.data->Qry_Other->locate("Name", "直客")));
    toolAction(screen, "Btn_Del")->trigger();
    QCOMPARE(db.value("SELECT COUNT(*) FROM Dict_custType WHERE Name = '直客'").toInt(), 0);
    QCOMPARE(db.value("SELECT CustType FROM Custom WHERE CustCode = 'C1'").toString(),
             QString("直客"));
}

// Page 1 is `Dict_Zw`. A pending name change is left in the set, then the `Name` column is renamed
// so storing it fails.
void TestOtherLists::failedStoreKeepsThePageAndTheText()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    OtherLists screen(*f.data);
    screen.show();
    screen.showPage(1);
    RecordSet *set = f.data->Qry_Other;
    QVERIFY(set->rowCount() > 0);
    set->setValue("Name", "新代理");
    K7_VERIFY_SQL(f.data->db(), exec("ALTER TABLE Dict_Zw RENAME COLUMN Name TO Name_gone"));
    // Leaving the page must store first; the store fails, so the screen stays on page 1, moves the
    // tab back, keeps the typed name and shows one "记录保存失败：" message.
    screen.tabs()->setCurrentIndex(5);
    QCOMPARE(screen.currentPage(), 1);
    QCOMPARE(screen.tabs()->currentIndex(), 1);
    QCOMPARE(set->value("Name").toString(), QString("新代理"));
    QCOMPARE(seams.shown.size(), 1);
    QVERIFY(seams.lastText().startsWith("记录保存失败："));
    // Closing cannot drop the typed name either.
    screen.reject();
    QVERIFY(screen.isVisible());
}

QTEST_MAIN(TestOtherLists)
#include "tst_otherlists.moc"
