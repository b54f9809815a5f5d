/*
 * Converts report templates to and from the XML template format with Qt's stream reader and
 * writer. Writing first checks every text for characters XML 1.0 cannot carry, then builds the
 * bytes. Saving goes through a save file, so the old file stays until the new one is whole.
 * Reading takes the report element, then its page and band children, and each band reads its
 * object elements. The attribute helpers throw Unreadable for out-of-range numbers or text that
 * could not be written back, and read() catches it, adds the line number and leaves the target
 * empty.
 */
#include "templatexml.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Pairs one alignment flag with its name in the align attribute, which joins several with a bar,
// as in "left|vcenter".
struct AlignName
{
    Qt::Alignment flag;
    const char *name;
};

// Horizontal flags come before vertical ones, so alignName always writes the horizontal part
// first.
constexpr AlignName kAligns[] = {
    {Qt::AlignLeft, "left"}, {Qt::AlignRight, "right"},   {Qt::AlignHCenter, "hcenter"},
    {Qt::AlignTop, "top"},   {Qt::AlignBottom, "bottom"}, {Qt::AlignVCenter, "vcenter"},
};

// Ten significant digits keep the written values short, e.g. 0.2 is written as "0.2" and 190 as
// "190".
QString num(double v)
{
    return QString::number(v, 'g', 10);
}

// Thrown by the readers below for a value no template can hold; read() names it.
struct Unreadable
{
    // The message without its line; read() prefixes the reader's line number.
    QString reason;
};

// Millimetres and points: a page is well under ten metres.
constexpr double kMost = 10000;

// A number attribute: absent or not a number gives the fallback; a number outside lo..hi
// (1e10 columns, an infinite width) makes the template unreadable.
double attr(const QXmlStreamAttributes &a, const char *name, double fallback, double lo = -kMost,
            double hi = kMost)
{
    bool ok = false;
    // An absent attribute gives an empty view, which fails to convert and so returns the fallback.
    const QStringView text = a.value(QLatin1String(name));
    const double v = text.toDouble(&ok);
    if (!ok)
        return fallback;
    // Written as a negated range test, so a NaN, which compares false with everything, is refused
    // too; the value quoted in the message is cut to 40 characters.
    if (!(v >= lo && v <= hi))
        throw Unreadable{QStringLiteral("%1=“%2”超出范围(%3 至 %4)")
                             .arg(QLatin1String(name), text.left(40).toString())
                             .arg(lo)
                             .arg(hi)};
    return v;
}

// The first character that XML 1.0 cannot carry (controls, lone surrogates, U+FFFE/FFFF);
// -1 when there is none.
qsizetype badCharacter(QStringView s)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // A proper surrogate pair is stepped over whole, so characters beyond the basic plane
        // pass; a high surrogate at the end or not followed by a low one falls through and is
        // reported.
        if (QChar::isHighSurrogate(c) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        // Tab, line feed and carriage return are the only controls below 0x20 that pass.
        if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || QChar::isSurrogate(c) ||
            c == 0xFFFE || c == 0xFFFF)
            return i;
    }
    return -1;
}

// A text read from the template; one that could not be written back is refused now.
QString checked(const QString &text, const char *what)
{
    // The position given is one-based in UTF-16 units, and the code is shown as four hex digits,
    // e.g. a NUL as the first character gives position 1 and U+0000.
    const qsizetype at = badCharacter(text);
    if (at >= 0)
        throw Unreadable{QStringLiteral("%1中第 %2 个字符(U+%3)不能保存在模板中")
                             .arg(QString::fromUtf8(what))
                             .arg(at + 1)
                             .arg(text[at].unicode(), 4, 16, QLatin1Char('0'))};
    return text;
}

bool flag(const QXmlStreamAttributes &a, const char *name)
{
    // Only the exact text "1" is true; "true", "yes" or an absent attribute read as false.
    return a.value(QLatin1String(name)) == QLatin1String("1");
}

struct KindName
{
    ReportObject::Kind kind;
    const char *element;
};

// Line is not listed because it is written with endpoints rather than a box. readBand looks these
// element names up, and writeObject falls back to "text" for any kind not found here.
constexpr KindName kKinds[] = {
    {ReportObject::Kind::Text, "text"},
    {ReportObject::Kind::Rect, "rect"},
    {ReportObject::Kind::Picture, "picture"},
    {ReportObject::Kind::Barcode, "barcode"},
};

