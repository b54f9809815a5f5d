/*
 * Notes, while text is drawn, which characters each glyph of each font stands for, and afterwards
 * appends an update to the written PDF that replaces the ToUnicode stream of the matching Type0
 * fonts. note() resolves the run's font to a Face, first through the QRawFont list and then by
 * family and style; add() then gives each new glyph the next number after .notdef. mend() reads
 * the file's last cross-reference table and matches Type0 font dictionaries to faces by BaseFont.
 * For each face matched exactly once it writes a new CMap object, and a new xref section whose
 * trailer chains to the old one through /Prev.
 */
#include "pdftextlayer.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QRegularExpression>
#include <QtEndian>

namespace {

// The PostScript name (name id 6) from a font's name table, which the writer uses as
// the font's BaseFont.
QByteArray postscriptName(const QRawFont &font)
{
    const QByteArray table = font.fontTable("name");
    // The name table header is 6 bytes: format, record count and the offset of the string storage;
    // anything shorter gives an empty name.
    if (table.size() < 6)
        return {};
    const auto *d = reinterpret_cast<const uchar *>(table.constData());
    const int count = qFromBigEndian<quint16>(d + 2);
    const int strings = qFromBigEndian<quint16>(d + 4);
    // Records are 12 bytes each after the header; the loop stops at the first record that would
    // run past the table.
    for (int i = 0; i < count && 6 + 12 * (i + 1) <= table.size(); ++i) {
        const uchar *r = d + 6 + 12 * i;
        const int platform = qFromBigEndian<quint16>(r);
        const int id = qFromBigEndian<quint16>(r + 6);
        const int length = qFromBigEndian<quint16>(r + 8);
        // String offsets in a record count from the start of the string storage, not from the
        // start of the table.
        const int offset = strings + qFromBigEndian<quint16>(r + 10);
        if (id != 6 || offset + length > table.size())
            continue;
        if (platform == 1)
            return table.mid(offset, length);
        // These platforms store UTF-16BE; keeping each low byte gives the ASCII name, so bytes 00
        // 41 00 42 give "AB".
        if (platform == 3 || platform == 0) {
            QByteArray out;
            for (int k = 0; k + 1 < length; k += 2)
                out += char(d[offset + k + 1]);
            return out;
        }
    }
    return {};
}

QByteArray hex4(uint v)
{
    // Four upper-case hex digits, zero-padded: 42 gives "002A".
    return QByteArray::number(v, 16).rightJustified(4, '0').toUpper();
}

QByteArray utf16Hex(const QString &text)
{
    // Works per UTF-16 code unit, so a character outside the BMP gives its surrogate pair as two
    // groups of four digits.
    QByteArray out;
    for (QChar c : text)
        out += hex4(c.unicode());
    return out;
}

// Where each object starts, from the classic cross-reference table the writer ends with.
struct Xref
{
    // Byte offset of each in-use object, by object number.
    QHash<int, qsizetype> offsets;
    // Offset of the table itself; the update's trailer points back to it through /Prev.
    qsizetype start = -1;
    // The bytes from "trailer" up to "startxref".
    QByteArray trailer;
};

bool readXref(const QByteArray &pdf, Xref *xref)
{
    const qsizetype at = pdf.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool ok = false;
    // The number on the first line after the last startxref; only an offset that lands on an
    // "xref" keyword is taken.
    xref->start = pdf.mid(at + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || !pdf.mid(xref->start).startsWith("xref"))
        return false;
    const qsizetype trailer = pdf.indexOf("trailer", xref->start);
    if (trailer < 0)
        return false;
    xref->trailer = pdf.mid(trailer, at - trailer);
    const QList<QByteArray> lines = pdf.mid(xref->start, trailer - xref->start).split('\n');
    int number = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].simplified().split(' ');
        // A two-field line starts a subsection and sets the next object number; "0 3" followed by
        // three entries numbers them 0, 1 and 2.
        if (f.size() == 2) {
            number = f[0].toInt();
        } else if (f.size() == 3) {
            if (f[2] == "n")
                xref->offsets.insert(number, f[0].toLongLong());
            ++number;
        }
    }
    return true;
}

