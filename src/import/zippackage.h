#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

// The parts of a zip package (.xlsx), read from the bytes of the whole file. Nothing the
// archive states is taken on trust: every offset and size is checked against the file, a part
// may not unpack to more than kMaxRatio times its packed size, and what it unpacks to must
// match the size and checksum it declares.
class ZipPackage
{
public:
    // A part may unpack to at most this many times its packed size (plus kSlack bytes):
    // spreadsheet XML packs about ten to one, a deflate bomb a thousand to one.
    static constexpr qint64 kMaxRatio = 100;
    static constexpr qint64 kSlack = 1 << 20;

    // Reads the central directory; false with the reason in *error when it does not add up.
    bool open(const QByteArray &file, QString *error);

    bool contains(const QString &name) const { return m_entries.contains(name); }
    // The part's bytes; empty when there is no such part. Throws ZipPackage::Broken for a
    // part that cannot be unpacked as declared.
    QByteArray part(const QString &name) const;

    struct Broken
    {
        QString reason;
    };

    // A part unpacked piece by piece, so a big sheet is never held whole. The same checks as
    // part(): the ratio before the first byte, the size while unpacking, size and checksum at
    // the end (Broken is thrown by the read that finds the fault).
    class PartStream
    {
    public:
        ~PartStream();
        // The next bytes of the part, at most `max`; empty once the part has been read whole.
        QByteArray read(qint64 max);

    private:
        friend class ZipPackage;
        PartStream() = default;
        QString m_name;
        const char *m_data = nullptr;
        qint64 m_packed = 0, m_size = 0, m_done = 0;
        quint32 m_crc = 0, m_expectedCrc = 0;
        bool m_deflated = false, m_ended = false;
        void *m_z = nullptr; // z_stream
    };
    // Null when there is no such part. The package must outlive the stream.
    std::unique_ptr<PartStream> stream(const QString &name) const;

private:
    struct Entry
    {
        quint16 method = 0;
        quint32 crc = 0;
        qint64 packed = 0;
        qint64 size = 0;
        qint64 localHeader = 0;
    };

    // Checks the entry against the file; the offset of its data.
    qint64 dataOffset(const QString &name, const Entry &e) const;

    QByteArray m_file;
    QHash<QString, Entry> m_entries;
};
