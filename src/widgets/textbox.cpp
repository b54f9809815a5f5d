#include "textbox.h"

#include "pdftextlayer.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

namespace {

bool sameGlyphs(const QList<QGlyphRun> &a, const QList<QGlyphRun> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].glyphIndexes() != b[i].glyphIndexes() || a[i].positions() != b[i].positions())
            return false;
    return true;
}

// One cluster: its glyphs and the characters they stand for.
void drawCluster(QPainter &painter, const QPointF &origin, const QList<QGlyphRun> &runs,
                 const QString &text, PdfTextLayer *layer)
{
    bool first = true;
    for (const QGlyphRun &run : runs) {
        painter.drawGlyphRun(origin, run);
        if (layer)
            layer->note(run, first ? text : QString());
        first = false;
    }
}

void drawLine(QPainter &painter, const QPointF &origin, const QTextLine &line, const QString &text,
              PdfTextLayer *layer)
{
    QList<QGlyphRun> cluster;
    QString chars;
    const int end = line.textStart() + line.textLength();
    for (int i = line.textStart(); i < end;) {
        const int n = text.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
        const QList<QGlyphRun> runs = line.glyphRuns(i, n);
        // A ligature or a composed character answers with the same glyphs for each of its
        // characters: they are one cluster.
        if (!runs.isEmpty() && sameGlyphs(runs, cluster)) {
            chars += text.mid(i, n);
        } else if (!runs.isEmpty()) {
            drawCluster(painter, origin, cluster, chars, layer);
            cluster = runs;
            chars = text.mid(i, n);
        }
        i += n;
    }
    drawCluster(painter, origin, cluster, chars, layer);
}

} // namespace

namespace TextBox {

double draw(QPainter &painter, const QRectF &rect, int flags, const QString &text,
            const QFont &font, PdfTextLayer *layer)
{
    QString t = text;
    t.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(t, font, painter.device());
    QTextOption option(Qt::Alignment(flags) & Qt::AlignHorizontal_Mask);
    if (flags & Qt::TextWrapAnywhere)
        option.setWrapMode(QTextOption::WrapAnywhere);
    else if (flags & Qt::TextWordWrap)
        option.setWrapMode(QTextOption::WordWrap);
    else
        option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(rect.width());
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    double dy = 0;
    if (flags & Qt::AlignBottom)
        dy = rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        dy = (rect.height() - height) / 2;
    const QPointF origin(rect.left(), rect.top() + dy);
    for (int i = 0; i < layout.lineCount(); ++i)
        drawLine(painter, origin, layout.lineAt(i), t, layer);
    return height;
}

} // namespace TextBox
