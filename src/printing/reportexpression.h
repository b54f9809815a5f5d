#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// What expressions in texts read: a field of a data set (the row the band stands on) and the
// sum of a field over a master band's rows. Names are matched without regard to case.
class ReportScope
{
public:
    virtual ~ReportScope() = default;
    // Nothing when the data set or the field is unknown.
    virtual std::optional<QVariant> field(const QString &set, const QString &name) const = 0;
    virtual std::optional<QVariant> sum(const QString &set, const QString &name,
                                        const QString &band) const = 0;
};

// The bracketed parts of a text: [C."Company"], [DATE], [Time], [SUM(<S."number">,MasterData1)].
namespace ReportExpression {

struct FieldRef
{
    QString set;
    QString field;
    QString band; // set for sums
};

// The text with every expression replaced by its value. An unknown data set or field gives
// an empty text and is named in *unknown; brackets that hold no expression stay as written.
QString expand(const QString &text, const ReportScope &scope, QStringList *unknown = nullptr);
// The fields and sums a text refers to.
QList<FieldRef> references(const QString &text);
// A value as reports show it: dates yyyy-MM-dd, numbers without trailing zeros.
QString format(const QVariant &value);

} // namespace ReportExpression
