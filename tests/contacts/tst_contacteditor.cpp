/*
 * Checks TFrm_AddContact, the dialog that adds and edits a customer's recipients (Contact rows),
 * along with the contact commands and the TFrm_Selectsjr picker. Each test builds a customer
 * fixture, uses FakeSeams to record shown messages, queued answers and opened URLs, seeds three
 * recipients of customer C01 and logs in an operator with a permit level. It then opens the
 * customer list so that Qry_Contact holds C01's recipients. Tests type into named boxes, save, or
 * move with the RecordNavigator, then check both the database rows and the shared record set. init
 * fixes the clock and cleanup restores it, so saved timestamps can be repeated.
 */
#include "contacts/contacteditor.h"
#include "contacts/contactentry.h"
#include "contacts/recipientpicker.h"
#include "model/clock.h"
#include "model/recordset.h"
#include "support/boxes.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "support/writeblock.h"
#include "widgets/datagrid.h"
#include "widgets/historywindow.h"
#include "widgets/recordnavigator.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {
using Mode = TFrm_AddContact::Mode;

// Fails the running test, naming the box, when Boxes::type cannot type into it.
void type(QWidget &dlg, const char *name, const QString &text)
{
    QVERIFY2(Boxes::type(dlg, QLatin1String(name), text), name);
}

QString text(QWidget &dlg, const char *name)
{
    return Boxes::text(dlg, QLatin1String(name));
}

// C01 (北京华信…) gets three recipients: 王五 and 钱七 of 张三, 赵六 of 李四.
void addRecipients(Database &db)
{
    // Clears Contact so each test sees exactly the three seeded rows.
    K7_VERIFY_SQL(db, exec("DELETE FROM Contact"));
    struct R
    {
        const char *name, *company, *owner, *department;
    };
    // One operator owns the first and third rows and another owns the second; the second's long
    // Department value is checked by the ownership test.
    const R rows[] = {{"王五", "旧公司", "张三", ""},
                      {"赵六", "赵家公司", "李四", "110101199001011234"},
                      {"钱七", "钱家公司", "张三", "X1"}};
    // Every row gets the same phone, address and birthday; the edit test checks that the birthday
    // survives a save.
    for (const R &r : rows)
        QVERIFY2(db.exec("INSERT INTO Contact (CustCode, ContactName, Company, F_User, "
                         "Department, Tel, Address, Birthday) VALUES ('C01', ?, ?, ?, ?, "
                         "'010-1', '北京', ?)",
                         {QString::fromUtf8(r.name), QString::fromUtf8(r.company),
                          QString::fromUtf8(r.owner), QString::fromUtf8(r.department),
                          QDateTime(QDate(1990, 1, 2), QTime(0, 0))}),
                 qPrintable(db.lastError()));
}

// The customer list on C01 (or on nothing when `none`), its recipients following.
void openCustomers(TFrm_Data &data, bool none = false)
{
    // The filter 1 = 0 matches no customer, so the list opens empty; otherwise the customer
    // reached must be C01.
    QVERIFY(
        data.Qry_Cust->openKeyed("Custom", "CustID", none ? "1 = 0" : QString(), {}, "CustCode"));
    if (!none)
        QCOMPARE(data.currentCustCode(), QStringLiteral("C01"));
}

bool okEnabled(QWidget &dlg)
{
    return dlg.findChild<QPushButton *>("Btn_OK")->isEnabled();
}

int locateContact(TFrm_Data &data, const char *name)
{
    // Gives the row index, negative when no row matches, so setCurrentRow on a missing name fails
    // the QVERIFY around it.
    return data.Qry_Contact->locate("ContactName", QString::fromUtf8(name));
}
} // namespace

