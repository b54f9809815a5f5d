/*
 * Renders a numeric cell value as text, following a spreadsheet number-format code. It also gives
 * a default number text, the code for a built-in format id, and the conversion from a date serial.
 * formatted picks a section by the value's sign and takes that section's parsed tokens from a
 * per-thread cache. A section with date, elapsed or am/pm tokens goes to dateText; any other goes
 * to numberText. Tokenizing reduces a section to literals, digit placeholders, separators and date
 * parts. Colours, conditions and fill characters show nothing.
 */
#include "celltext.h"

#include <QDateTime>
#include <QHash>
#include <QList>

#include <cmath>

namespace CellText {

namespace {

// One piece of a format section.
struct Token
{
    enum Kind {
        Literal,
        Digit,
        Dot,
        Comma,
        Percent,
        Exponent,
        DatePart,
        Elapsed,
        AmPm,
        General,
        At
    };
    Kind kind;
    QString text; // the literal, the digit placeholder, the date letters or the am/pm pair
};

// mid clips at the end of the code, so a shorter remainder differs in length and does not match.
bool startsWithNoCase(QStringView code, qsizetype at, QStringView what)
{
    return code.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Splits a format code into its sections (positive; negative; zero; text).
QStringList sections(const QString &code)
{
    // A backslash escape keeps both characters, so tokens can still read it as an escape. A
    // semicolon inside quotes stays in its section. Example: "0;(0)" gives "0" and "(0)". An empty
    // code gives one empty section.
    QStringList out;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'"')
            quoted = !quoted;
        if (!quoted && c == u'\\' && i + 1 < code.size()) {
            current += c;
            current += code.at(++i);
            continue;
        }
        if (!quoted && c == u';') {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

QList<Token> tokens(const QString &s)
{
    QList<Token> out;
    // Adjacent literals merge into one token. numberText then places each run of text between
    // placeholders as one piece.
    auto literal = [&out](const QString &t) {
        if (!out.isEmpty() && out.last().kind == Token::Literal)
            out.last().text += t;
        else
            out.append(Token{Token::Literal, t});
    };
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const QChar lower = c.toLower();
        // An unclosed quote takes the rest of the section as literal text.
        if (c == u'"') {
            const qsizetype end = s.indexOf(u'"', i + 1);
            literal(s.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? s.size() : end;
        } else if (c == u'\\' && i + 1 < s.size()) {
            literal(s.at(++i));
        } else if (c == u'_' && i + 1 < s.size()) {
            ++i;
            literal(QStringLiteral(" ")); // room for the next character
        } else if (c == u'*' && i + 1 < s.size()) {
            ++i; // fill character: nothing in a text
        } else if (c == u'[') {
            const qsizetype end = s.indexOf(u']', i);
            const QString inside = s.mid(i + 1, end < 0 ? -1 : end - i - 1).toLower();
            if (!inside.isEmpty() && QStringLiteral("hms").contains(inside[0]) &&
                inside.count(inside[0]) == inside.size())
                out.append(Token{Token::Elapsed, inside});
            i = end < 0 ? s.size() : end; // colours, locales and conditions show nothing
        } else if (startsWithNoCase(s, i, u"general")) {
            out.append(Token{Token::General, {}});
            i += 6;
        } else if (startsWithNoCase(s, i, u"am/pm") || startsWithNoCase(s, i, u"a/p") ||
                   startsWithNoCase(s, i, u"上午/下午")) {
            // "上午/下午" is five characters like "am/pm", so one length of 5 serves both.
            const qsizetype n = startsWithNoCase(s, i, u"a/p") ? 3 : 5;
            out.append(Token{Token::AmPm, s.mid(i, n)});
            i += n - 1;
        } else if (lower == u'e' && i + 1 < s.size() && (s[i + 1] == u'+' || s[i + 1] == u'-')) {
            out.append(Token{Token::Exponent, s.mid(i, 2)});
            ++i;
        } else if (QStringLiteral("ymdhse").contains(lower)) {
            qsizetype n = 1;
            while (i + n < s.size() && s[i + n].toLower() == lower)
                ++n;
            out.append(Token{Token::DatePart, QString(n, lower)});
            i += n - 1;
        } else if (lower == u'a' && startsWithNoCase(s, i, u"aaa")) {
            const qsizetype n = startsWithNoCase(s, i, u"aaaa") ? 4 : 3;
            out.append(Token{Token::DatePart, QString(n, u'a')});
            i += n - 1;
        } else if (c == u'0' || c == u'#' || c == u'?') {
            out.append(Token{Token::Digit, QString(c)});
        } else if (c == u'.') {
            out.append(Token{Token::Dot, {}});
        } else if (c == u',') {
            out.append(Token{Token::Comma, {}});
        } else if (c == u'%') {
            out.append(Token{Token::Percent, {}});
        } else if (c == u'@') {
            out.append(Token{Token::At, {}});
        } else {
            literal(c);
        }
    }
    return out;
}

bool isDateSection(const QList<Token> &ts)
{
    for (const Token &t : ts)
        if (t.kind == Token::DatePart || t.kind == Token::Elapsed || t.kind == Token::AmPm)
            return true;
    return false;
}

const char *const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
const char *const kDays[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                             "Friday", "Saturday", "Sunday"};
const char16_t *const kChineseDays[] = {u"一", u"二", u"三", u"四", u"五", u"六", u"日"};

// Whether the "m" at `i` means minutes: after an hour or before a second.
bool isMinute(const QList<Token> &ts, qsizetype i)
{
    for (qsizetype j = i - 1; j >= 0; --j) {
        if (ts[j].kind == Token::DatePart || ts[j].kind == Token::Elapsed) {
            if (ts[j].text[0] == u'h')
                return true;
            break;
        }
    }
    for (qsizetype j = i + 1; j < ts.size(); ++j) {
        if (ts[j].kind == Token::DatePart || ts[j].kind == Token::Elapsed)
            return ts[j].text[0] == u's';
    }
    return false;
}

// The width is a minimum only. A longer value is not cut, so year 2024 at width 2 stays "2024".
QString padded(qint64 v, qsizetype width)
{
    return QStringLiteral("%1").arg(v, int(width), 10, QLatin1Char('0'));
}

// The "0" digits after a dot set how finely the time is rounded. Example: "mm:ss.0" gives one
// fraction digit and a scale of 10, so the serial is rounded to tenths of a second. If the serial
// is out of range, the plain number is shown.
QString dateText(double serial, const QList<Token> &ts, bool date1904)
{
    // Fractions of a second shown by ".0" after the seconds decide the rounding.
    int fraction = 0;
    for (qsizetype i = 0; i + 1 < ts.size(); ++i)
        if (ts[i].kind == Token::Dot && ts[i + 1].kind == Token::Digit)
            for (qsizetype j = i + 1; j < ts.size() && ts[j].kind == Token::Digit; ++j)
                ++fraction;
    const double scale = std::pow(10.0, std::min(fraction, 3));
    const double units = std::round(serial * 86400.0 * scale);
    const QDateTime when = serialDateTime(units / (86400.0 * scale), date1904);
    if (!when.isValid())
        return number(serial);
    bool twelve = false;
    for (const Token &t : ts)
        twelve = twelve || t.kind == Token::AmPm;
    const QDate d = when.date();
    const QTime tm = when.time();
    // Elapsed tokens divide the rounded total by their unit. Example: serial 1.5 with "[h]" is
    // 129600 s, divided by 3600, giving "36".
    const double totalSeconds = units / scale;
    QString out;
    for (qsizetype i = 0; i < ts.size(); ++i) {
        const Token &t = ts[i];
        const qsizetype n = t.text.size();
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Elapsed: {
            const double div = t.text[0] == u'h' ? 3600 : t.text[0] == u'm' ? 60 : 1;
            out += padded(qint64(std::floor(totalSeconds / div)), n);
            break;
        }
        case Token::AmPm: {
            // The case of the code is not kept: "a/p" shows "A" or "P", and "am/pm" shows "AM" or
            // "PM".
            const bool pm = tm.hour() >= 12;
            if (t.text.startsWith(u"上"))
                out += pm ? QStringLiteral("下午") : QStringLiteral("上午");
            else if (n == 3)
                out += pm ? QStringLiteral("P") : QStringLiteral("A");
            else
                out += pm ? QStringLiteral("PM") : QStringLiteral("AM");
            break;
        }
        case Token::DatePart:
            switch (t.text[0].unicode()) {
            // "y" and "yy" show two digits (2024 gives "24"). Three or more "y", and any run of
            // "e", show four digits.
            case u'y':
            case u'e':
                out +=
                    n <= 2 && t.text[0] == u'y' ? padded(d.year() % 100, 2) : padded(d.year(), 4);
                break;
            // As a month, "m" gives "3", "mm" gives "03", "mmm" gives "Mar", "mmmm" gives "March",
            // and five or more give "M". As minutes, the width is at most 2.
            case u'm':
                if (isMinute(ts, i))
                    out += padded(tm.minute(), std::min<qsizetype>(n, 2));
                else if (n <= 2)
                    out += padded(d.month(), n);
                else if (n == 3)
                    out += QLatin1String(kMonths[d.month() - 1]).left(3);
                else if (n == 4)
                    out += QLatin1String(kMonths[d.month() - 1]);
                else
                    out += QLatin1String(kMonths[d.month() - 1]).left(1);
                break;
            // "ddd" gives the three-letter English weekday. Four or more give the full name.
            case u'd':
                if (n <= 2)
                    out += padded(d.day(), n);
                else if (n == 3)
                    out += QLatin1String(kDays[d.dayOfWeek() - 1]).left(3);
                else
                    out += QLatin1String(kDays[d.dayOfWeek() - 1]);
                break;
            // dayOfWeek counts Monday as 1. Example: on a Monday, "aaa" gives "一" and "aaaa" gives
            // "星期一".
            case u'a':
                out += (n == 4 ? QStringLiteral("星期") : QString()) +
                       QString::fromUtf16(kChineseDays[d.dayOfWeek() - 1]);
                break;
            // Any am/pm token in the section switches to the 12-hour clock. Hour 0 shows 12, and
            // hour 13 shows 1.
            case u'h': {
                int h = tm.hour();
                if (twelve)
                    h = h % 12 == 0 ? 12 : h % 12;
                out += padded(h, std::min<qsizetype>(n, 2));
                break;
            }
            case u's':
                out += padded(tm.second(), std::min<qsizetype>(n, 2));
                break;
            }
            break;
        case Token::Dot:
            // Milliseconds were already rounded to the scale above. Example: 12.345 s with ".0" is
            // rounded to 12.3, msec is 300, and ".3" is shown. The digit tokens are skipped once
            // used.
            if (i + 1 < ts.size() && ts[i + 1].kind == Token::Digit) {
                qsizetype k = 0;
                while (i + 1 + k < ts.size() && ts[i + 1 + k].kind == Token::Digit)
                    ++k;
                out += u'.' + padded(tm.msec(), 3).left(std::min<qsizetype>(k, 3));
                i += k;
            } else {
                out += u'.';
            }
            break;
        // Other tokens show their stored text. A digit placeholder outside a fraction shows the
        // placeholder itself. Comma, percent, General and @ store no text and show nothing.
        default:
            out += t.text;
            break;
        }
    }
    return out;
}

// The decimals after the rounding, as the placeholders keep them: "0" always, "#" only when
// not a trailing zero, "?" as a space in place of a trailing zero.
QString fractionText(QString digits, const QString &placeholders)
{
    for (qsizetype i = placeholders.size() - 1; i >= 0; --i) {
        if (digits[i] != u'0' || placeholders[i] == u'0')
            break;
        if (placeholders[i] == u'#')
            digits.chop(1);
        else
            digits[i] = u' ';
    }
    return digits;
}

// Example: "1234567" becomes "1,234,567".
QString grouped(const QString &digits)
{
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString numberText(double value, const QList<Token> &ts, bool signShown)
{
    qsizetype firstDigit = -1, lastIntDigit = -1, dot = -1, exponent = -1;
    QString intPlaces, fracPlaces;
    int percents = 0;
    bool grouping = false;
    // Places are read only up to the first exponent token. Percent signs are counted anywhere in
    // the section.
    for (qsizetype i = 0; i < ts.size(); ++i) {
        const Token &t = ts[i];
        if (t.kind == Token::Percent)
            ++percents;
        if (t.kind == Token::Exponent && exponent < 0)
            exponent = i;
        if (exponent >= 0)
            continue;
        if (t.kind == Token::Dot && dot < 0) {
            dot = i;
        } else if (t.kind == Token::Digit) {
            if (firstDigit < 0)
                firstDigit = i;
            if (dot < 0) {
                intPlaces += t.text;
                lastIntDigit = i;
            } else {
                fracPlaces += t.text;
            }
        }
    }
    // Commas between integer placeholders group thousands; after the last they divide by 1000.
    for (qsizetype i = 0; i < ts.size(); ++i) {
        if (ts[i].kind != Token::Comma || firstDigit < 0)
            continue;
        if (i > firstDigit && i < lastIntDigit)
            grouping = true;
        else if (i > lastIntDigit && (dot < 0 || i < dot) && lastIntDigit >= 0)
            value /= 1000.0;
    }
    // Each percent sign multiplies by 100. Example: 0.125 with "0.0%" becomes 12.5 and shows
    // "12.5%".
    value *= std::pow(100.0, percents);
    const bool negative = value < 0;
    double magnitude = std::fabs(value);

    if (exponent >= 0) {
        // The mantissa and exponent digits come from QString::number, not from the placeholders.
        // Only literals and the exponent token are placed. Example: 12345 with "0.00E+00" gives
        // "1.23E+04". With "E-", a positive exponent drops its plus sign.
        const QString e = QString::number(magnitude, 'E', int(fracPlaces.size()));
        QString out;
        for (qsizetype i = 0; i < ts.size(); ++i) {
            if (ts[i].kind == Token::Literal)
                out += ts[i].text;
            else if (i == exponent)
                out += ts[i].text[1] == u'-'
                           ? QString(e).replace(QStringLiteral("E+"), QStringLiteral("E"))
                           : e;
        }
        return (negative && signShown ? QStringLiteral("-") : QString()) + out;
    }

    // The value is rounded to the fraction places before any test. Example: -0.004 with "0.00"
    // gives "0.00", so zero is true and no minus is shown.
    const QString fixed = QString::number(magnitude, 'f', int(fracPlaces.size()));
    const qsizetype point = fixed.indexOf(u'.');
    QString intDigits = point < 0 ? fixed : fixed.left(point);
    const QString fracDigits =
        point < 0 ? QString() : fractionText(fixed.mid(point + 1), fracPlaces);
    bool zero = true;
    for (QChar c : fixed)
        zero = zero && (c == u'0' || c == u'.');
    // A section with no digit placeholders, such as one holding only General, counts as zero only
    // when the magnitude is exactly 0.
    if (firstDigit < 0)
        zero = magnitude == 0; // "General" inside a section
    if (intDigits == u"0" && !intPlaces.contains(u'0'))
        intDigits.clear(); // "#.00" shows ".50"
    // Each "0" or "?" integer placeholder requires a digit, padded with zeros. Example: 5 with
    // "000" gives "005".
    const qsizetype minimum = intPlaces.count(u'0') + intPlaces.count(u'?');
    while (intDigits.size() < minimum)
        intDigits.prepend(u'0');
    if (grouping)
        intDigits = grouped(intDigits);

    // Placeholders with literals between them ("000-0000") are filled from the right; the
    // leftmost takes whatever digits are left.
    QString out;
    qsizetype remaining = intDigits.size();
    QStringList integerPieces;
    // Fills from the right, one digit per placeholder, and the leftmost takes the rest. Example:
    // 12345678 with "000-0000" gives "1234-5678". Once the digits run out, a placeholder takes an
    // empty piece. Grouped output skips this and places intDigits whole.
    for (qsizetype i = lastIntDigit; i >= 0 && i >= firstDigit && !grouping; --i) {
        if (ts[i].kind == Token::Digit) {
            const bool leftmost = i == firstDigit;
            const qsizetype take = leftmost ? remaining : std::min<qsizetype>(1, remaining);
            integerPieces.prepend(intDigits.mid(remaining - take, take));
            remaining -= take;
        } else if (ts[i].kind == Token::Literal) {
            integerPieces.prepend(ts[i].text);
        }
    }
    // The whole integer part is written at the first placeholder, and the other tokens in the
    // integer range are skipped. Only the first dot writes the fraction. Digit tokens after it
    // fall to default and write nothing.
    for (qsizetype i = 0; i < ts.size(); ++i) {
        const Token &t = ts[i];
        if (i == firstDigit && lastIntDigit >= 0)
            out += grouping ? intDigits : integerPieces.join(QString());
        if (lastIntDigit >= 0 && i >= firstDigit && i <= lastIntDigit)
            continue;
        switch (t.kind) {
        case Token::Literal:
            out += t.text;
            break;
        case Token::Dot:
            if (i == dot)
                out += u'.' + fracDigits;
            break;
        case Token::Percent:
            out += u'%';
            break;
        case Token::General:
        case Token::At:
            out += number(magnitude);
            break;
        default:
            break;
        }
    }
    // A minus is shown only for the first section and only when the rounded value is not zero.
    return (negative && signShown && !zero ? QStringLiteral("-") : QString()) + out;
}

} // namespace

QString number(double value)
{
    // Infinities and NaN give an empty text.
    if (!std::isfinite(value))
        return QString();
    QString out;
    // Whole numbers under 1e15 are written as plain integers. Others keep 15 significant digits,
    // so 0.1 + 0.2 shows "0.3".
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        out = QString::number(qint64(value));
    else
        out = QString::number(value, 'g', 15);
    if (out == u"-0")
        out = QStringLiteral("0");
    return out;
}

QString builtinCode(int id)
{
    // Unlisted ids, including 12 and 13, give an empty code. formatted then shows such a value
    // with number(), since the one empty section has no tokens.
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 5:
    case 37:
        return QStringLiteral("#,##0 ;(#,##0)");
    case 6:
    case 38:
        return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 7:
    case 39:
        return QStringLiteral("#,##0.00;(#,##0.00)");
    case 8:
    case 40:
        return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 9:
        return QStringLiteral("0%");
    case 10:
        return QStringLiteral("0.00%");
    case 11:
        return QStringLiteral("0.00E+00");
    case 14:
        return QStringLiteral("yyyy-mm-dd");
    case 15:
        return QStringLiteral("d-mmm-yy");
    case 16:
        return QStringLiteral("d-mmm");
    case 17:
        return QStringLiteral("mmm-yy");
    case 18:
        return QStringLiteral("h:mm AM/PM");
    case 19:
        return QStringLiteral("h:mm:ss AM/PM");
    case 20:
        return QStringLiteral("h:mm");
    case 21:
        return QStringLiteral("h:mm:ss");
    case 22:
        return QStringLiteral("yyyy-mm-dd h:mm");
    case 45:
        return QStringLiteral("mm:ss");
    case 46:
        return QStringLiteral("[h]:mm:ss");
    case 47:
        return QStringLiteral("mm:ss.0");
    case 48:
        return QStringLiteral("##0.0E+0");
    case 49:
        return QStringLiteral("@");
    // The East Asian built-ins, as a Chinese desktop defines them.
    case 27:
    case 36:
    case 50:
    case 52:
    case 57:
        return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58:
        return QStringLiteral("m\"月\"d\"日\"");
    case 30:
        return QStringLiteral("m-d-yy");
    case 31:
        return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32:
        return QStringLiteral("h\"时\"mm\"分\"");
    case 33:
        return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34:
    case 55:
        return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35:
    case 56:
        return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    default:
        return QString();
    }
}

QDateTime serialDateTime(double serial, bool date1904)
{
    // Serials outside 0 to 2958466 give an invalid QDateTime. With the 1900 system, serial 1 is
    // 1900-01-01 and serial 61 is 1900-03-01. With date1904, serial 0 is 1904-01-01.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return {};
    // Serial 60 is the 29 February 1900 that never was; days before it count from 1899-12-31.
    const QDate base =
        date1904 ? QDate(1904, 1, 1) : (serial < 60 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
    // The serial is rounded to whole milliseconds first. The whole days come from integer division
    // and the remainder becomes the time. Example: 1.5 gives 1900-01-01 12:00.
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    const qint64 days = ms / 86400000;
    return QDateTime(base.addDays(days), QTime(0, 0).addMSecs(int(ms % 86400000)));
}

namespace {

// A format code taken apart: its sections and their tokens.
struct ParsedCode
{
    QStringList sections;
    QList<QList<Token>> tokens;
};

// Returns a reference into this thread's cache. A later call on the same thread may clear or grow
// the cache, so the reference is used only within one formatted call.
const ParsedCode &parsed(const QString &code)
{
    // A workbook has a few dozen codes; a bound keeps a hostile one from growing this.
    thread_local QHash<QString, ParsedCode> cache;
    auto found = cache.constFind(code);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= 4096)
        cache.clear();
    ParsedCode p;
    p.sections = sections(code);
    for (const QString &section : std::as_const(p.sections))
        p.tokens.append(tokens(section));
    return *cache.insert(code, p);
}

} // namespace

// Codes longer than kMaxCodeLength are not parsed; the plain number is shown instead.
QString formatted(double value, const QString &code, bool date1904)
{
    if (!std::isfinite(value))
        return QString();
    if (code.size() > kMaxCodeLength)
        return number(value);
    const ParsedCode &p = parsed(code);
    const QStringList &parts = p.sections;
    qsizetype which = 0;
    // A negative value uses section 2 only when it exists and is not empty. Zero uses section 3
    // when there are three or more. A fourth section is never chosen here. Example: with "0;;",
    // zero shows empty text, while -5 falls back to section 1 and shows "-5".
    if (value < 0 && parts.size() >= 2 && !parts[1].isEmpty())
        which = 1;
    else if (value == 0 && parts.size() >= 3)
        which = 2;
    const QList<Token> &ts = p.tokens[which];
    if (ts.isEmpty())
        return which == 0 && parts[0].isEmpty() ? number(value) : QString();
    if (isDateSection(ts))
        return dateText(value, ts, date1904);
    // A negative section shows its own signs; the first section shows the minus itself.
    return numberText(which == 1 ? std::fabs(value) : value, ts, which == 0);
}

} // namespace CellText
