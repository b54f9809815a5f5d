/*
 * Exercises the customer workspace inside the main window against a CustomerFixture database. It
 * covers which customers an operator sees and how the category tree and both searches narrow that
 * list. It also covers how detail pages follow the current customer, and how commands, shortcuts,
 * menus and page buttons follow rights. Each case logs in through the fixture first, then open()
 * builds a TFrm_Main, installs the customer commands, applies rights and opens the "customers"
 * child window, in that order. Results are read from the fixture's Qry_Cust record set through
 * listed(), and FakeSeams captures message boxes and opened URLs so cases can require that none
 * were shown.
 */
#include "app/customercommands.h"
#include "app/mainwindow.h"
#include "customers/workspace.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "widgets/commands.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Private slots are the cases; Screen and the two static helpers are the setup they share.
class TestWorkspace : public QObject
{
    Q_OBJECT
private slots:
    void openingFollowsRights_data();
    void openingFollowsRights();
    void detailPagesFollowTheCurrentCustomer();
    void treeFiltersBySubtree();
    void quickSearch_data();
    void quickSearch();
    void failedSearchGivesTheButtonBack();
    void enterSearchesOnlyWithRight5();
    void commandsWithWorkspaceClosed();
    void mailAndHomePageGoThroughTheShell();
    void mailSubjectAndHomePageKeepTheirText_data();
    void mailSubjectAndHomePageKeepTheirText();
    void toolBarReloadUsesRight45();
    void advancedSearchForgetsTheQuickFilter();
    void reloginOpensTheWorkspaceAgain();
    void f5RefreshesInTheGridAndRemindsElsewhere();
    void pageButtonsFollowRights_data();
    void pageButtonsFollowRights();
    void noTwoActionsShareAShortcut();
    void detailMenusInTheirOrder_data();
    void detailMenusInTheirOrder();

private:
    // Holds the main window for one case; workspace is a raw pointer obtained from main's
    // ShowChildWindow, so it is only used while main exists.
    struct Screen
    {
        std::unique_ptr<TFrm_Main> main;
        TFrm_Custom *workspace = nullptr;
    };
    static Screen open(CustomerFixture &f);
    static QStringList listed(TFrm_Data &data);
};

// Order matters: commands are installed and rights applied before the workspace opens, so opening
// sees both. qobject_cast yields null if the child window is not a TFrm_Custom, which callers
// check with QVERIFY.
TestWorkspace::Screen TestWorkspace::open(CustomerFixture &f)
{
    Screen s;
    s.main = std::make_unique<TFrm_Main>(*f.data);
    installCustomerCommands(*s.main);
    s.main->ApplyRights();
    s.workspace = qobject_cast<TFrm_Custom *>(s.main->ShowChildWindow("customers"));
    return s;
}

// Reads the CustCode column of the current customer list and sorts it, so comparisons do not
// depend on the grid's row order.
QStringList TestWorkspace::listed(TFrm_Data &data)
{
    QStringList out;
    for (const QVariant &v : data.Qry_Cust->columnValues("CustCode"))
        out << v.toString();
    out.sort();
    return out;
}

// Right 41 lists all four fixture customers and right 5 enables the search button. With no rights
// only C01 and C02 are listed, and the count text in status panel 1 follows the list: 4 or 2.
void TestWorkspace::openingFollowsRights_data()
{
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<QStringList>("customers");
    QTest::addColumn<bool>("searchButton");
    QTest::addColumn<QString>("count");
    QTest::newRow("right 41") << QList<int>{5, 41} << QStringList{"C01", "C02", "C03", "C04"}
                              << true << "当前共有 4 条客户记录";
    QTest::newRow("own only") << QList<int>{} << QStringList{"C01", "C02"} << false
                              << "当前共有 2 条客户记录";
}

