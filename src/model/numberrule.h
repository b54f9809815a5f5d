#pragma once

#include "schema.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

class RecordSet;

// What a typed text or a stored cell means as a value of a numeric column. One rule for
// every box and grid cell, whatever the desktop's locale: "." is the only decimal point, no
// group separators ("1,5" is no number, never 15), an exponent only as digits ("1e3").
struct NumberReading
{
    enum class Status { Ok, Empty, NotNumber, OutOfRange };
    Status status = Status::Empty;
    double value = 0;
    // NotNumber only because a comma stands where the decimal point goes ("1,5").
    bool commaPoint = false;
    bool ok() const { return status == Status::Ok; }
};

namespace NumberRule {

// Amounts and measures stay below this, so that 15 significant digits show them exactly and
// a money column (19,4) holds them.
inline constexpr double kLimit = 1e15;

bool isNumeric(ColumnKind kind);
// Blanks around the text are ignored; empty text reads as Empty.
NumberReading read(QStringView text, ColumnKind kind = ColumnKind::Float);
// A cell's value as a driver or an editor gives it: numbers are checked for range, text is
// read as typed text. Null reads as Empty.
NumberReading read(const QVariant &value, ColumnKind kind = ColumnKind::Float);
// True while the text can still grow into a number ("", "-", "1.", "2e").
bool isPrefix(QStringView text, ColumnKind kind = ColumnKind::Float);
// "长必须是数字" / "保价金额超出范围"; empty for Ok and Empty.
QString refusal(const QString &label, NumberReading::Status status);
// The same from a reading: "长必须是数字，小数点请用“.”" for a comma in place of the point.
QString refusal(const QString &label, const NumberReading &reading);

// The first numeric cell of `set` (its update table's Money, Float and Int columns) that is
// not empty and not a number the column can hold, in row order. *row gets its row; the text
// names the column by `labels` (field name, any case), else by the set's caption.
std::optional<QString> checkRows(const RecordSet &set, const QHash<QString, QString> &labels,
                                 int *row = nullptr);

} // namespace NumberRule
