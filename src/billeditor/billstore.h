#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class RecordSet;

// Writing and deleting freight bills: the header row of T_sale with its cargo lines of
// T_SaleDetail, always together in one transaction.
namespace BillStore {

enum class Result { Saved, Duplicate, Failed };

// The T_sale columns the editor writes, in the order it writes them (gly, the operator, last).
const QStringList &headerColumns();

// True when a bill with this code exists (codes compare without regard to case, as the
// unique rule does).
bool exists(Database &db, const QString &code);

// Inserts the header (values in headerColumns() order) and the lines held in `lines`, each
// stamped with the code. Duplicate when the code is taken, also by another workstation in
// the meantime. On anything but Saved nothing is stored and the lines keep their changes.
Result insert(Database &db, const QVariantList &header, RecordSet &lines, QString *error);
// Rewrites the header of bill `code` and sends the lines' changes.
Result update(Database &db, const QString &code, const QVariantList &header, RecordSet &lines,
              QString *error);

// Brings the stored totals of bill `code` in line with its stored lines: ys is the sum of the
// line amounts to 2 decimals, hj adds the four fees; pieces and quantity as summed, volume,
// cubic feet and weight to 2 decimals.
bool recomputeTotals(Database &db, const QString &code);

// Deletes the bill and its lines together.
bool remove(Database &db, const QString &code);

} // namespace BillStore
