/*
 * Drives the dictionary screens through their widgets: `DictionaryList`, `DictionaryEditor`, the
 * pick functions and the menu commands, for countries, employees and banks. `FakeSeams` stands in
 * for message boxes: it records every message in `shown` and answers questions from the queued
 * `answers`. `whenModal` hands a modal dialog with a given object name to a lambda, so a test can
 * fill in and close a dialog that a click opens. Rights are switched through `op().setRight`,
 * either all at once by `grantAll` or one by one. Each test starts from its own fixture, so
 * deletes and schema changes do not leak between tests.
 */
#include "dictionaries/dictionaries.h"
#include "dictionaries/dictionaryeditor.h"
#include "dictionaries/dictionarykind.h"
#include "dictionaries/dictionarylist.h"
#include "dictionaryfixture.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "widgets/commands.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

const DictionaryKind &kindOf(int id)
{
    return DictionaryKind::get(DictionaryKind::Id(id));
}

// Returns null when no button has that object name, which `rightsGateButtons` relies on for the
// bank list's missing search button.
QPushButton *button(QWidget *w, const char *name)
{
    return w->findChild<QPushButton *>(name);
}

QLineEdit *box(QWidget *w, const QString &name)
{
    return w->findChild<QLineEdit *>(name);
}

// Turns on every right numbered 1 to 100 on `data.op()`, so rights checks pass in the tests that
// are not about rights.
void grantAll(TFrm_Data &data)
{
    for (int i = 1; i <= 100; ++i)
        data.op().setRight(i, true);
}

} // namespace

class TestDictionaryScreens : public QObject
{
    Q_OBJECT
private slots:
    void listOpensWholeList_data();
    void listOpensWholeList();
    void rightsGateButtons_data();
    void rightsGateButtons();
    void buttonsFollowTheirCommands();
    void deleteAsks_data();
    void deleteAsks();
    void deleteOnEmptyListDoesNothing();
    void searchDialogFiltersTheList();
    void searchOnEmptyBoxesCloses();
    void titleClickSortsEmployeesOnly_data();
    void titleClickSortsEmployeesOnly();
    void addThroughTheListShowsTheRow();
    void editorEditMode();
    void editorEditWithEmptyListAdds();
    void editorBoxesBoundedByColumnWidth();
    void failedSaveKeepsTheEditorOpen();
    void contextMenuActsOnTheBankList();
    void pickHandsBackTheRow_data();
    void pickHandsBackTheRow();
    void pickOnEmptyListKeepsTheOpenersBoxes();
    void doubleClickPicksWhilePicking_data();
    void doubleClickPicksWhilePicking();
    void bankPickNeedsRight15();
    void menuCommandsBeforeTheListWasOpened();
};

// Each row gives the list's object name, window title, status line with the seeded row count, and
// the header caption of the first shown column.
void TestDictionaryScreens::listOpensWholeList_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("firstCaption");
    QTest::newRow("countries") << int(DictionaryKind::Countries) << "TFrm_Goods"
                               << "国家管理"
                               << "当前共有 5 条国家记录"
                               << "简码";
    QTest::newRow("employees") << int(DictionaryKind::Employees) << "TFrm_yg"
                               << "员工管理"
                               << "当前共有 3 条员工记录"
                               << "员工姓名";
    QTest::newRow("banks") << int(DictionaryKind::Banks) << "TFrm_yh"
                           << "银行管理"
                           << "当前共有 2 条银行记录"
                           << "开户银行";
}

void TestDictionaryScreens::listOpensWholeList()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, status);
    QFETCH(QString, firstCaption);
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    const DictionaryKind &k = kindOf(kind);
    // A filter left by an earlier search does not survive a new opening.
    QVERIFY(k.set(*f.data)->open("SELECT * FROM " + k.table + " WHERE 1 = 0"));
    DictionaryList list(*f.data, k);
    QCOMPARE(list.objectName(), name);
    QCOMPARE(list.windowTitle(), caption);
    QCOMPARE(list.statusText(), status);
    // The grid shows exactly one column per field of the kind; other columns of the set stay
    // hidden.
    QCOMPARE(list.grid()->shownColumns().size(), k.fields.size());
    const int first = list.grid()->shownColumns().first();
    QCOMPARE(list.grid()->model()->headerData(first, Qt::Horizontal).toString(), firstCaption);
    // The select button exists but stays hidden unless the list is in picking mode.
    QVERIFY(!button(&list, "Btn_Select")->isVisibleTo(&list));
    QCOMPARE(seams.shown.size(), 0);
}

