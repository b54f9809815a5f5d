/*
 * Numbers the database schema and moves an older database forward one step at a time. version
 * reads the number: 0 before the program's tables exist, 1 before any SchemaVersion row. runSteps
 * drops the views, runs each step above that number in list order and records the latest;
 * Schema::provision calls it inside its transaction before creating what is still missing.
 * bringUpToDate is the entry point: it refuses a newer database, copies an existing SQLite file
 * first, then provisions and reports the outcome.
 */
#include "schemaupgrade.h"

#include "clock.h"
#include "database.h"
#include "schema.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

// Runs one statement, leaving the database's error in *error on failure.
bool run(Database &db, const QString &sql, QString *error)
{
    if (db.exec(sql))
        return true;
    *error = db.lastError();
    return false;
}

// Lines without a stored bill: no bill code, or one no bill has (compared as the key compares).
const QString kOrphans =
    QStringLiteral("BillCode IS NULL OR NOT EXISTS "
                   "(SELECT 1 FROM T_sale s WHERE s.BillCode = T_SaleDetail.BillCode)");

// Adds each clause by ALTER TABLE; this is the PostgreSQL path, since SQLite lines are rebuilt
// instead.
bool addConstraints(Database &db, const QString &table, QString *error)
{
    for (const QString &c : Schema::constraints(db, table))
        if (!run(db, QStringLiteral("ALTER TABLE %1 ADD %2").arg(table, c), error))
            return false;
    return true;
}

// SQLite adds a foreign key only with the table: the lines move into a new one.
bool rebuildLines(Database &db, QString *error)
{
    const QString fresh = QStringLiteral("T_SaleDetail_new");
    if (!Schema::createTable(db, QStringLiteral("T_SaleDetail"), error, fresh))
        return false;
    // Only columns both tables have are copied, matched ignoring case. At step 2 the old lines
    // lack RowVersion, so the new table's default of 1 fills it, while SaleDetailID is copied and
    // every line keeps its key.
    const QStringList target = db.columns(fresh);
    QStringList common;
    for (const QString &c : db.columns(QStringLiteral("T_SaleDetail")))
        if (target.contains(c, Qt::CaseInsensitive))
            common << c;
    const QString cols = common.join(u',');
    // Copy, drop, then rename, stopping at the first failure, so the old table is dropped only
    // after its rows are in the new one.
    return run(db,
               QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM T_SaleDetail").arg(fresh, cols),
               error) &&
           run(db, QStringLiteral("DROP TABLE T_SaleDetail"), error) &&
           run(db, QStringLiteral("ALTER TABLE %1 RENAME TO T_SaleDetail").arg(fresh), error);
}

// Lines of bills that do not exist are kept aside in T_SaleDetail_Orphan; from now on a line
// needs its bill.
bool linesNeedTheirBill(Database &db, QString *error)
{
    // Orphans are saved and removed before the key is added, so the foreign key meets no line
    // without its bill.
    if (!run(db,
             QStringLiteral("CREATE TABLE T_SaleDetail_Orphan AS SELECT * FROM T_SaleDetail "
                            "WHERE ") +
                 kOrphans,
             error) ||
        !run(db, QStringLiteral("DELETE FROM T_SaleDetail WHERE ") + kOrphans, error))
        return false;
    if (!db.isPostgres())
        return rebuildLines(db, error);
    // T_sale's unique rule comes first because the foreign key added to T_SaleDetail references
    // it.
    return addConstraints(db, QStringLiteral("T_sale"), error) &&
           addConstraints(db, QStringLiteral("T_SaleDetail"), error);
}

// The same six tables that schema.cpp passes through tracked.
const char *const kTrackedTables[] = {"Custom", "Contact", "T_Schedule",
                                      "T_bj",   "T_sale",  "T_SaleDetail"};

// Adds the three tracking columns to each of the six tables, 18 addColumn calls, each skipped when
// the column is already there.
bool rowsCarryVersions(Database &db, QString *error)
{
    for (const char *table : kTrackedTables)
        for (const char *column : {"RowVersion", "ChangedBy", "ChangedAt"})
            if (!Schema::addColumn(db, QLatin1String(table), QLatin1String(column), error))
                return false;
    return true;
}

// Columns filled from a customer or a recipient hold whatever their source holds.
const std::pair<const char *, const char *> kWidened[] = {
    {"T_sale", "CustName"}, {"T_sale", "F_User"}, {"T_sale", "address"},
    {"Contact", "kh"},      {"T_bj", "kh"},       {"T_Schedule", "Company"}};

bool copiesHoldTheirSource(Database &db, QString *error)
{
    if (!db.isPostgres())
        return true; // SQLite's texts have no width
    for (const auto &[table, column] : kWidened) {
        // The width comes from the current definition; T_sale CustName, for example, gives
        // varchar(200). Altering the type works because runSteps dropped the views first.
        const int width = Schema::maxLength(QLatin1String(table), QLatin1String(column));
        const QString sql = QStringLiteral("ALTER TABLE %1 ALTER COLUMN %2 TYPE varchar(%3)")
                                .arg(QLatin1String(table), QLatin1String(column))
                                .arg(width);
        if (!run(db, sql, error))
            return false;
    }
    return true;
}

// Adds only the column; provision creates its unique index ux_t_sale_entrykey after the steps.
bool billsHaveEntryKeys(Database &db, QString *error)
{
    return Schema::addColumn(db, QStringLiteral("T_sale"), QStringLiteral("EntryKey"), error);
}

