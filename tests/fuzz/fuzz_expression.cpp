// The bracketed expressions of a template's texts and display formats: the first line is
// the text, the second the format.
#include "printing/reportexpression.h"

#include <QDate>

#include <cstdint>

namespace {

// Answers every lookup with fixed values so that expansion reaches the formatting paths. Only set
// "S" is known, in any case. A name starting with d gives a date, one starting with n gives a
// negative number, and any other name gives itself.
class Scope : public ReportScope
{
public:
    std::optional<QVariant> field(const QString &set, const QString &name) const override
    {
        if (set.compare(QLatin1String("S"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        if (name.startsWith(u'd', Qt::CaseInsensitive))
            return QVariant(QDate(2024, 2, 29));
        if (name.startsWith(u'n', Qt::CaseInsensitive))
            return QVariant(-1234567.891);
        return QVariant(name);
    }
    std::optional<QVariant> aggregate(const QString &function, const QString &, const QString &,
                                      const QString &) const override
    {
        // Every aggregate runs over one fixed list: a number, a null, a text and a value near the
        // double range limit, whatever function or field is asked for.
        return ReportExpression::aggregate(function, {1.5, QVariant(), QStringLiteral("x"), 1e300});
    }
    int page() const override { return 2; }
    int pages() const override { return 3; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString all = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // The text and format are split at the first newline only, so any later newline stays in the
    // format. Without one, the format is empty.
    const qsizetype nl = all.indexOf(u'\n');
    const QString text = nl < 0 ? all : all.left(nl);
    const QString format = nl < 0 ? QString() : all.mid(nl + 1);
    const Scope scope;
    QStringList unknown;
    (void)ReportExpression::expand(text, scope, &unknown, format);
    (void)ReportExpression::references(text);
    (void)ReportExpression::format(QVariant(1e15), format);
    (void)ReportExpression::format(QVariant(QDate(1, 1, 1)), format);
    (void)ReportExpression::format(QVariant(text), format);
    return 0;
}
