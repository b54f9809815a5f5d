/*
 * Reads the active worksheet of an .xls file into a SparseSheet. CompoundFile follows the
 * allocation tables to pull the Workbook stream out of its container. Records walks that stream
 * record by record, joining each record with the 0x003C records after it. globals reads the
 * workbook-level records from the start, and SheetCells then reads from the active worksheet's
 * offset, merged areas cleared last. Any inconsistency throws Broken, which read turns into the
 * operator's message.
 */
#include "xlsreader.h"

#include "celltext.h"
#include "mergedareas.h"
#include "sparsesheet.h"

#include <QHash>

#include <algorithm>
#include <cstring>

namespace XlsReader {

namespace {

// Thrown at the first thing that does not add up; read() turns it into the message.
struct Broken
{
    QString reason;
};

quint8 u8(const QByteArray &b, qsizetype at)
{
    // Every read is bounds-checked, so a short or cut record throws Broken instead of reading past
    // the buffer.
    if (at < 0 || at >= b.size())
        throw Broken{QStringLiteral("记录不完整")};
    return quint8(b[at]);
}

quint16 u16(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 2 > b.size())
        throw Broken{QStringLiteral("记录不完整")};
    // Little-endian: bytes 0x34 0x12 give 0x1234.
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    // Both halves go through u16, so the bounds check covers all four bytes.
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

double f64(const QByteArray &b, qsizetype at)
{
    if (at < 0 || at + 8 > b.size())
        throw Broken{QStringLiteral("记录不完整")};
    double d;
    std::memcpy(&d, b.constData() + at, 8); // little-endian, as the machines we run on
    return d;
}

// The compound file around the workbook: sectors chained by the allocation table.
class CompoundFile
{
public:
    explicit CompoundFile(const QByteArray &data) : m_data(data)
    {
        if (!data.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) ||
            data.size() < 512)
            throw Broken{QStringLiteral("不是复合文档")};
        // The sector size is a power of two: shift 9 gives 512 bytes and 12 gives 4096.
        const int shift = u16(data, 0x1E);
        if (shift != 9 && shift != 12)
            throw Broken{QStringLiteral("扇区大小不对")};
        m_sector = 1 << shift;
        // Sector n starts at (n + 1) * m_sector, so a 5120-byte file with 512-byte sectors has 9
        // sectors.
        m_sectors = quint32(std::max<qsizetype>(0, data.size() / m_sector - 1));
        m_miniCutoff = u32(data, 0x38);
        // readFat must come first: readDirectory follows chains through m_fat.
        readFat();
        readDirectory();
    }

    // The named stream of the root storage; empty when there is none.
    QByteArray stream(const QString &name) const
    {
        // Only entries of type 2 match, by name regardless of case; those below the cutoff live in
        // the mini stream.
        for (const Entry &e : m_entries)
            if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
                return e.size < m_miniCutoff ? miniChain(e.start, e.size) : chain(e.start, e.size);
        return {};
    }

private:
    struct Entry
    {
        QString name;
        int type;
        quint32 start;
        quint32 size;
    };

    QByteArray sector(quint32 n) const
    {
        const qsizetype at = (qsizetype(n) + 1) * m_sector;
        if (at + m_sector > m_data.size())
            throw Broken{QStringLiteral("扇区超出文件")};
        return m_data.mid(at, m_sector);
    }

    QByteArray chain(quint32 start, qsizetype size) const
    {
        QByteArray out;
        quint32 n = start;
        // No chain has more sectors than the file: a longer one loops.
        qsizetype guard = qsizetype(m_sectors) + 1;
        // Values from 0xFFFFFFFA up are not sector numbers and end the chain; a size of -1 reads
        // the whole chain.
        while (n < 0xFFFFFFFA && (size < 0 || out.size() < size)) {
            if (n >= quint32(m_fat.size()) || --guard < 0)
                throw Broken{QStringLiteral("分配表损坏")};
            out += sector(n);
            n = m_fat[n];
        }
        if (size >= 0) {
            if (out.size() < size)
                throw Broken{QStringLiteral("数据流不完整")};
            // The last sector is padded, so the stream is cut to its stated size.
            out.truncate(size);
        }
        return out;
    }

