/*
 * Shows one template object as a selectable, movable item in millimetre scene units: the object's
 * place lives in the item's position and its size in the item's rect, which object() reads back
 * together. Painting draws a line, or a framed or dotted box with its picture, sample bar code or
 * scaled text, then the selection frame and resize grip on top. A press near the bottom-right
 * corner switches the drag from moving to resizing until release. Plain moves pass through
 * itemChange, which snaps to the document's grid and keeps the box on the page, but only once
 * setDocument has been called.
 */
#include "designitem.h"

#include "barcode.h"
#include "designdocument.h"

#include <QGraphicsSceneMouseEvent>
#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

namespace {
// Also the margin around the bounding box, half the width of the stroke a line is picked by, and
// half the Manhattan distance within which a press starts a resize.
constexpr double kGrip = 1.5; // mm of the corner that resizes
// Least width and height in mm that a resized object other than a line keeps.
constexpr double kMinSize = 1;
} // namespace

DesignItem::DesignItem(const ReportObject &object, int band, QGraphicsItem *parent)
    : QGraphicsRectItem(parent), m_band(band)
{
    // ItemSendsGeometryChanges is what lets itemChange see position changes, so drags can be
    // snapped.
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
    setObject(object);
}

ReportObject DesignItem::object() const
{
    ReportObject o = m_object;
    // rect() always starts at 0,0, so the item's position plus its size give the rect as it was
    // dragged or resized.
    o.rect = QRectF(pos(), rect().size());
    return o;
}

void DesignItem::setObject(const ReportObject &object)
{
    m_object = object;
    // Lines keep their direction in the object; the item holds their box.
    setPos(object.rect.topLeft());
    // Anchoring the rect at the origin leaves the place in pos() alone; a negative width or height
    // stays in the rect.
    setRect(QRectF(QPointF(0, 0), object.rect.size()));
    update();
}

QRectF DesignItem::boundingRect() const
{
    // Room for the grip and the selection frame; a line's box may be inverted or flat.
    return rect().normalized().adjusted(-kGrip, -kGrip, kGrip, kGrip);
}

QPainterPath DesignItem::shape() const
{
    if (!isLine())
        return QGraphicsRectItem::shape();
    // A flat line is still easy to pick.
    QPainterPath path(rect().topLeft());
    // The stroke runs along the diagonal and is 3 mm wide, so only the line itself is hit, not its
    // whole box.
    path.lineTo(rect().bottomRight());
    QPainterPathStroker stroker;
    stroker.setWidth(2 * kGrip);
    return stroker.createStroke(path);
}

void DesignItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF r = rect();
    if (isLine()) {
        // Lines are never shown thinner than 0.2 mm, whatever their printed width.
        painter->setPen(QPen(Qt::black, std::max(0.2, m_object.lineWidth)));
        painter->drawLine(r.topLeft(), r.bottomRight());
    } else {
        // An unframed box still gets a light dotted outline, so it can be found on the page.
        painter->setPen(QPen(m_object.frame ? Qt::black : Qt::lightGray, 0.2,
                             m_object.frame ? Qt::SolidLine : Qt::DotLine));
        painter->drawRect(r);
        if (m_object.kind == ReportObject::Kind::Picture) {
            QImage image;
            if (image.loadFromData(m_object.image))
                painter->drawImage(r, image);
        }
        // A bar code whose sample encodes shows only its bars and the selection; otherwise it
        // falls through and shows its data as text.
        if (m_object.kind == ReportObject::Kind::Barcode && paintBars(painter, r))
            return paintSelection(painter, option, r);
        const QString shown = m_object.kind == ReportObject::Kind::Barcode
                                  ? QStringLiteral("条码 ") + m_object.text
                                  : m_object.text;
        QFont f(m_object.family.isEmpty() ? ReportTemplate::defaultFamily() : m_object.family);
        // Points to millimetres: the scene is drawn in millimetres.
        f.setPixelSize(std::max(1, qRound(m_object.fontSize * 25.4 / 72 * 10)));
        f.setBold(m_object.bold);
        f.setItalic(m_object.italic);
        painter->save();
        painter->scale(0.1, 0.1);
        f.setUnderline(m_object.underline);
        painter->setFont(f);
        painter->setPen(Qt::black);
        // The box in the same tenth-millimetre units as the scaled painter.
        const QRectF big(r.x() * 10, r.y() * 10, r.width() * 10, r.height() * 10);
        painter->drawText(big, int(m_object.align) | Qt::TextWordWrap, shown);
        painter->restore();
    }
    paintSelection(painter, option, r);
}

