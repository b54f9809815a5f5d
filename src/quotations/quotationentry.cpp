#include "quotationentry.h"

#include "datamodule.h"
#include "detaillink.h"
#include "quotationeditor.h"
#include "recordset.h"
#include "seams.h"

namespace {

bool hasQuotation(TFrm_Data &data)
{
    return data.Qry_Daily->isOpen() && data.Qry_Daily->currentRow() >= 0;
}

} // namespace

bool addQuotation(TFrm_Data &data, QWidget *parent)
{
    if (!data.Qry_Cust->isOpen() || data.Qry_Cust->currentRow() < 0)
        return false;
    if (!data.dailyLink()->ensureOpen()) {
        Ui::error(parent, QStringLiteral("错误"), data.Qry_Daily->lastError());
        return false;
    }
    TFrm_Addbj dlg(data, TFrm_Addbj::Mode::Add, {}, parent);
    return dlg.exec() == QDialog::Accepted; // accepted: saved
}

bool editCurrentQuotation(TFrm_Data &data, QWidget *parent)
{
    if (!hasQuotation(data))
        return false;
    TFrm_Addbj dlg(data, TFrm_Addbj::Mode::Edit, {}, parent);
    return dlg.exec() == QDialog::Accepted; // accepted: saved
}

bool viewQuotation(TFrm_Data &data, const QString &code, QWidget *parent)
{
    if (!hasQuotation(data))
        return false;
    TFrm_Addbj dlg(data, TFrm_Addbj::Mode::Edit, code, parent);
    dlg.exec();
    return true;
}

bool deleteCurrentQuotation(TFrm_Data &data, QWidget *parent)
{
    // An empty list has nothing to delete (the old screen failed with a data-layer error).
    if (!hasQuotation(data))
        return false;
    if (!Ui::ask(parent, QStringLiteral("提示"), QStringLiteral("您确定要删除这条报价记录吗？")))
        return false;
    if (data.Qry_Daily->removeCurrent())
        return true;
    Ui::error(parent, QStringLiteral("错误"),
              QStringLiteral("删除失败：") + data.Qry_Daily->lastError());
    return false;
}
