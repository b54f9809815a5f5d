/*
 * Builds a minimal .xls fixture byte by byte. sheetStream turns rows of QVariants into a sheet's
 * records. workbookStream puts the globals (XFs, window, one entry per sheet) before the sheets
 * and patches each entry with its sheet's offset. writeCompound wraps that stream in a compound
 * file of 512-byte sectors. Every multi-byte field is written little-endian, and every record is
 * framed as type, 16-bit length, body.
 */
#include "tinyxls.h"

#include <QDate>
#include <QFile>
#include <QtEndian>

namespace {

void put16(QByteArray &b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// Copies the double's bit pattern into an integer so that all eight bytes are ordered as one unit.
void putDouble(QByteArray &b, double v)
{
    quint64 bits;
    memcpy(&bits, &v, 8);
    char c[8];
    qToLittleEndian(bits, c);
    b.append(c, 8);
}

// The body length is cast to 16 bits, so a body must stay under 65536 bytes to be framed
// correctly.
void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    put16(out, type);
    put16(out, quint16(body.size()));
    out.append(body);
}

// A 16-byte BOF body. The callers pass 0x0005 for the workbook globals and 0x0010 for a sheet.
QByteArray bof(quint16 kind)
{
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB);
    put16(b, 0x07CC);
    put32(b, 0);
    put32(b, 0x06);
    return b;
}

// Sixteen style XFs, then the cell XFs: 16 general, 17 the built-in date format 14.
constexpr quint16 kDateXf = 17;

// Each XF body is 20 bytes: three 16-bit fields, the format number second, then 14 zero bytes.
QByteArray xf(quint16 format)
{
    QByteArray b;
    put16(b, 0);
    put16(b, format);
    put16(b, 0x0001);
    b.append(14, '\0');
    return b;
}

// Writes one 16-bit unit per QChar, so a character outside the BMP takes two units. The length
// fields written beside it use QString::size(), which counts those same units.
QByteArray utf16(const QString &s)
{
    QByteArray b;
    for (QChar c : s)
        put16(b, c.unicode());
    return b;
}

QByteArray sheetStream(const QList<QVariantList> &rows)
{
    QByteArray s;
    record(s, 0x0809, bof(0x0010));
    // The widest row sets the dimension's column count. Row and column numbers are cast to 16
    // bits, so a fixture must stay under 65536 of each.
    quint16 width = 0;
    for (const QVariantList &r : rows)
        width = qMax(width, quint16(r.size()));
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(rows.size()));
    put16(dim, 0);
    put16(dim, width);
    put16(dim, 0);
    record(s, 0x0200, dim);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const QVariant v = rows[r][c];
            QByteArray cell;
            put16(cell, quint16(r));
            put16(cell, quint16(c));
            // The variant's type picks the record. A map gives a formula, a QString a text cell,
            // and a QDate a number under kDateXf. Any other valid value gives a number under XF 0.
            // An invalid QVariant writes nothing and leaves the cell blank.
            if (v.typeId() == QMetaType::QVariantMap) {
                // A formula (with no tokens) and the result a spreadsheet stored with it.
                const QVariant result = v.toMap().value(QStringLiteral("formula"));
                put16(cell, 0);
                const bool text = result.typeId() == QMetaType::QString;
                // A text result has no double to store. The eight result bytes become six zero
                // bytes and 0xFFFF, and the text follows in its own record right after the
                // formula.
                if (text) {
                    cell.append(6, '\0');
                    put16(cell, 0xFFFF);
                } else {
                    putDouble(cell, result.toDouble());
                }
                put16(cell, 0);
                put32(cell, 0);
                put16(cell, 0);
                record(s, 0x0006, cell);
                if (text) {
                    QByteArray str;
                    put16(str, quint16(result.toString().size()));
                    str.append('\x01');
                    str.append(utf16(result.toString()));
                    record(s, 0x0207, str);
                }
            } else if (v.typeId() == QMetaType::QString) {
                put16(cell, 0);
                put16(cell, quint16(v.toString().size()));
                cell.append('\x01'); // UTF-16 characters
                cell.append(utf16(v.toString()));
                record(s, 0x0204, cell);
            } else if (v.typeId() == QMetaType::QDate) {
                put16(cell, kDateXf);
                // Date serials count days from 1899-12-30, so 1900-01-01 is written as 2.0.
                putDouble(cell, double(QDate(1899, 12, 30).daysTo(v.toDate())));
                record(s, 0x0203, cell);
            } else if (v.isValid()) {
                put16(cell, 0);
                putDouble(cell, v.toDouble());
                record(s, 0x0203, cell);
            }
        }
    }
    record(s, 0x000A, {});
    return s;
}

