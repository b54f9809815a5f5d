/*
 * Renders report pages that are already laid out in millimetres: to a painter, to a raster image,
 * to a PDF, to one image file per page, or to a single HTML file. paint is the common drawer, and
 * a factor k turns millimetres into device units. image and writePdf both call paint; writePdf
 * also passes a PdfTextLayer, which then mends the finished PDF bytes. The HTML writer instead
 * emits absolutely placed divs sized in millimetres and gathers each page's lines into one SVG. It
 * turns pictures and bar codes into embedded PNGs by drawing each one alone through image. The PDF
 * and image writers stop when the progress callback returns false.
 */
#include "pagepainter.h"

#include "reporttemplate.h"
#include "widgets/pdftextlayer.h"
#include "widgets/textbox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr double kMmPerInch = 25.4;

// Scales every coordinate, as from millimetres to device units.
QRectF scaled(const QRectF &r, double k)
{
    return {r.x() * k, r.y() * k, r.width() * k, r.height() * k};
}

// The first page keeps the path; later pages get _N before the suffix, counting from 1. For three
// pages, report.png gives report.png, report_2.png and report_3.png.
QString pagePath(const QString &path, int page, int pages)
{
    if (pages == 1 || page == 0)
        return path;
    const QFileInfo fi(path);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_%1.").arg(page + 1) +
                             fi.suffix());
}

// Two decimals: 12.5 becomes 12.50mm.
QString css(double mm)
{
    return QString::number(mm, 'f', 2) + QStringLiteral("mm");
}

