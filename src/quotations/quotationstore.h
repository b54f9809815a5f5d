#pragma once

#include "model/rowvalues.h"

#include <QDate>

class RecordSet;

// Writes quotations through the data module's quotation set, so the workspace's list shows a
// row as soon as it is posted.
namespace QuotationStore {

// Appends (adding) or changes the current row: the customer's code, his company as kh, the
// boxes (`typed`, by T_bj column) and the date. On failure the set goes back to its stored
// rows and *error says why.
bool save(RecordSet &set, bool adding, const QVariant &custCode, const QVariant &custCompany,
          const RowValues &typed, const QDate &date, QString *error);

} // namespace QuotationStore
