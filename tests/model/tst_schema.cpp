/*
 * Checks the schema description against a freshly built test database. It confirms that every
 * declared table and column exists, that the two views return joined customer data, and that
 * duplicate codes and names are refused. It also checks that bound text comes back unchanged and
 * that literal LIKE patterns match their wildcards only as plain characters. Running provisioning
 * again must change nothing and must restore dropped objects, the seed rows must be present, and
 * columns copied from a customer or recipient must be at least as wide as their source. Each test
 * opens its own database through K7_TEST_DB, so no rows or state carry from one test or data row
 * to the next.
 */
#include "model/database.h"
#include "model/schema.h"
#include "support/testdatabase.h"

#include <QtTest>

// QtTest runs each private slot as a test. A slot ending in _data only declares columns and rows
// for the slot of the same name without the suffix, which reads them back with QFETCH.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void everyTableAndColumn();
    void viewsAnswer_data();
    void viewsAnswer();
    void uniqueRules_data();
    void uniqueRules();
    void typedTextRoundTrips_data();
    void typedTextRoundTrips();
    void provisionAgainChangesNothing();
    void provisionAddsMissingColumn();
    void seedRows_data();
    void seedRows();
    void copiedColumnsHoldTheirSource_data();
    void copiedColumnsHoldTheirSource();
};

// Walks Schema::tables() and checks each TableDef and each of its ColumnDefs against what the
// database reports.
void TestSchema::everyTableAndColumn()
{
    K7_TEST_DB(db);
    for (const TableDef &t : Schema::tables()) {
        const QString table = QString::fromLatin1(t.name);
        // The message is the table name, so a failure says which table is absent.
        QVERIFY2(db.tableExists(table), qPrintable(table));
        // Names are found whatever their case.
        QVERIFY(db.tableExists(table.toUpper()));
        // Columns are compared without regard to case, so a declared tel matches a reported TEL.
        const QStringList cols = db.columns(table);
        for (const ColumnDef &c : t.columns)
            QVERIFY2(cols.contains(QString::fromLatin1(c.name), Qt::CaseInsensitive),
                     qPrintable(table + u'.' + QString::fromLatin1(c.name)));
    }
}

// Each row is a query on one view. In both, column 1 is Company and column 3 is Expr2 or Mobile,
// which viewsAnswer reads by position.
void TestSchema::viewsAnswer_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("S_SaleDetail") << "SELECT BillCode, Company, Expr1, Expr2, tel, mobile "
                                     "FROM S_SaleDetail";
    QTest::newRow("v_bj") << "SELECT billcode, Company, Tel, Mobile, Expr1, F_User FROM v_bj";
}

void TestSchema::viewsAnswer()
{
    QFETCH(QString, sql);
    K7_TEST_DB(db);
    // A customer, a bill and a quotation share CustCode C0001 and one BillCode, so each view has
    // one row to join.
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company, tel, Mobile) VALUES (?,?,?,?)",
                           {"C0001", "北京客户", "010-1", "139"}));
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode, CustCode, tel, mobile) VALUES (?,?,?,?)",
                           {"C00012026121101", "C0001", "bill-tel", "bill-mob"}));
    // The quotation sets no mobile, yet v_bj's column 3 (Mobile) must still come back non-empty.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_bj (billcode, CustCode, tel) VALUES (?,?,?)",
                           {"C00012026121101", "C0001", "quote-tel"}));
    const auto rows = db.rows(sql);
    // An empty result usually means the view's query failed, so the driver's last error is shown.
    QVERIFY2(!rows.isEmpty(), qPrintable(db.lastError()));
    QCOMPARE(rows.first().value(1).toString(), QString("北京客户"));
    QVERIFY(!rows.first().value(3).toString().isEmpty());
}

// Each row gives an insert and two values; the first must be stored and the second refused. bj01
// against BJ01 requires customer codes to be unique regardless of case.
void TestSchema::uniqueRules_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("customer code") << "INSERT INTO Custom (CustCode) VALUES (?)"
                                   << "bj01"
                                   << "BJ01";
    QTest::newRow("bill code") << "INSERT INTO T_sale (BillCode) VALUES (?)"
                               << "X1"
                               << "X1";
    QTest::newRow("operator") << "INSERT INTO admin (UserName) VALUES (?)"
                              << "张三"
                              << "张三";
}

