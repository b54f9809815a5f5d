#include "zippackage.h"

#include <zlib.h>

#include <algorithm>

namespace {

quint32 le(const QByteArray &b, qint64 at, int bytes)
{
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

bool fits(const QByteArray &b, qint64 at, qint64 size)
{
    return at >= 0 && size >= 0 && at <= b.size() && size <= b.size() - at;
}

// The end-of-central-directory record: in the last 64 KiB + 22 bytes, found from the back.
qint64 endRecord(const QByteArray &b)
{
    const qint64 first = std::max<qint64>(0, b.size() - 22 - 0xFFFF);
    for (qint64 at = b.size() - 22; at >= first; --at)
        if (le(b, at, 4) == 0x06054B50)
            return at;
    return -1;
}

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
    const qint64 count = le(file, end + 10, 2);
    const qint64 dirSize = le(file, end + 12, 4);
    const qint64 dirAt = le(file, end + 16, 4);
    if (dirSize == 0xFFFFFFFF || dirAt == 0xFFFFFFFF || !fits(file, dirAt, dirSize) ||
        dirAt + dirSize > end) {
        *error = QStringLiteral("zip中央目录超出文件");
        return false;
    }
    qint64 at = dirAt;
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
        if (!m_entries.contains(name))
            m_entries.insert(name, e);
        at += 46 + nameLength + extra;
    }
    return true;
}

QByteArray ZipPackage::part(const QString &name) const
{
    const auto found = m_entries.constFind(name);
    if (found == m_entries.constEnd())
        return {};
    const Entry &e = *found;
    const auto broken = [&name](const QString &why) {
        return Broken{QStringLiteral("%1 %2").arg(name, why)};
    };
    if (e.size > e.packed * kMaxRatio + kSlack)
        throw broken(
            QStringLiteral("解压后有 %1 字节，是压缩后的 %2 倍以上").arg(e.size).arg(kMaxRatio));
    if (!fits(m_file, e.localHeader, 30) || le(m_file, e.localHeader, 4) != 0x04034B50)
        throw broken(QStringLiteral("的位置超出文件"));
    const qint64 dataAt =
        e.localHeader + 30 + le(m_file, e.localHeader + 26, 2) + le(m_file, e.localHeader + 28, 2);
    if (!fits(m_file, dataAt, e.packed))
        throw broken(QStringLiteral("的数据超出文件"));
    QByteArray out;
    if (e.method == 0) {
        if (e.packed != e.size)
            throw broken(QStringLiteral("的大小不一致"));
        out = m_file.mid(dataAt, e.size);
    } else if (e.method == 8) {
        bool ok = false;
        out = inflated(m_file.constData() + dataAt, e.packed, e.size, &ok);
        if (!ok)
            throw broken(QStringLiteral("解压后的大小与记录的不符或数据损坏"));
    } else {
        throw broken(QStringLiteral("使用了不支持的压缩方法 %1").arg(e.method));
    }
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(out.constData()), out.size());
    if (crc != e.crc)
        throw broken(QStringLiteral("校验和不符"));
    return out;
}
