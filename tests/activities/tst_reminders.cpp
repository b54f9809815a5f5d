/*
 * Tests the reminder list of activities due today. It checks which rows ActivityStore::anyDue and
 * the TFrm_Awoke1 window pick up for a given reminder date, reminder flag, owner and right 41. It
 * checks how the Awoke key of the [other] section in the ini file decides the pop-up and is
 * written back at once by the window's check box. It checks how ReminderPoll ticks a QTimer until
 * it opens the list. Each test builds a fresh activity fixture and a FakeSeams whose shown list
 * collects message boxes, so most tests end by checking that nothing was shown.
 */
#include "activities/activitystore.h"
#include "activities/reminderpoll.h"
#include "activities/remindersetting.h"
#include "activities/reminderwindow.h"
#include "activityfixture.h"
#include "model/inifile.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// Replaces the whole ini file with the given text and reloads data.ini() from it, so anything read
// afterwards sees exactly this text; a failing QVERIFY returns from this helper only, so the
// failure is recorded but the calling test carries on.
void writeConfig(TFrm_Data &data, const QByteArray &text)
{
    QFile file(data.ini().path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QVERIFY(data.ini().load(data.ini().path()));
}

// Reads the file afresh through a new IniFile rather than data.ini(), so the value shows what was
// actually written to disk; "absent" comes back when the key is missing.
QString storedSetting(TFrm_Data &data)
{
    return IniFile(data.ini().path()).value("other", "Awoke", "absent");
}

// Collects the Subject of every row in row order, so a comparison checks both which activities are
// listed and their order.
QStringList subjects(RecordSet *set)
{
    QStringList out;
    for (int i = 0; i < set->rowCount(); ++i)
        out << set->value(i, "Subject").toString();
    return out;
}

// Fires the first context-menu action whose text matches exactly; the return leaves before QFAIL,
// which is reached only when no action matches.
void triggerMenu(TFrm_Awoke1 &w, const QString &text)
{
    for (QAction *a : w.contextMenu()->actions())
        if (a->text() == text)
            return a->trigger();
    QFAIL(qPrintable("no menu item " + text));
}

} // namespace

class TestReminders : public QObject
{
    Q_OBJECT
private slots:
    void dueToday_data();
    void dueToday();
    void setting_data();
    void setting();
    void checkBoxWritesAtOnce();
    void poll_data();
    void poll();
    void pollReportsAFailingQueryOnce();
    void listRefreshesAndEditsItsRow();
    void emptyListOpensNoEditor();
    void contextMenu();
};

void TestReminders::dueToday_data()
{
    QTest::addColumn<int>("daysFromToday"); // 99: no reminder date
    QTest::addColumn<bool>("awoke");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("seeAll"); // right 41: every operator's rows in the workspace
    // listed is the expected answer for both anyDue and the window's rows.
    QTest::addColumn<bool>("listed");
    // The first row is the baseline: the operator's own activity, reminder asked for, dated today;
    // the other rows change the date, the flag, the owner or right 41 from it, and "yesterday"
    // stays unlisted even when every operator's rows are seen.
    QTest::newRow("today") << 0 << true << "张三" << false << true;
    QTest::newRow("today, 需要提醒 cleared") << 0 << false << "张三" << false << false;
    QTest::newRow("today, another's") << 0 << true << "李四" << false << false;
    QTest::newRow("today, another's, seeing all") << 0 << true << "李四" << true << true;
    QTest::newRow("yesterday") << -1 << true << "张三" << true << false;
    QTest::newRow("tomorrow") << 1 << true << "张三" << false << false;
    QTest::newRow("no reminder date") << 99 << true << "张三" << false << false;
}

