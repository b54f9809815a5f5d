/*
 * Tests the history window and the clearing of old history. Each case writes ChangeLog entries at
 * set times through a fixed Clock, opens TFrm_History or TFrm_ClearHistory on a test database and
 * checks what the screen shows or leaves in T_ChangeLog. FakeSeams supplies the file name and
 * yes/no answers and records every message shown.
 */
#include "maintenance/clearhistorydialog.h"
#include "model/changelog.h"
#include "model/clock.h"
#include "model/currentoperator.h"
#include "model/database.h"
#include "model/recordset.h"
#include "model/serverrights.h"
#include "support/fakeseams.h"
#include "support/testdatabase.h"
#include "widgets/historywindow.h"

#include <QDateEdit>
#include <QFileInfo>
#include <QPushButton>
#include <QtTest>

// The history screen ("修改记录") and the administrator's clearing of old entries.
class TestHistoryScreens : public QObject
{
    Q_OBJECT
private slots:
    // Each addEntry leaves the clock fixed, so it is reset after every test function.
    void cleanup() { Clock::reset(); }
    void historyShowsNewestFirstAndExports();
    void clearingIsTheAdministratorsAlone_data();
    void clearingIsTheAdministratorsAlone();
};

namespace {

// One entry for customer `key` changing Company to `value` at `when`.
bool addEntry(Database &db, const QDateTime &when, int key, const QString &value)
{
    // The clock is fixed first so the entry's time is `when`. The reason a write fails is
    // discarded, and only the result is returned.
    Clock::setFixed(when);
    ChangeLog log(db);
    log.changed(QStringLiteral("Custom"), key, {}, QStringLiteral("Company"), QStringLiteral("旧"),
                value);
    QString why;
    return log.write(&why);
}

int count(Database &db, const QString &sql)
{
    // -1 when the query gives no value, so a failed query is not mistaken for an empty table.
    const QVariant v = db.value(sql);
    return v.isValid() ? v.toInt() : -1;
}

} // namespace

void TestHistoryScreens::historyShowsNewestFirstAndExports()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    db.setOperatorName(QStringLiteral("张三"));
    // Written out of order; another customer's entry stays out.
    QVERIFY(addEntry(db, QDateTime(QDate(2026, 2, 1), QTime(8, 0)), 5, QStringLiteral("二月")));
    QVERIFY(addEntry(db, QDateTime(QDate(2026, 3, 1), QTime(8, 0)), 5, QStringLiteral("三月")));
    QVERIFY(addEntry(db, QDateTime(QDate(2026, 1, 1), QTime(8, 0)), 5, QStringLiteral("一月")));
    QVERIFY(addEntry(db, QDateTime(QDate(2026, 4, 1), QTime(8, 0)), 6, QStringLiteral("别的")));

    // Opened for table Custom and key 5: the key-6 entry stays out, and the three remaining rows
    // must come newest first although they were written out of order.
    TFrm_History dlg(db, QStringLiteral("Custom"), 5, QStringLiteral("A 公司"));
    RecordSet *set = dlg.set();
    QCOMPARE(set->rowCount(), 3);
    QStringList shown;
    for (int row = 0; row < set->rowCount(); ++row)
        shown << set->value(row, QStringLiteral("NewValue")).toString();
    QCOMPARE(shown, (QStringList{"三月", "二月", "一月"}));
    // What the operator reads: the table and the field by their captions.
    QCOMPARE(set->value(0, QStringLiteral("TableName")).toString(), QStringLiteral("客户"));
    QCOMPARE(set->value(0, QStringLiteral("FieldName")).toString(), QStringLiteral("客户名称"));
    QCOMPARE(set->value(0, QStringLiteral("Operator")).toString(), QStringLiteral("张三"));

    // One file for each database kind, removed before and after the export.
    const QString file = db.isPostgres() ? QStringLiteral("/tmp/k7-history-pg.xlsx")
                                         : QStringLiteral("/tmp/k7-history-sqlite.xlsx");
    QFile::remove(file);
    // The queued file name answers the save-file question, and the queued No answers whether to
    // open the workbook.
    seams.fileNames << file;
    seams.answers << Seams::No; // not opening the workbook afterwards
    dlg.findChild<QPushButton *>(QStringLiteral("Btn_Export"))->click();
    QVERIFY2(QFileInfo(file).size() > 0, qPrintable(seams.texts().join(" / ")));
    QFile::remove(file);
}

void TestHistoryScreens::clearingIsTheAdministratorsAlone_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("left");
    QTest::newRow("administrator") << true << true << 2;
    QTest::newRow("administrator answers no") << true << false << 3;
    QTest::newRow("ordinary operator") << false << true << 3;
}

void TestHistoryScreens::clearingIsTheAdministratorsAlone()
{
    QFETCH(bool, administrator);
    QFETCH(bool, confirmed);
    QFETCH(int, left);
    K7_TEST_DB(db);
    FakeSeams seams;
    // The last moments of 2025-12-31 are older than 2026-01-01; its first moment is not.
    QVERIFY(addEntry(db, QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59)), 1, "a"));
    QVERIFY(addEntry(db, QDateTime(QDate(2026, 1, 1), QTime(0, 0)), 2, "b"));
    QVERIFY(addEntry(db, QDateTime(QDate(2026, 6, 1), QTime(12, 0)), 3, "c"));
    CurrentOperator op;
    // Only this right decides whether the operator counts as an administrator here.
    op.setRight(ServerRights::kAdminRight, administrator);

    TFrm_ClearHistory dlg(db, op);
    dlg.findChild<QDateEdit *>(QStringLiteral("DateEdit_Before"))->setDate(QDate(2026, 1, 1));
    seams.answers << (confirmed ? Seams::Yes : Seams::No);
    // True only when an administrator confirms. With the cutoff at 2026-01-01 only the 2025-12-31
    // entry is older, so three entries become two.
    QCOMPARE(dlg.clear(), administrator && confirmed);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_ChangeLog"), left);
    // The first message is the confirmation question naming the cutoff date, shown even to an
    // ordinary operator. The refusal follows after a yes.
    QVERIFY(seams.shown.first().text.contains(QStringLiteral("2026-01-01")));
    // The question is shown with the SafeDefault flag.
    QVERIFY(seams.shown.first().buttons & Seams::SafeDefault);
    if (!confirmed)
        QCOMPARE(seams.shown.size(), 1);
    else
        QCOMPARE(seams.lastText(), administrator ? QStringLiteral("已清除 1 条修改记录")
                                                 : QStringLiteral("只有管理员可以清除修改记录"));
}

QTEST_MAIN(TestHistoryScreens)
#include "tst_historyscreens.moc"