class TestContactEditor : public QObject
{
    Q_OBJECT
private slots:
    // Each test runs at a fixed time; the history test moves it forward between saves.
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    void cleanup() { Clock::reset(); }
    void commandsDoNothingWithoutRows();
    void addWritesTheRowAsTyped();
    void editShowsTheRecipientsCompanyAndKeepsOwnerAndBirthday_data();
    void editShowsTheRecipientsCompanyAndKeepsOwnerAndBirthday();
    void ownershipDisablesSaveForGood();
    void deleteRules_data();
    void deleteRules();
    void failedSaveKeepsTheBoxes_data();
    void failedSaveKeepsTheBoxes();
    void changedOrDeletedMeanwhileIsRefused_data();
    void changedOrDeletedMeanwhileIsRefused();
    void addModeNavigatorCopiesTheRowReached();
    void savedByTheQuestionThenOkStoresOnce_data();
    void savedByTheQuestionThenOkStoresOnce();
    void changedInputIsAskedFor_data();
    void changedInputIsAskedFor();
    void mailAndCountryPicker();
    void pickerCopiesTheConsigneeBlock();
    void historyButtonShowsTheRecordsChanges();
};

void TestContactEditor::commandsDoNothingWithoutRows()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    K7_VERIFY_SQL(data.db(), exec("DELETE FROM Contact"));
    // With no customer, adding is refused; with C01 but no recipients, edit and delete are
    // refused; no message is shown in any case.
    openCustomers(data, true);
    QVERIFY(!contactCommands().addRecord(data, nullptr));
    openCustomers(data);
    QCOMPARE(data.Qry_Contact->rowCount(), 0);
    QVERIFY(!contactCommands().editRecord(data, nullptr));
    QVERIFY(!contactCommands().removeRecord(data, nullptr));
    QVERIFY(seams.shown.isEmpty());
}

void TestContactEditor::addWritesTheRowAsTyped()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    f.loginWith("张三", 1, {41});
    openCustomers(data);
    const int before = data.Qry_Contact->rowCount();

    TFrm_AddContact dlg(data, Mode::Add);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("新增收件单位"));
    QCOMPARE(dlg.findChild<QPushButton *>("Btn_OK")->text(), QStringLiteral("新增(&A)"));
    // Add mode starts with an empty company box.
    QCOMPARE(text(dlg, "Combo_Cust"), QString());
    // Blanks, a quote, percent, underscore and semicolon must reach the database exactly as typed,
    // blanks included.
    const QString odd = QStringLiteral(" O'Neil 100%_; ");
    type(dlg, "Combo_Cust", QStringLiteral("收件公司甲"));
    type(dlg, "Edit_Name", odd);
    type(dlg, "Edit_Tel", QStringLiteral("021-555"));
    type(dlg, "Combo_Depart", QStringLiteral("ID-9"));
    type(dlg, "Memo1", QStringLiteral("两行\n备注"));
    QVERIFY(dlg.save());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));

    // The shared set (and so the grid) holds the new row without a reload.
    QCOMPARE(data.Qry_Contact->rowCount(), before + 1);
    QCOMPARE(data.Qry_Contact->value("ContactName").toString(), odd);
    // kh receives the customer's name and F_User the logged-in operator, neither of them typed;
    // Birthday stays null because nothing in the dialog sets it.
    QSqlQuery q = data.db().query("SELECT CustCode, kh, Company, F_User, Department, introduce, "
                                  "Birthday FROM Contact WHERE ContactName = ?",
                                  {odd});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("C01"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("北京华信国际贸易有限公司"));
    QCOMPARE(q.value(2).toString(), QStringLiteral("收件公司甲"));
    QCOMPARE(q.value(3).toString(), QStringLiteral("张三"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("ID-9"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("两行\n备注"));
    QVERIFY(q.value(6).isNull());
}

void TestContactEditor::editShowsTheRecipientsCompanyAndKeepsOwnerAndBirthday_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    const QString customer = QStringLiteral("北京华信国际贸易有限公司");
    QTest::newRow("own company") << QStringLiteral("旧公司") << QStringLiteral("旧公司");
    // For an empty or blank-only company, the box shows the customer's name, and saving writes
    // that name back into Company.
    QTest::newRow("none of its own") << QString() << customer;
    QTest::newRow("blanks only") << QStringLiteral("  ") << customer;
}

