/*
 * Refuses a quotation at the first required column whose text is empty or only blanks.
 */
#include "quotationrules.h"

namespace QuotationRules {

std::optional<Refusal> check(const QHash<QString, QString> &texts)
{
    static const std::pair<const char *, const char *> required[] = {
        {"billcode", "报价编号不能为空!"}, {"sf", "始发地不能为空!"},
        {"md", "目的地不能为空!"},         {"fs", "运输方式不能为空!"},
        {"yaoqiu", "时效要求不能为空!"},   {"Memo", "物品描述不能为空!"},
        {"bj", "报价说明不能为空!"},       {"daili", "代理公司不能为空!"},
        {"shixiao", "运输时效不能为空!"},  {"jiage", "价格说明不能为空!"},
        {"bjr", "报价人不能为空!"},        {"tel", "电话不能为空!"},
        {"fax", "传真不能为空!"},          {"email", "电子邮件不能为空!"}};
    // The table's order decides which message comes first when several boxes are empty. A column
    // missing from texts reads as an empty string and is refused.
    for (const auto &[column, message] : required) {
        const QString col = QLatin1String(column);
        if (texts.value(col).trimmed().isEmpty())
            return Refusal{kCaption, QString::fromUtf8(message), col};
    }
    return std::nullopt;
}

} // namespace QuotationRules
