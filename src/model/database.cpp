#include "database.h"

#include "chinesecollation.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>

#include <libpq-fe.h>

#include <utility>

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

QString Database::connectOptions(const DbParams &params)
{
    if (params.driver != DbParams::Driver::PostgreSQL)
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kLockWaitMs);
    QStringList options = {QStringLiteral("connect_timeout=5")};
    const bool several = params.host.contains(u',') || params.ports.contains(u',');
    if (several) {
        // libpq tries the hosts in turn and keeps the one that accepts writes.
        options << QStringLiteral("target_session_attrs=read-write");
        if (!params.ports.trimmed().isEmpty())
            options << QStringLiteral("port=") + QString(params.ports).remove(u' ');
    }
    // The driver hands these to libpq as "key=value" words; a quoted value may hold blanks.
    auto quoted = [](QString v) {
        return u'\'' +
               v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'")) +
               u'\'';
    };
    if (!params.sslMode.trimmed().isEmpty())
        options << QStringLiteral("sslmode=") + params.sslMode.trimmed();
    if (!params.sslRootCert.trimmed().isEmpty())
        options << QStringLiteral("sslrootcert=") + quoted(params.sslRootCert.trimmed());
    return options.join(u';');
}

bool Database::openHandle(QSqlDatabase &db, const DbParams &params, QString *error)
{
    db.setDatabaseName(params.database);
    if (params.driver == DbParams::Driver::PostgreSQL) {
        // Credentials go to the driver as separate values, never through a connection
        // string, so ";" or quotes in a password are harmless.
        db.setHostName(QString(params.host).remove(u' '));
        const bool portList = params.ports.contains(u',');
        db.setPort(portList ? -1 : params.port);
        db.setUserName(params.user);
        db.setPassword(params.password);
    }
    db.setConnectOptions(connectOptions(params));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    if (params.driver == DbParams::Driver::SQLite) {
        // Cargo lines refer to their bill (Schema's constraints).
        q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        // A file that is not a database fails here rather than at the first screen.
        if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            if (error)
                *error = q.lastError().text();
            db.close();
            return false;
        }
    } else {
        q.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        // A write waiting on another workstation's lock gives up instead of freezing the screen.
        q.exec(QStringLiteral("SET lock_timeout = %1").arg(kLockWaitMs));
    }
    return true;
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
        if (!openHandle(db, params, error))
            return nullptr;
        self->m_chineseOrder =
            ChineseCollation::install(db, params.driver == DbParams::Driver::PostgreSQL);
    }
    return self;
}

bool Database::reconnect()
{
    QSqlDatabase db = handle();
    db.close();
    // An embedded database whose file has gone is not made anew empty.
    if (!isPostgres() && !QFileInfo::exists(m_params.database)) {
        m_lastError = QStringLiteral("数据库文件不存在：") + m_params.database;
        return false;
    }
    QString error;
    if (!openHandle(db, m_params, &error)) {
        m_lastError = error.trimmed();
        return false;
    }
    // The Chinese collation belongs to the connection: the new one needs it again.
    m_chineseOrder = ChineseCollation::install(db, isPostgres());
    ++m_reconnections;
    return true;
}

QString Database::serverName() const
{
    const QSqlDatabase db = handle();
    if (!db.isOpen())
        return {};
    if (!isPostgres())
        return m_params.database;
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "pg_conn*") != 0)
        return {};
    // The driver registers the handle under libpq's struct name.
    PGconn *conn = *static_cast<PGconn *const *>(h.data());
    if (!conn)
        return {};
    return QStringLiteral("%1:%2").arg(QString::fromUtf8(PQhost(conn)),
                                       QString::fromUtf8(PQport(conn)));
}

bool Database::switchUser(const QString &user, const QString &password)
{
    const DbParams before = m_params;
    m_params.user = user;
    m_params.password = password;
    if (reconnect())
        return true;
    const QString why = m_lastError;
    m_params = before;
    reconnect();
    m_lastError = why;
    return false;
}

void Database::tell(ConnectionEvent event)
{
    if (m_listener)
        m_listener(event);
}

bool Database::recover()
{
    const bool first = !m_lost;
    if (first) {
        m_lost = true;
        tell(ConnectionEvent::Lost);
    }
    // Once the outage is known, each later statement makes a single attempt.
    const QList<int> delays = first ? m_delays : QList<int>{0};
    for (int ms : delays) {
        if (ms > 0)
            QThread::msleep(ms);
        if (reconnect()) {
            m_lost = false;
            tell(ConnectionEvent::Restored);
            return true;
        }
    }
    return false;
}

