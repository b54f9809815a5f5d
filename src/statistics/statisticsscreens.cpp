/*
 * Builds the definitions of the four statistics screens: their criteria and where each sits, the
 * order the conditions are joined in, the sort, the charts and, where there is one, the scope or
 * the double-click action. moveToCustomer serves the double-click of the transaction and quotation
 * screens. It looks up the document's customer, brings the customer list round to that customer
 * (reloading every customer the operator may see if needed), and only then is the document shown.
 * The definitions are plain values, built fresh on each call.
 */
#include "statisticsscreens.h"

#include "billeditor/billentry.h"
#include "customers/customerlist.h"
#include "customers/workspace.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "quotations/quotationentry.h"
#include "widgets/seams.h"

namespace {
using K = CriterionDefinition::Kind;
using M = CriterionDefinition::Match;
using G = ChartDefinition::Group;
// The operator right checked by the consignees scope; an operator who has it sees every recipient.
constexpr int kSeeAllRecipients = 45;
} // namespace

namespace StatisticsScreens {

bool moveToCustomer(TFrm_Data &data, const QString &table, const QString &codeColumn,
                    const QString &code, QWidget *parent)
{
    // Table and column are written into the statement, and only the code is bound. A missing row
    // gives an empty CustCode.
    const QString custCode =
        data.db()
            .value(QStringLiteral("SELECT CustCode FROM %1 WHERE %2 = ?").arg(table, codeColumn),
                   {code})
            .toString();
    // The record has gone (another workstation) or cannot be read: the list stays as it is.
    if (custCode.isEmpty()) {
        Prompt::info(parent, QStringLiteral("提示"),
                     QStringLiteral("找不到记录 %1 的客户。").arg(code));
        return false;
    }
    RecordSet *list = data.Qry_Cust;
    // A closed list counts as "not found", which leads to the reload below.
    int row = list->isOpen() ? list->locate(QStringLiteral("CustCode"), custCode, true) : -1;
    if (row < 0) {
        // The list shows something else: every customer the operator may see, as the
        // workspace would load them.
        const CustomerFilter all =
            CustomerList::all().scopedTo(data.db(), data.op(), CustomerList::kSeeAllRight);
        // Through the open workspace (a child of the same frame), so its count and layout follow.
        TFrm_Custom *w = parent ? parent->window()->findChild<TFrm_Custom *>() : nullptr;
        if (w) {
            w->loadCustomers(all);
            // The whole list now: the quick search and the tree no longer narrow it.
            w->forgetQuickFilter();
        } else {
            CustomerList::load(data, all);
        }
        // A second look-up after the reload. The list may still be closed, or the customer may be
        // outside the operator's scope.
        row = list->isOpen() ? list->locate(QStringLiteral("CustCode"), custCode, true) : -1;
    }
    // A row that is found but cannot be made current gets the same message.
    if (row < 0 || !list->setCurrentRow(row)) {
        Prompt::info(parent, QStringLiteral("提示"),
                     QStringLiteral("该单据的客户 %1 不在你可以查看的客户中。").arg(custCode));
        return false;
    }
    return true;
}

StatisticsDefinition transactions()
{
    // The positional fields are the object name, caption, source view, key column for keyed reads,
    // grid key, and print title.
    StatisticsDefinition s{"TFrm_A_jy", "交易信息统计列表", "S_SaleDetail", "BillCode",
                           "jy",        "交易信息统计分析"};
    // The widget name only links a criterion to joinOrder and m_boxes; its column and match decide
    // the condition. The two SaleDate pickers form a range that counts only when ticked. Hidden
    // criteria are built but never placed on screen.
    s.criteria = {{"客户代码", "Edit_address", K::Box, "CustCode", M::Contains, 0},
                  {"客户名称", "Edit_fax", K::Box, "Company", M::Contains, 0},
                  {"客户电话", "Combo_depart", K::Box, "Expr1", M::Contains, 0},
                  {"客户手机", "Edit_memo", K::Box, "Expr2", M::Contains, 0},
                  {"收件公司", "Edit_name", K::Box, "F_User", M::StartsWith, 1},
                  {"收件人", "combo_company", K::Box, "oldbill", M::Contains, 1},
                  {"电  话", "Edit_tel", K::Box, "tel", M::Contains, 1},
                  {"移动电话", "Edit_mobile", K::Box, "mobile", M::Contains, 1},
                  {"始发地", "Combo_fs", K::List, "shifa", M::Contains, 2, "countries"},
                  {"目的地", "Combo_fukuan", K::List, "mudi", M::Contains, 2, "countries"},
                  {"运输方式", "edit_code", K::List, "yunshu", M::Contains, 2, "Dict_ys"},
                  {"单据编号", "Edit_billcode", K::Box, "BillCode", M::Contains, 2},
                  {"发货日期", "DateTimePicker1", K::TickDate, "SaleDate", M::OnOrAfter, 3},
                  {"到", "DateTimePicker2", K::TickDate, "SaleDate", M::OnOrBefore, 3},
                  {"进仓方式", "Combo_jc", K::Hidden, "jingcang", M::Contains, 3},
                  {"地   址", "Edit_email", K::Hidden, "address", M::Contains, 3}};
    // Every criterion's name appears here once. The filled criteria are gathered in this order, so
    // a name left out would never be searched, and reordering changes the order of the conditions
    // and their parameters.
    s.joinOrder = {"Edit_name", "Edit_tel",      "Edit_mobile",     "edit_code",
                   "Combo_fs",  "combo_company", "Combo_fukuan",    "Combo_depart",
                   "Edit_fax",  "Edit_email",    "Edit_address",    "Edit_memo",
                   "Combo_jc",  "Edit_billcode", "DateTimePicker1", "DateTimePicker2"};
    s.orderBy = "BillCode";
    s.codeColumn = "BillCode";
    // The bill opens only when the customer list could move to its customer.
    s.open = [](TFrm_Data &data, const QString &code, QWidget *parent) {
        if (moveToCustomer(data, QStringLiteral("T_sale"), QStringLiteral("BillCode"), code,
                           parent))
            viewBill(data, code, parent);
    };
    s.table = "T_sale";
    // If the search uses customer name, phone or mobile (Company, Expr1 or Expr2), the chart has
    // to read the view and not T_sale.
    s.viewOnly = {"Company", "Expr1", "Expr2"};
    // Both money charts share these two measures.
    const QList<ChartMeasure> money{{"应收运费", "ys"}, {"费用总计", "hj"}};
    s.charts = {{"应收运费和费用总计（按月）", G::Month, "SaleDate", "月份", "金额（元）", money},
                {"应收运费和费用总计（按客户，前10名）", G::Ranked, "CustCode", "客户",
                 "金额（元）", money, "COALESCE(Company, CustName)", 1},
                {"单数（按运输方式）", G::Ranked, "yunshu", "运输方式", "单数", {{"单数"}}}};
    // Only charts 0 and 1, the money charts, are marked as amounts; the count by transport mode
    // keeps the value it was built with.
    for (int i = 0; i < 2; ++i)
        s.charts[i].amounts = true;
    return s;
}

StatisticsDefinition quotations()
{
    // The list is keyed by ID, while the double-click opens by billcode.
    StatisticsDefinition s{"TFrm_A_bj", "报价信息统计列表", "v_bj", "ID",
                           "bj1",       "报价信息统计分析"};
    // The same widget names stand for other columns than on the transaction screen; here, for
    // example, Edit_mobile searches CustCode.
    s.criteria = {{"客户代码", "Edit_mobile", K::Box, "CustCode", M::Contains, 0},
                  {"客户名称", "Edit_email", K::Box, "Company", M::Contains, 0},
                  {"电  话", "Edit_tel", K::Box, "Expr1", M::Contains, 0},
                  {"手  机", "Edit_fax", K::Box, "Mobile", M::Contains, 0},
                  {"报价编号", "combo_company", K::Box, "billcode", M::Contains, 1},
                  {"始 发 地", "Edit_address", K::List, "sf", M::Contains, 1, "countries"},
                  {"目的地", "Combo_depart", K::List, "md", M::Contains, 1, "countries"},
                  {"运输方式", "edit_code", K::List, "fs", M::Contains, 1, "Dict_ys"},
                  {"物品描述", "Edit_memo", K::Box, "Memo", M::Contains, 2},
                  {"报价日期", "DateTimePicker1", K::TickDate, "bjdate", M::OnOrAfter, 2},
                  {"到", "DateTimePicker2", K::TickDate, "bjdate", M::OnOrBefore, 2},
                  {"报价人", "Edit_name", K::Hidden, "bjr", M::StartsWith, 2}};
    // All twelve criteria are listed, Edit_name first even though it is hidden.
    s.joinOrder = {"Edit_name",     "Edit_tel",     "Edit_mobile",     "edit_code",
                   "combo_company", "Combo_depart", "Edit_fax",        "Edit_email",
                   "Edit_address",  "Edit_memo",    "DateTimePicker1", "DateTimePicker2"};
    s.orderBy = "billcode";
    s.codeColumn = "billcode";
    s.open = [](TFrm_Data &data, const QString &code, QWidget *parent) {
        if (moveToCustomer(data, QStringLiteral("T_bj"), QStringLiteral("billcode"), code, parent))
            viewQuotation(data, code, parent);
    };
    s.table = "T_bj";
    // Searching any of these columns keeps a chart on v_bj rather than on T_bj.
    s.viewOnly = {"Company", "Tel", "Mobile", "Expr1"};
    s.charts = {{"报价数（按月）", G::Month, "bjdate", "月份", "报价数", {{"报价数"}}},
                {"报价数（按运输方式）", G::Ranked, "fs", "运输方式", "报价数", {{"报价数"}}}};
    return s;
}

StatisticsDefinition consignees()
{
    // The Contact table is read directly, so there is no table or viewOnly, and with no open
    // action a double-click does nothing.
    StatisticsDefinition s{"TFrm_A_relation", "收件单位统计列表", "Contact",
                           "ContactId",       "Contact",          "收件单位统计分析"};
    s.criteria = {{"收 件 人", "Edit_name", K::Box, "ContactName", M::StartsWith, 0},
                  {"办公电话", "Edit_tel", K::Box, "Tel", M::Contains, 0},
                  {"移动电话", "Edit_mobile", K::Box, "Mobile", M::Contains, 0},
                  {"收件公司", "Edit_company", K::Box, "Company", M::Contains, 0},
                  {"客户代码", "Edit_code", K::Box, "CustCode", M::Contains, 1},
                  {"详细地址", "Edit_address", K::Box, "Address", M::Contains, 1},
                  {"客户名称", "Edit_kh", K::Box, "kh", M::Contains, 1}};
    s.joinOrder = {"Edit_name", "Edit_tel",     "Edit_mobile", "Edit_company",
                   "Edit_code", "Edit_address", "Edit_kh"};
    s.orderBy = "ContactId";
    // Without right 45 an operator sees only the recipients he entered.
    s.scope = [](TFrm_Data &data, QVariantList &params) {
        if (data.op().right(kSeeAllRecipients))
            return QString();
        params << data.op().name();
        // As the customer list compares owners: without regard to case on both databases.
        return data.db().equalsNoCase(QStringLiteral("F_User"));
    };
    // A recipient has no country of its own: counted by the customer it belongs to and by
    // the operator who entered it.
    s.charts = {
        {"收件单位数（按客户，前10名）",
         G::Ranked,
         "CustCode",
         "客户",
         "收件单位数",
         {{"收件单位数"}},
         "kh"},
        {"收件单位数（按录入人）", G::Ranked, "F_User", "录入人", "收件单位数", {{"收件单位数"}}}};
    return s;
}

StatisticsDefinition activities()
{
    // T_Schedule is read directly, keyed by ScheduleID.
    StatisticsDefinition s{"TFrm_A_contact", "联系活动统计分析", "T_Schedule",
                           "ScheduleID",     "Schedule",         "联系活动统计分析"};
    s.criteria = {{"客户名称", "Edit_company", K::Box, "Company", M::StartsWith, 0},
                  {"活动联系人", "Edit_contact", K::Box, "Contact", M::Contains, 0},
                  {"客户代码", "Edit_code", K::Box, "CustCode", M::Contains, 0},
                  {"活动主题", "Combo_Subject", K::List, "Subject", M::Contains, 1, "Dict_lx"},
                  {"活动方式", "Combo_Type", K::List, "Type", M::Contains, 1, "Dict_unit"},
                  {"活动描述 ", "Edit_memo", K::Box, "Memo", M::Contains, 1},
                  {"联系日期", "DateTimePicker1", K::Date, "StartDate", M::TextFrom, 2},
                  {"~", "DateTimePicker2", K::Date, "StartDate", M::TextTo, 2}};
    s.joinOrder = {"Edit_company", "Edit_contact", "Edit_code",       "Combo_Subject",
                   "Combo_Type",   "Edit_memo",    "DateTimePicker1", "DateTimePicker2"};
    s.orderBy = "ScheduleID";
    // With no required criterion and dates always filled, searching with empty boxes still keeps
    // to the date range.
    s.needsCriterion = false;
    s.hasClear = false;
    s.charts = {{"联系活动数（按操作员）", G::Ranked, "F_User", "操作员", "活动数", {{"活动数"}}},
                {"联系活动数（按月）", G::Month, "StartDate", "月份", "活动数", {{"活动数"}}}};
    // Only the month chart gets this flag, in line with the criteria, which compare StartDate as
    // yyyy-MM-dd text.
    s.charts[1].dateAsText = true;
    return s;
}

} // namespace StatisticsScreens
