#include "xlsxreader.h"

#include "celltext.h"
#include "xmlscanner.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>

#include <exception>
#include <memory>
#include <vector>

namespace XlsxReader {

namespace {

// The parts of the package, read on demand.
class Package
{
public:
    explicit Package(const QString &path)
        : m_stream(QFile::encodeName(path).constData()), m_zip(&m_stream)
    {
        m_zip.load();
    }

    // The part's bytes; empty when the package has no such part.
    QByteArray part(const QString &name) const
    {
        std::vector<unsigned char> buf;
        const QByteArray utf8 = name.toUtf8();
        if (!m_zip.read_file_entry(std::string_view(utf8.constData(), utf8.size()), buf))
            return {};
        // orcus ends the buffer with a terminating zero, which is no part of the XML.
        qsizetype size = qsizetype(buf.size());
        while (size > 0 && buf[size - 1] == 0)
            --size;
        return QByteArray(reinterpret_cast<const char *>(buf.data()), size);
    }

private:
    orcus::zip_archive_stream_fd m_stream;
    orcus::zip_archive m_zip;
};

// What the workbook part says about its sheets.
struct Workbook
{
    QStringList sheetRelations; // r:id of every sheet in tab order
    int activeTab = 0;
    bool date1904 = false;
};

Workbook workbook(const QByteArray &xml)
{
    Workbook out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView name = r.name();
        const QXmlStreamAttributes a = r.attributes();
        if (name == u"workbookPr") {
            const QStringView v = a.value(QStringLiteral("date1904"));
            out.date1904 = v == u"1" || v == u"true";
        } else if (name == u"workbookView") {
            out.activeTab = a.value(QStringLiteral("activeTab")).toInt();
        } else if (name == u"sheet") {
            for (const QXmlStreamAttribute &at : a)
                if (at.name() == u"id")
                    out.sheetRelations << at.value().toString();
        }
    }
    return out;
}

// Relation id -> part name, and the targets by relation type ("styles", "sharedStrings").
struct Relations
{
    QHash<QString, QString> byId;
    QHash<QString, QString> byType;
};

QString partName(const QString &target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QDir::cleanPath(QStringLiteral("xl/") + target);
}

Relations relations(const QByteArray &xml)
{
    Relations out;
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() != QXmlStreamReader::StartElement || r.name() != u"Relationship")
            continue;
        const QXmlStreamAttributes a = r.attributes();
        const QString target = partName(a.value(QStringLiteral("Target")).toString());
        out.byId.insert(a.value(QStringLiteral("Id")).toString(), target);
        const QString type = a.value(QStringLiteral("Type")).toString();
        out.byType.insert(type.mid(type.lastIndexOf(u'/') + 1), target);
    }
    return out;
}

// The text of an <si> or <is> element: its <t>, or the <t> of its runs; phonetic guides
// (<rPh>) are not part of what the cell shows.
QString stringItem(XmlScanner &x)
{
    QString out;
    for (int depth = 1; depth > 0;) {
        switch (x.next()) {
        case XmlScanner::StartElement:
            if (x.name() == "rPh")
                x.skipElement();
            else if (x.name() == "t")
                out += x.elementText();
            else
                ++depth;
            break;
        case XmlScanner::EndElement:
            --depth;
            break;
        case XmlScanner::Characters:
            break;
        default:
            return out;
        }
    }
    return out;
}

void throwOnError(const XmlScanner &x)
{
    if (x.hasError())
        throw std::runtime_error(x.errorString().toStdString());
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList out;
    XmlScanner x(xml);
    for (XmlScanner::Token t;
         (t = x.next()) != XmlScanner::EndDocument && t != XmlScanner::Invalid;)
        if (t == XmlScanner::StartElement && x.name() == "si")
            out << stringItem(x);
    throwOnError(x);
    return out;
}

// The number format code of every cell style, by style index.
QStringList styleFormats(const QByteArray &xml)
{
    QHash<int, QString> codes;
    QStringList out;
    QXmlStreamReader r(xml);
    bool inCellXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isEndElement() && r.name() == u"cellXfs")
            inCellXfs = false;
        if (!r.isStartElement())
            continue;
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == u"numFmt") {
            codes.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                         a.value(QStringLiteral("formatCode")).toString());
        } else if (r.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && r.name() == u"xf") {
            const int id = a.value(QStringLiteral("numFmtId")).toInt();
            out << codes.value(id, CellText::builtinCode(id));
        }
    }
    return out;
}

// A whole number written in the part; 0 for anything else.
int wholeNumber(QByteArrayView digits)
{
    bool ok = false;
    const int n = digits.toByteArray().toInt(&ok);
    return ok ? n : 0;
}

