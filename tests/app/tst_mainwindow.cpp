/*
 * Exercises the main frame TFrm_Main against a fixture data module and its database: which
 * commands each rights position turns on, how menu items mirror and run commands, how handlers are
 * registered and how thrown errors are reported, and how child windows, startup folders, relogin
 * and keyboard menus behave. Each test builds its own fixture with K7_FIXTURE, creates a FakeSeams
 * whose shown messages are read back afterwards, then constructs the frame on the fixture's data.
 * Operators are logged in through the data module's op() after the frame exists, and the checks
 * that follow read the enabled state of the frame's command actions.
 */
#include "app/logindialog.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "model/apphome.h"
#include "model/datamodule.h"
#include "support/fakeseams.h"
#include "support/testdatamodule.h"
#include "widgets/commands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Slots run in declaration order, so the test that ends the process's event loops is placed last.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Supplies one row per rights position from 1 to 47, including positions that govern nothing.
    void eachPositionEnablesItsCommands_data();
    void eachPositionEnablesItsCommands();
    void seedTemplatePutsFunctionsAtTheirPositions();
    void customerItemsRunHandlersWhileCommandsAreOff();
    void namedMenuItemsFollowTheirCommands_data();
    void namedMenuItemsFollowTheirCommands();
    void deleteItemFollowsTheRole_data();
    void deleteItemFollowsTheRole();
    void handlersGoOnlyToRegisteredCommands();
    void throwingCommandIsReportedAndTheProgramGoesOn_data();
    void throwingCommandIsReportedAndTheProgramGoesOn();
    void oneChildPerKind();
    void showPreparesFoldersAndTitle();
    void folderFailureIsReportedAndStartGoesOn();
    void reloginClosesChildren_data();
    void reloginClosesChildren();
    void closingTheFrameClosesItsChildren();
    void windowMenuListsAndActivates();
    void menuKeyOpensTheFirstMenu();
    // Last: it ends the event loops of this process.
    void cancelDuringReloginEndsTheProgram();
};

namespace {
// What each rights position governs.
const QMap<int, QStringList> kPositions = {
    {2, {"AddCust"}},        {3, {"EditCust"}},
    {4, {"DelCust", "N36"}}, // "删除" follows DelCust
    {5, {"SearchCust"}},     {7, {"Cust_Category"}},
    {9, {"Addbj"}},          {10, {"editbj"}},
    {11, {"Delbj"}},         {13, {"AddContact"}},
    {14, {"EditContact"}},   {15, {"DelContact"}},
    {17, {"AddSchedule"}},   {18, {"EditSchedule"}},
    {19, {"DelSchedule"}},   {21, {"AddBill"}},
    {22, {"EditBill"}},      {23, {"DelBill"}},
    {25, {"N33"}},           {26, {"N43"}},
    {27, {"m_bj"}},          {28, {"M_jy"}},
    {30, {"N21"}},           {34, {"Sys_User", "M_ClearHistory"}},
    {35, {"N28"}},           {36, {"N27", "N_MailSetup"}},
    {37, {"N25"}},           {38, {"sys_Import"}},
    {39, {"M_Backup"}},      {40, {"M_designreport"}},
    {42, {"M_Goods"}},       {43, {"M_yh"}},
    {44, {"M_yg"}}};

} // namespace

#define K7_FIXTURE(f) K7_DATA_MODULE(TestDataModule, f)

void TestMainWindow::eachPositionEnablesItsCommands_data()
{
    QTest::addColumn<int>("position");
    for (int p = 1; p <= 47; ++p)
        QTest::addRow("position %d", p) << p;
}