QString one(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Attributes beyond the first version's are written only when set, so older templates read
// and write as they were.
void writeExtras(QXmlStreamWriter &w, const ReportObject &o)
{
    if (o.underline)
        w.writeAttribute(QStringLiteral("underline"), one(true));
    // Borders are left out when frame is set, since sides() then reports all four whatever borders
    // holds.
    if (o.borders && !o.frame)
        w.writeAttribute(QStringLiteral("borders"), QString::number(o.borders));
    // HexArgb keeps the alpha, e.g. "#ffeeeeee"; an invalid colour means no fill and writes
    // nothing.
    if (o.fill.isValid())
        w.writeAttribute(QStringLiteral("fill"), o.fill.name(QColor::HexArgb));
    if (o.stretch)
        w.writeAttribute(QStringLiteral("stretch"), one(true));
    if (!o.format.isEmpty())
        w.writeAttribute(QStringLiteral("format"), o.format);
    if (!o.imageFile.isEmpty())
        w.writeAttribute(QStringLiteral("file"), o.imageFile);
    // The symbology is written for every barcode, the default code128 included.
    if (o.kind == ReportObject::Kind::Barcode)
        w.writeAttribute(QStringLiteral("symbology"),
                         o.barcode == ReportObject::Barcode::QrCode  ? QStringLiteral("qr")
                         : o.barcode == ReportObject::Barcode::Ean13 ? QStringLiteral("ean13")
                                                                     : QStringLiteral("code128"));
    // A text's frame width only when it is not the usual one, so older texts stay as written.
    if (o.kind == ReportObject::Kind::Rect ||
        (o.kind == ReportObject::Kind::Text && std::abs(o.lineWidth - 0.2) > 1e-9))
        w.writeAttribute(QStringLiteral("width"), num(o.lineWidth));
}

// A reader turns a bare carriage return into a line feed; written as a reference it stays.
void writeText(QXmlStreamWriter &w, const QString &text)
{
    // E.g. "a\rb" writes a, then the &#13; reference, then b, and reads back as "a\rb"; empty
    // pieces write nothing, so two carriage returns in a row give two references in a row.
    const QStringList lines = text.split(u'\r');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            w.writeEntityReference(QStringLiteral("#13"));
        if (!lines[i].isEmpty())
            w.writeCharacters(lines[i]);
    }
}

void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    // A line keeps its endpoints in the rectangle's corners, so it gets x1..y2 instead of a box,
    // and no font or text; a line drawn up or left keeps its negative width or height.
    if (o.kind == ReportObject::Kind::Line) {
        w.writeStartElement(QStringLiteral("line"));
        w.writeAttribute(QStringLiteral("name"), o.name);
        w.writeAttribute(QStringLiteral("x1"), num(o.rect.left()));
        w.writeAttribute(QStringLiteral("y1"), num(o.rect.top()));
        w.writeAttribute(QStringLiteral("x2"), num(o.rect.right()));
        w.writeAttribute(QStringLiteral("y2"), num(o.rect.bottom()));
        w.writeAttribute(QStringLiteral("width"), num(o.lineWidth));
        w.writeEndElement();
        return;
    }
    const char *element = "text";
    for (const KindName &k : kKinds)
        if (k.kind == o.kind)
            element = k.element;
    w.writeStartElement(QLatin1String(element));
    w.writeAttribute(QStringLiteral("name"), o.name);
    w.writeAttribute(QStringLiteral("x"), num(o.rect.x()));
    w.writeAttribute(QStringLiteral("y"), num(o.rect.y()));
    w.writeAttribute(QStringLiteral("w"), num(o.rect.width()));
    w.writeAttribute(QStringLiteral("h"), num(o.rect.height()));
    if (!o.family.isEmpty())
        w.writeAttribute(QStringLiteral("family"), o.family);
    w.writeAttribute(QStringLiteral("size"), num(o.fontSize));
    w.writeAttribute(QStringLiteral("bold"), one(o.bold));
    w.writeAttribute(QStringLiteral("italic"), one(o.italic));
    w.writeAttribute(QStringLiteral("align"), TemplateXml::alignName(o.align));
    w.writeAttribute(QStringLiteral("frame"), one(o.frame));
    writeExtras(w, o);
    // A picture with kept bytes writes them as base64 in place of a text; one without bytes writes
    // its text, and its file attribute names the image to read.
    if (o.kind == ReportObject::Kind::Picture && !o.image.isEmpty())
        w.writeCharacters(QString::fromLatin1(o.image.toBase64()));
    else
        writeText(w, o.text);
    w.writeEndElement();
}

