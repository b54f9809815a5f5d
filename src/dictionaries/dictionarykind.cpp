/*
 * Describes the three dictionaries the screens share: countries, employees and banks. Each
 * description is filled in by its own factory function, covering the table, widget object names,
 * fields, command names and flags. get() builds all three once, into a static array indexed by Id,
 * so the array order must match the enum values. columns() lists the field columns in order, and
 * set() maps a kind to one of TFrm_Data's shared record sets.
 */
#include "dictionarykind.h"

#include "model/commandnames.h"
#include "model/datamodule.h"

using namespace Qt::StringLiterals;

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
    // Each field lists its column first, then the editor's label and box name, then two more
    // strings that banks leave empty.
    k.fields = {
        {u"jm"_s, u"简    码"_s, u"Edit_GoodsCode"_s, u"简   码"_s, u"Edit_Code"_s},
        {u"Name"_s, u"英文名"_s, u"Edit_GoodsName"_s, u"英文名"_s, u"Edit_Name"_s},
        {u"zw"_s, u"中文名"_s, u"Edit_GoodsUnit"_s, u"中文名"_s, u"Edit_Unit"_s},
    };
    k.addCommand = QLatin1String(CommandName::AddGoods);
    k.editCommand = QLatin1String(CommandName::EditGoods);
    k.deleteCommand = QLatin1String(CommandName::DelGoods);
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
        {u"goodscode"_s, u"员工姓名"_s, u"Edit_GoodsCode"_s, u"员工姓名"_s, u"Edit_Code"_s},
        {u"goodsName"_s, u"电     话"_s, u"Edit_GoodsName"_s, u"电  话"_s, u"Edit_Name"_s},
        {u"GoodsUnit"_s, u"传    真"_s, u"Edit_GoodsUnit"_s, u"传 真"_s, u"Edit_Unit"_s},
        {u"Units"_s, u"电子邮件"_s, u"Edit_yj"_s, u"电子邮件"_s, u"Edit_yj"_s},
    };
    k.addCommand = QLatin1String(CommandName::Addyg);
    k.editCommand = QLatin1String(CommandName::edityg);
    k.deleteCommand = QLatin1String(CommandName::Delyg);
    // Only employees set sortable; countries keep all three flags at their defaults.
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
    // Banks have no searchName and leave each field's last two strings empty.
    k.fields = {
        {u"jm"_s, u"开户银行"_s, u"Edit_GoodsCode"_s, {}, {}},
        {u"Name"_s, u"银行账号"_s, u"Edit_GoodsName"_s, {}, {}},
        {u"zw"_s, u"开户人"_s, u"Edit_GoodsUnit"_s, {}, {}},
        {u"bz"_s, u"开户币种"_s, u"Edit_kaihu"_s, {}, {}},
    };
    k.addCommand = QLatin1String(CommandName::Addyh);
    k.editCommand = QLatin1String(CommandName::edityh);
    k.deleteCommand = QLatin1String(CommandName::Delyh);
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
    // Reached only for an id outside the enum.
    return nullptr;
}

const DictionaryKind &DictionaryKind::get(Id id)
{
    // Built on the first call only, as a function-local static; the id is used as an index with no
    // range check.
    static const DictionaryKind kinds[] = {countries(), employees(), banks()};
    return kinds[id];
}