// `gated` says whether the kind's Excel, Print and Search buttons depend on rights; country lists
// do not, so they stay enabled even without rights.
void TestDictionaryScreens::rightsGateButtons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("gated");
    QTest::newRow("countries, no rights") << int(DictionaryKind::Countries) << false << false;
    QTest::newRow("employees, no rights") << int(DictionaryKind::Employees) << false << true;
    QTest::newRow("employees, rights") << int(DictionaryKind::Employees) << true << true;
    QTest::newRow("banks, no rights") << int(DictionaryKind::Banks) << false << true;
    QTest::newRow("banks, rights") << int(DictionaryKind::Banks) << true << true;
}

void TestDictionaryScreens::rightsGateButtons()
{
    QFETCH(int, kind);
    QFETCH(bool, granted);
    QFETCH(bool, gated);
    K7_DICTIONARY_FIXTURE(f);
    if (granted)
        grantAll(*f.data);
    DictionaryList list(*f.data, kindOf(kind));
    list.setPicking(true);
    // For example, countries without rights give `false || true`, so enabled; banks without rights
    // give `false || false`, so disabled.
    const bool expected = granted || !gated;
    QCOMPARE(button(&list, "Btn_Excel")->isEnabled(), expected);
    QCOMPARE(button(&list, "Btn_Print")->isEnabled(), expected);
    // The bank list has no search button; the else branch allows that absence only for banks.
    if (QPushButton *search = button(&list, "Btn_Search"))
        QCOMPARE(search->isEnabled(), expected);
    else
        QCOMPARE(kind, int(DictionaryKind::Banks));
    // Only the bank picker is governed by right 15.
    QCOMPARE(button(&list, "Btn_Select")->isEnabled(),
             kind == DictionaryKind::Banks ? granted : true);
    // Picking mode makes the select button visible whether or not it is enabled.
    QVERIFY(button(&list, "Btn_Select")->isVisibleTo(&list));
}

// `followCommands` ties `Btn_Add` to the `Addyh` action and `Btn_Edit` to `edityh`, so each button
// mirrors its action's enabled state.
void TestDictionaryScreens::buttonsFollowTheirCommands()
{
    K7_DICTIONARY_FIXTURE(f);
    {
        Commands commands;
        QAction *add = commands.add("Addyh", "新增&A");
        commands.add("edityh", "编辑&E");
        add->setEnabled(false);
        DictionaryList list(*f.data, kindOf(DictionaryKind::Banks));
        list.followCommands(commands);
        QVERIFY(!button(&list, "Btn_Add")->isEnabled());
        QVERIFY(button(&list, "Btn_Edit")->isEnabled());
        QVERIFY(button(&list, "Btn_Del")->isEnabled()); // no command registered: a plain button
        // Re-enabling the action must re-enable the button, so the link tracks later changes, not
        // just the state at construction.
        add->setEnabled(true);
        QVERIFY(button(&list, "Btn_Add")->isEnabled());
    }
    // A picker follows no commands: its buttons are plain.
    DictionaryList list(*f.data, kindOf(DictionaryKind::Banks));
    QVERIFY(button(&list, "Btn_Add")->isEnabled());
}

// `rowsLeft` counts both the set and the table: a Yes removes one row (5 to 4 countries, 3 to 2
// employees), a No keeps them all.
void TestDictionaryScreens::deleteAsks_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("rowsLeft");
    QTest::newRow("country, No keeps the row")
        << int(DictionaryKind::Countries) << int(Seams::No) << "您确定要删除这条国家记录吗？" << 5;
    QTest::newRow("country, Yes") << int(DictionaryKind::Countries) << int(Seams::Yes)
                                  << "您确定要删除这条国家记录吗？" << 4;
    QTest::newRow("employee, Yes")
        << int(DictionaryKind::Employees) << int(Seams::Yes) << "您确定要删除这条员工记录吗？" << 2;
    QTest::newRow("bank, No") << int(DictionaryKind::Banks) << int(Seams::No)
                              << "您确定要删除这条银行记录吗？" << 2;
}

