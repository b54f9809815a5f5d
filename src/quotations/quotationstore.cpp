/*
 * Builds the row to post: customer code and company first, then the typed boxes, then bjdate at
 * the start of that day. postRow does the writing.
 */
#include "quotationstore.h"

#include "model/recordset.h"

namespace QuotationStore {

bool save(RecordSet &set, bool adding, const QVariant &custCode, const QVariant &custCompany,
          const RowValues &typed, const QDate &date, QString *error)
{
    RowValues values{{QStringLiteral("CustCode"), custCode}, {QStringLiteral("kh"), custCompany}};
    values += typed;
    values.append({QStringLiteral("bjdate"), date.startOfDay()});
    return postRow(set, adding, values, error);
}

} // namespace QuotationStore