// An operator is reminded of the activities his customer workspace shows him: his own, or
// everybody's with right 41, when they asked for a reminder.
void TestReminders::dueToday()
{
    QFETCH(int, daysFromToday);
    QFETCH(bool, awoke);
    QFETCH(QString, owner);
    QFETCH(bool, seeAll);
    QFETCH(bool, listed);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    // Right 41 is set before dueOwner derives the owner filter and before the window is built.
    f.data->op().setRight(41, seeAll);
    // Emptying the table leaves the one activity added next as the only candidate, so the expected
    // list is exactly one subject or none.
    K7_VERIFY_SQL(f.db(), exec("DELETE FROM T_Schedule"));
    f.addActivity("C02", "probe", owner, "2024-05-01",
                  daysFromToday == 99 ? QDate() : f.today().addDays(daysFromToday), awoke);
    // due starts opposite to the expected answer, so the comparison passes only if anyDue really
    // writes it.
    bool due = !listed;
    QString error;
    // anyDue returns false when its query fails and fills error, which becomes the failure
    // message.
    QVERIFY2(ActivityStore::anyDue(f.db(), f.today(), &due, &error,
                                   ActivityStore::dueOwner(f.data->op())),
             qPrintable(error));
    QCOMPARE(due, listed);
    TFrm_Awoke1 w(*f.data);
    QCOMPARE(subjects(w.recordSet()), listed ? QStringList{"probe"} : QStringList{});
    // The count label follows the row count, for example "共 1 条提醒" when the probe is listed.
    QCOMPARE(w.findChild<QLabel *>("Label_Count")->text(),
             QString("共 %1 条提醒").arg(listed ? 1 : 0));
    QVERIFY(seams.shown.isEmpty());
}

void TestReminders::setting_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("wanted");
    // Only Awoke=0 wants the pop-up; a missing file or key, 1, -1 and a non-number all mean none,
    // and the last row shows that section and key are matched regardless of case.
    QTest::newRow("no file") << QByteArray() << false;
    QTest::newRow("key absent") << QByteArray("[other]\ncustCode=KH0001\n") << false;
    QTest::newRow("0") << QByteArray("[other]\nAwoke=0\n") << true;
    QTest::newRow("1") << QByteArray("[other]\nAwoke=1\n") << false;
    QTest::newRow("-1") << QByteArray("[other]\nAwoke=-1\n") << false;
    QTest::newRow("not a number") << QByteArray("[other]\nAwoke=yes\n") << false;
    QTest::newRow("section and key in other case") << QByteArray("[Other]\nawoke=0\n") << true;
}

void TestReminders::setting()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, wanted);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    // An empty config stands for the "no file" row: nothing is written and the fixture's ini is
    // used as it was created.
    if (!config.isEmpty())
        writeConfig(*f.data, config);
    QCOMPARE(ReminderSetting::popUpWanted(f.data->ini()), wanted);
    TFrm_Awoke1 w(*f.data);
    // The window's check box mirrors popUpWanted: checked means the pop-up is wanted.
    QCOMPARE(w.findChild<QCheckBox *>("CheckBox1")->isChecked(), wanted);
}

void TestReminders::checkBoxWritesAtOnce()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    // The file already holds a capitalised [Other] section with another key and a [DBConn]
    // section, so the write must keep both and reuse the existing section.
    writeConfig(*f.data, "[DBConn]\nDriver=SQLite\n\n[Other]\ncustCode=KH0007\n");
    TFrm_Awoke1 w(*f.data);
    w.show();
    auto *box = w.findChild<QCheckBox *>("CheckBox1");
    QCOMPARE(box->text(), QString("当天程序启动时弹出提醒窗口"));
    QVERIFY(!box->isChecked());
    // Each click writes straight to disk with no separate save: checking stores 0, which means the
    // pop-up is wanted, and unchecking stores 1.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(storedSetting(*f.data), QString("0"));
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(storedSetting(*f.data), QString("1"));
    // The rest of the file stays, and the key joins the section already there.
    const IniFile back(f.data->ini().path());
    QCOMPARE(back.value("Other", "custCode"), QString("KH0007"));
    QCOMPARE(back.value("DBConn", "Driver"), QString("SQLite"));
    QFile file(f.data->ini().path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A single [Other] header means the key went into the existing section rather than a second,
    // differently cased one.
    QCOMPARE(file.readAll().count("[Other]") + 0, 1);
    QVERIFY(seams.shown.isEmpty());
}

void TestReminders::poll_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("dueAtFirst");
    QTest::addColumn<bool>("openedAtFirst");
    // dueAtFirst false moves every reminder date to tomorrow; openedAtFirst is expected only for
    // Awoke=0 with something due.
    QTest::newRow("setting absent") << QByteArray("[other]\n") << true << false;
    QTest::newRow("setting 1") << QByteArray("[other]\nAwoke=1\n") << true << false;
    QTest::newRow("setting 0, one due") << QByteArray("[other]\nAwoke=0\n") << true << true;
    QTest::newRow("setting 0, nothing due") << QByteArray("[other]\nAwoke=0\n") << false << false;
}

