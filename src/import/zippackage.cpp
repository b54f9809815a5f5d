/*
 * Reads the parts of a zip file held whole in memory: open indexes the central directory by name,
 * and part or stream turn one entry into bytes. Both go through dataOffset, which checks the entry
 * against the file before anything is unpacked. Both then check the output against the declared
 * size and CRC-32. part inflates a deflated entry in one go, while a PartStream inflates it in
 * pieces from pointers into m_file, so the package must outlive it.
 */
#include "zippackage.h"

#include <zlib.h>

#include <algorithm>

namespace {

// Little-endian value of `bytes` bytes at `at`, built from the last byte down: bytes 01 02 with
// bytes = 2 give 0x0201. The caller must have checked the range first.
quint32 le(const QByteArray &b, qint64 at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

// Written as size <= b.size() - at so that no sum is formed that could overflow: at 10 and size 5
// in 12 bytes gives 5 <= 2, false.
bool fits(const QByteArray &b, qint64 at, qint64 size)
{
    return at >= 0 && size >= 0 && at <= b.size() && size <= b.size() - at;
}

// The end-of-central-directory record: in the last 64 KiB + 22 bytes, found from the back.
qint64 endRecord(const QByteArray &b)
{
    // The search covers 22 bytes of record plus a comment of up to 0xFFFF bytes. A 100-byte file
    // is tried at offsets 78 down to 0, and a file under 22 bytes is not tried at all.
    const qint64 first = std::max<qint64>(0, b.size() - 22 - 0xFFFF);
    for (qint64 at = b.size() - 22; at >= first; --at)
        if (le(b, at, 4) == 0x06054B50)
            return at;
    return -1;
}

// Inflates raw deflate (negative window bits, so no zlib header) into a buffer of exactly the
// declared size. *ok is set only when the stream ends after exactly `size` bytes, so short, long
// and corrupt output all fail.
QByteArray inflated(const char *data, qint64 packed, qint64 size, bool *ok)
{
    QByteArray out(size, Qt::Uninitialized);
    z_stream z{};
    *ok = false;
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
    z.avail_in = uInt(packed);
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(size);
    int rc = inflate(&z, Z_FINISH);
    if (rc == Z_BUF_ERROR && z.avail_out == 0) {
        // Output full before the stream ended: more than declared, unless nothing follows.
        unsigned char probe;
        z.next_out = &probe;
        z.avail_out = 1;
        rc = inflate(&z, Z_FINISH);
        // Passes only when the stream ended with the probe byte still unused, which means the
        // output stopped exactly at the declared size.
        if (rc != Z_STREAM_END || z.avail_out == 0) {
            inflateEnd(&z);
            return {};
        }
    }
    *ok = rc == Z_STREAM_END && z.total_out == uLong(size);
    inflateEnd(&z);
    return out;
}

} // namespace

bool ZipPackage::open(const QByteArray &file, QString *error)
{
    m_file = file;
    m_entries.clear();
    const qint64 end = endRecord(file);
    if (end < 0) {
        *error = QStringLiteral("不是zip压缩包(没有中央目录)");
        return false;
    }
    // Count, directory size and directory offset come from the end record. The 0xFFFFFFFF values
    // that mark Zip64 are refused, and the directory must end before the end record.
    const qint64 count = le(file, end + 10, 2);
    const qint64 dirSize = le(file, end + 12, 4);
    const qint64 dirAt = le(file, end + 16, 4);
    if (dirSize == 0xFFFFFFFF || dirAt == 0xFFFFFFFF || !fits(file, dirAt, dirSize) ||
        dirAt + dirSize > end) {
        *error = QStringLiteral("zip中央目录超出文件");
        return false;
    }
    qint64 at = dirAt;
    // Each entry is a 46-byte fixed header followed by its name, extra field and comment. Their
    // lengths, at offsets 28, 30 and 32, give where the next entry begins.
    for (qint64 i = 0; i < count; ++i) {
        if (!fits(file, at, 46) || le(file, at, 4) != 0x02014B50) {
            *error = QStringLiteral("zip中央目录第 %1 项损坏").arg(i + 1);
            return false;
        }
        Entry e;
        e.method = quint16(le(file, at + 10, 2));
        e.crc = le(file, at + 16, 4);
        e.packed = le(file, at + 20, 4);
        e.size = le(file, at + 24, 4);
        e.localHeader = le(file, at + 42, 4);
        const qint64 nameLength = le(file, at + 28, 2);
        const qint64 extra = le(file, at + 30, 2) + le(file, at + 32, 2);
        if (!fits(file, at + 46, nameLength + extra)) {
            *error = QStringLiteral("zip中央目录第 %1 项超出文件").arg(i + 1);
            return false;
        }
        const QString name = QString::fromUtf8(file.constData() + at + 46, nameLength);
        // A name listed twice keeps its first entry.
        if (!m_entries.contains(name))
            m_entries.insert(name, e);
        at += 46 + nameLength + extra;
    }
    return true;
}

namespace {

ZipPackage::Broken brokenPart(const QString &name, const QString &why)
{
    return ZipPackage::Broken{QStringLiteral("%1 %2").arg(name, why)};
}

} // namespace

qint64 ZipPackage::dataOffset(const QString &name, const Entry &e) const
{
    // The ratio is checked before anything else: 1,000 packed bytes may declare at most 100 ×
    // 1,000 + 1,048,576 = 1,148,576 unpacked bytes.
    if (e.size > e.packed * kMaxRatio + kSlack)
        throw brokenPart(
            name,
            QStringLiteral("解压后有 %1 字节，是压缩后的 %2 倍以上").arg(e.size).arg(kMaxRatio));
    if (!fits(m_file, e.localHeader, 30) || le(m_file, e.localHeader, 4) != 0x04034B50)
        throw brokenPart(name, QStringLiteral("的位置超出文件"));
    // The name and extra lengths used here come from the local header itself, not from the central
    // directory.
    const qint64 dataAt =
        e.localHeader + 30 + le(m_file, e.localHeader + 26, 2) + le(m_file, e.localHeader + 28, 2);
    if (!fits(m_file, dataAt, e.packed))
        throw brokenPart(name, QStringLiteral("的数据超出文件"));
    // Method 0 is stored, so its packed and unpacked sizes must match; 8 is deflate; any other
    // method is refused.
    if (e.method == 0 && e.packed != e.size)
        throw brokenPart(name, QStringLiteral("的大小不一致"));
    if (e.method != 0 && e.method != 8)
        throw brokenPart(name, QStringLiteral("使用了不支持的压缩方法 %1").arg(e.method));
    return dataAt;
}

QByteArray ZipPackage::part(const QString &name) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.constEnd())
        return {};
    const Entry &e = *found;
    const qint64 dataAt = dataOffset(name, e);
    QByteArray out;
    if (e.method == 0) {
        out = m_file.mid(dataAt, e.size);
    } else {
        bool ok = false;
        out = inflated(m_file.constData() + dataAt, e.packed, e.size, &ok);
        if (!ok)
            throw brokenPart(name, QStringLiteral("解压后的大小与记录的不符或数据损坏"));
    }
    // CRC-32, seeded with 0, over the whole output, for stored and deflated parts alike.
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(out.constData()), out.size());
    if (crc != e.crc)
        throw brokenPart(name, QStringLiteral("校验和不符"));
    return out;
}

