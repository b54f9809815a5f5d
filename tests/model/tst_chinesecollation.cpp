/*
 * Inserts Chinese company and country names in code-point order and checks they come back in
 * pinyin order along every path that sorts. Those paths are an SQL ORDER BY built with
 * Database::sortedText, and RecordSet::sort over a keyed table or a loaded statement. The
 * descending rows expect the exact reverse, so the two names sharing a first character must be
 * ordered by their second. The last test covers the data module's country list, which is read from
 * Dict_Country.
 */
#include "model/database.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "support/testdatabase.h"
#include "support/testdatamodule.h"

#include <QtTest>

// Chinese names sort by pinyin (lian, rui, sheng), not by code point (瑞 < 盛 < 联).
class TestChineseCollation : public QObject
{
    Q_OBJECT
private slots:
    void sortsByPinyin_data();
    void sortsByPinyin();
    void countryListsByPinyin();
};

void TestChineseCollation::sortsByPinyin_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("descending");
    QTest::newRow("statement") << "sql" << false;
    QTest::newRow("keyed set") << "keyed" << false;
    QTest::newRow("keyed set, down") << "keyed" << true;
    QTest::newRow("set in memory") << "memory" << false;
    QTest::newRow("set in memory, down") << "memory" << true;
}

void TestChineseCollation::sortsByPinyin()
{
    QFETCH(QString, how);
    QFETCH(bool, descending);
    K7_TEST_DB(db);
    const QStringList names = {"瑞丰贸易", "盛达物流", "联合运输", "瑞安公司"};
    for (int i = 0; i < names.size(); ++i)
        K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES (?, ?)",
                               {QString("Z%1").arg(i), names[i]}));
    QStringList expected = {"联合运输", "瑞安公司", "瑞丰贸易", "盛达物流"};
    if (descending)
        std::reverse(expected.begin(), expected.end());
    QStringList got;
    if (how == "sql") {
        // ORDER BY uses the expression sortedText returns for the column, not the bare column.
        for (const QVariantList &r :
             db.rows("SELECT Company FROM Custom ORDER BY " + db.sortedText("Company")))
            got << r.value(0).toString();
    } else {
        RecordSet set(db);
        // openKeyed takes a table and its key column, and open takes a whole statement. Both sets
        // must sort the same way afterwards.
        QVERIFY(how == "keyed" ? set.openKeyed("Custom", "CustID")
                               : set.open("SELECT * FROM Custom"));
        // sort returns false on failure and leaves the reason in lastError().
        QVERIFY2(set.sort({SortKey{"Company", descending}}), qPrintable(set.lastError()));
        for (int row = 0; row < set.rowCount(); ++row)
            got << set.value(row, "Company").toString();
    }
    QCOMPARE(got, expected);
}

// The country boxes of the editors and statistics: by pinyin, not by the order of entry.
void TestChineseCollation::countryListsByPinyin()
{
    K7_DATA_MODULE(TestDataModule, f);
    Database &db = f.data->db();
    // The table is emptied first, and every new row has jm 'x', so the expected order can come
    // only from zw.
    K7_VERIFY_SQL(db, exec("DELETE FROM Dict_Country"));
    for (const char *name : {"中国", "安道尔", "巴西", "德国"})
        K7_VERIFY_SQL(db, exec("INSERT INTO Dict_Country (jm, zw) VALUES ('x', ?)",
                               {QString::fromUtf8(name)}));
    QCOMPARE(f.data->countryNames(), QStringList({"安道尔", "巴西", "德国", "中国"}));
}

QTEST_GUILESS_MAIN(TestChineseCollation)
#include "tst_chinesecollation.moc"
