#include "commandtable.h"

#include "widgets/commands.h"

namespace {
struct Entry
{
    const char *name;
    const char16_t *caption;
    const char *shortcut;
    int right;
};

const Entry kEntries[] = {
    // Commands.
    {"AddCust", u"新增&A", "Ctrl+A", 2},
    {"EditCust", u"编辑&E", "Ctrl+E", 3},
    {"DelCust", u"删除&D", "Ctrl+D", 4},
    {"SearchCust", u"高级查询", "", 5},
    {"Cust_Category", u"客户分类管理", "", 7},
    {"Addbj", u"新增&A", "", 9},
    {"editbj", u"编辑&E", "", 10},
    {"Delbj", u"删除&D", "", 11},
    {"AddContact", u"新增&A", "", 13},
    {"EditContact", u"编辑&E", "", 14},
    {"DelContact", u"删除&D", "", 15},
    {"AddSchedule", u"新增&A", "", 17},
    {"EditSchedule", u"编辑&E", "", 18},
    {"DelSchedule", u"删除&D", "", 19},
    {"AddBill", u"新增&A", "", 21},
    {"EditBill", u"编辑&E", "", 22},
    {"DelBill", u"删除&D", "", 23},
    {"m_bj", u"报价信息统计列表", "", 27},
    {"M_jy", u"交易信息统计列表", "", 28},
    {"M_Backup", u"数据库备份", "", 39},
    {"M_Goods", u"国家管理", "", 42},
    {"M_yh", u"银行管理", "", 43},
    {"M_yg", u"员工管理", "", 44},
    {"AddGoods", u"新增&A", "", 0},
    {"EditGoods", u"编辑&E", "", 0},
    {"DelGoods", u"删除&D", "", 0},
    {"Goods_Category", u"商品分类管理", "", 0},
    {"Addyg", u"新增&A", "", 0},
    {"edityg", u"编辑&E", "", 0},
    {"Delyg", u"删除&D", "", 0},
    {"Addyh", u"新增&A", "", 0},
    {"edityh", u"编辑&E", "", 0},
    {"Delyh", u"删除&D", "", 0},
    {"M_UserList", u"操作员管理", "", 0},
    {"M_Company", u"用户单位信息", "", 0},
    {"M_Other", u"其它管理", "", 0},
    {"ExportEmail", u"导出客户电子信箱", "", 0},
    // Menu items of the main menu that are not commands.
    {"Sys_User", u"操作员管理", "", 34},
    {"N31", u"修改我的登录密码", "", 0},
    {"Sys_Relogin", u"重新登录", "", 0},
    {"N28", u"自定义选项", "", 35},
    {"N27", u"选项设置", "", 36},
    {"N_MailSetup", u"邮件设置", "", 36},
    {"N25", u"数据初始化", "", 37},
    {"M_ClearHistory", u"清除修改记录", "", 34},
    {"sys_Import", u"导入数据", "", 38},
    {"sss1", u"从Excel导入客户数据", "", 0},
    {"Excel2", u"从Excel导入商品数据", "", 0},
    {"M_designreport", u"报表设置", "", 40},
    {"N11", u"客户基础资料打印设置", "", 0},
    {"N26", u"信封套打格式设置", "", 0},
    {"N53", u"货物标签打印设置", "", 0},
    {"MenuItem1", u"报价单", "", 0},
    {"N55", u"请款单", "", 0},
    {"N6", u"对账单", "", 0},
    {"N2", u"退出程序", "Ctrl+Q", 0},
    {"MenuItem2", u"客户资料", "", 0},
    // These three run the customer commands' handlers directly; the keys belong to the
    // commands, so the items only show them.
    {"MenuItem3", u"新增\tCtrl+A", "", 0},
    {"N22", u"编辑\tCtrl+E", "", 0},
    {"N36", u"删除\tCtrl+D", "", 0},
    {"N38", u"国家管理", "", 0},
    {"Sys_Other", u"其它管理", "", 0},
    {"Sys_Company", u"公司信息", "", 0},
    {"N_Awoke", u"联系活动提醒", "F5", 0},
    {"N21", u"客户基础资料打印", "", 30},
    {"N47", u"客户信封打印", "", 0},
    {"N33", u"收件单位统计分析", "", 25},
    {"N43", u"联系活动统计分析", "", 26},
    {"TB_Nav", u" 客户管理 ", "", 0},
    {"ToolButton5", u"公司主页", "", 0},
};
} // namespace

void registerCommands(Commands &commands)
{
    for (const Entry &e : kEntries)
        commands.add(QString::fromLatin1(e.name), QString::fromUtf16(e.caption),
                     QString::fromLatin1(e.shortcut), e.right);
}
