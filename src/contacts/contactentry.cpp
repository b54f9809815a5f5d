#include "contactentry.h"

#include "contacteditor.h"
#include "datamodule.h"
#include "detaillink.h"
#include "recordset.h"
#include "seams.h"

namespace {

// With the workspace closed the recipients may not have been read yet.
bool contactsOpen(TFrm_Data &data, QWidget *parent)
{
    if (data.contactLink()->ensureOpen())
        return true;
    Ui::error(parent, QStringLiteral("错误"), data.Qry_Contact->lastError());
    return false;
}

bool hasCustomer(TFrm_Data &data)
{
    return data.Qry_Cust->isOpen() && data.Qry_Cust->currentRow() >= 0;
}

bool hasContact(TFrm_Data &data)
{
    return data.Qry_Contact->isOpen() && data.Qry_Contact->currentRow() >= 0;
}

} // namespace

bool addContact(TFrm_Data &data, QWidget *parent)
{
    if (!hasCustomer(data) || !contactsOpen(data, parent))
        return false;
    TFrm_AddContact dlg(data, TFrm_AddContact::Mode::Add, parent);
    return dlg.exec() == QDialog::Accepted; // accepted: saved
}

bool editCurrentContact(TFrm_Data &data, QWidget *parent)
{
    if (!hasContact(data))
        return false;
    TFrm_AddContact dlg(data, TFrm_AddContact::Mode::Edit, parent);
    return dlg.exec() == QDialog::Accepted; // accepted: saved
}

bool deleteCurrentContact(TFrm_Data &data, QWidget *parent)
{
    if (!hasContact(data))
        return false;
    RecordSet *set = data.Qry_Contact;
    const CurrentOperator &op = data.op();
    const QString caption = QStringLiteral("提示");
    if (op.permit() != 0 && set->value(QStringLiteral("F_User")).toString() != op.name()) {
        Ui::info(parent, caption, QStringLiteral("不是你的联系人，你没有权限删除！"));
        return false;
    }
    if (!Ui::ask(parent, caption, QStringLiteral("你确定要删除该联系人吗！")))
        return false;
    if (set->removeCurrent())
        return true;
    Ui::error(parent, QStringLiteral("错误"), QStringLiteral("删除失败：") + set->lastError());
    return false;
}
