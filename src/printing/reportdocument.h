#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// A prepared report: pages of placed items in millimetres, ready to paint or inspect.
struct PlacedItem
{
    // A rectangle is a text without text; a bar code is drawn as its bars.
    enum class Kind { Text, Line, Picture, Bars };

    Kind kind = Kind::Text;
    QString name;
    QRectF rect;
    QLineF line;
    QString text;
    QString family;
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align;
    int sides = 0; // ReportObject::Side flags framed
    QColor fill;
    double lineWidth = 0.2;
    bool fromText = false; // shows a text field's value: a sheet keeps it a text
    QImage image;          // pictures
    QList<QRectF> bars;    // bar codes, in millimetres on the page

    // The font at its size in points.
    QFont font() const;
    void translate(double dx, double dy);
    // Lines and rectangles alike.
    QRectF bounds() const;
};

struct PlacedPage
{
    QSizeF size;
    QList<PlacedItem> items;
};

struct ReportDocument
{
    // A group of the report and the page (from 0) it starts on.
    struct OutlineEntry
    {
        QString text;
        int page = 0;
        friend bool operator==(const OutlineEntry &, const OutlineEntry &) = default;
    };

    QList<PlacedPage> pages;
    QList<OutlineEntry> outline;
    // Expressions that named an unknown data set or field, and data sets that failed to read.
    QStringList problems;
    // Preparation stopped at 取消: no pages, nothing to show.
    bool cancelled = false;

    // Every text of a page, in placing order (tests and searches).
    QStringList texts(int page) const;

    // The prepared pages in a file of their own ("*.k7p"): opened again, they show and print
    // exactly as prepared, without the data. False, with the reason, on failure; a file that
    // is not a prepared report, or a damaged one, is refused whole.
    bool save(const QString &path, QString *error = nullptr) const;
    static bool load(const QString &path, ReportDocument *doc, QString *error = nullptr);
};
