#pragma once

#include <QGraphicsRectItem>

#include <functional>

// A band on the designer's page, holding its objects' items. Dragging its lower edge sets
// its height, reported once the mouse is let go. Scene units are millimetres.
class BandItem : public QGraphicsRectItem
{
public:
    using HeightChosen = std::function<void(double mm)>;

    BandItem(double width, double height, HeightChosen chosen);

    bool nearLowerEdge(const QPointF &pos) const;

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    HeightChosen m_chosen;
    bool m_dragging = false;
};
