/*
 * Drives the activity editor dialog and the add, edit and delete commands through their widgets,
 * found by object name, over the fixture's seeded database. Each test builds the fixture and a
 * FakeSeams, logs in, opens the customer list and selects an activity before building the dialog,
 * which takes its customer and current activity from those lists. FakeSeams records each message
 * shown (caption, text, icon) and hands out the answers queued in it. Results are checked on the
 * widgets and on T_Schedule rows read or counted straight from the database.
 */
#include "activities/activityeditor.h"
#include "activities/activityentry.h"
#include "activityfixture.h"
#include "model/detaillink.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "widgets/tickdateedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

using Mode = TFrm_AddSchedule::Mode;

// A missing child logs its name and returns null, so a renamed widget shows up in the log before
// the caller uses the pointer.
template <typename T> T *child(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no %s", name);
    return c;
}

QComboBox *combo(QWidget &w, const char *name)
{
    return child<QComboBox>(w, name);
}

// A real mouse click does nothing on a disabled button, which is why the ownership test calls
// save() directly.
void clickOk(QWidget &dlg)
{
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_OK"), Qt::LeftButton);
}

// Clicks the picker's tick widget, as a user would, so the dialog's reaction to the tick runs
// instead of a plain setChecked.
void clickTick(QWidget &dlg)
{
    QTest::mouseClick(child<TickDateEdit>(dlg, "DateTimePicker2")->tick(), Qt::LeftButton);
}

// The dialog must be the active window for the focus checks and the Esc key click to reach it.
void showActive(QWidget &dlg)
{
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

// Puts the activity list on the activity with this subject.
void selectActivity(TFrm_Data &data, const QString &subject)
{
    RecordSet *set = data.Qry_Schedule;
    QVERIFY(set->isOpen());
    QVERIFY(set->setCurrentRow(set->locate("Subject", subject)));
}

// Whatever modal window shows up within half a second is closed and its name kept, so an
// entry that should open nothing fails instead of hanging.
QStringList closeModals()
{
    // The 50 timers fire at 10 to 500 ms, all inside the 600 ms wait, so none runs after the list
    // is deleted.
    auto *seen = new QStringList;
    for (int t = 1; t <= 50; ++t)
        QTimer::singleShot(t * 10, [seen] {
            // Only modal widgets are caught; each found one is named and closed so the waiting
            // code goes on.
            if (QWidget *w = QApplication::activeModalWidget()) {
                *seen << w->objectName();
                w->close();
            }
        });
    QTest::qWait(600);
    const QStringList out = *seen;
    delete seen;
    return out;
}

// The fixture stores reminder dates as a date-time at 00:00, so comparisons against AwokeDate use
// the same form.
QVariant midnight(const QDate &d)
{
    return QDateTime(d, QTime(0, 0));
}

} // namespace

class TestActivityEditor : public QObject
{
    Q_OBJECT
private slots:
    void addSavesSeveralAndStaysOpen();
    void saveChecksKeepTheBoxes_data();
    void saveChecksKeepTheBoxes();
    void reminderTickDrivesNeedsReminder();
    void editLoadsSavesAndCloses();
    void ownership_data();
    void ownership();
    void unreadableStartDate_data();
    void unreadableStartDate();
    void failedWriteKeepsWhatWasTyped_data();
    void failedWriteKeepsWhatWasTyped();
    void listReadAgainWhileEditing_data();
    void listReadAgainWhileEditing();
    void dropDownsFillFromTheirLists();
    void navigatorWalksTheList();
    void changedInputIsAskedFor();
    void emptyListsOpenNothing_data();
    void emptyListsOpenNothing();
    void deleteActivity_data();
    void deleteActivity();
    void failedDeleteIsReported();
};

