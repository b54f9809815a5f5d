#include "commands.h"
#include "customercommands.h"
#include "customerfixture.h"
#include "datagrid.h"
#include "detaillink.h"
#include "fakeseams.h"
#include "mainwindow.h"
#include "recordset.h"
#include "workspace.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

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
    void commandsWithWorkspaceClosed();
    void mailAndHomePageGoThroughTheShell();
    void toolBarReloadUsesRight45();

private:
    struct Screen
    {
        std::unique_ptr<TFrm_Main> main;
        TFrm_Custom *workspace = nullptr;
    };
    static Screen open(CustomerFixture &f);
    static QStringList listed(TFrm_Data &data);
};

TestWorkspace::Screen TestWorkspace::open(CustomerFixture &f)
{
    Screen s;
    s.main = std::make_unique<TFrm_Main>(*f.data);
    installCustomerCommands(*s.main);
    s.main->ApplyRights();
    s.workspace = qobject_cast<TFrm_Custom *>(s.main->ShowChildWindow("customers"));
    return s;
}

QStringList TestWorkspace::listed(TFrm_Data &data)
{
    QStringList out;
    for (const QVariant &v : data.Qry_Cust->columnValues("CustCode"))
        out << v.toString();
    out.sort();
    return out;
}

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
    s.main->closeChildren();
    QCOMPARE(s.main->statusPanel(1)->text(), QString());
    QVERIFY(seams.shown.isEmpty());
}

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
    combo->showPopup();
    combo->hidePopup();
    combo->setCurrentIndex(combo->findText(field));
    QVERIFY(combo->currentIndex() >= 0);
    auto *edit = s.workspace->findChild<QLineEdit *>("Edit_Key");
    edit->setText(key);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(listed(*f.data), expected);
    QVERIFY(seams.shown.isEmpty());
}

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
}

void TestWorkspace::toolBarReloadUsesRight45()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("张三", 1, {45});
    Screen s = open(f);
    QCOMPARE(listed(*f.data).size(), 2); // opening: right 41 missing
    s.main->commands().action("TB_Nav")->trigger();
    QCOMPARE(listed(*f.data).size(), 4);
    QCOMPARE(s.main->statusPanel(1)->text(), QString("当前共有 2 条客户记录")); // not rewritten
}

QTEST_MAIN(TestWorkspace)
#include "tst_workspace.moc"