    QByteArray miniChain(quint32 start, qsizetype size) const
    {
        QByteArray out;
        quint32 n = start;
        // No mini chain can have more 64-byte pieces than the mini stream holds.
        qsizetype guard = m_miniStream.size() / 64 + 1;
        while (n < 0xFFFFFFFA && out.size() < size) {
            if (n >= quint32(m_miniFat.size()) || --guard < 0)
                throw Broken{QStringLiteral("小分配表损坏")};
            const qsizetype at = qsizetype(n) * 64;
            if (at + 64 > m_miniStream.size())
                throw Broken{QStringLiteral("小数据流损坏")};
            out += m_miniStream.mid(at, 64);
            n = m_miniFat[n];
        }
        if (out.size() < size)
            throw Broken{QStringLiteral("数据流不完整")};
        out.truncate(size);
        return out;
    }

    void readFat()
    {
        QList<quint32> fatSectors;
        // The header itself lists up to 109 allocation-table sectors, from 0x4C on.
        for (int i = 0; i < 109; ++i) {
            const quint32 s = u32(m_data, 0x4C + i * 4);
            if (s < 0xFFFFFFFA)
                fatSectors << s;
        }
        quint32 difat = u32(m_data, 0x44);
        // A damaged count or a chain that loops can ask for no more sectors than the file has.
        for (quint32 count = std::min(u32(m_data, 0x48), m_sectors);
             count > 0 && difat < 0xFFFFFFFA; --count) {
            const QByteArray d = sector(difat);
            // The last four bytes of each extra sector point to the next one: with 512-byte
            // sectors, 127 entries are read and entry 127 is the link.
            const int n = m_sector / 4 - 1;
            for (int i = 0; i < n; ++i) {
                const quint32 s = u32(d, i * 4);
                if (s < 0xFFFFFFFA)
                    fatSectors << s;
            }
            if (quint32(fatSectors.size()) > m_sectors)
                throw Broken{QStringLiteral("分配表的扇区比文件的扇区还多")};
            difat = u32(d, n * 4);
        }
        for (quint32 s : fatSectors) {
            const QByteArray d = sector(s);
            // Each allocation-table sector gives m_sector / 4 entries, each the next sector in its
            // chain.
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat << u32(d, i * 4);
        }
    }

    void readDirectory()
    {
        const QByteArray dir = chain(u32(m_data, 0x30), -1);
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            // The count is in bytes and includes one final character that is dropped: 16 bytes
            // give 7 characters, and at most 31 are kept.
            const int bytes = std::min<int>(u16(dir, at + 0x40), 64);
            const QString name =
                QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + at),
                                   std::max(0, bytes / 2 - 1));
            m_entries << Entry{name, quint8(dir[at + 0x42]), u32(dir, at + 0x74),
                               u32(dir, at + 0x78)};
        }
        // The first entry must be of type 5; its chain is the mini stream.
        if (m_entries.isEmpty() || m_entries[0].type != 5)
            throw Broken{QStringLiteral("没有根目录")};
        m_miniStream = chain(m_entries[0].start, m_entries[0].size);
        const quint32 miniFatStart = u32(m_data, 0x3C);
        if (miniFatStart < 0xFFFFFFFA) {
            const QByteArray mf = chain(miniFatStart, -1);
            for (qsizetype i = 0; i + 4 <= mf.size(); i += 4)
                m_miniFat << u32(mf, i);
        }
    }

    // A reference: the bytes passed in must outlive this object.
    const QByteArray &m_data;
    int m_sector = 512;
    quint32 m_sectors = 0; // after the header
    quint32 m_miniCutoff = 4096;
    QList<quint32> m_fat;
    QList<quint32> m_miniFat;
    QByteArray m_miniStream;
    QList<Entry> m_entries;
};

struct Record
{
    quint16 type;
    QByteArray data;
    QList<qsizetype> continues; // where each CONTINUE's data begins in `data`
};

// A record with its CONTINUE records appended.
class Records
{
public:
    explicit Records(const QByteArray &stream) : m_s(stream) {}

