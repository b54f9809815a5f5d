#pragma once

#include "model/refusal.h"

class ChangeLog;

#include <QString>

#include <functional>
#include <optional>

class Database;

// The rows of one category table (Dict_Cust_Category, Goods_Category): codes of two digits a
// level, compared without their blanks.
class CategoryStore
{
public:
    CategoryStore(Database &db, QString table);

    // The checks before a new category is added, in their order: the code's form, a code
    // already taken, a missing parent. A database failure comes back as an error refusal.
    std::optional<Refusal> checkNew(const QString &code) const;
    // Before a delete: children in this tree or, owned by other operators, only in the table.
    std::optional<Refusal> checkDelete(const QString &code, bool hasShownChildren) const;

    // Nothing when the table cannot be read.
    std::optional<bool> exists(const QString &code) const;
    // The row belongs to `owner`, so it shows in his own trees.
    bool insert(const QString &code, const QString &name, const QString &owner);
    bool rename(const QString &code, const QString &name);
    bool remove(const QString &code);
    QString lastError() const;

    static inline const QString kCaption = QStringLiteral("提示");

private:
    bool logged(const std::function<bool(ChangeLog &)> &change);
    Refusal failure() const;

    Database &m_db;
    QString m_table;
};
