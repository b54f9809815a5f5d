/*
 * Connects the three quotation commands to the TFrm_Addbj dialog and to row deletion on the data
 * module's Qry_Daily set. Adding needs a current customer and details that open. Editing shows the
 * current quotation, and viewQuotation finds one by code prefix. Deleting asks first and shows the
 * set's error when removal fails.
 */
#include "quotationentry.h"

#include "model/commandnames.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "quotationeditor.h"
#include "widgets/editorentry.h"
#include "widgets/seams.h"

using EditorEntry::hasCurrentRow;

namespace {

// Each step runs only if the one before succeeded, so without a current customer no details are
// opened and no dialog appears.
bool addQuotation(TFrm_Data &data, QWidget *parent)
{
    return hasCurrentRow(*data.Qry_Cust) &&
           EditorEntry::detailsOpen(*data.dailyLink(), *data.Qry_Daily, parent) &&
           EditorEntry::open<TFrm_Addbj>(*data.Qry_Cust, data, TFrm_Addbj::Mode::Add, QString(),
                                         parent);
}

// An empty code skips showView, so the current quotation opens with saving on.
bool editCurrentQuotation(TFrm_Data &data, QWidget *parent)
{
    return viewQuotation(data, QString(), parent);
}

bool deleteCurrentQuotation(TFrm_Data &data, QWidget *parent)
{
    // An empty list has nothing to delete (the old screen failed with a data-layer error).
    if (!hasCurrentRow(*data.Qry_Daily))
        return false;
    if (!Prompt::askDangerous(parent, QStringLiteral("提示"),
                              QStringLiteral("您确定要删除这条报价记录吗？")))
        return false;
    if (data.Qry_Daily->removeCurrent())
        return true;
    Prompt::error(parent, QStringLiteral("错误"),
                  QStringLiteral("删除失败：") + data.Qry_Daily->lastError());
    return false;
}

} // namespace

bool viewQuotation(TFrm_Data &data, const QString &code, QWidget *parent)
{
    return EditorEntry::open<TFrm_Addbj>(*data.Qry_Daily, data, TFrm_Addbj::Mode::Edit, code,
                                         parent);
}

EditorEntry::Commands quotationCommands()
{
    return {CommandName::Addbj, CommandName::editbj,  CommandName::Delbj,
            addQuotation,       editCurrentQuotation, deleteCurrentQuotation};
}