    void seek(qsizetype at) { m_at = at; }
    // False only when fewer than four bytes remain; a record whose body runs past the stream
    // throws instead.
    bool next(Record *r)
    {
        if (m_at + 4 > m_s.size())
            return false;
        r->type = u16(m_s, m_at);
        r->data = body();
        r->continues.clear();
        // Each joined record's offset is kept, so StringReader can find the points where a new
        // flags byte appears.
        while (m_at + 4 <= m_s.size() && u16(m_s, m_at) == 0x003C) {
            r->continues << r->data.size();
            r->data += body();
        }
        return true;
    }

private:
    QByteArray body()
    {
        const quint16 len = u16(m_s, m_at + 2);
        if (m_at + 4 + len > m_s.size())
            throw Broken{QStringLiteral("记录超出数据流")};
        const QByteArray out = m_s.mid(m_at + 4, len);
        m_at += 4 + len;
        return out;
    }

    // A reference, like CompoundFile's: the stream must outlive the reader.
    const QByteArray &m_s;
    qsizetype m_at = 0;
};

// Reads a string whose characters may run over CONTINUE boundaries, where each new part
// states again whether its characters take one byte or two.
class StringReader
{
public:
    StringReader(const Record &r, qsizetype at) : m_r(r), m_at(at) {}

    // `lengthBytes`: 1 or 2 bytes of character count before the flags.
    QString read(int lengthBytes)
    {
        // Flag 0x01 marks two-byte characters, 0x08 a count of 4-byte runs, and 0x04 a 4-byte
        // extra length; both extra parts come after the characters and are skipped.
        const int count = lengthBytes == 1 ? quint8(byte()) : u16(m_r.data, take(2));
        const quint8 flags = quint8(byte());
        int runs = 0;
        quint32 ext = 0;
        if (flags & 0x08)
            runs = u16(m_r.data, take(2));
        if (flags & 0x04)
            ext = u32(m_r.data, take(4));
        QString out;
        bool wide = flags & 0x01;
        for (int i = 0; i < count; ++i) {
            // A string split across records restates its width at each boundary, so the width can
            // change in mid-string.
            if (atBoundary())
                wide = quint8(byte()) & 0x01;
            if (wide)
                out += QChar(u16(m_r.data, take(2)));
            else
                out += QChar(char16_t(quint8(byte())));
        }
        // Skips what follows the characters: two runs and no extra length skip 8 bytes.
        take(qsizetype(runs) * 4 + ext);
        return out;
    }
    qsizetype position() const { return m_at; }

private:
    // The position only grows: the next boundary is found by walking on, not by searching.
    bool atBoundary()
    {
        while (m_next < m_r.continues.size() && m_r.continues[m_next] < m_at)
            ++m_next;
        return m_next < m_r.continues.size() && m_r.continues[m_next] == m_at;
    }
    char byte()
    {
        const qsizetype at = take(1);
        if (at >= m_r.data.size())
            throw Broken{QStringLiteral("字符串不完整")};
        return m_r.data[at];
    }
    // take does no bounds check itself: u16, u32 and byte check the position it returns.
    qsizetype take(qsizetype n)
    {
        const qsizetype at = m_at;
        m_at += n;
        return at;
    }

    const Record &m_r;
    qsizetype m_at;
    qsizetype m_next = 0;
};

// Bit 1 marks a 30-bit signed integer, and otherwise the 30 bits are the high bits of a double;
// bit 0 divides by 100. Example: 0x192 gives 100 and 0x193 gives 1.
double rkValue(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return rk & 0x01 ? v / 100 : v;
}

QString errorText(int code)
{
    // Any code not listed here shows as #N/A.
    switch (code) {
    case 0x00:
        return QStringLiteral("#NULL!");
    case 0x07:
        return QStringLiteral("#DIV/0!");
    case 0x0F:
        return QStringLiteral("#VALUE!");
    case 0x17:
        return QStringLiteral("#REF!");
    case 0x1D:
        return QStringLiteral("#NAME?");
    case 0x24:
        return QStringLiteral("#NUM!");
    default:
        return QStringLiteral("#N/A");
    }
}

