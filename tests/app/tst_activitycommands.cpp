/*
 * Tests the activity commands installed on the main window. It checks that the workspace's
 * activity page reaches the editor through AddSchedule, EditSchedule and DelSchedule, and that the
 * N_Awoke item opens the reminder list and stops the reminder timer. It also checks that the list
 * pops up by itself after login. init fixes the clock at a set morning and cleanup resets it, so
 * "due today" does not depend on when the tests run. The pop-up tests let the real timer run and
 * use watchFor to count and close the reminder window over a real wait.
 */
#include "app/activitycommands.h"
#include "app/customercommands.h"
#include "app/mainwindow.h"
#include "customers/workspace.h"
#include "model/clock.h"
#include "model/recordset.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/screentest.h"
#include "widgets/commands.h"
#include "widgets/datagrid.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace {

// Watches for `ms` milliseconds; each modal window named `name` that shows up is counted
// and closed.
int watchFor(const QString &name, int ms)
{
    // Polling every 20 ms inside qWait catches modal windows while the event loop runs; closing
    // each one lets a later one be counted, and the total is returned.
    int seen = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&seen, name] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w->isVisible() && w->objectName() == name) {
            ++seen;
            w->close();
        }
    });
    poll.start(20);
    QTest::qWait(ms);
    return seen;
}

// Replaces the ini file with the given text and reloads it; a failing QVERIFY returns from this
// helper only.
void setPopUp(TFrm_Data &data, const QByteArray &text)
{
    QFile file(data.ini().path());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QVERIFY(data.ini().load(data.ini().path()));
}

// Due today for 张三, who logs in (reminders are of his own activities).
void addDueActivity(Database &db, const char *subject)
{
    // Awoke 1 asks for a reminder, and the date is today at midnight by the fixed clock.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_Schedule (CustCode, Subject, AwokeDate, Awoke, F_User) "
                           "VALUES ('C03', ?, ?, 1, '张三')",
                           {subject, QDateTime(Clock::today(), QTime(0, 0))}));
}

} // namespace

class TestActivityCommands : public QObject
{
    Q_OBJECT
private slots:
    void init() { Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 30))); }
    void cleanup() { Clock::reset(); }
    void workspaceActivityPage();
    void menuOpensTheListAndStopsTheTimer();
    void popUpAfterLogin_data();
    void popUpAfterLogin();
};

// The page's buttons and its double-click reach the editor through the commands.
void TestActivityCommands::workspaceActivityPage()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    f.loginWith("张三", 1, {17, 18, 19});
    TFrm_Main main(*f.data);
    installCustomerCommands(main);
    installActivityCommands(main);
    // ApplyRights runs after both command sets are installed, so it reaches their actions.
    main.ApplyRights();
    main.show();
    auto *w = qobject_cast<TFrm_Custom *>(main.ShowChildWindow("customers"));
    QVERIFY(w);
    RecordSet *list = f.data->Qry_Cust;
    list->setCurrentRow(list->locate("CustCode", "C01"));
    w->findChild<QTabWidget *>("Page_Contact")->setCurrentIndex(1);
    RecordSet *activities = f.data->Qry_Schedule;
    QCOMPARE(activities->rowCount(), 0); // C01's activity belongs to nobody
    Commands &c = main.commands();

    // With no activity listed, edit and delete do nothing and show no message.
    c.action("EditSchedule")->trigger();
    c.action("DelSchedule")->trigger();
    QVERIFY(seams.shown.isEmpty());

    // Clicking OK with only a subject typed saves the activity yet leaves the editor open, as the
    // isVisible check shows.
    whenModal("Frm_AddSchedule", [](QWidget *dlg) {
        dlg->findChild<QComboBox *>("Combo_Subject")->setEditText("洽谈");
        QTest::mouseClick(dlg->findChild<QPushButton *>("Btn_OK"), Qt::LeftButton);
        QVERIFY(dlg->isVisible());
    });
    w->findChild<QWidget *>("Btn_AddSchedule")->setFocus();
    c.action("AddSchedule")->trigger();
    QCOMPARE(activities->rowCount(), 1);
    QCOMPARE(activities->value("Subject").toString(), QString("洽谈"));
    auto *grid = w->findChild<DataGrid *>("Grid_Sch");
    QCOMPARE(grid->model()->rowCount(), 1);

    QString title;
    whenModal("Frm_AddSchedule", [&title](QWidget *dlg) { title = dlg->windowTitle(); });
    // The index uses the first shown column, because hidden columns have no visual rect to click.
    const QModelIndex first = grid->model()->index(0, grid->shownColumns().value(0));
    const QPoint at = grid->visualRect(first).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(title, QString("编辑联系活动"));

    c.action("DelSchedule")->trigger();
    // The only message is the delete confirmation; afterwards the row is gone from both the list
    // and the table.
    QCOMPARE(seams.texts(), QStringList{"您确定要删除这条联系活动记录吗？"});
    QCOMPARE(activities->rowCount(), 0);
    QCOMPARE(f.data->db().value("SELECT COUNT(*) FROM T_Schedule WHERE Subject = '洽谈'").toInt(),
             0);
}

