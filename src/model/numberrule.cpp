/*
 * Decides whether text or a cell value is a number a column can hold. Text is matched against
 * fixed patterns (digits only for Int columns, decimals with an optional exponent otherwise),
 * converted in the C locale and then range-checked. Rejected text also records whether a single
 * comma in place of the point would have made it a number, so refusal() can add a hint. checkRows
 * applies the same reading to every numeric column of a record set.
 */
#include "numberrule.h"

#include "recordset.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

const QRegularExpression &decimalPattern()
{
    // Accepts '12', '12.', '.5' and '-1.5e3'; rejects '.', '1,5' and inner blanks.
    static const QRegularExpression re(
        QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return re;
}

const QRegularExpression &integerPattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?\d+$)"));
    return re;
}

const QRegularExpression &decimalPrefix()
{
    // Every part is optional, so partial input such as '', '-', '.' or '1e' matches while it is
    // typed.
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(\d*\.?\d*)([eE][+-]?\d*)?$)"));
    return re;
}

NumberReading inRange(double v, ColumnKind kind)
{
    NumberReading r;
    r.value = v;
    // Infinity and NaN are out of range; an Int value must be whole and within 32 bits, so 3.5 and
    // 3e9 are refused, and other kinds must stay strictly below kLimit in size, so exactly 1e15 is
    // refused.
    if (!std::isfinite(v))
        r.status = NumberReading::Status::OutOfRange;
    else if (kind == ColumnKind::Int)
        r.status = (v >= std::numeric_limits<qint32>::min() &&
                    v <= std::numeric_limits<qint32>::max() && std::trunc(v) == v)
                       ? NumberReading::Status::Ok
                       : NumberReading::Status::OutOfRange;
    else
        r.status = std::fabs(v) < NumberRule::kLimit ? NumberReading::Status::Ok
                                                     : NumberReading::Status::OutOfRange;
    return r;
}

} // namespace

namespace NumberRule {

bool isNumeric(ColumnKind kind)
{
    return kind == ColumnKind::Money || kind == ColumnKind::Float || kind == ColumnKind::Int;
}

NumberReading read(QStringView text, ColumnKind kind)
{
    const QString t = text.trimmed().toString();
    NumberReading r;
    // Blank text stays Empty, which checkRows accepts as no value rather than zero.
    if (t.isEmpty())
        return r;
    const bool whole = kind == ColumnKind::Int;
    // Int columns refuse a point or exponent outright: '1.0' reads as NotNumber, not as 1.
    if (!(whole ? integerPattern() : decimalPattern()).match(t).hasMatch()) {
        r.status = NumberReading::Status::NotNumber;
        QString pointed = t;
        // A full-width comma counts as a comma; '1,5' becomes '1.5' and matches, so commaPoint is
        // set, while '1,2,3' has two commas and does not.
        pointed.replace(u'，', u',');
        r.commaPoint = pointed.count(u',') == 1 &&
                       decimalPattern().match(pointed.replace(u',', u'.')).hasMatch();
        return r;
    }
    bool ok = false;
    // The C locale reads "." as the decimal point whatever the desktop uses.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok) // the digits are fine but the value overflows a double
        return inRange(std::numeric_limits<double>::infinity(), kind);
    return inRange(v, kind);
}

NumberReading read(const QVariant &value, ColumnKind kind)
{
    // Null is Empty before the type is looked at.
    if (value.isNull())
        return {};
    // Numeric types are range-checked directly; anything else, such as text from an editor, goes
    // through the text rules.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return inRange(value.toDouble(), kind);
    default:
        return read(QStringView(value.toString()), kind);
    }
}

bool isPrefix(QStringView text, ColumnKind kind)
{
    const QString t = text.toString();
    // Int accepts a lone sign here; the decimal prefix pattern already allows one.
    if (kind == ColumnKind::Int)
        return t.isEmpty() || t == u'-' || t == u'+' || integerPattern().match(t).hasMatch();
    return decimalPrefix().match(t).hasMatch();
}

QString refusal(const QString &label, NumberReading::Status status)
{
    switch (status) {
    case NumberReading::Status::NotNumber:
        return label + QStringLiteral("必须是数字");
    case NumberReading::Status::OutOfRange:
        return label + QStringLiteral("超出范围");
    default:
        return {};
    }
}

QString refusal(const QString &label, const NumberReading &reading)
{
    // The comma hint applies only to NotNumber readings.
    if (reading.status == NumberReading::Status::NotNumber && reading.commaPoint)
        return label + QStringLiteral("必须是数字，小数点请用“.”");
    return refusal(label, reading.status);
}

std::optional<QString> checkRows(const RecordSet &set, const QHash<QString, QString> &labels,
                                 int *row)
{
    struct Field
    {
        int index;
        ColumnKind kind;
        QString label;
    };
    QList<Field> fields;
    // Columns are chosen by the schema's definition for the update table, not by the driver's
    // type; fields the schema does not define are skipped.
    for (int f = 0; f < set.fieldCount(); ++f) {
        const ColumnDef *def = Schema::columnDef(set.updateTable(), set.fieldName(f));
        if (!def || !isNumeric(def->kind))
            continue;
        // Labels are looked up by the lower-cased field name, so the hash's keys must be lower
        // case.
        QString label = labels.value(set.fieldName(f).toLower());
        if (label.isEmpty())
            label = set.caption(f);
        fields << Field{f, def->kind, label};
    }
    // Rows outside, columns inside, so the first bad cell of the earliest row is the one reported.
    for (int r = 0; r < set.rowCount(); ++r)
        for (const Field &f : std::as_const(fields)) {
            const NumberReading n = read(set.value(r, f.index), f.kind);
            if (n.status == NumberReading::Status::Ok || n.status == NumberReading::Status::Empty)
                continue;
            if (row)
                *row = r;
            return refusal(f.label, n);
        }
    return std::nullopt;
}

} // namespace NumberRule
