/*
 * The Engine receives the state changes and primitives a QPainter makes on TextLayerDevice and
 * replays them on the target painter. Each transform is composed onto the target's transform as it
 * stood at begin. Text items are laid out again and drawn through TextBox::draw with the PDF
 * layer. begin saves the target's state and end restores it, so the two calls pair up. The device
 * reports its given size, a DPI read from a one-pixel QImage, and a depth of 32.
 */
#include "textlayerdevice.h"

#include "textbox.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

// Passes the state and every primitive on to the target painter unchanged, texts apart.
class TextLayerDevice::Engine : public QPaintEngine
{
public:
    Engine(QPainter &target, PdfTextLayer *layer)
        : QPaintEngine(AllFeatures), m_target(target), m_layer(layer)
    {
    }

    bool begin(QPaintDevice *) override
    {
        m_target.save();
        // Transforms arriving later are taken relative to this base, not to the identity.
        m_base = m_target.transform();
        return true;
    }
    bool end() override
    {
        m_target.restore();
        return true;
    }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState &s) override
    {
        const DirtyFlags f = s.state();
        // The transform first: a clip arrives in the coordinates it was set under.
        if (f & DirtyTransform)
            m_target.setTransform(s.transform() * m_base);
        if (f & DirtyPen)
            m_target.setPen(s.pen());
        if (f & DirtyBrush)
            m_target.setBrush(s.brush());
        if (f & DirtyBrushOrigin)
            m_target.setBrushOrigin(s.brushOrigin());
        if (f & DirtyBackground)
            m_target.setBackground(s.backgroundBrush());
        if (f & DirtyBackgroundMode)
            m_target.setBackgroundMode(s.backgroundMode());
        if (f & DirtyFont)
            m_target.setFont(s.font());
        if (f & DirtyClipRegion)
            m_target.setClipRegion(s.clipRegion(), s.clipOperation());
        if (f & DirtyClipPath)
            m_target.setClipPath(s.clipPath(), s.clipOperation());
        if (f & DirtyClipEnabled)
            m_target.setClipping(s.isClipEnabled());
        if (f & DirtyHints) {
            // All current hints are cleared before the new ones are set, so a hint switched off in
            // the state is also switched off on the target.
            m_target.setRenderHints(m_target.renderHints(), false);
            m_target.setRenderHints(s.renderHints(), true);
        }
        if (f & DirtyCompositionMode)
            m_target.setCompositionMode(s.compositionMode());
        if (f & DirtyOpacity)
            m_target.setOpacity(s.opacity());
    }

    void drawPath(const QPainterPath &path) override { m_target.drawPath(path); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode mode) override
    {
        // Polyline mode draws an open outline; the other modes map onto the matching fill rule.
        if (mode == PolylineMode)
            m_target.drawPolyline(points, count);
        else
            m_target.drawPolygon(points, count,
                                 mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    }
    void drawPixmap(const QRectF &r, const QPixmap &pm, const QRectF &sr) override
    {
        m_target.drawPixmap(r, pm, sr);
    }
    void drawImage(const QRectF &r, const QImage &image, const QRectF &sr,
                   Qt::ImageConversionFlags flags) override
    {
        m_target.drawImage(r, image, sr, flags);
    }

    // The item's text laid out again at the size it was drawn at, its baseline where the
    // item's is, and drawn glyph run by glyph run with the layer noting each.
    void drawTextItem(const QPointF &at, const QTextItem &item) override
    {
        QFont font = item.font();
        QFont probe = font;
        // The ascent is measured at a known 100 px size. For example, an ascent of 93 gives 0.93
        // per pixel, and an item ascent of 14 then means 14 / 0.93 ≈ 15.05 px.
        probe.setPixelSize(100);
        const qreal ascentPerPixel = QFontMetricsF(probe).ascent() / 100;
        // A zero or negative ascent would divide by zero or give no size, so such an item is
        // dropped.
        if (ascentPerPixel <= 0 || item.ascent() <= 0)
            return;
        const qreal pixels = item.ascent() / ascentPerPixel;
        // Pixels are converted to points at the target's DPI: 15.05 px at 96 dpi gives 15.05 × 72
        // / 96 ≈ 11.3 pt.
        font.setPointSizeF(pixels * 72 / m_target.device()->logicalDpiY());
        // The top sits one ascent above at.y, so with AlignTop the first line's baseline falls
        // near the item's own.
        const QRectF box(at.x(), at.y() - item.ascent(), item.width() * 2 + pixels * 4, pixels * 4);
        TextBox::draw(m_target, box, Qt::AlignLeft | Qt::AlignTop, item.text(), font, m_layer);
    }

private:
    QPainter &m_target;
    PdfTextLayer *m_layer;
    QTransform m_base;
};

TextLayerDevice::TextLayerDevice(QPainter &target, const QSize &size, PdfTextLayer *layer)
    : m_engine(std::make_unique<Engine>(target, layer)), m_size(size),
      m_dpi(QImage(1, 1, QImage::Format_RGB32).logicalDpiY())
{
}

TextLayerDevice::~TextLayerDevice() = default;

QPaintEngine *TextLayerDevice::paintEngine() const
{
    return m_engine.get();
}

int TextLayerDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // Millimetres are pixels × 25.4 / dpi: 960 px at 96 dpi gives 254 mm.
        return qRound(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return qRound(m_size.height() * 25.4 / m_dpi);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return INT_MAX;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    // Any metric not listed above falls to QPaintDevice.
    return QPaintDevice::metric(metric);
}