void TestActivityEditor::addSavesSeveralAndStaysOpen()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    f.openCustomers();
    // Rows listed for C01 before adding, so the test can show that new rows join the open list.
    const int listed = f.data->Qry_Schedule->rowCount();
    TFrm_AddSchedule dlg(*f.data, Mode::Add);
    showActive(dlg);
    // Add mode: the company comes from the current customer and cannot be changed, and navigation
    // is off because there is no row to walk.
    QCOMPARE(dlg.windowTitle(), QString("新增联系活动"));
    QCOMPARE(child<QPushButton>(dlg, "Btn_OK")->text(), QString("新增(&A)"));
    QCOMPARE(combo(dlg, "Combo_Company")->currentText(), QString("北京华信国际贸易有限公司"));
    QVERIFY(!combo(dlg, "Combo_Company")->isEnabled());
    for (const char *nav : {"Btn_First", "Btn_Prior", "Btn_Next", "Btn_Last"})
        QVERIFY(!child<QPushButton>(dlg, nav)->isEnabled());
    // The contact date defaults to the fixed clock's date.
    QCOMPARE(child<QDateEdit>(dlg, "DateTimePicker1")->date(), f.today());
    QVERIFY(!child<TickDateEdit>(dlg, "DateTimePicker2")->isChecked());
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), QString());

    // First: 需要提醒 ticked by hand, reminder date left off; text with a quote mark.
    combo(dlg, "Combo_Subject")->setEditText("O'Neil 洽谈");
    combo(dlg, "Combo_Type")->setEditText("电话");
    // The contact is saved trimmed as 王五, while the memo keeps its leading blanks (see the first
    // saved row below).
    child<QLineEdit>(dlg, "Combo_Contact")->setText(" 王五 ");
    child<QPlainTextEdit>(dlg, "Memo1")->setPlainText("  第一行\n第二行");
    // Needs-reminder ticked with no reminder date gives Awoke 1 with a NULL AwokeDate, checked at
    // the end.
    child<QCheckBox>(dlg, "CB_Awoke")->setChecked(true);
    clickOk(dlg);
    // The last shown text is printed on failure, so an unexpected refusal says what it was.
    QVERIFY2(seams.shown.isEmpty(), qPrintable(seams.lastText()));
    // After an add the dialog stays open and clears subject, contact and memo. It keeps the
    // needs-reminder tick and the company for the next entry.
    QVERIFY(dlg.isVisible());
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), QString());
    QCOMPARE(child<QLineEdit>(dlg, "Combo_Contact")->text(), QString());
    QCOMPARE(child<QPlainTextEdit>(dlg, "Memo1")->toPlainText(), QString());
    QVERIFY(child<QCheckBox>(dlg, "CB_Awoke")->isChecked());
    QCOMPARE(combo(dlg, "Combo_Company")->currentText(), QString("北京华信国际贸易有限公司"));

    // Second: a reminder date and an earlier contact date.
    combo(dlg, "Combo_Subject")->setEditText("报价");
    child<QDateEdit>(dlg, "DateTimePicker1")->setDate(QDate(2024, 4, 1));
    clickTick(dlg);
    child<TickDateEdit>(dlg, "DateTimePicker2")->setDate(QDate(2024, 5, 7));
    clickOk(dlg);
    QVERIFY(seams.shown.isEmpty());
    // savedCount counts the adds made in this dialog, two here.
    QCOMPARE(dlg.savedCount(), 2);
    // The open activity list gains both rows without being reopened.
    QCOMPARE(f.data->Qry_Schedule->rowCount(), listed + 2);

    // Leaving out 回访 makes rows[0] the fixture's 报价跟进 and rows[1] and rows[2] the two new rows in
    // insert order.
    const auto rows = f.db().rows(
        "SELECT CustCode, Subject, Type, Company, Contact, StartDate, Awoke, Memo, F_User "
        "FROM T_Schedule WHERE Subject <> ? ORDER BY ScheduleID",
        {"回访"});
    QCOMPARE(rows.size(), 3);
    auto texts = [](const QVariantList &row) {
        QStringList out;
        for (const QVariant &v : row)
            out << v.toString();
        return out;
    };
    // The start date is written as yyyy-MM-dd text, and the quote mark in the subject is stored
    // unchanged.
    QCOMPARE(texts(rows[1]), (QStringList{"C01", "O'Neil 洽谈", "电话", "北京华信国际贸易有限公司",
                                          "王五", "2024-05-06", "1", "  第一行\n第二行", "张三"}));
    // The type was cleared by the first add and not typed again, so it is stored empty; an empty
    // contact is accepted. Awoke is 1 from the kept tick.
    QCOMPARE(texts(rows[2]), (QStringList{"C01", "报价", "", "北京华信国际贸易有限公司", "",
                                          "2024-04-01", "1", "", "张三"}));
    QCOMPARE(f.count("Subject = ? AND AwokeDate IS NULL", {"O'Neil 洽谈"}), 1);
    // The ticked reminder date is stored as 2024-05-07 at midnight.
    QCOMPARE(f.count("Subject = ? AND AwokeDate = ?", {"报价", midnight(QDate(2024, 5, 7))}), 1);
}

