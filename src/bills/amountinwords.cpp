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

const char16_t *const kPlaceUnits[] = {u"", u"拾", u"佰", u"仟"};
const char16_t *const kGroupUnits[] = {u"", u"万", u"亿"};

QString digit(int d)
{
    return QString::fromUtf16(kDigits[d]);
}

// The integer places from `top` down to 0: a run of zeros becomes one 零 before the next
// digit, a group of four (万, 亿) keeps its unit when any of its digits is not zero.
QString financialWhole(const DecimalDigits &d, int top)
{
    QString text;
    bool zeroPending = false;
    for (int place = top; place >= 0; --place) {
        const int n = d.digitAt(place);
        if (n == 0) {
            zeroPending = !text.isEmpty();
        } else {
            if (zeroPending)
                text += u'零';
            zeroPending = false;
            text += digit(n) + QString::fromUtf16(kPlaceUnits[place % 4]);
        }
        if (place % 4 == 0 && place > 0) {
            bool groupHasDigit = false;
            for (int p = place; p < place + 4; ++p)
                groupHasDigit = groupHasDigit || d.digitAt(p) != 0;
            if (groupHasDigit)
                text += QString::fromUtf16(kGroupUnits[place / 4]);
        }
    }
    return text;
}

QString financialWords(const DecimalDigits &d)
{
    const int topPlace = std::max(d.exponent - 1, 0);
    const QString whole = financialWhole(d, topPlace);
    const int jiao = d.digitAt(-1);
    const int fen = d.digitAt(-2);
    QString text = d.negative ? QStringLiteral("负") : QString();
    if (whole.isEmpty() && jiao == 0 && fen == 0)
        return text + QStringLiteral("零元整");
    if (!whole.isEmpty())
        text += whole + u'元';
    if (jiao == 0 && fen == 0)
        return text + u'整';
    if (jiao != 0) {
        // 元 ending in a zero: one 零 keeps figures from being slipped in ("壹仟陆佰捌拾元零叁角"),
        // unless the figure already wrote its one 零 ("壹拾万零柒仟元伍角").
        if (!whole.isEmpty() && d.digitAt(0) == 0 && !whole.contains(u'零'))
            text += u'零';
        text += digit(jiao) + u'角';
    } else if (!whole.isEmpty()) {
        text += u'零';
    }
    if (fen != 0)
        text += digit(fen) + u'分';
    return text;
}

} // namespace

QString AmountInWords(double amount, AmountWordsForm form)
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

    if (form == AmountWordsForm::Financial)
        return financialWords(d);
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