// What the workbook globals say: the sheets, the active one, the formats and the strings.
struct Globals
{
    QList<quint32> sheetOffsets; // worksheets only, in tab order
    // Counts every sheet, so sheetTabs maps it back to a worksheet.
    int activeTab = 0;           // among all sheets
    QList<int> sheetTabs;        // tab position of each worksheet
    bool date1904 = false;
    QHash<int, QString> formats;
    // The format id of each XF, by XF index.
    QList<int> xfFormats;
    QStringList strings;
};

Globals globals(Records &records)
{
    Globals g;
    Record r;
    // The first record must be of type 0x0809 with 0x0600 in its first two bytes; the globals then
    // run up to the first 0x000A record.
    if (!records.next(&r) || r.type != 0x0809 || u16(r.data, 0) != 0x0600)
        throw Broken{QStringLiteral("不是Excel 97或更新版本的工作簿")};
    int tab = 0;
    while (records.next(&r) && r.type != 0x000A) {
        switch (r.type) {
        case 0x0085: // BOUNDSHEET
            // Only sheets with 0 at byte 5 are kept, but every sheet moves the tab count on.
            if (u8(r.data, 5) == 0) {
                g.sheetOffsets << u32(r.data, 0);
                g.sheetTabs << tab;
            }
            ++tab;
            break;
        case 0x003D: // WINDOW1
            g.activeTab = u16(r.data, 10);
            break;
        case 0x0022: // DATEMODE
            g.date1904 = u16(r.data, 0) == 1;
            break;
        case 0x041E: { // FORMAT
            StringReader s(r, 2);
            const QString code = s.read(2);
            // A format code longer than the limit makes the whole file refused.
            if (code.size() > CellText::kMaxCodeLength)
                throw Broken{
                    QStringLiteral("数字格式代码超过 %1 个字符").arg(CellText::kMaxCodeLength)};
            g.formats.insert(u16(r.data, 0), code);
            break;
        }
        case 0x00E0: // XF
            g.xfFormats << u16(r.data, 2);
            break;
        case 0x00FC: { // SST
            const quint32 unique = u32(r.data, 4);
            StringReader s(r, 8);
            // Also stops at the end of the record, so a count larger than the strings present
            // reads no further.
            for (quint32 i = 0; i < unique && s.position() < r.data.size(); ++i)
                g.strings << s.read(2);
            break;
        }
        default:
            break;
        }
    }
    return g;
}

class SheetCells
{
public:
    SheetCells(const Globals &g, SparseSheet *cells) : m_g(g), m_cells(cells) {}