void TestSchema::uniqueRules()
{
    QFETCH(QString, sql);
    QFETCH(QString, first);
    QFETCH(QString, second);
    K7_TEST_DB(db);
    // Succeeds on a database with no such value yet; any error text is shown.
    QVERIFY2(db.exec(sql, {first}), qPrintable(db.lastError()));
    QVERIFY(!db.exec(sql, {second}));
}

// Each text holds characters that mean something to SQL or to LIKE: a quote, the % and _
// wildcards, a statement separator with a comment, backslashes, and 200 copies of one character.
void TestSchema::typedTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("apostrophe") << "O'Brien's 公司";
    QTest::newRow("wildcards") << "100%_sure";
    QTest::newRow("semicolon") << "a; DROP TABLE Custom; --";
    QTest::newRow("backslash") << "C:\\dir\\";
    QTest::newRow("long chinese") << QString(200, QChar(0x4E2D));
}

// Stores the text as a bound parameter, reads it back by equality, then searches for a slice of it
// with a literal LIKE pattern.
void TestSchema::typedTextRoundTrips()
{
    QFETCH(QString, text);
    K7_TEST_DB(db);
    QVERIFY2(db.exec("INSERT INTO Custom (CustCode, Company) VALUES (?, ?)", {"K1", text}),
             qPrintable(db.lastError()));
    QCOMPARE(db.value("SELECT Company FROM Custom WHERE Company = ?", {text}).toString(), text);
    // A literal search finds it by any part, and the wildcards in it match only themselves.
    QCOMPARE(db.value("SELECT count(*) FROM Custom WHERE " + db.likeNoCase("Company"),
                      {Database::containsPattern(text.mid(1, 5))})
                 .toInt(),
             1);
    // K2 holds "100x5sure". Read as wildcards, "0%_s" would match it (0, then x for %, 5 for _,
    // then s); read literally it does not.
    K7_VERIFY_SQL(
        db, exec("INSERT INTO Custom (CustCode, Company) VALUES (?, ?)", {"K2", "100x5sure"}));
    // The count is 1 only for the wildcards row, whose own text contains "0%_s". Every other row
    // expects 0, meaning K2 never matches.
    QCOMPARE(db.value("SELECT count(*) FROM Custom WHERE " + db.likeNoCase("Company"),
                      {Database::containsPattern("0%_s")})
                 .toInt(),
             text.contains("0%_s") ? 1 : 0);
}

// Edits a seeded value and counts a seeded table, then provisions again. The edit must survive and
// no seed row may be added a second time; admin keeps exactly one row.
void TestSchema::provisionAgainChangesNothing()
{
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("UPDATE T_SoftInfo SET SoftName = ?", {"我的系统"}));
    const int fieldRows = db.value("SELECT count(*) FROM T_FieldShow").toInt();
    QString error;
    // Provisioning reports its failure through the error string.
    QVERIFY2(Schema::provision(db, &error), qPrintable(error));
    QCOMPARE(db.value("SELECT SoftName FROM T_SoftInfo").toString(), QString("我的系统"));
    QCOMPARE(db.value("SELECT count(*) FROM T_FieldShow").toInt(), fieldRows);
    QCOMPARE(db.value("SELECT count(*) FROM admin").toInt(), 1);
}

// Drops the view v_bj and the table Dict_js. Provisioning must create both again and put seed rows
// back into Dict_js.
void TestSchema::provisionAddsMissingColumn()
{
    K7_TEST_DB(db);
    K7_VERIFY_SQL(db, exec("DROP VIEW v_bj"));
    K7_VERIFY_SQL(db, exec("DROP TABLE Dict_js"));
    QString error;
    QVERIFY2(Schema::provision(db, &error), qPrintable(error));
    QVERIFY(db.tableExists("Dict_js"));
    QVERIFY(db.tableExists("v_bj"));
    QVERIFY(db.value("SELECT count(*) FROM Dict_js").toInt() > 0);
}