// An operator holding only the right at one position has exactly that position's commands.
void TestMainWindow::eachPositionEnablesItsCommands()
{
    QFETCH(int, position);
    // The probe user gets one T_UserAuthority row per super-administrator template row, every one
    // with Authority 0, inserted in Code order.
    K7_FIXTURE(f);
    Database &db = f.data->db();
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO T_UserAuthority (UserName, Code, FunctionName, Authority, Tag) "
                       "SELECT 'probe', Code, FunctionName, 0, 1 FROM T_PartAuthority "
                       "WHERE PartName = ? ORDER BY Code",
                       {"超级管理员"}));
    // The lowest ID is the first row in Code order, and the rows are taken to have consecutive
    // IDs, so position p is row id + p - 1. Example: position 4 sets row id + 3, the fourth code,
    // which must enable DelCust and N36 and nothing else.
    const int id = db.value("SELECT min(UserAuthorityID) FROM T_UserAuthority WHERE UserName = "
                            "'probe'")
                       .toInt();
    K7_VERIFY_SQL(db, exec("UPDATE T_UserAuthority SET Authority = 1 WHERE UserAuthorityID = ?",
                           {id + position - 1}));
    FakeSeams seams;
    TFrm_Main main(*f.data);
    f.data->op().login(db, "probe", 1);
    const QStringList expected = kPositions.value(position);
    // Every registered command is checked, not only those in kPositions, so a position missing
    // from the table expects all governed commands off.
    for (const QString &name : main.commands().names()) {
        const int right = main.commands().right(name);
        // A right of 0 means no position governs the command; such a command must not show up as
        // disabled. N36 is excluded because it is bound to DelCust's position.
        if (right == 0 && name != "N36") {
            QAction *a = main.commands().action(name);
            QVERIFY2(a->isEnabled() || !a->isVisible(), qPrintable(name)); // hidden reads as off
            continue;
        }
        // For positions absent from kPositions, expected is empty, so every governed command must
        // be disabled.
        QCOMPARE(main.commands().action(name)->isEnabled(), expected.contains(name));
    }
}

void TestMainWindow::seedTemplatePutsFunctionsAtTheirPositions()
{
    K7_FIXTURE(f);
    // Both role templates are checked, and each is walked in Code order, matching how positions
    // are counted in the previous test.
    for (const char *role : {"超级管理员", "普通用户"}) {
        const auto rows =
            f.data->db().rows("SELECT Code FROM T_PartAuthority WHERE PartName = ? ORDER BY Code",
                              {QString::fromUtf8(role)});
        QVERIFY(rows.size() >= 45);
        for (int pos = 1; pos <= rows.size(); ++pos) {
            const QString code = rows[pos - 1].value(0).toString();
            // Positions with an effect are functions (4 digits); the others are groups.
            const bool listed = kPositions.contains(pos) || pos == 6 || pos == 8 || pos == 12 ||
                                pos == 31 || pos == 32 || pos == 41 || pos == 45;
            // Code "0813" is the one exception allowed to be four digits at an unlisted position.
            QCOMPARE(code.size() == 4, listed || code == "0813");
        }
    }
    // The exception must occur exactly twice across the table, which with two roles checked fits
    // one row per role.
    QCOMPARE(f.data->db().value("SELECT count(*) FROM T_PartAuthority WHERE Code = '0813'").toInt(),
             2);
}

void TestMainWindow::namedMenuItemsFollowTheirCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("command");
    // Each pair names a menu item object and the command it must mirror.
    const char *pairs[][2] = {{"Sys_Backup", "M_Backup"},
                              {"CustContact1", "Cust_Category"},
                              {"N39", "M_Goods"},
                              {"A1", "AddGoods"},
                              {"E1", "EditGoods"},
                              {"D1", "DelGoods"},
                              {"N10", "m_bj"},
                              {"Mjy1", "M_jy"}};
    for (const auto &p : pairs)
        QTest::newRow(p[0]) << QString(p[0]) << QString(p[1]);
}

