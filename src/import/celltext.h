#pragma once

#include <QString>

// Spreadsheet cell values turned into the text a sheet shows for them.
namespace CellText {

// A number without a date format: whole numbers without decimals and with all their digits
// (a telephone stored as a number), others with up to 15 significant digits. `decimals` >= 0
// fixes the decimals (format "0.00"), `percent` multiplies by 100 and adds "%".
QString number(double value, int decimals = -1, bool percent = false);

// What a number format does to a number.
struct NumberFormat
{
    enum class Kind { General, Date, DateTime, Time, Fixed, Percent, Text };
    Kind kind = Kind::General;
    int decimals = -1;
};
// Classifies an Excel number format by its built-in id and its format code.
NumberFormat classify(int builtinId, const QString &code);

// A serial day number (days since 1899-12-30, or 1904-01-01 in 1904 workbooks) as a date
// "yyyy-MM-dd", a date and time "yyyy-MM-dd HH:mm:ss" or a time "HH:mm:ss".
QString serialDate(double serial, NumberFormat::Kind kind, bool date1904 = false);

// A number as its format shows it.
QString formatted(double value, const NumberFormat &format, bool date1904 = false);

} // namespace CellText
