/*
 * Adds operator helpers to TestDataModule: inserting admin rows, looking up ids, copying the
 * T_System template into an operator's rights, reading rights back as a map and blocking writes to
 * a table. All of them go through the module's database. The K7_OPERATOR_FIXTURE macro declares
 * one fixture under the given name.
 */
#pragma once

#include "model/database.h"
#include "support/testdatamodule.h"
#include "support/writeblock.h"

#include <QtTest>

// A data module over a fresh (seeded) database, with helpers for rights rows.
struct OperatorFixture : TestDataModule
{
    Database &db() { return data->db(); }

    // Permit is 1 only for the role 普通用户 and 0 for any other role; the remark is left empty.
    bool addUser(const QString &name, const QString &role, const QString &password = {},
                 int isUser = 1)
    {
        return db().exec(
            QStringLiteral("INSERT INTO admin (UserName, Password, Permit, "
                           "PartName, Remark, IsUser) VALUES (?, ?, ?, ?, '', ?)"),
            {name, password, role == QStringLiteral("普通用户") ? 1 : 0, role, isUser});
    }
    // Gives 0 when no row matches, since the invalid result converts to 0; roleId below does the
    // same.
    int userId(const QString &name)
    {
        return db()
            .value(QStringLiteral("SELECT UserID FROM admin WHERE UserName = ?"), {name})
            .toInt();
    }
    int roleId(const QString &name)
    {
        return db()
            .value(QStringLiteral("SELECT PartID FROM T_Part WHERE PartName = ?"), {name})
            .toInt();
    }
    // Copies of the template's rows for a user, each with the given tag (Authority follows).
    bool giveTemplate(const QString &user, int tag, const QStringList &skipCodes = {})
    {
        // Rows go in code order and skipped codes get none. Tag 2 gets Authority 1 and any other
        // tag gets 0. The first failing insert returns false and leaves the earlier rows in place.
        const QList<QVariantList> rows =
            db().rows(QStringLiteral("SELECT Code, FunctionName FROM T_System ORDER BY Code"));
        for (const QVariantList &r : rows) {
            if (skipCodes.contains(r[0].toString()))
                continue;
            if (!db().exec(QStringLiteral("INSERT INTO T_UserAuthority (UserName, Code, "
                                          "FunctionName, Authority, Tag) VALUES (?, ?, ?, ?, ?)"),
                           {user, r[0], r[1], tag == 2 ? 1 : 0, tag}))
                return false;
        }
        return true;
    }
    // code -> "tag/authority" of an owner's rows.
    QMap<QString, QString> rights(const QString &table, const QString &ownerColumn,
                                  const QString &owner)
    {
        // T_UserAuthority spells the column Tag, the role table tag.
        const QString tag = table == QStringLiteral("T_UserAuthority") ? QStringLiteral("Tag")
                                                                       : QStringLiteral("tag");
        QMap<QString, QString> out;
        const QList<QVariantList> rows =
            db().rows(QStringLiteral("SELECT Code, %1, Authority FROM %2 WHERE %3 = ?")
                          .arg(tag, table, ownerColumn),
                      {owner});
        // Authority is folded to 0 or 1, so tag 2 with Authority 5 still reads "2/1"; a code that
        // appears twice keeps its last row.
        for (const QVariantList &r : rows)
            out[r[0].toString()] =
                QStringLiteral("%1/%2").arg(r[1].toInt()).arg(r[2].toInt() != 0 ? 1 : 0);
        return out;
    }

    bool blockWrites(const QString &table, const QString &event)
    {
        // The scope operator reaches the free function, which this member's name would otherwise
        // hide.
        return ::blockWrites(db(), table, event);
    }
};

#define K7_OPERATOR_FIXTURE(f) K7_DATA_MODULE(OperatorFixture, f)
