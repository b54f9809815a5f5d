/*
 * Tests the two row stores without a database. HeldRows keeps every row it is given. KeyedRows
 * holds only keys and reads rows page by page through a PageReader, which FakeTable supplies while
 * logging each (first, count) asked for. The tests cover page bounds, the hold limit and the
 * edited rows spared from it, refiling rows under a changed key, and keeping edited and appended
 * rows when beginKeys, addKey and endKeys rebuild the key order.
 */
#include "model/heldrows.h"
#include "model/keyedrows.h"

#include <QtTest>

using Keys = KeyedRows::Keys;

// A stand-in for the database: row k holds (key, "name k"); rows in `gone` were deleted.
struct FakeTable
{
    // Selects text keys, integer keys or plain row numbers.
    Keys kind;
    int rows = 0;
    QSet<QString> gone{};
    QList<QPair<int, int>> reads{}; // (first, count) of every page read

    QVariant keyOf(int i) const
    {
        // Row i has text key K plus five digits or integer key i + 1, e.g. i = 7 gives K00007 or
        // 8.
        return kind == Keys::Text ? QVariant(QString("K%1").arg(i, 5, 10, QChar('0')))
                                  : QVariant(qint64(i + 1));
    }
    RowPtr make(const QVariant &key) const
    {
        auto r = std::make_shared<StoredRow>();
        r->values = {key, QString("name %1").arg(key.toString())};
        // dirty gets one false flag per value.
        r->dirty.resize(2);
        r->key = key;
        return r;
    }
    KeyedRows::PageReader reader()
    {
        return [this](const QVariantList &keys, int first, int count) {
            reads << qMakePair(first, count);
            QList<RowPtr> out;
            // Row-number stores pass no keys, so rows first..first+count-1 are built directly,
            // clipped at rows, each with its number as key.
            if (kind == Keys::RowNumber) {
                for (int i = first; i < first + count && i < rows; ++i)
                    out << make(i);
                return out;
            }
            // Any order will do: hand them back reversed.
            for (auto it = keys.crbegin(); it != keys.crend(); ++it)
                if (!gone.contains(it->toString()))
                    out << make(*it);
            return out;
        };
    }
    // Keys go in between beginKeys() and endKeys(); a row-number store gets only a count.
    void fill(KeyedRows &store) const
    {
        store.beginKeys();
        if (kind == Keys::RowNumber)
            store.setRowNumbers(rows);
        else
            for (int i = 0; i < rows; ++i)
                store.addKey(keyOf(i));
        store.endKeys();
    }
};

class TestRowStores : public QObject
{
    Q_OBJECT
private slots:
    void heldRowsKeepWhatTheyAreGiven();
    void pagesAreReadAsAsked_data();
    void pagesAreReadAsAsked();
    void evictionSparesEditedRows_data();
    void evictionSparesEditedRows();
    void writtenRowsAreFiledUnderTheirNewKey_data();
    void writtenRowsAreFiledUnderTheirNewKey();
    void newKeyOrderKeepsEditedRows_data();
    void newKeyOrderKeepsEditedRows();
};

void TestRowStores::heldRowsKeepWhatTheyAreGiven()
{
    HeldRows store;
    FakeTable t{Keys::Integer};
    for (int i = 0; i < 3; ++i)
        store.append(t.make(qint64(i)));
    QCOMPARE(store.count(), 3);
    // Removing row 1 shifts later rows down, so row 1 now has key 2 and index 2 is past the end.
    store.removeAt(1);
    QCOMPARE(store.row(1)->key.toInt(), 2);
    QVERIFY(!store.row(2));
    QVERIFY(!store.row(-1));
    // Nothing to read back from: the caller must read the row itself.
    QVERIFY(!store.forget(0));
    // replace() swaps the row held at an index in place.
    store.replace(0, t.make(qint64(7)));
    QCOMPARE(store.heldRow(0)->key.toInt(), 7);
}