void TestContactEditor::editShowsTheRecipientsCompanyAndKeepsOwnerAndBirthday()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    K7_VERIFY_SQL(data.db(),
                  exec("UPDATE Contact SET Company = ? WHERE ContactName = '王五'", {stored}));
    // Permit 0 may edit any recipient, so ownership does not block the save.
    f.loginWith("Admin", 0, {});
    openCustomers(data);
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, "王五")));

    TFrm_AddContact dlg(data, Mode::Edit);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("编辑收件单位"));
    QCOMPARE(dlg.findChild<QPushButton *>("Btn_OK")->text(), QStringLiteral("保存(&S)"));
    QCOMPARE(text(dlg, "Combo_Cust"), shown);
    QCOMPARE(text(dlg, "Edit_Name"), QStringLiteral("王五"));
    type(dlg, "Edit_Mobile", QStringLiteral("13800000000"));
    QVERIFY(dlg.save());

    QSqlQuery q = data.db().query(
        "SELECT Company, F_User, Birthday, Mobile, kh FROM Contact WHERE ContactName = '王五'");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), shown);
    QCOMPARE(q.value(1).toString(), QStringLiteral("张三"));
    // The birthday, which the dialog has no box for, is kept through the edit.
    QCOMPARE(q.value(2).toDate(), QDate(1990, 1, 2));
    QCOMPARE(q.value(3).toString(), QStringLiteral("13800000000"));
    QCOMPARE(q.value(4).toString(), QStringLiteral("北京华信国际贸易有限公司"));
    // The shared record set shows the new mobile without a reload.
    QCOMPARE(data.Qry_Contact->value("Mobile").toString(), QStringLiteral("13800000000"));
}

void TestContactEditor::ownershipDisablesSaveForGood()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    openCustomers(data);

    // This operator owns two of the three recipients but not the one selected next.
    f.loginWith("张三", 1, {41});
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, "赵六")));
    {
        TFrm_AddContact dlg(data, Mode::Edit);
        // Another owner's row is still shown in full; only saving is blocked.
        QCOMPARE(text(dlg, "Combo_Depart"), QStringLiteral("110101199001011234"));
        QVERIFY(!okEnabled(dlg));
        // Moving on to one of his own recipients does not give the button back.
        dlg.findChild<RecordNavigator *>()->move(RecordNavigator::Last);
        QCOMPARE(text(dlg, "Edit_Name"), QStringLiteral("钱七"));
        QVERIFY(!okEnabled(dlg));
        QVERIFY(!dlg.save());
    }
    // Opened fresh on one of his own rows, the dialog allows saving.
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, "钱七")));
    {
        TFrm_AddContact dlg(data, Mode::Edit);
        QVERIFY(okEnabled(dlg));
    }
    // Logged in with permit 0, the other owner's row can be saved.
    f.loginWith("Admin", 0, {});
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, "赵六")));
    TFrm_AddContact dlg(data, Mode::Edit);
    QVERIFY(okEnabled(dlg));
}

void TestContactEditor::deleteRules_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("permit");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<QString>("message");
    // The refusal names ownership; the question asks before deleting.
    const QString refused = QStringLiteral("不是你的联系人，你没有权限删除！");
    const QString question = QStringLiteral("你确定要删除该联系人吗！");
    QTest::newRow("own, yes") << "张三" << 1 << "王五" << int(Seams::Yes) << true << question;
    QTest::newRow("own, no") << "张三" << 1 << "王五" << int(Seams::No) << false << question;
    QTest::newRow("another's") << "张三" << 1 << "赵六" << int(Seams::Yes) << false << refused;
    QTest::newRow("permit 0, another's")
        << "Admin" << 0 << "赵六" << int(Seams::Yes) << true << question;
    // Any level but 0 counts as an ordinary user here.
    QTest::newRow("permit 2") << "王二" << 2 << "赵六" << int(Seams::Yes) << false << refused;
}

