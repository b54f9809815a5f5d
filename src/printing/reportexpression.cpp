/*
 * Finds the bracketed expressions in report texts and turns them into shown values. walk finds
 * each [ ] pair, parsed (a per-thread cache over parse) sorts its inner text into a page word, a
 * set.field reference or an aggregate, and expand asks the ReportScope for the value and shows it
 * through format. format picks a number pattern, which numberIn applies, or a date pattern, which
 * toQtPattern translates into Qt's format letters, cached per thread by qtPattern. references
 * reuses walk and the parser only to gather field and aggregate references, and discards the text
 * walk builds.
 */
#include "reportexpression.h"

#include "model/clock.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

namespace {

// None marks brackets that hold no expression; expand gives those back exactly as written.
enum class Kind { None, Date, Time, Page, Pages, Field, Aggregate };

struct Parsed
{
    Kind kind = Kind::None;
    ReportExpression::FieldRef ref;
};

Parsed parse(const QString &inner)
{
    // The whole inner text must be a word, a dot and a double-quoted field name: C."Company" gives
    // set C and field Company.
    static const QRegularExpression field(
        QString::fromLatin1(R"re(^\s*(\w+)\s*\.\s*"([^"]+)"\s*$)re"));
    // SUM(<S."number">,MasterData1) captures the function, the set, the field and the band; the
    // function word matches in any case.
    static const QRegularExpression aggregate(
        QString::fromLatin1(R"re(^\s*(SUM|AVG|MIN|MAX)\s*\(\s*<\s*(\w+)\s*\.\s*"([^"]+)"\s*>)re"
                            R"re(\s*,\s*(\w+)\s*\)\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression count(
        QString::fromLatin1(R"re(^\s*COUNT\s*\(\s*(\w+)\s*\)\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    Parsed p;
    const QString t = inner.trimmed();
    // The keywords are compared with the trimmed text ignoring case, so [ page ] and [PAGE#] both
    // give Page; the patterns below take the untrimmed text but allow spaces at both ends
    // themselves.
    const auto is = [&t](const char *word) {
        return t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    };
    if (is("DATE")) {
        p.kind = Kind::Date;
    } else if (is("TIME")) {
        p.kind = Kind::Time;
    } else if (is("PAGE") || is("PAGE#")) {
        p.kind = Kind::Page;
    } else if (is("PAGES") || is("TOTALPAGES#")) {
        p.kind = Kind::Pages;
    } else if (const auto m = field.match(inner); m.hasMatch()) {
        p.kind = Kind::Field;
        p.ref = {m.captured(1), m.captured(2), {}, {}};
    } else if (const auto a = aggregate.match(inner); a.hasMatch()) {
        p.kind = Kind::Aggregate;
        // FieldRef is filled in the order set, field, band, function, and the function is
        // upper-cased, so sum and SUM give the same reference.
        p.ref = {a.captured(2), a.captured(3), a.captured(4), a.captured(1).toUpper()};
    } else if (const auto c = count.match(inner); c.hasMatch()) {
        p.kind = Kind::Aggregate;
        // COUNT names only a band; its set and field stay empty.
        p.ref = {{}, {}, c.captured(1), QStringLiteral("COUNT")};
    }
    return p;
}

// A template holds few expressions, each expanded once per row: parsed once.
Parsed parsed(const QString &inner)
{
    // The cache holds at most 1000 texts; when full it is emptied whole instead of dropping one
    // entry, which keeps memory bounded. Being thread_local, it needs no locking.
    constexpr int kMaxExpressions = 1000;
    thread_local QHash<QString, Parsed> known;
    if (const auto it = known.constFind(inner); it != known.constEnd())
        return *it;
    if (known.size() >= kMaxExpressions)
        known.clear();
    return *known.insert(inner, parse(inner));
}

QString trimZeros(QString s)
{
    // Only a number with a point loses trailing zeros, so "100" keeps its zeros: "12.5000" becomes
    // "12.5", "3.0000" becomes "3", and "-0.0000" becomes "-0", which is then shown as "0".
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Walks the bracketed parts of `text`, handing each inner text to `visit`.
template <typename Visit> QString walk(const QString &text, Visit visit)
{
    QString out;
    int from = 0;
    // An "[" with no "]" after it ends the scan and the rest is copied unchanged, as in "a [b".
    // The search for "]" starts after the "[", so "[x[y]" has the inner text "x[y".
    while (from < text.size()) {
        const int open = text.indexOf(u'[', from);
        const int close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close < 0) {
            out += text.mid(from);
            break;
        }
        out += text.mid(from, open - from);
        const QString inner = text.mid(open + 1, close - open - 1);
        const QString whole = text.mid(open, close - open + 1);
        const QString part = visit(inner, whole);
        // "第&[Page]页": a "&" joining text to an expression is not printed.
        if (part != whole && out.endsWith(u'&'))
            out.chop(1);
        out += part;
        from = close + 1;
    }
    return out;
}

// The date and time of a value that holds one, a date standing for its midnight.
std::optional<QDateTime> dateTimeOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().startOfDay();
    case QMetaType::QDateTime:
        return value.toDateTime();
    default:
        break;
    }
    // A timestamp text such as "2024-03-05 14:30" gives that day at 14:30: a five-character time
    // is read as HH:mm, one with seconds as ISO; fractions of a second and a zone suffix are
    // matched only so the whole text fits, and an unreadable time gives midnight.
    static const QRegularExpression stamp(QString::fromLatin1(
        R"(^(\d{4}-\d\d-\d\d)(?:[T ](\d\d:\d\d(?::\d\d)?)(?:\.\d+)?(Z|[+-]\d\d:?\d\d)?)?$)"));
    if (value.typeId() == QMetaType::QString)
        if (const auto m = stamp.match(value.toString()); m.hasMatch()) {
            const QDate day = QDate::fromString(m.captured(1), Qt::ISODate);
            const QString time = m.captured(2);
            const QTime at = time.isEmpty()     ? QTime(0, 0)
                             : time.size() == 5 ? QTime::fromString(time, QStringLiteral("HH:mm"))
                                                : QTime::fromString(time, Qt::ISODate);
            return QDateTime(day, at.isValid() ? at : QTime(0, 0));
        }
    return std::nullopt;
}

// Date patterns are read as the office's templates were always written: letters in either
// case, "m"/"mm" the month except right after the hours ("hh:mm"), "n"/"nn" the minutes,
// "am/pm" the half of the day, quoted parts as written. Qt's own patterns ("yyyy年M月d日",
// "HH:mm") mean the same under these rules.
QString toQtPattern(const QString &p)
{
    QString out;
    QChar last;
    for (int i = 0; i < p.size();) {
        const QChar c = p[i];
        // A quoted part runs to the next quote of the same kind, or to the end of the pattern;
        // single quotes inside are doubled as Qt's format needs, so "h'r" becomes 'h''r'.
        if (c == u'\'' || c == u'"') {
            int end = int(p.indexOf(c, i + 1));
            if (end < 0)
                end = int(p.size());
            QString literal = p.mid(i + 1, end - i - 1);
            out += u'\'' + literal.replace(u'\'', QStringLiteral("''")) + u'\'';
            i = end + 1;
            continue;
        }
        // Non-ASCII characters and non-letters pass through unchanged, so "年" and ":" in
        // "yyyy年M月d日" need no quoting. They also leave `last` as it was.
        if (c.unicode() >= 128 || !c.isLetter()) {
            out += c;
            ++i;
            continue;
        }
        if (p.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += QStringLiteral("AP");
            i += 5;
            continue;
        }
        // n is the length of the run of one letter in either case: "YYYY" gives 4, "mM" gives 2.
        int n = 1;
        while (i + n < p.size() && p[i + n].toUpper() == c.toUpper())
            ++n;
        const char k = char(c.toUpper().unicode());
        const auto twoOrOne = [n](QChar letter) { return QString(n >= 2 ? 2 : 1, letter); };
        switch (k) {
        case 'Y':
            // One or two y give a two-digit year; three or more give four digits.
            out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case 'M':
            // Right after an hours run, M means minutes: in "hh:mm" the ":" leaves last at H, so
            // "mm" becomes minutes; in "yyyy-mm-dd" last is Y, so "mm" becomes "MM". A month run
            // is capped at four letters.
            out += last == u'H' ? twoOrOne(u'm') : QString(std::min(n, 4), u'M');
            break;
        case 'N':
            out += twoOrOne(u'm');
            break;
        case 'D':
            out += QString(std::min(n, 4), u'd');
            break;
        case 'H':
            out += twoOrOne(u'h');
            break;
        case 'S':
            out += twoOrOne(u's');
            break;
        case 'Z':
            out += n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        default:
            // Any other letter is quoted so that Qt shows it rather than reading it as a format
            // letter: "T" becomes 'T'.
            out += u'\'' + QString(n, c) + u'\'';
            break;
        }
        last = QChar::fromLatin1(k);
        i += n;
    }
    return out;
}

QString qtPattern(const QString &pattern)
{
    // The same bounded per-thread cache as parsed, here at most 256 patterns.
    thread_local QHash<QString, QString> known;
    if (const auto it = known.constFind(pattern); it != known.constEnd())
        return *it;
    if (known.size() >= 256)
        known.clear();
    return *known.insert(pattern, toQtPattern(pattern));
}

// Text counts as a date only when its day is a real day ("2024-02-30" does not), and any time part
// is dropped; this decides whether format shows the value as yyyy-MM-dd.
std::optional<QDate> dateOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    default:
        break;
    }
    // A date stored as text (SQLite).
    static const QRegularExpression stamp(QString::fromLatin1(
        R"(^(\d{4}-\d\d-\d\d)([T ]\d\d:\d\d(:\d\d(\.\d+)?)?(Z|[+-]\d\d:?\d\d)?)?$)"));
    // "2024-02-30" is a text that looks like a date, and shows as written.
    if (value.typeId() == QMetaType::QString)
        if (const auto m = stamp.match(value.toString()); m.hasMatch())
            if (const QDate d = QDate::fromString(m.captured(1), Qt::ISODate); d.isValid())
                return d;
    return std::nullopt;
}

std::optional<double> numberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toDouble();
    case QMetaType::QString: {
        bool ok = false;
        const double v = value.toString().trimmed().toDouble(&ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A comma goes before each digit whose count of remaining digits is a multiple of three: "1234567"
// becomes "1,234,567", "123" stays as it is.
QString grouped(const QString &digits)
{
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString numberIn(double v, const QString &pattern)
{
    // The decimals are the 0s and #s right after the first point: "#,##0.00" gives 2 and "0" gives
    // 0. A # fixes a decimal just as a 0 does.
    const int point = int(pattern.indexOf(u'.'));
    int decimals = 0;
    if (point >= 0)
        for (int i = point + 1; i < pattern.size() && (pattern[i] == u'0' || pattern[i] == u'#');
             ++i)
            ++decimals;
    QString s = QString::number(std::abs(v), 'f', decimals);
    // The sign is kept only when the rounded digits are not all zero, so -0.004 in "0.00" shows
    // "0.00", not "-0.00".
    const bool negative = v < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (pattern.contains(u',')) {
        const int dot = int(s.indexOf(u'.'));
        // A comma anywhere in the pattern groups the whole-number part by threes; the decimals are
        // left ungrouped.
        s = grouped(dot < 0 ? s : s.left(dot)) + (dot < 0 ? QString() : s.mid(dot));
    }
    return negative ? u'-' + s : s;
}

} // namespace

namespace ReportExpression {

QString format(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return trimZeros(QString::number(value.toDouble(), 'f', 4));
    if (const auto d = dateOf(value))
        return d->toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

QString format(const QVariant &value, const QString &pattern)
{
    if (pattern.isEmpty() || !value.isValid() || value.isNull())
        return format(value);
    // A pattern containing 0 or # is numeric, any other a date pattern. A numeric pattern on a
    // non-number, or a date pattern on a value that is not a date, falls back to format(value).
    const bool numeric = pattern.contains(u'0') || pattern.contains(u'#');
    if (numeric) {
        if (const auto n = numberOf(value))
            return numberIn(*n, pattern);
    } else if (const auto d = dateTimeOf(value)) {
        return d->toString(qtPattern(pattern));
    }
    return format(value);
}

std::optional<QVariant> aggregate(const QString &function, const QList<QVariant> &values)
{
    const QString fn = function.toUpper();
    // COUNT counts every value, empty ones included.
    if (fn == QLatin1String("COUNT"))
        return QVariant(double(values.size()));
    double sum = 0;
    int counted = 0;
    std::optional<double> low, high;
    for (const QVariant &v : values) {
        const std::optional<double> n = numberOf(v);
        if (!n)
            continue;
        sum += *n;
        ++counted;
        low = low ? std::min(*low, *n) : *n;
        high = high ? std::max(*high, *n) : *n;
    }
    // Values {2, "3", null, "x"} count 2 numbers: SUM 5, AVG 2.5, MIN 2, MAX 3, while COUNT gives
    // 4. With no numbers at all, SUM is 0 and AVG, MIN and MAX are invalid values, which show as
    // empty text.
    if (fn == QLatin1String("SUM"))
        return QVariant(sum);
    if (fn == QLatin1String("AVG"))
        return counted ? QVariant(sum / counted) : QVariant();
    if (fn == QLatin1String("MIN"))
        return low ? QVariant(*low) : QVariant();
    if (fn == QLatin1String("MAX"))
        return high ? QVariant(*high) : QVariant();
    // An unknown function gives nothing, which expand handles like an unknown field.
    return std::nullopt;
}

QString expand(const QString &text, const ReportScope &scope, QStringList *unknown,
               const QString &pattern, bool *fromText)
{
    return walk(text, [&](const QString &inner, const QString &whole) -> QString {
        const Parsed p = parsed(inner);
        std::optional<QVariant> v;
        switch (p.kind) {
        case Kind::None:
            return whole;
        case Kind::Date:
            // A pattern without a 0 is taken as a date pattern; an empty or numeric one gives the
            // fixed ISO form. DATE is formatted at midnight of today, so any time letters in its
            // pattern show zeros.
            return pattern.isEmpty() || pattern.contains(u'0')
                       ? Clock::today().toString(QStringLiteral("yyyy-MM-dd"))
                       : Clock::today().startOfDay().toString(qtPattern(pattern));
        case Kind::Time:
            return pattern.isEmpty() || pattern.contains(u'0')
                       ? Clock::now().time().toString(QStringLiteral("hh:mm:ss"))
                       : Clock::now().toString(qtPattern(pattern));
        // Page numbers ignore the pattern.
        case Kind::Page:
            return QString::number(scope.page());
        case Kind::Pages:
            return QString::number(scope.pages());
        case Kind::Field:
            v = scope.field(p.ref.set, p.ref.field);
            break;
        case Kind::Aggregate:
            v = scope.aggregate(p.ref.function, p.ref.set, p.ref.field, p.ref.band);
            break;
        }
        // Nothing from the scope is shown as empty text, and each distinct bracket text is added
        // to *unknown only once.
        if (!v) {
            if (unknown && !unknown->contains(whole))
                *unknown << whole;
            return {};
        }
        // fromText is only ever turned true here, never back to false, so the caller starts it
        // false.
        if (fromText && v->typeId() == QMetaType::QString)
            *fromText = true;
        return format(*v, pattern);
    });
}

QList<FieldRef> references(const QString &text)
{
    QList<FieldRef> out;
    // Only the references are kept; the visitor returns empty text and the text walk builds is
    // dropped.
    walk(text, [&](const QString &inner, const QString &) {
        const Parsed p = parsed(inner);
        if (p.kind == Kind::Field || p.kind == Kind::Aggregate)
            out << p.ref;
        return QString();
    });
    return out;
}

} // namespace ReportExpression
