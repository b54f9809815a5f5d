#pragma once

#include <QByteArray>

// The decimal digits of a double as the money texts need them: the value is first written
// with 18 significant digits, and that digit string is what later rounding works on (a
// following digit of 5 or more rounds up, away from zero). So 0.125 rounds to 0.13 at two
// decimals, and 1.005, held as 1.00499999999999989..., to 1.00.
struct DecimalDigits
{
    QByteArray digits; // significant digits without leading or trailing zeros; empty for 0
    int exponent = 0;  // value = 0.d1d2d3... * 10^exponent
    bool negative = false;

    bool isZero() const { return digits.isEmpty(); }
    // Keeps the first `count` significant digits, rounding half up on the digit string.
    void roundToSignificant(int count);
    // Keeps the digits down to the given decimal place (2: hundredths), rounding half up.
    void roundToDecimals(int decimals) { roundToSignificant(exponent + decimals); }
    // The digit at 10^place (0: units, -1: tenths, 1: tens); 0 outside the digit string.
    int digitAt(int place) const;
};

// x must be finite.
DecimalDigits decimalDigits18(double x);