void TestDictionaryScreens::deleteAsks()
{
    QFETCH(int, kind);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(int, rowsLeft);
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    // The queued answer is what `FakeSeams` gives back to the delete question.
    seams.answers << answer;
    const DictionaryKind &k = kindOf(kind);
    DictionaryList list(*f.data, k);
    // The second row is made current, so the delete must act on the current row rather than the
    // first.
    k.set(*f.data)->setCurrentRow(1);
    const QString gone = k.set(*f.data)->value(k.fields.first().column).toString();
    QTest::mouseClick(button(&list, "Btn_Del"), Qt::LeftButton);
    QCOMPARE(seams.texts(), QStringList{question});
    QCOMPARE(k.set(*f.data)->rowCount(), rowsLeft);
    QCOMPARE(f.data->db().value("SELECT COUNT(*) FROM " + k.table).toInt(), rowsLeft);
    // The deleted row's first-field value is gone after Yes (count 0) and still stored after No
    // (count 1).
    QCOMPARE(f.data->db()
                 .value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                            .arg(k.table, k.fields.first().column),
                        {gone})
                 .toInt(),
             answer == Seams::Yes ? 0 : 1);
}

// On an empty country list, delete shows no question at all and leaves the status at zero rows.
void TestDictionaryScreens::deleteOnEmptyListDoesNothing()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    K7_VERIFY_SQL(f.data->db(), exec("DELETE FROM Dict_Country"));
    DictionaryList list(*f.data, kindOf(DictionaryKind::Countries));
    list.deleteRow();
    QCOMPARE(seams.shown.size(), 0);
    QCOMPARE(list.statusText(), QString("当前共有 0 条国家记录"));
}

void TestDictionaryScreens::searchDialogFiltersTheList()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    grantAll(*f.data);
    DictionaryList list(*f.data, kindOf(DictionaryKind::Countries));
    bool seen = false;
    // The lambda runs while the search dialog is modal, so the list can be checked between
    // keystrokes: the filter applies as the user types.
    whenModal("TFrm_S_Goods", [&](QWidget *dlg) {
        seen = true;
        QCOMPARE(dlg->windowTitle(), QString("查找国家"));
        QCOMPARE(button(dlg, "Btn_OK")->text(), QString("查找(&S)"));
        QCOMPARE(button(dlg, "Btn_Exit")->text(), QString("退出(&Q)"));
        // "中" alone leaves two countries; adding "tai" in the name box narrows them to one.
        typeText(box(dlg, "Edit_Unit"), "中");
        QCOMPARE(list.statusText(), QString("当前共有 2 条国家记录"));
        typeText(box(dlg, "Edit_Name"), "tai");
        QCOMPARE(f.data->Qry_Goods->rowCount(), 1);
        // "查找" with a condition keeps the dialog open.
        QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        QVERIFY(dlg->isVisible());
        QTest::mouseClick(button(dlg, "Btn_Exit"), Qt::LeftButton);
    });
    // Clicking the search button opens the dialog that the lambda above drives.
    QTest::mouseClick(button(&list, "Btn_Search"), Qt::LeftButton);
    QVERIFY(seen);
    // The search stays in force in the list after the dialog closed.
    QCOMPARE(DictionaryFixture::column(f.data->Qry_Goods, "jm"), QStringList{"TW"});
    QCOMPARE(list.statusText(), QString("当前共有 1 条国家记录"));
    QCOMPARE(list.grid()->model()->rowCount(), 1);
    // The filtered reload still shows only the three field columns.
    QCOMPARE(list.grid()->shownColumns().size(), 3);
    QCOMPARE(seams.shown.size(), 0);
}

