/*
 * Builds fonts for placed items, moves and measures them, and writes a prepared report to a binary
 * file and reads it back. save writes a header (kMagic, kVersion), the problems list, then each
 * page's size and item count followed by its items, then the outline; load reads the same fields
 * in the same order, so writeItem, readItem and kVersion must change together. load builds a local
 * document and moves it into *doc only after every check has passed, so a refused file leaves *doc
 * as it was.
 */
#include "reportdocument.h"

#include <QDataStream>
#include <QFile>
#include <QSaveFile>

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

// A line's box is built from its two end points and normalized, so a line drawn right to left or
// upward still gets a positive width and height; every other kind uses its rect.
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

namespace {

constexpr quint32 kMagic = 0x4b375052; // "K7PR"
constexpr quint16 kVersion = 1;
// Upper bounds for the counts read from a file, checked before each loop so that a damaged count
// is refused before it can drive a huge number of reads.
constexpr int kMaxPages = 100000;
constexpr int kMaxItems = 1000000;

// The order of these fields is the file format: readItem reads exactly this sequence, with the
// enums and flags widened to qint32.
void writeItem(QDataStream &out, const PlacedItem &i)
{
    out << qint32(i.kind) << i.name << i.rect << i.line << i.text << i.family << i.fontSize
        << i.bold << i.italic << i.underline << qint32(i.align) << qint32(i.sides) << i.fill
        << i.lineWidth << i.fromText << i.image << i.bars;
}

bool readItem(QDataStream &in, PlacedItem *i)
{
    qint32 kind = 0, align = 0, sides = 0;
    in >> kind >> i->name >> i->rect >> i->line >> i->text >> i->family >> i->fontSize >> i->bold >>
        i->italic >> i->underline >> align >> sides >> i->fill >> i->lineWidth >> i->fromText >>
        i->image >> i->bars;
    // Kind is checked against its last value, Bars, so a stored number outside 0 to 3 refuses the
    // file instead of making an invalid Kind.
    if (kind < 0 || kind > int(PlacedItem::Kind::Bars))
        return false;
    i->kind = PlacedItem::Kind(kind);
    i->align = Qt::Alignment(align);
    i->sides = sides;
    return in.status() == QDataStream::Ok;
}

} // namespace

bool ReportDocument::save(const QString &path, QString *error) const
{
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed save
    // leaves any earlier file at path untouched.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QDataStream out(&f);
    // Fixing the stream version keeps the encoding of QRectF, QImage and the other Qt types the
    // same whichever Qt version writes or reads the file.
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << problems << qint32(pages.size());
    for (const PlacedPage &p : pages) {
        out << p.size << qint32(p.items.size());
        for (const PlacedItem &i : p.items)
            writeItem(out, i);
    }
    out << qint32(outline.size());
    for (const OutlineEntry &e : outline)
        out << e.text << qint32(e.page);
    if (out.status() != QDataStream::Ok || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

bool ReportDocument::load(const QString &path, ReportDocument *doc, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(f.errorString());
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint16 version = 0;
    in >> magic >> version;
    // Both the magic number and the version must match exactly; a file from another version is
    // refused whole rather than read field by field.
    if (magic != kMagic || version != kVersion)
        return fail(QStringLiteral("不是本程序保存的报表文件"));
    ReportDocument out;
    qint32 pageCount = 0;
    in >> out.problems >> pageCount;
    if (pageCount < 0 || pageCount > kMaxPages)
        return fail(QStringLiteral("报表文件已损坏"));
    for (qint32 p = 0; p < pageCount; ++p) {
        PlacedPage page;
        qint32 items = 0;
        in >> page.size >> items;
        if (in.status() != QDataStream::Ok || items < 0 || items > kMaxItems)
            return fail(QStringLiteral("报表文件已损坏"));
        for (qint32 i = 0; i < items; ++i) {
            PlacedItem item;
            if (!readItem(in, &item))
                return fail(QStringLiteral("报表文件已损坏"));
            page.items << item;
        }
        out.pages << page;
    }
    qint32 entries = 0;
    in >> entries;
    if (in.status() != QDataStream::Ok || entries < 0 || entries > kMaxItems)
        return fail(QStringLiteral("报表文件已损坏"));
    for (qint32 e = 0; e < entries; ++e) {
        OutlineEntry entry;
        qint32 page = 0;
        in >> entry.text >> page;
        // An outline entry must point at a page that was read, from 0 to pageCount - 1; with 3
        // pages, an entry for page 3 refuses the file.
        if (in.status() != QDataStream::Ok || page < 0 || page >= pageCount)
            return fail(QStringLiteral("报表文件已损坏"));
        entry.page = page;
        out.outline << entry;
    }
    *doc = std::move(out);
    return true;
}
