#pragma once

#include "model/recordset.h"

#include <QList>
#include <QString>

class Database;
class DataGrid;

// Grid layouts kept in T_FieldShow by a grid key (compared without regard to case).

// Lays the grid out from the key's shown rows in ShowID order: columns, widths, captions,
// footer sums and ellipsis buttons; every other column of the set is hidden. A Field the
// set lacks is skipped, and the operator is told which. The set must be open.
void BuildGridColumns(DataGrid *grid, RecordSet *set, const QString &key);

// Stores the grid's shown columns: ShowID = display position from 0, Width = its width.
// With `confirm`, says so. False (after a message) when an update fails.
bool SaveGridLayout(DataGrid *grid, const QString &key, bool confirm);

// Sorts the set by the grid's title markers, in the order they were set.
bool SortByTitleMarkers(DataGrid *grid, RecordSet *set);

namespace GridSort {

struct Marked
{
    QString field;
    bool up = false;
};

// The sort text of the markers: "field DESC , " for an up marker, "field, " otherwise, the
// last two characters dropped and two blanks in front; empty without markers.
QString sortText(const QList<Marked> &markers);
// The record set's sort keys for such a text.
QList<SortKey> keysFromText(const QString &text);

} // namespace GridSort
