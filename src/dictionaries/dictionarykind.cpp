#include "dictionarykind.h"

#include "model/datamodule.h"

namespace {

DictionaryKind countries()
{
    DictionaryKind k;
    k.id = DictionaryKind::Countries;
    k.table = QStringLiteral("Dict_Country");
    k.noun = QStringLiteral("国家");
    k.listName = QStringLiteral("TFrm_Goods");
    k.editorName = QStringLiteral("TFrm_AddGoods");
    k.searchName = QStringLiteral("TFrm_S_Goods");
    k.gridKey = QStringLiteral("Goods");
    k.fields = {
        {"jm", "简    码", "Edit_GoodsCode", "简   码", "Edit_Code"},
        {"Name", "英文名", "Edit_GoodsName", "英文名", "Edit_Name"},
        {"zw", "中文名", "Edit_GoodsUnit", "中文名", "Edit_Unit"},
    };
    k.addCommand = QStringLiteral("AddGoods");
    k.editCommand = QStringLiteral("EditGoods");
    k.deleteCommand = QStringLiteral("DelGoods");
    return k;
}

DictionaryKind employees()
{
    DictionaryKind k;
    k.id = DictionaryKind::Employees;
    k.table = QStringLiteral("t_yg");
    k.noun = QStringLiteral("员工");
    k.listName = QStringLiteral("TFrm_yg");
    k.editorName = QStringLiteral("TFrm_Addyg");
    k.searchName = QStringLiteral("TFrm_S_yg");
    k.gridKey = QStringLiteral("SelectGoods");
    k.fields = {
        {"goodscode", "员工姓名", "Edit_GoodsCode", "员工姓名", "Edit_Code"},
        {"goodsName", "电     话", "Edit_GoodsName", "电  话", "Edit_Name"},
        {"GoodsUnit", "传    真", "Edit_GoodsUnit", "传 真", "Edit_Unit"},
        {"Units", "电子邮件", "Edit_yj", "电子邮件", "Edit_yj"},
    };
    k.addCommand = QStringLiteral("Addyg");
    k.editCommand = QStringLiteral("edityg");
    k.deleteCommand = QStringLiteral("Delyg");
    k.sortable = true;
    k.rightsGated = true;
    k.pickable = true;
    k.pickCaption = QStringLiteral("选择");
    return k;
}

DictionaryKind banks()
{
    DictionaryKind k;
    k.id = DictionaryKind::Banks;
    k.table = QStringLiteral("Dict_yh");
    k.noun = QStringLiteral("银行");
    k.listName = QStringLiteral("TFrm_yh");
    k.editorName = QStringLiteral("TFrm_Addyh");
    k.gridKey = QStringLiteral("yh");
    k.fields = {
        {"jm", "开户银行", "Edit_GoodsCode", {}, {}},
        {"Name", "银行账号", "Edit_GoodsName", {}, {}},
        {"zw", "开户人", "Edit_GoodsUnit", {}, {}},
        {"bz", "开户币种", "Edit_kaihu", {}, {}},
    };
    k.addCommand = QStringLiteral("Addyh");
    k.editCommand = QStringLiteral("edityh");
    k.deleteCommand = QStringLiteral("Delyh");
    k.rightsGated = true;
    k.pickable = true;
    k.pickCaption = QStringLiteral("选择&S");
    return k;
}

} // namespace

QStringList DictionaryKind::columns() const
{
    QStringList out;
    for (const DictionaryField &f : fields)
        out << f.column;
    return out;
}

RecordSet *DictionaryKind::set(TFrm_Data &data) const
{
    switch (id) {
    case Countries:
        return data.Qry_Goods;
    case Employees:
        return data.Qry_yg;
    case Banks:
        return data.Qry_yh;
    }
    return nullptr;
}

const DictionaryKind &DictionaryKind::get(Id id)
{
    static const DictionaryKind kinds[] = {countries(), employees(), banks()};
    return kinds[id];
}
