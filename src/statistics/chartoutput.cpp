/*
 * Draws ChartBuilder charts off screen. paint builds a fresh chart in a temporary scene, lays it
 * out at kLayout's width with the target's proportions, and renders it into the target. image and
 * render rest on paint, and the two writers rest on those. writePdf renders into memory, lets the
 * PdfTextLayer amend the bytes, and only then writes the file. Both writers use QSaveFile, so a
 * failed write leaves any existing file in place.
 */
#include "chartoutput.h"

#include "widgets/pdftextlayer.h"
#include "widgets/textlayerdevice.h"

#include <QBuffer>
#include <QChart>
#include <QFile>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QtMath>

#include <memory>

namespace ChartOutput {

void paint(QPainter &painter, const QRectF &target, const ChartData &data,
           ChartBuilder::Style style, PdfTextLayer *layer)
{
    // The scene owns the chart once it is added and deletes it when paint returns.
    QGraphicsScene scene;
    QChart *chart = ChartBuilder::build(data, style);
    scene.addItem(chart);
    // As large as on a screen, whatever the page: the texts keep their size to the chart.
    const QSizeF size(kLayout.width(), kLayout.width() * target.height() / target.width());
    chart->resize(size);
    // Activating the layout now places the chart's parts before rendering, without waiting for the
    // event loop.
    chart->layout()->activate();
    const QRectF source(QPointF(0, 0), size);
    if (!layer) {
        scene.render(&painter, target, source, Qt::KeepAspectRatio);
        return;
    }
    // Qt Charts draws its texts itself: through a device that notes them for the text layer.
    TextLayerDevice device(painter, QSize(qCeil(target.right()), qCeil(target.bottom())), layer);
    QPainter noted(&device);
    noted.setRenderHints(painter.renderHints());
    scene.render(&noted, target, source, Qt::KeepAspectRatio);
}

QImage image(const ChartData &data, ChartBuilder::Style style, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, QRectF(QPointF(0, 0), size), data, style);
    return img;
}

void render(QPagedPaintDevice *device, const ChartData &data, ChartBuilder::Style style,
            PdfTextLayer *layer)
{
    QPainter p(device);
    p.setRenderHint(QPainter::Antialiasing);
    // The paint rectangle in device pixels at the logical DPI; the chart fills its size from the
    // painter's origin.
    const QRectF page = device->pageLayout().paintRectPixels(device->logicalDpiX());
    paint(p, QRectF(QPointF(0, 0), page.size()), data, style, layer);
}

bool writePng(const QString &path, const ChartData &data, ChartBuilder::Style style, QString *error)
{
    // QSaveFile writes to a temporary file and replaces path only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !image(data, style).save(&file, "PNG") ||
        !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

bool writePdf(const QString &path, const ChartData &data, ChartBuilder::Style style, QString *error)
{
    QByteArray bytes;
    PdfTextLayer layer;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(QPageLayout::Landscape);
        // 12 mm margins on landscape A4 at 300 dpi; render fills what the margins leave.
        pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        pdf.setResolution(300);
        pdf.setTitle(data.title);
        render(&pdf, data, style, &layer);
    }
    QSaveFile file(path);
    // A failed mend returns with the layer's reason in error, and no file is written.
    if (!layer.mend(bytes, error))
        return false;
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace ChartOutput