// A tick opens the list only when wanted and something is due, stopping the timer; until
// then every tick looks again, so an activity given today's date later on is found.
void TestReminders::poll()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, dueAtFirst);
    QFETCH(bool, openedAtFirst);
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    writeConfig(*f.data, config);
    if (!dueAtFirst)
        K7_VERIFY_SQL(f.db(), exec("UPDATE T_Schedule SET AwokeDate = ?",
                                   {QDateTime(f.today().addDays(1), QTime(0, 0))}));
    QTimer timer;
    // The long interval keeps the timer active but never lets it fire during the test; ticks are
    // driven by hand through poll.tick().
    timer.start(3600 * 1000);
    int opened = 0;
    // The callback stands in for opening the list and only counts the calls.
    ReminderPoll poll(*f.data, &timer, [&opened] { ++opened; });
    poll.tick();
    QCOMPARE(opened, openedAtFirst ? 1 : 0);
    // A tick that opens the list stops the timer; any other tick leaves it running for the next
    // one.
    QCOMPARE(timer.isActive(), !openedAtFirst);
    if (openedAtFirst)
        return;
    // The activity due today is added after the first tick, so the second tick can find it only by
    // querying again; it opens the list only when the setting wants it, so with Awoke=1 opened
    // stays 0 and the timer keeps running.
    f.addActivity("C02", "later", "李四", "2024-05-06", f.today());
    poll.tick();
    const bool wanted = ReminderSetting::popUpWanted(f.data->ini());
    QCOMPARE(opened, wanted ? 1 : 0);
    QCOMPARE(timer.isActive(), !wanted);
    QVERIFY(seams.shown.isEmpty());
}

void TestReminders::pollReportsAFailingQueryOnce()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    writeConfig(*f.data, "[other]\nAwoke=0\n");
    QTimer timer;
    timer.start(3600 * 1000);
    int opened = 0;
    ReminderPoll poll(*f.data, &timer, [&opened] { ++opened; });
    // Renaming the table makes the reminder query fail while the setting still wants the pop-up.
    K7_VERIFY_SQL(f.db(), exec("ALTER TABLE T_Schedule RENAME TO T_Schedule_away"));
    poll.tick();
    // Two failing ticks produce a single error box; the timer stays active and nothing opens.
    poll.tick();
    QCOMPARE(seams.shown.size(), 1);
    QCOMPARE(seams.shown[0].caption, QString("错误"));
    QVERIFY(seams.shown[0].text.startsWith("查询联系活动提醒失败："));
    QVERIFY(timer.isActive());
    QCOMPARE(opened, 0);
    // Once the table is back, the next tick finds the due activity and opens the list without a
    // further message.
    K7_VERIFY_SQL(f.db(), exec("ALTER TABLE T_Schedule_away RENAME TO T_Schedule"));
    poll.tick();
    QCOMPARE(opened, 1);
    QCOMPARE(seams.shown.size(), 1);
}

