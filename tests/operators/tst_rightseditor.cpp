/*
 * Exercises TFrm_UserLimit, the dialog that adds an operator, edits an operator or edits a role,
 * against a seeded database. When adding or editing an operator, the role picked in Combo_User
 * fills the rights tree, and on save the operator gets that role's rights. When editing a role,
 * the ticks in the tree are written back to the role's rows. FakeSeams records every message box.
 * Each test reads both the widgets and the tables, so it states what is written and what is left
 * alone. Rights are also read back by position, 1 to kRightCount, through CurrentOperator.
 */
#include "model/currentoperator.h"
#include "model/passwords.h"
#include "operatorfixture.h"
#include "operators/rightseditor.h"
#include "operators/rightstree.h"
#include "support/fakeseams.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using Mode = TFrm_UserLimit::Mode;

// The rights editor in its three modes.
class TestRightsEditor : public QObject
{
    Q_OBJECT
private slots:
    void addGivesRoleRightsByPosition_data();
    void addGivesRoleRightsByPosition();
    void addRefusals_data();
    void addRefusals();
    void addStoresWhatWasTyped_data();
    void addStoresWhatWasTyped();
    void addFailureKeepsNothing();
    void editShowsOperatorWithoutPassword();
    void editPassword_data();
    void editPassword();
    void editRoleChangeWritesNewRoleTicks();
    void chosenRolePreviewsItsOwnRights();
    void editRoleRights();
    void editMissing_data();
    void editMissing();

private:
    static void choose(TFrm_UserLimit &dlg, const QString &role);
    static void showActive(QWidget &w);
};

// An empty role finds index -1, which is allowed and clears the combo; any other role must exist.
void TestRightsEditor::choose(TFrm_UserLimit &dlg, const QString &role)
{
    auto *combo = dlg.findChild<QComboBox *>("Combo_User");
    QVERIFY(combo);
    const int i = combo->findText(role);
    QVERIFY2(i >= 0 || role.isEmpty(), qPrintable(role));
    combo->setCurrentIndex(i);
}

// Focus checks need an active window; the wait fails the test if activation never comes.
void TestRightsEditor::showActive(QWidget &w)
{
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

void TestRightsEditor::addGivesRoleRightsByPosition_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QList<int>>("granted"); // positions, as ApplyRights reads them
    QTest::addColumn<int>("permit");
    // Groups count as granted when one of their functions is (01, 02, 03, 04, 05).
    QTest::newRow("普通用户") << "普通用户"
                              << QList<int>{1,  2,  3,  5,  6,  9,  10, 13, 14, 16, 17, 18,
                                            20, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32}
                              << 1;
    // 超级管理员 holds every position from 1 to 47.
    QList<int> all;
    for (int i = 1; i <= 47; ++i)
        all << i;
    QTest::newRow("超级管理员") << "超级管理员" << all << 0;
    // Its rows were written in reverse code order: positions still follow the codes.
    QTest::newRow("role written out of order") << "财务" << QList<int>{2, 21, 47} << 0;
    // A role with no rows grants nothing.
    QTest::newRow("role without rights") << "空角色" << QList<int>{} << 0;
}