void DesignItem::paintSelection(QPainter *painter, const QStyleOptionGraphicsItem *option,
                                const QRectF &r) const
{
    if (option->state & QStyle::State_Selected) {
        painter->setPen(QPen(Qt::blue, 0.3, Qt::DashLine));
        if (!isLine())
            painter->drawRect(r);
        // The grip is a filled kGrip square inside the bottom-right corner, where a press starts a
        // resize.
        painter->fillRect(QRectF(r.bottomRight() - QPointF(kGrip, kGrip), QSizeF(kGrip, kGrip)),
                          Qt::blue);
    }
}

QString DesignItem::sampleBarcodeData(const ReportObject &o)
{
    // A field is not known while designing: a sample of the kind the code will hold.
    if (!o.text.contains(u'[') && !o.text.trimmed().isEmpty())
        return o.text.trimmed();
    switch (o.barcode) {
    case ReportObject::Barcode::Ean13:
        return QStringLiteral("6901234567892");
    case ReportObject::Barcode::QrCode:
        return QStringLiteral("K7 ") + o.text;
    case ReportObject::Barcode::Code128:
        break;
    }
    return QStringLiteral("KH2026120100000123");
}

bool DesignItem::paintBars(QPainter *painter, const QRectF &r)
{
    // The bars are worked out again only when the code type, the text or the box size changed; the
    // cache starts as Code128 with an empty text and an empty size.
    if (m_barsFor != std::pair{m_object.barcode, m_object.text} || m_barsSize != r.size()) {
        m_barsFor = {m_object.barcode, m_object.text};
        m_barsSize = r.size();
        m_bars.clear();
        // The bars are laid out from the origin and moved to r's corner when they are drawn.
        Barcode::bars(m_object.barcode, sampleBarcodeData(m_object), QRectF(QPointF(), r.size()),
                      &m_bars);
    }
    if (m_bars.isEmpty())
        return false;
    painter->save();
    painter->translate(r.topLeft());
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    painter->drawRects(m_bars.constData(), int(m_bars.size()));
    painter->restore();
    return true;
}

QVariant DesignItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    // Only position changes on an item that has a document are adjusted; everything else passes
    // through unchanged.
    if (change != ItemPositionChange || !m_doc)
        return QGraphicsRectItem::itemChange(change, value);
    const QPointF p = value.toPointF();
    const QRectF wanted(QPointF(m_doc->snapped(p.x()), m_doc->snapped(p.y())), rect().size());
    // The snapped box is kept in the band's room by the document, then shifted back by the rect's
    // normalized corner. For a line drawn up and left, the rect has a negative size, so that
    // corner is not 0,0 and the position has to make up for it.
    return m_doc->keptOnPage(m_band, wanted).normalized().topLeft() - rect().normalized().topLeft();
}

void DesignItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF corner = rect().bottomRight();
    // A press within 3 mm Manhattan distance of the bottom-right corner, which is a line's end,
    // resizes instead of moving.
    m_resizing = (corner - event->pos()).manhattanLength() < 2 * kGrip;
    QGraphicsRectItem::mousePressEvent(event);
}

void DesignItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_resizing) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    prepareGeometryChange();
    // A line's end goes anywhere; a text keeps a least size.
    const QPointF p = event->pos();
    // Sizes come straight from the pointer in item coordinates, where the top-left stays at 0,0,
    // so the position does not change while resizing.
    if (isLine())
        setRect(QRectF(QPointF(0, 0), p));
    else
        setRect(QRectF(0, 0, std::max(kMinSize, p.x()), std::max(kMinSize, p.y())));
}

void DesignItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    // Ends the resize, so the next drag moves the item again.
    m_resizing = false;
    QGraphicsRectItem::mouseReleaseEvent(event);
}