// The set is emptied after the list is built, so the final count of 3 can only come from the
// all-empty search that closes the dialog.
void TestDictionaryScreens::searchOnEmptyBoxesCloses()
{
    K7_DICTIONARY_FIXTURE(f);
    grantAll(*f.data);
    DictionaryList list(*f.data, kindOf(DictionaryKind::Employees));
    QVERIFY(f.data->Qry_yg->open("SELECT * FROM t_yg WHERE 1 = 0"));
    bool closed = false;
    whenModal("TFrm_S_yg", [&](QWidget *dlg) {
        QCOMPARE(dlg->windowTitle(), QString("查找员工"));
        // Typing in the e-mail box filters live to the two rows with that domain; clearing it and
        // pressing OK with every box empty must close the dialog and list everything.
        typeText(box(dlg, "Edit_yj"), "k7.cn");
        QCOMPARE(f.data->Qry_yg->rowCount(), 2);
        box(dlg, "Edit_yj")->clear();
        QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        // Visibility is read inside the lambda, right after the click, because the dialog is
        // hidden anyway once the modal call returns.
        closed = !dlg->isVisible();
    });
    list.openSearch();
    QVERIFY(closed);
    QCOMPARE(f.data->Qry_yg->rowCount(), 3);
    QCOMPARE(list.statusText(), QString("当前共有 3 条员工记录"));
}

// Clicking an employee column title sorts by that column in ascending order; a country title click
// keeps the seeded order.
void TestDictionaryScreens::titleClickSortsEmployeesOnly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("employees sort by telephone")
        << int(DictionaryKind::Employees) << "goodsName"
        << QStringList{"010-3333", "021-1111", "0755-5555"};
    QTest::newRow("countries keep their order")
        << int(DictionaryKind::Countries) << "jm" << QStringList{"CN", "TW", "FR", "X%", "GB"};
}

void TestDictionaryScreens::titleClickSortsEmployeesOnly()
{
    QFETCH(int, kind);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    K7_DICTIONARY_FIXTURE(f);
    const DictionaryKind &k = kindOf(kind);
    DictionaryList list(*f.data, k);
    // The list is shown and exposed so the header has real section geometry to click on.
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    RecordSet *set = k.set(*f.data);
    QHeaderView *header = list.grid()->horizontalHeader();
    const int column = set->fieldIndex(field);
    // The click lands 5 pixels inside the chosen section, halfway down the header.
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(DictionaryFixture::column(set, field), expected);
}

void TestDictionaryScreens::addThroughTheListShowsTheRow()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    DictionaryList list(*f.data, kindOf(DictionaryKind::Countries));
    bool seen = false;
    // The add dialog opens blank, with all four navigation buttons disabled, since there is no
    // stored row to move through.
    whenModal("TFrm_AddGoods", [&](QWidget *dlg) {
        seen = true;
        QCOMPARE(dlg->windowTitle(), QString("添加国家"));
        QCOMPARE(button(dlg, "Btn_OK")->text(), QString("新增(&A)"));
        QCOMPARE(button(dlg, "Btn_First")->text(), QString("第一条"));
        QCOMPARE(button(dlg, "Btn_Last")->toolTip(), QString("最后一条记录"));
        for (const char *nav : {"Btn_First", "Btn_Prior", "Btn_Next", "Btn_Last"})
            QVERIFY(!button(dlg, nav)->isEnabled());
        QCOMPARE(box(dlg, "Edit_GoodsCode")->text(), QString());
        box(dlg, "Edit_GoodsCode")->setText("DE");
        box(dlg, "Edit_GoodsName")->setText("Germany");
        box(dlg, "Edit_GoodsUnit")->setText("德国");
        QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
    });
    QTest::mouseClick(button(&list, "Btn_Add"), Qt::LeftButton);
    QVERIFY(seen);
    QCOMPARE(seams.shown.size(), 0);
    // After OK the grid shows six rows, the new row is current (its `zw` is the typed value), and
    // `Name` is stored in the table.
    QCOMPARE(list.grid()->model()->rowCount(), 6);
    QCOMPARE(f.data->Qry_Goods->value("zw").toString(), QString("德国"));
    QCOMPARE(f.data->db().value("SELECT Name FROM Dict_Country WHERE jm = 'DE'").toString(),
             QString("Germany"));
    QCOMPARE(list.statusText(), QString("当前共有 6 条国家记录"));
}

