/*
 * Seeds a fresh data module for the editor tests: it adds an operator row to the admin table, logs
 * that operator in, and sets right 12 from the constructor flag. The macro declares such a fixture
 * and ends the test when no data module could be made.
 */
#pragma once

#include "support/testdatamodule.h"
#include "support/writeblock.h"

#include <QtTest>

#include <memory>

// A data module over a fresh database with the operator 张三 logged in.
struct EditorFixture : TestDataModule
{
    explicit EditorFixture(bool allCategories = true)
    {
        // With no data module there is no database to seed, so the constructor returns early and
        // ok() reports false.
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

    bool blockWrites(const QString &table, const QString &event)
    {
        return ::blockWrites(db(), table, event);
    }
};

// Declares fixture f with the given constructor arguments. Without a data module, the test is
// skipped or failed, as the holder decides, with the holder's reason as text.
#define K7_EDITOR_FIXTURE(f, ...)                                                                  \
    EditorFixture f{__VA_ARGS__};                                                                  \
    if (!f.ok()) {                                                                                 \
        if (f.holder.skip())                                                                       \
            QSKIP(qPrintable(f.holder.reason()));                                                  \
        QFAIL(qPrintable(f.holder.reason()));                                                      \
    }
