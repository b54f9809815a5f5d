#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRawFont>
#include <QString>
#include <QStringView>

class QGlyphRun;

// Qt's PDF writer maps each embedded glyph back to the first code point of the font's own
// character map that reaches it. With the CJK faces that gives Kangxi radicals for common
// ideographs (户 comes out as ⼾), nothing for glyphs that shaping substituted (digits after
// Latin letters) and nothing outside the Basic Multilingual Plane. This class notes which
// characters each drawn glyph stands for, in the order the writer numbers them, and then
// rewrites the written file's ToUnicode maps from those notes.
class PdfTextLayer
{
public:
    // Glyphs as drawn, in drawing order; `text` belongs to the run's first glyph.
    void note(const QGlyphRun &run, const QString &text);
    // A run whose glyph k stands for text[starts[k], starts[k + 1]); `starts` holds one more
    // entry than the run has glyphs.
    void note(const QGlyphRun &run, QStringView text, const QList<qsizetype> &starts);

    // Appends to `pdf` (as written by QPdfWriter, with every text drawn through note())
    // an update that replaces the ToUnicode map of each font noted. False, with the reason,
    // when the file does not look like one the writer made.
    bool mend(QByteArray &pdf, QString *error = nullptr) const;

    // The characters noted for a face's glyphs, by the writer's numbering; tests.
    QStringList texts(const QString &postscriptName) const;

private:
    struct Face
    {
        QByteArray postscriptName;
        QList<quint32> glyphs{0}; // the writer's numbering starts with .notdef
        QStringList texts{QString()};
        QHash<quint32, int> number;
    };

    Face &face(const QRawFont &font);
    static void add(Face &face, quint32 glyph, QStringView chars);
    QByteArray toUnicode(const Face &face) const;

    QList<Face> m_faces;
    QHash<QString, int> m_faceByKey;
    // The fonts met so far, by engine: naming a face for every run costs more than the run.
    QList<QPair<QRawFont, int>> m_recent;
};