QByteArray trailerEntry(const QByteArray &trailer, const char *key)
{
    // Captures a plain number or an indirect reference: "/Size 12" gives "12" and "/Root 1 0 R"
    // gives "1 0 R"; a missing key gives an empty result.
    const QRegularExpression re(
        QStringLiteral("/%1\\s+(\\d+(\\s+\\d+\\s+R)?)").arg(QLatin1String(key)));
    return re.match(QString::fromLatin1(trailer)).captured(1).toLatin1();
}

} // namespace

PdfTextLayer::Face &PdfTextLayer::face(const QRawFont &font)
{
    // Fonts met before resolve here without building the family and style key.
    for (const auto &[raw, f] : std::as_const(m_recent))
        if (raw == font)
            return m_faces[f];
    // Faces are keyed by family and style, so separate QRawFont objects for one font share one
    // glyph numbering.
    const QString key = font.familyName() + u'|' + font.styleName();
    int f = m_faceByKey.value(key, -1);
    if (f < 0) {
        f = int(m_faces.size());
        m_faceByKey.insert(key, f);
        m_faces.append(Face{});
        m_faces.last().postscriptName = postscriptName(font);
    }
    // Appended even when the key was found, so the next run in this QRawFont takes the quick path.
    m_recent.append({font, f});
    return m_faces[f];
}

void PdfTextLayer::add(Face &face, quint32 glyph, QStringView chars)
{
    // A known glyph keeps its number; its text is set only while it has none, so the first
    // non-empty text wins.
    const auto it = face.number.constFind(glyph);
    if (it != face.number.constEnd()) {
        if (face.texts[*it].isEmpty() && !chars.isEmpty())
            face.texts[*it] = chars.toString();
        return;
    }
    // A new glyph gets the next index; index 0 is held by .notdef, so the first real glyph gets 1.
    face.number.insert(glyph, int(face.glyphs.size()));
    face.glyphs.append(glyph);
    face.texts.append(chars.toString());
}

void PdfTextLayer::note(const QGlyphRun &run, const QString &text)
{
    Face &f = face(run.rawFont());
    // The whole text goes to the run's first glyph; the rest get no text of their own from this
    // run.
    bool first = true;
    for (quint32 g : run.glyphIndexes()) {
        add(f, g, first ? QStringView(text) : QStringView());
        first = false;
    }
}

void PdfTextLayer::note(const QGlyphRun &run, QStringView text, const QList<qsizetype> &starts)
{
    Face &f = face(run.rawFont());
    const QList<quint32> glyphs = run.glyphIndexes();
    // Glyph k takes text[starts[k], starts[k+1]); with starts {0, 1, 3}, glyph 0 gets text[0,1)
    // and glyph 1 gets text[1,3).
    for (qsizetype k = 0; k < glyphs.size() && k + 1 < starts.size(); ++k)
        add(f, glyphs[k], text.sliced(starts[k], starts[k + 1] - starts[k]));
}

QStringList PdfTextLayer::texts(const QString &postscriptName) const
{
    for (const Face &face : m_faces)
        if (QString::fromLatin1(face.postscriptName) == postscriptName)
            return face.texts;
    return {};
}