QByteArray workbookStream(const QList<QByteArray> &sheets, const QByteArray &extraGlobals = {})
{
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    QByteArray cp;
    put16(cp, 1200);
    record(globals, 0x0042, cp);
    for (int i = 0; i < 16; ++i) // the style XFs readers expect before the cell ones
        record(globals, 0x00E0, xf(0));
    record(globals, 0x00E0, xf(0));
    record(globals, 0x00E0, xf(14));
    globals += extraGlobals;
    QByteArray window;
    window.append(10, '\0');
    put16(window, quint16(sheets.size() - 1)); // the last sheet is the active one
    window.append(6, '\0');
    record(globals, 0x003D, window);
    QList<qsizetype> entries;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QString name = QStringLiteral("Sheet%1").arg(i + 1);
        QByteArray sheetEntry;
        put32(sheetEntry, 0); // the sheet's offset, filled in below
        sheetEntry.append('\0');
        sheetEntry.append('\0');
        sheetEntry.append(char(name.size()));
        sheetEntry.append('\x01');
        sheetEntry.append(utf16(name));
        // Records where the 4-byte position field will sit: just past the record's 4-byte type and
        // length header.
        entries << globals.size() + 4;
        record(globals, 0x0085, sheetEntry);
    }
    record(globals, 0x000A, {});
    QByteArray stream = globals;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // Before sheet i is appended, the stream's size is exactly that sheet's offset. It
        // overwrites the zero placeholder.
        qToLittleEndian(quint32(stream.size()), stream.data() + entries[i]);
        stream += sheets[i];
    }
    return stream;
}

QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint32 size)
{
    QByteArray e;
    // The name is UTF-16 with a two-byte terminator, and its length field counts bytes including
    // the terminator, so "Workbook" gives 18. An empty name gives 0 and marks an unused entry.
    QByteArray n = name.isEmpty() ? QByteArray() : utf16(name) + QByteArray(2, '\0');
    e.append(n);
    e.append(64 - n.size(), '\0');
    put16(e, quint16(n.size()));
    e.append(char(type));
    e.append('\x01'); // black
    put32(e, 0xFFFFFFFF);
    put32(e, 0xFFFFFFFF);
    put32(e, child);
    e.append(16 + 4 + 16, '\0');
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
}

} // namespace

QByteArray xlsRecord(quint16 type, const QByteArray &body)
{
    QByteArray out;
    record(out, type, body);
    return out;
}

bool writeTinyXls(const QString &path, const QList<QVariantList> &rows,
                  const QList<QVariantList> &inactiveFirst)
{
    return writeCompound(path, inactiveFirst.isEmpty() ? workbookStream({sheetStream(rows)})
                                                       : workbookStream({sheetStream(inactiveFirst),
                                                                         sheetStream(rows)}));
}

bool writeXlsRecords(const QString &path, const QByteArray &sheetRecords,
                     const QByteArray &globalRecords)
{
    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    sheet += sheetRecords;
    record(sheet, 0x000A, {});
    return writeCompound(path, workbookStream({sheet}, globalRecords));
}

bool writeCompound(const QString &path, QByteArray stream)
{
    const quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
    // Streams under 4096 bytes would belong in the mini stream; pad past it instead.
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    const quint32 size = quint32(stream.size());
    stream.append((512 - stream.size() % 512) % 512, '\0');
    const quint32 sectors = quint32(stream.size() / 512);
    // The allocation table first (as many sectors as it takes), then the directory, then
    // the workbook stream.
    quint32 fatSectors = 1;
    // Each 512-byte FAT sector holds 128 entries, and the table must cover its own sectors, the
    // directory sector and the data. For example, a 5000-byte stream pads to 5120 bytes, or 10
    // sectors, and one FAT sector (128 ≥ 12) suffices. The directory is then sector 1 and the data
    // starts at sector 2.
    while (fatSectors * 128 < fatSectors + 1 + sectors)
        ++fatSectors;
    // The 512-byte header has room for 109 FAT sector numbers and no further list is written, so a
    // larger stream is refused.
    if (fatSectors > 109)
        return false;
    const quint32 dirSector = fatSectors, first = fatSectors + 1;

    QByteArray header("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    put16(header, 0x003E);
    put16(header, 3);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(6, '\0');
    put32(header, 0); // directory sectors (version 3)
    put32(header, fatSectors);
    put32(header, dirSector);
    put32(header, 0);
    put32(header, 4096);
    put32(header, kEnd);
    put32(header, 0);
    put32(header, kEnd);
    put32(header, 0);
    for (quint32 i = 0; i < 109; ++i)
        put32(header, i < fatSectors ? i : kFree);

    QByteArray fat;
    for (quint32 i = 0; i < fatSectors; ++i)
        put32(fat, 0xFFFFFFFD);
    put32(fat, kEnd); // the directory
    // Chains the data sectors in order. With first 2 and 10 sectors, entries 2 to 10 point at the
    // next sector and entry 11 ends the chain.
    for (quint32 i = 0; i < sectors; ++i)
        put32(fat, i + 1 < sectors ? first + i + 1 : kEnd);
    while (fat.size() < qsizetype(fatSectors) * 512)
        put32(fat, kFree);

    // Four 128-byte entries fill the single directory sector. The root's child is entry 1, and the
    // root has no mini stream (start kEnd, size 0).
    QByteArray dir = directoryEntry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0) +
                     directoryEntry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, first, size) +
                     directoryEntry(QString(), 0, 0xFFFFFFFF, 0, 0) +
                     directoryEntry(QString(), 0, 0xFFFFFFFF, 0, 0);

    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray all = header + fat + dir + stream;
    return f.write(all) == all.size();
}