// The items the menus know by their own names show their command's caption and state and run it.
void TestMainWindow::namedMenuItemsFollowTheirCommands()
{
    QFETCH(QString, item);
    QFETCH(QString, command);
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    int ran = 0;
    main.setHandler(command, [&ran] { ++ran; });
    QAction *cmd = main.commands().action(command);
    // The item is looked up by object name among the frame's children and must be a separate
    // action that sits in some menu.
    QAction *a = main.findChild<QAction *>(item);
    QVERIFY(a);
    QVERIFY(a != cmd);
    bool inAMenu = false;
    for (QMenu *m : main.findChildren<QMenu *>())
        inAMenu = inAMenu || m->actions().contains(a);
    QVERIFY(inAMenu);
    QCOMPARE(a->text(), cmd->text());
    // Toggling the command must toggle the item, so its enabled state follows the command rather
    // than being copied once.
    cmd->setEnabled(false);
    QVERIFY(!a->isEnabled());
    cmd->setEnabled(true);
    QVERIFY(a->isEnabled());
    // Triggering the item must run the handler installed on the command, exactly once.
    a->trigger();
    QCOMPARE(ran, 1);
}

void TestMainWindow::customerItemsRunHandlersWhileCommandsAreOff()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    // The operator nobody is logged in so that the customer commands end up disabled, as the next
    // check confirms.
    f.data->op().login(f.data->db(), "nobody", 1);
    QStringList ran;
    for (const char *c : {"AddCust", "EditCust", "DelCust"})
        main.setHandler(c, [&ran, c] { ran << c; });
    QVERIFY(!main.commands().action("AddCust")->isEnabled());
    // MenuItem3 and N22 reach the AddCust and EditCust handlers even while those commands are off;
    // N36, bound to the delete right, stays off and runs nothing.
    for (const char *item : {"MenuItem3", "N22", "N36"})
        main.commands().action(item)->trigger();
    // Add and edit pass the rights; delete does not.
    QCOMPARE(ran, QStringList({"AddCust", "EditCust"}));
    QVERIFY(!main.commands().action("N36")->isEnabled());
    main.commands().action("AddCust")->trigger(); // a disabled command does nothing
    QCOMPARE(ran.size(), 2);
    // M_yh is enabled by hand and gets no handler in this test, so triggering it must produce the
    // fallback message through the seams.
    main.commands().action("M_yh")->setEnabled(true);
    main.commands().action("M_yh")->trigger();
    QCOMPARE(seams.lastText(), QString("该功能尚未完成"));
}

void TestMainWindow::throwingCommandIsReportedAndTheProgramGoesOn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("said");
    // Kind selects what the handler throws: 0 std::bad_alloc, 1 the std::invalid_argument thrown
    // by std::stoi on "x", 2 a bare int. The expected text is a prefix, since the message may
    // continue after it.
    QTest::newRow("out of memory") << 0 << "新增失败：内存不足";
    QTest::newRow("a library's error") << 1 << "新增失败：程序出错(stoi)";
    QTest::newRow("anything else") << 2 << "新增失败：程序出错，";
}

// Out of memory, or anything else thrown inside a command, ends that command with a message
// through the seams; the frame, its other commands and what is typed stay.
void TestMainWindow::throwingCommandIsReportedAndTheProgramGoesOn()
{
    QFETCH(int, kind);
    QFETCH(QString, said);
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    f.data->op().login(f.data->db(), "Admin", 1);
    // A line edit parented to the frame stands for unsaved input that the failed command must
    // leave untouched.
    QLineEdit typed(&main);
    typed.setText(QStringLiteral("未保存的输入"));
    main.setHandler("AddCust", [kind] {
        if (kind == 0)
            throw std::bad_alloc();
        if (kind == 1)
            (void)std::stoi("x");
        throw 7;
    });
    int ran = 0;
    main.setHandler("EditCust", [&ran] { ++ran; });
    main.commands().action("AddCust")->setEnabled(true);
    main.commands().action("AddCust")->trigger();
    QVERIFY2(seams.lastText().startsWith(said), qPrintable(seams.lastText()));
    // The last shown message must carry the error icon, not only the text.
    QCOMPARE(seams.shown.last().icon, Seams::Icon::Error);
    QCOMPARE(typed.text(), QStringLiteral("未保存的输入"));
    // Another command still runs after the failure, showing the frame keeps dispatching.
    main.commands().action("EditCust")->setEnabled(true);
    main.commands().action("EditCust")->trigger();
    QCOMPARE(ran, 1);
}

