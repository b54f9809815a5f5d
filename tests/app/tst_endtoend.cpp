/*
 * Drives one whole working session through the main window: the login dialog, the AddCust,
 * AddContact and AddBill commands with their dialogs, printing from the bill page and through N21,
 * and the M_jy statistics window. whenModal handlers fill in and confirm each dialog as it opens.
 * Reports are installed into a temporary folder, and the runner's preview hook collects the
 * printed page texts into a list instead of showing a preview. The clock is fixed for the test and
 * reset afterwards.
 */
#include "app/customercommands.h"
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/printcommands.h"
#include "app/startup.h"
#include "customers/workspace.h"
#include "model/clock.h"
#include "model/recordset.h"
#include "printing/previewwindow.h"
#include "printing/reportlibrary.h"
#include "printing/reportrunner.h"
#include "statistics/statisticswindow.h"
#include "support/boxes.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "support/testdatamodule.h"
#include "widgets/commands.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// Clicks the named push button, failing with the button's name when it is not found; the failure
// returns from this helper only.
void click(QWidget *dlg, const char *button)
{
    auto *b = dlg->findChild<QPushButton *>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types each text into the named box through Boxes::type, failing with the box's name when typing
// is refused.
void fill(QWidget *dlg, const QList<QPair<const char *, const char *>> &boxes)
{
    for (const auto &[name, text] : boxes)
        QVERIFY2(Boxes::type(*dlg, QLatin1String(name), QString::fromUtf8(text)), name);
}

// Returns the single value of a query as an integer.
int count(Database &db, const char *sql)
{
    return db.value(QLatin1String(sql)).toInt();
}

} // namespace

// An operator's first morning: log in, add a customer, his recipient and a freight bill with a
// cargo line, then find the bill in the transaction statistics. Everything goes through the
// commands and the screens as a person would use them.
class TestEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 1, 5), QTime(9, 0))); }
    void cleanup() { Clock::reset(); }
    void firstMorning();
};

