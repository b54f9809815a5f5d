#pragma once

#include <QPaintDevice>
#include <QSize>

#include <memory>

class PdfTextLayer;
class QPainter;

// A paint device that hands every drawing on to another painter (one on a PDF writer), in
// that painter's coordinates, with its texts drawn through TextBox so the PDF's text layer
// learns what each glyph stands for. For drawings made by code that paints texts itself
// (Qt Charts' scenes), which would otherwise come out with Kangxi radicals for common
// ideographs. It reports the screen's resolution, as the scene was laid out for.
class TextLayerDevice : public QPaintDevice
{
public:
    // `target` is active; `size` is the area in its coordinates the drawing may use.
    TextLayerDevice(QPainter &target, const QSize &size, PdfTextLayer *layer);
    ~TextLayerDevice() override;

    QPaintEngine *paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> m_engine;
    QSize m_size;
    int m_dpi;
};