void TestRightsEditor::addGivesRoleRightsByPosition()
{
    QFETCH(QString, role);
    QFETCH(QList<int>, granted);
    QFETCH(int, permit);
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.db();
    // 财务 and 空角色 are new roles; only 财务 gets rows below, so 空角色 has none.
    K7_VERIFY_SQL(
        db, exec("INSERT INTO T_Part (PartName, Remark) VALUES ('财务', ''), ('空角色', '')"));
    QList<QVariantList> system = db.rows("SELECT Code, FunctionName FROM T_System ORDER BY Code");
    // Written in reverse code order, so only sorting by code gives the positions the data row
    // expects.
    std::reverse(system.begin(), system.end());
    for (const QVariantList &r : system) {
        const QString code = r[0].toString();
        // Three functions on, with tag 2 and Authority 1; every other row, groups included, gets
        // tag 1 and Authority 0. In code order they sit at positions 2, 21 and 47.
        const bool on = code == "0101" || code == "0301" || code == "0813";
        K7_VERIFY_SQL(db,
                      exec("INSERT INTO T_PartAuthority (PartName, Code, FunctionName, Authority, "
                           "tag) VALUES ('财务', ?, ?, ?, ?)",
                           {code, r[1], on ? 1 : 0, on ? 2 : 1}));
    }

    TFrm_UserLimit dlg(*f.data, Mode::AddOperator);
    QCOMPARE(dlg.windowTitle(), QString("新增操作员"));
    // Before a role is chosen the tree is empty.
    QCOMPARE(dlg.findChild<QTreeWidget *>("RzCheckTree1")->topLevelItemCount(), 0);
    // Counts saved emissions; one is expected per successful save.
    QSignalSpy saved(&dlg, &TFrm_UserLimit::saved);
    dlg.findChild<QLineEdit *>("Edit_Name")->setText("张三");
    choose(dlg, role);
    // Saves through btSave, so the button's wiring is checked along with save.
    QTest::mouseClick(dlg.findChild<QPushButton *>("btSave"), Qt::LeftButton);
    QCOMPARE(seams.texts(), QStringList{"添加操作员成功"});
    QCOMPARE(saved.count(), 1);
    QCOMPARE(dlg.result(), 0); // stays open for the next one

    const QList<QVariantList> row =
        db.rows("SELECT Permit, PartName, IsUser FROM admin WHERE UserName = '张三'");
    QCOMPARE(row.size(), 1);
    QCOMPARE(row[0][0].toInt(), permit);
    QCOMPARE(row[0][1].toString(), role);
    QCOMPARE(row[0][2].toInt(), 1); // he can log in

    CurrentOperator op;
    // Logging him in with the stored Permit reads his rights by position, which must match the
    // role's list exactly.
    QVERIFY(op.login(db, "张三", permit));
    for (int pos = 1; pos <= CurrentOperator::kRightCount; ++pos)
        QVERIFY2(op.right(pos) == granted.contains(pos), qPrintable(QString::number(pos)));
    // Code for code, the role's rows in code order are his rows in UserAuthorityID order.
    QCOMPARE(db.rows("SELECT Code, FunctionName, Authority, Tag FROM T_UserAuthority "
                     "WHERE UserName = '张三' ORDER BY UserAuthorityID"),
             db.rows("SELECT Code, FunctionName, Authority, tag FROM T_PartAuthority "
                     "WHERE PartName = ? ORDER BY Code",
                     {role}));
}

void TestRightsEditor::addRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty name") << ""
                                << "普通用户"
                                << ""
                                << "用户名不得为空!"
                                << "Edit_Name";
    QTest::newRow("blanks only") << "   "
                                 << "普通用户"
                                 << ""
                                 << "用户名不得为空!"
                                 << "Edit_Name";
    QTest::newRow("no role") << "张三"
                             << ""
                             << ""
                             << "请给用户指定权限!"
                             << "Combo_User";
    // Names are compared ignoring case and outer blanks, so admin and " Admin " both collide with
    // the seeded Admin.
    QTest::newRow("name taken, other case") << "admin"
                                            << "普通用户"
                                            << ""
                                            << "用户名重复,请换一个用户名!"
                                            << "Edit_Name";
    QTest::newRow("name taken, blanks around") << " Admin "
                                               << "普通用户"
                                               << ""
                                               << "用户名重复,请换一个用户名!"
                                               << "Edit_Name";
    // Eleven hanzi at 2 bytes each make 22 bytes, over the limit; ten make exactly 20 and pass in
    // addStoresWhatWasTyped.
    QTest::newRow("name over 20 bytes") << "一二三四五六七八九十壹"
                                        << "普通用户"
                                        << ""
                                        << "用户名不得超过20个字节(一个汉字占2个字节)!"
                                        << "Edit_Name";
    // 201 characters, one over the limit.
    QTest::newRow("description too long")
        << "张三"
        << "普通用户" << QString(201, u'说') << "用户描述不得超过200个字!"
        << "Memo_User";
}

void TestRightsEditor::addRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(QString, remark);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.db();
    // Counted first, so the checks show that a refusal writes nothing.
    const int operators = db.value("SELECT COUNT(*) FROM admin").toInt();
    const int rights = db.value("SELECT COUNT(*) FROM T_UserAuthority").toInt();
    TFrm_UserLimit dlg(*f.data, Mode::AddOperator);
    showActive(dlg);
    dlg.findChild<QLineEdit *>("Edit_Name")->setText(name);
    dlg.findChild<QLineEdit *>("Edit_Pass")->setText("pw");
    dlg.findChild<QPlainTextEdit *>("Memo_User")->setPlainText(remark);
    choose(dlg, role);
    // save is called directly and must refuse with a single warning. Focus moves to the field at
    // fault, and every field stays as typed.
    QVERIFY(!dlg.save());
    QCOMPARE(seams.texts(), QStringList{message});
    QCOMPARE(seams.shown.first().caption, QString("警告"));
    QCOMPARE(seams.shown.first().icon, Seams::Icon::Information);
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit_Name")->text(), name);
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit_Pass")->text(), QString("pw"));
    QCOMPARE(dlg.findChild<QPlainTextEdit *>("Memo_User")->toPlainText(), remark);
    QCOMPARE(db.value("SELECT COUNT(*) FROM admin").toInt(), operators);
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_UserAuthority").toInt(), rights);
}