void TestRowStores::pagesAreReadAsAsked_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("integer keys") << int(Keys::Integer);
    QTest::newRow("text keys") << int(Keys::Text);
    QTest::newRow("row numbers") << int(Keys::RowNumber);
}

void TestRowStores::pagesAreReadAsAsked()
{
    QFETCH(int, kind);
    // 1050 rows with pages of 100 and a hold limit of 400: pages start at 0, 100, …, 1000, the
    // last holding 50 rows.
    FakeTable t{Keys(kind), 1050};
    KeyedRows store(t.kind, t.reader(), 100, 400);
    t.fill(store);
    QCOMPARE(store.count(), 1050);
    // Filling keys reads no rows; the first row() call does.
    QVERIFY(t.reads.isEmpty());
    QVERIFY(!store.heldRow(0));

    QCOMPARE(store.row(0)->values[0], t.kind == Keys::RowNumber ? QVariant(0) : t.keyOf(0));
    QCOMPARE(store.row(99)->values[1].toString(),
             QString("name %1").arg(
                 (t.kind == Keys::RowNumber ? QVariant(99) : t.keyOf(99)).toString()));
    // Rows 0 and 99 share one page, so one read covers both.
    QCOMPARE(t.reads.size(), 1);
    QCOMPARE(store.row(1049)->key.toString(),
             (t.kind == Keys::RowNumber ? QVariant(1049) : t.keyOf(1049)).toString());
    QCOMPARE(t.reads.size(), 2);
    QCOMPARE(t.reads.last(), qMakePair(1000, 50)); // the short last page
    QVERIFY(!store.row(1050));
    if (t.kind != Keys::RowNumber) {
        QCOMPARE(store.keyAt(500), t.keyOf(500));
        QCOMPARE(store.indexOfKey(t.keyOf(777)), 777);
        QCOMPARE(store.indexOfKey(QVariant()), -1);
        // A row deleted by someone else since the keys were read is simply not there.
        t.gone.insert(t.keyOf(305).toString());
        // Key 305 is marked gone before its page is read, so the reader omits it: row 305 is null
        // while row 306 on the same page is found.
        QVERIFY(!store.row(305));
        QVERIFY(store.row(306));
    }
}

void TestRowStores::evictionSparesEditedRows_data()
{
    pagesAreReadAsAsked_data();
}

void TestRowStores::evictionSparesEditedRows()
{
    QFETCH(int, kind);
    FakeTable t{Keys(kind), 2000};
    // 2000 rows, pages of 100, at most 300 held.
    KeyedRows store(t.kind, t.reader(), 100, 300);
    t.fill(store);
    StoredRow *edited = store.row(5);
    edited->values[1] = QString("typed");
    edited->dirty[1] = true;
    edited->status = StoredRow::Status::Modified;
    // Touching one row in every 100 reads all 20 pages, far above the limit, so earlier pages are
    // let go.
    for (int i = 0; i < 2000; i += 100)
        QVERIFY(store.row(i));
    // Only the modified row 5 is spared, which allows one row over the limit.
    QVERIFY(store.heldCount() <= 300 + 1);
    QVERIFY(!store.heldRow(150)); // read early, let go
    QVERIFY(store.heldRow(1999)); // read last, kept
    QCOMPARE(store.heldRow(5), edited);
    QCOMPARE(store.row(5)->values[1].toString(), QString("typed"));
    // Once written it may go like any other.
    edited->status = StoredRow::Status::Unchanged;
    edited->dirty.fill(false);
    for (int i = 0; i < 2000; i += 100)
        QVERIFY(store.row(i));
    // Back to Unchanged with no dirty flag, row 5 no longer keeps the count above 300.
    QVERIFY(store.heldCount() <= 300);
    // Forgetting a row reads it again.
    const int before = t.reads.size();
    // forget() drops a held row, so the next row() call asks the reader again.
    QVERIFY(store.forget(1999));
    QVERIFY(store.row(1999));
    QCOMPARE(t.reads.size(), before + 1);
}

