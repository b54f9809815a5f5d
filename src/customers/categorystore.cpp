/*
 * Checks and writes the rows of one category table. Each check returns a Refusal to show, or
 * nothing when the step may go ahead. Each write goes through logged(), which pairs the row change
 * with its change-log entry in one transaction. Codes are compared after trimming, as the tree
 * loads them.
 */
#include "categorystore.h"

#include "codelevel.h"
#include "model/changelog.h"
#include "model/database.h"

CategoryStore::CategoryStore(Database &db, QString table) : m_db(db), m_table(std::move(table)) {}

Refusal CategoryStore::failure() const
{
    return Refusal{QStringLiteral("错误"), m_db.lastError(), {}, Refusal::Icon::Error};
}

std::optional<bool> CategoryStore::exists(const QString &code) const
{
    const QVariant n = m_db.value(
        QStringLiteral("SELECT COUNT(*) FROM %1 WHERE trim(Code) = ?").arg(m_table), {code});
    if (!n.isValid())
        return std::nullopt;
    return n.toInt() > 0;
}

// The first failing check wins: "0a" is refused as not numeric, "010" as odd in length, and an
// empty code by the length check.
std::optional<Refusal> CategoryStore::checkNew(const QString &code) const
{
    const QString box = QStringLiteral("Edit_Code");
    if (!code.isEmpty() && !isDigitCode(code))
        return Refusal{kCaption, QStringLiteral("编码必须是数字!"), box};
    if (code.isEmpty() || code.size() % 2 != 0)
        return Refusal{kCaption, QStringLiteral("编码规则出错!"), box};
    // A count that cannot be read comes back as an error refusal, never as a free code.
    const std::optional<bool> taken = exists(code);
    if (!taken)
        return failure();
    if (*taken)
        return Refusal{kCaption, QStringLiteral("编码重复!,不能保存!"), {}};
    const QString parentCode = categoryParentCode(code);
    // A top-level code such as "01" has no parent to look for, while "0101" needs "01" to exist.
    if (parentCode.isEmpty())
        return std::nullopt;
    const std::optional<bool> parent = exists(parentCode);
    if (!parent)
        return failure();
    if (!*parent)
        return Refusal{kCaption, QStringLiteral("编码错误,父节点不存在!"), box};
    return std::nullopt;
}

std::optional<Refusal> CategoryStore::checkDelete(const QString &code, bool hasShownChildren) const
{
    // Children another operator owns are not in this tree but would be orphaned all the same.
    const QVariant below =
        m_db.value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE trim(Code) <> ? AND %2")
                       .arg(m_table, m_db.likeNoCase(QStringLiteral("trim(Code)"))),
                   {code, Database::startsPattern(code)});
    if (!below.isValid())
        return failure();
    if (hasShownChildren || below.toInt() > 0)
        return Refusal{kCaption, QStringLiteral("不能删除有子目录的目录，请先删除子目录！"), {}};
    return std::nullopt;
}

bool CategoryStore::insert(const QString &code, const QString &name, const QString &owner)
{
    return logged([&](ChangeLog &log) {
        log.added(m_table, code);
        return m_db.exec(
            QStringLiteral("INSERT INTO %1 (Code, Name, username) VALUES (?, ?, ?)").arg(m_table),
            {code, name, owner});
    });
}

bool CategoryStore::rename(const QString &code, const QString &name)
{
    return logged([&](ChangeLog &log) {
        QString why;
        // The history entry is taken before the UPDATE runs; when it fails, the update is skipped
        // and logged() returns false.
        return log.changing(m_table, QStringLiteral("trim(Code)"), code, {QStringLiteral("Name")},
                            {name}, &why) &&
               m_db.exec(QStringLiteral("UPDATE %1 SET Name = ? WHERE trim(Code) = ?").arg(m_table),
                         {name, code});
    });
}

bool CategoryStore::remove(const QString &code)
{
    return logged([&](ChangeLog &log) {
        const QString where = QStringLiteral("trim(Code) = ?");
        QString why;
        return log.deleting(m_table, QStringLiteral("Code"), where, {code}, &why) &&
               m_db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(m_table, where), {code});
    });
}

// The change and its history in one transaction.
bool CategoryStore::logged(const std::function<bool(ChangeLog &)> &change)
{
    Transaction tx(m_db);
    ChangeLog log(m_db);
    QString why;
    // Each step short-circuits: no transaction, a failed change or a failed log write stops before
    // commit, so the transaction is committed only when the row change and its history both
    // succeeded.
    return tx.ok() && change(log) && log.write(&why) && tx.commit();
}

QString CategoryStore::lastError() const
{
    return m_db.lastError();
}
