/*
 * Runs two threads, each with its own database connection, against one test database and checks
 * that concurrent saves of bills and customers end with every item stored exactly once. In the
 * race test each thread alternates saveBill and saveCustomer, retries a refused code with a newly
 * numbered one and records every outcome in its own Tally. The other test has
 * CustomerStore::insert pick a free code itself through a callback and expects no refusal at all.
 * Each thread writes only to its own Tally, and the test reads both only after waiting for the
 * threads, then checks the totals against row counts in T_sale, T_SaleDetail and Custom.
 */
#include "billeditor/billstore.h"
#include "bills/docnumber.h"
#include "bills/nextdoccode.h"
#include "customers/customercode.h"
#include "customers/customerstore.h"
#include "model/recordset.h"
#include "support/billrows.h"
#include "support/testdatabase.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

// Two workstations, each with its own connection on its own thread, add bills and customers
// for one customer at the same time, numbering as the editors do: a refused code is numbered
// again and saved once more.
class TestWorkstations : public QObject
{
    Q_OBJECT
private slots:
    void raceStoresEverythingOnce();
    void automaticNumberingStoresEveryCustomerAtFirstSave();
};

namespace {
// Rounds per thread; each round adds one bill and one customer, so the race test expects 2 × 25 =
// 50 of each.
constexpr int kRounds = 25;
// Two threads racing on one machine can lose the same race many times in a row; what counts
// is that every item lands in the end.
constexpr int kTries = 50;
// Time budget in milliseconds (two minutes) for the rounds of one thread and for waiting on the
// numbered threads; rounds not started before it runs out are skipped, which then shows up as
// missing counts.
constexpr qint64 kBudgetMs = 120000;

// Outcome of one thread: an empty error means the thread may go on, a non-empty one stops it at
// once.
struct Tally
{
    int bills = 0;
    int customers = 0;
    // Saves refused for a duplicate code, each followed by another attempt; in addNumbered any
    // result but Saved is counted here and also ends the thread.
    int refusals = 0;
    int lost = 0; // items given up after kTries
    QString error;
};

bool saveBill(Database &db, const QString &cust, int workstation, Tally &t)
{
    // A fixed day puts both threads under the same prefix, so their codes collide.
    const QDate day(2024, 1, 5);
    // Lowest sequence nextDocCode may propose; raised past each refused code so the next attempt
    // does not offer it again.
    qint64 floor = 1;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        QString why;
        const QString code = nextDocCode(db, DocKind::Bill, cust, day, &why, floor);
        if (code.isEmpty()) {
            t.error = why;
            return false;
        }
        RecordSet lines(db);
        // A fresh line set is built on every attempt; the second workstation's bills get two lines
        // and the first's one, which the T_SaleDetail count in raceStoresEverythingOnce relies on.
        if (!BillRows::prepareLines(lines, 1 + workstation)) {
            t.error = lines.lastError();
            return false;
        }
        switch (BillStore::insert(db, BillRows::header(code, cust), lines, &why)) {
        case BillStore::Result::Saved:
            ++t.bills;
            return true;
        case BillStore::Result::Duplicate:
            ++t.refusals;
            // For example, with cust HD01 a refused code whose sequence after the prefix is 01
            // reads back as 1, so the next attempt starts at 2.
            floor = docSequence(code, docCodePrefix(cust, day)) + 1;
            break;
        case BillStore::Result::Failed:
        // These outcomes are hard errors, not a numbering race, so the thread stops instead of
        // retrying.
        case BillStore::Result::Conflict:
            t.error = why;
            return false;
        }
    }
    // Every try was refused: recorded as lost with no error, so the rounds continue and the test
    // fails on the lost count.
    ++t.lost;
    return false;
}

// Stores one customer through the shared record set, starting from *proposal and updating it in
// place, so the next round continues from where this one ended. Returns true or false on the same
// terms as saveBill.
bool saveCustomer(Database &db, RecordSet &list, QString *proposal, int workstation, int round,
                  Tally &t)
{
    for (int attempt = 0; attempt < kTries; ++attempt) {
        const CustomerValues values = {
            {QStringLiteral("CustCode"), *proposal},
            {QStringLiteral("Company"), QStringLiteral("客户%1-%2").arg(workstation).arg(round)},
            {QStringLiteral("tel"), QStringLiteral("%1-%2").arg(workstation).arg(round)}};
        QString why;
        switch (CustomerStore::insert(list, values, &why)) {
        // On success the proposal moves past the stored code, ready for the next round.
        case CustomerStore::Result::Saved:
            ++t.customers;
            *proposal = nextCustomerCode(*proposal);
            return true;
        // The other workstation took the code first: the next attempt uses the next free code
        // after it, as found in the database.
        case CustomerStore::Result::DuplicateCode:
            ++t.refusals;
            *proposal = nextFreeCustomerCode(db, *proposal);
            break;
        case CustomerStore::Result::Failed:
            t.error = why;
            return false;
        }
    }
    ++t.lost;
    return false;
}

