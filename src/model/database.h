#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

// Where the database lives. With SQLite, `database` is the file path. A PostgreSQL `host` may
// list several servers ("db1,db2"); the connection goes to the one that takes writes.
struct DbParams
{
    enum class Driver { SQLite, PostgreSQL };
    Driver driver = Driver::SQLite;
    QString host;
    int port = 5432;
    // One port per listed host ("5432,5433"); empty: `port` for all of them.
    QString ports;
    QString database;
    QString user;
    QString password;
    // Encryption of a PostgreSQL connection, as libpq's sslmode ("disable", "require",
    // "verify-full"; empty: libpq's default) and the root certificate that verifies the server.
    QString sslMode;
    QString sslRootCert;
    // Put before the names of the operators' roles on the server (several databases of this
    // program on one server each have their own).
    QString rolePrefix;
};

// Owns one connection and knows its dialect. Every statement runs with bound
// parameters: text typed by an operator never becomes part of the SQL.
//
// A lost connection (the server restarted, a failover, a broken socket) is noticed where a
// statement fails: the connection is opened again with a short back-off, a read is tried once
// more, and a write fails with kWriteCutByLoss. Inside a transaction nothing is retried and
// every statement fails until the transaction has been rolled back, so no half of a unit of
// work lands on the new connection.
class Database
{
public:
    using Driver = DbParams::Driver;
    enum class ConnectionEvent { Lost, Restored };
    using ConnectionListener = std::function<void(ConnectionEvent)>;

    inline static const QString kWriteCutByLoss =
        QStringLiteral("数据库连接中断，数据未保存，请稍后重试。");
    inline static const QString kLost = QStringLiteral("数据库连接已断开，正在重新连接…");
    inline static const QString kRestored = QStringLiteral("已重新连接数据库");
    // A write gave up waiting for another workstation's lock (kLockWaitMs).
    inline static const QString kLockedByOther =
        QStringLiteral("其他工作站正在修改这些记录，请稍后再试");
    static constexpr int kLockWaitMs = 3000;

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
    // The operator logged in over this connection ("" before a login); what he may see can
    // depend on it (the cost columns of the grids).
    QString operatorName() const { return m_operatorName; }
    void setOperatorName(const QString &name) { m_operatorName = name; }

    // Whether writes over this connection leave their history (ChangeLog); on unless a
    // comparison turns it off.
    bool keepsHistory() const { return m_keepsHistory; }
    void setKeepsHistory(bool on) { m_keepsHistory = on; }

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
    // The column as ORDER BY should sort text: Chinese by pinyin where the database has the
    // collation, else as it is.
    QString sortedText(const QString &column) const;
    // The month of a date column as "yyyy-MM" for GROUP BY (NULL for NULL). `storedAsText`:
    // the column holds "yyyy-MM-dd" texts on both databases (StartDate); a text that does not
    // start like a date has no month.
    QString monthOf(const QString &column, bool storedAsText = false) const;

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

