/*
 * Turns an editor's Row into column and value pairs and posts them through postRow on the given
 * set, appending when adding and changing the current row otherwise.
 */
#include "contactstore.h"

#include "model/recordset.h"

namespace ContactStore {

namespace {
// Columns in the order a save assigns them.
const char *const kWriteOrder[] = {"ContactName", "CustCode", "Company",  "Position", "Department",
                                   "Email",       "Address",  "PostCode", "Tel",      "Mobile",
                                   "HomeTel",     "Fax",      "jm",       "introduce"};
} // namespace

bool save(RecordSet &set, bool adding, const Row &row, QString *error)
{
    RowValues values;
    // Typed values are taken in kWriteOrder, so a typed column absent from that list is never
    // written; CustCode always comes from row.custCode, even when a typed value is given for it.
    for (const char *column : kWriteOrder) {
        const QString col = QLatin1String(column);
        if (col == QLatin1String("CustCode")) {
            values.append({col, row.custCode});
            continue;
        }
        for (const auto &[name, value] : row.typed)
            if (name == col)
                values.append({col, value});
    }
    values.append({QStringLiteral("kh"), row.custCompany});
    // An invalid birthday leaves the column out, keeping the stored value.
    if (row.birthday.isValid())
        values.append({QStringLiteral("Birthday"), row.birthday.startOfDay()});
    // F_User is only written on adding, so an edit keeps the original owner.
    if (adding)
        values.append({QStringLiteral("F_User"), row.owner});
    return postRow(set, adding, values, error);
}

} // namespace ContactStore