// An edit editor opened on row 1 shows that row's fields in field order and can move through the
// set with the navigation buttons.
void TestDictionaryScreens::editorEditMode()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    const DictionaryKind &k = kindOf(DictionaryKind::Employees);
    QVERIFY(f.data->Qry_yg->open(k.openStatement()));
    f.data->Qry_yg->setCurrentRow(1);
    DictionaryEditor editor(*f.data, k, DictionaryEditor::Mode::Edit);
    QCOMPARE(editor.objectName(), QString("TFrm_Addyg"));
    QCOMPARE(editor.windowTitle(), QString("编辑员工"));
    QCOMPARE(button(&editor, "Btn_OK")->text(), QString("保存(&S)"));
    QCOMPARE(editor.texts(), (QStringList{"李四", "010-3333", "010-4444", "li@example.com"}));
    QVERIFY(button(&editor, "Btn_First")->isEnabled());
    // At the last row `Btn_Next` is disabled; `Btn_Prior` moves back to the edited row before the
    // save.
    QTest::mouseClick(button(&editor, "Btn_Last"), Qt::LeftButton);
    QCOMPARE(box(&editor, "Edit_GoodsCode")->text(), QString("王五"));
    QVERIFY(!button(&editor, "Btn_Next")->isEnabled());
    QTest::mouseClick(button(&editor, "Btn_Prior"), Qt::LeftButton);
    QCOMPARE(box(&editor, "Edit_GoodsCode")->text(), QString("李四"));
    // `Edit_yj` is the e-mail box; it is stored in the `Units` column, and the row count stays at
    // 3 because edit does not insert.
    box(&editor, "Edit_yj")->setText("li@k7.cn");
    QTest::mouseClick(button(&editor, "Btn_OK"), Qt::LeftButton);
    QCOMPARE(editor.result(), int(QDialog::Accepted));
    QCOMPARE(f.data->db().value("SELECT Units FROM t_yg WHERE goodscode = ?", {"李四"}).toString(),
             QString("li@k7.cn"));
    QCOMPARE(f.data->db().value("SELECT COUNT(*) FROM t_yg").toInt(), 3);
}

// Edit mode on an empty bank list shows four blank boxes, and saving inserts the first row instead
// of failing.
void TestDictionaryScreens::editorEditWithEmptyListAdds()
{
    K7_DICTIONARY_FIXTURE(f);
    K7_VERIFY_SQL(f.data->db(), exec("DELETE FROM Dict_yh"));
    const DictionaryKind &k = kindOf(DictionaryKind::Banks);
    QVERIFY(f.data->Qry_yh->open(k.openStatement()));
    DictionaryEditor editor(*f.data, k, DictionaryEditor::Mode::Edit);
    QCOMPARE(editor.texts(), (QStringList{"", "", "", ""}));
    box(&editor, "Edit_kaihu")->setText("EUR");
    QVERIFY(editor.save());
    QCOMPARE(f.data->db().value("SELECT bz FROM Dict_yh").toString(), QString("EUR"));
    QCOMPARE(f.data->Qry_yh->rowCount(), 1);
}

void TestDictionaryScreens::editorBoxesBoundedByColumnWidth()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    const DictionaryKind &k = kindOf(DictionaryKind::Countries);
    QVERIFY(f.data->Qry_Goods->open(k.openStatement()));
    DictionaryEditor editor(*f.data, k, DictionaryEditor::Mode::Add);
    // jm is 20 characters wide; a longer code would fail the save on PostgreSQL.
    typeText(box(&editor, "Edit_GoodsCode"), QString(30, QChar(u'码')));
    // The save succeeds without any message, and the newest row, the highest `ID`, holds just the
    // first 20 of the 30 typed characters.
    QVERIFY(editor.save());
    QCOMPARE(seams.shown.size(), 0);
    QCOMPARE(f.data->db().value("SELECT jm FROM Dict_Country ORDER BY ID DESC").toString(),
             QString(20, QChar(u'码')));
}

