#pragma once

#include "activityrules.h"

#include <QDate>
#include <QString>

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

    // Opens `set` on the activities whose reminder date is `day`, writable by their key.
    static bool openDue(RecordSet &set, const QDate &day);
    // Whether any activity is due on `day`; false with *error when the query fails.
    static bool anyDue(Database &db, const QDate &day, bool *due, QString *error);

    // A date-time column's date, however the driver hands it over.
    static QDate dateOf(const QVariant &value);
};
