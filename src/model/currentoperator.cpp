/*
 * Holds the logged-in operator's name, permit level and rights, indexed 1 to kRightCount. login()
 * normalises the name, hands it to the database, reloads the rights and then emits changed().
 */
#include "currentoperator.h"

#include "database.h"

#include <QSqlQuery>

bool CurrentOperator::right(int position) const
{
    // Positions outside 1..100 read as off; slot 0 is never used.
    return position >= 1 && position <= kRightCount && m_rights[position];
}

void CurrentOperator::setRight(int position, bool on)
{
    if (position >= 1 && position <= kRightCount)
        m_rights[position] = on;
}

// Bytes as the old double-byte code page counted them: one per ASCII character, two otherwise.
static int legacyBytes(const QString &s)
{
    int n = 0;
    for (QChar c : s)
        n += c.unicode() < 0x80 ? 1 : (c.isLowSurrogate() ? 0 : 2);
    return n;
}

QString CurrentOperator::normalizeName(const QString &name)
{
    QString out = name.trimmed();
    while (legacyBytes(out) > kMaxNameBytes && !out.isEmpty())
        out.chop(out.back().isLowSurrogate() ? 2 : 1);
    return out;
}

bool CurrentOperator::login(Database &db, const QString &name, int permit)
{
    m_name = normalizeName(name);
    m_permit = permit;
    db.setOperatorName(m_name);
    const bool ok = loadRights(db);
    // Emitted even when the rights could not be read.
    emit changed();
    return ok;
}

bool CurrentOperator::loadRights(Database &db)
{
    m_rights.fill(false);
    QSqlQuery q = db.query(QStringLiteral("SELECT Authority FROM T_UserAuthority WHERE ") +
                               db.equalsNoCase(QStringLiteral("UserName")) +
                               QStringLiteral(" ORDER BY UserAuthorityID"),
                           {m_name});
    if (!q.isActive())
        return false;
    for (int pos = 1; pos <= kRightCount && q.next(); ++pos)
        m_rights[pos] = q.value(0).toInt() != 0;
    return true;
}
