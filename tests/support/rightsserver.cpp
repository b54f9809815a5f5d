/*
 * Sets up and tears down a throwaway PostgreSQL database with an owner role of its own, for tests
 * of the rights. The constructor connects as the superuser from K7_PG_USER/K7_PG_PASSWORD and
 * creates a prefixed owner role and database. As that owner it then adds a k7 schema, the tables,
 * the optional hook, the rights and the login role's password, and the first step that fails
 * leaves its text in m_reason and stops. params() and connect() build logins for prefixed roles on
 * that database, and the destructor drops the database and every role with the prefix, but only
 * when m_created is set.
 */
#include "rightsserver.h"

#include "model/schema.h"
#include "model/serverrights.h"

#include <QUuid>

namespace {

// Connects to the maintenance database postgres as the superuser, whatever database and user p
// names.
std::unique_ptr<Database> superuser(const DbParams &p, QString *error)
{
    DbParams s = p;
    s.database = QStringLiteral("postgres");
    s.user = qEnvironmentVariable("K7_PG_USER");
    s.password = qEnvironmentVariable("K7_PG_PASSWORD");
    return Database::open(s, error);
}

} // namespace

DbParams RightsServer::serverParams(const QString &database) const
{
    DbParams p;
    p.driver = DbParams::Driver::PostgreSQL;
    p.host = qEnvironmentVariable("K7_PG_HOST");
    p.port = qEnvironmentVariableIntValue("K7_PG_PORT");
    p.database = database;
    return p;
}

RightsServer::RightsServer(const std::function<void(Database &)> &beforeRights, bool withRights)
{
    if (qEnvironmentVariable("K7_PG_HOST").isEmpty()) {
        m_reason = QStringLiteral("no PostgreSQL server given (K7_PG_HOST)");
        m_skip = qEnvironmentVariable("CI").isEmpty();
        return;
    }
    // Example: "r", the first ten hex digits of a new UUID and an underscore, like r0123456789_,
    // so the owner is r0123456789_owner and the database r0123456789_db.
    m_prefix = QStringLiteral("r") + QUuid::createUuid().toString(QUuid::Id128).left(10) + u'_';
    QString error;
    auto admin = superuser(serverParams({}), &error);
    if (!admin) {
        m_reason = QStringLiteral("PostgreSQL server: ") + error;
        return;
    }
    const QString owner = ServerRights::quoteIdentifier(m_prefix + QStringLiteral("owner"));
    // True only when both the role and the database were created; the destructor cleans up only
    // then.
    m_created =
        admin->exec(QStringLiteral("CREATE ROLE %1 LOGIN CREATEROLE PASSWORD '%2'")
                        .arg(owner, kOwnerPassword)) &&
        admin->exec(QStringLiteral("CREATE DATABASE %1 OWNER %2 ENCODING 'UTF8' TEMPLATE template0")
                        .arg(database(), owner));
    if (!m_created) {
        m_reason = QStringLiteral("creating the owner and database: ") + admin->lastError();
        return;
    }
    // The tables live in a schema of the owner's, as on a server where public is locked.
    m_owner = connect(QStringLiteral("owner"), kOwnerPassword, &error);
    // ALTER DATABASE ... SET applies only to sessions started afterwards, so the owner reconnects
    // to get search_path = k7 before provisioning.
    if (!m_owner ||
        !m_owner->exec(QStringLiteral("CREATE SCHEMA k7 AUTHORIZATION %1").arg(owner)) ||
        !m_owner->exec(QStringLiteral("ALTER DATABASE %1 SET search_path = k7").arg(database())) ||
        !m_owner->reconnect()) {
        m_reason = QStringLiteral("owner's connection: ") + error +
                   (m_owner ? m_owner->lastError() : QString());
        return;
    }
    if (!Schema::provision(*m_owner, &error)) {
        m_reason = QStringLiteral("provisioning: ") + error;
        return;
    }
    if (beforeRights)
        beforeRights(*m_owner);
    if (!withRights)
        return;
    if (!ServerRights::install(*m_owner, &error)) {
        m_reason = QStringLiteral("installing the rights: ") + error;
        return;
    }
    // ALTER ROLE needs the login role, the prefix plus ServerRights::kLoginRole, to exist by now;
    // it gets kLoginPassword, which tests pass to connect().
    if (!m_owner->exec(QStringLiteral("ALTER ROLE %1 LOGIN PASSWORD '%2'")
                           .arg(ServerRights::quoteIdentifier(m_prefix + ServerRights::kLoginRole),
                                kLoginPassword)))
        m_reason = QStringLiteral("the login role's password: ") + m_owner->lastError();
}

RightsServer::~RightsServer()
{
    // The owner's connection is closed before the database it is in is dropped.
    m_owner.reset();
    if (!m_created)
        return;
    QString error;
    auto admin = superuser(serverParams({}), &error);
    if (!admin)
        return;
    admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database()));
    // Ordering by rolname = owner puts false first, so the other prefixed roles are dropped before
    // the owner that created them.
    const auto roles = admin->rows(
        QStringLiteral("SELECT rolname FROM pg_roles WHERE starts_with(rolname, ?) ORDER BY "
                       "rolname = ? "),
        {m_prefix, m_prefix + QStringLiteral("owner")});
    for (const QVariantList &r : roles)
        admin->exec(QStringLiteral("DROP ROLE IF EXISTS %1")
                        .arg(ServerRights::quoteIdentifier(r.value(0).toString())));
}

DbParams RightsServer::params(const QString &role, const QString &password) const
{
    DbParams p = serverParams(database());
    p.user = m_prefix + role;
    p.password = password;
    p.rolePrefix = m_prefix;
    return p;
}

std::unique_ptr<Database> RightsServer::connect(const QString &role, const QString &password,
                                                QString *error) const
{
    return Database::open(params(role, password), error);
}
