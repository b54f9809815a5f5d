#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A report template: the page and its bands of objects. Lengths are millimetres, font sizes
// points; object rectangles are relative to their band.

struct ReportObject
{
    enum class Kind { Text, Line };

    Kind kind = Kind::Text;
    QString name;
    QRectF rect;    // a line runs from the top-left to the bottom-right corner
    QString text;   // may hold [Set."Field"], [DATE], [Time], [SUM(<Set."Field">,Band)]
    QString family; // empty: the report's default family
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool frame = false;
    bool stretch = false; // grows down with its wrapped text, and its band with it
    double lineWidth = 0.2;
};

struct ReportBand
{
    enum class Type { PageHeader, ColumnHeader, MasterData, Summary, PageFooter };

    Type type = Type::MasterData;
    QString name;
    double height = 10;
    QString dataSet; // master data only: the data set whose rows it repeats for
    bool newPageAfterRow = false;
    QList<ReportObject> objects;
};

struct ReportPage
{
    double width = 210;
    double height = 297;
    bool landscape = false;
    double left = 10, top = 10, right = 10, bottom = 10;
    int columns = 1;
    double columnWidth = 0; // 0: the printable width divided by the columns

    // The sheet as printed, turned for landscape.
    QSizeF size() const;
    double printableWidth() const { return size().width() - left - right; }
    double columnStep() const;
};

struct ReportTemplate
{
    ReportPage page;
    QList<ReportBand> bands;

    bool isEmpty() const { return bands.isEmpty(); }
    // The first object of that name (names are matched without regard to case).
    ReportObject *findObject(const QString &name);
    const ReportBand *findBand(const QString &name) const;
    // The family every text uses unless it names another: a CJK face the project installs.
    static QString defaultFamily();
};

QString bandTypeName(ReportBand::Type type);
bool bandTypeFromName(const QString &name, ReportBand::Type *type);