void TestActivityEditor::saveChecksKeepTheBoxes_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("subjectFocused");
    QTest::newRow("no subject") << "C01"
                                << ""
                                << "提醒"
                                << "活动主题不能为空！" << true;
    // The test inserts C03 with an empty company. Only the subject refusal moves focus to the
    // subject box.
    QTest::newRow("customer without company") << "C03"
                                              << "回访"
                                              << "警告"
                                              << "请选择一个公司名称" << false;
}

void TestActivityEditor::saveChecksKeepTheBoxes()
{
    QFETCH(QString, customer);
    QFETCH(QString, subject);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(bool, subjectFocused);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    K7_VERIFY_SQL(f.db(), exec("INSERT INTO Custom (CustCode, Company) VALUES ('C03', '')"));
    f.login("张三", 1);
    f.openCustomers(customer);
    const int before = f.count();
    TFrm_AddSchedule dlg(*f.data, Mode::Add);
    showActive(dlg);
    // Focus starts on OK, so a move to the subject box can be seen, and so can focus staying off
    // it for the company refusal.
    child<QPushButton>(dlg, "Btn_OK")->setFocus();
    combo(dlg, "Combo_Subject")->setEditText(subject);
    child<QLineEdit>(dlg, "Combo_Contact")->setText("王五");
    clickOk(dlg);
    // Exactly one message is shown, no row is written, and the typed contact and subject stay in
    // the boxes.
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].caption, caption);
    QCOMPARE(seams.shown[0].text, text);
    QCOMPARE(combo(dlg, "Combo_Subject")->hasFocus(), subjectFocused);
    QCOMPARE(f.count(), before);
    QVERIFY(dlg.isVisible());
    QCOMPARE(child<QLineEdit>(dlg, "Combo_Contact")->text(), QString("王五"));
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), subject);
}

void TestActivityEditor::reminderTickDrivesNeedsReminder()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    f.openCustomers();
    // The row is selected, changed in the database, and then selected again after the list is
    // re-read, so the dialog opens on the re-read row with Awoke 0.
    selectActivity(*f.data, "报价跟进");
    // Stored: 需要提醒 off although a reminder date is set; loading keeps both as stored.
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Schedule SET Awoke = 0 WHERE Subject = '报价跟进'"));
    f.data->scheduleLink()->refresh();
    selectActivity(*f.data, "报价跟进");
    TFrm_AddSchedule dlg(*f.data, Mode::Edit);
    showActive(dlg);
    auto *awoke = child<QCheckBox>(dlg, "CB_Awoke");
    auto *picker = child<TickDateEdit>(dlg, "DateTimePicker2");
    // Loading keeps the stored reminder date and the stored needs-reminder flag apart, even though
    // they disagree.
    QVERIFY(picker->isChecked());
    QCOMPARE(picker->date(), f.today());
    QVERIFY(!awoke->isChecked());
    // Taking the reminder date off leaves needs-reminder off.
    clickTick(dlg);
    QVERIFY(!picker->isChecked());
    QVERIFY(!awoke->isChecked());
    // Putting the reminder date on also ticks needs-reminder.
    clickTick(dlg);
    QVERIFY(picker->isChecked());
    QVERIFY(awoke->isChecked());
    // Taking it off again clears needs-reminder.
    clickTick(dlg);
    QVERIFY(!awoke->isChecked());
}

