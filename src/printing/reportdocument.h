#pragma once

#include <QFont>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// A prepared report: pages of placed items in millimetres, ready to paint or inspect.
struct PlacedItem
{
    enum class Kind { Text, Line };

    Kind kind = Kind::Text;
    QString name;
    QRectF rect;
    QLineF line;
    QString text;
    QString family;
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align;
    bool frame = false;
    double lineWidth = 0.2;

    // The font at its size in points.
    QFont font() const;
};

struct PlacedPage
{
    QSizeF size;
    QList<PlacedItem> items;
};

struct ReportDocument
{
    QList<PlacedPage> pages;
    // Expressions that named an unknown data set or field, and data sets that failed to read.
    QStringList problems;

    // Every text of a page, in placing order (tests and searches).
    QStringList texts(int page) const;
};
