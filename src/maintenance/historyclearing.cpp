/*
 * Checks the operator's administrator right and the date, then leaves the deletion to
 * ChangeLog::clearBefore; question words the confirmation for that same date.
 */
#include "historyclearing.h"

#include "model/changelog.h"
#include "model/currentoperator.h"
#include "model/serverrights.h"

namespace HistoryClearing {

Result run(Database &db, const CurrentOperator &op, const QDate &before, int *removed,
           QString *error)
{
    *removed = 0;
    // *removed is already 0 here, so a refusal or a failure reports nothing removed.
    if (!op.right(ServerRights::kAdminRight))
        return Result::NotAdministrator;
    if (!before.isValid()) {
        *error = QStringLiteral("日期无效");
        return Result::Failed;
    }
    return ChangeLog::clearBefore(db, before, removed, error) ? Result::Cleared : Result::Failed;
}

QString question(const QDate &before)
{
    return QStringLiteral("将删除 %1 以前的全部修改记录，删除后不能恢复。确定要清除吗？")
        .arg(before.toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace HistoryClearing
