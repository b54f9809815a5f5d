/*
 * Exercises the operator list window, the way it opens the rights editor, deletion with its
 * confirmation, and the change-password dialog against a seeded database. FakeSeams records each
 * message box in shown, with caption, icon and buttons, and answers questions from its answers
 * queue. setEditorRunner hands the editor that would be opened to a callback, so tests can read
 * its mode and fields or fill and save it. Tests that check focus first show the window and wait
 * until it is active.
 */
#include "model/passwords.h"
#include "operatorfixture.h"
#include "operators/changepassword.h"
#include "operators/operatorentry.h"
#include "operators/operatorlist.h"
#include "operators/operatorstore.h"
#include "support/fakeseams.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// The operator list (adding, editing, deleting) and changing one's own password.
class TestOperatorList : public QObject
{
    Q_OBJECT
private slots:
    void listsOperatorsAndRoles();
    void editorOpensForTheSelection_data();
    void editorOpensForTheSelection();
    void addingRefreshesTheList();
    void remove_data();
    void remove();
    void failedDeleteKeepsBoth();
    void changePassword_data();
    void changePassword();
    void newPasswordCountsAtLogin();
    void onePasswordDialogAtATime();

private:
    static QStringList entries(QTreeWidget *list);
    static void select(QTreeWidget *list, const QString &text);
    static void showActive(QWidget &w);
};

// Focus checks need an active window; the wait fails the test if activation never comes.
void TestOperatorList::showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// One string per operator row, with columns from 1 on joined by '|'. Column 0 holds the id and is
// left out; the seeded row gives Admin|超级管理员|系统管理员.
QStringList TestOperatorList::entries(QTreeWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *it = list->topLevelItem(i);
        QStringList cells;
        for (int c = 1; c < list->columnCount(); ++c)
            cells << it->text(c);
        out << cells.join(u'|');
    }
    return out;
}

// Matches column 1 exactly and insists on a single hit, so a missing or duplicated name fails here
// instead of selecting a wrong row.
void TestOperatorList::select(QTreeWidget *list, const QString &text)
{
    const QList<QTreeWidgetItem *> found = list->findItems(text, Qt::MatchExactly, 1);
    QCOMPARE(found.size(), 1);
    list->setCurrentItem(found.first());
}

void TestOperatorList::listsOperatorsAndRoles()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    QVERIFY(f.addUser("李四", "普通用户"));
    // IsUser 0: still listed, but with image 1 where an active operator has 0, as the checks below
    // read.
    QVERIFY(f.addUser("离职", "普通用户", {}, 0));
    TFrm_UserList list(*f.data);
    QCOMPARE(list.windowTitle(), QString("操作员管理"));
    auto *users = list.findChild<QTreeWidget *>("ListView1");
    QCOMPARE(entries(users),
             QStringList({"Admin|超级管理员|系统管理员", "李四|普通用户|", "离职|普通用户|"}));
    // Column 0 shows the id as text, while IdRole keeps it as data.
    QCOMPARE(users->topLevelItem(0)->text(0), QString("1"));
    QCOMPARE(users->topLevelItem(0)->data(0, TFrm_UserList::IdRole).toInt(), 1);
    QCOMPARE(users->topLevelItem(1)->data(0, TFrm_UserList::ImageRole).toInt(), 0);
    QCOMPARE(users->topLevelItem(2)->data(0, TFrm_UserList::ImageRole).toInt(), 1);

    // "刷新" reads the table again.
    QVERIFY(f.addUser("王五", "超级管理员"));
    // 王五 was added after the window was built, so the list shows 3 until N1 reads the table again.
    QCOMPARE(users->topLevelItemCount(), 3);
    list.findChild<QAction *>("N1")->trigger();
    QCOMPARE(users->topLevelItemCount(), 4);

    auto *add = list.findChild<QPushButton *>("Btn_Add");
    auto *del = list.findChild<QPushButton *>("Btn_Del");
    QVERIFY(!add->isHidden());
    QVERIFY(!del->isHidden());
    // The add and delete buttons belong to the operators tab only and come back with it.
    list.findChild<QTabWidget *>()->setCurrentIndex(1);
    QVERIFY(add->isHidden());
    QVERIFY(del->isHidden());
    QCOMPARE(entries(list.findChild<QTreeWidget *>("ListView2")),
             QStringList({"超级管理员|", "普通用户|"}));
    list.findChild<QTabWidget *>()->setCurrentIndex(0);
    QVERIFY(!add->isHidden());
    // None of this shows a message box.
    QCOMPARE(seams.shown.size(), 0);
}

