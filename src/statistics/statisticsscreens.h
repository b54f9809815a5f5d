#pragma once

#include "statisticsdefinition.h"

// The four statistics screens of the "统计分析" menu.
namespace StatisticsScreens {

StatisticsDefinition transactions(); // TFrm_A_jy "交易信息统计列表"
StatisticsDefinition quotations();   // TFrm_A_bj "报价信息统计列表"
StatisticsDefinition consignees();   // TFrm_A_relation "收件单位统计列表"
StatisticsDefinition activities();   // TFrm_A_contact "联系活动统计分析"

// Moves the customer list to the customer of a bill or quotation found in a statistics list,
// so that its document can be shown; false (after a message) when the list cannot show him.
bool moveToCustomer(TFrm_Data &data, const QString &table, const QString &codeColumn,
                    const QString &code, QWidget *parent);

} // namespace StatisticsScreens
