#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What expressions in texts read: a field of a data set (the row the band stands on), an
// aggregate of a field over a master band's rows, and the page numbers. Names are matched
// without regard to case.
class ReportScope
{
public:
    virtual ~ReportScope() = default;
    // Nothing when the data set or the field is unknown.
    virtual std::optional<QVariant> field(const QString &set, const QString &name) const = 0;
    // `function` is SUM, COUNT, AVG, MIN or MAX; COUNT has no set and field.
    virtual std::optional<QVariant> aggregate(const QString &function, const QString &set,
                                              const QString &name, const QString &band) const = 0;
    // The page being laid out (from 1) and the report's page count; 0 while unknown.
    virtual int page() const { return 0; }
    virtual int pages() const { return 0; }
};

// The bracketed parts of a text: [C."Company"], [DATE], [Time], [Page], [Pages],
// [SUM(<S."number">,MasterData1)], [COUNT(MasterData1)], AVG, MIN, MAX.
namespace ReportExpression {

struct FieldRef
{
    QString set;
    QString field;
    QString band;     // set for aggregates
    QString function; // SUM, COUNT, AVG, MIN, MAX; empty for a field
};

// The text with every expression replaced by its value shown in `format` (see format()).
// An unknown data set or field gives an empty text and is named in *unknown; brackets that
// hold no expression stay as written.
// *fromText turns true when a value came from a text (a code stays a text in a sheet).
QString expand(const QString &text, const ReportScope &scope, QStringList *unknown = nullptr,
               const QString &format = {}, bool *fromText = nullptr);
// The fields and aggregates a text refers to.
QList<FieldRef> references(const QString &text);
// A value as reports show it: dates yyyy-MM-dd, numbers without trailing zeros.
QString format(const QVariant &value);
// A value in a display format: numbers in "#,##0.00" style (a comma groups thousands, the
// zeros after the point fix the decimals), dates in a date pattern ("yyyy年M月d日",
// "yyyy-mm-dd hh:nn:ss": "mm" is the month unless it follows the hours, "nn" the minutes).
// A value the format does not fit shows as format(value).
QString format(const QVariant &value, const QString &pattern);
// The aggregate of some values: SUM and AVG over numbers, COUNT of all, MIN and MAX over the
// values that are not empty. Nothing for an unknown function.
std::optional<QVariant> aggregate(const QString &function, const QList<QVariant> &values);

} // namespace ReportExpression