ReportObject readText(QXmlStreamReader &r, ReportObject::Kind kind)
{
    const QXmlStreamAttributes a = r.attributes();
    ReportObject o;
    o.kind = kind;
    o.name = checked(a.value(QLatin1String("name")).toString(), "对象名");
    // Missing coordinates give a 20 by 5 mm box at the band's origin.
    o.rect = QRectF(attr(a, "x", 0), attr(a, "y", 0), attr(a, "w", 20), attr(a, "h", 5));
    o.family = checked(a.value(QLatin1String("family")).toString(), "字体");
    // The size must lie within ±1000 or the template is unreadable; after that, zero or negative
    // sizes become 10, so "-5" reads as 10 but "5000" is refused.
    o.fontSize = attr(a, "size", 10, -1000, 1000);
    if (o.fontSize <= 0)
        o.fontSize = 10;
    o.bold = flag(a, "bold");
    o.italic = flag(a, "italic");
    o.underline = flag(a, "underline");
    // Without align the default left and vertical centre stays; a name with no known parts gives
    // no flags at all.
    if (a.hasAttribute(QLatin1String("align")))
        o.align = TemplateXml::alignFromName(a.value(QLatin1String("align")).toString());
    o.frame = flag(a, "frame");
    // Borders above 15 (AllSides) are refused; a fractional value is cut to its integer part by
    // the cast.
    o.borders = int(attr(a, "borders", 0, 0, ReportObject::AllSides));
    if (a.hasAttribute(QLatin1String("fill")))
        o.fill = QColor(a.value(QLatin1String("fill")).toString());
    o.stretch = flag(a, "stretch");
    o.format = checked(a.value(QLatin1String("format")).toString(), "显示格式");
    o.imageFile = checked(a.value(QLatin1String("file")).toString(), "图片文件名");
    // Any other symbology, or none, leaves Code128.
    if (a.value(QLatin1String("symbology")) == QLatin1String("qr"))
        o.barcode = ReportObject::Barcode::QrCode;
    else if (a.value(QLatin1String("symbology")) == QLatin1String("ean13"))
        o.barcode = ReportObject::Barcode::Ean13;
    // Pictures and barcodes keep the default 0.2, matching writeExtras, which writes no width for
    // them.
    if (kind == ReportObject::Kind::Rect || kind == ReportObject::Kind::Text)
        o.lineWidth = attr(a, "width", 0.2, 0, 100);
    // IncludeChildElements also takes the text of nested elements and reads up to the end tag, so
    // the band loop continues with the next sibling. A picture's body is trimmed and decoded from
    // base64 without the character check, since base64 holds no such characters.
    const QString body = r.readElementText(QXmlStreamReader::IncludeChildElements);
    if (kind == ReportObject::Kind::Picture)
        o.image = QByteArray::fromBase64(body.trimmed().toLatin1());
    else
        o.text = checked(body, "对象的文字");
    return o;
}

ReportObject readLine(QXmlStreamReader &r)
{
    const QXmlStreamAttributes a = r.attributes();
    ReportObject o;
    o.kind = ReportObject::Kind::Line;
    o.name = checked(a.value(QLatin1String("name")).toString(), "对象名");
    o.rect = QRectF(QPointF(attr(a, "x1", 0), attr(a, "y1", 0)),
                    QPointF(attr(a, "x2", 0), attr(a, "y2", 0)));
    o.lineWidth = attr(a, "width", 0.2, 0, 100);
    // Skipping reads past the element and any children, so the band loop stays in step.
    r.skipCurrentElement();
    return o;
}