void TestActivityEditor::editLoadsSavesAndCloses()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    // Permit 0 gives the rights to edit another operator's activity.
    f.login("王经理", 0);
    f.openCustomers();
    selectActivity(*f.data, "回访");
    TFrm_AddSchedule dlg(*f.data, Mode::Edit);
    showActive(dlg);
    QCOMPARE(dlg.windowTitle(), QString("编辑联系活动"));
    QCOMPARE(child<QPushButton>(dlg, "Btn_OK")->text(), QString("保存(&S)"));
    QVERIFY(child<QPushButton>(dlg, "Btn_OK")->isEnabled());
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), QString("回访"));
    QCOMPARE(combo(dlg, "Combo_Type")->currentText(), QString("电话"));
    QCOMPARE(combo(dlg, "Combo_Company")->currentText(), QString("北京华信国际贸易有限公司"));
    QCOMPARE(child<QLineEdit>(dlg, "Combo_Contact")->text(), QString("王五"));
    // The slashed start text 2024/5/2 is read as 2024-05-02.
    QCOMPARE(child<QDateEdit>(dlg, "DateTimePicker1")->date(), QDate(2024, 5, 2));
    // With no stored reminder the picker is unticked but still shows the clock's date, which is
    // the date a tick takes.
    QVERIFY(!child<TickDateEdit>(dlg, "DateTimePicker2")->isChecked());
    QCOMPARE(child<TickDateEdit>(dlg, "DateTimePicker2")->date(), f.today());
    QVERIFY(!child<QCheckBox>(dlg, "CB_Awoke")->isChecked());
    QCOMPARE(child<QPlainTextEdit>(dlg, "Memo1")->toPlainText(), QString("第一行\n第二行"));

    combo(dlg, "Combo_Subject")->setEditText("回访二");
    // Ticking turns the reminder on with today's date, so the saved row has Awoke 1 and AwokeDate
    // at today's midnight.
    clickTick(dlg);
    clickOk(dlg);
    QVERIFY2(seams.shown.isEmpty(), qPrintable(seams.lastText()));
    // In edit mode a successful save closes the dialog as accepted.
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // Whoever saves becomes the owner; the date is written back in the short format.
    QCOMPARE(f.count("Subject = ? AND F_User = ? AND Awoke = 1 AND StartDate = ? AND "
                     "AwokeDate = ?",
                     {"回访二", "王经理", "2024-05-02", midnight(f.today())}),
             1);
    // The edit wrote no new row, and the list's current row shows the new subject.
    QCOMPARE(f.count(), 2);
    QCOMPARE(f.data->Qry_Schedule->value("Subject").toString(), QString("回访二"));
}

void TestActivityEditor::ownership_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("permit");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("enabledAfterWalk"); // after Btn_Last then Btn_First
    // For an ordinary operator, reaching another's row turns OK off, and coming back to their own
    // row does not turn it on again. With permit 0 it stays on.
    QTest::newRow("own activity") << "张三" << 1 << "报价跟进" << true << false;
    QTest::newRow("another's activity") << "张三" << 1 << "回访" << false << false;
    QTest::newRow("wider rights") << "王经理" << 0 << "回访" << true << true;
}

void TestActivityEditor::ownership()
{
    QFETCH(QString, op);
    QFETCH(int, permit);
    QFETCH(QString, opened);
    QFETCH(bool, enabled);
    QFETCH(bool, enabledAfterWalk);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login(op, permit);
    f.openCustomers();
    selectActivity(*f.data, opened);
    TFrm_AddSchedule dlg(*f.data, Mode::Edit);
    showActive(dlg);
    auto *ok = child<QPushButton>(dlg, "Btn_OK");
    QCOMPARE(ok->isEnabled(), enabled);
    if (!enabled) {
        // The refused save leaves the other operator's row with its owner; a save that went
        // through would have made the saver the owner, as the edit test shows.
        dlg.save(); // no way round the button
        QCOMPARE(f.count("F_User = ?", {"李四"}), 1);
    }
    // Last then First brings the navigator back to the first row, which is 报价跟进.
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_Last"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_First"), Qt::LeftButton);
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), QString("报价跟进"));
    QCOMPARE(ok->isEnabled(), enabledAfterWalk);
}

