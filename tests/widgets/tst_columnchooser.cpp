/*
 * Drives the column chooser dialog over a provisioned test database, with FakeSeams recording the
 * messages shown. The helpers read which Custom fields T_FieldShow marks hidden (0) or shown (1),
 * and report the four move buttons as a string of 1s and 0s. The tests cover the starting lists,
 * each kind of move, that only OK writes Show, the grid with every column hidden, and that only
 * one chooser is open at a time, with chooseGridColumns rebuilding the grid's columns.
 */
#include "model/recordset.h"
#include "model/schema.h"
#include "support/fakeseams.h"
#include "support/testdatabase.h"
#include "widgets/columnchooser.h"
#include "widgets/datagrid.h"
#include "widgets/gridsettings.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

namespace {

// Names come in ID order, the order the comparisons with the dialog's lists rely on.
QStringList names(Database &db, int show)
{
    QStringList out;
    for (const QVariantList &r :
         db.rows("SELECT Name FROM T_FieldShow WHERE TableName = 'Custom' AND Show = ? ORDER BY ID",
                 {show}))
        out << r.value(0).toString();
    return out;
}

QString enabled(TFrm_Field &dlg)
{
    QString out;
    // One character per button in the order Add, AddAll, Del, DelAll; "1100" means only the two
    // moves to the right list are enabled.
    for (const char *b : {"Btn_Add", "Btn_AddAll", "Btn_Del", "Btn_DelAll"})
        out += dlg.findChild<QPushButton *>(b)->isEnabled() ? u'1' : u'0';
    return out;
}

void click(TFrm_Field &dlg, const char *name)
{
    QTest::mouseClick(dlg.findChild<QPushButton *>(name), Qt::LeftButton);
}

} // namespace

class TestColumnChooser : public QObject
{
    Q_OBJECT
private slots:
    void opensWithBothLists();
    void moves_data();
    void moves();
    void okWritesShowAndCancelDoesNot();
    void allHiddenThenAllShown();
    void oneAtATimeAndGridRelaidOut();
};

void TestColumnChooser::opensWithBothLists()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    TFrm_FieldShow dlg(db, "CUSTOM");
    QCOMPARE(dlg.windowTitle(), QString("选择显示的字段"));
    QCOMPARE(dlg.unselectedNames(), names(db, 0));
    QCOMPARE(dlg.selectedNames(), names(db, 1));
    QCOMPARE(enabled(dlg), QString("1111"));
    QVERIFY(dlg.findChild<QPushButton *>("Btn_OK")->isDefault());
    QCOMPARE(dlg.findChild<QPushButton *>("Btn_Cancel")->text(), QString("取消(&C)"));
}

void TestColumnChooser::moves_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("leftAfter"); // before±1, all or none
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<QString>("rightLast"); // "first-left" for the first name of the left list

    // Each row gives the clicks, the expected left count named against leftBefore or total, the
    // button states, and whether the moved name must end the right list. After ">>" the left list
    // is empty, so Add and AddAll turn off: "0011".
    QTest::newRow(">") << QStringList{"Btn_Add"} << "before-1"
                       << "1111"
                       << "first-left";
    QTest::newRow("double-click left") << QStringList{"dbl-left"} << "before-1"
                                       << "1111"
                                       << "first-left";
    QTest::newRow("<") << QStringList{"Btn_Del"} << "before+1"
                       << "1111"
                       << "";
    QTest::newRow("double-click right") << QStringList{"dbl-right"} << "before+1"
                                        << "1111"
                                        << "";
    QTest::newRow(">>") << QStringList{"Btn_AddAll"} << "none"
                        << "0011"
                        << "";
    QTest::newRow("<<") << QStringList{"Btn_DelAll"} << "all"
                        << "1100"
                        << "";
    QTest::newRow("<< then >") << QStringList{"Btn_DelAll", "Btn_Add"} << "all-1"
                               << "1111"
                               << "";
}

void TestColumnChooser::moves()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, leftAfter);
    QFETCH(QString, buttons);
    QFETCH(QString, rightLast);
    K7_TEST_DB(db);
    FakeSeams seams;
    TFrm_Field dlg(db, "Custom");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *left = dlg.findChild<QListWidget *>("ListBox1");
    auto *right = dlg.findChild<QListWidget *>("ListBox2");
    const int total = left->count() + right->count();
    const int leftBefore = left->count();
    const QString firstLeft = left->item(0)->text();
    for (const QString &s : steps) {
        if (s == "dbl-left" || s == "dbl-right") {
            QListWidget *list = s == "dbl-left" ? left : right;
            const QRect r = list->visualItemRect(list->item(0));
            // The first item is made current and clicked before the double-click is sent at its
            // centre.
            list->setCurrentRow(0);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        } else {
            click(dlg, s.toLatin1());
        }
    }
    // Maps each keyword to a count: with 5 names on the left and 8 in all, "before-1" expects 4
    // and "all-1" expects 7.
    const QHash<QString, int> after{{"before-1", leftBefore - 1},
                                    {"before+1", leftBefore + 1},
                                    {"none", 0},
                                    {"all", total},
                                    {"all-1", total - 1}};
    QCOMPARE(left->count(), after.value(leftAfter));
    QCOMPARE(left->count() + right->count(), total);
    QCOMPARE(enabled(dlg), buttons);
    // A single move to the right appends the name at the end of the right list and leaves row 0
    // current on the left.
    if (rightLast == "first-left") {
        QCOMPARE(right->item(right->count() - 1)->text(), firstLeft);
        QCOMPARE(left->currentRow(), 0);
    }
    QVERIFY(seams.shown.isEmpty()); // nothing written before OK
}

