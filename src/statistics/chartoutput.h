#pragma once

#include "chartbuilder.h"

#include <QImage>
#include <QSize>

class PdfTextLayer;
class QPagedPaintDevice;
class QPainter;
class QRectF;

// A chart drawn off the screen: into images, PDF files and printers, always from the figures,
// laid out as on a screen of `layout` pixels and scaled to the page.
namespace ChartOutput {

inline constexpr QSize kLayout{1200, 800};

// Paints the chart into `target` of the painter. For a PDF, `layer` notes the texts so the
// file's text layer reads as drawn.
void paint(QPainter &painter, const QRectF &target, const ChartData &data,
           ChartBuilder::Style style, PdfTextLayer *layer = nullptr);
// The chart on white.
QImage image(const ChartData &data, ChartBuilder::Style style, QSize size = kLayout);
// One landscape page of the device's paper with the chart filling its margins.
void render(QPagedPaintDevice *device, const ChartData &data, ChartBuilder::Style style,
            PdfTextLayer *layer = nullptr);

// False with the reason in *error when the file cannot be written.
bool writePng(const QString &path, const ChartData &data, ChartBuilder::Style style,
              QString *error);
bool writePdf(const QString &path, const ChartData &data, ChartBuilder::Style style,
              QString *error);

} // namespace ChartOutput
