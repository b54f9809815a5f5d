#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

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

private:
    struct Entry
    {
        quint16 method = 0;
        quint32 crc = 0;
        qint64 packed = 0;
        qint64 size = 0;
        qint64 localHeader = 0;
    };

    QByteArray m_file;
    QHash<QString, Entry> m_entries;
};