void TestContactEditor::deleteRules()
{
    QFETCH(QString, op);
    QFETCH(int, permit);
    QFETCH(QString, contact);
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    QFETCH(QString, message);
    const QString refused = QStringLiteral("不是你的联系人，你没有权限删除！");
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    // The queued answer is taken by the question; a refused delete asks nothing, so the answer
    // goes unused.
    seams.answers << answer;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    f.loginWith(op, permit, {41});
    openCustomers(data);
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, contact.toUtf8().constData())));

    // removeRecord reports true only when the row was deleted.
    QCOMPARE(contactCommands().removeRecord(data, nullptr), deleted);
    QCOMPARE(seams.texts(), QStringList{message});
    // Enter on the question answers No.
    if (message != refused)
        QVERIFY(seams.shown.last().buttons & Seams::SafeDefault);
    // Both the database and the record set must agree: three rows drop to two on delete.
    const int stored =
        data.db().value("SELECT COUNT(*) FROM Contact WHERE ContactName = ?", {contact}).toInt();
    QCOMPARE(stored, deleted ? 0 : 1);
    QCOMPARE(data.Qry_Contact->rowCount(), deleted ? 2 : 3);
}

void TestContactEditor::failedSaveKeepsTheBoxes_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("add") << true;
    QTest::newRow("edit") << false;
}

void TestContactEditor::failedSaveKeepsTheBoxes()
{
    QFETCH(bool, adding);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    f.loginWith("张三", 1, {41});
    openCustomers(data);
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, "王五")));
    // The write this mode would issue (INSERT when adding, UPDATE when editing) is made to fail.
    QVERIFY(blockWrites(data.db(), "Contact", adding ? "INSERT" : "UPDATE"));

    TFrm_AddContact dlg(data, adding ? Mode::Add : Mode::Edit);
    type(dlg, "Edit_Name", QStringLiteral("新名字"));
    QVERIFY(!dlg.save());
    // A result of 0 means the dialog was neither accepted nor closed by the failed save.
    QCOMPARE(dlg.result(), 0);
    QVERIFY(seams.lastText().startsWith(QStringLiteral("保存失败：")));
    QCOMPARE(text(dlg, "Edit_Name"), QStringLiteral("新名字"));
    // Nothing half-saved shows in the grid, nor is written later by a move.
    QCOMPARE(data.Qry_Contact->rowCount(), 3);
    QCOMPARE(data.Qry_Contact->state(), RecordSet::State::Browse);
    QVERIFY(data.Qry_Contact->locate("ContactName", QStringLiteral("新名字")) < 0);
    dlg.reject();
    // After the dialog is rejected, the original row is still stored once.
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM Contact WHERE ContactName = '王五'").toInt(), 1);
}

void TestContactEditor::changedOrDeletedMeanwhileIsRefused_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("shownAfter");
    // A change elsewhere answered Yes reloads and shows 139; No keeps the typed 188; a deletion
    // only offers OK and keeps 188.
    QTest::newRow("changed, read again") << false << int(Seams::Yes) << "139";
    QTest::newRow("changed, input kept") << false << int(Seams::No) << "188";
    QTest::newRow("deleted") << true << int(Seams::Ok) << "188";
}

// Another workstation (a second connection) changes or deletes the recipient open here.
void TestContactEditor::changedOrDeletedMeanwhileIsRefused()
{
    QFETCH(bool, deleted);
    QFETCH(int, answer);
    QFETCH(QString, shownAfter);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    f.loginWith("张三", 1, {41});
    openCustomers(data);
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, "王五")));
    TFrm_AddContact dlg(data, Mode::Edit);
    QString error;
    // A separate connection opened with the fixture's parameters acts as the other workstation.
    auto other = Database::open(f.holder.params(), &error);
    QVERIFY2(other, qPrintable(error));
    // The update raises RowVersion and records ChangedBy, whose name the refusal message must
    // quote.
    if (deleted)
        K7_VERIFY_SQL(*other, exec("DELETE FROM Contact WHERE ContactName = '王五'"));
    else
        K7_VERIFY_SQL(*other, exec("UPDATE Contact SET Mobile = '139', ChangedBy = '李四', "
                                   "RowVersion = RowVersion + 1 WHERE ContactName = '王五'"));
    type(dlg, "Edit_Mobile", QStringLiteral("188"));
    // The answer is queued after typing, so it is spent on the question the failed save raises.
    seams.answers << answer;
    QVERIFY(!dlg.save());
    QVERIFY2(seams.lastText().startsWith(QStringLiteral("保存失败：")),
             qPrintable(seams.lastText()));
    QVERIFY2(seams.lastText().contains(deleted ? QStringLiteral("该记录已被其他用户删除")
                                               : QStringLiteral("该记录已被其他用户（李四）")),
             qPrintable(seams.lastText()));
    QCOMPARE(text(dlg, "Edit_Mobile"), shownAfter);
    // The typed 188 never reaches any row.
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM Contact WHERE Mobile = '188'").toInt(), 0);
}