// With `zw` renamed the insert fails, so the editor reports one error starting with "保存失败：", stays
// open with the typed texts (the empty name box included), and the set keeps its 5 rows.
void TestDictionaryScreens::failedSaveKeepsTheEditorOpen()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    const DictionaryKind &k = kindOf(DictionaryKind::Countries);
    QVERIFY(f.data->Qry_Goods->open(k.openStatement()));
    K7_VERIFY_SQL(f.data->db(), exec("ALTER TABLE Dict_Country RENAME COLUMN zw TO zw_gone"));
    DictionaryEditor editor(*f.data, k, DictionaryEditor::Mode::Add);
    // Shown so that `isVisible` can tell whether the failed save closed the editor.
    editor.show();
    box(&editor, "Edit_GoodsCode")->setText("DE");
    box(&editor, "Edit_GoodsUnit")->setText("德国");
    QTest::mouseClick(button(&editor, "Btn_OK"), Qt::LeftButton);
    QCOMPARE(seams.shown.size(), 1);
    QVERIFY(seams.lastText().startsWith("保存失败："));
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.texts(), (QStringList{"DE", "", "德国"}));
    QCOMPARE(f.data->Qry_Goods->rowCount(), 5);
}

void TestDictionaryScreens::contextMenuActsOnTheBankList()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    DictionaryList list(*f.data, kindOf(DictionaryKind::Banks));
    // The grid's context menu carries add, edit and delete in that order, and each entry acts on
    // the bank list.
    auto *menu = list.grid()->findChild<QMenu *>("PopupMenu1");
    QVERIFY(menu);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->text();
    QCOMPARE(captions, (QStringList{"新增&A", "编辑&E", "删除&D"}));
    // No answer is queued, yet the bank count drops from 2 to 1, so the delete goes ahead after
    // the question.
    menu->actions().at(2)->trigger();
    QCOMPARE(seams.lastText(), QString("您确定要删除这条银行记录吗？"));
    QCOMPARE(f.data->db().value("SELECT COUNT(*) FROM Dict_yh").toInt(), 1);
    bool seen = false;
    whenModal("TFrm_Addyh", [&](QWidget *dlg) {
        seen = true;
        QCOMPARE(dlg->windowTitle(), QString("编辑银行"));
        QCOMPARE(box(dlg, "Edit_GoodsCode")->text(), QString("工商银行"));
        dlg->close();
    });
    // Edit opens the bank editor on the now-current row; closing it ends the modal call.
    menu->actions().at(1)->trigger();
    QVERIFY(seen);
}

void TestDictionaryScreens::pickHandsBackTheRow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("employee") << int(DictionaryKind::Employees)
                              << QStringList{"李四", "010-3333", "010-4444", "li@example.com"};
    QTest::newRow("bank") << int(DictionaryKind::Banks)
                          << QStringList{"工商银行", "6222-0002", "澜舟物流", "RMB"};
}

// `pickEmployee` and `pickBank` open the list modally by the kind's list name and return the row
// chosen with the select button, or an empty optional.
void TestDictionaryScreens::pickHandsBackTheRow()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expected);
    K7_DICTIONARY_FIXTURE(f);
    // Rights are granted because picking a bank needs right 15.
    grantAll(*f.data);
    const DictionaryKind &k = kindOf(kind);
    whenModal(k.listName, [&](QWidget *dlg) {
        k.set(*f.data)->setCurrentRow(1);
        QPushButton *select = button(dlg, "Btn_Select");
        QVERIFY(select->isVisible());
        QTest::mouseClick(select, Qt::LeftButton);
    });
    QStringList got;
    if (kind == DictionaryKind::Employees) {
        const std::optional<EmployeeChoice> c = pickEmployee(*f.data, nullptr);
        QVERIFY(c);
        got = QStringList{c->name, c->tel, c->fax, c->email};
    } else {
        const std::optional<BankChoice> c = pickBank(*f.data, nullptr);
        QVERIFY(c);
        got = QStringList{c->bank, c->account, c->holder, c->currency};
    }
    QCOMPARE(got, expected);
}

// Picking from an empty employee list fails with one message, keeps the list open, and leaves
// `picked` empty, so the caller's boxes are not overwritten.
void TestDictionaryScreens::pickOnEmptyListKeepsTheOpenersBoxes()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    K7_VERIFY_SQL(f.data->db(), exec("DELETE FROM t_yg"));
    DictionaryList list(*f.data, kindOf(DictionaryKind::Employees));
    list.setPicking(true);
    list.show();
    QVERIFY(!list.pick());
    QCOMPARE(seams.texts(), QStringList{"没有可选择的员工记录。"});
    QVERIFY(list.isVisible());
    QCOMPARE(list.picked(), QStringList());
}

