#include "database.h"

#include <QAtomicInt>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

namespace {
QAtomicInt connectionCounter;

QString driverName(DbParams::Driver d)
{
    return d == DbParams::Driver::PostgreSQL ? QStringLiteral("QPSQL") : QStringLiteral("QSQLITE");
}
} // namespace

Database::Database(const DbParams &params, const QString &connectionName)
    : m_params(params), m_connectionName(connectionName)
{
}

Database::~Database()
{
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

std::unique_ptr<Database> Database::open(const DbParams &params, QString *error)
{
    const QString name = QStringLiteral("k7-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    std::unique_ptr<Database> self(new Database(params, name));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName(params.driver), name);
        if (!db.isValid()) {
            if (error)
                *error = QStringLiteral("数据库驱动 %1 不可用").arg(driverName(params.driver));
            return nullptr;
        }
        db.setDatabaseName(params.database);
        if (params.driver == DbParams::Driver::PostgreSQL) {
            // Credentials go to the driver as separate values, never through a connection
            // string, so ";" or quotes in a password are harmless.
            db.setHostName(params.host);
            db.setPort(params.port);
            db.setUserName(params.user);
            db.setPassword(params.password);
            db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        } else {
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        }
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            return nullptr;
        }
        if (params.driver == DbParams::Driver::SQLite) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
            q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
            q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
            // A file that is not a database fails here rather than at the first screen.
            if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                if (error)
                    *error = q.lastError().text();
                return nullptr;
            }
        } else {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        }
    }
    return self;
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::fail(const QSqlError &error)
{
    m_lastError = error.text().trimmed();
    if (m_lastError.isEmpty())
        m_lastError = QStringLiteral("未知的数据库错误");
    return false;
}

QSqlQuery Database::query(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        // Statements without values run as they are (PostgreSQL cannot prepare DDL).
        if (!q.exec(sql))
            fail(q.lastError());
        return q;
    }
    if (!q.prepare(sql)) {
        fail(q.lastError());
        return q;
    }
    for (const QVariant &p : params)
        q.addBindValue(p);
    if (!q.exec())
        fail(q.lastError());
    return q;
}

bool Database::exec(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = query(sql, params);
    return q.isActive();
}

QVariant Database::value(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = query(sql, params);
    if (q.isActive() && q.next())
        return q.value(0);
    return {};
}

QList<QVariantList> Database::rows(const QString &sql, const QVariantList &params)
{
    QList<QVariantList> out;
    QSqlQuery q = query(sql, params);
    if (!q.isActive())
        return out;
    const int n = q.record().count();
    while (q.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

bool Database::tableExists(const QString &table) const
{
    const QStringList tables = handle().tables(QSql::AllTables);
    for (const QString &t : tables)
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Database::columns(const QString &table) const
{
    QStringList out;
    const QSqlRecord rec = handle().record(table.toLower());
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

QString Database::likeNoCase(const QString &column) const
{
    if (isPostgres())
        return column + QStringLiteral(" ILIKE ? ESCAPE '\\'");
    // SQLite's LIKE already ignores the case of ASCII letters.
    return column + QStringLiteral(" LIKE ? ESCAPE '\\'");
}

QString Database::equalsNoCase(const QString &column) const
{
    // SQLite's text columns are NOCASE: a plain comparison ignores case and can use the
    // column's index, where lower() would read the whole table. PostgreSQL's unique indexes
    // are on lower(column).
    if (!isPostgres())
        return column + QStringLiteral(" = ?");
    return QStringLiteral("lower(%1) = lower(?)").arg(column);
}

QString Database::escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QString Database::containsPattern(const QString &text)
{
    return u'%' + escapeLike(text) + u'%';
}

QString Database::startsPattern(const QString &text)
{
    return escapeLike(text) + u'%';
}

QHash<QString, QString> Database::declaredTypes(const QString &table)
{
    QHash<QString, QString> out;
    if (isPostgres())
        return out;
    for (const QVariantList &r :
         rows(QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {table}))
        out.insert(r.value(0).toString().toLower(), r.value(1).toString().toUpper());
    return out;
}

QString Database::returningClause(const QString &keyField) const
{
    return isPostgres() && !keyField.isEmpty() ? QStringLiteral(" RETURNING ") + keyField
                                               : QString();
}

QVariant Database::insertedKey(QSqlQuery &q) const
{
    if (isPostgres())
        return q.next() ? q.value(0) : QVariant();
    return q.lastInsertId();
}

bool Database::insertReturningKey(const QString &sql, const QVariantList &params,
                                  const QString &keyField, QVariant *newKey)
{
    QSqlQuery q = query(sql + returningClause(keyField), params);
    if (!q.isActive())
        return false;
    if (!keyField.isEmpty() && newKey)
        *newKey = insertedKey(q);
    return true;
}

bool Database::beginTransaction()
{
    if (m_txDepth > 0) {
        ++m_txDepth;
        return true;
    }
    QSqlDatabase db = handle();
    if (!db.transaction())
        return fail(db.lastError());
    m_txDepth = 1;
    return true;
}

bool Database::commit()
{
    if (m_txDepth <= 0)
        return false;
    if (--m_txDepth > 0)
        return true;
    QSqlDatabase db = handle();
    if (!db.commit()) {
        fail(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

bool Database::rollback()
{
    if (m_txDepth <= 0)
        return false;
    // An inner failure dooms the whole unit: roll back at once and let the outer guards unwind.
    m_txDepth = 0;
    QSqlDatabase db = handle();
    return db.rollback();
}

Transaction::Transaction(Database &db) : m_db(db)
{
    m_ok = m_db.beginTransaction();
}

Transaction::~Transaction()
{
    if (m_ok && !m_done)
        m_db.rollback();
}

bool Transaction::commit()
{
    if (!m_ok || m_done)
        return false;
    m_done = true;
    return m_db.commit();
}
