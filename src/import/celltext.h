#pragma once

#include <QDateTime>
#include <QString>

// Spreadsheet cell values turned into the text a sheet shows for them.
namespace CellText {

// The longest format code a workbook may hold (the spreadsheets' own limit); the readers
// refuse a file with a longer one.
inline constexpr int kMaxCodeLength = 255;

// A number without a format: whole numbers without decimals and with all their digits (a
// telephone stored as a number), others with up to 15 significant digits.
QString number(double value);

// The format code of a built-in format id (the ids every workbook may use without defining
// them), as a Chinese desktop shows them; empty for General and unknown ids.
QString builtinCode(int id);

// A serial day number (days since 1899-12-30, or 1904-01-01 in 1904 workbooks) as a date and
// time; invalid for serials out of range.
QDateTime serialDateTime(double serial, bool date1904 = false);

// A number as the format code shows it: zero padding, decimals, thousands separators,
// percent, literal texts, dates and times (also with 年, 月, 日), the section for negative
// numbers and zero. An empty code or "General" gives number(value), and so does a code longer
// than kMaxCodeLength. Each distinct code is taken apart once and kept for the next cells.
QString formatted(double value, const QString &code, bool date1904 = false);

} // namespace CellText
