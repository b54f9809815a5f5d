#include "rowstatement.h"

#include "database.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace {

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

sqlite3_stmt *prepared(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * 2), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

int bindText(sqlite3_stmt *stmt, int at, const QString &text, bool keepsAlive)
{
    return sqlite3_bind_text16(stmt, at, text.utf16(), int(text.size() * 2),
                               keepsAlive ? SQLITE_STATIC : SQLITE_TRANSIENT);
}

// QSqlQuery stores null texts, dates and byte arrays as NULL, not as empty values.
bool isNullValue(const QVariant &v)
{
    if (v.isNull())
        return true;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    default:
        return false;
    }
}

// Rows each committed alone append their pages to the write-ahead log; SQLite copies the log
// back into the database (and waits for the disk twice) every 1 000 pages, which at one row per
// transaction is most of the time an import takes. While the statement lives this happens
// every 20 000 pages (80 MB with 4 KB pages) instead. Every commit stays atomic and the file
// consistent; after a power cut at most the rows since the last copy are missing, and an
// import run again refuses those that are there as repeated codes.
constexpr int kBulkCheckpointPages = 20000;

int autoCheckpoint(sqlite3 *db)
{
    sqlite3_stmt *q = nullptr;
    int pages = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA wal_autocheckpoint", -1, &q, nullptr) == SQLITE_OK &&
        sqlite3_step(q) == SQLITE_ROW)
        pages = sqlite3_column_int(q, 0);
    sqlite3_finalize(q);
    return pages;
}

} // namespace

RowStatement::RowStatement(Database &db)
    : m_db(db), m_query(db.handle()), m_followQuery(db.handle())
{
    useConnection();
}

void RowStatement::useConnection()
{
    m_sqlite = m_db.isPostgres() ? nullptr : sqliteHandle(m_db.handle());
    if (m_sqlite) {
        m_checkpointPages = autoCheckpoint(m_sqlite);
        if (m_checkpointPages > 0 && m_checkpointPages < kBulkCheckpointPages)
            sqlite3_wal_autocheckpoint(m_sqlite, kBulkCheckpointPages);
    }
}

bool RowStatement::onCurrentConnection()
{
    if (m_connection == m_db.reconnections())
        return true;
    // The old statements belong to a closed connection: let go of them and start again.
    finalize();
    useConnection();
    return prepare(m_sql) && (m_followSql.isEmpty() || prepareFollowing(m_followSql));
}

