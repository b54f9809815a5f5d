/*
 * Connects the add, edit and delete bill commands to the bill editor window and the bill store,
 * and exposes viewBill, which editing also goes through. Adding needs a current customer row and
 * the bill details opened before the window opens. Deleting asks for confirmation, removes the
 * bill by its code, and then refreshes the bill list whether or not the removal succeeded.
 */
#include "billentry.h"

#include "billeditor.h"
#include "billstore.h"
#include "model/commandnames.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "model/writeconflict.h"
#include "widgets/editorentry.h"
#include "widgets/seams.h"

using EditorEntry::hasCurrentRow;

namespace {

bool addBill(TFrm_Data &data, QWidget *parent)
{
    // The && chain stops at the first false step, so a missing customer row or a failed detail
    // open keeps the window from opening.
    return hasCurrentRow(*data.Qry_Cust) &&
           EditorEntry::detailsOpen(*data.billLink(), *data.Qry_BILL, parent) &&
           EditorEntry::open<TFrm_AddBill>(*data.Qry_Cust, data, TFrm_AddBill::Mode::Add, QString(),
                                           parent);
}

bool editCurrentBill(TFrm_Data &data, QWidget *parent)
{
    return viewBill(data, QString(), parent);
}

bool deleteCurrentBill(TFrm_Data &data, QWidget *parent)
{
    // An empty list has nothing to delete (the old screen asked and then failed).
    if (!hasCurrentRow(*data.Qry_BILL))
        return false;
    const int answer = Seams::current().message(
        parent, QStringLiteral("警告 "), QStringLiteral("你确定要删除这条单据吗？"),
        Seams::Icon::Information, Seams::Yes | Seams::No | Seams::SafeDefault);
    if (answer != Seams::Yes)
        return false;
    const QString code = data.Qry_BILL->value(QStringLiteral("BillCode")).toString();
    QString why;
    if (!BillStore::remove(data.db(), code, &why)) {
        // Gone already: another workstation deleted it, which the operator is told.
        QString text = QStringLiteral("删除记录失败!");
        if (why == WriteConflict::kDeletedText)
            text += u'\n' + why;
        Seams::current().message(parent, QStringLiteral("警告 "), text, Seams::Icon::Question,
                                 Seams::Yes | Seams::No);
        // Refreshing after a failure too lets the list drop a bill that another workstation
        // already deleted.
        data.billLink()->refresh();
        return false;
    }
    data.billLink()->refresh();
    return true;
}

} // namespace

bool viewBill(TFrm_Data &data, const QString &code, QWidget *parent)
{
    return EditorEntry::open<TFrm_AddBill>(*data.Qry_BILL, data, TFrm_AddBill::Mode::Edit, code,
                                           parent);
}

EditorEntry::Commands billCommands()
{
    return {CommandName::AddBill, CommandName::EditBill, CommandName::DelBill, addBill,
            editCurrentBill,      deleteCurrentBill};
}
