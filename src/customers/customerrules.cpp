/*
 * Checks a customer's typed keys before a save; each check returns the first refusal it finds, or
 * nothing when the keys pass. checkRequired and checkNumbering look only at the typed values,
 * while checkDuplicates queries the Custom table. Each refusal carries the shared caption and,
 * where one applies, the object name of the box to focus. A failed query comes back as an error
 * refusal that holds the database's last error.
 */
#include "customerrules.h"

#include "customercode.h"
#include "model/database.h"

namespace CustomerRules {

namespace {
Refusal refusal(const QString &text, const QString &focus)
{
    return Refusal{kCaption, text, focus};
}

Refusal dbFailure(Database &db)
{
    // The save-failed text with the database's error on a second line, no box to focus, and the
    // error icon.
    return Refusal{kCaption, kSaveFailed + u'\n' + db.lastError(), {}, Refusal::Icon::Error};
}
} // namespace

std::optional<Refusal> checkRequired(const CustomerKeys &k)
{
    if (k.code.isEmpty())
        return refusal(QStringLiteral("客户编号不能为空!"), QStringLiteral("Edit_Code"));
    if (k.company.isEmpty())
        return refusal(QStringLiteral("客户名称不能为空!"), QStringLiteral("Edit_CustName"));
    // Any one of the three numbers is enough here.
    if (k.tel.isEmpty() && k.mobile.isEmpty() && k.fax.isEmpty())
        return refusal(QStringLiteral("客户电话 传真 手机三个不能同时为空!"),
                       QStringLiteral("Edit_tel"));
    // Two empty boxes count as equal: a fax number alone is not enough.
    if (k.tel == k.mobile)
        return refusal(QStringLiteral("客户手机和电话不能相同!"), QStringLiteral("Edit_tel"));
    return std::nullopt;
}

std::optional<Refusal> checkNumbering(const CustomerKeys &k, bool autoNumbering)
{
    // Without automatic numbering, any code passes.
    if (!autoNumbering || customerCodeEndsInNumber(k.code))
        return std::nullopt;
    auto r = refusal(QStringLiteral("请保持客户编码最后四位为数字"), QStringLiteral("Edit_Code"));
    // It is the only refusal in this file that carries the Question icon.
    r.icon = Refusal::Icon::Question;
    return r;
}

std::optional<Refusal> checkDuplicates(Database &db, const CustomerKeys &k, const QString &ownCode)
{
    // An empty ownCode means a new customer, and only then is the code itself counted. When
    // editing, the number queries instead leave out the row with ownCode.
    const bool adding = ownCode.isEmpty();
    if (adding) {
        const QVariant n = db.value(QStringLiteral("SELECT COUNT(*) FROM Custom WHERE %1")
                                        .arg(db.equalsNoCase(QStringLiteral("CustCode"))),
                                    {k.code});
        // An invalid value means the query failed, which is not the same as a count of zero.
        if (!n.isValid())
            return dbFailure(db);
        if (n.toInt() > 0)
            return refusal(kDuplicateCode, QString());
    }
    struct Number
    {
        const char *column;
        QString value;
        const char *what;
        const char *focus;
    };
    // The numbers are checked in this order and the first clash returns at once, so a customer
    // sharing both telephone and fax is reported on the telephone.
    const Number numbers[] = {{"tel", k.tel, "电话", "Edit_tel"},
                              {"Mobile", k.mobile, "手机", "Edit_Mobile"},
                              {"fax", k.fax, "传真", "Edit_Fax"}};
    for (const Number &num : numbers) {
        // An empty box has nothing to collide with (a blank one least of all).
        if (num.value.isEmpty())
            continue;
        QString sql = QStringLiteral("SELECT CustCode FROM Custom WHERE %1")
                          .arg(db.equalsNoCase(QString::fromLatin1(num.column)));
        QVariantList params{num.value};
        if (!adding) {
            // Leaves out the edited customer, so its own unchanged numbers do not count as
            // duplicates.
            sql += QStringLiteral(" AND NOT (%1)").arg(db.equalsNoCase(QStringLiteral("CustCode")));
            params << ownCode;
        }
        // When several customers clash, the one named is the first by CustID.
        sql += QStringLiteral(" ORDER BY CustID");
        QSqlQuery q = db.query(sql, params);
        if (!q.isActive())
            return dbFailure(db);
        // The message names the other customer's trimmed code, then which number clashed.
        if (q.next())
            return refusal(QStringLiteral("与%1%2有重复")
                               .arg(q.value(0).toString().trimmed(), QString::fromUtf8(num.what)),
                           QString::fromLatin1(num.focus));
    }
    return std::nullopt;
}

} // namespace CustomerRules
