#include "chinesecollation.h"

#include <QCollator>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>

#include <sqlite3.h>

namespace {

const QCollator &collator()
{
    static const QCollator c = [] {
        QCollator made(QLocale(QLocale::Chinese, QLocale::China));
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    return c;
}

// SQLite hands the texts over as UTF-16 in the machine's byte order, lengths in bytes.
int compareUtf16(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const QStringView va(static_cast<const char16_t *>(a), lengthA / 2);
    const QStringView vb(static_cast<const char16_t *>(b), lengthB / 2);
    const int c = collator().compare(va, vb);
    if (c != 0)
        return c;
    // Texts the collation holds equal still need a fixed order.
    return va.compare(vb);
}

bool installSqlite(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.data());
    return connection && sqlite3_create_collation(connection, ChineseCollation::kName, SQLITE_UTF16,
                                                  nullptr, &compareUtf16) == SQLITE_OK;
}

bool installPostgres(QSqlDatabase &db)
{
    QSqlQuery q(db);
    const QString name = QString::fromLatin1(ChineseCollation::kName);
    q.exec(QStringLiteral("CREATE COLLATION IF NOT EXISTS %1 (provider = icu, locale = 'zh')")
               .arg(name));
    // Another workstation may have created it at the same moment: what counts is that it is
    // there now.
    return q.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = '%1'").arg(name)) &&
           q.next();
}

} // namespace

namespace ChineseCollation {

bool install(QSqlDatabase &db, bool postgres)
{
    return postgres ? installPostgres(db) : installSqlite(db);
}

int compare(const QString &a, const QString &b)
{
    const int c = collator().compare(a, b);
    return c != 0 ? c : a.compare(b);
}

} // namespace ChineseCollation
