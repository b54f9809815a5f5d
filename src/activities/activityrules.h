#pragma once

#include "model/refusal.h"

#include <QDate>
#include <QString>

#include <optional>

class CurrentOperator;

// What the activity editor writes: its boxes as the operator left them.
struct ActivityValues
{
    bool awoke = false;
    QString subject;
    QString type;
    QString company;
    QString contact;
    QString startDate; // the text stored in StartDate
    QDate awokeDate;   // invalid: no reminder date (NULL)
    QString memo;
};

namespace ActivityRules {

inline const QString kSubjectEmpty = QStringLiteral("活动主题不能为空！");
inline const QString kNoCompany = QStringLiteral("请选择一个公司名称");
inline const QString kNotYours = QStringLiteral("不是你的联系活动，你没有权限删除！");
inline const QString kConfirmDelete = QStringLiteral("您确定要删除这条联系活动记录吗？");
inline const QString kShortDateFormat = QStringLiteral("yyyy-MM-dd");

// The save checks in their order. A subject of blanks counts as typed.
std::optional<Refusal> check(const ActivityValues &values);

// An ordinary user may change or delete only the activities he owns (exact name match).
bool mayChange(const CurrentOperator &op, const QString &owner);

// StartDate as written: the short date format.
QString startDateText(const QDate &date);
// StartDate as stored by this or an older program; invalid when it cannot be read.
QDate readStartDate(const QString &stored);

} // namespace ActivityRules