void TestRowStores::writtenRowsAreFiledUnderTheirNewKey_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("integer keys") << int(Keys::Integer);
    QTest::newRow("text keys") << int(Keys::Text);
}

void TestRowStores::writtenRowsAreFiledUnderTheirNewKey()
{
    QFETCH(int, kind);
    FakeTable t{Keys(kind), 250};
    KeyedRows store(t.kind, t.reader(), 100, 400);
    t.fill(store);
    // The new row is Inserted with no key yet: keyAt() gives an invalid value, yet the row is held
    // at index 250.
    auto row = std::make_shared<StoredRow>();
    row->values.resize(2);
    row->dirty.resize(2);
    row->status = StoredRow::Status::Inserted;
    store.append(row);
    QCOMPARE(store.count(), 251);
    QVERIFY(!store.keyAt(250).isValid());
    QCOMPARE(store.heldRow(250), row.get());

    // The database numbered it (or took the typed code).
    const QVariant newKey = t.kind == Keys::Text ? QVariant(QString("NEW")) : QVariant(9001);
    row->key = newKey;
    row->values[0] = newKey;
    row->status = StoredRow::Status::Unchanged;
    // keyChanged() files the row under row->key, so keyAt() and indexOfKey() find it at 250.
    store.keyChanged(row.get());
    QCOMPARE(store.keyAt(250).toString(), newKey.toString());
    QCOMPARE(store.indexOfKey(newKey), 250);
    QCOMPARE(store.heldRow(250), row.get());
    // Read back from the table under the new key.
    QVERIFY(store.forget(250));
    QCOMPARE(store.row(250)->values[1].toString(), QString("name %1").arg(newKey.toString()));

    // An edited key moves the stored row to its new key.
    StoredRow *r = store.row(7);
    r->key = t.kind == Keys::Text ? QVariant(QString("RENAMED")) : QVariant(8000);
    store.keyChanged(r);
    QCOMPARE(store.keyAt(7).toString(), r->key.toString());
    QCOMPARE(store.heldRow(7), r);
    QCOMPARE(store.keyAt(8), t.keyOf(8));
}

void TestRowStores::newKeyOrderKeepsEditedRows_data()
{
    writtenRowsAreFiledUnderTheirNewKey_data();
}

void TestRowStores::newKeyOrderKeepsEditedRows()
{
    QFETCH(int, kind);
    // 300 rows; row 10 is then modified, an Inserted row appended, and rows 200..299 read.
    FakeTable t{Keys(kind), 300};
    KeyedRows store(t.kind, t.reader(), 100, 400);
    t.fill(store);
    StoredRow *edited = store.row(10);
    edited->values[1] = QString("typed");
    edited->status = StoredRow::Status::Modified;
    auto added = std::make_shared<StoredRow>();
    added->values.resize(2);
    added->status = StoredRow::Status::Inserted;
    store.append(added);
    QVERIFY(store.row(200));

    // The same keys read again, backwards.
    store.beginKeys();
    for (int i = t.rows - 1; i >= 0; --i)
        store.addKey(t.keyOf(i));
    store.endKeys();
    QCOMPARE(store.count(), 301);
    QCOMPARE(store.keyAt(0), t.keyOf(299));
    // Row 10's key lands at index 299 - 10 = 289 and the edited row moves with it; the appended
    // row stays last, at index 300.
    QCOMPARE(store.heldRow(289), edited);
    QCOMPARE(store.heldRow(300), added.get());
    // Index 99 now holds key 200, which was held from the earlier read but, being unchanged, is
    // let go on the reorder.
    QVERIFY(!store.heldRow(99)); // unchanged rows were let go
}

QTEST_GUILESS_MAIN(TestRowStores)
#include "tst_rowstores.moc"
