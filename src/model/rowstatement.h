#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class Database;
struct sqlite3;
struct sqlite3_stmt;

// A statement prepared once and run for many rows, each row in a transaction of its own, so
// that a refused row fails alone. On SQLite the values go to the engine directly: binding
// through QSqlQuery formats and looks up a placeholder name for every value, which costs as
// much as the insert. Values are stored as QSqlQuery stores them (dates as ISO text with ms).
// While it lives, SQLite's log is copied back into the database less often (see the source).
class RowStatement
{
public:
    explicit RowStatement(Database &db);
    ~RowStatement();
    RowStatement(const RowStatement &) = delete;
    RowStatement &operator=(const RowStatement &) = delete;

    // False with the reason in error().
    bool prepare(const QString &sql);
    // Runs the statement with `values` (one per "?") in a transaction of its own, committed
    // when `keep`, else rolled back. Inside a caller's transaction the row joins it. False
    // with the database's reason in error(); nothing of the row is kept then.
    // `following`: values for the statement prepareFollowing() gave, run after the row's in
    // the same transaction (none when empty).
    bool runAlone(const QVariantList &values, bool keep, const QVariantList &following = {});
    // A second statement run with each row, in its transaction (the row's history); after
    // prepare(). False with the reason in error().
    bool prepareFollowing(const QString &sql);
    QString error() const { return m_error; }

private:
    // Takes the connection's engine handle and the bulk log setting.
    void useConnection();
    // Prepared again when the connection was made anew since (a server restart).
    bool onCurrentConnection();
    bool runSqlite(const QVariantList &values, bool keep, const QVariantList &following);
    bool runQuery(const QVariantList &values, bool keep, const QVariantList &following);
    bool bindSqlite(sqlite3_stmt *stmt, const QVariantList &values);
    bool step(sqlite3_stmt *stmt);
    void finalize();

    Database &m_db;
    QSqlQuery m_query;
    QSqlQuery m_followQuery;
    sqlite3 *m_sqlite = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    sqlite3_stmt *m_follow = nullptr;
    sqlite3_stmt *m_begin = nullptr;
    sqlite3_stmt *m_commit = nullptr;
    sqlite3_stmt *m_rollback = nullptr;
    int m_checkpointPages = -1; // the connection's own setting, given back at the end
    QString m_sql;
    QString m_followSql;
    int m_connection = 0; // Database::reconnections() when prepared
    QString m_error;
};
