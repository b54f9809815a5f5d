/*
 * Maps ActivityValues onto T_Schedule rows through a RecordSet and answers which activities are
 * due on a day. Insert and update share assign. When any assign or post fails, they cancel the
 * row's pending change so nothing half-written stays behind, and they report through *error.
 * Reminder dates are written and searched as midnight date-times. openDue and anyDue build the
 * same bound condition through dueCondition, optionally limited to an owner. dueOwner decides
 * which owner, if any, applies.
 */
#include "activitystore.h"

#include "model/currentoperator.h"
#include "model/database.h"
#include "model/recordset.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

const QString kTable = QStringLiteral("T_Schedule");
const QString kKey = QStringLiteral("ScheduleID");

// Reminder dates are stored at midnight, so one bound date-time finds the day's rows on
// every database.
QVariant midnight(const QDate &day)
{
    // The value is written as a date-time at midnight.
    return QDateTime(day, QTime(0, 0));
}

// Empty boxes are stored as empty texts, not as NULL (Qt binds a null QString as NULL).
QVariant boxText(const QString &s)
{
    // A null QString is turned into an empty string, so an untouched box stores "" rather than
    // NULL.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

QString text(const RecordSet &set, int row, const char *field)
{
    return set.value(row, QLatin1String(field)).toString();
}

bool assign(RecordSet &set, int row, const ActivityValues &v, const QString &owner)
{
    // Fields are written in this order. A missing field stops the loop with the earlier fields
    // already set, and the caller then cancels.
    const std::pair<const char *, QVariant> fields[] = {
        {"Awoke", v.awoke},
        {"Subject", boxText(v.subject.trimmed())},
        {"Type", boxText(v.type.trimmed())},
        {"Company", boxText(v.company.trimmed())},
        {"Contact", boxText(v.contact.trimmed())},
        {"StartDate", v.startDate}, // an unread stored value goes back as it was, NULL too
        {"AwokeDate", v.awokeDate.isValid() ? midnight(v.awokeDate) : QVariant()},
        {"Memo", boxText(v.memo)},
        {"F_User", boxText(owner)}};
    for (const auto &[field, value] : fields)
        if (!set.setValue(row, QLatin1String(field), value))
            return false;
    return true;
}

} // namespace

QDate ActivityStore::dateOf(const QVariant &value)
{
    // A NULL column gives an invalid date, which the editor shows as no reminder.
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    // For text, a full ISO date-time is tried with and then without milliseconds. Otherwise only
    // the first ten characters are read as an ISO date.
    const QString s = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    return dt.isValid() ? dt.date() : QDate::fromString(s.left(10), Qt::ISODate);
}

ActivityValues ActivityStore::read(const RecordSet &set, int row)
{
    ActivityValues v;
    // Any non-zero Awoke counts as checked.
    v.awoke = set.value(row, QStringLiteral("Awoke")).toInt() != 0;
    v.subject = text(set, row, "Subject");
    v.type = text(set, row, "Type");
    v.company = text(set, row, "Company");
    v.contact = text(set, row, "Contact");
    v.startDate = text(set, row, "StartDate");
    v.awokeDate = dateOf(set.value(row, QStringLiteral("AwokeDate")));
    v.memo = text(set, row, "Memo");
    return v;
}

QString ActivityStore::owner(const RecordSet &set, int row)
{
    return text(set, row, "F_User");
}

bool ActivityStore::insert(RecordSet &set, const QString &custCode, const ActivityValues &values,
                           const QString &owner, QString *error)
{
    // A negative row means append failed, and nothing needs cancelling.
    const int row = set.append();
    if (row < 0) {
        *error = set.lastError();
        return false;
    }
    if (!set.setValue(row, QStringLiteral("CustCode"), custCode) ||
        !assign(set, row, values, owner)) {
        // Drops the appended row, so a missing column leaves no empty activity in the set.
        set.cancel();
        *error = QStringLiteral("联系活动的数据表缺少字段");
        return false;
    }
    if (set.post())
        return true;
    *error = set.lastError();
    // A row that failed must not stay behind to be written when the cursor moves.
    set.cancel();
    return false;
}

bool ActivityStore::update(RecordSet &set, int row, const ActivityValues &values,
                           const QString &owner, QString *error)
{
    // The row is made current first so that the post and the cancel below act on it.
    if (!set.setCurrentRow(row)) {
        *error = set.lastError();
        return false;
    }
    // Cancelling puts the row back to its stored values.
    if (!assign(set, row, values, owner)) {
        set.cancel();
        *error = QStringLiteral("联系活动的数据表缺少字段");
        return false;
    }
    if (set.post())
        return true;
    *error = set.lastError();
    set.cancel();
    return false;
}

bool ActivityStore::remove(RecordSet &set, int row, QString *error)
{
    if (set.remove(row))
        return true;
    *error = set.lastError();
    return false;
}

QString ActivityStore::dueOwner(const CurrentOperator &op)
{
    constexpr int kSeeAllRight = 41; // the customer workspace's "all operators' rows"
    // An empty owner means every operator's reminders.
    return op.right(kSeeAllRight) ? QString() : op.name();
}

namespace {

QString dueCondition(Database &db, const QDate &day, const QString &owner, QVariantList *params)
{
    // An activity whose 需要提醒 was cleared keeps its date but asked for no reminder.
    const QString dueDay = QStringLiteral("AwokeDate = ? AND Awoke <> 0");
    *params = {midnight(day)};
    // With no owner there is a single parameter, the day at midnight.
    if (owner.isEmpty())
        return dueDay;
    *params << owner;
    // The owner is the second bound parameter and is matched case-insensitively.
    return dueDay + QStringLiteral(" AND ") + db.equalsNoCase(QStringLiteral("F_User"));
}

} // namespace

bool ActivityStore::openDue(RecordSet &set, const QDate &day, const QString &owner)
{
    QVariantList params;
    const QString where = dueCondition(set.database(), day, owner, &params);
    // Keyed: a day's reminders across the whole office can run long.
    return set.openKeyed(kTable, kKey, where, params, kKey);
}

bool ActivityStore::anyDue(Database &db, const QDate &day, bool *due, QString *error,
                           const QString &owner)
{
    QVariantList params;
    const QString where = dueCondition(db, day, owner, &params);
    QSqlQuery q =
        db.query(QStringLiteral("SELECT 1 FROM T_Schedule WHERE %1 LIMIT 1").arg(where), params);
    if (!q.isActive()) {
        *error = db.lastError();
        return false;
    }
    *due = q.next();
    return true;
}
