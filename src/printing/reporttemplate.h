#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

// A report template: the page and its bands of objects. Lengths are millimetres, font sizes
// points; object rectangles are relative to their band.

struct ReportObject
{
    enum class Kind { Text, Line, Rect, Picture, Barcode };
    enum class Barcode { Code128, QrCode, Ean13 };
    // Sides of the frame drawn around a text or rectangle.
    enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8, AllSides = 15 };

    Kind kind = Kind::Text;
    QString name;
    QRectF rect;    // a line runs from the top-left to the bottom-right corner
    QString text;   // [Set."Field"], [DATE], [Time], [Page], [Pages], aggregates; a bar code's data
    QString family; // empty: the report's default family
    double fontSize = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool frame = false;   // all four sides
    int borders = 0;      // Side flags, for frames on some sides only
    QColor fill;          // invalid: none
    bool stretch = false; // grows down with its wrapped text, and its band with it
    double lineWidth = 0.2;
    // How values show: "#,##0.00" (thousands, two decimals), "0.0", or a date pattern
    // such as "yyyy年MM月dd日". Empty: as stored, numbers without trailing zeros.
    QString format;
    QByteArray image;  // pictures: the image file's bytes, kept inside the template
    QString imageFile; // pictures: read at print time when no bytes are kept
    Barcode barcode = Barcode::Code128;

    // The sides framed: all with `frame`, else those of `borders`.
    int sides() const { return frame ? AllSides : borders; }
};

struct ReportBand
{
    enum class Type {
        ReportTitle,
        PageHeader,
        ColumnHeader,
        GroupHeader,
        MasterData,
        GroupFooter,
        Summary,
        PageFooter
    };

    Type type = Type::MasterData;
    QString name;
    double height = 10;
    QString dataSet; // master data only: the data set whose rows it repeats for
    bool newPageAfterRow = false;
    QList<ReportObject> objects;
    // Group headers: the expression whose change starts a new group of the master band
    // that follows ([S."Product"]).
    QString condition{};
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