void TestMainWindow::deleteItemFollowsTheRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("deletes");
    QTest::newRow("普通用户") << "普通用户" << false;
    QTest::newRow("超级管理员") << "超级管理员" << true;
}

// "删除" under "客户资料" deletes only for a role that holds the delete right.
void TestMainWindow::deleteItemFollowsTheRole()
{
    QFETCH(QString, role);
    QFETCH(bool, deletes);
    K7_FIXTURE(f);
    Database &db = f.data->db();
    // Permit is 1 for the ordinary role and 0 for the super administrator, and the same value is
    // passed to login below.
    K7_VERIFY_SQL(db, exec("INSERT INTO admin (UserName, Password, Permit, PartName, IsUser) "
                           "VALUES (?, '', ?, ?, 1)",
                           {"张三", role == "普通用户" ? 1 : 0, role}));
    // The user's rights are copied row for row from the role template, so they are exactly what
    // the role grants.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_UserAuthority (UserName, Code, FunctionName, "
                           "Authority, Tag) SELECT '张三', Code, FunctionName, Authority, 1 "
                           "FROM T_PartAuthority WHERE PartName = ? ORDER BY Code",
                           {role}));
    FakeSeams seams;
    TFrm_Main main(*f.data);
    f.data->op().login(db, "张三", role == "普通用户" ? 1 : 0);
    int deleted = 0;
    main.setHandler("DelCust", [&deleted] { ++deleted; });
    // N36 is triggered regardless; only a role whose template enables it may reach the DelCust
    // handler.
    main.commands().action("N36")->trigger();
    QCOMPARE(main.commands().action("N36")->isEnabled(), deletes);
    QCOMPARE(deleted, deletes ? 1 : 0);
}

// A captureless lambda is needed to convert to QtMessageHandler, so the warning list is reached
// through this global while the handler is installed.
QStringList *g_warnings = nullptr;

void TestMainWindow::handlersGoOnlyToRegisteredCommands()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    // A misspelt command name in any installer is refused with a warning.
    QStringList warnings;
    g_warnings = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                *g_warnings << text;
        });
    // Every installer runs here; a wrong command name in any of them would add a warning, which
    // the count of one below rules out.
    Startup::installCommands(main);
    // setHandler returns false for an unknown name and must not register it.
    QVERIFY(!main.setHandler("NoSuchCommand", [] {}));
    // The previous handler is restored before any check can fail, so later output is not captured
    // into a dead list.
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains("NoSuchCommand"), qPrintable(warnings.join(u'\n')));
    const QStringList registered = main.commands().names();
    // Every handler the frame holds must belong to a registered command.
    for (const QString &name : main.handlerNames())
        QVERIFY2(registered.contains(name), qPrintable(name));
    QVERIFY(!main.handlerNames().contains("NoSuchCommand"));
}

void TestMainWindow::oneChildPerKind()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    int made = 0;
    // The factory counts its calls, so a second window of the same kind would show as made == 2.
    main.registerChild("probe", [&made](TFrm_Main *) {
        ++made;
        return new QWidget;
    });
    QWidget *first = main.ShowChildWindow("probe");
    QVERIFY(first);
    auto *sub = qobject_cast<QMdiSubWindow *>(first->parentWidget());
    QVERIFY(sub);
    // Minimizing the sub-window first checks that showing an existing child also restores it.
    sub->showMinimized();
    QCOMPARE(main.ShowChildWindow("probe"), first);
    QCOMPARE(made, 1);
    QVERIFY(!sub->isMinimized());
    // After closeChildren the kind is forgotten, so the next show calls the factory again.
    main.closeChildren();
    QCOMPARE(main.childWindow("probe"), nullptr);
    QVERIFY(main.ShowChildWindow("probe"));
    QCOMPARE(made, 2);
}