void TestRightsEditor::addStoresWhatWasTyped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("stored"); // the name as kept
    QTest::newRow("no password stays empty") << "张三"
                                             << ""
                                             << "张三";
    // Blanks and a quote must go into the hash unchanged.
    QTest::newRow("password with blanks and quote") << "张三"
                                                    << " it's 密码 "
                                                    << "张三";
    QTest::newRow("blanks around the name go") << "  张三  "
                                               << "x"
                                               << "张三";
    // A quote in the name must be stored as typed.
    QTest::newRow("quote in the name") << "O'Brien"
                                       << "x"
                                       << "O'Brien";
    QTest::newRow("exactly 20 bytes") << "一二三四五六七八九十"
                                      << "x"
                                      << "一二三四五六七八九十";
}

void TestRightsEditor::addStoresWhatWasTyped()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, stored);
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    TFrm_UserLimit dlg(*f.data, Mode::AddOperator);
    dlg.findChild<QLineEdit *>("Edit_Name")->setText(name);
    dlg.findChild<QLineEdit *>("Edit_Pass")->setText(password);
    dlg.findChild<QPlainTextEdit *>("Memo_User")->setPlainText("  仓库主管 ");
    choose(dlg, "普通用户");
    QVERIFY(dlg.save());
    const QList<QVariantList> row =
        f.db().rows("SELECT Password, Remark FROM admin WHERE UserName = ?", {stored});
    QCOMPARE(row.size(), 1);
    const QString kept = row[0][0].toString();
    // No password is stored as empty text rather than as a hash of the empty string.
    if (password.isEmpty()) {
        QCOMPARE(kept, QString());
    } else {
        QVERIFY(Passwords::isHash(kept));
        QVERIFY(Passwords::matches(kept, password));
        if (password != password.trimmed()) // blanks are part of a password
            QVERIFY(!Passwords::matches(kept, password.trimmed()));
    }
    // The remark is kept trimmed.
    QCOMPARE(row[0][1].toString(), QString("仓库主管"));
    // He gets 47 rights rows from the chosen role.
    QCOMPARE(
        f.db().value("SELECT COUNT(*) FROM T_UserAuthority WHERE UserName = ?", {stored}).toInt(),
        47);
}

void TestRightsEditor::addFailureKeepsNothing()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    // Inserting his rights fails, so the add must be undone as a whole: no admin row, no saved
    // signal and one failure box, while the typed name stays for a retry.
    QVERIFY(f.blockWrites("T_UserAuthority", "INSERT"));
    TFrm_UserLimit dlg(*f.data, Mode::AddOperator);
    QSignalSpy saved(&dlg, &TFrm_UserLimit::saved);
    dlg.findChild<QLineEdit *>("Edit_Name")->setText("张三");
    choose(dlg, "普通用户");
    QVERIFY(!dlg.save());
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].caption, QString("失败"));
    QVERIFY(seams.lastText().startsWith("添加操作员失败"));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(f.db().value("SELECT COUNT(*) FROM admin WHERE UserName = '张三'").toInt(), 0);
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit_Name")->text(), QString("张三"));
}