void TestReminders::listRefreshesAndEditsItsRow()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    f.data->op().setRight(41, true); // he sees every operator's activities
    f.openCustomers("C02");          // the customer's list holds none of the listed activities
    TFrm_Awoke1 w(*f.data);
    w.show();
    // Waiting until the window is exposed gives the grid real geometry for the position-based
    // clicks later on.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.windowTitle(), QString("联系活动提醒"));
    for (const char *name : {"Btn_Refresh", "Btn_Print", "Btn_Exit"})
        QVERIFY(w.findChild<QPushButton *>(name));
    QCOMPARE(w.findChild<QPushButton *>("Btn_Refresh")->text(), QString("刷新(&R)"));
    QCOMPARE(subjects(w.recordSet()), QStringList{"报价跟进"});
    RecordSet *set = w.recordSet();
    QCOMPARE(set->caption(set->fieldIndex("Subject")), QString("活动主题"));
    // ScheduleID is part of the record set, but its grid column is hidden.
    QVERIFY(w.grid()->isColumnHidden(set->fieldIndex("ScheduleID")));

    f.addActivity("C02", "节日问候", "李四", "2024-05-03", f.today());
    // Adding a row to the database leaves the open list unchanged; only 刷新 runs the query again.
    QCOMPARE(set->rowCount(), 1);
    QTest::mouseClick(w.findChild<QPushButton *>("Btn_Refresh"), Qt::LeftButton);
    QCOMPARE(subjects(set), (QStringList{"报价跟进", "节日问候"}));

    // A double-click edits that row; 李四's activity, so 张三 cannot save it.
    bool seen = false;
    // The handler runs on the editor dialog when it comes up, so its checks see the dialog while
    // it is open.
    whenModal("Frm_AddSchedule", [&seen](QWidget *dlg) {
        seen = true;
        QCOMPARE(dlg->findChild<QComboBox *>("Combo_Subject")->currentText(), QString("节日问候"));
        QVERIFY(!dlg->findChild<QPushButton *>("Btn_OK")->isEnabled());
    });
    const QModelIndex second = w.grid()->model()->index(1, set->fieldIndex("Subject"));
    const QPoint at = w.grid()->visualRect(second).center();
    // The single click selects the second row first, then the double-click on the same point opens
    // the editor for that row.
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(seen);

    // 张三's own: clearing the reminder date there takes it off the list after 刷新.
    seen = false;
    whenModal("Frm_AddSchedule", [&seen](QWidget *dlg) {
        seen = true;
        QCOMPARE(dlg->windowTitle(), QString("编辑联系活动"));
        QCOMPARE(dlg->findChild<QComboBox *>("Combo_Subject")->currentText(), QString("报价跟进"));
        // Unticking the reminder date picker's own check box clears the date; the saved row then
        // has no AwokeDate and Awoke 0, as checked below.
        auto *tick = dlg->findChild<QWidget *>("DateTimePicker2")->findChild<QCheckBox *>();
        QTest::mouseClick(tick, Qt::LeftButton);
        QTest::mouseClick(dlg->findChild<QPushButton *>("Btn_OK"), Qt::LeftButton);
        QVERIFY(!dlg->isVisible());
    });
    w.editRow(0);
    QVERIFY(seen);
    QVERIFY2(seams.shown.isEmpty(), qPrintable(seams.lastText()));
    QCOMPARE(f.count("Subject = '报价跟进' AND AwokeDate IS NULL AND Awoke = 0"), 1);
    // The list still holds both rows after the edit and drops the edited activity only when
    // refreshed.
    QCOMPARE(set->rowCount(), 2);
    w.refresh();
    QCOMPARE(subjects(set), QStringList{"节日问候"});
}

void TestReminders::emptyListOpensNoEditor()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    // With every reminder date cleared, the list opens with no rows.
    K7_VERIFY_SQL(f.db(), exec("UPDATE T_Schedule SET AwokeDate = NULL"));
    TFrm_Awoke1 w(*f.data);
    w.show();
    QVERIFY(w.recordSet()->isEmpty());
    QString opened;
    // Any modal dialog open after 200 ms has its name recorded and is closed, so an editor opened
    // by editRow or the double-click would be caught.
    QTimer::singleShot(200, [&opened] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            opened = m->objectName();
            m->close();
        }
    });
    // editRow(0) on an empty list must not open the editor.
    w.editRow(0);
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseDClick(w.grid()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The wait runs past the single shot, so it has fired before the check.
    QTest::qWait(300);
    QCOMPARE(opened, QString());
}

void TestReminders::contextMenu()
{
    K7_ACTIVITY_FIXTURE(f);
    FakeSeams seams;
    f.login("张三", 1);
    TFrm_Awoke1 w(*f.data);
    w.show();
    const QString file = f.holder.dir() + "/提醒.xlsx";
    // fileNames supplies the path the export asks for, and answers supplies No to a question it
    // may ask.
    seams.fileNames = {file};
    seams.answers = {Seams::No};
    triggerMenu(w, "导出");
    QVERIFY(QFile::exists(file));
    // Clearing the recorded messages leaves lastText to show only the column-save confirmation.
    seams.clear();
    triggerMenu(w, "保存列属性");
    QCOMPARE(seams.lastText(), QString("列属性已成功保存!"));
}

QTEST_MAIN(TestReminders)
#include "tst_reminders.moc"