// Body of one workstation thread: opens a connection of its own from params, then runs up to
// kRounds rounds while the budget lasts, each saving one bill for HD01 and one customer.
void work(const DbParams &params, int workstation, Tally *t)
{
    QString error;
    auto db = Database::open(params, &error);
    if (!db) {
        t->error = error;
        return;
    }
    RecordSet list(*db);
    // Customer saves through this set are written to Custom, keyed on CustID.
    list.setUpdateTable(QStringLiteral("Custom"), QStringLiteral("CustID"));
    QString proposal = QStringLiteral("KH0001"); // both start from the same proposal
    QElapsedTimer clock;
    clock.start();
    // The budget is checked only before each round, so a round already begun runs to its end; the
    // test's wait allows 30 s more for that.
    for (int round = 0; round < kRounds && clock.elapsed() < kBudgetMs; ++round) {
        // A false result with an empty error is a lost item: it is counted, and the rounds go on.
        if (!saveBill(*db, QStringLiteral("HD01"), workstation, *t) && !t->error.isEmpty())
            return;
        if (!saveCustomer(*db, list, &proposal, workstation, round, *t) && !t->error.isEmpty())
            return;
    }
}
// With automatic numbering the operator chose no code: each save is stored the first time,
// under the next free code when the proposed one was taken meanwhile.
void addNumbered(const DbParams &params, int workstation, int count, Tally *t)
{
    QString error;
    auto db = Database::open(params, &error);
    if (!db) {
        t->error = error;
        return;
    }
    RecordSet list(*db);
    list.setUpdateTable(QStringLiteral("Custom"), QStringLiteral("CustID"));
    QString proposal = QStringLiteral("KH0001");
    // Hands CustomerStore::insert a way to find the next free code after a taken one, so a
    // collision is resolved inside the same insert and never reaches this loop as a refusal.
    const CustomerStore::FreeCode freeCode = [&db](const QString &taken) {
        return nextFreeCustomerCode(*db, taken);
    };
    for (int i = 0; i < count; ++i) {
        const CustomerValues values = {
            {QStringLiteral("CustCode"), proposal},
            {QStringLiteral("Company"), QStringLiteral("客户%1-%2").arg(workstation).arg(i)}};
        QString why;
        // Any result but Saved counts as a refusal, fails the test through the error text and
        // stops this thread.
        if (CustomerStore::insert(list, values, &why, freeCode) != CustomerStore::Result::Saved) {
            ++t->refusals;
            t->error = why;
            return;
        }
        ++t->customers;
        // The next proposal follows the code actually stored, read back from the set, because the
        // callback may have replaced the proposal: when KH0001 was taken and another code stored
        // instead, numbering goes on from that other code.
        proposal = nextCustomerCode(list.value(QStringLiteral("CustCode")).toString());
    }
}
} // namespace

// Each of two threads adds kEach customers with automatic numbering; the test expects no refusal
// and 2 × 50 = 100 rows with distinct codes.
void TestWorkstations::automaticNumberingStoresEveryCustomerAtFirstSave()
{
    K7_TEST_DB(db);
    constexpr int kEach = 50;
    Tally a, b;
    const DbParams params = dbHolder.params();
    // Tallies are passed by pointer; each thread writes only its own, and they are read only after
    // both waits.
    std::unique_ptr<QThread> one(QThread::create(addNumbered, params, 0, kEach, &a));
    std::unique_ptr<QThread> two(QThread::create(addNumbered, params, 1, kEach, &b));
    one->start();
    two->start();
    QVERIFY(one->wait(kBudgetMs));
    QVERIFY(two->wait(kBudgetMs));
    QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    QCOMPARE(a.refusals + b.refusals, 0);
    QCOMPARE(a.customers + b.customers, 2 * kEach);
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom").toInt(), 2 * kEach);
    // Codes are compared lowercased, so two codes that differ only in letter case count as one and
    // would fail the check.
    QCOMPARE(db.value("SELECT COUNT(DISTINCT lower(CustCode)) FROM Custom").toInt(), 2 * kEach);
}

void TestWorkstations::raceStoresEverythingOnce()
{
    K7_TEST_DB(db);
    // The bill customer HD01 is stored first; it is the one extra row in the Custom counts below.
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('HD01', '宏达')"));
    Tally a, b;
    const DbParams params = dbHolder.params();
    std::unique_ptr<QThread> one(QThread::create(work, params, 0, &a));
    std::unique_ptr<QThread> two(QThread::create(work, params, 1, &b));
    one->start();
    two->start();
    // Thirty seconds beyond the budget, for a round that started just before the budget ran out.
    QVERIFY(one->wait(kBudgetMs + 30000));
    QVERIFY(two->wait(kBudgetMs + 30000));
    QVERIFY2(a.error.isEmpty(), qPrintable(a.error));
    QVERIFY2(b.error.isEmpty(), qPrintable(b.error));
    // Every refusal was followed by a successful retry: nothing given up, nothing missing.
    QCOMPARE(a.lost + b.lost, 0);
    QCOMPARE(a.bills + b.bills, 2 * kRounds);
    QCOMPARE(a.customers + b.customers, 2 * kRounds);
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_sale WHERE CustCode = 'HD01'").toInt(), 2 * kRounds);
    // Bill codes must be distinct even ignoring letter case.
    QCOMPARE(db.value("SELECT COUNT(DISTINCT lower(BillCode)) FROM T_sale").toInt(), 2 * kRounds);
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom").toInt(), 2 * kRounds + 1);
    QCOMPARE(db.value("SELECT COUNT(DISTINCT lower(CustCode)) FROM Custom").toInt(),
             2 * kRounds + 1);
    // Each bill has its own lines (1 from the first workstation, 2 from the second).
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_SaleDetail").toInt(), a.bills + 2 * b.bills);
    // No detail line may be left without a bill header of the same code.
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_SaleDetail d WHERE NOT EXISTS "
                      "(SELECT 1 FROM T_sale s WHERE s.BillCode = d.BillCode)")
                 .toInt(),
             0);
    // The refusal count is only reported, not checked, since how often the threads collide varies
    // from run to run.
    qInfo("refusals retried: %d", a.refusals + b.refusals);
}

QTEST_MAIN(TestWorkstations)
#include "tst_workstations.moc"