void TestContactEditor::addModeNavigatorCopiesTheRowReached()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    f.loginWith("张三", 1, {41});
    openCustomers(data);

    TFrm_AddContact dlg(data, Mode::Add);
    auto *nav = dlg.findChild<RecordNavigator *>();
    // The navigator buttons carry Chinese captions and tooltips.
    QCOMPARE(nav->button(RecordNavigator::First)->text(), QStringLiteral("第一条"));
    QCOMPARE(nav->button(RecordNavigator::Last)->toolTip(), QStringLiteral("最后一条记录"));
    // In add mode, moving copies the reached row into the boxes, and saving adds a second row with
    // that name.
    nav->move(RecordNavigator::Last);
    QCOMPARE(text(dlg, "Edit_Name"), QStringLiteral("钱七"));
    QCOMPARE(text(dlg, "Combo_Cust"), QStringLiteral("钱家公司"));
    QVERIFY(dlg.save());
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM Contact WHERE ContactName = '钱七'").toInt(), 2);
}

void TestContactEditor::savedByTheQuestionThenOkStoresOnce_data()
{
    QTest::addColumn<int>("move");
    // Next from the unsaved new row reaches no row, yet the question still stores it.
    QTest::newRow("next (none after the new row)") << int(RecordNavigator::Next);
    QTest::newRow("first") << int(RecordNavigator::First);
}

// Once the question's 是 has stored the new recipient, the editor edits rows: OK adds nothing.
void TestContactEditor::savedByTheQuestionThenOkStoresOnce()
{
    QFETCH(int, move);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    seams.answers << int(Seams::Yes);
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    f.loginWith("Admin", 0, {});
    openCustomers(data);

    TFrm_AddContact dlg(data, Mode::Add);
    type(dlg, "Edit_Name", QStringLiteral("孙八"));
    type(dlg, "Edit_Tel", QStringLiteral("021-8"));
    // Typed input makes the move ask whether to save; the queued Yes stores the row, and the title
    // switches to edit.
    dlg.findChild<RecordNavigator *>()->move(RecordNavigator::Move(move));
    QCOMPARE(seams.texts(), QStringList{QStringLiteral("数据已修改，是否保存？")});
    QCOMPARE(dlg.windowTitle(), QStringLiteral("编辑收件单位"));
    // OK now updates the stored row: three seeded rows plus one gives four.
    QVERIFY(dlg.save());
    const auto count = [&data](const char *name) {
        return data.db()
            .value("SELECT COUNT(*) FROM Contact WHERE ContactName = ?", {QString::fromUtf8(name)})
            .toInt();
    };
    QCOMPARE(count("孙八"), 1);
    QCOMPARE(count("王五"), 1);
    QCOMPARE(data.db().value("SELECT COUNT(*) FROM Contact").toInt(), 4);
}