void TestOperatorList::editorOpensForTheSelection_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("doubleClick");
    QTest::addColumn<int>("mode"); // -1: no editor
    QTest::addColumn<QString>("name");
    using M = TFrm_UserLimit::Mode;
    QTest::newRow("edit operator") << 0 << "李四" << false << int(M::EditOperator) << "李四";
    QTest::newRow("double-click operator") << 0 << "李四" << true << int(M::EditOperator) << "李四";
    QTest::newRow("edit role") << 1 << "普通用户" << false << int(M::EditRole) << "普通用户";
    QTest::newRow("double-click role")
        << 1 << "超级管理员" << true << int(M::EditRole) << "超级管理员";
    // With no selection the editor never runs, so the mode stays -1 and the name empty.
    QTest::newRow("nothing selected") << 0 << "" << false << -1 << "";
}

void TestOperatorList::editorOpensForTheSelection()
{
    QFETCH(int, tab);
    QFETCH(QString, entry);
    QFETCH(bool, doubleClick);
    QFETCH(int, mode);
    QFETCH(QString, name);
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    QVERIFY(f.addUser("李四", "普通用户"));
    QVERIFY(f.giveTemplate("李四", 1));
    TFrm_UserList list(*f.data);
    list.findChild<QTabWidget *>()->setCurrentIndex(tab);
    auto *view = list.findChild<QTreeWidget *>(tab == 0 ? "ListView1" : "ListView2");
    if (!entry.isEmpty())
        select(view, entry);
    // Start from the no-editor values, so the runner has to overwrite them.
    int seenMode = -1;
    QString seenName;
    list.setEditorRunner([&](TFrm_UserLimit &editor) {
        seenMode = int(editor.mode());
        seenName = editor.findChild<QLineEdit *>("Edit_Name")->text();
    });
    // Double-clicking and the edit button must lead to the same editor with the same name.
    if (doubleClick)
        emit view->itemDoubleClicked(view->currentItem(), 0);
    else
        list.findChild<QPushButton *>("Btn_Edit")->click();
    QCOMPARE(seenMode, mode);
    QCOMPARE(seenName, name);
}

void TestOperatorList::addingRefreshesTheList()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    TFrm_UserList list(*f.data);
    // Fills and saves the editor as a user would. The list must show the new operator once the
    // runner returns, without a manual refresh.
    list.setEditorRunner([](TFrm_UserLimit &editor) {
        QCOMPARE(editor.mode(), TFrm_UserLimit::Mode::AddOperator);
        editor.findChild<QLineEdit *>("Edit_Name")->setText("张三");
        auto *combo = editor.findChild<QComboBox *>("Combo_User");
        combo->setCurrentIndex(combo->findText("普通用户"));
        editor.save();
    });
    list.findChild<QPushButton *>("Btn_Add")->click();
    QCOMPARE(entries(list.findChild<QTreeWidget *>("ListView1")),
             QStringList({"Admin|超级管理员|系统管理员", "张三|普通用户|"}));

    // The roles tab adds nothing.
    bool opened = false;
    list.setEditorRunner([&](TFrm_UserLimit &) { opened = true; });
    // On the roles tab addOperator returns without calling the runner.
    list.findChild<QTabWidget *>()->setCurrentIndex(1);
    list.addOperator();
    QVERIFY(!opened);
}

void TestOperatorList::remove_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("gone");
    // answer is FakeSeams' reply to the confirmation, and messages lists every box text in order.
    QTest::newRow("deleted") << "李四" << int(Seams::Yes)
                             << QStringList{"您确认要删除该用户吗？", "删除用户成功!"} << true;
    QTest::newRow("answered No") << "李四" << int(Seams::No)
                                 << QStringList{"您确认要删除该用户吗？"} << false;
    // Admin is confirmed but still refused, with a second box.
    QTest::newRow("system administrator")
        << "Admin" << int(Seams::Yes)
        << QStringList{"您确认要删除该用户吗？", "这是系统管理员帐号，不能删除"} << false;
}