RowStatement::~RowStatement()
{
    finalize();
    if (m_sqlite && m_checkpointPages > 0 && m_checkpointPages < kBulkCheckpointPages) {
        sqlite3_wal_autocheckpoint(m_sqlite, m_checkpointPages);
        // What the log holds goes into the database now, without waiting for readers.
        sqlite3_wal_checkpoint_v2(m_sqlite, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

void RowStatement::finalize()
{
    for (sqlite3_stmt **s : {&m_stmt, &m_follow, &m_begin, &m_commit, &m_rollback}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
}

bool RowStatement::prepare(const QString &sql)
{
    m_error.clear();
    finalize();
    m_sql = sql;
    m_connection = m_db.reconnections();
    // Also on SQLite: rows inside a caller's transaction go through the query.
    m_query.setForwardOnly(true);
    m_db.notePrepared();
    if (!m_query.prepare(sql)) {
        m_error = m_query.lastError().text().trimmed();
        return false;
    }
    if (!m_sqlite)
        return true;
    m_stmt = prepared(m_sqlite, sql);
    m_begin = prepared(m_sqlite, QStringLiteral("BEGIN"));
    m_commit = prepared(m_sqlite, QStringLiteral("COMMIT"));
    m_rollback = prepared(m_sqlite, QStringLiteral("ROLLBACK"));
    if (m_stmt && m_begin && m_commit && m_rollback)
        return true;
    m_error = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
    finalize();
    return false;
}

bool RowStatement::prepareFollowing(const QString &sql)
{
    m_followSql = sql;
    m_followQuery = QSqlQuery(m_db.handle());
    m_followQuery.setForwardOnly(true);
    if (!m_followQuery.prepare(sql)) {
        m_error = m_followQuery.lastError().text().trimmed();
        return false;
    }
    if (!m_sqlite)
        return true;
    sqlite3_finalize(m_follow);
    m_follow = prepared(m_sqlite, sql);
    if (m_follow)
        return true;
    m_error = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
    return false;
}

bool RowStatement::runAlone(const QVariantList &values, bool keep, const QVariantList &following)
{
    m_error.clear();
    if (!onCurrentConnection())
        return false;
    if (!m_db.passSeam()) {
        m_error = m_db.lastError();
        return false;
    }
    // Inside the caller's unit the row goes through the connection's own transaction count.
    return m_sqlite && !m_db.inTransaction() ? runSqlite(values, keep, following)
                                             : runQuery(values, keep, following);
}

bool RowStatement::step(sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW)
        return true;
    if (m_error.isEmpty())
        m_error = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
    return false;
}

bool RowStatement::runSqlite(const QVariantList &values, bool keep, const QVariantList &following)
{
    const bool follows = !following.isEmpty();
    if (!m_stmt || (follows && !m_follow)) {
        m_error = QStringLiteral("语句没有准备好");
        return false;
    }
    if (!bindSqlite(m_stmt, values) || !step(m_begin))
        return false;
    bool done = step(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    if (done && follows) {
        done = bindSqlite(m_follow, following) && step(m_follow);
        sqlite3_clear_bindings(m_follow);
    }
    if (done && keep && step(m_commit))
        return true;
    // A failed COMMIT leaves the transaction open: it is rolled back with the rest.
    if (!sqlite3_get_autocommit(m_sqlite))
        step(m_rollback);
    return done && !keep;
}

// As QSqlQuery binds them on SQLite, so a row reads back the same whichever way it came in.
bool RowStatement::bindSqlite(sqlite3_stmt *stmt, const QVariantList &values)
{
    if (values.size() != sqlite3_bind_parameter_count(stmt)) {
        m_error = QStringLiteral("参数个数不符");
        return false;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        const int at = i + 1;
        int rc = SQLITE_OK;
        if (isNullValue(v)) {
            rc = sqlite3_bind_null(stmt, at);
        } else {
            switch (v.metaType().id()) {
            case QMetaType::QString:
                rc = bindText(stmt, at, *static_cast<const QString *>(v.constData()), true);
                break;
            case QMetaType::QDateTime:
                rc = bindText(stmt, at, v.toDateTime().toString(Qt::ISODateWithMs), false);
                break;
            case QMetaType::Int:
            case QMetaType::Bool:
            case QMetaType::LongLong:
            case QMetaType::UInt:
                rc = sqlite3_bind_int64(stmt, at, v.toLongLong());
                break;
            case QMetaType::QByteArray: {
                const auto *bytes = static_cast<const QByteArray *>(v.constData());
                rc = sqlite3_bind_blob(stmt, at, bytes->constData(), int(bytes->size()),
                                       SQLITE_STATIC);
                break;
            }
            case QMetaType::Double:
                rc = sqlite3_bind_double(stmt, at, v.toDouble());
                break;
            default:
                rc = bindText(stmt, at, v.toString(), false);
            }
        }
        if (rc != SQLITE_OK) {
            m_error = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
            sqlite3_clear_bindings(stmt);
            return false;
        }
    }
    return true;
}

bool RowStatement::runQuery(const QVariantList &values, bool keep, const QVariantList &following)
{
    if (!m_db.beginTransaction()) {
        m_error = m_db.lastError();
        return false;
    }
    // Beginning may have found the connection lost and made it anew.
    if (m_connection != m_db.reconnections()) {
        m_db.rollback();
        if (!onCurrentConnection())
            return false;
        return runQuery(values, keep, following);
    }
    for (int i = 0; i < values.size(); ++i)
        m_query.bindValue(i, values[i]);
    if (!m_query.exec()) {
        m_error = m_query.lastError().text().trimmed();
        m_db.rollback();
        return false;
    }
    m_query.finish();
    if (!following.isEmpty()) {
        for (int i = 0; i < following.size(); ++i)
            m_followQuery.bindValue(i, following[i]);
        if (!m_followQuery.exec()) {
            m_error = m_followQuery.lastError().text().trimmed();
            m_db.rollback();
            return false;
        }
        m_followQuery.finish();
    }
    if (!keep) {
        m_db.rollback();
        return true;
    }
    if (!m_db.commit()) {
        m_error = m_db.lastError();
        return false;
    }
    return true;
}
