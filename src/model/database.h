#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <memory>

// Where the database lives. With SQLite, `database` is the file path.
struct DbParams
{
    enum class Driver { SQLite, PostgreSQL };
    Driver driver = Driver::SQLite;
    QString host;
    int port = 5432;
    QString database;
    QString user;
    QString password;
};

// Owns one connection and knows its dialect. Every statement runs with bound
// parameters: text typed by an operator never becomes part of the SQL.
class Database
{
public:
    using Driver = DbParams::Driver;

    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens a connection; on failure returns null and puts the driver's text in *error.
    static std::unique_ptr<Database> open(const DbParams &params, QString *error);

    Driver driver() const { return m_params.driver; }
    bool isPostgres() const { return m_params.driver == Driver::PostgreSQL; }
    const DbParams &params() const { return m_params; }
    QSqlDatabase handle() const;

    // Runs a statement; false on failure, with the reason in lastError().
    bool exec(const QString &sql, const QVariantList &params = {});
    // Prepares and runs a statement; check isActive() on the result.
    QSqlQuery query(const QString &sql, const QVariantList &params = {});
    // First column of the first row, or an invalid QVariant.
    QVariant value(const QString &sql, const QVariantList &params = {});
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {});
    QString lastError() const { return m_lastError; }

    bool tableExists(const QString &table) const;
    QStringList columns(const QString &table) const;

    // Dialect pieces.
    // "col LIKE ? ESCAPE '\'" matching without regard to case on both databases.
    QString likeNoCase(const QString &column) const;
    // The pattern for a literal "contains" search: % and _ and \ are escaped.
    static QString containsPattern(const QString &text);
    static QString startsPattern(const QString &text);
    static QString escapeLike(const QString &text);
    // "lower(col) = lower(?)"-style comparison without regard to case.
    QString equalsNoCase(const QString &column) const;

    // Dialect pieces for record sets.
    // Declared column types of a table or view by lower-case name, upper case ("DATETIME"):
    // the SQLite driver reports such columns as text. Empty on PostgreSQL, whose driver
    // reports them itself.
    QHash<QString, QString> declaredTypes(const QString &table);
    // Runs an INSERT; with a `keyField`, *newKey receives the key the database gave the row.
    bool insertReturningKey(const QString &sql, const QVariantList &params, const QString &keyField,
                            QVariant *newKey);
    // The same in two pieces, for a statement prepared once and run for many rows: what to
    // append to the INSERT, and the key from the executed statement.
    QString returningClause(const QString &keyField) const;
    QVariant insertedKey(QSqlQuery &q) const;

    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_txDepth > 0; }

private:
    explicit Database(const DbParams &params, const QString &connectionName);
    bool fail(const QSqlError &error);

    DbParams m_params;
    QString m_connectionName;
    QString m_lastError;
    int m_txDepth = 0;
};

// Rolls back unless commit() was called.
class Transaction
{
public:
    explicit Transaction(Database &db);
    ~Transaction();
    bool ok() const { return m_ok; }
    bool commit();

private:
    Database &m_db;
    bool m_ok = false;
    bool m_done = false;
};
