/*
 * Builds a database for one test on SQLite or PostgreSQL and removes it afterwards. On SQLite a
 * file in the object's temporary folder is opened and, for Start::Provisioned, provisioned. On
 * PostgreSQL a superuser connection from K7_PG_* either creates an empty database from template0
 * or copies a provisioned template whose name hashes the schema and seed data, building that
 * template first under an advisory lock when it is missing. Any failure leaves db() null with
 * m_reason set, and m_pgName names the database the destructor drops.
 */
#include "testdatabase.h"

#include "model/schema.h"
#include "model/schemaupgrade.h"
#include "model/seedloader.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QUuid>

namespace {

DbParams serverParams(const QString &database)
{
    DbParams p;
    p.driver = DbParams::Driver::PostgreSQL;
    p.host = qEnvironmentVariable("K7_PG_HOST");
    p.port = qEnvironmentVariableIntValue("K7_PG_PORT");
    p.user = qEnvironmentVariable("K7_PG_USER");
    p.password = qEnvironmentVariable("K7_PG_PASSWORD");
    p.database = database;
    return p;
}

// The provisioned template is named after what it holds, so a changed schema gets a new one.
QString templateName()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    // The hash takes in the latest upgrade version, each table's name and column definitions, and
    // every seed row, so changing any of them gives a new name and the old template goes unused.
    h.addData(QByteArray::number(SchemaUpgrade::latestVersion()));
    for (const TableDef &t : Schema::tables()) {
        h.addData(QByteArray(t.name));
        for (const ColumnDef &c : t.columns)
            h.addData(QByteArray(c.name) + char('0' + int(c.kind)) + QByteArray::number(c.width) +
                      QByteArray(c.extra ? c.extra : ""));
    }
    for (const TableDef &t : Schema::tables())
        for (const QStringList &row : SeedLoader::readTsv(QString::fromLatin1(t.name)))
            h.addData(row.join(u'\t').toUtf8());
    // Only the first 16 hex digits of the SHA-1 are kept: k7tpl_ followed by 16 hex digits.
    return QStringLiteral("k7tpl_") + QString::fromLatin1(h.result().toHex().left(16));
}

} // namespace

bool TestDatabase::wantsPostgres()
{
    // Any case of "postgresql" picks PostgreSQL; every other value, unset included, picks SQLite.
    return qEnvironmentVariable("K7_TEST_BACKEND")
               .compare(QStringLiteral("postgresql"), Qt::CaseInsensitive) == 0;
}

TestDatabase::TestDatabase(Start start) : m_start(start)
{
    if (wantsPostgres())
        openPostgres();
    else
        openSqlite();
}

TestDatabase::~TestDatabase()
{
    // The connection is released before the drop; m_pgName is empty on SQLite and after a failed
    // creation, so nothing is dropped then.
    m_db.reset();
    if (m_pgName.isEmpty())
        return;
    QString error;
    if (auto admin = Database::open(serverParams(QStringLiteral("postgres")), &error))
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
}

void TestDatabase::openSqlite()
{
    m_params.driver = DbParams::Driver::SQLite;
    m_params.database = m_dir.filePath(QStringLiteral("k7.db"));
    QString error;
    m_db = Database::open(m_params, &error);
    // A provisioning failure drops the connection, so db() returns null and error goes into
    // m_reason.
    if (m_db && m_start == Start::Provisioned && !Schema::provision(*m_db, &error))
        m_db.reset();
    if (!m_db)
        m_reason = QStringLiteral("SQLite test database: ") + error;
}

void TestDatabase::openPostgres()
{
    m_pg = true;
    if (qEnvironmentVariable("K7_PG_HOST").isEmpty()) {
        m_reason = QStringLiteral("no PostgreSQL server given (K7_PG_HOST)");
        // Without a host the test is skipped on a developer's machine but fails when CI is set.
        m_skip = qEnvironmentVariable("CI").isEmpty();
        return;
    }
    QString error;
    auto admin = Database::open(serverParams(QStringLiteral("postgres")), &error);
    if (!admin) {
        m_reason = QStringLiteral("PostgreSQL server: ") + error;
        return;
    }
    if (m_start == Start::Empty) {
        if (createEmptyPostgres(*admin))
            m_db = Database::open(m_params, &error);
        if (!m_db && m_reason.isEmpty())
            m_reason = QStringLiteral("PostgreSQL test database: ") + error;
        return;
    }
    const QString tpl = templateName();
    // One process provisions the template; the others wait for it.
    admin->exec(QStringLiteral("SELECT pg_advisory_lock(7007)"));
    // Checked only while holding the lock, so a process that waited finds the template the first
    // one built and skips building.
    if (!admin->value(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {tpl})
             .isValid()) {
        // The template is built under a temporary name and renamed only when complete, so its
        // final name never points at a half-provisioned database; a leftover from an earlier
        // failed build is dropped first.
        const QString building = tpl + QStringLiteral("_new");
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
        bool ok = admin->exec(
            QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(building));
        if (ok) {
            auto fresh = Database::open(serverParams(building), &error);
            // fresh goes out of scope at the end of this block, closing its connection before the
            // rename.
            ok = fresh && Schema::provision(*fresh, &error);
        } else {
            error = admin->lastError();
        }
        if (ok)
            ok = admin->exec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, tpl));
        if (!ok) {
            admin->exec(QStringLiteral("SELECT pg_advisory_unlock(7007)"));
            m_reason = QStringLiteral("provisioning the PostgreSQL template: ") + error +
                       admin->lastError();
            return;
        }
    }
    // Each test gets its own lower-case name, k7t_ plus 20 hex digits of a UUID, which the
    // destructor later drops.
    m_pgName =
        QStringLiteral("k7t_") + QUuid::createUuid().toString(QUuid::Id128).left(20).toLower();
    const bool created =
        admin->exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_pgName, tpl));
    // The lock is held across the copy as well, so no other process builds or renames the template
    // while it is being copied.
    admin->exec(QStringLiteral("SELECT pg_advisory_unlock(7007)"));
    if (!created) {
        m_reason = QStringLiteral("creating a PostgreSQL test database: ") + admin->lastError();
        m_pgName.clear();
        return;
    }
    m_params = serverParams(m_pgName);
    m_db = Database::open(m_params, &error);
    if (!m_db)
        m_reason = QStringLiteral("PostgreSQL test database: ") + error;
}

bool TestDatabase::createEmptyPostgres(Database &admin)
{
    m_pgName =
        QStringLiteral("k7t_") + QUuid::createUuid().toString(QUuid::Id128).left(20).toLower();
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0")
                        .arg(m_pgName))) {
        m_reason = QStringLiteral("creating a PostgreSQL test database: ") + admin.lastError();
        m_pgName.clear();
        return false;
    }
    m_params = serverParams(m_pgName);
    return true;
}
