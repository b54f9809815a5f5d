#include "chinesecollation.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QString>

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <cstring>

namespace {

// ICU's collators may be shared between threads for comparing; two workstations' threads in
// one process (tests) sort through the same one.
UCollator *collator()
{
    static UCollator *const made = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator *c = ucol_open("zh_CN", &status);
        if (U_FAILURE(status))
            return static_cast<UCollator *>(nullptr);
        // Case does not order: "abc" and "ABC" sit together.
        ucol_setStrength(c, UCOL_SECONDARY);
        return c;
    }();
    return made;
}

int sign(UCollationResult r)
{
    return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
}

// Texts the collation holds equal still need a fixed order: by code point, which is what
// comparing UTF-8 bytes gives.
int byCodePoint(const char *a, int lengthA, const char *b, int lengthB)
{
    const int c = std::memcmp(a, b, size_t(std::min(lengthA, lengthB)));
    return c != 0 ? c : lengthA - lengthB;
}

// SQLite keeps text as UTF-8 and hands it over as it is; lengths in bytes.
int compareUtf8(void *, int lengthA, const void *a, int lengthB, const void *b)
{
    const auto *ca = static_cast<const char *>(a);
    const auto *cb = static_cast<const char *>(b);
    UErrorCode status = U_ZERO_ERROR;
    const int c =
        collator() ? sign(ucol_strcollUTF8(collator(), ca, lengthA, cb, lengthB, &status)) : 0;
    return c != 0 && U_SUCCESS(status) ? c : byCodePoint(ca, lengthA, cb, lengthB);
}

bool installSqlite(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return false;
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.data());
    return connection && sqlite3_create_collation(connection, ChineseCollation::kName, SQLITE_UTF8,
                                                  nullptr, &compareUtf8) == SQLITE_OK;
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
    const auto *ua = reinterpret_cast<const UChar *>(a.utf16());
    const auto *ub = reinterpret_cast<const UChar *>(b.utf16());
    const int c = collator()
                      ? sign(ucol_strcoll(collator(), ua, int32_t(a.size()), ub, int32_t(b.size())))
                      : 0;
    if (c != 0)
        return c;
    const QByteArray ba = a.toUtf8();
    const QByteArray bb = b.toUtf8();
    return byCodePoint(ba.constData(), int(ba.size()), bb.constData(), int(bb.size()));
}

} // namespace ChineseCollation
