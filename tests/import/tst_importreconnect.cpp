#include "import/customerimport.h"
#include "import/sheetdata.h"
#include "model/database.h"
#include "support/serverctl.h"
#include "support/testdatabase.h"

#include <QThread>
#include <QtTest>

#include <memory>

// The server goes away for a few seconds in the middle of an import: the import waits for it
// and goes on by itself, every row stored once, none counted as failed.
class TestImportReconnect : public QObject
{
    Q_OBJECT
private slots:
    void importWaitsForTheServerAndGoesOn();
};

void TestImportReconnect::importWaitsForTheServerAndGoesOn()
{
    if (!TestDatabase::wantsPostgres())
        QSKIP("stopping the server needs PostgreSQL");
    if (const QString why = ServerCtl::unavailable(); !why.isEmpty()) {
        if (!qEnvironmentVariable("CI").isEmpty())
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    K7_TEST_DB(db);
    constexpr int kRows = 600;
    SheetData sheet;
    sheet.headers = {"客户编号", "公司名称"};
    for (int i = 0; i < kRows; ++i)
        sheet.rows << QStringList{QStringLiteral("R%1").arg(i, 5, 10, QChar('0')),
                                  QStringLiteral("公司%1").arg(i)};
    const QList<CustomerImport::Mapping> mappings = {{"客户编号", "CustCode"},
                                                     {"公司名称", "Company"}};
    std::unique_ptr<QThread> restarter;
    bool stopped = false;
    int calls = 0;
    CustomerImport::Options options;
    options.progress = [&](int done) {
        ++calls;
        if (done == kRows / 3 && !stopped) {
            // The test server commits without waiting for the disk; what it acknowledged
            // must survive the immediate stop.
            db.exec("CHECKPOINT");
            stopped = ServerCtl::stop();
            restarter.reset(QThread::create([] {
                QThread::sleep(4);
                ServerCtl::start();
            }));
            restarter->start();
        }
        return true;
    };
    const CustomerImport::Outcome out =
        CustomerImport::run(db, sheet, mappings, QStringLiteral("Admin"), options);
    QVERIFY(stopped);
    QVERIFY(restarter->wait(60000));
    QVERIFY2(out.error.isEmpty(), qPrintable(out.error));
    QVERIFY(!out.cancelled);
    QCOMPARE(out.failed, 0);
    QCOMPARE(out.succeeded, kRows);
    QCOMPARE(db.value("SELECT COUNT(*) FROM Custom").toInt(), kRows);
    QCOMPARE(db.value("SELECT COUNT(DISTINCT CustCode) FROM Custom").toInt(), kRows);
    // It waited where the progress display could show it and take 取消.
    QVERIFY(calls > kRows);
}

QTEST_GUILESS_MAIN(TestImportReconnect)
#include "tst_importreconnect.moc"
