#include "reportdocument.h"

QFont PlacedItem::font() const
{
    QFont f(family);
    f.setPointSizeF(fontSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

void PlacedItem::translate(double dx, double dy)
{
    rect.translate(dx, dy);
    line.translate(dx, dy);
    for (QRectF &bar : bars)
        bar.translate(dx, dy);
}

QRectF PlacedItem::bounds() const
{
    if (kind == Kind::Line)
        return QRectF(line.p1(), line.p2()).normalized();
    return rect;
}

QStringList ReportDocument::texts(int page) const
{
    QStringList out;
    for (const PlacedItem &item : pages.value(page).items)
        if (item.kind == PlacedItem::Kind::Text)
            out << item.text;
    return out;
}
