/*
 * Builds the filters that the shared customer list Qry_Cust is opened with: each is a WHERE
 * fragment with ? placeholders plus the bound values in placeholder order. Column names come only
 * from fixed text or through Schema, while typed keys travel only as parameters.
 */
#include "customerlist.h"

#include "model/currentoperator.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "model/schema.h"
#include "model/textlimit.h"

// An operator holding `right` gets the filter unchanged. Otherwise the owner condition is ANDed
// on, so "A" becomes "(A) AND <F_User match>" and an empty condition becomes the owner match
// alone. The operator's name is appended as the last parameter.
CustomerFilter CustomerFilter::scopedTo(Database &db, const CurrentOperator &op, int right) const
{
    if (op.right(right))
        return *this;
    CustomerFilter f = *this;
    const QString own = db.equalsNoCase(QStringLiteral("F_User"));
    f.where = where.isEmpty() ? own : QStringLiteral("(%1) AND %2").arg(where, own);
    f.params << op.name();
    return f;
}

namespace CustomerList {

CustomerFilter all()
{
    return {};
}

CustomerFilter inCategory(Database &db, const QString &code)
{
    CustomerFilter f;
    f.where = db.likeNoCase(QStringLiteral("Category"));
    // Prefix match, so category code 01 also finds 0101 and 010203.
    f.params << Database::startsPattern(code);
    return f;
}

namespace {

ColumnKind kindOf(const QString &column)
{
    const ColumnDef *c = Schema::columnDef(QStringLiteral("Custom"), column);
    return c ? c->kind : ColumnKind::Text;
}

// Numbers and times are matched by the text the grid shows, the same on both databases.
QString asText(Database &db, const QString &column)
{
    // Columns unknown to Schema are treated as text and compared as they are.
    switch (kindOf(column)) {
    case ColumnKind::DateTime:
        return db.isPostgres() ? QStringLiteral("to_char(%1, 'YYYY-MM-DD HH24:MI:SS')").arg(column)
                               : QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', %1)").arg(column);
    case ColumnKind::Identity:
    case ColumnKind::Int:
    case ColumnKind::Bit:
    case ColumnKind::Money:
    case ColumnKind::Float:
        return QStringLiteral("CAST(%1 AS TEXT)").arg(column);
    default:
        return column;
    }
}

} // namespace

CustomerFilter quickSearch(Database &db, const QString &column, const QString &key)
{
    CustomerFilter f;
    // A name typed past the column's limit was stored cut in whole characters: the same text
    // typed as a key finds it when cut the same way.
    const QString pattern = Database::containsPattern(
        TextLimit::cut(key, Schema::maxLength(QStringLiteral("Custom"), column)));
    // The pattern is bound once for each placeholder, so a Company search carries two parameters
    // with the same value.
    f.where = db.likeNoCase(asText(db, column));
    f.params << pattern;
    if (column.compare(QStringLiteral("Company"), Qt::CaseInsensitive) == 0) {
        f.where =
            QStringLiteral("(%1 OR %2)").arg(f.where, db.likeNoCase(QStringLiteral("pinyin")));
        f.params << pattern;
    }
    return f;
}

QString columnForCaption(Database &db, const QString &caption)
{
    // Takes the first matching field in ShowID order when several captions share a name.
    const QString field = db.value(QStringLiteral("SELECT Field FROM T_FieldShow WHERE ") +
                                       db.equalsNoCase(QStringLiteral("TableName")) +
                                       QStringLiteral(" AND Name = ? ORDER BY ShowID"),
                                   {QStringLiteral("Custom"), caption})
                              .toString()
                              .trimmed();
    // Only a real column of Custom may reach a statement.
    return Schema::column(QStringLiteral("Custom"), field);
}

QStringList searchCaptions(Database &db)
{
    QStringList out;
    const auto rows = db.rows(QStringLiteral("SELECT Name FROM T_FieldShow WHERE ") +
                                  db.equalsNoCase(QStringLiteral("TableName")) +
                                  QStringLiteral(" ORDER BY ShowID"),
                              {QStringLiteral("Custom")});
    for (const QVariantList &r : rows)
        out << r.value(0).toString();
    return out;
}

// Keyed on CustID and ordered by the filter's orderBy, which is CustCode unless the caller changes
// it.
bool load(TFrm_Data &data, const CustomerFilter &filter)
{
    return data.Qry_Cust->openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"),
                                    filter.where, filter.params, filter.orderBy);
}

QString countText(int rows)
{
    return QStringLiteral("当前共有 %1 条客户记录").arg(rows);
}

} // namespace CustomerList