QByteArray PdfTextLayer::toUnicode(const Face &face) const
{
    QList<QByteArray> entries;
    // The loop starts at 1, so .notdef is never mapped; glyphs without text get no entry.
    for (int g = 1; g < face.texts.size(); ++g)
        if (!face.texts[g].isEmpty())
            entries << '<' + hex4(uint(g)) + "> <" + utf16Hex(face.texts[g]) + ">\n";
    QByteArray out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                     "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    // Entries go out in bfchar blocks of at most 100: 250 entries give blocks of 100, 100 and 50.
    for (int i = 0; i < entries.size(); i += 100) {
        const auto chunk = entries.mid(i, 100);
        out += QByteArray::number(chunk.size()) + " beginbfchar\n";
        for (const QByteArray &e : chunk)
            out += e;
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

bool PdfTextLayer::mend(QByteArray &pdf, QString *error) const
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    Xref xref;
    if (!readXref(pdf, &xref))
        return fail(QStringLiteral("PDF 文件没有可读的交叉引用表"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/([^\\s/<>\\[\\]]+)"));
    static const QRegularExpression toUnicodeRef(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    // Each noted face's ToUnicode object, where exactly one Type0 font bears its name.
    QHash<int, int> faceOfObject;
    QHash<QByteArray, int> seen;
    for (auto it = xref.offsets.constBegin(); it != xref.offsets.constEnd(); ++it) {
        // Only the object's dictionary is searched: the first 600 bytes, cut before "stream" or
        // "endobj".
        QByteArray head = pdf.mid(it.value(), 600);
        // When "stream" is missing, the minimum is negative and the cut falls back to "endobj".
        const qsizetype stop = std::min(head.indexOf("stream"), head.indexOf("endobj"));
        head.truncate(stop < 0 ? head.indexOf("endobj") : stop);
        if (!head.contains("/Type0"))
            continue;
        const QString dict = QString::fromLatin1(head);
        QByteArray name = baseFont.match(dict).captured(1).toLatin1();
        // Drops a subset tag up to '+'; without a '+', indexOf gives -1 and the whole name is
        // kept.
        name = name.mid(name.indexOf('+') + 1);
        const int object = toUnicodeRef.match(dict).captured(1).toInt();
        if (name.isEmpty() || object <= 0)
            continue;
        for (int f = 0; f < m_faces.size(); ++f)
            if (QByteArray(m_faces[f].postscriptName).replace(' ', "") == name) {
                faceOfObject.insert(object, f);
                // Counts the fonts matched per name, so that a name borne by two fonts can be
                // skipped below.
                seen[name] += 1;
            }
    }
    QByteArray update = "\n";
    QList<QPair<int, qsizetype>> written;
    for (auto it = faceOfObject.constBegin(); it != faceOfObject.constEnd(); ++it) {
        if (seen.value(QByteArray(m_faces[it.value()].postscriptName).replace(' ', "")) != 1)
            continue; // two fonts of one name: which is which cannot be told
        const QByteArray map = toUnicode(m_faces[it.value()]);
        // The offset the object will have in the final file: the current length plus the update
        // built so far.
        written.append({it.key(), pdf.size() + update.size()});
        // The same object number with generation 0, so the new xref makes this object replace the
        // old one.
        update += QByteArray::number(it.key()) + " 0 obj\n<< /Length " +
                  QByteArray::number(map.size()) + " >>\nstream\n" + map + "\nendstream\nendobj\n";
    }
    // Nothing matched: the file stays as it was, and that still counts as success.
    if (written.isEmpty())
        return true;
    // The xref lines go out in object-number order.
    std::sort(written.begin(), written.end());
    const qsizetype xrefAt = pdf.size() + update.size();
    update += "xref\n0 1\n0000000000 65535 f \n";
    for (const auto &[object, offset] : written)
        update += QByteArray::number(object) + " 1\n" +
                  QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // Size, Root and Info come from the old trailer; /Prev keeps every object the update does not
    // replace reachable.
    update += "trailer\n<< /Size " + trailerEntry(xref.trailer, "Size") + " /Root " +
              trailerEntry(xref.trailer, "Root");
    if (const QByteArray info = trailerEntry(xref.trailer, "Info"); !info.isEmpty())
        update += " /Info " + info;
    update += " /Prev " + QByteArray::number(xref.start) + " >>\nstartxref\n" +
              QByteArray::number(xrefAt) + "\n%%EOF\n";
    pdf += update;
    return true;
}
