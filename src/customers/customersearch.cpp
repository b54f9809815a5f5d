/*
 * Turns the filled search criteria into a WHERE clause with positional parameters, one condition
 * per filled criterion, joined with AND in the order they are appended. The result is then
 * narrowed to what the operator may see.
 */
#include "customersearch.h"

#include "model/currentoperator.h"
#include "model/database.h"

bool CustomerSearch::toFilter(Database &db, const CurrentOperator &op, CustomerFilter *out) const
{
    QStringList conditions;
    QVariantList params;
    // Adds the column's likeNoCase condition with a containsPattern parameter, so conditions and
    // params stay paired in the same order for the placeholders.
    auto contains = [&](const char *column, const QString &text) {
        if (text.isEmpty())
            return;
        conditions << db.likeNoCase(QString::fromLatin1(column));
        params << Database::containsPattern(text);
    };
    if (!category.isEmpty()) {
        conditions << db.likeNoCase(QStringLiteral("Category"));
        // The category matches by its start (startsPattern), not anywhere in the text.
        params << Database::startsPattern(category);
    }
    contains("Company", company);
    contains("address", address);
    contains("postcode", postcode);
    contains("CustType", custType);
    contains("country", country);
    contains("province", province);
    contains("CustFrom", custFrom);
    contains("city", city);
    contains("introduce", introduce);
    contains("tel", tel);
    contains("fax", fax);
    contains("url", url);
    contains("email", email);
    // Day bounds as text: the same comparison holds for stored dates with or without a time.
    if (addedFrom.isValid()) {
        conditions << QStringLiteral("AddDate >= ?");
        params << addedFrom.toString(Qt::ISODate);
    }
    if (addedTo.isValid()) {
        conditions << QStringLiteral("AddDate < ?");
        // The upper bound is the next day, exclusive: a To of the 5th gives AddDate below the 6th,
        // which keeps every time on the 5th.
        params << addedTo.addDays(1).toString(Qt::ISODate);
    }
    if (!owner.isEmpty()) {
        conditions << db.equalsNoCase(QStringLiteral("F_User"));
        params << owner;
    }
    contains("income", income);
    // Nothing filled means no filter; the search dialog answers this with a prompt instead of
    // loading.
    if (conditions.isEmpty())
        return false;
    CustomerFilter f;
    f.where = conditions.join(QStringLiteral(" AND "));
    f.params = params;
    f.orderBy = QStringLiteral("CustID");
    *out = f.scopedTo(db, op, CustomerList::kToolBarAllRight);
    return true;
}