void readPage(QXmlStreamReader &r, ReportPage *page)
{
    const QXmlStreamAttributes a = r.attributes();
    page->width = attr(a, "width", 210);
    page->height = attr(a, "height", 297);
    // A non-positive side resets the page to its defaults before the other attributes are read, so
    // margins and columns still come from the file; e.g. width="0" height="100" gives 210 by 297.
    if (page->width <= 0 || page->height <= 0)
        *page = ReportPage{};
    page->landscape = flag(a, "landscape");
    page->left = attr(a, "left", 10);
    page->top = attr(a, "top", 10);
    page->right = attr(a, "right", 10);
    page->bottom = attr(a, "bottom", 10);
    // Columns outside 1..100 make the template unreadable; "0.5" passes that test and is cut to 0,
    // which the max lifts to 1.
    page->columns = std::max(1, int(attr(a, "columns", 1, 1, 100)));
    // A negative column width becomes 0, meaning the printable width divided by the columns.
    page->columnWidth = std::max(0.0, attr(a, "columnWidth", 0));
    r.skipCurrentElement();
}

bool readBand(QXmlStreamReader &r, ReportBand *band, QString *error)
{
    const QXmlStreamAttributes a = r.attributes();
    // An unknown or missing type fails the whole template rather than skipping the band; the
    // reason set here ends read()'s loop.
    if (!bandTypeFromName(a.value(QLatin1String("type")).toString(), &band->type)) {
        *error = QStringLiteral("未知的区域类型：") + a.value(QLatin1String("type")).toString();
        return false;
    }
    band->name = checked(a.value(QLatin1String("name")).toString(), "区域名");
    // A negative height becomes 0.
    band->height = std::max(0.0, attr(a, "height", 10));
    band->dataSet = checked(a.value(QLatin1String("dataSet")).toString(), "数据集");
    band->newPageAfterRow = flag(a, "newPageAfterRow");
    band->condition = checked(a.value(QLatin1String("condition")).toString(), "分组条件");
    // Elements are matched against kKinds, then line; anything else is skipped with its children,
    // so elements this reader does not know do not stop the read.
    while (r.readNextStartElement()) {
        bool known = false;
        for (const KindName &k : kKinds)
            if (r.name() == QLatin1String(k.element)) {
                band->objects << readText(r, k.kind);
                known = true;
                break;
            }
        if (known)
            continue;
        if (r.name() == QLatin1String("line"))
            band->objects << readLine(r);
        else
            r.skipCurrentElement();
    }
    return true;
}

} // namespace

namespace TemplateXml {

// E.g. AlignLeft|AlignVCenter gives "left|vcenter"; an alignment holding none of the listed flags
// gives an empty string.
QString alignName(Qt::Alignment align)
{
    QStringList parts;
    for (const AlignName &a : kAligns)
        if (align & a.flag)
            parts << QLatin1String(a.name);
    return parts.join(u'|');
}

Qt::Alignment alignFromName(const QString &name)
{
    Qt::Alignment out;
    // Parts are trimmed and matched without regard to case, and unknown parts are ignored, so
    // "Left | VCENTER | middle" reads as left and vertical centre.
    for (const QString &part : name.split(u'|', Qt::SkipEmptyParts))
        for (const AlignName &a : kAligns)
            if (part.trimmed().compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
                out |= a.flag;
    return out;
}

// Every page attribute is written each time; dataSet, newPageAfterRow and condition only when set.
// Any writer error makes the whole result empty, which the three-argument write turns into a
// reason.
QByteArray write(const ReportTemplate &tpl)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    const ReportPage &p = tpl.page;
    w.writeStartElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("width"), num(p.width));
    w.writeAttribute(QStringLiteral("height"), num(p.height));
    w.writeAttribute(QStringLiteral("landscape"),
                     p.landscape ? QStringLiteral("1") : QStringLiteral("0"));
    w.writeAttribute(QStringLiteral("left"), num(p.left));
    w.writeAttribute(QStringLiteral("top"), num(p.top));
    w.writeAttribute(QStringLiteral("right"), num(p.right));
    w.writeAttribute(QStringLiteral("bottom"), num(p.bottom));
    w.writeAttribute(QStringLiteral("columns"), QString::number(p.columns));
    w.writeAttribute(QStringLiteral("columnWidth"), num(p.columnWidth));
    w.writeEndElement();
    for (const ReportBand &b : tpl.bands) {
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b.type));
        w.writeAttribute(QStringLiteral("name"), b.name);
        w.writeAttribute(QStringLiteral("height"), num(b.height));
        if (!b.dataSet.isEmpty())
            w.writeAttribute(QStringLiteral("dataSet"), b.dataSet);
        if (b.newPageAfterRow)
            w.writeAttribute(QStringLiteral("newPageAfterRow"), QStringLiteral("1"));
        if (!b.condition.isEmpty())
            w.writeAttribute(QStringLiteral("condition"), b.condition);
        for (const ReportObject &o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return w.hasError() ? QByteArray() : out;
}