void TestActivityCommands::menuOpensTheListAndStopsTheTimer()
{
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    TFrm_Main main(*f.data);
    installActivityCommands(main);
    f.loginWith("张三", 1, {});
    // After login the reminder timer is running.
    QVERIFY(main.reminderTimer()->isActive());
    QAction *menu = main.commands().action("N_Awoke");
    QCOMPARE(menu->shortcut(), QKeySequence(Qt::Key_F5));
    QVERIFY(menu->isEnabled());
    QCOMPARE(main.commands().action("DelSchedule")->toolTip(), QString("删除"));
    bool timerRan = true;
    QString title;
    // The timer state is read while the list is open, which shows it was stopped before the window
    // came up.
    whenModal("Frm_Awoke1", [&](QWidget *w) {
        timerRan = main.reminderTimer()->isActive();
        title = w->windowTitle();
    });
    menu->trigger(); // nothing is due: it opens all the same
    QCOMPARE(title, QString("联系活动提醒"));
    QVERIFY(!timerRan);
    QVERIFY(!main.reminderTimer()->isActive());
    QVERIFY(seams.shown.isEmpty());
}

void TestActivityCommands::popUpAfterLogin_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("due");
    // Only Awoke=0 wants the pop-up; "setting absent" has an activity due and still expects none.
    QTest::newRow("wanted, one due") << QByteArray("[other]\nAwoke=0\n") << true;
    QTest::newRow("wanted, nothing due") << QByteArray("[other]\nAwoke=0\n") << false;
    QTest::newRow("setting absent") << QByteArray("[other]\n") << true;
}

// About a second after login the list pops up once; it pops up again only after the next
// login. Until something is due the timer keeps looking.
void TestActivityCommands::popUpAfterLogin()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, due);
    K7_DATA_MODULE(CustomerFixture, f);
    FakeSeams seams;
    setPopUp(*f.data, config);
    if (due)
        addDueActivity(f.data->db(), "到期");
    TFrm_Main main(*f.data);
    installActivityCommands(main);
    f.loginWith("张三", 1, {});
    // wanted follows the config text, matching what popUpWanted gives for these three rows.
    const bool wanted = config.contains("Awoke=0");
    // The 1600 ms wait covers the delay of about a second after login.
    QCOMPARE(watchFor("Frm_Awoke1", 1600), wanted && due ? 1 : 0);
    QCOMPARE(main.reminderTimer()->isActive(), !(wanted && due));
    // When the pop-up is wanted but nothing was due, the timer is still running, so an activity
    // that becomes due is found on a later tick within the wait.
    if (wanted && !due) {
        addDueActivity(f.data->db(), "后来到期");
        QCOMPARE(watchFor("Frm_Awoke1", 1600), 1);
    }
    // After one pop-up the timer is stopped, so no further window appears in the next 1300 ms.
    QCOMPARE(watchFor("Frm_Awoke1", 1300), 0);
    // A fresh login starts over; by now every row that wants the pop-up has something due, so it
    // appears once more exactly when wanted.
    f.data->op().login(f.data->db(), "张三", 1);
    QCOMPARE(watchFor("Frm_Awoke1", 1600), wanted ? 1 : 0);
    QVERIFY(seams.shown.isEmpty());
}

QTEST_MAIN(TestActivityCommands)
#include "tst_activitycommands.moc"
