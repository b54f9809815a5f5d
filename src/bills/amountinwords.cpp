#include "amountinwords.h"

#include "decimaldigits.h"

#include <cmath>

namespace {

constexpr int kMaxIntegerDigits = 12;

const char16_t *const kDigits[] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                   u"伍", u"陆", u"柒", u"捌", u"玖"};

// By place, from 分 (10^-2) up to 10^11. The tenth integer digit takes the plain "十".
const char16_t *const kUnits[] = {u"分", u"角", u"元", u"拾", u"佰", u"仟", u"万",
                                  u"拾", u"佰", u"仟", u"亿", u"十", u"佰", u"仟"};

} // namespace

QString AmountInWords(double amount)
{
    if (!std::isfinite(amount))
        return {};
    DecimalDigits d = decimalDigits18(amount);
    // Checked before rounding too, so that huge values never build a long digit string.
    if (d.exponent > kMaxIntegerDigits)
        return {};
    d.roundToDecimals(2);
    if (d.exponent > kMaxIntegerDigits)
        return {};

    // "0.00" pattern: at least one integer digit.
    const int topPlace = std::max(d.exponent - 1, 0);
    QString text;
    if (d.negative)
        text += u'负';
    for (int place = topPlace; place >= -2; --place) {
        text += QString::fromUtf16(kDigits[d.digitAt(place)]);
        text += QString::fromUtf16(kUnits[place + 2]);
    }
    return text;
}
