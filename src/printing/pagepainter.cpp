#include "pagepainter.h"

#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

constexpr double kMmPerInch = 25.4;

QRectF scaled(const QRectF &r, double k)
{
    return {r.x() * k, r.y() * k, r.width() * k, r.height() * k};
}

QString pagePath(const QString &path, int page, int pages)
{
    if (pages == 1 || page == 0)
        return path;
    const QFileInfo fi(path);
    return fi.dir().filePath(fi.completeBaseName() + QStringLiteral("_%1.").arg(page + 1) +
                             fi.suffix());
}

QString css(double mm)
{
    return QString::number(mm, 'f', 2) + QStringLiteral("mm");
}

QString htmlAlign(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return QStringLiteral("right");
    if (a & Qt::AlignHCenter)
        return QStringLiteral("center");
    return QStringLiteral("left");
}

} // namespace

namespace PagePainter {

void paint(const PlacedPage &page, QPainter &painter, double k)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PlacedItem &item : page.items) {
        if (item.kind == PlacedItem::Kind::Line) {
            painter.setPen(QPen(Qt::black, std::max(0.1, item.lineWidth) * k));
            painter.drawLine(QLineF(item.line.p1() * k, item.line.p2() * k));
            continue;
        }
        const QRectF r = scaled(item.rect, k);
        if (item.frame) {
            painter.setPen(QPen(Qt::black, 0.2 * k));
            painter.drawRect(r);
        }
        painter.setPen(Qt::black);
        painter.setFont(item.font());
        // A little inner margin keeps texts off their frames.
        const double pad = 0.5 * k;
        painter.drawText(r.adjusted(pad, 0, -pad, 0), int(item.align) | Qt::TextWordWrap,
                         item.text);
    }
    painter.restore();
}

QImage image(const PlacedPage &page, double dpi)
{
    const double k = dpi / kMmPerInch;
    QImage img(qMax(1, qRound(page.size.width() * k)), qMax(1, qRound(page.size.height() * k)),
               QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    img.setDotsPerMeterX(dpm);
    img.setDotsPerMeterY(dpm);
    img.fill(Qt::white);
    QPainter painter(&img);
    paint(page, painter, k);
    return img;
}

bool writePdf(const ReportDocument &doc, const QString &path, QString *error)
{
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageMargins(QMarginsF());
    const auto pageSize = [](const PlacedPage &p) {
        return QPageSize(p.size, QPageSize::Millimeter);
    };
    if (!doc.pages.isEmpty())
        pdf.setPageSize(pageSize(doc.pages.first()));
    QPainter painter;
    if (!painter.begin(&pdf)) {
        if (error)
            *error = QStringLiteral("无法写入 ") + path;
        return false;
    }
    const double k = pdf.resolution() / kMmPerInch;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) {
            pdf.setPageSize(pageSize(doc.pages[i]));
            pdf.newPage();
        }
        paint(doc.pages[i], painter, k);
    }
    return painter.end();
}

bool writeImages(const ReportDocument &doc, const QString &path, double dpi, QString *error)
{
    for (int i = 0; i < doc.pages.size(); ++i) {
        const QString file = pagePath(path, i, int(doc.pages.size()));
        if (!image(doc.pages[i], dpi).save(file)) {
            if (error)
                *error = QStringLiteral("无法写入 ") + file;
            return false;
        }
    }
    return true;
}

bool writeHtml(const ReportDocument &doc, const QString &path, QString *error)
{
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                                  "<title>报表</title></head><body>\n");
    for (const PlacedPage &page : doc.pages) {
        html += QStringLiteral("<div style=\"position:relative;width:%1;height:%2;"
                               "border:1px solid #ccc;margin:8px auto\">\n")
                    .arg(css(page.size.width()), css(page.size.height()));
        for (const PlacedItem &item : page.items) {
            if (item.kind != PlacedItem::Kind::Text)
                continue;
            QString style = QStringLiteral("position:absolute;left:%1;top:%2;width:%3;height:%4;")
                                .arg(css(item.rect.x()), css(item.rect.y()), css(item.rect.width()),
                                     css(item.rect.height()));
            style += QStringLiteral("font-family:'%1';font-size:%2pt;text-align:%3;")
                         .arg(item.family.toHtmlEscaped(), QString::number(item.fontSize),
                              htmlAlign(item.align));
            if (item.bold)
                style += QStringLiteral("font-weight:bold;");
            if (item.frame)
                style += QStringLiteral("border:1px solid black;");
            html += QStringLiteral("<div style=\"%1\">%2</div>\n")
                        .arg(style, item.text.toHtmlEscaped());
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body></html>\n");
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(html.toUtf8()) < 0 || !f.commit()) {
        if (error)
            *error = f.errorString();
        return false;
    }
    return true;
}

} // namespace PagePainter