void TestDictionaryScreens::doubleClickPicksWhilePicking_data()
{
    QTest::addColumn<bool>("picking");
    // The list first: its editor ends its whenModal; the picker's looks on for a second.
    QTest::newRow("list") << false;
    QTest::newRow("picker") << true;
}

// A double-click on the first row opens the editor in list mode, where the lambda closes it with
// `Bit_Exit`; in picking mode it picks the row and closes the list instead.
void TestDictionaryScreens::doubleClickPicksWhilePicking()
{
    QFETCH(bool, picking);
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    grantAll(*f.data);
    DictionaryList list(*f.data, kindOf(DictionaryKind::Employees));
    list.setPicking(picking);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    auto *grid = list.findChild<DataGrid *>("DBGridEh1");
    QVERIFY(grid->model()->rowCount() > 0);
    // Outlives the test when no editor comes: whenModal keeps looking for a second.
    auto editorOpened = std::make_shared<bool>(false);
    whenModal("TFrm_Addyg", [editorOpened](QWidget *dlg) {
        *editorOpened = true;
        QTest::mouseClick(button(dlg, "Bit_Exit"), Qt::LeftButton);
    });
    const QPoint at =
        grid->visualRect(grid->model()->index(0, grid->shownColumns().value(0))).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(*editorOpened, !picking);
    QCOMPARE(list.picked().isEmpty(), !picking);
    QCOMPARE(list.isVisible(), !picking);
}

// Every right except 15 is granted: the select button is shown but disabled, and a direct `pick()`
// is refused as well, keeping the list open.
void TestDictionaryScreens::bankPickNeedsRight15()
{
    K7_DICTIONARY_FIXTURE(f);
    for (int i = 1; i <= 100; ++i)
        f.data->op().setRight(i, i != 15);
    DictionaryList list(*f.data, kindOf(DictionaryKind::Banks));
    list.setPicking(true);
    list.show();
    QVERIFY(button(&list, "Btn_Select")->isVisible());
    QVERIFY(!button(&list, "Btn_Select")->isEnabled());
    QVERIFY(!list.pick());
    QVERIFY(list.isVisible());
    QCOMPARE(list.picked(), QStringList());
}

// The menu commands must work while `Qry_Goods` is closed: edit and delete act on the first
// country (`CN`), and add inserts a new one.
void TestDictionaryScreens::menuCommandsBeforeTheListWasOpened()
{
    K7_DICTIONARY_FIXTURE(f);
    FakeSeams seams;
    QVERIFY(!f.data->Qry_Goods->isOpen());
    whenModal("TFrm_AddGoods", [&](QWidget *dlg) {
        QCOMPARE(dlg->windowTitle(), QString("编辑国家"));
        QCOMPARE(box(dlg, "Edit_GoodsName")->text(), QString("China"));
        box(dlg, "Edit_GoodsName")->setText("P.R. China");
        QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
    });
    editCountry(*f.data, nullptr);
    QCOMPARE(f.data->db().value("SELECT Name FROM Dict_Country WHERE jm = 'CN'").toString(),
             QString("P.R. China"));

    // Closing the set again before each command checks each command on its own, not one that
    // reuses a set an earlier command left open.
    f.data->Qry_Goods->close();
    whenModal("TFrm_AddGoods", [&](QWidget *dlg) {
        box(dlg, "Edit_GoodsCode")->setText("JP");
        QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
    });
    addCountry(*f.data, nullptr);
    QCOMPARE(f.data->db().value("SELECT COUNT(*) FROM Dict_Country WHERE jm = 'JP'").toInt(), 1);

    f.data->Qry_Goods->close();
    deleteCountry(*f.data, nullptr);
    // No answer is queued, yet the `CN` row is deleted after the one question.
    QCOMPARE(seams.texts(), QStringList{"您确定要删除这条国家记录吗？"});
    QCOMPARE(f.data->db().value("SELECT COUNT(*) FROM Dict_Country WHERE jm = 'CN'").toInt(), 0);
}

QTEST_MAIN(TestDictionaryScreens)
#include "tst_dictionaryscreens.moc"
