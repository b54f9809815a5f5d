#include "activityentry.h"

#include "activityeditor.h"
#include "activityrules.h"
#include "activitystore.h"
#include "datamodule.h"
#include "detaillink.h"
#include "recordset.h"
#include "seams.h"

namespace {

bool hasCurrentRow(const RecordSet *set)
{
    return set->isOpen() && !set->isEmpty() && set->currentRow() >= 0;
}

} // namespace

bool addActivity(TFrm_Data &data, QWidget *parent)
{
    if (!hasCurrentRow(data.Qry_Cust))
        return false;
    // The list may not have followed the customer yet (workspace closed).
    if (!data.Qry_Schedule->isOpen())
        data.scheduleLink()->refresh();
    TFrm_AddSchedule dlg(data, TFrm_AddSchedule::Mode::Add, nullptr, parent);
    dlg.exec();
    return dlg.savedCount() > 0;
}

bool editCurrentActivity(TFrm_Data &data, QWidget *parent)
{
    if (!hasCurrentRow(data.Qry_Schedule))
        return false;
    TFrm_AddSchedule dlg(data, TFrm_AddSchedule::Mode::Edit, data.Qry_Schedule, parent);
    dlg.exec();
    return dlg.savedCount() > 0;
}

bool DelSchedule(TFrm_Data &data, QWidget *parent)
{
    RecordSet *set = data.Qry_Schedule;
    if (!hasCurrentRow(set))
        return false;
    const int row = set->currentRow();
    if (!ActivityRules::mayChange(data.op(), ActivityStore::owner(*set, row))) {
        Ui::info(parent, QStringLiteral("提示"), ActivityRules::kNotYours);
        return false;
    }
    if (!Ui::ask(parent, QStringLiteral("提示"), ActivityRules::kConfirmDelete))
        return false;
    QString error;
    if (ActivityStore::remove(*set, row, &error))
        return true;
    Ui::error(parent, QStringLiteral("失败"), QStringLiteral("删除联系活动失败：\n") + error);
    return false;
}