void TestWorkspace::openingFollowsRights()
{
    QFETCH(QList<int>, rights);
    QFETCH(QStringList, customers);
    QFETCH(bool, searchButton);
    QFETCH(QString, count);
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("张三", 1, rights);
    Screen s = open(f);
    QVERIFY(s.workspace);
    QCOMPARE(listed(*f.data), customers);
    QCOMPARE(s.workspace->findChild<QPushButton *>("Btn_S_Cust")->isEnabled(), searchButton);
    QCOMPARE(s.main->statusPanel(1)->text(), count);
    QVERIFY(!s.workspace->customerGrid()->isColumnHidden(f.data->Qry_Cust->fieldIndex("Company")));
    QCOMPARE(s.main->ShowChildWindow("customers"), s.workspace); // one workspace at a time
    // Closing the children must also clear the count in panel 1.
    s.main->closeChildren();
    QCOMPARE(s.main->statusPanel(1)->text(), QString());
    QVERIFY(seams.shown.isEmpty());
}

// Contacts reload when the current customer changes: after every contact is given to the logged-in
// operator, C01 shows one and C03 none. Choosing page 2 or 3 fills Qry_Daily or Qry_BILL for C01,
// and the current bill's lines arrive with it.
void TestWorkspace::detailPagesFollowTheCurrentCustomer()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("张三", 1, {41});
    Database &db = f.data->db();
    // Another operator's quotation of C01 shows once its page is chosen.
    db.exec("INSERT INTO T_bj (CustCode, billcode, F_User) VALUES ('C01', 'Q9', '李四')");
    db.exec("UPDATE Contact SET F_User = '张三'");
    Screen s = open(f);
    RecordSet *list = f.data->Qry_Cust;
    list->setCurrentRow(list->locate("CustCode", "C01"));
    QCOMPARE(f.data->Qry_Contact->rowCount(), 1);
    list->setCurrentRow(list->locate("CustCode", "C03"));
    QCOMPARE(f.data->Qry_Contact->rowCount(), 0);
    list->setCurrentRow(list->locate("CustCode", "C01"));
    s.workspace->findChild<QTabWidget *>("Page_Contact")->setCurrentIndex(2);
    QCOMPARE(f.data->Qry_Daily->rowCount(), 2);
    s.workspace->findChild<QTabWidget *>("Page_Contact")->setCurrentIndex(3);
    QCOMPARE(f.data->Qry_BILL->rowCount(), 1);
    QCOMPARE(f.data->Qry_billDetail->rowCount(), 1); // cargo lines of the current bill at hand
}

// Category codes nest by prefix: 0102 and 010201 sit under 01, which hangs from the root.
// Filtering by node 0102 lists only C01 and C02, and filtering by the root restores all four along
// with the count in panel 1.
void TestWorkspace::treeFiltersBySubtree()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("张三", 1, {12, 41});
    Database &db = f.data->db();
    for (const char *code : {"01", "0102", "010201", "0103", "02"})
        db.exec("INSERT INTO Dict_Cust_Category (Code, Name, username) VALUES (?, ?, '张三')",
                {code, QString("类") + code});
    Screen s = open(f);
    QTreeWidget *tree = s.workspace->tree();
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QVERIFY(root);
    QTreeWidgetItem *node0102 = root->child(0)->child(0);
    QVERIFY(node0102->text(0).startsWith("0102"));
    s.workspace->filterByNode(node0102);
    QCOMPARE(listed(*f.data), QStringList({"C01", "C02"}));
    s.workspace->filterByNode(root);
    QCOMPARE(listed(*f.data).size(), 4);
    QCOMPARE(s.main->statusPanel(1)->text(), QString("当前共有 4 条客户记录"));
}

// Each row picks a search field by its combo text and gives a key. 'bj' finds C01 by pinyin, and
// '%_O'' must match literally, so SQL wildcards and the quote are escaped. An empty key on the
// city field yields C01 to C03, not all four.
void TestWorkspace::quickSearch_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("pinyin") << "客户名称"
                            << "bj" << QStringList{"C01"};
    QTest::newRow("literal wildcard") << "客户名称"
                                      << "%_O'" << QStringList{"C02"};
    QTest::newRow("city empty key") << "城市"
                                    << "" << QStringList{"C01", "C02", "C03"};
}

