#include "textbox.h"

#include "pdftextlayer.h"

#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QVarLengthArray>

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

void drawClusters(QPainter &painter, const QPointF &origin, const QTextLine &line,
                  const QString &text, PdfTextLayer *layer)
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

bool rightToLeft(QChar c)
{
    switch (c.direction()) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return true;
    default:
        return false;
    }
}

// True when glyph k of `runs` (in order) stands for code point k of the line, trailing
// spaces having no glyph; `starts` gets, per run, where each glyph's characters start and
// where the run's end. The font's own character map confirms most glyphs; a glyph shaping
// substituted (digits after Latin letters take other forms) must be its character's only
// glyph, at the same place.
bool oneToOne(const QTextLine &line, const QString &text, const QList<QGlyphRun> &runs,
              QList<QList<qsizetype>> *starts)
{
    qsizetype end = line.textStart() + line.textLength();
    while (end > line.textStart() && text.at(end - 1).isSpace())
        --end;
    qsizetype pos = line.textStart();
    for (qsizetype i = pos; i < end; ++i)
        if (rightToLeft(text.at(i)))
            return false;
    QVarLengthArray<quint32, 64> mapped;
    for (const QGlyphRun &run : runs) {
        const QList<quint32> glyphs = run.glyphIndexes();
        QList<qsizetype> at;
        at.reserve(glyphs.size() + 1);
        for (qsizetype k = 0; k < glyphs.size(); ++k) {
            if (pos >= end)
                return false;
            at.append(pos);
            pos += text.at(pos).isHighSurrogate() && pos + 1 < end ? 2 : 1;
        }
        at.append(pos);
        const int units = int(pos - at.first());
        mapped.resize(units);
        int count = units;
        if (!run.rawFont().glyphIndexesForChars(text.constData() + at.first(), units, mapped.data(),
                                                &count) ||
            count != glyphs.size())
            return false;
        for (qsizetype k = 0; k < glyphs.size(); ++k) {
            if (mapped[k] == glyphs[k])
                continue;
            const QList<QGlyphRun> own = line.glyphRuns(int(at[k]), int(at[k + 1] - at[k]));
            if (own.size() != 1 || own[0].glyphIndexes() != QList<quint32>{glyphs[k]} ||
                own[0].positions().value(0) != run.positions().value(k))
                return false;
        }
        starts->append(at);
    }
    return pos == end;
}

void drawLine(QPainter &painter, const QPointF &origin, const QTextLine &line, const QString &text,
              PdfTextLayer *layer)
{
    // Whole runs where each glyph is one character; cluster by cluster where shaping joined
    // or split characters (ligatures, marks, right-to-left text).
    const QList<QGlyphRun> runs = line.glyphRuns();
    QList<QList<qsizetype>> starts;
    if (!oneToOne(line, text, runs, &starts)) {
        drawClusters(painter, origin, line, text, layer);
        return;
    }
    for (qsizetype r = 0; r < runs.size(); ++r) {
        painter.drawGlyphRun(origin, runs[r]);
        layer->note(runs[r], text, starts[r]);
    }
}

} // namespace

namespace TextBox {

double draw(QPainter &painter, const QRectF &rect, int flags, const QString &text,
            const QFont &font, PdfTextLayer *layer)
{
    QString t = text;
    t.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(t, font, painter.device());
    // Keeps the shaped glyphs past endLayout(); drawing would shape the text a second time.
    layout.setCacheEnabled(true);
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
    // Only a PDF needs to know each glyph's characters; elsewhere the lines go whole.
    if (!layer) {
        layout.draw(&painter, origin);
        return height;
    }
    for (int i = 0; i < layout.lineCount(); ++i)
        drawLine(painter, origin, layout.lineAt(i), t, layer);
    return height;
}

} // namespace TextBox
