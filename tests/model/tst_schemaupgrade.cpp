/*
 * Tests the upgrade from the previous schema. A version-1 SQL dump for the active driver is loaded
 * into an empty database, then SchemaUpgrade::bringUpToDate must report Upgraded. The tests then
 * check that records survive, that the detail line without a bill moves to T_SaleDetail_Orphan,
 * and that the new rules hold: a line needs its bill, deleting a bill removes its lines, columns
 * are wider, and entry keys are unique. Further tests cover a repeated upgrade, refusal of a newer
 * version, the numbering of the steps, and the step from 5 to 6. The helpers in the anonymous
 * namespace split the dump, choose its file and load it in one transaction. K7_UPGRADED_DB chains
 * them and asserts version 1 before the upgrade.
 */
#include "model/database.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "model/schemaupgrade.h"
#include "support/testdatabase.h"

#include <QtTest>

// Databases made by the previous schema (version 1, before versions were recorded) are kept as
// SQL dumps under fixtures/, one per database: two customers (one with a 59-character company),
// recipients, an activity, a quotation, two bills with three lines and one line without a bill.
class TestSchemaUpgrade : public QObject
{
    Q_OBJECT
private slots:
    void freshDatabaseIsAtTheLatestVersion();
    void upgradeKeepsTheData();
    void upgradedDatabaseHasTheNewRules();
    void upgradedAgainChangesNothing();
    void newerDatabaseIsRefused();
    void stepsAreInOrder();
    void version5GainsTheHistory();
};

namespace {

// The dump's statements, without what sets up the dumping session (search path, pragmas,
// transaction brackets) and without the collation each connection makes itself.
QStringList statements(const QString &path)
{
    // An unreadable file yields an empty list, which loadFixture reports as "no statements".
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    QString current;
    // Lines build up in current until one ends with ';', so a statement spread over several lines
    // becomes one entry. Lines skipped as comments or blank count only between statements.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        // Comments, blank lines and the dump tool's own commands (\restrict).
        if (current.isEmpty() && (line.startsWith(QLatin1String("--")) || line.startsWith(u'\\') ||
                                  line.trimmed().isEmpty()))
            continue;
        // The newline is kept so the joined statement keeps its original line breaks.
        current += line + u'\n';
        if (!line.endsWith(u';'))
            continue;
        const QString s = current.trimmed();
        current.clear();
        static const char *const skipped[] = {"SET ",    "SELECT pg_catalog.set_config",
                                              "PRAGMA ", "BEGIN TRANSACTION",
                                              "COMMIT",  "CREATE COLLATION"};
        bool skip = false;
        for (const char *p : skipped)
            skip = skip || s.startsWith(QLatin1String(p), Qt::CaseInsensitive);
        if (!skip)
            out << s;
    }
    // Text after the last ';' is never added.
    return out;
}

QString fixture(const Database &db)
{
    return QStringLiteral(K7_FIXTURE_DIR "/schema-v1.%1.sql")
        .arg(db.isPostgres() ? QStringLiteral("postgresql") : QStringLiteral("sqlite"));
}

bool loadFixture(Database &db, QString *error)
{
    // The fixture path is built again for the error message.
    const QStringList all = statements(fixture(db));
    if (all.isEmpty()) {
        *error = QStringLiteral("no statements in ") + fixture(db);
        return false;
    }
    // All statements run inside one transaction; the first failure returns before commit.
    Transaction tx(db);
    for (const QString &s : all) {
        if (!db.exec(s)) {
            *error = s.left(200) + QStringLiteral(": ") + db.lastError();
            return false;
        }
    }
    // Success depends on the commit too, not only on each statement.
    return tx.commit();
}

// The first column of the first row as an int. A failed query gives an invalid QVariant, which
// converts to 0.
int count(Database &db, const QString &sql)
{
    return db.value(sql).toInt();
}

} // namespace