void TestColumnChooser::okWritesShowAndCancelDoesNot()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    const QStringList hidden = names(db, 0);
    {
        TFrm_Field dlg(db, "Custom");
        click(dlg, "Btn_AddAll");
        click(dlg, "Btn_Cancel");
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    QCOMPARE(names(db, 0), hidden);
    QVERIFY(seams.shown.isEmpty());

    // Opened with a lower-case table name while the checks read the 'Custom' rows.
    TFrm_Field dlg(db, "custom");
    auto *right = dlg.findChild<QListWidget *>("ListBox2");
    right->setCurrentRow(0);
    const QString moved = right->item(0)->text();
    click(dlg, "Btn_Del");
    click(dlg, "Btn_OK");
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(seams.texts(), QStringList{"修改完成！"});
    // Order is not compared: both lists are sorted, and the hidden set must be the old one plus
    // the moved name.
    QStringList expected = QStringList(hidden) << moved;
    QStringList got = names(db, 0);
    expected.sort();
    got.sort();
    QCOMPARE(got, expected);
    // Other keys are untouched.
    QVERIFY(db.value("SELECT COUNT(*) FROM T_FieldShow WHERE TableName = 'Contact' AND Show = 1")
                .toInt() > 0);
}

void TestColumnChooser::allHiddenThenAllShown()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    // With every Custom field hidden the grid shows no columns, and the dialog starts with an
    // empty right list and only Add and AddAll enabled.
    K7_VERIFY_SQL(db, exec("UPDATE T_FieldShow SET Show = 0 WHERE TableName = 'Custom'"));
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    QVERIFY(grid.shownColumns().isEmpty());

    TFrm_Field dlg(db, "Custom");
    QCOMPARE(dlg.selectedNames(), QStringList());
    QCOMPARE(enabled(dlg), QString("1100"));
    click(dlg, "Btn_AddAll");
    click(dlg, "Btn_OK");

    BuildGridColumns(&grid, &set, "Custom");
    QStringList expected, got;
    // The expected order is T_FieldShow's ShowID order, compared with the grid's field names in
    // lower case.
    for (const QVariantList &r : db.rows("SELECT Field FROM T_FieldShow WHERE TableName = "
                                         "'Custom' ORDER BY ShowID"))
        expected << r.value(0).toString().toLower();
    for (int c : grid.shownColumns())
        got << set.fieldName(c).toLower();
    QCOMPARE(got, expected);
}

void TestColumnChooser::oneAtATimeAndGridRelaidOut()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    RecordSet set(db);
    QVERIFY(set.openKeyed("Custom", "CustID"));
    DataGrid grid;
    BuildGridColumns(&grid, &set, "Custom");
    const int before = grid.shownColumns().size();

    {
        TFrm_Field open(db, "Custom");
        // While one chooser exists, active() returns it and chooseGridColumns returns false at
        // once.
        QCOMPARE(TFrm_Field::active(), &open);
        QVERIFY(!chooseGridColumns(&grid)); // returns at once, nothing shown
    }
    QVERIFY(!TFrm_Field::active());

    // The modal chooser: ">>" and OK, pressed once it is up.
    bool sawDialog = false;
    // chooseGridColumns blocks in the modal dialog, so the clicks are queued to run from its event
    // loop; sawDialog shows the timer really found an active chooser.
    QTimer::singleShot(0, this, [&] {
        TFrm_Field *dlg = TFrm_Field::active();
        sawDialog = dlg != nullptr;
        if (!dlg)
            return;
        click(*dlg, "Btn_AddAll");
        click(*dlg, "Btn_OK");
    });
    QVERIFY(chooseGridColumns(&grid));
    QVERIFY(sawDialog);
    QVERIFY(!TFrm_Field::active());
    // Every column but the change tracking the program keeps for itself.
    int trackingColumns = 0;
    for (const QString &f : set.fieldNames())
        trackingColumns += Schema::isTracking(f) ? 1 : 0;
    // The Custom table must have exactly three tracking fields, so after ">>" the grid shows every
    // field but those three.
    QCOMPARE(trackingColumns, 3);
    QCOMPARE(grid.shownColumns().size(), set.fieldCount() - trackingColumns);
    QVERIFY(grid.shownColumns().size() > before);
}

QTEST_MAIN(TestColumnChooser)
#include "tst_columnchooser.moc"