// Each row gives a query, its bound parameters, and the expected text of the first value returned.
void TestSchema::seedRows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("expected");
    QTest::newRow("admin may log in") << "SELECT count(*) FROM admin WHERE UserName = ? AND "
                                         "IsUser = 1 AND Password = '' AND PartName = ?"
                                      << QVariantList{"Admin", "超级管理员"} << "1";
    QTest::newRow("two roles") << "SELECT count(*) FROM T_Part" << QVariantList{} << "2";
    // Expects zero rows where Admin's Authority is 0.
    QTest::newRow("admin has every right")
        << "SELECT count(*) FROM T_UserAuthority WHERE UserName = ? AND Authority = 0"
        << QVariantList{"Admin"} << "0";
    QTest::newRow("0813 exists") << "SELECT count(*) FROM T_System WHERE Code = '0813'"
                                 << QVariantList{} << "1";
    QTest::newRow("payment cash") << "SELECT count(*) FROM Dict_fk WHERE Name IN (?, ?, ?)"
                                  << QVariantList{"现结", "汇款", "转账"} << "3";
    QTest::newRow("soft name") << "SELECT SoftName FROM T_SoftInfo" << QVariantList{}
                               << "澜舟国际物流信息管理K7系统";
}

// An invalid value means the query failed. Counts are compared as text, so a count of 1 must equal
// "1".
void TestSchema::seedRows()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, expected);
    K7_TEST_DB(db);
    const QVariant v = db.value(sql, params);
    QVERIFY2(v.isValid(), qPrintable(db.lastError()));
    QCOMPARE(v.toString(), expected);
}

// What a bill, recipient, quotation or activity copies from a customer or a recipient: the
// copy holds the longest value its source can, on both databases, so no stored customer or
// recipient is ever refused by a box the operator cannot edit.
void TestSchema::copiedColumnsHoldTheirSource_data()
{
    // Each entry pairs a source "Table.Column" with the column that copies it; the test splits
    // both on '.'.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    const char *const pairs[][2] = {{"Custom.Company", "T_sale.CustName"},
                                    {"Custom.CustCode", "T_sale.CustCode"},
                                    {"Contact.Company", "T_sale.F_User"},
                                    {"Contact.ContactName", "T_sale.oldbill"},
                                    {"Contact.Department", "T_sale.Note"},
                                    {"Contact.Tel", "T_sale.tel"},
                                    {"Contact.Mobile", "T_sale.mobile"},
                                    {"Contact.Fax", "T_sale.fax"},
                                    {"Contact.Address", "T_sale.address"},
                                    {"Contact.PostCode", "T_sale.yb"},
                                    {"Custom.Company", "Contact.kh"},
                                    {"Custom.CustCode", "Contact.CustCode"},
                                    {"Custom.Company", "T_bj.kh"},
                                    {"Custom.CustCode", "T_bj.CustCode"},
                                    {"Custom.Company", "T_Schedule.Company"},
                                    {"Custom.CustCode", "T_Schedule.CustCode"}};
    // The row name shows the pair, for example "Custom.Company -> T_sale.CustName".
    for (const auto &p : pairs)
        QTest::addRow("%s -> %s", p[0], p[1]) << QString(p[0]) << QString(p[1]);
}

// Reads the source width from Schema::maxLength; it must be positive, so the column has a declared
// length. The target must be declared at least that wide.
void TestSchema::copiedColumnsHoldTheirSource()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    const QStringList from = source.split(u'.');
    const QStringList to = target.split(u'.');
    const int width = Schema::maxLength(from[0], from[1]);
    QVERIFY(width > 0);
    // The box of the copy takes it as well.
    QVERIFY2(Schema::maxLength(to[0], to[1]) >= width, qPrintable(target));
    K7_TEST_DB(db);
    // width copies of one character outside ASCII fill the source column exactly.
    const QString longest(width, QChar(0x957F));
    // The same string must be accepted by both columns on the real database and read back
    // unchanged from the target. The format takes the table first, then the column.
    K7_VERIFY_SQL(db, exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(from[0], from[1]),
                           {longest}));
    K7_VERIFY_SQL(
        db, exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(to[0], to[1]), {longest}));
    // Here the arguments are column first, then table, to fit SELECT %1 FROM %2.
    QCOMPARE(db.value(QStringLiteral("SELECT %1 FROM %2").arg(to[1], to[0])).toString(), longest);
}

// Builds main() with a QCoreApplication, as these tests need no GUI.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