void TestActivityEditor::unreadableStartDate_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QDate>("changeTo");
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("written");
    // A null and an empty start both read back as an empty string through toString, so both rows
    // check only that no date text was written.
    QTest::newRow("empty, untouched") << QVariant("") << QDate() << ActivityFixture::today() << "";
    // An unreadable start shows the clock's date. Left untouched, the stored text is kept;
    // changed, it is written as yyyy-MM-dd.
    QTest::newRow("null, untouched") << QVariant() << QDate() << ActivityFixture::today() << "";
    QTest::newRow("words, untouched")
        << QVariant("上周五") << QDate() << ActivityFixture::today() << "上周五";
    QTest::newRow("words, changed")
        << QVariant("上周五") << QDate(2024, 4, 1) << ActivityFixture::today() << "2024-04-01";
    // A readable start in another format is written back in the short format even when untouched.
    QTest::newRow("other format") << QVariant("2024/5/2") << QDate() << QDate(2024, 5, 2)
                                  << "2024-05-02";
}

// The editor opens whatever StartDate holds; an unreadable one is kept unless changed.
void TestActivityEditor::unreadableStartDate()
{
    QFETCH(QVariant, stored);
    QFETCH(QDate, changeTo);
    QFETCH(QDate, shown);
    QFETCH(QString, written);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("王经理", 0);
    // Changed before the customer list opens, so the list reads the new value.
    K7_VERIFY_SQL(f.db(),
                  exec("UPDATE T_Schedule SET StartDate = ? WHERE Subject = '回访'", {stored}));
    f.openCustomers();
    selectActivity(*f.data, "回访");
    TFrm_AddSchedule dlg(*f.data, Mode::Edit);
    showActive(dlg);
    auto *start = child<QDateEdit>(dlg, "DateTimePicker1");
    // An unreadable start shows today() and a slashed one shows its own date, as the data rows
    // expect.
    QCOMPARE(start->date(), shown);
    if (changeTo.isValid())
        start->setDate(changeTo);
    clickOk(dlg);
    QVERIFY(seams.shown.isEmpty());
    QVERIFY(!dlg.isVisible());
    // The stored StartDate is read straight from the database and compared as text.
    QCOMPARE(f.db().value("SELECT StartDate FROM T_Schedule WHERE Subject = '回访'").toString(),
             written);
}

void TestActivityEditor::failedWriteKeepsWhatWasTyped_data()
{
    QTest::addColumn<bool>("add");
    QTest::newRow("add") << true;
    QTest::newRow("edit") << false;
}

// The operator is told, the editor stays with his text, and saving again works once the
// database does.
void TestActivityEditor::failedWriteKeepsWhatWasTyped()
{
    QFETCH(bool, add);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    f.openCustomers();
    selectActivity(*f.data, "报价跟进");
    const int listed = f.data->Qry_Schedule->rowCount();
    // The trigger blocks the statement the mode uses: INSERT for add, UPDATE for edit.
    QVERIFY2(f.blockWrites(add ? "INSERT" : "UPDATE"), qPrintable(f.db().lastError()));
    TFrm_AddSchedule dlg(*f.data, add ? Mode::Add : Mode::Edit);
    showActive(dlg);
    combo(dlg, "Combo_Subject")->setEditText("新主题");
    child<QLineEdit>(dlg, "Combo_Contact")->setText("赵六");
    clickOk(dlg);
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].caption, QString("失败"));
    QCOMPARE(seams.shown[0].icon, Seams::Icon::Error);
    // The error text starts with the save-failed prefix and carries the database's own message,
    // here 'blocked' from the trigger.
    QVERIFY(seams.shown[0].text.startsWith("保存联系活动失败："));
    QVERIFY(seams.shown[0].text.contains("blocked"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), QString("新主题"));
    QCOMPARE(child<QLineEdit>(dlg, "Combo_Contact")->text(), QString("赵六"));
    QCOMPARE(f.count("Subject = ?", {"新主题"}), 0);
    // A failed write leaves the open list's row count unchanged.
    QCOMPARE(f.data->Qry_Schedule->rowCount(), listed);
    // In edit mode the list's current row still shows the stored subject.
    if (!add)
        QCOMPARE(f.data->Qry_Schedule->value("Subject").toString(), QString("报价跟进"));

    // PostgreSQL needs the table name to drop a trigger; the other database drops it by name
    // alone.
    K7_VERIFY_SQL(f.db(), exec(f.db().isPostgres() ? "DROP TRIGGER k7_block ON T_Schedule"
                                                   : "DROP TRIGGER k7_block"));
    // The second click saves the same typed text, and no new message appears.
    clickOk(dlg);
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(f.count("Subject = ? AND Contact = ?", {"新主题", "赵六"}), 1);
    // Add ends with three rows; edit leaves two.
    QCOMPARE(f.count(), add ? 3 : 2);
}