// Loads the previous schema's database into `name` and upgrades it.
#define K7_UPGRADED_DB(name)                                                                       \
    TestDatabase name##Holder(TestDatabase::Start::Empty);                                         \
    if (!name##Holder.db()) {                                                                      \
        if (name##Holder.skip())                                                                   \
            QSKIP(qPrintable(name##Holder.reason()));                                              \
        QFAIL(qPrintable(name##Holder.reason()));                                                  \
    }                                                                                              \
    Database &name = *name##Holder.db();                                                           \
    {                                                                                              \
        QString why;                                                                               \
        QVERIFY2(loadFixture(name, &why), qPrintable(why));                                        \
        QCOMPARE(SchemaUpgrade::version(name, &why), 1);                                           \
        QCOMPARE(SchemaUpgrade::bringUpToDate(name, &why), SchemaUpgrade::Outcome::Upgraded);      \
        QVERIFY2(why.contains(QStringLiteral("升级到第")), qPrintable(why));                       \
    }

// A database built by provisioning must already carry the latest version, so there is nothing to
// upgrade.
void TestSchemaUpgrade::freshDatabaseIsAtTheLatestVersion()
{
    K7_TEST_DB(db);
    QString why;
    QCOMPARE(SchemaUpgrade::version(db, &why), SchemaUpgrade::latestVersion());
    QCOMPARE(SchemaUpgrade::bringUpToDate(db, &why), SchemaUpgrade::Outcome::UpToDate);
}

// The dump holds four detail lines. Three belong to stored bills and stay; the fourth has no bill
// and moves to the orphan table.
void TestSchemaUpgrade::upgradeKeepsTheData()
{
    K7_UPGRADED_DB(db);
    QString why;
    QCOMPARE(SchemaUpgrade::version(db, &why), SchemaUpgrade::latestVersion());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM Custom"), 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM Contact"), 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_Schedule"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_bj"), 1);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_sale"), 2);
    // The lines of stored bills stay; the one without a bill is kept aside.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_SaleDetail"), 3);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_SaleDetail WHERE BillCode = 'C000120240304001'"), 2);
    QCOMPARE(db.value("SELECT Product FROM T_SaleDetail_Orphan").toString(), QString("孤行"));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_SaleDetail_Orphan"), 1);
    // Values as they were, the long ones whole.
    const QString company =
        db.value("SELECT Company FROM Custom WHERE CustCode = 'C0002'").toString();
    QCOMPARE(company.size(), 59);
    QCOMPARE(db.value("SELECT beizhu FROM T_sale WHERE BillCode = 'C000120240304001'").toString(),
             QString("第一票"));
    // 380.0 is the sum over the three kept lines only.
    QCOMPARE(db.value("SELECT SUM(SaleMoney) FROM T_SaleDetail").toDouble(), 380.0);
    // Every old record starts at version 1.
    for (const char *t : {"Custom", "Contact", "T_Schedule", "T_bj", "T_sale", "T_SaleDetail"})
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE RowVersion <> 1")
                               .arg(QLatin1String(t))),
                 0);
    // The views answer again.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM S_SaleDetail"), 2);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM v_bj"), 1);
    // Only the SQLite upgrade leaves a copy of the file. Exactly one k7.db.v1-*.bak must sit in
    // the database's folder.
    if (!db.isPostgres()) {
        // The file as it was before the upgrade lies beside it.
        const QDir dir = QFileInfo(db.params().database).absoluteDir();
        const QStringList copies = dir.entryList({QStringLiteral("k7.db.v1-*.bak")});
        QCOMPARE(copies.size(), 1);
        // Only the file path changes, so the copy opens with the same driver and options.
        DbParams p = db.params();
        p.database = dir.filePath(copies.first());
        auto before = Database::open(p, &why);
        QVERIFY2(before, qPrintable(why));
        QCOMPARE(SchemaUpgrade::version(*before, &why), 1);
        // The copy still has four lines and version 1, so it was taken before any step ran.
        QCOMPARE(count(*before, "SELECT COUNT(*) FROM T_SaleDetail"), 4);
    }
}

// Checks, on the upgraded fixture, that the new constraints and column widths hold.
void TestSchemaUpgrade::upgradedDatabaseHasTheNewRules()
{
    K7_UPGRADED_DB(db);
    // A line needs a stored bill.
    QVERIFY(!db.exec("INSERT INTO T_SaleDetail (BillCode, Number) VALUES ('NOBILL', 1)"));
    // Deleting a bill takes its lines along.
    K7_VERIFY_SQL(db, exec("DELETE FROM T_sale WHERE BillCode = 'C000120240304002'"));
    // Bill ...002 had one line, so 3 lines drop to 2; its other line was its only one.
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_SaleDetail"), 2);
    // The long customer fits every column his bills, recipients and quotations copy.
    const QString company =
        db.value("SELECT Company FROM Custom WHERE CustCode = 'C0002'").toString();
    const QString address =
        db.value("SELECT Address FROM Contact WHERE CustCode = 'C0002'").toString();
    // 120 is the full length of the stored recipient address, which the bill's address column must
    // hold.
    QCOMPARE(address.size(), 120);
    K7_VERIFY_SQL(db, exec("INSERT INTO T_sale (BillCode, CustCode, CustName, F_User, address) "
                           "VALUES ('C000220240305001', 'C0002', ?, ?, ?)",
                           {company, company, address}));
    K7_VERIFY_SQL(db, exec("INSERT INTO T_bj (CustCode, kh) VALUES ('C0002', ?)", {company}));
    K7_VERIFY_SQL(db, exec("INSERT INTO Contact (CustCode, kh) VALUES ('C0002', ?)", {company}));
    K7_VERIFY_SQL(
        db, exec("INSERT INTO T_Schedule (CustCode, Company) VALUES ('C0002', ?)", {company}));
    // An entry key marks one bill.
    K7_VERIFY_SQL(db,
                  exec("UPDATE T_sale SET EntryKey = 'k1' WHERE BillCode = 'C000120240304001'"));
    // C000220240305001 is the bill inserted above; it cannot take the key already held by ...001.
    QVERIFY(!db.exec("UPDATE T_sale SET EntryKey = 'k1' WHERE BillCode = 'C000220240305001'"));
}

