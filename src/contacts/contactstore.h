#pragma once

#include "model/rowvalues.h"

#include <QDate>

class RecordSet;

// Writes recipients through the data module's contact set, so the workspace's grid shows a
// row as soon as it is posted.
namespace ContactStore {

struct Row
{
    RowValues typed;      // the editor's boxes by Contact column
    QVariant custCode;    // the customer's code
    QVariant custCompany; // the customer's company, written to kh
    QDate birthday;       // invalid: left as stored
    QString owner;        // F_User, written for a new row only
};

// Appends (adding) or changes the current row. On failure the set goes back to its stored
// rows and *error says why.
bool save(RecordSet &set, bool adding, const Row &row, QString *error);

} // namespace ContactStore
