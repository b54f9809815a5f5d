#pragma once

#include <QHash>
#include <QString>

#include <optional>

class RecordSet;

// Why a bill cannot be saved yet: the message and the box that gets the focus (none for the
// checks of a cargo line).
struct BillRefusal
{
    QString text;
    QString focus;
};

namespace BillChecks {

// The header checks in their order, over the boxes' texts by objectName. The insurance pair
// compares texts as typed: "0.0" is not "0".
std::optional<BillRefusal> header(const QHash<QString, QString> &texts);
// The checks of one cargo line (the one under the grid cursor); none for row -1.
std::optional<BillRefusal> line(const RecordSet &lines, int row);

} // namespace BillChecks
