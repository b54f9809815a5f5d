#include "celltext.h"

#include <QDateTime>

#include <cmath>

namespace CellText {

namespace {

using Kind = NumberFormat::Kind;

// The first section of a format code with quoted texts, escapes and brackets taken out, so
// that the letters left are the format's own.
QString formatLetters(const QString &code, bool *elapsedTime)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"') {
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown (or padded) literally
        } else if (c == u'[') {
            const qsizetype end = code.indexOf(u']', i);
            const QString inside = code.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inside.isEmpty() && (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's'))
                *elapsedTime = true;
            i = end < 0 ? code.size() : end;
        } else if (c == u';') {
            break;
        } else {
            out += c.toLower();
        }
    }
    return out;
}

int decimalsIn(const QString &letters)
{
    const qsizetype dot = letters.indexOf(u'.');
    if (dot < 0)
        return 0;
    int n = 0;
    for (qsizetype i = dot + 1; i < letters.size(); ++i) {
        if (letters[i] == u'0' || letters[i] == u'#' || letters[i] == u'?')
            ++n;
        else
            break;
    }
    return n;
}

NumberFormat fromCode(const QString &code)
{
    bool elapsed = false;
    const QString f = formatLetters(code, &elapsed);
    if (f.isEmpty() || f == u"general")
        return {};
    if (f.contains(u'@'))
        return {Kind::Text};
    const bool date = f.contains(u'y') || f.contains(u'd');
    const bool time = elapsed || f.contains(u'h') || f.contains(u's');
    if (date || time) {
        if (date && time)
            return {Kind::DateTime};
        return {date ? Kind::Date : Kind::Time};
    }
    if (f.contains(u'e')) // scientific: shown as a plain number here
        return {};
    if (f.contains(u'm')) // "mmm" alone: a month name
        return {Kind::Date};
    if (f.contains(u'%'))
        return {Kind::Percent, decimalsIn(f)};
    if (f.contains(u'0') || f.contains(u'#') || f.contains(u'?'))
        return {Kind::Fixed, decimalsIn(f)};
    return {};
}

NumberFormat fromBuiltin(int id)
{
    switch (id) {
    case 1:
    case 3:
    case 37:
    case 38:
        return {Kind::Fixed, 0};
    case 2:
    case 4:
    case 39:
    case 40:
        return {Kind::Fixed, 2};
    case 9:
        return {Kind::Percent, 0};
    case 10:
        return {Kind::Percent, 2};
    case 14:
    case 15:
    case 16:
    case 17:
        return {Kind::Date};
    case 18:
    case 19:
    case 20:
    case 21:
    case 45:
    case 46:
    case 47:
        return {Kind::Time};
    case 22:
        return {Kind::DateTime};
    case 49:
        return {Kind::Text};
    default:
        break;
    }
    // Built-in formats of East Asian versions: dates written with 年, 月 and 日.
    if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return {Kind::Date};
    return {};
}

} // namespace

QString number(double value, int decimals, bool percent)
{
    if (!std::isfinite(value))
        return QString();
    if (percent)
        value *= 100;
    QString out;
    if (decimals >= 0)
        out = QString::number(value, 'f', decimals);
    else if (value == std::trunc(value) && std::fabs(value) < 1e15)
        out = QString::number(qint64(value));
    else
        out = QString::number(value, 'g', 15);
    if (out.startsWith(u'-') && out.mid(1).remove(u'0').remove(u'.').isEmpty())
        out.remove(0, 1); // no "-0" or "-0.00"
    return percent ? out + u'%' : out;
}

NumberFormat classify(int builtinId, const QString &code)
{
    if (!code.isEmpty())
        return fromCode(code);
    return fromBuiltin(builtinId);
}

QString serialDate(double serial, NumberFormat::Kind kind, bool date1904)
{
    // Serial 60 is the 29 February 1900 that never was; days before it count from 1899-12-31.
    QDate base =
        date1904 ? QDate(1904, 1, 1) : (serial < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 days = seconds / 86400;
    seconds %= 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    const QDateTime when(base.addDays(days), QTime(0, 0).addSecs(int(seconds)));
    switch (kind) {
    case Kind::Time:
        return when.toString(QStringLiteral("HH:mm:ss"));
    case Kind::DateTime:
        return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return when.toString(QStringLiteral("yyyy-MM-dd"));
    }
}

QString formatted(double value, const NumberFormat &format, bool date1904)
{
    switch (format.kind) {
    case Kind::Date:
    case Kind::DateTime:
    case Kind::Time:
        return serialDate(value, format.kind, date1904);
    case Kind::Fixed:
        return number(value, format.decimals);
    case Kind::Percent:
        return number(value, format.decimals, true);
    default:
        return number(value);
    }
}

} // namespace CellText
