#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class RecordSet;

// Column values of one row as an editor writes them, in the order it writes them.
using RowValues = QList<QPair<QString, QVariant>>;

// Sets every value on the set's current row; false, naming the column, when the set lacks one.
bool setRowValues(RecordSet &set, const RowValues &values, QString *error);

// Writes one row through `set`: appends first when `append`, sets the values and posts. On
// failure the set goes back to its stored rows and *error says why.
bool postRow(RecordSet &set, bool append, const RowValues &values, QString *error);
