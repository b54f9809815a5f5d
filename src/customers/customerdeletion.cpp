/*
 * Deletes customers from the shared customer list together with their dependent rows. DelCust
 * stops when no selected customer may be deleted, asks for confirmation, then reports. remove()
 * orders the rows and decides each one. deleteOne() deletes one customer's detail rows, logs them
 * where the change log records that table and drops the list row, all inside one transaction.
 */
#include "customerdeletion.h"

#include "model/changelog.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/seams.h"

#include <algorithm>

namespace {

// Any permit other than 1 may delete every customer; permit 1 may delete only rows whose F_User
// equals the operator's name.
bool mayDelete(const CurrentOperator &op, const QString &owner)
{
    // Ordinary operators keep to their own customers; the names must match exactly.
    return op.permit() != 1 || owner == op.name();
}

bool deleteOne(TFrm_Data &data, int row)
{
    Database &db = data.db();
    RecordSet *list = data.Qry_Cust;
    const QString code = list->value(row, QStringLiteral("CustCode")).toString();
    Transaction tx(db);
    if (!tx.ok())
        return false;
    // What hangs from the customer goes with it; its history keeps every deleted field.
    struct Detail
    {
        const char *table;
        const char *key;
        const char *where;
    };
    // Sale details are found through their bills, so T_SaleDetail must be deleted before T_sale,
    // whose rows its subquery reads.
    const Detail details[] = {
        {"Contact", "ContactId", "CustCode = ?"},
        {"T_Schedule", "ScheduleID", "CustCode = ?"},
        {"T_SaleDetail", "SaleDetailID",
         "BillCode IN (SELECT BillCode FROM T_sale WHERE CustCode = ?)"},
        {"T_sale", "BillCode", "CustCode = ?"},
        {"T_bj", "ID", "CustCode = ?"},
    };
    ChangeLog log(db);
    for (const Detail &d : details) {
        const QString table = QString::fromLatin1(d.table);
        const QString where = QString::fromLatin1(d.where);
        QString why;
        // Tables the change log does not record are deleted without a history entry; any failed
        // log or delete returns before commit.
        if (ChangeLog::records(db, table) &&
            !log.deleting(table, QString::fromLatin1(d.key), where, {code}, &why))
            return false;
        if (!db.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), {code}))
            return false;
    }
    QString why;
    if (!log.write(&why))
        return false;
    // The list row goes only after the history is written and the commit comes last, so a failure
    // at any step leaves the transaction uncommitted.
    if (!list->remove(row))
        return false;
    return tx.commit();
}

} // namespace

namespace CustomerDeletion {

Outcome remove(TFrm_Data &data, QList<int> rows)
{
    Outcome out;
    RecordSet *list = data.Qry_Cust;
    // From the bottom up, so the rows still to do keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // unique drops only adjacent duplicates, which the sort has made adjacent: {3, 1, 3} becomes
    // {3, 1}.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : std::as_const(rows)) {
        if (row < 0 || row >= list->rowCount())
            continue;
        const QString company = list->value(row, QStringLiteral("Company")).toString();
        const QString owner = list->value(row, QStringLiteral("F_User")).toString();
        // Rows are processed bottom up, so prepending puts the names back in top-down list order.
        if (!mayDelete(data.op(), owner))
            out.refused.prepend(company);
        else if (deleteOne(data, row))
            ++out.deleted;
        else
            out.failed.prepend(company);
    }
    return out;
}

void DelCust(TFrm_Data &data, QWidget *parent, const QList<int> &selectedRows)
{
    RecordSet *list = data.Qry_Cust;
    if (!list->isOpen() || list->isEmpty() || list->currentRow() < 0)
        return;
    QList<int> rows = selectedRows;
    if (rows.isEmpty())
        rows << list->currentRow();
    // The question is skipped only when none of the selection may be deleted; a mixed selection
    // goes ahead and reports its refusals afterwards.
    const bool anyOwn = std::any_of(rows.cbegin(), rows.cend(), [&](int row) {
        return mayDelete(data.op(), list->value(row, QStringLiteral("F_User")).toString());
    });
    const QString warn = QStringLiteral("警告");
    if (!anyOwn) {
        Prompt::info(parent, warn, QStringLiteral("不是你的客户，你没有权限删除！"));
        return;
    }
    if (!Prompt::askDangerous(parent, warn,
                              QStringLiteral("确定要删除客户记录吗,客户的相关记录也就被删除！")))
        return;
    const Outcome out = remove(data, rows);
    // One warning box is shown per failed customer, without its name.
    for (int i = 0; i < out.failed.size(); ++i)
        Seams::current().message(parent, QStringLiteral("失败"), QStringLiteral("删除记录失败!"),
                                 Seams::Icon::Warning, Seams::Ok);
    if (!out.refused.isEmpty())
        Prompt::info(parent, warn,
                     QStringLiteral("以下客户不是你的客户，你没有权限删除，未删除：\n") +
                         out.refused.join(u'\n'));
}

} // namespace CustomerDeletion