// The target is cleared first and filled only from a local copy once everything has passed, so a
// failed read never leaves a partly read template.
bool read(const QByteArray &xml, ReportTemplate *tpl, QString *error)
{
    *tpl = ReportTemplate{};
    QString reason;
    QXmlStreamReader r(xml);
    // The root must be a report element; empty input or broken XML before it reports the reader's
    // message, else a plain "not a template".
    if (!r.readNextStartElement() || r.name() != QLatin1String("report")) {
        reason = r.hasError() ? r.errorString() : QStringLiteral("不是报表模板");
    } else {
        ReportTemplate out;
        try {
            // The loop stops at the first band error as well as at the end of the root's children.
            while (reason.isEmpty() && r.readNextStartElement()) {
                if (r.name() == QLatin1String("page")) {
                    readPage(r, &out.page);
                } else if (r.name() == QLatin1String("band")) {
                    ReportBand band;
                    if (readBand(r, &band, &reason))
                        out.bands << band;
                } else {
                    r.skipCurrentElement();
                }
            }
        } catch (const Unreadable &u) {
            // An Unreadable thrown from any attribute helper is caught once here, with the
            // reader's current line put before its reason.
            reason = QStringLiteral("第 %1 行：%2").arg(r.lineNumber()).arg(u.reason);
        }
        // A stream error, such as broken XML after the last band, fails the read even when every
        // element before it was fine.
        if (reason.isEmpty() && r.hasError())
            reason = r.errorString();
        if (reason.isEmpty())
            *tpl = out;
    }
    if (error)
        *error = reason;
    return reason.isEmpty();
}

bool load(const QString &path, ReportTemplate *tpl, QString *error)
{
    *tpl = ReportTemplate{};
    QFile f(path);
    // A file that cannot be opened reports the system's reason; one that opens is read whole and
    // handed to read().
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return read(f.readAll(), tpl, error);
}

bool write(const ReportTemplate &tpl, QByteArray *out, QString *error)
{
    // What XML cannot carry is named here: a file written with it would not load again.
    const auto bad = [](const QString &text, const QString &where) {
        const qsizetype at = badCharacter(text);
        return at < 0 ? QString()
                      : QStringLiteral("%1中第 %2 个字符(U+%3)不能保存在模板中")
                            .arg(where)
                            .arg(at + 1)
                            .arg(text[at].unicode(), 4, 16, QLatin1Char('0'));
    };
    QString reason;
    // Each band's name, data set and condition and each object's name, family, format, image file
    // and text are checked in order; only the first problem is kept. Image bytes are not checked,
    // since they are written as base64.
    for (const ReportBand &b : tpl.bands) {
        for (const QString &t : {b.name, b.dataSet, b.condition})
            if (reason.isEmpty())
                reason = bad(t, QStringLiteral("区域 %1 ").arg(b.name));
        for (const ReportObject &o : b.objects)
            for (const QString &t : {o.name, o.family, o.format, o.imageFile, o.text})
                if (reason.isEmpty())
                    reason = bad(t, QStringLiteral("对象 %1 ").arg(o.name));
    }
    // The writer runs only when every text passed; a refused text leaves *out as it was.
    if (reason.isEmpty()) {
        *out = write(tpl);
        if (out->isEmpty())
            reason = QStringLiteral("模板无法写成XML");
    }
    if (error)
        *error = reason;
    return reason.isEmpty();
}

bool save(const QString &path, const ReportTemplate &tpl, QString *error)
{
    QByteArray xml;
    if (!write(tpl, &xml, error))
        return false;
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit; the byte count
    // catches a short write, and any failure leaves the old file in place.
    if (!f.open(QIODevice::WriteOnly) || f.write(xml) != xml.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace TemplateXml
