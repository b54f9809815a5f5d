/*
 * Gives the template structures their lookups and the band-type names the template file uses. It
 * turns the sheet for landscape and works out the step between columns. Objects and bands are
 * found by name without regard to case. One table maps band types to names in both directions, so
 * writing and reading agree.
 */
#include "reporttemplate.h"

#include <algorithm>

namespace {

struct TypeName
{
    ReportBand::Type type;
    const char *name;
};

constexpr TypeName kTypeNames[] = {
    {ReportBand::Type::ReportTitle, "reportTitle"},
    {ReportBand::Type::PageHeader, "pageHeader"},
    {ReportBand::Type::ColumnHeader, "columnHeader"},
    {ReportBand::Type::GroupHeader, "groupHeader"},
    {ReportBand::Type::MasterData, "masterData"},
    {ReportBand::Type::GroupFooter, "groupFooter"},
    {ReportBand::Type::Summary, "summary"},
    {ReportBand::Type::PageFooter, "pageFooter"},
};

} // namespace

QSizeF ReportPage::size() const
{
    // Landscape puts the longer side across whatever order the sides were stored in, e.g. 210 by
    // 297 gives 297 by 210; portrait returns them as stored, unturned.
    const double shortSide = std::min(width, height);
    const double longSide = std::max(width, height);
    if (landscape)
        return {longSide, shortSide};
    return {width, height};
}

double ReportPage::columnStep() const
{
    // A column count of zero or less counts as one, so the division never divides by zero; e.g.
    // the default 190 mm printable width over 2 columns steps 95 mm.
    const int n = std::max(1, columns);
    return columnWidth > 0 ? columnWidth : printableWidth() / n;
}

ReportObject *ReportTemplate::findObject(const QString &name)
{
    // Bands are searched in order and objects within each, so a name repeated across bands finds
    // the earliest one.
    for (ReportBand &band : bands)
        for (ReportObject &o : band.objects)
            if (o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
    return nullptr;
}

const ReportBand *ReportTemplate::findBand(const QString &name) const
{
    for (const ReportBand &band : bands)
        if (band.name.compare(name, Qt::CaseInsensitive) == 0)
            return &band;
    return nullptr;
}

QString ReportTemplate::defaultFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

QString bandTypeName(ReportBand::Type type)
{
    for (const TypeName &t : kTypeNames)
        if (t.type == type)
            return QLatin1String(t.name);
    return {};
}

bool bandTypeFromName(const QString &name, ReportBand::Type *type)
{
    // Leaves *type untouched when nothing matches; case is ignored, so "MasterData" reads as
    // masterData.
    for (const TypeName &t : kTypeNames)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            *type = t.type;
            return true;
        }
    return false;
}