void TestOperatorList::remove()
{
    QFETCH(QString, target);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, gone);
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    // Queued before the click, so the confirmation gets this answer.
    seams.answers << answer;
    Database &db = f.db();
    QVERIFY(f.addUser("李四", "普通用户"));
    QVERIFY(f.addUser("王五", "普通用户"));
    QVERIFY(f.giveTemplate("李四", 2));
    QVERIFY(f.giveTemplate("王五", 2));
    // A customer owned by the target; deleting the operator must leave it in place.
    QVERIFY(
        db.exec("INSERT INTO Custom (CustCode, Company, F_User) VALUES ('C1', '甲', ?)", {target}));
    // Admin's rights come from the seed, so their number is read, not fixed.
    const int adminRights =
        db.value("SELECT COUNT(*) FROM T_UserAuthority WHERE UserName = 'Admin'").toInt();
    TFrm_UserList list(*f.data);
    auto *users = list.findChild<QTreeWidget *>("ListView1");
    select(users, target);
    list.findChild<QPushButton *>("Btn_Del")->click();
    QCOMPARE(seams.texts(), messages);
    // The first box is the confirmation: caption 警告, information icon, Yes and No with the safe
    // default.
    QCOMPARE(seams.shown[0].caption, QString("警告"));
    QCOMPARE(seams.shown[0].icon, Seams::Icon::Information);
    QCOMPARE(seams.shown[0].buttons, Seams::Yes | Seams::No | Seams::SafeDefault);
    // giveTemplate wrote one row per T_System code, and the checks expect 47 for an operator who
    // stays.
    const int expectedRights = target == "Admin" ? adminRights : 47;
    QCOMPARE(db.value("SELECT COUNT(*) FROM admin WHERE UserName = ?", {target}).toInt(),
             gone ? 0 : 1);
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_UserAuthority WHERE UserName = ?", {target}).toInt(),
             gone ? 0 : expectedRights);
    QCOMPARE(users->findItems(target, Qt::MatchExactly, 1).size(), gone ? 0 : 1);
    // Only his rights go with him.
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_UserAuthority WHERE UserName = '王五'").toInt(), 47);
    // The customer row stays whatever happens to its owner.
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom WHERE F_User = ?", {target}).toInt(), 1);
}

void TestOperatorList::failedDeleteKeepsBoth()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    QVERIFY(f.addUser("李四", "普通用户"));
    QVERIFY(f.giveTemplate("李四", 2));
    // Deleting his rights fails. The checks below expect his admin row and his list entry to stay
    // as well, so the two deletions succeed or fail together.
    QVERIFY(f.blockWrites("T_UserAuthority", "DELETE"));
    TFrm_UserList list(*f.data);
    auto *users = list.findChild<QTreeWidget *>("ListView1");
    select(users, "李四");
    list.deleteSelected();
    QCOMPARE(seams.texts(), QStringList({"您确认要删除该用户吗？", "删除用户失败!"}));
    QCOMPARE(f.db().value("SELECT COUNT(*) FROM admin WHERE UserName = '李四'").toInt(), 1);
    QCOMPARE(f.db().value("SELECT COUNT(*) FROM T_UserAuthority WHERE UserName = '李四'").toInt(),
             47);
    QCOMPARE(users->findItems("李四", Qt::MatchExactly, 1).size(), 1);
}

void TestOperatorList::changePassword_data()
{
    QTest::addColumn<QString>("stored"); // "hash:x" for a hash of x, else clear text
    QTest::addColumn<QString>("oldPass");
    QTest::addColumn<QString>("newPass");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // empty: closed after success
    // Text shown when the confirmation differs from the new password.
    const QString mismatch = "在\"验证\"框中重新输入新密码并单击\"确定\"按钮,以验证新密码.";
    QTest::newRow("changed") << "hash:old"
                             << "old"
                             << "new"
                             << "new"
                             << "成功"
                             << "修改密码成功!"
                             << "";
    QTest::newRow("changed from clear text") << "old"
                                             << "old"
                                             << "新 密码"
                                             << "新 密码"
                                             << "成功"
                                             << "修改密码成功!"
                                             << "";
    QTest::newRow("emptied") << "hash:old"
                             << "old"
                             << ""
                             << ""
                             << "成功"
                             << "修改密码成功!"
                             << "";
    QTest::newRow("from empty") << ""
                                << ""
                                << "new"
                                << "new"
                                << "成功"
                                << "修改密码成功!"
                                << "";
    // Old differs from old only in case, so the current password is compared with case.
    QTest::newRow("wrong current password") << "hash:old"
                                            << "Old"
                                            << "new"
                                            << "new"
                                            << "密码错误"
                                            << "当前密码错误!"
                                            << "Edit_oldpass";
    // A trailing blank is part of the typed password and makes it wrong.
    QTest::newRow("blanks count") << "old"
                                  << "old "
                                  << "new"
                                  << "new"
                                  << "密码错误"
                                  << "当前密码错误!"
                                  << "Edit_oldpass";
    QTest::newRow("confirmation differs") << "hash:old"
                                          << "old"
                                          << "new"
                                          << "new "
                                          << "验证密码" << mismatch << "Edit_ConfirmPass";
    // The current password and the confirmation are both wrong; only the first is reported, and
    // focus goes to its field.
    QTest::newRow("old checked first") << "hash:old"
                                       << "x"
                                       << "new"
                                       << "other"
                                       << "密码错误"
                                       << "当前密码错误!"
                                       << "Edit_oldpass";
}