// A second bringUpToDate and a provision must leave the version and both line counts alone, so no
// line is moved twice.
void TestSchemaUpgrade::upgradedAgainChangesNothing()
{
    K7_UPGRADED_DB(db);
    QString why;
    QCOMPARE(SchemaUpgrade::bringUpToDate(db, &why), SchemaUpgrade::Outcome::UpToDate);
    QVERIFY2(Schema::provision(db, &why), qPrintable(why));
    QCOMPARE(SchemaUpgrade::version(db, &why), SchemaUpgrade::latestVersion());
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_SaleDetail"), 3);
    QCOMPARE(count(db, "SELECT COUNT(*) FROM T_SaleDetail_Orphan"), 1);
}

// Records a version one above the latest. The upgrade then stops with TooNew and its text comes
// from tooNewText.
void TestSchemaUpgrade::newerDatabaseIsRefused()
{
    K7_TEST_DB(db);
    QString why;
    const int newer = SchemaUpgrade::latestVersion() + 1;
    QVERIFY2(SchemaUpgrade::writeVersion(db, newer, &why), qPrintable(why));
    QCOMPARE(SchemaUpgrade::bringUpToDate(db, &why), SchemaUpgrade::Outcome::TooNew);
    QCOMPARE(why, SchemaUpgrade::tooNewText(newer));
    QVERIFY(why.contains(QStringLiteral("新版程序")));
    // Provisioning refuses it too, and leaves it as it is.
    QVERIFY(!Schema::provision(db, &why));
    QCOMPARE(why, SchemaUpgrade::tooNewText(newer));
    QCOMPARE(SchemaUpgrade::version(db, &why), newer);
}

// Starting from 1, each step must be exactly one version above the previous, so the first step is
// version 2. Each step must have a non-null run. With no steps, latestVersion must be 1.
void TestSchemaUpgrade::stepsAreInOrder()
{
    int last = 1;
    for (const UpgradeStep &step : SchemaUpgrade::steps()) {
        QCOMPARE(step.version, last + 1);
        QVERIFY(step.run);
        last = step.version;
    }
    QCOMPARE(SchemaUpgrade::latestVersion(), last);
}

// Version 6 only adds the history table, so a version-5 database is today's without it.
void TestSchemaUpgrade::version5GainsTheHistory()
{
    K7_TEST_DB(db);
    // Dropping T_ChangeLog and recording version 5 turns a fresh database into one that only lacks
    // the step to 6.
    K7_VERIFY_SQL(db, exec("DROP TABLE T_ChangeLog"));
    QString why;
    QVERIFY2(SchemaUpgrade::writeVersion(db, 5, &why), qPrintable(why));
    // A row is needed for the RecordSet to edit once the upgrade is done.
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('C1', 'A')"));
    QCOMPARE(SchemaUpgrade::bringUpToDate(db, &why), SchemaUpgrade::Outcome::Upgraded);
    // The upgrade message must name both the version it started from and the one it ended at.
    QVERIFY2(why.contains(QStringLiteral("从第 5 版升级到第 6 版")), qPrintable(why));
    QVERIFY(db.tableExists(QStringLiteral("T_ChangeLog")));
    QCOMPARE(count(db, "SELECT COUNT(*) FROM Custom"), 1);
    // The upgraded database records edits.
    db.setOperatorName(QStringLiteral("Admin"));
    // Edits go to Custom, with CustID identifying the row. setValue changes the single opened row
    // and post writes it.
    RecordSet set(db);
    set.setUpdateTable(QStringLiteral("Custom"), QStringLiteral("CustID"));
    QVERIFY(set.open(QStringLiteral("SELECT * FROM Custom")));
    set.setValue(QStringLiteral("Company"), QStringLiteral("B"));
    QVERIFY2(set.post(), qPrintable(set.lastError()));
    // The posted edit must leave a T_ChangeLog row for Company with the new value.
    QCOMPARE(db.value("SELECT NewValue FROM T_ChangeLog WHERE FieldName = 'Company'").toString(),
             QStringLiteral("B"));
}

// Builds main() with the application object matching the Qt modules linked.
QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
