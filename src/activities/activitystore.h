#pragma once

#include "activityrules.h"

#include <QDate>
#include <QString>

class CurrentOperator;
class Database;
class RecordSet;

// Reads and writes activities (T_Schedule rows) through a record set, and finds the ones
// due on a day. Every statement binds its values.
class ActivityStore
{
public:
    // The row's values as stored; StartDate stays the stored text.
    static ActivityValues read(const RecordSet &set, int row);
    static QString owner(const RecordSet &set, int row);

    // Appends a row for the customer to `set` and posts it. On failure the appended row is
    // dropped again and *error says why.
    static bool insert(RecordSet &set, const QString &custCode, const ActivityValues &values,
                       const QString &owner, QString *error);
    // Writes the values into the row and posts; on failure the row shows what is stored.
    static bool update(RecordSet &set, int row, const ActivityValues &values, const QString &owner,
                       QString *error);
    static bool remove(RecordSet &set, int row, QString *error);

    // Whose reminders an operator gets: his own activities, everybody's with the right that
    // shows him all operators' activities in the customer workspace (empty: everybody's).
    static QString dueOwner(const CurrentOperator &op);
    // Opens `set` on the activities whose reminder date is `day`, writable by their key; with
    // an `owner` only those he entered.
    static bool openDue(RecordSet &set, const QDate &day, const QString &owner = {});
    // Whether any activity (of `owner`) is due on `day`; false with *error when the query fails.
    static bool anyDue(Database &db, const QDate &day, bool *due, QString *error,
                       const QString &owner = {});

    // A date-time column's date, however the driver hands it over.
    static QDate dateOf(const QVariant &value);
};
