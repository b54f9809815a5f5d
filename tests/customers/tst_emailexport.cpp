/*
 * Checks the dialog that writes the loaded customer list's e-mail addresses to a text file under
 * Export in the application home. The file is named after the date in Edit_File. start returns the
 * number of addresses written, or -1 when it refuses or cannot read the rows. A successful run
 * also opens the file through the seams. The tests that fix the clock do so to know the file name,
 * and they reset it at the end.
 */
#include "customers/customerlist.h"
#include "customers/emailexport.h"
#include "model/apphome.h"
#include "model/clock.h"
#include "model/recordset.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "support/testdatabase.h"

#include <QLineEdit>
#include <QtTest>

class TestEmailExport : public QObject
{
    Q_OBJECT
private slots:
    void writesTrimmedAddresses_data();
    void writesTrimmedAddresses();
    void emptyNameIsRefused();
    void failedReadWritesNothing();
};

void TestEmailExport::writesTrimmedAddresses_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::newRow("whole list") << "" << QByteArray("a@x.com\r\nc@x.com\r\n") << 2;
    QTest::newRow("narrowed list") << "01" << QByteArray("a@x.com\r\nc@x.com\r\n") << 2;
    QTest::newRow("category 0102") << "0102" << QByteArray("a@x.com\r\n") << 1;
}

void TestEmailExport::writesTrimmedAddresses()
{
    QFETCH(QString, category);
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    K7_CUSTOMER_FIXTURE(f);
    AppHome::set(f.holder.dir());
    Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
    f.loginWith("Admin", 0, {41});
    const CustomerFilter filter =
        category.isEmpty() ? CustomerList::all() : CustomerList::inCategory(f.data->db(), category);
    QVERIFY(CustomerList::load(*f.data, filter));
    RecordSet *list = f.data->Qry_Cust;
    // Row 1 is made current and moves are counted. This shows the export reads every row without
    // changing the list's current row or emitting currentRowChanged.
    list->setCurrentRow(1);
    int moves = 0;
    connect(list, &RecordSet::currentRowChanged, this, [&moves] { ++moves; });
    FakeSeams seams;
    for (int run = 0; run < 2; ++run) { // a second run the same day overwrites the file
        TFrm_Email dlg(*f.data);
        QCOMPARE(dlg.findChild<QLineEdit *>("Edit_File")->text(), QString("2026-12-11"));
        QCOMPARE(dlg.start(), count);
        QCOMPARE(dlg.windowTitle(), QString("导出客户电子信箱( %1 )").arg(count));
    }
    QFile file(f.holder.dir() + "/Export/2026-12-11.txt");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    QCOMPARE(moves, 0);
    QCOMPARE(list->currentRow(), 1);
    // One open per run: both runs opened the same file path.
    QCOMPARE(seams.opened.size(), 2);
    QCOMPARE(seams.opened.last(), QUrl::fromLocalFile(file.fileName()));
    Clock::reset();
}

void TestEmailExport::emptyNameIsRefused()
{
    K7_CUSTOMER_FIXTURE(f);
    AppHome::set(f.holder.dir());
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    FakeSeams seams;
    TFrm_Email dlg(*f.data);
    // A name of only spaces is refused as empty, so the text is trimmed before it is checked.
    dlg.findChild<QLineEdit *>("Edit_File")->setText("   ");
    QCOMPARE(dlg.start(), -1);
    QCOMPARE(seams.lastText(), QString("文件名不能为空!"));
    QCOMPARE(seams.shown.last().caption, QString("警告"));
    // Export may not exist at all. If it does, it must hold no file.
    QVERIFY(!QDir(f.holder.dir() + "/Export").exists() ||
            QDir(f.holder.dir() + "/Export").isEmpty());
}

// The list's rows cannot be read (here: the table is gone under it): no file, no "open", and
// the reason is shown instead of a count.
void TestEmailExport::failedReadWritesNothing()
{
    K7_CUSTOMER_FIXTURE(f);
    AppHome::set(f.holder.dir());
    Clock::setFixed(QDateTime(QDate(2026, 12, 11), QTime(8, 0)));
    // The list loads fine first. The rename below makes only the later read during the export
    // fail.
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QVERIFY(f.data->Qry_Cust->rowCount() > 0);
    K7_VERIFY_SQL(f.data->db(), exec("ALTER TABLE Custom RENAME TO Custom_gone"));
    FakeSeams seams;
    TFrm_Email dlg(*f.data);
    QCOMPARE(dlg.start(), -1);
    QVERIFY(seams.lastText().startsWith("读取客户资料失败："));
    QCOMPARE(seams.opened.size(), 0);
    QVERIFY(!QFile::exists(f.holder.dir() + "/Export/2026-12-11.txt"));
    Clock::reset();
}

QTEST_MAIN(TestEmailExport)
#include "tst_emailexport.moc"
