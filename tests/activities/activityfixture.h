/*
 * Builds the shared starting state for the activity tests and the helpers they use. Construction
 * fixes the clock, then seeds two operators, two customers and two schedule rows through the data
 * module's database. The helpers log in, open the customer list, count schedule rows and make
 * writes fail. The K7_ACTIVITY_FIXTURE macro must follow construction: it checks ok() and skips or
 * fails the test when the data module could not be built. The destructor resets the clock so later
 * code sees real time again.
 */
#pragma once

#include "model/clock.h"
#include "model/recordset.h"
#include "support/testdatamodule.h"

#include <QDateTime>
#include <QtTest>

// A data module over a fresh database: two customers, and two activities of C01 owned by two
// operators: 报价跟进 (张三's, due today, 2024-05-06, as the clock is fixed) and 回访 (李四's,
// no reminder, its date in another format). Nobody is logged in yet.
struct ActivityFixture : TestDataModule
{
    // Static, so data-row functions can use it before any fixture exists.
    static QDate today() { return QDate(2024, 5, 6); }

    ActivityFixture()
    {
        // Set before the null check, so the clock is fixed even for a fixture that then fails; the
        // destructor resets it in every case. At 09:30 on today(), anything that takes its date
        // from the clock gets 2024-05-06.
        Clock::setFixed(QDateTime(today(), QTime(9, 30)));
        // data is null when the data module could not be built; ok() reports this and db() must
        // not be called then.
        if (!data)
            return;
        Database &d = db();
        // Both operators get permit 1, the permit the editor tests use for an ordinary user.
        for (const char *name : {"张三", "李四"})
            d.exec("INSERT INTO admin (UserName, Password, Permit, PartName, IsUser) "
                   "VALUES (?, '', 1, ?, 1)",
                   {QString::fromUtf8(name), QStringLiteral("普通用户")});
        // The six parameters fill the two value tuples in order, so C01 belongs to the first
        // operator and C02 to the second.
        d.exec("INSERT INTO Custom (CustCode, Company, F_User) VALUES (?, ?, ?), (?, ?, ?)",
               {"C01", "北京华信国际贸易有限公司", "张三", "C02", "厦门远洋物流", "李四"});
        addActivity("C01", "报价跟进", "张三", "2024-05-01", today());
        // An invalid QDate with awoke false stores a NULL reminder and Awoke 0; the slashed start
        // text is what the date-reading tests load.
        addActivity("C01", "回访", "李四", "2024/5/2", QDate(), false);
    }
    ~ActivityFixture() { Clock::reset(); }

    bool ok() const { return data != nullptr; }
    Database &db() { return data->db(); }

    // Each row gets the same company, contact, type and two-line memo whatever `cust` is; only
    // customer code, subject, owner, start text and reminder differ.
    void addActivity(const QString &cust, const QString &subject, const QString &owner,
                     const QString &start, const QDate &awokeDate, bool awoke = true)
    {
        QVERIFY2(db().exec("INSERT INTO T_Schedule (CustCode, Company, Contact, Subject, Type, "
                           "StartDate, AwokeDate, Awoke, Memo, F_User) "
                           "VALUES (?, '北京华信国际贸易有限公司', '王五', ?, '电话', ?, ?, ?, "
                           "'第一行\n第二行', ?)",
                           {cust, subject, start,
                            awokeDate.isValid() ? QVariant(QDateTime(awokeDate, QTime(0, 0)))
                                                : QVariant(),
                            awoke ? 1 : 0, owner}),
                 qPrintable(db().lastError()));
    }

    void login(const QString &name, int permit) { data->op().login(db(), name, permit); }

    // The customer list on C01 (or another code); the activity list follows it.
    void openCustomers(const QString &current = QStringLiteral("C01"))
    {
        RecordSet *list = data->Qry_Cust;
        QVERIFY(list->openKeyed("Custom", "CustID", {}, {}, "CustCode"));
        QVERIFY(list->setCurrentRow(list->locate("CustCode", current)));
    }

    // `where` is pasted into the SQL as is, so its placeholders must match `params`;
    // count("Subject = ?", {"回访"}) gives 1 on a fresh fixture, and the default counts every row.
    int count(const QString &where = QStringLiteral("1 = 1"), const QVariantList &params = {})
    {
        return db().value("SELECT COUNT(*) FROM T_Schedule WHERE " + where, params).toInt();
    }

    // Makes every `event` (INSERT, UPDATE, DELETE) on T_Schedule fail, as a broken write would.
    bool blockWrites(const QString &event)
    {
        // The trigger is always named k7_block so a test can drop it by that name, and the fixed
        // name means a second call fails while the first trigger still exists. `event` is pasted
        // in and must be an SQL trigger event.
        Database &d = db();
        // PostgreSQL needs a trigger function that raises the error; the trigger only calls it.
        if (d.isPostgres())
            return d.exec("CREATE OR REPLACE FUNCTION k7_block() RETURNS trigger AS $$ BEGIN "
                          "RAISE EXCEPTION 'blocked'; END $$ LANGUAGE plpgsql") &&
                   d.exec(QStringLiteral("CREATE TRIGGER k7_block BEFORE %1 ON T_Schedule "
                                         "FOR EACH ROW EXECUTE FUNCTION k7_block()")
                              .arg(event));
        // Other databases get an inline trigger that aborts the statement. Both kinds report
        // 'blocked', which the tests look for in the shown error.
        return d.exec(QStringLiteral("CREATE TRIGGER k7_block BEFORE %1 ON T_Schedule BEGIN "
                                     "SELECT RAISE(ABORT, 'blocked'); END")
                          .arg(event));
    }
};

// Declares the fixture under the given name in the calling test. QSKIP and QFAIL return from the
// enclosing function, so the macro only fits test slots that return void.
#define K7_ACTIVITY_FIXTURE(f)                                                                     \
    ActivityFixture f;                                                                             \
    if (!f.ok()) {                                                                                 \
        if (f.holder.skip())                                                                       \
            QSKIP(qPrintable(f.holder.reason()));                                                  \
        QFAIL(qPrintable(f.holder.reason()));                                                      \
    }
