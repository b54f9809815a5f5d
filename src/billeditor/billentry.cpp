#include "billentry.h"

#include "billeditor.h"
#include "billstore.h"
#include "datamodule.h"
#include "detaillink.h"
#include "recordset.h"
#include "seams.h"

namespace {

bool hasBill(TFrm_Data &data)
{
    return data.Qry_BILL->isOpen() && data.Qry_BILL->currentRow() >= 0;
}

} // namespace

bool addBill(TFrm_Data &data, QWidget *parent)
{
    if (!data.Qry_Cust->isOpen() || data.Qry_Cust->currentRow() < 0)
        return false;
    if (!data.billLink()->ensureOpen()) {
        Ui::error(parent, QStringLiteral("错误"), data.Qry_BILL->lastError());
        return false;
    }
    TFrm_AddBill dlg(data, TFrm_AddBill::Mode::Add, {}, parent);
    return dlg.exec() == QDialog::Accepted; // accepted: saved
}

bool editCurrentBill(TFrm_Data &data, QWidget *parent)
{
    if (!hasBill(data))
        return false;
    TFrm_AddBill dlg(data, TFrm_AddBill::Mode::Edit, {}, parent);
    return dlg.exec() == QDialog::Accepted; // accepted: saved
}

bool viewBill(TFrm_Data &data, const QString &code, QWidget *parent)
{
    if (!hasBill(data))
        return false;
    TFrm_AddBill dlg(data, TFrm_AddBill::Mode::Edit, code, parent);
    dlg.exec();
    return true;
}

bool deleteCurrentBill(TFrm_Data &data, QWidget *parent)
{
    // An empty list has nothing to delete (the old screen asked and then failed).
    if (!hasBill(data))
        return false;
    const int answer = Seams::current().message(parent, QStringLiteral("警告 "),
                                                QStringLiteral("你确定要删除这条单据吗？"),
                                                Seams::Icon::Information, Seams::Yes | Seams::No);
    if (answer != Seams::Yes)
        return false;
    const QString code = data.Qry_BILL->value(QStringLiteral("BillCode")).toString();
    if (!BillStore::remove(data.db(), code)) {
        Seams::current().message(parent, QStringLiteral("警告 "), QStringLiteral("删除记录失败!"),
                                 Seams::Icon::Question, Seams::Yes | Seams::No);
        return false;
    }
    data.billLink()->refresh();
    return true;
}