void TestContactEditor::changedInputIsAskedFor_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<bool>("left"); // moved on, or closed
    // Each way of leaving gets four rows: unchanged, Yes, No and Cancel; only Cancel keeps the
    // operator where he is.
    for (const char *how : {"next", "escape", "close"}) {
        const QString h = QString::fromLatin1(how);
        const auto name = [&h](const char *answer) { return h + QString::fromUtf8(answer); };
        // Without typing nothing is asked, so the queued 0 is never used.
        QTest::newRow(qPrintable(name(", unchanged"))) << h << false << 0 << false << true;
        QTest::newRow(qPrintable(name(", 是"))) << h << true << int(Seams::Yes) << true << true;
        QTest::newRow(qPrintable(name(", 否"))) << h << true << int(Seams::No) << false << true;
        QTest::newRow(qPrintable(name(", 取消")))
            << h << true << int(Seams::Cancel) << false << false;
    }
}

void TestContactEditor::changedInputIsAskedFor()
{
    QFETCH(QString, how);
    QFETCH(bool, typed);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QFETCH(bool, left);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    seams.answers << answer;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    f.loginWith("Admin", 0, {});
    openCustomers(data);
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, "王五")));

    TFrm_AddContact dlg(data, Mode::Edit);
    // Counts finished to tell whether the dialog actually closed.
    QSignalSpy finished(&dlg, &QDialog::finished);
    if (typed)
        type(dlg, "Edit_Mobile", QStringLiteral("13900000000"));
    if (how == "next") {
        dlg.findChild<RecordNavigator *>()->move(RecordNavigator::Next);
        // After the first row, the next in this list is the other owner's; staying shows the first
        // row again.
        QCOMPARE(text(dlg, "Edit_Name"), left ? QStringLiteral("赵六") : QStringLiteral("王五"));
    } else {
        // The dialog must be visible for Escape and close to reach it and for isVisible to mean
        // anything.
        dlg.show();
        if (how == "escape")
            QTest::keyClick(&dlg, Qt::Key_Escape);
        else
            dlg.close();
        // One finished signal when the dialog left, none when Cancel kept it open.
        QCOMPARE(finished.size(), left ? 1 : 0);
        QCOMPARE(dlg.isVisible(), !left);
        // Saved on the way out: the command hears a save ("已保存").
        if (left)
            QCOMPARE(dlg.result(), saved ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
    QCOMPARE(seams.texts(),
             typed ? QStringList{QStringLiteral("数据已修改，是否保存？")} : QStringList{});
    const QString mobile =
        data.db().value("SELECT Mobile FROM Contact WHERE ContactName = '王五'").toString();
    // The typed number is stored only when the answer was Yes.
    QCOMPARE(mobile == QStringLiteral("13900000000"), saved);
    // What was typed stays on screen when the operator stays.
    if (typed && !left)
        QCOMPARE(text(dlg, "Edit_Mobile"), QStringLiteral("13900000000"));
}

void TestContactEditor::mailAndCountryPicker()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    openCustomers(data);
    TFrm_AddContact dlg(data, Mode::Add);
    auto *mail = dlg.findChild<QLineEdit *>("Edit_Email");
    // A double click on the empty mail box opens a bare mailto:, and the second opens the address
    // with its blanks trimmed.
    QTest::mouseDClick(mail, Qt::LeftButton);
    type(dlg, "Edit_Email", QStringLiteral("  li@example.com "));
    QTest::mouseDClick(mail, Qt::LeftButton);
    QCOMPARE(seams.opened, (QList<QUrl>{QUrl("mailto:"), QUrl("mailto:li@example.com")}));

    type(dlg, "Combo_zw", QStringLiteral("手写"));
    type(dlg, "Edit1", QStringLiteral("SX"));
    // A picker that returns nothing leaves both boxes as typed.
    dlg.setCountryPicker([](QWidget *) { return std::optional<CountryChoice>(); });
    dlg.pickCountry();
    QCOMPARE(text(dlg, "Combo_zw"), QStringLiteral("手写"));
    dlg.setCountryPicker([](QWidget *) {
        return std::optional<CountryChoice>(CountryChoice{
            QStringLiteral("US"), QStringLiteral("United States"), QStringLiteral("美国")});
    });
    // A chosen country puts its Chinese name into Combo_zw and its code into Edit1.
    dlg.pickCountry();
    QCOMPARE(text(dlg, "Combo_zw"), QStringLiteral("美国"));
    QCOMPARE(text(dlg, "Edit1"), QStringLiteral("US"));
}

