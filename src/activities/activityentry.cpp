/*
 * Builds the three activity commands that activityCommands binds to their command names. Each
 * handler returns true only when something was saved or deleted. Adding and editing run the editor
 * dialog modally and judge success by its savedCount.
 */
#include "activityentry.h"

#include "activityeditor.h"
#include "activityrules.h"
#include "activitystore.h"
#include "model/commandnames.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "widgets/editorentry.h"
#include "widgets/seams.h"

using EditorEntry::hasCurrentRow;

namespace {

bool addActivity(TFrm_Data &data, QWidget *parent)
{
    // Without a current customer there is nothing to add to.
    if (!hasCurrentRow(*data.Qry_Cust))
        return false;
    // The list may not have followed the customer yet (workspace closed).
    if (!EditorEntry::detailsOpen(*data.scheduleLink(), *data.Qry_Schedule, parent))
        return false;
    TFrm_AddSchedule dlg(data, TFrm_AddSchedule::Mode::Add, nullptr, parent);
    dlg.exec();
    // True if at least one activity was saved during the session of successive adds.
    return dlg.savedCount() > 0;
}

bool editCurrentActivity(TFrm_Data &data, QWidget *parent)
{
    if (!hasCurrentRow(*data.Qry_Schedule))
        return false;
    TFrm_AddSchedule dlg(data, TFrm_AddSchedule::Mode::Edit, data.Qry_Schedule, parent);
    dlg.exec();
    return dlg.savedCount() > 0;
}

bool DelSchedule(TFrm_Data &data, QWidget *parent)
{
    RecordSet *set = data.Qry_Schedule;
    if (!hasCurrentRow(*set))
        return false;
    const int row = set->currentRow();
    // Ownership is checked before the confirmation, so a non-owner is never asked to confirm.
    if (!ActivityRules::mayChange(data.op(), ActivityStore::owner(*set, row))) {
        Prompt::info(parent, QStringLiteral("提示"), ActivityRules::kNotYours);
        return false;
    }
    if (!Prompt::askDangerous(parent, QStringLiteral("提示"), ActivityRules::kConfirmDelete))
        return false;
    QString error;
    if (ActivityStore::remove(*set, row, &error))
        return true;
    // The delete failed, so the store's error is shown.
    Prompt::error(parent, QStringLiteral("失败"), QStringLiteral("删除联系活动失败：\n") + error);
    return false;
}

} // namespace

EditorEntry::Commands activityCommands()
{
    return {CommandName::AddSchedule, CommandName::EditSchedule,
            CommandName::DelSchedule, addActivity,
            editCurrentActivity,      DelSchedule};
}
