/*
 * Tests the non-screen dictionary rules (`Dictionaries::search`, `ensureOpen` and `saveRow`)
 * against a freshly seeded fixture database. The fixture has five countries, three employees and
 * two banks. Each test builds its own fixture with `K7_DICTIONARY_FIXTURE`, picks a
 * `DictionaryKind`, and checks the result twice: through the kind's record set and with direct SQL
 * on the kind's table. Data rows carry the kind as an `int`, which `DictionaryKind::Id` turns back
 * into the enum.
 */
#include "dictionaries/dictionarykind.h"
#include "dictionaries/dictionaryrules.h"
#include "dictionaryfixture.h"

#include <QtTest>

class TestDictionaryRules : public QObject
{
    Q_OBJECT
private slots:
    void search_data();
    void search();
    void searchThenReopenListsEverything();
    void saveRow_data();
    void saveRow();
    void failedSaveLeavesTheListAsStored_data();
    void failedSaveLeavesTheListAsStored();
};

// Each row gives one text per search box in the kind's box order, three for countries and four for
// employees. The expected list is the first field's column of the resulting set, in set order.
void TestDictionaryRules::search_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("expected");
    // The enum values are stored as `int` because the `kind` column is declared `int`.
    const int c = DictionaryKind::Countries, e = DictionaryKind::Employees;
    QTest::newRow("chinese name contains 中")
        << c << QStringList{"", "", "中"} << QStringList{"CN", "TW"};
    QTest::newRow("short code without regard to case")
        << c << QStringList{"cn", "", ""} << QStringList{"CN"};
    // Both boxes must match at once: `TW` and `FR` are the only rows whose second field contains
    // "an" and whose third contains "国".
    QTest::newRow("two boxes joined with AND")
        << c << QStringList{"", "an", "国"} << QStringList{"TW", "FR"};
    QTest::newRow("all empty lists every row")
        << c << QStringList{"", "", ""} << QStringList{"CN", "TW", "FR", "X%", "GB"};
    // The quote has to reach the database as data, so only the `X%` row, whose third field holds a
    // quote, may come back.
    QTest::newRow("apostrophe is searched, not a broken statement")
        << c << QStringList{"", "", "'"} << QStringList{"X%"};
    // `%` and `_` are `LIKE` wildcards; unescaped, they would match every row instead of only
    // `X%`.
    QTest::newRow("percent is literal") << c << QStringList{"%", "", ""} << QStringList{"X%"};
    QTest::newRow("underscore is literal") << c << QStringList{"", "_", ""} << QStringList{"X%"};
    QTest::newRow("no match") << c << QStringList{"ZZ", "", ""} << QStringList{};
    // The fourth box is the e-mail box; the three other employee rows show that each box is
    // matched against its own column.
    QTest::newRow("employee e-mail only")
        << e << QStringList{"", "", "", "k7.cn"} << QStringList{"张三", "王五"};
    QTest::newRow("employee name and telephone")
        << e << QStringList{"李", "010", "", ""} << QStringList{"李四"};
    QTest::newRow("employee fax") << e << QStringList{"", "", "2222", ""} << QStringList{"张三"};
}

void TestDictionaryRules::search()
{
    QFETCH(int, kind);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, expected);
    K7_DICTIONARY_FIXTURE(f);
    const DictionaryKind &k = DictionaryKind::get(DictionaryKind::Id(kind));
    // `search` returns false on failure, and the set's `lastError` then explains why.
    QVERIFY2(Dictionaries::search(*f.data, k, texts), qPrintable(k.set(*f.data)->lastError()));
    QCOMPARE(DictionaryFixture::column(k.set(*f.data), k.fields.first().column), expected);
}

// A search narrows the set to one row, `ensureOpen` on the already open set must leave that filter
// alone, and only a search with every box empty widens it back to all five countries.
void TestDictionaryRules::searchThenReopenListsEverything()
{
    K7_DICTIONARY_FIXTURE(f);
    const DictionaryKind &k = DictionaryKind::get(DictionaryKind::Countries);
    QVERIFY(Dictionaries::search(*f.data, k, {"GB", "", ""}));
    // `Qry_Goods` is read directly as the countries' record set, the same set `k.set` returns for
    // this kind.
    QCOMPARE(f.data->Qry_Goods->rowCount(), 1);
    // An open set keeps its filter; opening for a menu command must not widen it.
    QVERIFY(Dictionaries::ensureOpen(*f.data, k));
    QCOMPARE(f.data->Qry_Goods->rowCount(), 1);
    // An all-empty search is the way back to the whole list: 1 row before, 5 rows after.
    QVERIFY(Dictionaries::search(*f.data, k, {"", "", ""}));
    QCOMPARE(f.data->Qry_Goods->rowCount(), 5);
}