// "AB12" -> column 27, row 11 (zero-based); false when it is no cell reference.
bool cellRef(QByteArrayView ref, int *row, int *col)
{
    int c = 0, i = 0;
    for (; i < ref.size() && i < 4 && QChar::isLetter(uchar(ref[i])); ++i)
        c = c * 26 + (QChar::toUpper(uchar(ref[i])) - 'A' + 1);
    bool ok = false;
    const int r = ref.sliced(i).toByteArray().toInt(&ok);
    if (i == 0 || !ok || r < 1 || c > 16384)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

bool cellRef(const QString &ref, int *row, int *col)
{
    return cellRef(QByteArrayView(ref.toLatin1()), row, col);
}

class SheetParser
{
public:
    SheetParser(const QStringList &strings, const QStringList &formats, bool date1904)
        : m_strings(strings), m_formats(formats), m_date1904(date1904)
    {
    }

    void parse(const QByteArray &xml, QList<QStringList> *cells)
    {
        XmlScanner x(xml);
        int row = -1;
        int col = -1;
        for (XmlScanner::Token t;
             (t = x.next()) != XmlScanner::EndDocument && t != XmlScanner::Invalid;) {
            if (t != XmlScanner::StartElement)
                continue;
            const QByteArrayView name = x.name();
            if (name == "row") {
                const int given = wholeNumber(x.rawAttribute("r"));
                row = given > 0 ? given - 1 : row + 1;
                col = -1;
            } else if (name == "c") {
                int at = row, c = col + 1;
                cellRef(x.rawAttribute("r"), &at, &c);
                col = c;
                if (at < 0) {
                    x.skipElement();
                    continue;
                }
                const QString text = cell(x, at == 0);
                if (!text.isEmpty())
                    put(cells, at, c, text);
            } else if (name == "mergeCell") {
                m_merges << x.attribute("ref");
            }
        }
        throwOnError(x);
        clearCovered(cells);
    }

private:
    void put(QList<QStringList> *cells, int row, int col, const QString &text)
    {
        if (cells->size() <= row)
            cells->resize(row + 1);
        QStringList &line = (*cells)[row];
        if (line.size() <= col) {
            // Rows are about as wide as the widest so far: one allocation per row, not per cell.
            m_width = std::max(m_width, col + 1);
            line.reserve(m_width);
            line.resize(col + 1);
        }
        line[col] = text;
    }

    // Covered cells of a merged area show nothing, whatever the file kept in them.
    void clearCovered(QList<QStringList> *cells) const
    {
        for (const QString &ref : m_merges) {
            const QStringList ends = ref.split(u':');
            int r1, c1, r2, c2;
            if (ends.size() != 2 || !cellRef(ends[0], &r1, &c1) || !cellRef(ends[1], &r2, &c2))
                continue;
            for (int r = r1; r <= r2 && r < cells->size(); ++r)
                for (int c = c1; c <= c2 && c < (*cells)[r].size(); ++c)
                    if (r != r1 || c != c1)
                        (*cells)[r][c].clear();
        }
    }

    // The cell's text; `plain` gives numbers without their format (the header row).
    QString cell(XmlScanner &x, bool plain)
    {
        const QByteArray type = x.rawAttribute("t").toByteArray();
        const int style = wholeNumber(x.rawAttribute("s"));
        QString value;
        bool hasValue = false;
        for (int depth = 1; depth > 0;) {
            const XmlScanner::Token t = x.next();
            if (t == XmlScanner::EndElement) {
                --depth;
            } else if (t == XmlScanner::StartElement) {
                if (x.name() == "v") {
                    value = x.elementText();
                    hasValue = true;
                } else if (x.name() == "is") {
                    value = stringItem(x);
                    hasValue = true;
                } else {
                    ++depth;
                }
            } else if (t != XmlScanner::Characters) {
                return QString();
            }
        }
        if (!hasValue)
            return QString();
        if (type == "s")
            return m_strings.value(value.toInt());
        if (type == "inlineStr" || type == "str" || type == "e")
            return value;
        if (type == "b")
            return value.trimmed() == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == "d")
            return value;
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        if (plain)
            return CellText::number(number);
        return CellText::formatted(number, m_formats.value(style), m_date1904);
    }

    const QStringList &m_strings;
    const QStringList &m_formats;
    bool m_date1904;
    QStringList m_merges;
    int m_width = 0;
};

} // namespace

bool read(const QString &path, QList<QStringList> *cells, QString *error)
{
    cells->clear();
    try {
        const Package package(path);
        const QByteArray book = package.part(QStringLiteral("xl/workbook.xml"));
        if (book.isEmpty()) {
            *error = QStringLiteral("文件不是.xlsx工作簿(没有workbook.xml)");
            return false;
        }
        const Workbook wb = workbook(book);
        const Relations rels =
            relations(package.part(QStringLiteral("xl/_rels/workbook.xml.rels")));
        if (wb.sheetRelations.isEmpty()) {
            *error = QStringLiteral("工作簿中没有工作表");
            return false;
        }
        const int tab =
            wb.activeTab >= 0 && wb.activeTab < wb.sheetRelations.size() ? wb.activeTab : 0;
        const QString sheetPart = rels.byId.value(wb.sheetRelations[tab]);
        const QByteArray sheetXml = package.part(sheetPart);
        if (sheetXml.isEmpty()) {
            *error = QStringLiteral("工作簿中缺少工作表 %1").arg(sheetPart);
            return false;
        }
        const QStringList strings = sharedStrings(package.part(rels.byType.value(
            QStringLiteral("sharedStrings"), QStringLiteral("xl/sharedStrings.xml"))));
        const QStringList formats = styleFormats(package.part(
            rels.byType.value(QStringLiteral("styles"), QStringLiteral("xl/styles.xml"))));
        // Rows as long as their last cell; the sheet reader gives them the headers' width.
        SheetParser(strings, formats, wb.date1904).parse(sheetXml, cells);
        return true;
    } catch (const std::exception &e) {
        cells->clear();
        *error =
            QStringLiteral("文件已损坏或不是.xlsx工作簿(%1)").arg(QString::fromLocal8Bit(e.what()));
        return false;
    }
}

} // namespace XlsxReader