void TestWorkspace::quickSearch()
{
    QFETCH(QString, field);
    QFETCH(QString, key);
    QFETCH(QStringList, expected);
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {5, 41});
    Screen s = open(f);
    auto *combo = s.workspace->findChild<QComboBox *>("Combo_Type");
    // The popup is opened and closed first, so any work tied to showing the list has run before
    // findText looks up the field.
    combo->showPopup();
    combo->hidePopup();
    combo->setCurrentIndex(combo->findText(field));
    QVERIFY(combo->currentIndex() >= 0);
    auto *edit = s.workspace->findChild<QLineEdit *>("Edit_Key");
    edit->setText(key);
    // Return in the key field runs the quick search; no message box may appear.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(listed(*f.data), expected);
    QVERIFY(seams.shown.isEmpty());
}

// Renaming Custom makes the search query fail. Exactly one error message is expected, and the
// button must be enabled again with no override cursor left, so the failure path has to undo what
// the search set up.
void TestWorkspace::failedSearchGivesTheButtonBack()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {5, 41});
    Screen s = open(f);
    auto *button = s.workspace->findChild<QPushButton *>("Btn_S_Cust");
    K7_VERIFY_SQL(f.data->db(), exec("ALTER TABLE Custom RENAME TO custom_gone"));
    button->click();
    QCOMPARE(seams.shown.size(), 1);
    QVERIFY(seams.lastText().startsWith("读取客户资料失败"));
    QVERIFY(button->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

// Without right 5 the search button is disabled and Return in the key field does not filter: all
// four customers stay listed despite a key that would narrow them.
void TestWorkspace::enterSearchesOnlyWithRight5()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {41});
    Screen s = open(f);
    QVERIFY(!s.workspace->findChild<QPushButton *>("Btn_S_Cust")->isEnabled());
    auto *edit = s.workspace->findChild<QLineEdit *>("Edit_Key");
    edit->setText("厦门");
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(listed(*f.data).size(), 4);
}

// DelCust works on Qry_Cust's current row even with the workspace closed: C03 leaves the table and
// the list drops from four rows to three.
void TestWorkspace::commandsWithWorkspaceClosed()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {2, 3, 4, 41});
    Screen s = open(f);
    RecordSet *list = f.data->Qry_Cust;
    list->setCurrentRow(list->locate("CustCode", "C03"));
    s.main->closeChildren();
    QVERIFY(!customerWorkspace(*s.main));
    s.main->commands().action("DelCust")->trigger();
    QCOMPARE(f.data->db().value("SELECT count(*) FROM Custom WHERE CustCode = 'C03'").toInt(), 0);
    QCOMPARE(list->rowCount(), 3);
    // An empty list: the commands do nothing.
    list->close();
    seams.clear();
    s.main->commands().action("DelCust")->trigger();
    s.main->commands().action("EditCust")->trigger();
    QVERIFY(seams.shown.isEmpty());
}

void TestWorkspace::mailAndHomePageGoThroughTheShell()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {41});
    f.data->db().exec("UPDATE Custom SET url = 'www.hx.cn' WHERE CustCode = 'C01'");
    Screen s = open(f);
    RecordSet *list = f.data->Qry_Cust;
    list->setCurrentRow(list->locate("CustCode", "C01"));
    s.workspace->mailCustomer();
    s.workspace->openHomePage();
    QCOMPARE(seams.opened.size(), 2);
    QCOMPARE(seams.opened[0].scheme(), QString("mailto"));
    QCOMPARE(seams.opened[0].path(), QString("a@x.com"));
    QCOMPARE(QUrlQuery(seams.opened[0]).queryItemValue("subject", QUrl::FullyDecoded),
             QString("北京华信国际贸易有限公司你好"));
    QCOMPARE(seams.opened[1].toString(), QString("http://www.hx.cn"));
    QVERIFY(seams.shown.isEmpty());
    // No mail program, no browser: the operator is told, naming what could not be opened.
    seams.openSucceeds = false;
    s.workspace->mailCustomer();
    QVERIFY2(seams.lastText().startsWith("无法启动邮件程序：mailto:a@x.com"),
             qPrintable(seams.lastText()));
    s.workspace->openHomePage();
    QVERIFY2(seams.lastText().startsWith("无法启动浏览器：http://www.hx.cn"),
             qPrintable(seams.lastText()));
    QCOMPARE(seams.shown.size(), 2);
}

