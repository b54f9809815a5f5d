/*
 * Holds one static table of commands and rights-governed menu items and hands each row to Commands
 * in table order. Names come from CommandName as Latin-1 strings, and captions are UTF-16
 * literals. Several rows share a rights position, so one right governs them together.
 */
#include "commandtable.h"

#include "model/commandnames.h"
#include "widgets/commands.h"

namespace {
// One table row: the object name, the caption with & marking the mnemonic, a shortcut as text such
// as Ctrl+A, and the rights position.
struct Entry
{
    const char *name;
    // char16_t lets captions be u-prefixed literals read by QString::fromUtf16, independent of the
    // source and execution character sets.
    const char16_t *caption;
    const char *shortcut;
    int right;
};

// Examples of shared positions: Sys_User and M_ClearHistory both use 34, and N27 and N_MailSetup
// both use 36. Registration follows the order of this array.
const Entry kEntries[] = {
    // Commands.
    {CommandName::AddCust, u"新增&A", "Ctrl+A", 2},
    {CommandName::EditCust, u"编辑&E", "Ctrl+E", 3},
    {CommandName::DelCust, u"删除&D", "Ctrl+D", 4},
    {CommandName::SearchCust, u"高级查询", "", 5},
    {CommandName::Cust_Category, u"客户分类管理", "", 7},
    {CommandName::Addbj, u"新增&A", "", 9},
    {CommandName::editbj, u"编辑&E", "", 10},
    {CommandName::Delbj, u"删除&D", "", 11},
    {CommandName::AddContact, u"新增&A", "", 13},
    {CommandName::EditContact, u"编辑&E", "", 14},
    {CommandName::DelContact, u"删除&D", "", 15},
    {CommandName::AddSchedule, u"新增&A", "", 17},
    {CommandName::EditSchedule, u"编辑&E", "", 18},
    {CommandName::DelSchedule, u"删除&D", "", 19},
    {CommandName::AddBill, u"新增&A", "", 21},
    {CommandName::EditBill, u"编辑&E", "", 22},
    {CommandName::DelBill, u"删除&D", "", 23},
    {CommandName::m_bj, u"报价信息统计列表", "", 27},
    {CommandName::M_jy, u"交易信息统计列表", "", 28},
    {CommandName::M_Backup, u"数据库备份", "", 39},
    {CommandName::M_Goods, u"国家管理", "", 42},
    {CommandName::M_yh, u"银行管理", "", 43},
    {CommandName::M_yg, u"员工管理", "", 44},
    {CommandName::AddGoods, u"新增&A", "", 0},
    {CommandName::EditGoods, u"编辑&E", "", 0},
    {CommandName::DelGoods, u"删除&D", "", 0},
    {CommandName::Goods_Category, u"商品分类管理", "", 0},
    {CommandName::Addyg, u"新增&A", "", 0},
    {CommandName::edityg, u"编辑&E", "", 0},
    {CommandName::Delyg, u"删除&D", "", 0},
    {CommandName::Addyh, u"新增&A", "", 0},
    {CommandName::edityh, u"编辑&E", "", 0},
    {CommandName::Delyh, u"删除&D", "", 0},
    {CommandName::M_UserList, u"操作员管理", "", 0},
    {CommandName::M_Company, u"用户单位信息", "", 0},
    {CommandName::M_Other, u"其它管理", "", 0},
    {CommandName::ExportEmail, u"导出客户电子信箱", "", 0},
    // Menu items of the main menu that are not commands.
    {CommandName::Sys_User, u"操作员管理", "", 34},
    {CommandName::N31, u"修改我的登录密码", "", 0},
    {CommandName::Sys_Relogin, u"重新登录", "", 0},
    {CommandName::N28, u"自定义选项", "", 35},
    {CommandName::N27, u"选项设置", "", 36},
    {CommandName::N_MailSetup, u"邮件设置", "", 36},
    {CommandName::N25, u"数据初始化", "", 37},
    {CommandName::M_ClearHistory, u"清除修改记录", "", 34},
    {CommandName::sys_Import, u"导入数据", "", 38},
    {CommandName::sss1, u"从Excel导入客户数据", "", 0},
    {CommandName::Excel2, u"从Excel导入商品数据", "", 0},
    {CommandName::M_designreport, u"报表设置", "", 40},
    {CommandName::N11, u"客户基础资料打印设置", "", 0},
    {CommandName::N26, u"信封套打格式设置", "", 0},
    {CommandName::N53, u"货物标签打印设置", "", 0},
    {CommandName::MenuItem1, u"报价单", "", 0},
    {CommandName::N55, u"请款单", "", 0},
    {CommandName::N6, u"对账单", "", 0},
    {CommandName::N2, u"退出程序", "Ctrl+Q", 0},
    {CommandName::MenuItem2, u"客户资料", "", 0},
    // These three run the customer commands' handlers directly; the keys belong to the
    // commands, so the items only show them.
    {CommandName::MenuItem3, u"新增\tCtrl+A", "", 0},
    {CommandName::N22, u"编辑\tCtrl+E", "", 0},
    {CommandName::N36, u"删除\tCtrl+D", "", 0},
    {CommandName::N38, u"国家管理", "", 0},
    {CommandName::Sys_Other, u"其它管理", "", 0},
    {CommandName::Sys_Company, u"公司信息", "", 0},
    {CommandName::N_Awoke, u"联系活动提醒", "F5", 0},
    {CommandName::N21, u"客户基础资料打印", "", 30},
    {CommandName::N47, u"客户信封打印", "", 0},
    {CommandName::N33, u"收件单位统计分析", "", 25},
    {CommandName::N43, u"联系活动统计分析", "", 26},
    {CommandName::TB_Nav, u" 客户管理 ", "", 0},
    {CommandName::ToolButton5, u"公司主页", "", 0},
};
} // namespace

void registerCommands(Commands &commands)
{
    // Latin-1 is enough for the names and shortcuts, which are plain ASCII here; captions go
    // through UTF-16.
    for (const Entry &e : kEntries)
        commands.add(QString::fromLatin1(e.name), QString::fromUtf16(e.caption),
                     QString::fromLatin1(e.shortcut), e.right);
}