void TestMainWindow::showPreparesFoldersAndTitle()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    // AppHome points at the fixture's directory, so the Export and Backup folders are looked for
    // there.
    AppHome::set(f.holder.dir());
    f.data->db().exec("UPDATE T_SoftInfo SET SoftName = ?, Version = ?", {"测试系统", "V9"});
    TFrm_Main main(*f.data);
    f.data->op().login(f.data->db(), "Admin", 0);
    // The title is the software name followed directly by the version, e.g. 测试系统 and V9 give
    // 测试系统V9.
    main.prepareOnShow();
    QCOMPARE(main.windowTitle(), QString("测试系统V9"));
    QVERIFY(QDir(f.holder.dir() + "/Export").exists());
    QVERIFY(QDir(f.holder.dir() + "/Backup").exists());
    QCOMPARE(main.statusPanel(0)->text(), QString(" 当前操作员: Admin"));
    QVERIFY(main.reminderTimer()->isActive());
    // A clean start shows no message through the seams.
    QVERIFY(seams.shown.isEmpty());
}

void TestMainWindow::folderFailureIsReportedAndStartGoesOn()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    // A file where the folder should be: it cannot be created.
    QFile blocker(f.holder.dir() + "/Backup");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AppHome::set(f.holder.dir());
    TFrm_Main main(*f.data);
    int opened = 0;
    main.registerChild("customers", [&opened](TFrm_Main *) {
        ++opened;
        return new QWidget;
    });
    // The single message names Backup, Export is still made, the title is still set, and the
    // customers child is opened once, so start continues past the failure.
    main.prepareOnShow();
    QCOMPARE(seams.shown.size(), 1);
    QVERIFY(seams.lastText().contains("Backup"));
    QVERIFY(QDir(f.holder.dir() + "/Export").exists());
    QCOMPARE(main.windowTitle(), QString("澜舟国际物流信息管理K7系统V7.0"));
    QCOMPARE(opened, 1);
}

void TestMainWindow::reloginClosesChildren_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("operatorAfter");
    // Choosing another operator switches to Admin; rejecting the dialog keeps probe.
    QTest::newRow("another operator") << "login"
                                      << "Admin";
    QTest::newRow("close box keeps the operator") << "close"
                                                  << "probe";
}

void TestMainWindow::reloginClosesChildren()
{
    QFETCH(QString, action);
    QFETCH(QString, operatorAfter);
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    f.data->op().login(f.data->db(), "probe", 1);
    main.registerChild("probe", [](TFrm_Main *) { return new QWidget; });
    QVERIFY(main.ShowChildWindow("probe"));
    // The zero-delay timer fires inside the modal dialog's event loop that relogin starts, where
    // the dialog is the active modal widget.
    QTimer::singleShot(0, [action] {
        auto *dlg = qobject_cast<TFrm_Login *>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        // Rejecting stands for the close box; otherwise Admin is chosen in Combo_User and Btn_ok
        // is clicked.
        if (action == "close") {
            dlg->reject();
            return;
        }
        auto *combo = dlg->findChild<QComboBox *>("Combo_User");
        combo->setCurrentIndex(combo->findText("Admin"));
        dlg->findChild<QPushButton *>("Btn_ok")->click();
    });
    // Whichever way the dialog ends, children are closed, rights follow the resulting operator
    // (Sys_User only for Admin) and the reminder timer runs.
    main.relogin();
    QCOMPARE(main.childWindow("probe"), nullptr);
    QCOMPARE(f.data->op().name(), operatorAfter);
    QCOMPARE(main.commands().action("Sys_User")->isEnabled(), operatorAfter == "Admin");
    QVERIFY(main.reminderTimer()->isActive());
}