void TestActivityEditor::listReadAgainWhileEditing_data()
{
    QTest::addColumn<bool>("deletedMeanwhile");
    QTest::newRow("still there") << false;
    QTest::newRow("deleted meanwhile") << true;
}

// A reminder edited over the editor re-reads the activity list; the save still goes to the
// activity loaded, or is refused when it is gone.
void TestActivityEditor::listReadAgainWhileEditing()
{
    QFETCH(bool, deletedMeanwhile);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("王经理", 0);
    f.openCustomers();
    selectActivity(*f.data, "回访");
    TFrm_AddSchedule dlg(*f.data, Mode::Edit);
    showActive(dlg);
    if (deletedMeanwhile)
        K7_VERIFY_SQL(f.db(), exec("DELETE FROM T_Schedule WHERE Subject = '回访'"));
    // Re-reading the list while the dialog is open moves its current row to 报价跟进.
    f.data->scheduleLink()->refresh();
    QCOMPARE(f.data->Qry_Schedule->value("Subject").toString(), QString("报价跟进"));
    child<QLineEdit>(dlg, "Combo_Contact")->setText("赵六");
    clickOk(dlg);
    // The save goes to the loaded 回访 row, not to the list's current row. When 回访 is gone nothing
    // is written.
    QCOMPARE(f.count("Contact = '赵六'"), deletedMeanwhile ? 0 : 1);
    QCOMPARE(f.count("Contact = '赵六' AND Subject = '回访'"), deletedMeanwhile ? 0 : 1);
    // A refused save keeps the dialog open with one failure message; a good one closes it.
    QCOMPARE(dlg.isVisible(), deletedMeanwhile);
    QCOMPARE(seams.shown.size(), deletedMeanwhile ? 1 : 0);
    if (deletedMeanwhile)
        QCOMPARE(seams.shown[0].caption, QString("失败"));
}

void TestActivityEditor::dropDownsFillFromTheirLists()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    f.openCustomers();
    // Names are trimmed here because the dialog's items are expected without the blanks stored
    // around them.
    auto names = [&f](const QString &sql) {
        QStringList out;
        for (const QVariantList &r : f.db().rows(sql))
            out << r.value(0).toString().trimmed();
        return out;
    };
    // The entry is stored with blanks around it, so the comparison below shows the dialog trims
    // list names.
    K7_VERIFY_SQL(f.db(), exec("INSERT INTO Dict_lx (Name) VALUES (' 临时拜访 ')"));
    const QStringList subjects =
        names("SELECT Name FROM T_Other WHERE cataid = 'subject' ORDER BY ID");
    const QStringList lx = names("SELECT Name FROM Dict_lx ORDER BY id");
    const QStringList units = names("SELECT Name FROM Dict_unit ORDER BY id");
    QVERIFY(!subjects.isEmpty() && !lx.isEmpty() && !units.isEmpty());
    // The two lists must differ, or the swap of the subject box's items could not be seen. The
    // database must already hold entries for all three lists.
    QVERIFY(subjects != lx);

    TFrm_AddSchedule dlg(*f.data, Mode::Add);
    showActive(dlg);
    auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    QComboBox *subject = combo(dlg, "Combo_Subject");
    // Before its popup opens, the subject box holds the subject names in ID order.
    QCOMPARE(items(subject), subjects);
    subject->setEditText("自拟主题");
    subject->showPopup();
    subject->hidePopup();
    // Opening the popup swaps the items for the Dict_lx names but keeps the typed subject.
    QCOMPARE(items(subject), lx);
    QCOMPARE(subject->currentText(), QString("自拟主题"));
    QComboBox *type = combo(dlg, "Combo_Type");
    type->showPopup();
    type->hidePopup();
    // The type box fills from Dict_unit once its popup opens.
    QCOMPARE(items(type), units);
}

