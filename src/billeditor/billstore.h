#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class RecordSet;
struct WriteConflict;

// Writing and deleting freight bills: the header row of T_sale with its cargo lines of
// T_SaleDetail, always together in one transaction.
namespace BillStore {

// Conflict: another workstation deleted or changed the bill or one of its lines since it was
// read (*conflict says which, who and when); nothing is stored.
enum class Result { Saved, Duplicate, Failed, Conflict };

// The T_sale columns the editor writes, in the order it writes them (gly, the operator, last).
const QStringList &headerColumns();

// True when a bill with this code exists (codes compare without regard to case, as the
// unique rule does).
bool exists(Database &db, const QString &code);

// Inserts the header (values in headerColumns() order) and the lines held in `lines`, each
// stamped with the code. Duplicate when the code is taken, also by another workstation in
// the meantime. On anything but Saved nothing is stored and the lines keep their changes.
// `entryKey` is the adding editor's own mark, stored with the bill: when a bill with it exists
// already, an earlier save of this same bill was stored though its answer was lost, and the
// result is Saved without storing anything again.
Result insert(Database &db, const QVariantList &header, RecordSet &lines, QString *error,
              const QString &entryKey = {});
// True when a bill carries this entry key.
bool entryStored(Database &db, const QString &entryKey);
// Rewrites the header of bill `code`, read at `version` (its RowVersion), and sends the lines'
// changes. Conflict when the bill or a line is gone or was changed since.
Result update(Database &db, const QString &code, const QVariant &version,
              const QVariantList &header, RecordSet &lines, QString *error,
              WriteConflict *conflict = nullptr);

// Brings the stored totals of bill `code` in line with its stored lines: ys is the sum of the
// line amounts to 2 decimals, hj adds the four fees; pieces and quantity as summed, volume,
// cubic feet and weight to 2 decimals.
bool recomputeTotals(Database &db, const QString &code);

// Deletes the bill and its lines together; false with *error when the bill is gone already.
bool remove(Database &db, const QString &code, QString *error = nullptr);

} // namespace BillStore