void TestOperatorList::changePassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, oldPass);
    QFETCH(QString, newPass);
    QFETCH(QString, confirm);
    QFETCH(QString, caption);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    // A hash:x row stores the hash of x and any other row the text itself, so both stored forms
    // are checked.
    const QString before = stored.startsWith("hash:") ? Passwords::hash(stored.mid(5)) : stored;
    QVERIFY(f.addUser("李四", "普通用户", before));
    // A bystander whose clear-text password must survive every case.
    QVERIFY(f.addUser("王五", "普通用户", "old"));
    // The dialog works on the logged-in operator, whose name it shows read-only.
    f.data->op().login(f.db(), "李四", 1);

    TFrm_ChangePass dlg(*f.data);
    QCOMPARE(dlg.windowTitle(), QString("修改我的登录密码"));
    auto *user = dlg.findChild<QLineEdit *>("Edit_User");
    QCOMPARE(user->text(), QString("李四"));
    QVERIFY(user->isReadOnly());
    showActive(dlg);
    dlg.findChild<QLineEdit *>("Edit_oldpass")->setText(oldPass);
    dlg.findChild<QLineEdit *>("Edit_newpass")->setText(newPass);
    dlg.findChild<QLineEdit *>("Edit_ConfirmPass")->setText(confirm);
    // Exactly one box appears for every case, whether success or refusal.
    QTest::mouseClick(dlg.findChild<QPushButton *>("Btn_OK"), Qt::LeftButton);
    QCOMPARE(seams.texts(), QStringList{message});
    QCOMPARE(seams.shown[0].caption, caption);
    QCOMPARE(seams.shown[0].icon, Seams::Icon::Information);

    const QString after =
        f.db().value("SELECT Password FROM admin WHERE UserName = '李四'").toString();
    // An empty focus marks a success: the dialog is accepted and closed, and the new password is
    // stored hashed unless it is empty.
    if (focus.isEmpty()) {
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(!dlg.isVisible());
        // Emptying stores a value that is no hash yet still matches the empty string.
        QCOMPARE(Passwords::isHash(after), !newPass.isEmpty());
        QVERIFY(Passwords::matches(after, newPass));
    } else {
        // On a refusal nothing is written, and the typed new password stays for another try.
        QVERIFY(dlg.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(after, before);
        QCOMPARE(dlg.findChild<QLineEdit *>("Edit_newpass")->text(), newPass);
    }
    QCOMPARE(f.db().value("SELECT Password FROM admin WHERE UserName = '王五'").toString(),
             QString("old"));
}

void TestOperatorList::newPasswordCountsAtLogin()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    // The operator's name may differ in case from how he logged in: it is his row all the same.
    f.data->op().login(f.db(), "admin", 0);
    // The seeded Admin row accepts an empty current password, and k7 lands on the row with UserID
    // 1.
    QCOMPARE(Operators::changePassword(f.db(), f.data->op().name(), "", "k7", "k7", nullptr),
             Operators::PasswordResult::Changed);
    const QString stored = f.db().value("SELECT Password FROM admin WHERE UserID = 1").toString();
    QVERIFY(Passwords::matches(stored, "k7"));
    QVERIFY(!Passwords::matches(stored, ""));
    // An operator without an admin row gets NoSuchOperator rather than a new row.
    f.data->op().login(f.db(), "nobody", 1);
    QCOMPARE(Operators::changePassword(f.db(), f.data->op().name(), "", "x", "x", nullptr),
             Operators::PasswordResult::NoSuchOperator);
}

void TestOperatorList::onePasswordDialogAtATime()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    f.data->op().login(f.db(), "Admin", 0);
    // Stays -1 if the timer never ran, which fails the final check.
    int open = -1;
    // Runs once the first dialog's modal loop is spinning; the second call must return without
    // opening another dialog.
    QTimer::singleShot(0, [&] {
        changeOwnPassword(*f.data, nullptr); // returns at once: one is open
        open = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrm_ChangePass *>(w) && w->isVisible())
                ++open;
        // Rejecting the open dialog lets the outer call return, so the test can finish.
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    changeOwnPassword(*f.data, nullptr);
    QCOMPARE(open, 1);
}

QTEST_MAIN(TestOperatorList)
#include "tst_operatorlist.moc"