void TestActivityEditor::navigatorWalksTheList()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("王经理", 0);
    f.openCustomers();
    selectActivity(*f.data, "报价跟进");
    TFrm_AddSchedule dlg(*f.data, Mode::Edit);
    showActive(dlg);
    const struct
    {
        const char *name, *caption, *hint;
    } buttons[] = {{"Btn_First", "第一条", "第一条记录"},
                   {"Btn_Prior", "前一条", "前一条记录"},
                   {"Btn_Next", "后一条", "后一条记录"},
                   {"Btn_Last", "末一条", "最后一条记录"}};
    for (const auto &b : buttons) {
        QCOMPARE(child<QPushButton>(dlg, b.name)->text(), QString::fromUtf8(b.caption));
        QCOMPARE(child<QPushButton>(dlg, b.name)->toolTip(), QString::fromUtf8(b.hint));
    }
    // Prior is off on the first row.
    QVERIFY(!child<QPushButton>(dlg, "Btn_Prior")->isEnabled());
    // Next loads 回访, whose slashed start reads as 2024-05-02.
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_Next"), Qt::LeftButton);
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), QString("回访"));
    QCOMPARE(child<QDateEdit>(dlg, "DateTimePicker1")->date(), QDate(2024, 5, 2));
    // Last is off on the last row, so the list holds just these two rows.
    QVERIFY(!child<QPushButton>(dlg, "Btn_Last")->isEnabled());
    QVERIFY(child<QPushButton>(dlg, "Btn_First")->isEnabled());
    // The save goes to the row the navigator shows.
    combo(dlg, "Combo_Type")->setEditText("上门");
    clickOk(dlg);
    // Only 回访 gets the new type, so the save went to the row the navigator shows.
    QCOMPARE(f.count("Subject = '回访' AND Type = '上门'"), 1);
    QCOMPARE(f.count("Type = '上门'"), 1);
}

void TestActivityEditor::changedInputIsAskedFor()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("王经理", 0);
    f.openCustomers();
    selectActivity(*f.data, "报价跟进");
    TFrm_AddSchedule dlg(*f.data, Mode::Edit);
    showActive(dlg);
    const QString question = QStringLiteral("数据已修改，是否保存？");
    // Taking the reminder off is a change: 取消 keeps the row and the tick as set.
    QVERIFY(child<TickDateEdit>(dlg, "DateTimePicker2")->isChecked());
    clickTick(dlg);
    // Answers are queued before the action that asks, and the fake hands them out in order.
    seams.answers << Seams::Cancel;
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_Next"), Qt::LeftButton);
    QCOMPARE(seams.texts(), QStringList{question});
    // Cancel stays on the row and keeps the unticked reminder.
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), QString("报价跟进"));
    QVERIFY(!child<TickDateEdit>(dlg, "DateTimePicker2")->isChecked());
    // 否 drops it and moves on; the row keeps its stored reminder.
    seams.answers << Seams::No;
    // No moves on without saving, so the stored reminder of 报价跟进 survives.
    QTest::mouseClick(child<QPushButton>(dlg, "Btn_Next"), Qt::LeftButton);
    QCOMPARE(combo(dlg, "Combo_Subject")->currentText(), QString("回访"));
    // The dropped change left AwokeDate as stored.
    QCOMPARE(f.count("Subject = '报价跟进' AND AwokeDate IS NOT NULL"), 1);
    // 是 on Esc saves and closes.
    combo(dlg, "Combo_Type")->setEditText("上门");
    seams.answers << Seams::Yes;
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(f.count("Subject = '回访' AND Type = '上门'"), 1);
    // The question was asked once for each of the three changed moves.
    QCOMPARE(seams.texts(), QStringList({question, question, question}));
}

void TestActivityEditor::emptyListsOpenNothing_data()
{
    QTest::addColumn<int>("entry"); // 0 add, 1 edit, 2 delete
    QTest::addColumn<bool>("customersOpen");
    QTest::newRow("add, no customer list") << 0 << false;
    QTest::newRow("add, empty customer list") << 0 << true;
    QTest::newRow("edit, no activities") << 1 << true;
    QTest::newRow("delete, no activities") << 2 << true;
}