    void read(Records &records)
    {
        Record r;
        if (!records.next(&r) || r.type != 0x0809)
            throw Broken{QStringLiteral("工作表的开头不对")};
        // A FORMULA with a text result leaves its position here for the STRING record after it.
        int formulaRow = -1, formulaCol = -1;
        while (records.next(&r) && r.type != 0x000A) {
            switch (r.type) {
            case 0x00FD: // LABELSST
                // An index past the table gives an empty text, which SparseSheet::set does not
                // store.
                put(r, m_g.strings.value(int(u32(r.data, 6))));
                break;
            case 0x0204: // LABEL
            case 0x00D6: // RSTRING
                put(r, StringReader(r, 6).read(2));
                break;
            case 0x0203: // NUMBER
                put(r, number(f64(r.data, 6), u16(r.data, 0), u16(r.data, 4)));
                break;
            case 0x027E: // RK
                put(r, number(rkValue(u32(r.data, 6)), u16(r.data, 0), u16(r.data, 4)));
                break;
            case 0x00BD: { // MULRK
                const int row = u16(r.data, 0);
                int col = u16(r.data, 2);
                // Each 6-byte entry holds an XF index and an RK value, and the last 2 bytes are
                // not entries: 24 bytes of data give 3 cells.
                for (qsizetype at = 4; at + 6 <= r.data.size() - 2; at += 6, ++col)
                    set(row, col, number(rkValue(u32(r.data, at + 2)), row, u16(r.data, at)));
                break;
            }
            case 0x0205: // BOOLERR
                put(r, u8(r.data, 7)
                           ? errorText(u8(r.data, 6))
                           : (u8(r.data, 6) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")));
                break;
            case 0x0006: { // FORMULA: the result the workbook stored
                formulaRow = -1;
                // Unless bytes 12 to 13 are 0xFFFF, the 8 bytes at 6 are a numeric result.
                if (u16(r.data, 12) != 0xFFFF) {
                    put(r, number(f64(r.data, 6), u16(r.data, 0), u16(r.data, 4)));
                    break;
                }
                const int kind = u8(r.data, 6);
                if (kind == 0) { // a text, in the STRING record that follows
                    formulaRow = u16(r.data, 0);
                    formulaCol = u16(r.data, 2);
                } else if (kind == 1) {
                    put(r, u8(r.data, 8) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                } else if (kind == 2) {
                    put(r, errorText(u8(r.data, 8)));
                }
                break;
            }
            case 0x0207: // STRING
                // Any record of type 0x0006 resets the pending position, so a STRING applies only
                // right after a formula with a text result.
                if (formulaRow >= 0)
                    set(formulaRow, formulaCol, StringReader(r, 0).read(2));
                formulaRow = -1;
                break;
            case 0x00E5: { // MERGEDCELLS
                const int n = u16(r.data, 0);
                // Each 8-byte entry holds first row, last row, first column and last column, while
                // add takes the first row and first column first.
                for (int i = 0; i < n; ++i)
                    m_merges.add(*m_cells, u16(r.data, 2 + i * 8), u16(r.data, 6 + i * 8),
                                 u16(r.data, 4 + i * 8), u16(r.data, 8 + i * 8));
                break;
            }
            default:
                break;
            }
        }
        // Run after every cell is in, since a covered cell may appear after its MERGEDCELLS
        // record.
        m_merges.clearCovered(m_cells);
    }

private:
    QString number(double v, int row, int xf) const
    {
        if (row == 0)
            return CellText::number(v); // headers are values as text
        // An XF index outside the list gives format 0; the workbook's own code takes precedence
        // over the built-in one.
        const int id = m_g.xfFormats.value(xf, 0);
        return CellText::formatted(v, m_g.formats.value(id, CellText::builtinCode(id)),
                                   m_g.date1904);
    }

    // Row at offset 0 and column at 2, as in every single-cell record handled here.
    void put(const Record &r, const QString &text) { set(u16(r.data, 0), u16(r.data, 2), text); }

    void set(int row, int col, const QString &text) { m_cells->set(row, col, text); }

    const Globals &m_g;
    SparseSheet *m_cells;
    MergedAreas m_merges;
};

} // namespace

bool read(const QByteArray &data, SparseSheet *cells, QString *error)
{
    try {
        const CompoundFile cf(data);
        const QByteArray book = cf.stream(QStringLiteral("Workbook"));
        // No Workbook stream: a Book stream means the older format, and neither means no workbook
        // could be found.
        if (book.isEmpty()) {
            *error = cf.stream(QStringLiteral("Book")).isEmpty()
                         ? QStringLiteral("文件中没有Excel工作簿(可能是加密的工作簿)")
                         : QStringLiteral("Excel 5.0/95 工作簿不能读取,请另存为.xlsx后再导入");
            return false;
        }
        Records records(book);
        const Globals g = globals(records);
        if (g.sheetOffsets.isEmpty()) {
            *error = QStringLiteral("工作簿中没有工作表");
            return false;
        }
        // The active tab's position among the worksheets; if it is not a worksheet, indexOf gives
        // -1 and the first worksheet is used. Tabs [0, 2] with active 2 give 1.
        const qsizetype pick = std::max<qsizetype>(0, g.sheetTabs.indexOf(g.activeTab));
        records.seek(g.sheetOffsets[pick]);
        SheetCells(g, cells).read(records);
        return true;
    } catch (const Broken &b) {
        *error = QStringLiteral("文件已损坏或不是.xls工作簿(%1)").arg(b.reason);
    } catch (const SparseSheet::Refusal &r) {
        *error = r.reason;
    }
    // A failure part-way must leave no cells behind for the caller.
    cells->rows().clear();
    return false;
}

} // namespace XlsReader
