/*
 * Writes an editor's values onto a record set's current row. postRow may append first, then sets
 * the values and posts; on any failure it cancels the set.
 */
#include "rowvalues.h"

#include "recordset.h"

bool setRowValues(RecordSet &set, const RowValues &values, QString *error)
{
    for (const auto &[column, value] : values) {
        if (!set.setValue(column, value)) {
            *error = QStringLiteral("数据表没有列 %1").arg(column);
            return false;
        }
    }
    return true;
}

bool postRow(RecordSet &set, bool append, const RowValues &values, QString *error)
{
    error->clear();
    if (append && set.append() < 0) {
        *error = set.lastError();
        return false;
    }
    if (setRowValues(set, values, error) && set.post())
        return true;
    // An unknown column has already filled *error; otherwise the reason is the set's own.
    if (error->isEmpty())
        *error = set.lastError();
    set.cancel();
    return false;
}
