/*
 * A white rectangle, measured in scene millimetres, whose lower edge can be dragged to set its
 * height. Hovering near that edge shows a resize cursor, and a left press there starts a drag.
 * Each move then sets the height from the pointer, and the release reports the final height to the
 * callback once. Presses anywhere else fall through to the base item.
 */
#include "banditem.h"

#include <QBrush>
#include <QCursor>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPen>

namespace {
constexpr double kEdge = 1;      // mm either side of the lower edge that grips it
constexpr double kMinHeight = 1; // as the designer's height box allows
} // namespace

BandItem::BandItem(double width, double height, HeightChosen chosen)
    : QGraphicsRectItem(0, 0, width, height), m_chosen(std::move(chosen))
{
    setPen(QPen(Qt::gray, 0.2));
    setBrush(Qt::white);
    setAcceptHoverEvents(true);
}

bool BandItem::nearLowerEdge(const QPointF &pos) const
{
    // The grip reaches kEdge above and below the bottom edge and stays within the band's width, so
    // a 20 mm band is gripped for y from 19 to 21.
    return std::abs(pos.y() - rect().bottom()) <= kEdge && pos.x() >= rect().left() &&
           pos.x() <= rect().right();
}

void BandItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (nearLowerEdge(event->pos()))
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    QGraphicsRectItem::hoverMoveEvent(event);
}

void BandItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Anywhere else the press is left to the view's rubber band.
    m_dragging = event->button() == Qt::LeftButton && nearLowerEdge(event->pos());
    if (m_dragging)
        event->accept();
    else
        QGraphicsRectItem::mousePressEvent(event);
}

void BandItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging)
        return QGraphicsRectItem::mouseMoveEvent(event);
    prepareGeometryChange();
    QRectF r = rect();
    r.setHeight(std::max(kMinHeight, event->pos().y()));
    setRect(r);
}

void BandItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (!m_dragging)
        return QGraphicsRectItem::mouseReleaseEvent(event);
    m_dragging = false;
    if (m_chosen)
        m_chosen(rect().height());
}