std::unique_ptr<ZipPackage::PartStream> ZipPackage::stream(const QString &name) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.constEnd())
        return nullptr;
    const Entry &e = *found;
    std::unique_ptr<PartStream> s(new PartStream);
    s->m_name = name;
    // dataOffset may throw here, and the unique_ptr then frees the half-built stream.
    s->m_data = m_file.constData() + dataOffset(name, e);
    s->m_packed = e.packed;
    s->m_size = e.size;
    s->m_expectedCrc = e.crc;
    s->m_deflated = e.method == 8;
    if (s->m_deflated) {
        // The z_stream is owned by the stream and freed by its destructor. The whole packed data
        // is given to it as input once.
        auto *z = new z_stream{};
        if (inflateInit2(z, -MAX_WBITS) != Z_OK) {
            delete z;
            throw brokenPart(name, QStringLiteral("无法解压"));
        }
        z->next_in = reinterpret_cast<Bytef *>(const_cast<char *>(s->m_data));
        z->avail_in = uInt(e.packed);
        s->m_z = z;
    }
    return s;
}

ZipPackage::PartStream::~PartStream()
{
    if (auto *z = static_cast<z_stream *>(m_z)) {
        inflateEnd(z);
        delete z;
    }
}

QByteArray ZipPackage::PartStream::read(qint64 max)
{
    if (m_ended)
        return {};
    QByteArray out;
    if (!m_deflated) {
        // A slice taken straight from the file, never past the declared size; reaching that size
        // ends the part.
        out = QByteArray(m_data + m_done, std::min(max, m_size - m_done));
    } else {
        auto *z = static_cast<z_stream *>(m_z);
        // One byte more than the part may still give, so a part longer than declared shows.
        const qint64 room = std::min(max, m_size - m_done + 1);
        out.resize(room);
        z->next_out = reinterpret_cast<Bytef *>(out.data());
        z->avail_out = uInt(room);
        // Until some output or the end: an empty read means the part is done.
        int rc = Z_OK;
        // Z_BUF_ERROR, which inflate gives when it can make no progress (as with packed data cut
        // short), ends this loop and is thrown below as a fault.
        while (rc == Z_OK && z->avail_out == uInt(room))
            rc = inflate(z, Z_NO_FLUSH);
        out.resize(room - z->avail_out);
        if (rc == Z_STREAM_END)
            m_ended = true;
        else if (rc != Z_OK)
            throw brokenPart(m_name, QStringLiteral("解压后的大小与记录的不符或数据损坏"));
    }
    m_done += out.size();
    m_crc = quint32(crc32_z(m_crc, reinterpret_cast<const Bytef *>(out.constData()), out.size()));
    // With 10 bytes declared and 10 already read, room is 1, so one further byte makes m_done 11
    // and this throws.
    if (m_done > m_size)
        throw brokenPart(m_name, QStringLiteral("解压后的大小与记录的不符或数据损坏"));
    if (!m_deflated && m_done == m_size)
        m_ended = true;
    if (m_ended && m_done != m_size)
        throw brokenPart(m_name, QStringLiteral("解压后的大小与记录的不符或数据损坏"));
    // The running CRC is compared only once the part has ended with its full size.
    if (m_ended && m_crc != m_expectedCrc)
        throw brokenPart(m_name, QStringLiteral("校验和不符"));
    return out;
}
