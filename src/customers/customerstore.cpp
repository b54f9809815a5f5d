/*
 * Saves customers through a RecordSet so its grid shows the result. insert appends a row, sets the
 * values and posts it, retrying under codes from freeCode while the failed code proves taken.
 * update runs updateInTransaction: an existence check, carrying a renamed company into Contact and
 * T_Schedule, then the post and the commit. On failure, restoreCurrent brings the row back. setAll
 * is shared by both and stops at the first column the list lacks.
 */
#include "customerstore.h"

#include "model/database.h"
#include "model/recordset.h"
#include "model/writeconflict.h"

namespace CustomerStore {

namespace {
const QString kKey = QStringLiteral("CustID");

bool setAll(RecordSet &list, const CustomerValues &values, QString *error)
{
    for (const auto &[column, value] : values) {
        if (!list.setValue(column, value)) {
            *error = QStringLiteral("客户表没有列 %1").arg(column);
            return false;
        }
    }
    return true;
}

// Brings the current row back to what the database holds.
void restoreCurrent(RecordSet &list, const QVariant &key, bool posted)
{
    // The row still holds unposted edits, so dropping them is all that is needed.
    if (list.rowStatus(list.currentRow()) != RecordSet::RowStatus::Unchanged) {
        list.cancel();
        return;
    }
    // Unchanged and never posted means nothing was written to the row.
    if (!posted)
        return;
    // Posted but rolled back: read the list again and find the row.
    if (list.reopen()) {
        // The key finds the row again after the reopen, because row positions can change.
        const int row = list.locate(kKey, key);
        if (row >= 0)
            list.setCurrentRow(row);
    }
}

bool updateInTransaction(RecordSet &list, const CustomerValues &values, const QString &oldCompany,
                         const QString &newCompany, QString *error, bool *posted)
{
    Database &db = list.database();
    // All the steps up to commit run inside tx, and each early return leaves it uncommitted.
    Transaction tx(db);
    if (!tx.ok()) {
        *error = db.lastError();
        return false;
    }
    const QVariant key = list.value(kKey);
    // Another workstation may have deleted the customer; an UPDATE would then touch nothing.
    const QVariant still =
        db.value(QStringLiteral("SELECT COUNT(*) FROM Custom WHERE CustID = ?"), {key});
    // An invalid count is a query failure and reports the database error. A zero count means the
    // row is gone and reports the deleted text.
    if (!still.isValid() || still.toInt() == 0) {
        *error = still.isValid() ? WriteConflict::kDeletedText : db.lastError();
        return false;
    }
    // The renames come before the post, so they and the row change commit or fail together.
    if (newCompany != oldCompany) {
        for (const char *table : {"Contact", "T_Schedule"}) {
            const QString sql = QStringLiteral("UPDATE %1 SET Company = ? WHERE Company = ?")
                                    .arg(QLatin1String(table));
            if (!db.exec(sql, {newCompany, oldCompany})) {
                *error = db.lastError();
                return false;
            }
        }
    }
    if (!setAll(list, values, error))
        return false;
    if (!list.post()) {
        *error = list.lastError();
        return false;
    }
    *posted = true;
    // posted is already true here, so a failed commit makes restoreCurrent reopen the list instead
    // of trusting the row it shows.
    if (!tx.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}
} // namespace

Result insert(RecordSet &list, const CustomerValues &values, QString *error,
              const FreeCode &freeCode)
{
    Database &db = list.database();
    error->clear();
    if (!list.isOpen()) {
        // Opened on nothing, so that the new rows are all it shows.
        if (!list.open(QStringLiteral("SELECT * FROM Custom WHERE 1 = 0"))) {
            *error = list.lastError();
            return Result::Failed;
        }
    }
    if (list.append() < 0) {
        *error = list.lastError();
        return Result::Failed;
    }
    // If a column is unknown, the appended row is cancelled, leaving the list as it was.
    if (!setAll(list, values, error)) {
        list.cancel();
        return Result::Failed;
    }
    // Each try is one INSERT; the unique index decides between workstations.
    constexpr int kTries = 50;
    // At most 50 posts. If every code offered is taken, the row is dropped and Failed is returned
    // with the last post error.
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (list.post())
            return Result::Saved;
        *error = list.lastError();
        const QString code = list.value(QStringLiteral("CustCode")).toString();
        // After a failed post, the code is counted. Zero, or a failed count, means the post failed
        // for another reason, so the loop breaks out with Failed.
        const QVariant taken = db.value(QStringLiteral("SELECT COUNT(*) FROM Custom WHERE %1")
                                            .arg(db.equalsNoCase(QStringLiteral("CustCode"))),
                                        {code});
        if (!taken.isValid() || taken.toInt() == 0)
            break;
        const QString next = freeCode ? freeCode(code) : QString();
        // No freeCode, an empty answer, or the same code back (ignoring case) ends in
        // DuplicateCode rather than posting the same code again.
        if (next.isEmpty() || next.compare(code, Qt::CaseInsensitive) == 0) {
            list.cancel();
            return Result::DuplicateCode;
        }
        list.setValue(QStringLiteral("CustCode"), next);
    }
    list.cancel();
    return Result::Failed;
}

Result update(RecordSet &list, const CustomerValues &values, const QString &oldCompany,
              const QString &newCompany, QString *error)
{
    if (list.currentRow() < 0) {
        *error = QStringLiteral("没有当前客户");
        return Result::Failed;
    }
    error->clear();
    // The key is read before the attempt, because restoreCurrent needs it after a reopen.
    const QVariant key = list.value(kKey);
    bool posted = false;
    if (updateInTransaction(list, values, oldCompany, newCompany, error, &posted))
        return Result::Saved;
    restoreCurrent(list, key, posted);
    return Result::Failed;
}

} // namespace CustomerStore
