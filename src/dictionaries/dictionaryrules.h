#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class RecordSet;
class TFrm_Data;
struct DictionaryKind;

// The rules behind the dictionary screens, callable without a window.
namespace Dictionaries {

// A WHERE condition with its bound values; empty when nothing was asked for.
struct Condition
{
    QString where;
    QVariantList params;
    bool isEmpty() const { return where.isEmpty(); }
};

// One "contains" condition per non-empty text, in column order, joined with AND. The text
// is matched literally and without regard to case; it is not trimmed.
Condition containsAll(const Database &db, const QStringList &columns, const QStringList &texts);

// Reopens the list's shared set on the rows matching the texts (all rows when every text is
// empty). False with the reason in the set's lastError().
bool search(TFrm_Data &data, const DictionaryKind &kind, const QStringList &texts);

// Opens the shared set on every row unless it is open already.
bool ensureOpen(TFrm_Data &data, const DictionaryKind &kind);

// Writes the values into the set: a new row, or the current row when `edit` (a new row too
// when the set has none). On failure the set is left as it was before and false is returned.
bool saveRow(RecordSet *set, const QStringList &columns, const QStringList &values, bool edit);

// The current row's values of the columns; empty texts when there is no current row.
QStringList currentValues(RecordSet *set, const QStringList &columns);

} // namespace Dictionaries