    // Nested calls join the outermost unit. A rollback at any depth undoes the whole unit at
    // once; until the outer guards have unwound, every statement and commit of it fails.
    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return m_txDepth > 0; }
    // What memory may believe only once the work is stored: `done` runs when the outermost
    // transaction commits, `undone` when it is rolled back or its commit fails. Outside a
    // transaction `done` runs at once.
    void whenStored(std::function<void()> done, std::function<void()> undone = {});

    // Test seam, off unless a test arms it: the `statement`th statement from now (1 for the
    // next; 0: none) fails, or with `atCommit` the next outermost commit; with `loss` the
    // connection is dropped there instead, as a server going away would. Every statement
    // the program runs passes through passSeam(), so an armed seam also counts them.
    struct Fault
    {
        int statement = 0;
        bool atCommit = false;
        bool loss = false;
    };
    inline static const QString kInjectedFault = QStringLiteral("模拟的数据库故障");
    void armFault(const Fault &fault);
    void disarmFault()
    {
        m_fault.reset();
        m_seamArmed = bool(m_roundTripHook);
    }
    // Statements run since the seam was armed, and whether its fault has happened.
    int statementsSinceArmed() const { return m_fault ? m_fault->seen : 0; }
    bool faultFired() const { return m_fault && m_fault->fired; }
    // False (the reason in lastError()) when the armed seam fails this statement. Counts the
    // statement; the rest only runs while a test or the benchmark has armed something.
    bool passSeam()
    {
        ++m_statements;
        return !m_seamArmed || passArmedSeam();
    }

    // Statements run on this connection: every one that passes passSeam(), and the begin,
    // commit and rollback of outermost transactions.
    qint64 statements() const { return m_statements; }
    // Round trips to the server: the statements, and on PostgreSQL the two more the driver
    // makes for each statement with values (PREPARE before it, DEALLOCATE after it).
    qint64 roundTrips() const { return m_statements + m_driverTrips; }
    // Benchmark hook: runs once for every round trip (a simulated network delay); {}: none.
    void setRoundTripHook(std::function<void()> hook);
    // The driver prepared a statement on the server (a round trip of its own).
    void notePrepared();

    // Told when the connection is found lost (before reconnecting) and when it is back.
    void setConnectionListener(ConnectionListener listener) { m_listener = std::move(listener); }
    // True while the connection is known lost and could not be opened again yet.
    bool isConnectionLost() const { return m_lost; }
    // True when the last failure came from a lost connection (the work was not stored).
    bool lastFailureWasConnectionLoss() const { return m_failureWasLoss; }
    // True when the last failure was a lock another connection held past kLockWaitMs.
    bool lastFailureWasLock() const { return m_failureWasLock; }
    // Waits between reconnection attempts, in milliseconds; the first is usually 0.
    void setReconnectDelays(const QList<int> &ms) { m_delays = ms; }
    // Opens the connection again now; false with the reason in lastError().
    bool reconnect();
    // Connects again as another database login (an operator's own role after the login
    // dialog). On failure the connection goes back to the previous login and the server's
    // reason is in lastError().
    bool switchUser(const QString &user, const QString &password);
    // The password of this login changed: reconnections use the new one.
    void setPassword(const QString &password) { m_params.password = password; }
    // Counts the connections made anew; statements prepared on an earlier one must be
    // prepared again.
    int reconnections() const { return m_reconnections; }
    // While the connection is known lost: one more attempt, telling the listener when it is
    // back. True when connected.
    bool restore() { return !m_lost || recover(); }
    // The driver's connect options for `params` (several hosts: the one that takes writes).
    static QString connectOptions(const DbParams &params);
    // Where this connection went: "host:port" of the PostgreSQL server libpq chose from the
    // listed ones, or the SQLite file; empty while not connected.
    QString serverName() const;

private:
    explicit Database(const DbParams &params, const QString &connectionName);
    bool fail(const QSqlError &error);
    bool failLost(bool write, const QString &why);
    QSqlQuery run(const QString &sql, const QVariantList &params);
    bool isLoss(const QSqlError &error);
    bool recover();
    void tell(ConnectionEvent event);
    static bool openHandle(QSqlDatabase &db, const DbParams &params, QString *error);
    bool passArmedSeam();
    // A begin, commit or rollback sent to the server.
    void countControl();
    void dropConnection();
    bool failDoomed();
    void abandon();
    void leaveOne();
    void finishUnit(bool stored);

    struct ArmedFault
    {
        Fault fault;
        int seen = 0;
        bool fired = false;
    };
    struct StoredHook
    {
        std::function<void()> done;
        std::function<void()> undone;
    };

    DbParams m_params;
    QString m_connectionName;
    QString m_lastError;
    int m_txDepth = 0;
    bool m_chineseOrder = false;
    QString m_operatorName;
    bool m_keepsHistory = true;
    bool m_lost = false;
    bool m_txBroken = false;
    // Rolled back below the outermost guard: the unit is over, its guards still unwinding.
    bool m_txDoomed = false;
    QString m_doomReason;
    QList<StoredHook> m_hooks;
    std::unique_ptr<ArmedFault> m_fault;
    // A fault armed or a round-trip hook set: passSeam() takes the slow path.
    bool m_seamArmed = false;
    qint64 m_statements = 0;
    qint64 m_driverTrips = 0;
    std::function<void()> m_roundTripHook;
    bool m_failureWasLoss = false;
    bool m_failureWasLock = false;
    int m_reconnections = 0;
    QList<int> m_delays = {0, 250, 500, 1000, 2000};
    ConnectionListener m_listener;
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
