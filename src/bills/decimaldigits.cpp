/*
 * Turns a double into its 18-significant-digit decimal string and rounds that string half away
 * from zero; digitAt then reads single places for the amount-in-words and general-format texts.
 */
#include "decimaldigits.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Removing every digit leaves zero, whose exponent is set to 0.
void stripTrailingZeros(DecimalDigits &d)
{
    qsizetype n = d.digits.size();
    while (n > 0 && d.digits.at(n - 1) == '0')
        --n;
    d.digits.truncate(n);
    if (d.digits.isEmpty())
        d.exponent = 0;
}

} // namespace

DecimalDigits decimalDigits18(double x)
{
    DecimalDigits d;
    d.negative = std::signbit(x);
    // "%.17e" gives 18 significant digits, correctly rounded: "d.ddddddddddddddddde+XX".
    char buf[40];
    // Example: 0.125 prints as "1.25000000000000000e-01"; the leading digit and the 17 after the
    // point give "125", and the exponent field at offset 20 gives -1 + 1 = 0.
    std::snprintf(buf, sizeof buf, "%.17e", std::fabs(x));
    d.digits.reserve(18);
    d.digits.append(buf[0]);
    d.digits.append(buf + 2, 17);
    d.exponent = std::atoi(buf + 20) + 1;
    // Leading zeros only for 0 itself.
    stripTrailingZeros(d);
    // -0.0 has its sign bit set; zero is kept without a sign.
    if (d.isZero())
        d.negative = false;
    return d;
}

void DecimalDigits::roundToSignificant(int count)
{
    if (isZero() || count >= digits.size())
        return;
    // count 0 keeps no digit. Example: 0.001 to 2 decimals has exponent -2, so count is 0 and '1'
    // is below '5', which gives zero. A negative count lies further out and is zero too.
    if (count < 0 || (count == 0 && digits.at(0) < '5')) {
        digits.clear();
        exponent = 0;
        negative = false;
        return;
    }
    // Example: 0.005 to 2 decimals becomes digits "1" with exponent -1, which is 0.01.
    if (count == 0) {
        // 0.5 * 10^e rounds up to 1 * 10^e.
        digits = "1";
        ++exponent;
        return;
    }
    const bool up = digits.at(count) >= '5';
    digits.truncate(count);
    if (up) {
        int i = count - 1;
        // Example: 9.95 to 1 decimal: "995" with count 2 rounds up and "99" carries to "00", so
        // "1" is put in front and the exponent goes from 1 to 2. Stripping then leaves "1" with
        // exponent 2, which is 10.
        while (i >= 0 && digits.at(i) == '9')
            digits[i--] = '0';
        if (i < 0) {
            digits.prepend('1');
            ++exponent;
        } else {
            digits[i] = char(digits.at(i) + 1);
        }
    }
    stripTrailingZeros(*this);
}

int DecimalDigits::digitAt(int place) const
{
    // Example: digits "125" with exponent 0: place -1 gives index 0, digit 1; place 0 gives index
    // -1, so 0.
    const int index = exponent - 1 - place;
    if (index < 0 || index >= digits.size())
        return 0;
    return digits.at(index) - '0';
}
