#include "reportdocument.h"

QFont PlacedItem::font() const
{
    QFont f(family);
    f.setPointSizeF(fontSize);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

QStringList ReportDocument::texts(int page) const
{
    QStringList out;
    for (const PlacedItem &item : pages.value(page).items)
        if (item.kind == PlacedItem::Kind::Text)
            out << item.text;
    return out;
}
