#pragma once

#include "testdatamodule.h"

#include <QtTest>

#include <memory>

// A data module over a fresh database with the operator 张三 logged in.
struct EditorFixture : TestDataModule
{
    explicit EditorFixture(bool allCategories = true)
    {
        if (!data)
            return;
        data->db().exec(QStringLiteral("INSERT INTO admin (UserName, Password, Permit, "
                                       "PartName, IsUser) VALUES (?, '', 1, ?, 1)"),
                        {QStringLiteral("张三"), QStringLiteral("普通用户")});
        data->op().login(data->db(), QStringLiteral("张三"), 1);
        data->op().setRight(12, allCategories);
    }
    bool ok() const { return data != nullptr; }
    Database &db() { return data->db(); }

    // Makes every `event` (INSERT, UPDATE) on `table` fail, as a broken write would.
    bool blockWrites(const QString &table, const QString &event)
    {
        Database &d = db();
        const QString name = QStringLiteral("k7_block_%1").arg(table.toLower());
        if (d.isPostgres()) {
            return d.exec(QStringLiteral("CREATE OR REPLACE FUNCTION k7_block() RETURNS trigger "
                                         "AS $$ BEGIN RAISE EXCEPTION 'blocked'; END $$ "
                                         "LANGUAGE plpgsql")) &&
                   d.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW "
                                         "EXECUTE FUNCTION k7_block()")
                              .arg(name, event, table));
        }
        return d.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 BEGIN "
                                     "SELECT RAISE(ABORT, 'blocked'); END")
                          .arg(name, event, table));
    }
};

#define K7_EDITOR_FIXTURE(f, ...)                                                                  \
    EditorFixture f{__VA_ARGS__};                                                                  \
    if (!f.ok()) {                                                                                 \
        if (f.holder.skip())                                                                       \
            QSKIP(qPrintable(f.holder.reason()));                                                  \
        QFAIL(qPrintable(f.holder.reason()));                                                      \
    }
