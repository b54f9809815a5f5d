#pragma once

#include "model/database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A fresh, provisioned database for one test, on the backend named by K7_TEST_BACKEND
// (sqlite, the default, or postgresql with the server in K7_PG_HOST/PORT/USER/PASSWORD).
class TestDatabase
{
public:
    enum class Start { Provisioned, Empty };
    explicit TestDatabase(Start start = Start::Provisioned);
    ~TestDatabase();

    // Null when no database could be had; reason() says why and skip() whether to skip.
    Database *db() const { return m_db.get(); }
    std::unique_ptr<Database> take() { return std::move(m_db); }
    QString reason() const { return m_reason; }
    bool skip() const { return m_skip; }
    bool isPostgres() const { return m_pg; }
    // Folder for files the test writes (Config.ini, exports).
    QString dir() const { return m_dir.path(); }
    DbParams params() const { return m_params; }

    static bool wantsPostgres();

private:
    void openSqlite();
    void openPostgres();
    bool createEmptyPostgres(Database &admin);

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
    DbParams m_params;
    QString m_reason;
    QString m_pgName;
    bool m_skip = false;
    bool m_pg = false;
    Start m_start = Start::Provisioned;
};

// Declares `name` as a fresh database for the current test, or skips/fails the test.
#define K7_TEST_DB(name)                                                                           \
    TestDatabase name##Holder;                                                                     \
    if (!name##Holder.db()) {                                                                      \
        if (name##Holder.skip())                                                                   \
            QSKIP(qPrintable(name##Holder.reason()));                                              \
        QFAIL(qPrintable(name##Holder.reason()));                                                  \
    }                                                                                              \
    Database &name = *name##Holder.db()

// Runs a statement through a Database and fails the test with the driver's error, as in
// K7_VERIFY_SQL(db, exec("DELETE FROM Contact")).
#define K7_VERIFY_SQL(db, call) QVERIFY2((db).call, qPrintable((db).lastError()))
