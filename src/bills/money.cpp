/*
 * Fixed-point money held in a qint64 with four decimal places, read from doubles, texts and
 * QVariants and written back as shortest text. Doubles are scaled through scaledTo4 in long
 * double; texts are parsed digit by digit with half-to-even rounding at the fifth decimal.
 * roundTo2 and formatGeneral serve the stored totals and general number display.
 */
#include "money.h"

#include "decimaldigits.h"

#include <cmath>
#include <limits>

namespace {

// 2^63: a scaled value must lie strictly inside (-2^63, 2^63) to convert to qint64, which also
// excludes the minimum itself.
constexpr long double kTwo63 = 9223372036854775808.0L;

} // namespace

// Example: 1.5 gives 15000 and 0.00005 gives 0, since the tie 0.5 goes to even.
long double scaledTo4(double x)
{
    // Extended precision on purpose: the product is rounded to 64 bits of mantissa first and
    // only then to an integer, in the default mode (nearest, ties to even).
    return std::nearbyintl(static_cast<long double>(x) * 10000.0L);
}

Money Money::fromDouble(double x, bool *ok)
{
    const long double n = std::isfinite(x) ? scaledTo4(x) : 0.0L;
    // NaN and infinity give zero Money with ok false.
    const bool inRange = std::isfinite(x) && n > -kTwo63 && n < kTwo63;
    if (ok)
        *ok = inRange;
    return inRange ? Money(static_cast<qint64>(n)) : Money();
}

Money Money::fromString(QStringView text, bool *ok)
{
    if (ok)
        *ok = false;
    // Blank text is a valid zero.
    const QStringView t = text.trimmed();
    if (t.isEmpty()) {
        if (ok)
            *ok = true;
        return {};
    }
    qsizetype i = 0;
    bool negative = false;
    if (t.at(0) == u'-' || t.at(0) == u'+') {
        negative = t.at(0) == u'-';
        ++i;
    }
    // Accumulate the magnitude as a negative number so that the most negative value fits.
    qint64 units = 0;
    int decimals = 0;
    int digitCount = 0;
    bool point = false;
    int roundDigit = -1;     // first digit past the fourth decimal
    bool stickyTail = false; // a non-zero digit after that one
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // A second point is not consumed here and fails the digit test below.
        if (c == u'.' && !point) {
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return {};
        const int digit = c.unicode() - u'0';
        ++digitCount;
        // Digits past the fourth decimal are not accumulated: the first one decides the rounding,
        // and any later non-zero digit breaks a tie.
        if (point && decimals == 4) {
            if (roundDigit < 0)
                roundDigit = digit;
            else if (digit != 0)
                stickyTail = true;
            continue;
        }
        // Fails when units * 10 - digit would pass the qint64 minimum.
        if (units < (std::numeric_limits<qint64>::min() + digit) / 10)
            return {};
        units = units * 10 - digit;
        if (point)
            ++decimals;
    }
    // A sign or a point with no digit, such as "-" or ".", is invalid.
    if (digitCount == 0)
        return {};
    // Example: "1.5" holds 15 with one decimal; three more multiplications give 15000.
    for (; decimals < 4; ++decimals) {
        if (units < std::numeric_limits<qint64>::min() / 10)
            return {};
        units *= 10;
    }
    // Half to even on the magnitude (units is its negative).
    if (roundDigit > 5 || (roundDigit == 5 && (stickyTail || units % 2 != 0))) {
        if (units == std::numeric_limits<qint64>::min())
            return {};
        --units;
    }
    // The most negative value has no positive counterpart, so such a positive text fails.
    if (!negative) {
        if (units == std::numeric_limits<qint64>::min())
            return {};
        units = -units;
    }
    if (ok)
        *ok = true;
    return Money(units);
}

Money Money::fromVariant(const QVariant &value, bool *ok)
{
    if (value.isNull()) {
        if (ok)
            *ok = true;
        return {};
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(value.toDouble(), ok);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    // Whole numbers are multiplied by Scale after a check that the product fits in qint64.
    case QMetaType::ULong: {
        bool isInt = false;
        const qlonglong n = value.toLongLong(&isInt);
        const bool fits = isInt && n <= std::numeric_limits<qint64>::max() / Scale &&
                          n >= std::numeric_limits<qint64>::min() / Scale;
        if (ok)
            *ok = fits;
        return fits ? Money(n * Scale) : Money();
    }
    case QMetaType::QString:
        return fromString(value.toString(), ok);
    case QMetaType::QByteArray:
        return fromString(QString::fromLatin1(value.toByteArray()), ok);
    default:
        // Any other type is accepted only when it converts to a number.
        if (value.canConvert<double>()) {
            bool isNumber = false;
            const double d = value.toDouble(&isNumber);
            if (isNumber)
                return fromDouble(d, ok);
        }
        if (ok)
            *ok = false;
        return {};
    }
}

QString Money::toString() const
{
    // Work on the magnitude as unsigned so the most negative value prints too.
    const bool negative = m_units < 0;
    // Subtracting from 0 in unsigned arithmetic gives the magnitude even for the qint64 minimum.
    const quint64 magnitude = negative ? 0 - quint64(m_units) : quint64(m_units);
    QString text = QString::number(magnitude / Scale);
    quint64 fraction = magnitude % Scale;
    if (fraction != 0) {
        // The fraction is padded to four digits and its trailing zeros are cut off, so 12.5000
        // prints "12.5" and 3.0000 prints "3".
        QString decimals = QStringLiteral("%1").arg(fraction, 4, 10, QLatin1Char('0'));
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        text += u'.' + decimals;
    }
    return negative ? u'-' + text : text;
}

double roundTo2(double x)
{
    // The double 0.01, widened without change: its excess over 0.01 is what decides halves.
    const long double hundredth = 0.01;
    // Divides by the widened 0.01 and rounds to the nearest integer, ties to even; whether a half
    // rounds up depends on the double nearest x.
    const long double n = std::nearbyintl(static_cast<long double>(x) / hundredth);
    return static_cast<double>(n * hundredth);
}

QString formatGeneral(double x)
{
    if (std::isnan(x))
        return QStringLiteral("NAN");
    if (std::isinf(x))
        return x < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Rounded to 15 significant digits. Scientific form is used when the exponent is above 15 or
    // below -3: 0.0005 (exponent -3) gives "0.0005", 0.00005 gives "5E-5", 1500 gives "1500" and
    // 1234.5 gives "1234.5".
    DecimalDigits d = decimalDigits18(x);
    d.roundToSignificant(15);
    if (d.isZero())
        return QStringLiteral("0");
    QString text = d.negative ? QStringLiteral("-") : QString();
    const QString digits = QString::fromLatin1(d.digits);
    if (d.exponent > 15 || d.exponent < -3) {
        text += digits.left(1);
        if (digits.size() > 1)
            text += u'.' + digits.mid(1);
        text += u'E' + QString::number(d.exponent - 1);
    } else if (d.exponent <= 0) {
        text += QStringLiteral("0.") + QString(-d.exponent, u'0') + digits;
    } else if (d.exponent >= digits.size()) {
        text += digits + QString(d.exponent - digits.size(), u'0');
    } else {
        text += digits.left(d.exponent) + u'.' + digits.mid(d.exponent);
    }
    return text;
}
