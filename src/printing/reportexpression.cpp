#include "reportexpression.h"

#include "clock.h"

#include <QDate>
#include <QRegularExpression>

namespace {

enum class Kind { None, Date, Time, Field, Sum };

struct Parsed
{
    Kind kind = Kind::None;
    ReportExpression::FieldRef ref;
};

Parsed parse(const QString &inner)
{
    static const QRegularExpression field(
        QString::fromLatin1(R"re(^\s*(\w+)\s*\.\s*"([^"]+)"\s*$)re"));
    static const QRegularExpression sum(
        QString::fromLatin1(
            R"re(^\s*SUM\s*\(\s*<\s*(\w+)\s*\.\s*"([^"]+)"\s*>\s*,\s*(\w+)\s*\)\s*$)re"),
        QRegularExpression::CaseInsensitiveOption);
    Parsed p;
    const QString t = inner.trimmed();
    if (t.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0) {
        p.kind = Kind::Date;
    } else if (t.compare(QLatin1String("TIME"), Qt::CaseInsensitive) == 0) {
        p.kind = Kind::Time;
    } else if (const auto m = field.match(inner); m.hasMatch()) {
        p.kind = Kind::Field;
        p.ref = {m.captured(1), m.captured(2), {}};
    } else if (const auto s = sum.match(inner); s.hasMatch()) {
        p.kind = Kind::Sum;
        p.ref = {s.captured(1), s.captured(2), s.captured(3)};
    }
    return p;
}

QString trimZeros(QString s)
{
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
    while (from < text.size()) {
        const int open = text.indexOf(u'[', from);
        const int close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        if (close < 0) {
            out += text.mid(from);
            break;
        }
        out += text.mid(from, open - from);
        const QString inner = text.mid(open + 1, close - open - 1);
        out += visit(inner, text.mid(open, close - open + 1));
        from = close + 1;
    }
    return out;
}

} // namespace

namespace ReportExpression {

QString format(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return trimZeros(QString::number(value.toDouble(), 'f', 4));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        break;
    }
    // A date stored as text (SQLite) prints as its date.
    static const QRegularExpression stamp(QString::fromLatin1(
        R"(^(\d{4}-\d\d-\d\d)[T ]\d\d:\d\d(:\d\d(\.\d+)?)?(Z|[+-]\d\d:?\d\d)?$)"));
    const QString s = value.toString();
    if (const auto m = stamp.match(s); m.hasMatch())
        return m.captured(1);
    return s;
}

QString expand(const QString &text, const ReportScope &scope, QStringList *unknown)
{
    return walk(text, [&](const QString &inner, const QString &whole) -> QString {
        const Parsed p = parse(inner);
        std::optional<QVariant> v;
        switch (p.kind) {
        case Kind::None:
            return whole;
        case Kind::Date:
            return Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
        case Kind::Time:
            return Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
        case Kind::Field:
            v = scope.field(p.ref.set, p.ref.field);
            break;
        case Kind::Sum:
            v = scope.sum(p.ref.set, p.ref.field, p.ref.band);
            break;
        }
        if (!v) {
            if (unknown && !unknown->contains(whole))
                *unknown << whole;
            return {};
        }
        return format(*v);
    });
}

QList<FieldRef> references(const QString &text)
{
    QList<FieldRef> out;
    walk(text, [&](const QString &inner, const QString &) {
        const Parsed p = parse(inner);
        if (p.kind == Kind::Field || p.kind == Kind::Sum)
            out << p.ref;
        return QString();
    });
    return out;
}

} // namespace ReportExpression