// `rowsAfter` is the set's row count and `storedAfter` the table's row count after the save.
// Adding grows 5 countries to 6 and 3 employees to 4. Editing keeps the count. Editing on an
// emptied table adds instead, giving 1.
void TestDictionaryRules::saveRow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("emptyList");
    QTest::addColumn<int>("rowsAfter");
    QTest::addColumn<int>("storedAfter");
    QTest::newRow("add a country") << int(DictionaryKind::Countries) << false << false << 6 << 6;
    QTest::newRow("edit a country") << int(DictionaryKind::Countries) << true << false << 5 << 5;
    QTest::newRow("edit with an empty list adds")
        << int(DictionaryKind::Countries) << true << true << 1 << 1;
    QTest::newRow("add an employee") << int(DictionaryKind::Employees) << false << false << 4 << 4;
    QTest::newRow("edit a bank") << int(DictionaryKind::Banks) << true << false << 2 << 2;
    QTest::newRow("edit a bank with an empty list adds")
        << int(DictionaryKind::Banks) << true << true << 1 << 1;
}

void TestDictionaryRules::saveRow()
{
    QFETCH(int, kind);
    QFETCH(bool, edit);
    QFETCH(bool, emptyList);
    QFETCH(int, rowsAfter);
    QFETCH(int, storedAfter);
    K7_DICTIONARY_FIXTURE(f);
    const DictionaryKind &k = DictionaryKind::get(DictionaryKind::Id(kind));
    RecordSet *set = k.set(*f.data);
    // Emptying the table before the set opens leaves no row to edit, so `saveRow` in edit mode has
    // to insert.
    if (emptyList)
        K7_VERIFY_SQL(f.data->db(), exec("DELETE FROM " + k.table));
    QVERIFY(Dictionaries::ensureOpen(*f.data, k));
    // Row 1 is the second row, so an edit that wrongly wrote to the first row would show up in the
    // ID check below.
    if (!emptyList)
        set->setCurrentRow(1);
    QStringList values;
    for (int i = 0; i < k.fields.size(); ++i)
        values << QStringLiteral(" 值%1 ").arg(i); // stored as typed, blanks and all
    QVERIFY2(Dictionaries::saveRow(set, k.columns(), values, edit), qPrintable(set->lastError()));
    QCOMPARE(set->rowCount(), rowsAfter);
    QCOMPARE(f.data->db().value("SELECT COUNT(*) FROM " + k.table).toInt(), storedAfter);
    // After the save the current row is the saved one; a null `ID` would mean the new row never
    // received its key.
    const QVariant id = set->value("ID");
    QVERIFY(!id.isNull());
    // Every column is read back by `ID` and must equal the typed text, surrounding spaces
    // included.
    for (int i = 0; i < k.fields.size(); ++i)
        QCOMPARE(f.data->db()
                     .value(QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?")
                                .arg(k.fields[i].column, k.table),
                            {id})
                     .toString(),
                 values[i]);
}

void TestDictionaryRules::failedSaveLeavesTheListAsStored_data()
{
    QTest::addColumn<bool>("edit");
    QTest::newRow("add") << false;
    QTest::newRow("edit") << true;
}

// Runs once for add and once for edit; with the `zw` column renamed, `saveRow` must fail in both
// modes.
void TestDictionaryRules::failedSaveLeavesTheListAsStored()
{
    QFETCH(bool, edit);
    K7_DICTIONARY_FIXTURE(f);
    const DictionaryKind &k = DictionaryKind::get(DictionaryKind::Countries);
    RecordSet *set = f.data->Qry_Goods;
    QVERIFY(Dictionaries::ensureOpen(*f.data, k));
    // A column the statement needs is gone, so the write fails on either database.
    QVERIFY2(f.data->db().exec("ALTER TABLE Dict_Country RENAME COLUMN zw TO zw_gone"),
             qPrintable(f.data->db().lastError()));
    QVERIFY(!Dictionaries::saveRow(set, k.columns(), {"DE", "Germany", "德国"}, edit));
    QVERIFY(!set->lastError().isEmpty());
    // The set must look exactly as stored: five rows, the first still `CN`/`China`, and back in
    // `Browse` with no half-added or half-edited row left.
    QCOMPARE(set->rowCount(), 5);
    QCOMPARE(set->value(0, "jm").toString(), QString("CN"));
    QCOMPARE(set->value(0, "Name").toString(), QString("China"));
    QCOMPARE(set->state(), RecordSet::State::Browse);
}

QTEST_MAIN(TestDictionaryRules)
#include "tst_dictionaryrules.moc"
