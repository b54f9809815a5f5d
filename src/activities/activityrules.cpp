/*
 * Holds the activity save checks, the ownership rule, and how StartDate is written and read back.
 */
#include "activityrules.h"

#include "model/currentoperator.h"

#include <QDateTime>

namespace ActivityRules {

std::optional<Refusal> check(const ActivityValues &values)
{
    // The subject is not trimmed, so blanks pass. The company is trimmed, so blanks fail.
    if (values.subject.isEmpty())
        return Refusal{QStringLiteral("提醒"), kSubjectEmpty, QStringLiteral("Combo_Subject")};
    if (values.company.trimmed().isEmpty())
        return Refusal{QStringLiteral("警告"), kNoCompany, QString()};
    return std::nullopt;
}

bool mayChange(const CurrentOperator &op, const QString &owner)
{
    return !op.isPlainUser() || owner == op.name();
}

QString startDateText(const QDate &date)
{
    return date.toString(kShortDateFormat);
}

QDate readStartDate(const QString &stored)
{
    const QString text = stored.trimmed();
    // Older workstations wrote their own short format; the usual Chinese ones are read too.
    for (const char *format : {"yyyy-MM-dd", "yyyy-M-d", "yyyy/M/d", "yyyy.M.d", "yyyyMMdd"}) {
        const QDate d = QDate::fromString(text, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    // The last attempt is an ISO date-time with a time part. If nothing parses, an invalid date is
    // returned.
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    return dt.isValid() ? dt.date() : QDate();
}

} // namespace ActivityRules
