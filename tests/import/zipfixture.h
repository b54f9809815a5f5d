/*
 * Builds zip packages byte by byte for the reader's tests. zipOf deflates each ZipPart's data,
 * then writes a local header and the packed bytes into the file. It writes a matching
 * central-directory entry into a second buffer, appends that directory and ends with the
 * end-of-central-directory record. The uncompressed size in both headers can be overridden through
 * claimedSize, while the CRC and the packed bytes always come from the real data. workbookParts
 * supplies the smallest set of parts for a one-sheet workbook, to be passed to zipOf.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

#include <zlib.h>

// Hand-made zip packages for the reader's hostile cases: what a part claims about itself
// (its unpacked size) can be set apart from what it holds.
struct ZipPart
{
    QString name;
    QByteArray data;
    qint64 claimedSize = -1; // -1: the true size
};

namespace ZipFixture {

// Appends the low `bytes` bytes of v in little-endian order, as zip headers store them; put(b,
// 0x0102, 2) appends 0x02 then 0x01.
inline void put(QByteArray &b, quint32 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char(v >> (8 * i) & 0xFF));
}

inline QByteArray deflated(const QByteArray &data)
{
    z_stream z{};
    // Negative window bits make zlib emit a raw deflate stream with no zlib header or trailer,
    // which is the form a zip entry with method 8 holds.
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // deflateBound gives the largest possible output for this input, so one deflate call with
    // Z_FINISH fits in the buffer.
    QByteArray out(qsizetype(deflateBound(&z, uLong(data.size()))), Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes actually produced.
    out.truncate(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

inline QByteArray zipOf(const QList<ZipPart> &parts)
{
    QByteArray file, directory;
    for (const ZipPart &p : parts) {
        const QByteArray name = p.name.toUtf8();
        const QByteArray packed = deflated(p.data);
        // The CRC is always taken over the real unpacked data, so a part whose claimedSize lies
        // still carries a correct checksum.
        const quint32 crc =
            quint32(crc32_z(0, reinterpret_cast<const Bytef *>(p.data.constData()), p.data.size()));
        // A claimedSize of -1 (any negative value) writes the true length. Any other value goes
        // into both headers as the uncompressed size, whatever the data holds.
        const quint32 size = quint32(p.claimedSize < 0 ? p.data.size() : p.claimedSize);
        // Offset of this part's local header from the start of the file; the central-directory
        // entry records it so a reader can find the part.
        const quint32 at = quint32(file.size());
        // Local file header: signature, version needed 20, no flags, method 8 (deflate), zero time
        // and date, CRC, packed and uncompressed sizes, name length and an empty extra field.
        put(file, 0x04034B50, 4);
        put(file, 20, 2);
        put(file, 0, 2);
        put(file, 8, 2);
        put(file, 0, 4);
        put(file, crc, 4);
        put(file, quint32(packed.size()), 4);
        put(file, size, 4);
        put(file, quint32(name.size()), 2);
        put(file, 0, 2);
        file += name + packed;
        // The central-directory entry repeats the local header's fields and adds the version made
        // by, the comment, disk and attribute fields (all zero) and the local header's offset.
        put(directory, 0x02014B50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, 0, 2);
        put(directory, 8, 2);
        put(directory, 0, 4);
        put(directory, crc, 4);
        put(directory, quint32(packed.size()), 4);
        put(directory, size, 4);
        put(directory, quint32(name.size()), 2);
        // Eight zero bytes cover extra-field length, comment length, starting disk and internal
        // attributes; the next four are the external attributes.
        put(directory, 0, 2 + 2 + 2 + 2);
        put(directory, 0, 4);
        put(directory, at, 4);
        directory += name;
    }
    // The directory starts right after the last part's packed data, and the end record points back
    // to it by this offset.
    const quint32 dirAt = quint32(file.size());
    file += directory;
    // End record: signature, disk numbers 0, the entry count twice (this disk and in all), the
    // directory's size and offset, and no archive comment.
    put(file, 0x06054B50, 4);
    put(file, 0, 4);
    put(file, quint32(parts.size()), 2);
    put(file, quint32(parts.size()), 2);
    put(file, quint32(directory.size()), 4);
    put(file, dirAt, 4);
    put(file, 0, 2);
    return file;
}

// A workbook of one sheet: the sheet's <sheetData> (and what follows it) and, when given,
// the styles part.
inline QList<ZipPart> workbookParts(const QByteArray &sheetBody, const QByteArray &styles = {})
{
    // The workbook names one sheet with r:id rId1, and the relationships part maps rId1 to
    // worksheets/sheet1.xml. The sheet body is wrapped in <worksheet>, so callers give only
    // <sheetData> and whatever follows it.
    QList<ZipPart> parts{
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
         "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", "<worksheet>" + sheetBody + "</worksheet>"}};
    // With no styles given, the package has no xl/styles.xml part at all, rather than an empty
    // one.
    if (!styles.isEmpty())
        parts.append({"xl/styles.xml", styles});
    return parts;
}

} // namespace ZipFixture