void TestContactEditor::pickerCopiesTheConsigneeBlock()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    // Only 张三's own rows in the workspace; the picker still lists everyone's.
    f.loginWith("张三", 1, {});
    openCustomers(data);
    {
        TFrm_Selectsjr picker(data);
        QCOMPARE(picker.windowTitle(), QStringLiteral("请选择收件人"));
        // All three recipients are listed, including another owner's.
        QCOMPARE(picker.contacts()->rowCount(), 3);
        QVERIFY(picker.grid()->shownColumns().size() > 0);
        picker.contacts()->setCurrentRow(picker.contacts()->locate("ContactName", "王五"));
        picker.choose();
        QCOMPARE(picker.result(), int(QDialog::Accepted));
        QVERIFY(picker.choice().has_value());
        const Recipient r = *picker.choice();
        // The choice carries eight values in a fixed order, empty where the row has nothing.
        QCOMPARE(r.values, (QStringList{"旧公司", "王五", "", "010-1", "", "", "北京", ""}));
        QCOMPARE(r.value("Department"), QString());
    }
    {
        TFrm_Selectsjr picker(data);
        // Rejecting the picker leaves no choice.
        picker.reject();
        QVERIFY(!picker.choice().has_value());
    }
    // C03 has no recipients; choosing anyway gives eight empty values.
    QVERIFY(data.Qry_Cust->setCurrentRow(data.Qry_Cust->locate("CustCode", "C03")));
    TFrm_Selectsjr picker(data);
    QCOMPARE(picker.contacts()->rowCount(), 0);
    picker.choose();
    QCOMPARE(picker.choice()->values, QStringList(8, QString()));
}

// "修改记录" shows the saved edit of the record at hand, newest first; a record being added
// has none yet.
void TestContactEditor::historyButtonShowsTheRecordsChanges()
{
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    TFrm_Data &data = *f.data;
    addRecipients(data.db());
    f.loginWith("Admin", 0, {});
    openCustomers(data);
    {
        TFrm_AddContact dlg(data, Mode::Add);
        // A record being added has no saved edits, so the history button is off.
        QVERIFY(!dlg.findChild<QPushButton *>("Btn_History")->isEnabled());
    }
    QVERIFY(data.Qry_Contact->setCurrentRow(locateContact(data, "王五")));
    TFrm_AddContact dlg(data, Mode::Edit);
    type(dlg, "Edit_Mobile", QStringLiteral("13800000000"));
    QVERIFY(dlg.save());
    // A later clock stamps the second save after the first, so it is listed first.
    Clock::setFixed(QDateTime(QDate(2024, 5, 7), QTime(9, 30)));
    type(dlg, "Edit_Mobile", QStringLiteral("13900000000"));
    QVERIFY(dlg.save());

    QStringList shown;
    // The handler is registered before the click that opens the modal history; it reads the rows
    // and rejects the window so that click() returns.
    whenModal("TFrm_History", [&](QWidget *w) {
        auto *history = static_cast<TFrm_History *>(w);
        // The first save also filled in the customer's name the fixture left empty.
        RecordSet *set = history->set();
        // Only mobile changes are kept, since the first save also logged the customer's name.
        for (int row = 0; row < set->rowCount(); ++row)
            if (set->value(row, "NewValue").toString().startsWith("13"))
                shown << set->value(row, "OldValue").toString() + ">" +
                             set->value(row, "NewValue").toString() + "/" +
                             set->value(row, "Operator").toString();
        history->reject();
    });
    QPushButton *button = dlg.findChild<QPushButton *>("Btn_History");
    QVERIFY(!button->isHidden() && button->isEnabled());
    button->click();
    // Newest first: the second change, then the first, which started from empty.
    QCOMPARE(shown, (QStringList{"13800000000>13900000000/Admin", ">13800000000/Admin"}));
}

QTEST_MAIN(TestContactEditor)
#include "tst_contacteditor.moc"
