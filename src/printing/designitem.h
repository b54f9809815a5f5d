#pragma once

#include "reporttemplate.h"

#include <QGraphicsRectItem>
#include <QList>

#include <utility>

class DesignDocument;

// One object of a template on the designer's page: moved by dragging, resized by dragging
// its bottom-right corner (a line's end). Scene units are millimetres.
class DesignItem : public QGraphicsRectItem
{
public:
    DesignItem(const ReportObject &object, int band, QGraphicsItem *parent);

    int band() const { return m_band; }
    // The object with the place and size it has on the page now.
    ReportObject object() const;
    void setObject(const ReportObject &object);
    // Drags then keep the object on the page and on the document's grid.
    void setDocument(const DesignDocument *doc) { m_doc = doc; }

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    // What a bar code shows while designing: its own data, or a sample when a field fills it.
    static QString sampleBarcodeData(const ReportObject &o);

private:
    bool isLine() const { return m_object.kind == ReportObject::Kind::Line; }
    // A bar code's bars over the item's box; false when the sample cannot be encoded.
    bool paintBars(QPainter *painter, const QRectF &r);
    void paintSelection(QPainter *painter, const QStyleOptionGraphicsItem *option,
                        const QRectF &r) const;

    ReportObject m_object;
    int m_band;
    bool m_resizing = false;
    const DesignDocument *m_doc = nullptr;
    // The bars last drawn, for the code and box they were made for.
    QList<QRectF> m_bars;
    std::pair<ReportObject::Barcode, QString> m_barsFor{ReportObject::Barcode::Code128, {}};
    QSizeF m_barsSize;
};