bool Database::isLoss(const QSqlError &error)
{
    QSqlDatabase db = handle();
    if (!db.isOpen())
        return true;
    const QString code = error.nativeErrorCode();
    if (!isPostgres()) {
        // SQLITE_IOERR, SQLITE_CANTOPEN: the file went away under the connection.
        return code == QLatin1String("10") || code == QLatin1String("14");
    }
    // Connection exceptions and the server shutting down or starting.
    if (code.startsWith(QLatin1String("08")) || code.startsWith(QLatin1String("57P0")))
        return true;
    if (!code.isEmpty())
        return false; // an error the server reported about the statement itself
    static const char *const phrases[] = {
        "server closed the connection", "no connection to the server", "terminating connection",
        "could not receive data",       "could not send data",         "connection to server"};
    const QString text = error.text();
    for (const char *p : phrases)
        if (text.contains(QLatin1String(p), Qt::CaseInsensitive))
            return true;
    // No code and no known words: ask the server whether it is still there.
    QSqlQuery probe(db);
    return !probe.exec(QStringLiteral("SELECT 1"));
}

bool Database::failLost(bool write, const QString &why)
{
    m_failureWasLock = false;
    m_lastError = write ? kWriteCutByLoss : kLost + u' ' + why.trimmed();
    m_failureWasLoss = true;
    return false;
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool Database::fail(const QSqlError &error)
{
    m_failureWasLoss = false;
    // PostgreSQL's lock_not_available; SQLite's SQLITE_BUSY and SQLITE_LOCKED.
    const QString code = error.nativeErrorCode();
    const int primary = code.toInt() & 0xff; // SQLite's extended codes keep it in the low byte
    m_failureWasLock = isPostgres() ? code == QLatin1String("55P03")
                                    : !code.isEmpty() && (primary == 5 || primary == 6);
    if (m_failureWasLock) {
        m_lastError = kLockedByOther;
        return false;
    }
    m_lastError = error.text().trimmed();
    if (m_lastError.isEmpty())
        m_lastError = QStringLiteral("未知的数据库错误");
    return false;
}

namespace {
bool isRead(const QString &sql)
{
    const QString head = sql.trimmed().left(6);
    return head.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0 ||
           head.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive);
}
} // namespace

QSqlQuery Database::run(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(handle());
    q.setForwardOnly(true);
    if (params.isEmpty()) {
        // Statements without values run as they are (PostgreSQL cannot prepare DDL).
        q.exec(sql);
        return q;
    }
    // The PostgreSQL driver sends PREPARE first and DEALLOCATE when the query is done.
    if (isPostgres()) {
        m_driverTrips += 2;
        if (m_roundTripHook) {
            m_roundTripHook();
            m_roundTripHook();
        }
    }
    if (!q.prepare(sql))
        return q;
    for (const QVariant &p : params)
        q.addBindValue(p);
    q.exec();
    return q;
}

QSqlQuery Database::query(const QString &sql, const QVariantList &params)
{
    const bool read = isRead(sql);
    // What was begun on a lost connection is gone: nothing more of it may run.
    if (m_txBroken) {
        failLost(!read || m_txDepth > 0, QString());
        return QSqlQuery(handle());
    }
    if (m_txDoomed) {
        failDoomed();
        return QSqlQuery(handle());
    }
    if (m_lost && !recover()) {
        failLost(!read, m_lastError);
        return QSqlQuery(handle());
    }
    if (!passSeam()) {
        // After a dropped connection a read outside a transaction runs once more, as after a
        // real loss.
        if (!m_failureWasLoss || !read || m_txDepth > 0)
            return QSqlQuery(handle());
        QSqlQuery again = run(sql, params);
        if (!again.isActive())
            fail(again.lastError());
        return again;
    }
    QSqlQuery q = run(sql, params);
    if (q.isActive())
        return q;
    const QSqlError error = q.lastError();
    if (!isLoss(error)) {
        fail(error);
        return q;
    }
    const QString why = error.text();
    const bool inTx = m_txDepth > 0;
    if (inTx)
        m_txBroken = true;
    q = QSqlQuery();
    if (recover() && read && !inTx) {
        q = run(sql, params);
        if (q.isActive())
            return q;
        fail(q.lastError());
        return q;
    }
    failLost(!read || inTx, why);
    return QSqlQuery(handle());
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

QString Database::sortedText(const QString &column) const
{
    if (!m_chineseOrder)
        return column;
    return QStringLiteral("%1 COLLATE %2").arg(column, QLatin1String(ChineseCollation::kName));
}

QString Database::monthOf(const QString &column, bool storedAsText) const
{
    if (isPostgres() && !storedAsText)
        return QStringLiteral("to_char(%1, 'YYYY-MM')").arg(column);
    // SQLite keeps dates as the ISO texts Qt binds ("2024-03-01T00:00:00.000"): the first
    // seven characters are the month. (strftime() would turn a stored zone suffix into UTC
    // and move a bill into another month, and costs more.)
    if (!storedAsText)
        return QStringLiteral("substr(%1, 1, 7)").arg(column);
    // Dates typed as texts may be anything in old data: only what looks like a date counts.
    const QString test = isPostgres()
                             ? QStringLiteral("%1 ~ '^[0-9]{4}-[0-9]{2}'")
                             : QStringLiteral("%1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]*'");
    return QStringLiteral("CASE WHEN %1 THEN substr(%2, 1, 7) END").arg(test.arg(column), column);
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
        // A unit already rolled back takes no more work.
        if (m_txBroken)
            return failLost(true, QString());
        if (m_txDoomed)
            return failDoomed();
        ++m_txDepth;
        return true;
    }
    if (m_lost && !recover())
        return failLost(true, m_lastError);
    QSqlDatabase db = handle();
    countControl();
    if (!db.transaction()) {
        const QSqlError error = db.lastError();
        // Nothing has been done yet: after a reconnection the unit can start afresh.
        if (!isLoss(error))
            return fail(error);
        if (!recover())
            return failLost(true, error.text());
        db = handle();
        if (!db.transaction())
            return fail(db.lastError());
    }
    m_txDepth = 1;
    return true;
}