void TestRightsEditor::editShowsOperatorWithoutPassword()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    // Stored as a hash, yet the edit field must show empty.
    QVERIFY(f.addUser("李四", "普通用户", Passwords::hash("secret")));
    K7_VERIFY_SQL(f.db(), exec("UPDATE admin SET Remark = '业务员' WHERE UserName = '李四'"));
    QVERIFY(f.giveTemplate("李四", 1));
    // Only his 0601 row gets tag 2, not the role's. The tree must therefore show his own rows:
    // 0601 checked, its group 06 partly checked and 0101 clear.
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_UserAuthority SET Tag = 2 WHERE Code = '0601'"));
    TFrm_UserLimit dlg(*f.data, Mode::EditOperator, f.userId("李四"));
    QCOMPARE(dlg.windowTitle(), QString("编辑操作员"));
    auto *name = dlg.findChild<QLineEdit *>("Edit_Name");
    QCOMPARE(name->text(), QString("李四"));
    QVERIFY(!name->isEnabled());
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit_Pass")->text(), QString());
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit_Pass")->echoMode(), QLineEdit::Password);
    QCOMPARE(dlg.findChild<QComboBox *>("Combo_User")->currentText(), QString("普通用户"));
    QCOMPARE(dlg.findChild<QPlainTextEdit *>("Memo_User")->toPlainText(), QString("业务员"));
    // His own rows, not the role's.
    auto *tree = dlg.findChild<QTreeWidget *>("RzCheckTree1");
    QCOMPARE(Rights::findNode(tree, "0601")->checkState(0), Qt::Checked);
    QCOMPARE(Rights::findNode(tree, "06")->checkState(0), Qt::PartiallyChecked);
    QCOMPARE(Rights::findNode(tree, "0101")->checkState(0), Qt::Unchecked);
    QCOMPARE(seams.shown.size(), 0);
}

void TestRightsEditor::editPassword_data()
{
    QTest::addColumn<QString>("typed");
    // An empty field leaves the stored hash as it was; typing replaces it with a hash of the new
    // text.
    QTest::newRow("left empty keeps the password") << "";
    QTest::newRow("typed replaces it") << "新密码";
}

void TestRightsEditor::editPassword()
{
    QFETCH(QString, typed);
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    const QString old = Passwords::hash("secret");
    QVERIFY(f.addUser("李四", "普通用户", old));
    QVERIFY(f.giveTemplate("李四", 1));
    TFrm_UserLimit dlg(*f.data, Mode::EditOperator, f.userId("李四"));
    dlg.findChild<QLineEdit *>("Edit_Pass")->setText(typed);
    QVERIFY(dlg.save());
    const QString stored =
        f.db().value("SELECT Password FROM admin WHERE UserName = '李四'").toString();
    if (typed.isEmpty()) {
        QCOMPARE(stored, old);
    } else {
        QVERIFY(Passwords::isHash(stored));
        QVERIFY(Passwords::matches(stored, typed));
    }
}

void TestRightsEditor::editRoleChangeWritesNewRoleTicks()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    QVERIFY(f.addUser("李四", "超级管理员"));
    // He starts with every right ticked, like the super administrator role.
    QVERIFY(f.giveTemplate("李四", 2));
    TFrm_UserLimit dlg(*f.data, Mode::EditOperator, f.userId("李四"));
    QSignalSpy saved(&dlg, &TFrm_UserLimit::saved);
    // Choosing another role replaces the ticks with that role's, so 0103 is clear before saving.
    choose(dlg, "普通用户");
    auto *tree = dlg.findChild<QTreeWidget *>("RzCheckTree1");
    QCOMPARE(Rights::findNode(tree, "0103")->checkState(0), Qt::Unchecked);
    QTest::mouseClick(dlg.findChild<QPushButton *>("btSave"), Qt::LeftButton);
    QCOMPARE(seams.texts(), QStringList{"保存成功"});
    QCOMPARE(saved.count(), 1);
    // Unlike adding, a saved edit closes the dialog as accepted.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const QList<QVariantList> row =
        f.db().rows("SELECT Permit, PartName FROM admin WHERE UserName = '李四'");
    QCOMPARE(row[0][0].toInt(), 1);
    QCOMPARE(row[0][1].toString(), QString("普通用户"));
    // Each code ends with the same tag and authority as in the new role.
    QCOMPARE(f.rights("T_UserAuthority", "UserName", "李四"),
             f.rights("T_PartAuthority", "PartName", "普通用户"));
}