void TestWorkspace::mailSubjectAndHomePageKeepTheirText_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("opened");
    QTest::newRow("ampersand") << "A&B贸易"
                               << "www.ab.cn"
                               << "http://www.ab.cn";
    QTest::newRow("equals, hash, plus") << "C=D #1 +E"
                                        << "http://cd.cn"
                                        << "http://cd.cn";
    QTest::newRow("https with a query") << "F?G"
                                        << "https://fg.cn/a?b=1"
                                        << "https://fg.cn/a?b=1";
}

void TestWorkspace::mailSubjectAndHomePageKeepTheirText()
{
    QFETCH(QString, company);
    QFETCH(QString, url);
    QFETCH(QString, opened);
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {41});
    QVERIFY(f.data->db().exec("UPDATE Custom SET Company = ?, url = ? WHERE CustCode = 'C01'",
                              {company, url}));
    Screen s = open(f);
    RecordSet *list = f.data->Qry_Cust;
    list->setCurrentRow(list->locate("CustCode", "C01"));
    s.workspace->mailCustomer();
    s.workspace->openHomePage();
    QCOMPARE(seams.opened.size(), 2);
    QCOMPARE(seams.opened[0].path(), QString("a@x.com"));
    const QUrlQuery query(seams.opened[0]);
    // Exactly one query item: an unescaped & or = in the company name would split the subject into
    // more items.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 1);
    QCOMPARE(query.queryItemValue("subject", QUrl::FullyDecoded), company + "你好");
    QCOMPARE(seams.opened[1].toString(), opened);
}

// Opening without right 41 lists only the operator's own two customers. The TB_Nav command, under
// right 45, reloads all four and updates the count.
void TestWorkspace::toolBarReloadUsesRight45()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("张三", 1, {45});
    Screen s = open(f);
    QCOMPARE(listed(*f.data).size(), 2); // opening: right 41 missing
    s.main->commands().action("TB_Nav")->trigger();
    QCOMPARE(listed(*f.data).size(), 4);
    QCOMPARE(s.main->statusPanel(1)->text(), QString("当前共有 4 条客户记录"));
}

// A quick search first leaves C02 and C04 with a tree item current. The advanced search by name
// then yields C03 alone, clears the key field, drops the tree selection and sets the count to 1,
// so the two filters never combine.
void TestWorkspace::advancedSearchForgetsTheQuickFilter()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {5, 8, 41, 45});
    Screen s = open(f);
    auto *key = s.workspace->findChild<QLineEdit *>("Edit_Key");
    key->setText("上海");
    QVERIFY(s.workspace->quickSearch());
    QCOMPARE(listed(*f.data), QStringList({"C02", "C04"}));
    QVERIFY(s.workspace->tree()->currentItem());
    // whenModal queues the dialog actions for when the named modal dialog appears; it has to be
    // set before the command that opens the dialog runs.
    whenModal("TFrm_S_Cust", [](QWidget *dlg) {
        dlg->findChild<QLineEdit *>("Edit_custname")->setText("厦门");
        dlg->findChild<QComboBox *>("Combo_User")->setEditText("");
        dlg->findChild<QPushButton *>("Btn_Search")->click();
    });
    s.main->commands().action("SearchCust")->trigger();
    QCOMPARE(listed(*f.data), QStringList({"C03"}));
    QCOMPARE(key->text(), QString());
    QCOMPARE(s.workspace->tree()->currentItem(), nullptr);
    QCOMPARE(s.main->statusPanel(1)->text(), QString("当前共有 1 条客户记录"));
}