void Database::whenStored(std::function<void()> done, std::function<void()> undone)
{
    if (m_txDepth <= 0) {
        if (done)
            done();
        return;
    }
    // A unit already undone stores nothing more.
    if (m_txDoomed || m_txBroken) {
        if (undone)
            undone();
        return;
    }
    m_hooks.append({std::move(done), std::move(undone)});
}

void Database::finishUnit(bool stored)
{
    // Hooks may start work of their own: take the list first.
    const QList<StoredHook> hooks = std::exchange(m_hooks, {});
    for (const StoredHook &h : hooks) {
        const auto &run = stored ? h.done : h.undone;
        if (run)
            run();
    }
}

bool Database::failDoomed()
{
    m_failureWasLoss = false;
    m_lastError = m_doomReason;
    return false;
}

// The whole unit is undone now, whatever depth asked for it.
void Database::abandon()
{
    if (m_txDoomed)
        return;
    m_doomReason = m_lastError.isEmpty() ? QStringLiteral("数据库事务已回滚") : m_lastError;
    // After a loss the server dropped the transaction with the connection.
    if (!m_txBroken) {
        countControl();
        handle().rollback();
    }
    m_txDoomed = true;
    finishUnit(false);
}

void Database::leaveOne()
{
    if (--m_txDepth > 0)
        return;
    m_txDepth = 0;
    m_txDoomed = false;
    m_txBroken = false;
}

bool Database::commit()
{
    if (m_txDepth <= 0)
        return false;
    if (m_txBroken || m_txDoomed) {
        const bool lost = m_txBroken;
        abandon();
        leaveOne();
        return lost ? failLost(true, QString()) : failDoomed();
    }
    if (m_txDepth > 1) {
        --m_txDepth;
        return true;
    }
    QSqlDatabase db = handle();
    if (m_fault && m_fault->fault.atCommit) {
        m_fault->fault.atCommit = false;
        m_fault->fired = true;
        m_txDepth = 0;
        if (m_fault->fault.loss) {
            dropConnection();
            recover();
            finishUnit(false);
            return failLost(true, kInjectedFault);
        }
        db.rollback();
        m_failureWasLoss = false;
        m_failureWasLock = false;
        m_lastError = kInjectedFault;
        finishUnit(false);
        return false;
    }
    m_txDepth = 0;
    countControl();
    if (!db.commit()) {
        const QSqlError error = db.lastError();
        if (isLoss(error)) {
            recover();
            failLost(true, error.text());
        } else {
            fail(error);
            db.rollback();
        }
        finishUnit(false);
        return false;
    }
    finishUnit(true);
    return true;
}

bool Database::rollback()
{
    if (m_txDepth <= 0)
        return false;
    abandon();
    leaveOne();
    return true;
}

void Database::armFault(const Fault &fault)
{
    m_fault = std::make_unique<ArmedFault>();
    m_fault->fault = fault;
    m_seamArmed = true;
}

void Database::setRoundTripHook(std::function<void()> hook)
{
    m_roundTripHook = std::move(hook);
    m_seamArmed = m_fault || m_roundTripHook;
}

void Database::notePrepared()
{
    if (!isPostgres())
        return;
    ++m_driverTrips;
    if (m_roundTripHook)
        m_roundTripHook();
}

void Database::countControl()
{
    ++m_statements;
    if (m_roundTripHook)
        m_roundTripHook();
}

bool Database::passArmedSeam()
{
    if (m_roundTripHook)
        m_roundTripHook();
    if (!m_fault)
        return true;
    if (++m_fault->seen != m_fault->fault.statement)
        return true;
    m_fault->fired = true;
    if (m_fault->fault.loss) {
        dropConnection();
        recover();
        return failLost(true, kInjectedFault);
    }
    m_failureWasLoss = false;
    m_failureWasLock = false;
    m_lastError = kInjectedFault;
    return false;
}

// As a server going away would: the connection closes and any transaction with it.
void Database::dropConnection()
{
    if (m_txDepth > 0)
        m_txBroken = true;
    handle().close();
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