void TestMainWindow::closingTheFrameClosesItsChildren()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    QStringList closed;
    for (const char *kind : {"first", "second"})
        main.registerChild(kind, [&closed, kind](TFrm_Main *) {
            auto *w = new QWidget;
            QObject::connect(w, &QObject::destroyed, [&closed, kind] { closed << kind; });
            return w;
        });
    main.show();
    QVERIFY(main.ShowChildWindow("first"));
    QVERIFY(main.ShowChildWindow("second"));
    // close must return true, so the frame accepts its close with children open.
    QVERIFY(main.close());
    QCOMPARE(closed, QStringList({"second", "first"})); // last first
    QCOMPARE(main.childWindow("first"), nullptr);
}

void TestMainWindow::windowMenuListsAndActivates()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    for (const char *title : {"客户信息", "交易信息统计列表"})
        main.registerChild(title, [title](TFrm_Main *) {
            auto *w = new QWidget;
            w->setWindowTitle(QString::fromUtf8(title));
            return w;
        });
    main.show();
    QMenu *menu = main.windowMenu();
    // The signal is emitted by hand, so the menu is built as it would be just before it opens.
    emit menu->aboutToShow();
    for (QAction *a : menu->actions())
        QVERIFY(a->isSeparator() || !a->isEnabled()); // nothing open: nothing to arrange
    QWidget *first = main.ShowChildWindow("客户信息");
    main.ShowChildWindow("交易信息统计列表");
    emit menu->aboutToShow();
    QStringList texts;
    QAction *firstEntry = nullptr;
    for (QAction *a : menu->actions()) {
        texts << (a->isSeparator() ? QString("|") : a->text());
        if (a->text().endsWith("客户信息"))
            firstEntry = a;
    }
    // Three arrangement entries and a separator come first, then one numbered entry per open child
    // in opening order.
    QCOMPARE(texts,
             QStringList({"层叠", "平铺", "全部关闭", "|", "&1 客户信息", "&2 交易信息统计列表"}));
    // The last entry, the most recently shown child, is checked as the active window.
    QVERIFY(menu->actions().last()->isChecked());
    // Triggering the first child's entry makes its sub-window current in the central MDI area.
    firstEntry->trigger();
    QCOMPARE(qobject_cast<QMdiArea *>(main.centralWidget())->currentSubWindow()->widget(), first);
}

// F10 opens the first menu and the arrows walk on to the next; Esc leaves the menu bar.
void TestMainWindow::menuKeyOpensTheFirstMenu()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    main.show();
    // Key events only reach a window that is exposed, so the test waits for it first.
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTest::keyClick(&main, Qt::Key_F10);
    // The menu opens after the key event is processed, so QTRY polls until a popup is active.
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(open);
    QCOMPARE(open->title(), QString("系统设置"));
    // Right moves to the next menu bar entry, which replaces the active popup.
    QTest::keyClick(open, Qt::Key_Right);
    QTRY_VERIFY(QApplication::activePopupWidget() != open);
    open = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(open);
    QCOMPARE(open->title(), QString("数据操作"));
    QTest::keyClick(open, Qt::Key_Escape);
}

void TestMainWindow::cancelDuringReloginEndsTheProgram()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    f.data->op().login(f.data->db(), "Admin", 0);
    int reopened = 0;
    main.registerChild("customers", [&reopened](TFrm_Main *) {
        ++reopened;
        return new QWidget;
    });
    // This loop stands in for the program's main loop; only an application-wide exit or the guard
    // timer can end it.
    QEventLoop program;
    // The outer timer calls relogin inside the running loop; the inner one fires inside the login
    // dialog's modal loop and clicks Btn_Exit.
    QTimer::singleShot(0, [&main] {
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<TFrm_Login *>(QApplication::activeModalWidget());
            QVERIFY(dlg);
            dlg->findChild<QPushButton *>("Btn_Exit")->click();
        });
        main.relogin();
    });
    // If nothing ends the loop within five seconds, the guard exits it with 1, failing the
    // comparison below.
    QTimer::singleShot(5000, &program, [&program] { program.exit(1); });
    QCOMPARE(program.exec(), 0); // QCoreApplication::exit(0) ended it
    // The customers child must not be reopened after the exit button, so nothing of normal start
    // follows.
    QCOMPARE(reopened, 0);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