void TestEndToEnd::firstMorning()
{
    K7_DATA_MODULE(TestDataModule, f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    Database &db = data.db();
    TFrm_Main main(data);
    Startup::installCommands(main);
    QTemporaryDir reportsDir;
    ReportLibrary reports(reportsDir.path());
    // All seven reports are installed into the empty folder, and every one loads without error.
    QCOMPARE(reports.installMissing().size(), 7);
    QVERIFY(reports.loadAll().isEmpty());
    ReportRunner runner(data, reports);
    QStringList printed;
    // Instead of a preview window, every page's texts are added to printed, which the checks below
    // search.
    runner.setShowPreview([&printed](TFrm_Preview &preview) {
        for (int page = 0; page < preview.pageCount(); ++page)
            printed += preview.document().texts(page);
    });
    ReportPrinter::install(&runner);
    // The destructor removes the runner from ReportPrinter at the end of the scope, even when a
    // check returns early; being declared after the runner, it is destroyed before it.
    struct Uninstall
    {
        ~Uninstall() { ReportPrinter::install(nullptr); }
    } uninstall;
    installPrintCommands(main, reports, runner);

    TFrm_Login login(data);
    login.prepare();
    auto *user = login.findChild<QComboBox *>("Combo_User");
    user->setCurrentIndex(user->findText("Admin"));
    Boxes::type(login, "Edit_Pass", QString());
    click(&login, "Btn_ok");
    QVERIFY(login.succeeded());
    QCOMPARE(data.op().name(), QStringLiteral("Admin"));
    main.show();
    auto *workspace = customerWorkspace(main);
    QVERIFY(workspace);
    Commands &c = main.commands();

    whenModal("Frm_AddCust", [](QWidget *dlg) {
        // The automatic code box is unticked if it is ticked, so the typed code KH0001 is used.
        auto *autoCode = dlg->findChild<QWidget *>("cb_Auto");
        if (autoCode && autoCode->property("checked").toBool())
            QTest::mouseClick(autoCode, Qt::LeftButton);
        fill(dlg, {{"Edit_Code", "KH0001"},
                   {"Edit_CustName", "宏达'国际 100%贸易"},
                   {"Edit_tel", "021-5555"}});
        // OK saves the customer, and Cancel then closes the dialog, which stays open after saving.
        click(dlg, "Btn_OK");
        click(dlg, "Btn_Cancel");
    });
    c.action("AddCust")->trigger();
    QCOMPARE(count(db, "SELECT COUNT(*) FROM Custom WHERE CustCode = 'KH0001'"), 1);
    RecordSet *list = data.Qry_Cust;
    QVERIFY(list->setCurrentRow(list->locate("CustCode", "KH0001")));

    whenModal("Frm_AddContact", [](QWidget *dlg) {
        fill(dlg, {{"Edit_Name", "王五"}, {"Edit_Tel", "010-1"}, {"Edit_Address", "北京"}});
        click(dlg, "Btn_OK");
    });
    // Clearing the status bar first means the "已保存" check sees only the message from this save.
    main.statusBar()->clearMessage();
    c.action("AddContact")->trigger();
    QCOMPARE(workspace->grid("Grid_Contact")->model()->rowCount(), 1);
    QCOMPARE(main.statusBar()->currentMessage(), QStringLiteral("已保存"));
    // Leaving without saving says nothing.
    main.statusBar()->clearMessage();
    whenModal("Frm_AddContact", [](QWidget *dlg) { click(dlg, "Btn_Exit"); });
    c.action("AddContact")->trigger();
    QCOMPARE(main.statusBar()->currentMessage(), QString());

    whenModal("Frm_AddBill", [&data](QWidget *dlg) {
        // The recipient comes from the picker, as it would by a click on "选择".
        whenModal("Frm_Selectsjr", [](QWidget *picker) { click(picker, "Btn_Select"); });
        click(dlg, "SpeedButton4");
        QCOMPARE(Boxes::text(*dlg, "Edit_oldbill"), QStringLiteral("王五"));
        fill(dlg, {{"Combo_shifa", "中国"},
                   {"Combo_md", "日本"},
                   {"Combo_ck", "一号仓"},
                   {"Combo_jc", "送货"},
                   {"Combo_yunshu", "海运"},
                   {"Combo_fukuan", "发货人"},
                   {"Combo_fs", "现结"},
                   {"Combo_bz", "人民币"}});
        click(dlg, "SpeedButton1");
        // The line values are written into the current row of the bill detail set, after
        // SpeedButton1 has been clicked.
        RecordSet *lines = data.Qry_billDetail;
        for (const auto &[field, value] :
             QList<QPair<const char *, QVariant>>{{"chang", 120},
                                                  {"kuan", 80},
                                                  {"gao", 100},
                                                  {"Number", 3},
                                                  {"SalePrice", 150},
                                                  {"jifei", QStringLiteral("体积")}})
            lines->setValue(QLatin1String(field), value);
        click(dlg, "Btn_ok");
    });
    c.action("AddBill")->trigger();
    const QString code = QStringLiteral("KH00012024010501");
    // 1.2 × 0.8 × 1.0 m × 3 = 2.88 m³ at 150 = 432.
    QCOMPARE(db.value("SELECT ys FROM T_sale WHERE BillCode = ?", {code}).toDouble(), 432.0);
    QCOMPARE(db.value("SELECT oldbill FROM T_sale WHERE BillCode = ?", {code}).toString(),
             QStringLiteral("王五"));
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_SaleDetail WHERE BillCode = ?", {code}).toInt(), 1);
    QCOMPARE(workspace->grid("Grid_Sale")->model()->rowCount(), 1);

    // The statement of the bill, from the workspace's bill page, with its total in words.
    QWidget *billPage = workspace->grid("Grid_Sale")->parentWidget();
    // Btn_Print_0 is the first print button on the bill page.
    QTest::mouseClick(billPage->findChild<QToolButton *>("Btn_Print_0"), Qt::LeftButton);
    QVERIFY2(printed.contains(code), qPrintable(printed.join('|')));
    // The statement carries the total of 432 written out in words.
    QVERIFY(printed.contains(QStringLiteral("肆佰叁拾贰元零角零分")));
    printed.clear();
    c.action("N21")->trigger();
    QVERIFY(printed.contains(QStringLiteral("宏达'国际 100%贸易")));

    c.action("M_jy")->trigger();
    auto *stats = main.findChild<StatisticsWindow *>("TFrm_A_jy");
    QVERIFY(stats);
    // Searching on the fragment with the quote and the percent sign finds exactly the bill, so
    // both characters are matched as typed.
    Boxes::type(*stats, "Edit_fax", QStringLiteral("'国际 100%"));
    QVERIFY(stats->search());
    QCOMPARE(stats->rows()->rowCount(), 1);
    QCOMPARE(stats->rows()->value("BillCode").toString(), code);
    QVERIFY(seams.shown.isEmpty());
}

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