// Right wins when both right and centre bits are set; any other alignment is left.
QString htmlAlign(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

QString boxStyle(const PlacedItem &item)
{
    // border-box keeps borders inside the box, so it keeps its printed size.
    QString style = QStringLiteral("position:absolute;left:%1;top:%2;width:%3;height:%4;"
                                   "box-sizing:border-box;")
                        .arg(css(item.rect.x()), css(item.rect.y()), css(item.rect.width()),
                             css(item.rect.height()));
    // Each side that is set gets a border at least 0.1 mm wide.
    const QString border = css(std::max(item.lineWidth, 0.1)) + QStringLiteral(" solid black;");
    const std::pair<int, const char *> sides[] = {{ReportObject::Left, "left"},
                                                  {ReportObject::Top, "top"},
                                                  {ReportObject::Right, "right"},
                                                  {ReportObject::Bottom, "bottom"}};
    for (const auto &[side, name] : sides)
        if (item.sides & side)
            style += QStringLiteral("border-%1:").arg(QLatin1String(name)) + border;
    // A fill is written only when it is valid and not fully transparent, as #rrggbb, so its alpha
    // is dropped.
    if (item.fill.isValid() && item.fill.alpha() > 0)
        style += QStringLiteral("background:%1;").arg(item.fill.name(QColor::HexRgb));
    return style;
}

// A text as drawn: its frame sides, fill, font, alignment and its own line breaks.
QString htmlText(const PlacedItem &item)
{
    QString style = boxStyle(item);
    // The div is a column flexbox, so vertical alignment maps to justify-content while text-align
    // handles the horizontal.
    style += QStringLiteral("font-family:'%1';font-size:%2pt;text-align:%3;white-space:pre-wrap;"
                            "overflow:hidden;display:flex;flex-direction:column;")
                 .arg(item.family.toHtmlEscaped(), QString::number(item.fontSize),
                      htmlAlign(item.align));
    if (item.align & Qt::AlignVCenter)
        style += QStringLiteral("justify-content:center;");
    else if (item.align & Qt::AlignBottom)
        style += QStringLiteral("justify-content:flex-end;");
    if (item.bold)
        style += QStringLiteral("font-weight:bold;");
    if (item.italic)
        style += QStringLiteral("font-style:italic;");
    if (item.underline)
        style += QStringLiteral("text-decoration:underline;");
    // Escaping makes markup in report data show as plain characters.
    return QStringLiteral("<div style=\"%1\"><span>%2</span></div>\n")
        .arg(style, item.text.toHtmlEscaped());
}

// A picture or a bar code as a PNG inside the page, drawn as the printed page draws it.
QString htmlImage(const PlacedItem &item)
{
    PlacedItem alone = item;
    alone.translate(-item.rect.x(), -item.rect.y());
    alone.sides = 0;
    // Moved to the origin and stripped of its sides, the item is drawn alone on a page of its own
    // size at 300 dpi; its frame comes from the CSS border instead.
    const QImage img = PagePainter::image(PlacedPage{item.rect.size(), {alone}}, 300);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // The PNG already holds the fill, so the img's style carries only the place and the border.
    PlacedItem frame = item;
    frame.fill = QColor();
    return QStringLiteral("<img alt=\"%1\" src=\"data:image/png;base64,%2\" style=\"%3\">\n")
        .arg(item.text.toHtmlEscaped(), QString::fromLatin1(png.toBase64()), boxStyle(frame));
}

void drawSides(QPainter &painter, const QRectF &r, int sides, double width)
{
    if (!sides)
        return;
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap));
    // All four sides go as one rectangle; any other set is drawn as separate lines, and SquareCap
    // closes the corners where two of them meet.
    if (sides == ReportObject::AllSides) {
        painter.drawRect(r);
        return;
    }
    if (sides & ReportObject::Left)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & ReportObject::Top)
        painter.drawLine(r.topLeft(), r.topRight());
    if (sides & ReportObject::Right)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (sides & ReportObject::Bottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

namespace PagePainter {

void paint(const PlacedPage &page, QPainter &painter, double k, PdfTextLayer *layer)
{
    // The painter's state is saved and restored, so callers get back the pen and hints they set.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PlacedItem &item : page.items) {
        if (item.kind == PlacedItem::Kind::Line) {
            // Both line ends are scaled, and the width is at least 0.1 mm before scaling.
            painter.setPen(QPen(Qt::black, std::max(0.1, item.lineWidth) * k));
            painter.drawLine(QLineF(item.line.p1() * k, item.line.p2() * k));
            continue;
        }
        const QRectF r = scaled(item.rect, k);
        // The fill goes first, so the picture or bars and then the frame lie over it.
        if (item.fill.isValid())
            painter.fillRect(r, item.fill);
        if (item.kind == PlacedItem::Kind::Picture && !item.image.isNull()) {
            painter.drawImage(r, item.image);
        } else if (item.kind == PlacedItem::Kind::Bars) {
            for (const QRectF &bar : item.bars)
                painter.fillRect(scaled(bar, k), Qt::black);
        }
        drawSides(painter, r, item.sides, std::max(0.1, item.lineWidth) * k);
        if (item.kind != PlacedItem::Kind::Text || item.text.isEmpty())
            continue;
        // Texts take the frames' black pen as it is: switching pens between every frame and
        // its text costs the PDF writer a state change each time.
        if (painter.pen().style() == Qt::NoPen || painter.pen().color() != Qt::black)
            painter.setPen(Qt::black);
        // A little inner margin keeps texts off their frames.
        const double pad = 0.5 * k;
        // Only horizontal padding of 0.5 mm a side; vertical alignment uses the full height.
        TextBox::draw(painter, r.adjusted(pad, 0, -pad, 0), int(item.align) | Qt::TextWordWrap,
                      item.text, item.font(), layer);
    }
    painter.restore();
}

QImage image(const PlacedPage &page, double dpi)
{
    // Pixels per millimetre: at 300 dpi, k ≈ 11.81, so a 210 mm wide page becomes 2480 pixels.
    const double k = dpi / kMmPerInch;
    // At least one pixel each way, even for an empty size.
    QImage img(qMax(1, qRound(page.size.width() * k)), qMax(1, qRound(page.size.height() * k)),
               QImage::Format_RGB32);
    // Carries the resolution into the saved file: 300 dpi is about 11811 dots per metre.
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter painter(&img);
    paint(page, painter, k);
    return img;
}

bool writePdf(const ReportDocument &doc, const QString &path, QString *error,
              const Progress &progress)
{
    const auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The PDF is built in memory so the text layer can mend it before anything reaches the file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfTextLayer layer;
    {
        // The block ends the writer before its bytes are mended.
        QPdfWriter pdf(&buffer);
        // 600 dpi with no margins, so page coordinates start at the paper's corner and k ≈ 23.62
        // units per mm.
        pdf.setResolution(600);
        pdf.setPageMargins(QMarginsF());
        const auto pageSize = [](const PlacedPage &p) {
            return QPageSize(p.size, QPageSize::Millimeter);
        };
        // The first page's size is set before the painter begins; each later page sets its own
        // size before newPage.
        if (!doc.pages.isEmpty())
            pdf.setPageSize(pageSize(doc.pages.first()));
        QPainter painter;
        if (!painter.begin(&pdf))
            return fail(QStringLiteral("无法写入 ") + path);
        const double k = pdf.resolution() / kMmPerInch;
        for (int i = 0; i < doc.pages.size(); ++i) {
            if (i > 0) {
                pdf.setPageSize(pageSize(doc.pages[i]));
                pdf.newPage();
            }
            paint(doc.pages[i], painter, k, &layer);
            // The callback gets the number of pages done; false ends the painter and returns
            // kExportCancelled without writing the file.
            if (progress && !progress(i + 1)) {
                painter.end();
                return fail(kExportCancelled);
            }
        }
        if (!painter.end())
            return fail(QStringLiteral("无法写入 ") + path);
    }
    QString why;
    if (!layer.mend(bytes, &why))
        return fail(why);
    // QSaveFile writes to a temporary file and replaces the target only on commit.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) < 0 || !f.commit())
        return fail(QStringLiteral("无法写入 ") + path);
    return true;
}

bool writeImages(const ReportDocument &doc, const QString &path, double dpi, QString *error,
                 const Progress &progress)
{
    QStringList written;
    const auto fail = [&](const QString &why) {
        // On failure or cancel, every page file written so far is removed.
        for (const QString &file : std::as_const(written))
            QFile::remove(file);
        if (error)
            *error = why;
        return false;
    };
    for (int i = 0; i < doc.pages.size(); ++i) {
        const QString file = pagePath(path, i, int(doc.pages.size()));
        if (!image(doc.pages[i], dpi).save(file))
            return fail(QStringLiteral("无法写入 ") + file);
        written << file;
        // A cancel after a page is saved removes that page too, because it is already in written.
        if (progress && !progress(i + 1))
            return fail(kExportCancelled);
    }
    return true;
}

bool writeHtml(const ReportDocument &doc, const QString &path, QString *error)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                  "<title>报表</title></head><body>\n");
    for (const PlacedPage &page : doc.pages) {
        html += QStringLiteral("<div style=\"position:relative;width:%1;height:%2;"
                               "border:1px solid #ccc;margin:8px auto;overflow:hidden\">\n")
                    .arg(css(page.size.width()), css(page.size.height()));
        // Lines are gathered here and added after the page's other items.
        QString lines;
        for (const PlacedItem &item : page.items) {
            switch (item.kind) {
            case PlacedItem::Kind::Text:
                html += htmlText(item);
                break;
            case PlacedItem::Kind::Line:
                lines += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" "
                                        "stroke=\"black\" stroke-width=\"%5\"/>\n")
                             .arg(item.line.x1())
                             .arg(item.line.y1())
                             .arg(item.line.x2())
                             .arg(item.line.y2())
                             .arg(std::max(item.lineWidth, 0.1));
                break;
            case PlacedItem::Kind::Picture:
            case PlacedItem::Kind::Bars:
                html += htmlImage(item);
                break;
            }
        }
        // Lines in one drawing over the page, in millimetres.
        if (!lines.isEmpty())
            html += QStringLiteral("<svg style=\"position:absolute;left:0;top:0\" width=\"%1\" "
                                   "height=\"%2\" viewBox=\"0 0 %3 %4\">\n%5</svg>\n")
                        .arg(css(page.size.width()), css(page.size.height()))
                        .arg(page.size.width())
                        .arg(page.size.height())
                        .arg(lines);
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");
    QSaveFile f(path);
    // Here the error is QSaveFile's own message rather than a fixed one.
    if (!f.open(QIODevice::WriteOnly) || f.write(html.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace PagePainter