void TestActivityEditor::emptyListsOpenNothing()
{
    QFETCH(int, entry);
    QFETCH(bool, customersOpen);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("王经理", 0);
    if (customersOpen && entry == 0) {
        // A filter on a code no customer has opens the list with no rows.
        QVERIFY(f.data->Qry_Cust->openKeyed("Custom", "CustID", "CustCode = ?", {"none"}));
    } else if (customersOpen) {
        f.openCustomers("C02"); // a customer without activities
        QVERIFY(f.data->Qry_Schedule->isEmpty());
    }
    // Starts true, so a command that never ran fails the check below.
    bool done = true;
    // Runs the command from the event loop, so closeModals is already waiting and can close any
    // window the command opens.
    QTimer::singleShot(0, [&] {
        done = entry == 0   ? activityCommands().addRecord(*f.data, nullptr)
               : entry == 1 ? activityCommands().editRecord(*f.data, nullptr)
                            : activityCommands().removeRecord(*f.data, nullptr);
    });
    // No modal window opens, the command returns false, no message is shown and both rows remain.
    QCOMPARE(closeModals(), QStringList());
    QVERIFY(!done);
    QVERIFY(seams.shown.isEmpty());
    QCOMPARE(f.count(), 2);
}

void TestActivityEditor::deleteActivity_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("permit");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("deleted");
    // On another's row an ordinary user gets the refusal and is never asked, so the queued answer
    // is not used.
    QTest::newRow("another's, ordinary user") << "张三" << 1 << "回访" << int(Seams::Yes)
                                              << "不是你的联系活动，你没有权限删除！" << false;
    QTest::newRow("own, answered no") << "张三" << 1 << "报价跟进" << int(Seams::No)
                                      << "您确定要删除这条联系活动记录吗？" << false;
    QTest::newRow("own, answered yes") << "张三" << 1 << "报价跟进" << int(Seams::Yes)
                                       << "您确定要删除这条联系活动记录吗？" << true;
    QTest::newRow("another's, wider rights")
        << "王经理" << 0 << "回访" << int(Seams::Yes) << "您确定要删除这条联系活动记录吗？" << true;
}

void TestActivityEditor::deleteActivity()
{
    QFETCH(QString, op);
    QFETCH(int, permit);
    QFETCH(QString, subject);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, deleted);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    // One answer is queued, for the delete question.
    seams.answers = {answer};
    f.login(op, permit);
    f.openCustomers();
    selectActivity(*f.data, subject);
    // removeRecord returns true only when the row was deleted.
    QCOMPARE(activityCommands().removeRecord(*f.data, nullptr), deleted);
    // Exactly one message is shown: either the refusal or the question.
    QCOMPARE(seams.texts(), QStringList{message});
    QCOMPARE(f.count("Subject = ?", {subject}), deleted ? 0 : 1);
    // A deleted row can no longer be found in the open list; locate returns a value of zero or
    // more only for a row that is there.
    QCOMPARE(f.data->Qry_Schedule->locate("Subject", subject) >= 0, !deleted);
    QCOMPARE(f.count(), deleted ? 1 : 2);
}

void TestActivityEditor::failedDeleteIsReported()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    f.openCustomers();
    selectActivity(*f.data, "报价跟进");
    QVERIFY(f.blockWrites("DELETE"));
    // The delete question comes first; the delete is then tried and fails on the trigger.
    QVERIFY(!activityCommands().removeRecord(*f.data, nullptr));
    // The second message reports the failure with its own prefix.
    QCOMPARE(seams.shown.size(), 2);
    QCOMPARE(seams.shown[1].caption, QString("失败"));
    QVERIFY(seams.shown[1].text.startsWith("删除联系活动失败："));
    QCOMPARE(f.count(), 2);
    // Both rows remain, and the list stays on the row it was on.
    QCOMPARE(f.data->Qry_Schedule->value("Subject").toString(), QString("报价跟进"));
}

QTEST_MAIN(TestActivityEditor)
#include "tst_activityeditor.moc"