// relogin runs the login dialog. Choosing Admin must switch the operator, reopen the workspace
// registered as "customers", and reload the list for the new rights: from two customers to four.
void TestWorkspace::reloginOpensTheWorkspaceAgain()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("张三", 1, {});
    Screen s = open(f);
    QCOMPARE(listed(*f.data).size(), 2);
    whenModal("TFrm_Login", [](QWidget *dlg) {
        auto *combo = dlg->findChild<QComboBox *>("Combo_User");
        combo->setCurrentIndex(combo->findText("Admin"));
        dlg->findChild<QPushButton *>("Btn_ok")->click();
    });
    s.main->relogin();
    QCOMPARE(f.data->op().name(), QString("Admin"));
    QVERIFY(customerWorkspace(*s.main));
    QCOMPARE(s.main->childWindow("customers"), customerWorkspace(*s.main));
    QCOMPARE(listed(*f.data).size(), 4); // the new operator's list
    QCOMPARE(s.main->statusPanel(1)->text(), QString("当前共有 4 条客户记录"));
}

// F5 has two meanings: in the customer grid it refreshes the list, everywhere else it opens
// the reminder list. Neither may swallow the other.
void TestWorkspace::f5RefreshesInTheGridAndRemindsElsewhere()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {5, 41});
    Screen s = open(f);
    int reminders = 0;
    // The reminder command is replaced by a counter, so a reminder shows up as a number instead of
    // a window.
    s.main->setHandler("N_Awoke", [&reminders] { ++reminders; });
    s.main->show();
    // Key shortcuts reach only an active window, so the case waits for activation before sending
    // F5.
    QVERIFY(QTest::qWaitForWindowActive(s.main.get()));
    DataGrid *grid = s.workspace->customerGrid();
    grid->setFocus();
    // A fifth customer inserted behind the list's back shows whether F5 in the grid really
    // reloads: 4 becomes 5, and the reminder count stays 0.
    K7_VERIFY_SQL(f.data->db(),
                  exec("INSERT INTO Custom (CustCode, Company) VALUES ('C05', '新')"));
    QTest::keyClick(grid, Qt::Key_F5);
    QCOMPARE(reminders, 0);
    QCOMPARE(listed(*f.data).size(), 5);
    auto *key = s.workspace->findChild<QLineEdit *>("Edit_Key");
    key->setFocus();
    // The key field lies outside the grid, so F5 there runs the reminder handler once.
    QTest::keyClick(key, Qt::Key_F5);
    QCOMPARE(reminders, 1);
    QVERIFY(seams.shown.isEmpty());
}

// Right 6 enables the export menu, right 31 the two statement print buttons and right 32 the label
// button; right 41 alone enables none of them.
void TestWorkspace::pageButtonsFollowRights_data()
{
    QTest::addColumn<QList<int>>("rights");
    QTest::addColumn<bool>("exportMenu");
    QTest::addColumn<bool>("statements");
    QTest::addColumn<bool>("labels");
    QTest::newRow("none") << QList<int>{41} << false << false << false;
    QTest::newRow("right 6") << QList<int>{6, 41} << true << false << false;
    QTest::newRow("right 31") << QList<int>{31, 41} << false << true << false;
    QTest::newRow("right 32") << QList<int>{32, 41} << false << false << true;
}

void TestWorkspace::pageButtonsFollowRights()
{
    QFETCH(QList<int>, rights);
    QFETCH(bool, exportMenu);
    QFETCH(bool, statements);
    QFETCH(bool, labels);
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("张三", 1, rights);
    Screen s = open(f);
    auto *menu = s.workspace->findChild<QMenu *>("N_Export");
    QVERIFY(menu);
    QCOMPARE(menu->isEnabled(), exportMenu);
    // Print buttons are searched under the bills grid's parent by their Btn_Print_ prefix; enabled
    // ones are compared by text after sorting.
    QWidget *bills = s.workspace->grid("Grid_Sale")->parentWidget();
    QStringList on;
    for (QToolButton *b : bills->findChildren<QToolButton *>())
        if (b->objectName().startsWith("Btn_Print_") && b->isEnabled())
            on << b->text();
    on.sort();
    QStringList expected;
    if (statements)
        expected << "对账单"
                 << "请款单";
    if (labels)
        expected << "货物标签";
    expected.sort();
    QCOMPARE(on, expected);
}

