/*
 * Checks that DemoData::fill seeds an empty database with a consistent demo office, and that it
 * refuses when customers already exist. The clock is fixed so the date checks have known bounds,
 * and 30 customers are asked for. The test then checks counts and links by SQL. Categories, levels
 * and route countries must exist in their dictionaries. Reminders must fall on the fixed day, and
 * bills must span earlier months with none dated after that day starts. Bill totals must match
 * their detail lines.
 */
#include "demo/demodata.h"
#include "model/clock.h"
#include "support/testdatabase.h"

#include <QtTest>

class TestDemoData : public QObject
{
    Q_OBJECT
private slots:
    void fillsAWorkingOffice();
    void leavesARealRegisterAlone();
};

void TestDemoData::fillsAWorkingOffice()
{
    K7_TEST_DB(db);
    Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(9, 0)));
    DemoData::Options o;
    o.customers = 30;
    QString error;
    QVERIFY2(DemoData::fill(db, o, &error), qPrintable(error));
    QCOMPARE(db.value("SELECT count(*) FROM Custom").toInt(), 30);
    QCOMPARE(db.value("SELECT count(DISTINCT Company) FROM Custom").toInt() > 20, true);
    // Every customer sits in a category that exists.
    QCOMPARE(db.value("SELECT count(*) FROM Custom c WHERE NOT EXISTS (SELECT 1 FROM "
                      "Dict_Cust_Category k WHERE k.Code = c.Category)")
                 .toInt(),
             0);
    // There are as many contacts and bills as customers, and each bill has at least one detail
    // line.
    QCOMPARE(db.value("SELECT count(*) FROM Contact").toInt(), 30);
    QCOMPARE(db.value("SELECT count(*) FROM T_sale").toInt(), 30);
    QVERIFY(db.value("SELECT count(*) FROM T_SaleDetail").toInt() >= 30);
    // A half-open range covering only the fixed day, from midnight to the next midnight.
    QVERIFY(db.value("SELECT count(*) FROM T_Schedule WHERE AwokeDate >= ? AND AwokeDate < ?",
                     {QDateTime(QDate(2026, 12, 11), QTime(0, 0)),
                      QDateTime(QDate(2026, 12, 12), QTime(0, 0))})
                .toInt() >= 30);
    // The pickers have rows; levels and routes come from their lists; bills span months.
    QVERIFY(db.value("SELECT count(*) FROM t_yg").toInt() >= 3);
    QVERIFY(db.value("SELECT count(*) FROM Dict_yh").toInt() >= 2);
    QCOMPARE(db.value("SELECT count(*) FROM Custom c WHERE NOT EXISTS (SELECT 1 FROM "
                      "Dict_CustLevel l WHERE l.Name = c.CustLevel)")
                 .toInt(),
             0);
    QCOMPARE(db.value("SELECT count(*) FROM T_sale s WHERE NOT EXISTS (SELECT 1 FROM "
                      "Dict_Country k WHERE k.zw = s.mudi) OR NOT EXISTS (SELECT 1 FROM "
                      "Dict_Country k WHERE k.zw = s.shifa)")
                 .toInt(),
             0);
    // At least one bill falls before November, so the bills cover more than the current month.
    QVERIFY(db.value("SELECT count(*) FROM T_sale WHERE SaleDate < ?",
                     {QDateTime(QDate(2026, 11, 1), QTime(0, 0))})
                .toInt() > 0);
    QVERIFY(db.value("SELECT count(*) FROM T_sale WHERE SaleDate > ?",
                     {QDateTime(QDate(2026, 12, 11), QTime(0, 0))})
                .toInt() == 0);
    // Bill totals agree with their cargo lines.
    QCOMPARE(db.value("SELECT count(*) FROM T_sale s WHERE abs(s.hj - (SELECT sum(SaleMoney) "
                      "FROM T_SaleDetail d WHERE d.BillCode = s.BillCode)) > 0.01")
                 .toInt(),
             0);
    Clock::reset();
}

void TestDemoData::leavesARealRegisterAlone()
{
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('A1', '真实客户')"));
    QString error;
    // Default options are enough, since the one existing customer makes fill fail before it writes
    // anything. The count below confirms the row is untouched.
    QVERIFY(!DemoData::fill(db, {}, &error));
    QCOMPARE(error, QString("数据库中已有客户资料，未生成演示数据"));
    QCOMPARE(db.value("SELECT count(*) FROM Custom").toInt(), 1);
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "tst_demodata.moc"