void TestRightsEditor::chosenRolePreviewsItsOwnRights()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    K7_VERIFY_SQL(f.db(), exec("INSERT INTO T_Part (PartName, Remark) VALUES ('财务', '')"));
    K7_VERIFY_SQL(f.db(),
                  exec("INSERT INTO T_PartAuthority (PartName, Code, FunctionName, Authority, "
                       "tag) SELECT '财务', Code, FunctionName, 0, 1 FROM T_System"));
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_PartAuthority SET tag = 2, Authority = 1 "
                               "WHERE PartName = '财务' AND Code = '0606'"));
    TFrm_UserLimit dlg(*f.data, Mode::AddOperator);
    auto *tree = dlg.findChild<QTreeWidget *>("RzCheckTree1");
    choose(dlg, "财务");
    QCOMPARE(Rights::findNode(tree, "0606")->checkState(0), Qt::Checked);
    QCOMPARE(Rights::findNode(tree, "0101")->checkState(0), Qt::Unchecked);
    choose(dlg, "超级管理员");
    QCOMPARE(Rights::findNode(tree, "0101")->checkState(0), Qt::Checked);
    choose(dlg, "");
    QCOMPARE(tree->topLevelItemCount(), 0);
}

void TestRightsEditor::editRoleRights()
{
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    Database &db = f.db();
    f.data->op().login(db, "Admin", 0); // holds right 0813
    // Hides every DotSize 1 row first; after the save, two of them must be shown again.
    K7_VERIFY_SQL(db, exec("UPDATE T_FieldShow SET Show = 0 WHERE DotSize = 1"));
    // Role names and remarks before the edit, so the check afterwards shows that saving leaves
    // T_Part as it was.
    const QList<QVariantList> role = db.rows("SELECT PartName, Remark FROM T_Part");
    TFrm_UserLimit dlg(*f.data, Mode::EditRole, f.roleId("普通用户"));
    QCOMPARE(dlg.windowTitle(), QString("编辑角色"));
    QCOMPARE(dlg.findChild<QLabel *>("Label1")->text(), QString("角色名称"));
    QCOMPARE(dlg.findChild<QLabel *>("Label4")->text(), QString("角色描述"));
    // Role mode relabels the name and remark fields and hides the password and role widgets.
    for (const char *hidden : {"Label2", "Edit_Pass", "Label3", "Combo_User"})
        QVERIFY2(dlg.findChild<QWidget *>(hidden)->isHidden(), hidden);
    QCOMPARE(dlg.findChild<QLineEdit *>("Edit_Name")->text(), QString("普通用户"));
    QVERIFY(!dlg.findChild<QLineEdit *>("Edit_Name")->isEnabled());
    QCOMPARE(dlg.findChild<QPlainTextEdit *>("Memo_User")->toPlainText(), QString("日常业务操作"));

    auto *tree = dlg.findChild<QTreeWidget *>("RzCheckTree1");
    // Ticks 0601 and clears 0102 in the tree; the save writes both back to the role's rows.
    Rights::findNode(tree, "0601")->setCheckState(0, Qt::Checked);
    Rights::findNode(tree, "0102")->setCheckState(0, Qt::Unchecked);
    QVERIFY(dlg.save());
    QCOMPARE(seams.texts(), QStringList{"保存成功"});
    const QMap<QString, QString> after = f.rights("T_PartAuthority", "PartName", "普通用户");
    // A ticked function reads 2/1, its group, now partly ticked, 3/0, a cleared function 1/0, and
    // the untouched 0101 stays 2/1.
    QCOMPARE(after.value("0601"), QString("2/1"));
    QCOMPARE(after.value("06"), QString("3/0"));
    QCOMPARE(after.value("0102"), QString("1/0"));
    QCOMPARE(after.value("0101"), QString("2/1"));
    QCOMPARE(db.rows("SELECT PartName, Remark FROM T_Part"), role);
    // The other role and the operators are untouched.
    QCOMPARE(f.rights("T_UserAuthority", "UserName", "Admin").value("0601"), QString("2/1"));
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_FieldShow WHERE DotSize = 1 AND Show = 1").toInt(),
             2);
}

void TestRightsEditor::editMissing_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("operator") << int(Mode::EditOperator);
    QTest::newRow("role") << int(Mode::EditRole);
}

void TestRightsEditor::editMissing()
{
    QFETCH(int, mode);
    K7_OPERATOR_FIXTURE(f);
    FakeSeams seams;
    // 999 matches no operator and no role.
    TFrm_UserLimit dlg(*f.data, Mode(mode), 999);
    // The dialog reports the missing row once, disables saving, and save refuses as well.
    QVERIFY(!dlg.isLoaded());
    QCOMPARE(seams.shown.size(), 1);
    QVERIFY(!dlg.findChild<QPushButton *>("btSave")->isEnabled());
    QVERIFY(!dlg.save());
}

QTEST_MAIN(TestRightsEditor)
#include "tst_rightseditor.moc"