bool changesAreRecorded(Database &db, QString *error)
{
    // Skipped when the table is already there.
    if (db.tableExists(QStringLiteral("T_ChangeLog")))
        return true;
    return Schema::createTable(db, QStringLiteral("T_ChangeLog"), error);
}

const QString kVersionTable = QStringLiteral("SchemaVersion");

} // namespace

namespace SchemaUpgrade {

// Kept in ascending version order: runSteps runs them in list order and latestVersion takes the
// last one's number. Version 1 has no step; it is a provisioned database without a SchemaVersion
// row.
const QList<UpgradeStep> &steps()
{
    static const QList<UpgradeStep> all = {
        {2, "货物明细必须属于已保存的单据", linesNeedTheirBill},
        {3, "记录的版本、修改人、修改时间", rowsCarryVersions},
        {4, "从客户、收件单位带入的栏目与来源一样宽", copiesHoldTheirSource},
        {5, "单据的录入标识", billsHaveEntryKeys},
        {6, "修改记录", changesAreRecorded},
    };
    return all;
}

int latestVersion()
{
    return steps().isEmpty() ? 1 : steps().last().version;
}

// Returns 0 when the program's tables are missing, and 1 with no version table or no row in it. It
// returns -1, with *error set, when the read gives an invalid value.
int version(Database &db, QString *error)
{
    if (!Schema::isProvisioned(db))
        return 0;
    if (!db.tableExists(kVersionTable))
        return 1;
    const QVariant v = db.value(QStringLiteral("SELECT MAX(Version) FROM ") + kVersionTable);
    if (!v.isValid()) {
        *error = db.lastError();
        return -1;
    }
    return v.isNull() ? 1 : v.toInt();
}

// Keeps exactly one row: creates the table if needed, deletes every row, then inserts the number
// as a bound value.
bool writeVersion(Database &db, int version, QString *error)
{
    if (!run(db,
             QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Version integer NOT NULL)")
                 .arg(kVersionTable),
             error) ||
        !run(db, QStringLiteral("DELETE FROM ") + kVersionTable, error))
        return false;
    if (db.exec(QStringLiteral("INSERT INTO %1 (Version) VALUES (?)").arg(kVersionTable),
                {version}))
        return true;
    *error = db.lastError();
    return false;
}

// For example, from version 3 the views are dropped, steps 4, 5 and 6 run, and 6 is written. A
// failing step's reason is wrapped with its number and description.
bool runSteps(Database &db, QString *error)
{
    const int from = version(db, error);
    if (from < 0)
        return false;
    if (from > latestVersion()) {
        *error = tooNewText(from);
        return false;
    }
    if (from == latestVersion())
        return true;
    // PostgreSQL changes no column under a view; provision makes them again as defined.
    if (!Schema::dropViews(db, error))
        return false;
    for (const UpgradeStep &step : steps()) {
        if (step.version <= from)
            continue;
        QString why;
        if (!step.run(db, &why)) {
            *error = QStringLiteral("数据库升级到第 %1 版（%2）失败：%3")
                         .arg(step.version)
                         .arg(QString::fromUtf8(step.what), why);
            return false;
        }
    }
    return writeVersion(db, latestVersion(), error);
}

QString tooNewText(int version)
{
    return QStringLiteral("此数据库已由新版程序升级（数据库第 %1 版，本程序只能使用第 %2 版及以前的"
                          "数据库），本程序不能使用它。请安装新版程序。")
        .arg(version)
        .arg(latestVersion());
}

// Placed beside the database file. For example, crm.db at version 3 gives
// crm.db.v3-<yyyyMMdd-HHmmss>.bak in the same directory, stamped from Clock's current time.
QString backupPath(const QString &databaseFile, int version)
{
    const QFileInfo f(databaseFile);
    return f.absoluteDir().filePath(
        QStringLiteral("%1.v%2-%3.bak")
            .arg(f.fileName())
            .arg(version)
            .arg(Clock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
}

Outcome bringUpToDate(Database &db, QString *message)
{
    QString error;
    const int from = version(db, &error);
    if (from < 0) {
        *message = QStringLiteral("无法读取数据库版本：") + error;
        return Outcome::Failed;
    }
    if (from > latestVersion()) {
        *message = tooNewText(from);
        return Outcome::TooNew;
    }
    if (from == latestVersion())
        return Outcome::UpToDate;
    QString copy;
    // Only an existing SQLite database is copied. VACUUM INTO writes the copy before any change,
    // and a failure stops here with nothing altered.
    if (from > 0 && !db.isPostgres()) {
        copy = backupPath(db.params().database, from);
        if (!db.exec(QStringLiteral("VACUUM INTO ?"), {copy})) {
            *message = QStringLiteral("升级前复制数据库失败，数据库没有改动：") + db.lastError();
            return Outcome::Failed;
        }
    }
    // provision reads the version again through runSteps and upgrades within its own transaction.
    if (!Schema::provision(db, &error)) {
        *message = (from == 0 ? QStringLiteral("建立数据表失败：")
                              : QStringLiteral("数据库升级失败，数据库没有改动：")) +
                   error;
        return Outcome::Failed;
    }
    // A new database reports Created with an empty message.
    if (from == 0) {
        message->clear();
        return Outcome::Created;
    }
    *message = QStringLiteral("数据库已从第 %1 版升级到第 %2 版").arg(from).arg(latestVersion());
    if (!copy.isEmpty())
        *message += QStringLiteral("；升级前的数据库已复制为 ") + copy;
    return Outcome::Upgraded;
}

} // namespace SchemaUpgrade
