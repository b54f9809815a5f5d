#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>

class Database;
class RecordSet;

// Column values of one customer as the editor writes them.
using CustomerValues = QList<QPair<QString, QVariant>>;

// Writes customers through the customer list, so that its grid shows the change at once.
namespace CustomerStore {

enum class Result { Saved, DuplicateCode, Failed };

// Gives the code to try after `taken` was found taken; empty: none.
using FreeCode = std::function<QString(const QString &taken)>;

// Appends a row to `list` and posts it. On failure the appended row is dropped again; a code
// that another workstation took meanwhile comes back as DuplicateCode, unless `freeCode` is
// given (automatic numbering): then the row is stored under the next code it gives, and
// the list's current row shows the code stored.
Result insert(RecordSet &list, const CustomerValues &values, QString *error,
              const FreeCode &freeCode = {});

// Updates the current row of `list` and, when the company name changed, carries the new name
// into the contacts and activities that bore the old one, all in one transaction. On failure
// nothing is written and the row shows what is stored.
Result update(RecordSet &list, const CustomerValues &values, const QString &oldCompany,
              const QString &newCompany, QString *error);

} // namespace CustomerStore
