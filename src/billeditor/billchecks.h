#pragma once

#include "refusal.h"

#include <QHash>
#include <QString>

#include <optional>

class RecordSet;

namespace BillChecks {

// The header checks in their order, over the boxes' texts by objectName; the focus goes to
// the box at fault. The insurance pair
// compares texts as typed: "0.0" is not "0".
std::optional<Refusal> header(const QHash<QString, QString> &texts);
// The checks of one cargo line (the one under the grid cursor), without a box to focus; none
// for row -1.
std::optional<Refusal> line(const RecordSet &lines, int row);

} // namespace BillChecks
