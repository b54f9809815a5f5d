#pragma once

#include "model/refusal.h"

#include <QHash>
#include <QString>

#include <optional>

class RecordSet;

namespace BillChecks {

// The header checks in their order, over the boxes' texts by objectName; the focus goes to
// the box at fault. The insurance pair
// compares texts as typed: "0.0" is not "0".
std::optional<Refusal> header(const QHash<QString, QString> &texts);
// Numbers before everything else: the fee boxes (by objectName) and every cell of every cargo
// line must be numbers their columns can hold; the refusal names the column ("长必须是数字",
// "保价金额超出范围"). An empty box passes unless `emptyIsBad`. *row gets the bad line's row.
std::optional<Refusal> numbers(const QHash<QString, QString> &texts, const RecordSet *lines,
                               bool emptyIsBad = false, int *row = nullptr);
// The checks of one cargo line (the one under the grid cursor); none for row -1.
std::optional<Refusal> line(const RecordSet &lines, int row);

} // namespace BillChecks
