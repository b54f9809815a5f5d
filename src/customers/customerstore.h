#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class Database;
class RecordSet;

// Column values of one customer as the editor writes them.
using CustomerValues = QList<QPair<QString, QVariant>>;

// Writes customers through the customer list, so that its grid shows the change at once.
namespace CustomerStore {

enum class Result { Saved, DuplicateCode, Failed };

// Appends a row to `list` and posts it. On failure the appended row is dropped again; a code
// that another workstation took meanwhile comes back as DuplicateCode.
Result insert(RecordSet &list, const CustomerValues &values, QString *error);

// Updates the current row of `list` and, when the company name changed, carries the new name
// into the contacts and activities that bore the old one, all in one transaction. On failure
// nothing is written and the row shows what is stored.
Result update(RecordSet &list, const CustomerValues &values, const QString &oldCompany,
              const QString &newCompany, QString *error);

} // namespace CustomerStore