namespace {

// Where a shortcut of `a` is heard: the widgets it is attached to, widened by its context.
QList<QWidget *> shortcutScopes(QAction *a)
{
    QList<QWidget *> out;
    for (QObject *o : a->associatedObjects()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (!w || qobject_cast<QMenu *>(w)) // a popup menu's keys only show the key
            continue;
        // Widget and widget-with-children shortcuts are heard only in that widget and its
        // children; any other context is widened to the widget's whole top-level window.
        switch (a->shortcutContext()) {
        case Qt::WidgetShortcut:
        case Qt::WidgetWithChildrenShortcut:
            out << w;
            break;
        default:
            out << w->window();
        }
    }
    return out;
}

// Two scopes clash when they are the same widget or one contains the other. Example: a window-wide
// F5 overlaps any widget-scoped F5 inside that window.
bool overlaps(QWidget *a, QWidget *b)
{
    return a == b || a->isAncestorOf(b) || b->isAncestorOf(a);
}

} // namespace

// Gathers every action under the main window plus registered commands, groups them by key
// sequence, and fails for any pair sharing a key whose scopes overlap. F5 must be among the keys,
// because the grid refresh and the reminder share it and must stay in disjoint scopes.
void TestWorkspace::noTwoActionsShareAShortcut()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {41});
    Screen s = open(f);
    QList<QAction *> actions = s.main->findChildren<QAction *>();
    // Commands need not be children of main, so they are added here, skipping any already found.
    for (const QString &name : s.main->commands().names())
        if (!actions.contains(s.main->commands().action(name)))
            actions << s.main->commands().action(name);
    QHash<QKeySequence, QList<QAction *>> byKey;
    for (QAction *a : actions)
        for (const QKeySequence &k : a->shortcuts())
            byKey[k] << a;
    QVERIFY(byKey.contains(QKeySequence(Qt::Key_F5)));
    // Every pair in a group is checked once (j > i), scope against scope; the message names the
    // key and both actions' texts.
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
        const QList<QAction *> &list = it.value();
        for (int i = 0; i < list.size(); ++i)
            for (int j = i + 1; j < list.size(); ++j)
                for (QWidget *x : shortcutScopes(list[i]))
                    for (QWidget *y : shortcutScopes(list[j]))
                        QVERIFY2(!overlaps(x, y),
                                 qPrintable(QString("%1: %2 and %3")
                                                .arg(it.key().toString(), list[i]->text(),
                                                     list[j]->text())));
    }
}

// The commands, then 修改记录, then each page's own items.
void TestWorkspace::detailMenusInTheirOrder_data()
{
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("recipients") << "Grid_Contact"
                                << QStringList{"新增&A", "编辑&E", "删除&D",     "修改记录",
                                               "|",      "刷新",   "设置列显示", "保存列属性"};
    QTest::newRow("activities") << "Grid_Sch"
                                << QStringList{"新增&A", "编辑&E", "删除&D", "修改记录",
                                               "|",      "刷新",   "|",      "保存列属性"};
    QTest::newRow("quotations") << "DBGridEh1"
                                << QStringList{"新增&A", "编辑&E",     "删除&D",      "修改记录",
                                               "|",      "设置列显示", "保存列属性 ", "刷新"};
    QTest::newRow("bills") << "Grid_Sale"
                           << QStringList{"新增&A", "编辑&E",     "删除&D", "修改记录",
                                          "|",      "保存列属性", "|",      "刷新"};
}

// Takes the QMenu found under the named grid and lists its actions, writing separators as "|", so
// both order and grouping are compared against the row.
void TestWorkspace::detailMenusInTheirOrder()
{
    QFETCH(QString, grid);
    QFETCH(QStringList, items);
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("Admin", 0, {41});
    Screen s = open(f);
    auto *menu = s.workspace->grid(grid)->findChild<QMenu *>();
    QVERIFY(menu);
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << (a->isSeparator() ? QString("|") : a->text());
    QCOMPARE(texts, items);
}

QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
