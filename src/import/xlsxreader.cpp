#include "xlsxreader.h"

#include "celltext.h"
#include "mergedareas.h"
#include "xmlscanner.h"
#include "zippackage.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <utility>

namespace XlsxReader {

namespace {

// What the sheet's scanner holds ahead of the row it reads: the unpacked sheet is never held
// whole, it can be ten times the file.
constexpr qsizetype kAhead = 1 << 20;
constexpr qint64 kPiece = 4 << 20;
// The <mergeCells> element of a sheet is read whole; a real one is far smaller.
constexpr qsizetype kMaxMergeBytes = 64 << 20;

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

// A part that is not well formed.
struct BadPart
{
    QString reason;
};

void throwOnError(const XmlScanner &x)
{
    if (x.hasError())
        throw BadPart{x.errorString()};
}

// The shared strings of a workbook in one pool: a table of a million texts held as QStrings
// would take several times their characters.
class StringTable
{
public:
    void append(const QString &text)
    {
        m_pool += text;
        m_ends << m_pool.size();
    }
    // The text at `i`; empty when there is none.
    QString at(qint64 i) const
    {
        if (i < 0 || i >= m_ends.size())
            return QString();
        const qsizetype from = i == 0 ? 0 : m_ends[i - 1];
        return QString(m_pool.constData() + from, m_ends[i] - from);
    }
    void squeeze()
    {
        m_pool.squeeze();
        m_ends.squeeze();
    }

private:
    QString m_pool;
    QList<qsizetype> m_ends;
};

// The part is read as it unpacks, so only the table is held.
StringTable sharedStrings(XmlScanner &x)
{
    StringTable out;
    x.refill(kAhead, "si");
    for (XmlScanner::Token t;
         (t = x.next()) != XmlScanner::EndDocument && t != XmlScanner::Invalid;)
        if (t == XmlScanner::StartElement && x.name() == "si") {
            out.append(stringItem(x));
            x.refill(kAhead, "si");
        }
    throwOnError(x);
    out.squeeze();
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
            const QString code = a.value(QStringLiteral("formatCode")).toString();
            if (code.size() > CellText::kMaxCodeLength)
                throw SparseSheet::Refusal{QStringLiteral("文件已损坏：数字格式代码超过 %1 个字符")
                                               .arg(CellText::kMaxCodeLength)};
            codes.insert(a.value(QStringLiteral("numFmtId")).toInt(), code);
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

// A row number as written ("1" is the first row): -1 when it is no number; numbers past the
// sheet come back as they are, capped where they cannot overflow.
qint64 rowNumber(QByteArrayView digits)
{
    if (digits.isEmpty() || digits.size() > 12)
        return digits.isEmpty() ? -1 : Q_INT64_C(999999999999);
    qint64 n = 0;
    for (char d : digits) {
        if (d < '0' || d > '9')
            return -1;
        n = n * 10 + (d - '0');
    }
    return n;
}

// "AB12" -> column 27, row 11 (zero-based); false when it is no cell reference. Positions past
// the sheet are given as they are, for the sheet to refuse by number.
bool cellRef(QByteArrayView ref, qint64 *row, qint64 *col)
{
    qint64 c = 0;
    qsizetype i = 0;
    for (; i < ref.size() && i < 4 && QChar::isLetter(uchar(ref[i])); ++i)
        c = c * 26 + (QChar::toUpper(uchar(ref[i])) - 'A' + 1);
    const qint64 r = rowNumber(ref.sliced(i));
    if (i == 0 || r < 1)
        return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

bool cellRef(const QString &ref, qint64 *row, qint64 *col)
{
    const QByteArray latin = ref.toLatin1();
    return cellRef(QByteArrayView(latin), row, col);
}

class SheetParser
{
public:
    SheetParser(const StringTable &strings, const QStringList &formats, bool date1904)
        : m_strings(strings), m_formats(formats), m_date1904(date1904)
    {
    }

    // Rows handed on as soon as they are complete (streaming): `merged` holds the sheet's
    // merged areas read beforehand, and a row is cleared of covered cells before `sink` gets
    // it. Rows must then come in order, as every spreadsheet program writes them.
    void streamTo(MergedAreas::Sweep *merged, std::function<void(int, SparseSheet::Row &)> sink)
    {
        m_sweep = merged;
        m_sink = std::move(sink);
    }

    // Positions are checked as they are read: the row number against the sheet before the
    // next row counts on from it, every cell's position before it is kept.
    void parse(XmlScanner &x, SparseSheet *cells)
    {
        x.refill(kAhead, "row");
        qint64 row = -1;
        qint64 col = -1;
        MergedAreas merges;
        for (XmlScanner::Token t;
             (t = x.next()) != XmlScanner::EndDocument && t != XmlScanner::Invalid;) {
            if (t == XmlScanner::EndElement && x.name() == "row") {
                handOn(cells, row);
                x.refill(kAhead, "row");
            }
            if (t != XmlScanner::StartElement)
                continue;
            const QByteArrayView name = x.name();
            if (name == "row") {
                const qint64 given = rowNumber(x.rawAttribute("r"));
                row = given > 0 ? given - 1 : row + 1;
                cells->checkRow(row);
                col = -1;
            } else if (name == "c") {
                qint64 at = row, c = col + 1;
                const QByteArrayView ref = x.rawAttribute("r");
                if (!ref.isEmpty() && !cellRef(ref, &at, &c))
                    throw SparseSheet::Refusal{QStringLiteral("文件已损坏：单元格位置“%1”无效")
                                                   .arg(QString::fromLatin1(ref.first(
                                                       std::min<qsizetype>(ref.size(), 20))))};
                col = c;
                if (at < 0) {
                    x.skipElement();
                    continue;
                }
                if (m_sink && at <= m_handed)
                    throw SparseSheet::Refusal{
                        QStringLiteral("文件已损坏：第 %1 行的单元格出现在第 %2 行之后")
                            .arg(at + 1)
                            .arg(m_handed + 1)};
                const QString text = cell(x, at == 0);
                cells->set(at, c, text);
            } else if (name == "mergeCell" && !m_sink) {
                const QStringList ends = x.attribute("ref").split(u':');
                qint64 r1, c1, r2, c2;
                if (ends.size() == 2 && cellRef(ends[0], &r1, &c1) && cellRef(ends[1], &r2, &c2))
                    merges.add(*cells, r1, c1, r2, c2);
            }
        }
        throwOnError(x);
        if (!m_sink) {
            merges.clearCovered(cells);
            return;
        }
        handOn(cells, cells->maxRows());
        m_sweep->finish(cells->maxRows());
    }

private:
    // The rows up to `last` go to the sink and leave the sheet.
    void handOn(SparseSheet *cells, qint64 last)
    {
        if (!m_sink)
            return;
        auto &rows = cells->rows();
        while (!rows.empty() && rows.begin()->first <= last) {
            auto first = rows.begin();
            m_handed = first->first;
            m_sweep->clear(first->first, first->second);
            m_sink(first->first, first->second);
            rows.erase(first);
        }
        m_handed = std::max(m_handed, std::min<qint64>(last, cells->maxRows() - 1));
    }

private:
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
            return m_strings.at(value.toLongLong());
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

    const StringTable &m_strings;
    const QStringList &m_formats;
    bool m_date1904;
    MergedAreas::Sweep *m_sweep = nullptr;
    std::function<void(int, SparseSheet::Row &)> m_sink;
    qint64 m_handed = -1; // the last row handed on
};

bool readSheet(XmlScanner &sheetXml, XmlScanner *stringsXml, const QByteArray &stylesXml,
               bool date1904, SparseSheet *cells, QString *error);

// The workbook's parts that reading its active sheet needs.
struct Located
{
    ZipPackage package;
    QString sheetPart;
    QString stringsPart;
    QByteArray styles;
    bool date1904 = false;
};

// Throws ZipPackage::Broken.
bool locate(const QByteArray &data, Located *out, QString *error)
{
    ZipPackage &package = out->package;
    if (!package.open(data, error)) {
        *error = QStringLiteral("文件已损坏或不是.xlsx工作簿(%1)").arg(*error);
        return false;
    }
    const QByteArray book = package.part(QStringLiteral("xl/workbook.xml"));
    if (book.isEmpty()) {
        *error = QStringLiteral("文件不是.xlsx工作簿(没有workbook.xml)");
        return false;
    }
    const Workbook wb = workbook(book);
    const Relations rels = relations(package.part(QStringLiteral("xl/_rels/workbook.xml.rels")));
    if (wb.sheetRelations.isEmpty()) {
        *error = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    const int tab = wb.activeTab >= 0 && wb.activeTab < wb.sheetRelations.size() ? wb.activeTab : 0;
    out->sheetPart = rels.byId.value(wb.sheetRelations[tab]);
    out->stringsPart =
        rels.byType.value(QStringLiteral("sharedStrings"), QStringLiteral("xl/sharedStrings.xml"));
    out->styles =
        package.part(rels.byType.value(QStringLiteral("styles"), QStringLiteral("xl/styles.xml")));
    out->date1904 = wb.date1904;
    return true;
}

// A scanner over a part as it unpacks; null when there is no such part or it is empty.
std::unique_ptr<XmlScanner> partScanner(const ZipPackage &package, const QString &part)
{
    std::shared_ptr<ZipPackage::PartStream> stream = package.stream(part);
    QByteArray first = stream ? stream->read(kPiece) : QByteArray();
    if (first.isEmpty())
        return nullptr;
    return std::make_unique<XmlScanner>([first, stream]() mutable {
        return first.isEmpty() ? stream->read(kPiece) : std::exchange(first, QByteArray());
    });
}

std::unique_ptr<XmlScanner> sheetScanner(const Located &book, QString *error)
{
    auto x = partScanner(book.package, book.sheetPart);
    if (!x)
        *error = QStringLiteral("工作簿中缺少工作表 %1").arg(book.sheetPart);
    return x;
}

// Where the <mergeCells> element of a sheet starts in `xml`, -1 when it is not there.
qsizetype mergeCellsAt(QByteArrayView xml)
{
    for (qsizetype from = 0;;) {
        const qsizetype at = xml.indexOf("mergeCells", from);
        if (at < 1 || at + 10 >= xml.size())
            return -1;
        from = at + 1;
        const char after = xml[at + 10];
        if (after != '>' && after != ' ' && after != '/' && after != '\t' && after != '\n' &&
            after != '\r')
            continue;
        qsizetype open = at - 1;
        while (open > 0 && xml[open] != '<' && xml[open] != '>' && xml[open] != ' ')
            --open;
        if (xml[open] == '<' && (open == at - 1 || xml[at - 1] == ':'))
            return open;
    }
}

// The merged areas stand after the rows, yet a row must be cleared of covered cells before
// it is handed on: a first pass unpacks the sheet (without parsing it) to find them.
void readMerges(const Located &book, const SparseSheet &bounds, MergedAreas *merges)
{
    const std::unique_ptr<ZipPackage::PartStream> sheet = book.package.stream(book.sheetPart);
    if (!sheet)
        return;
    QByteArray held, element;
    for (QByteArray piece; !(piece = sheet->read(kPiece)).isEmpty();) {
        if (!element.isEmpty()) {
            element += piece;
            if (element.size() > kMaxMergeBytes)
                throw SparseSheet::Refusal{QStringLiteral("合并单元格太多，无法导入")};
            continue;
        }
        held += piece;
        if (const qsizetype at = mergeCellsAt(held); at >= 0)
            element = held.mid(at);
        else
            held = held.right(64);
    }
    XmlScanner x(element);
    for (XmlScanner::Token t; (t = x.next()) == XmlScanner::StartElement ||
                              (t == XmlScanner::EndElement && x.name() != "mergeCells") ||
                              t == XmlScanner::Characters;) {
        if (t != XmlScanner::StartElement || x.name() != "mergeCell")
            continue;
        const QStringList ends = x.attribute("ref").split(u':');
        qint64 r1, c1, r2, c2;
        if (ends.size() == 2 && cellRef(ends[0], &r1, &c1) && cellRef(ends[1], &r2, &c2))
            merges->add(bounds, r1, c1, r2, c2);
    }
}

} // namespace

bool read(const QByteArray &data, SparseSheet *cells, QString *error)
{
    try {
        Located book;
        if (!locate(data, &book, error))
            return false;
        const std::unique_ptr<XmlScanner> x = sheetScanner(book, error);
        const std::unique_ptr<XmlScanner> strings = partScanner(book.package, book.stringsPart);
        return x && readSheet(*x, strings.get(), book.styles, book.date1904, cells, error);
    } catch (const ZipPackage::Broken &b) {
        *error = QStringLiteral("文件已损坏：%1").arg(b.reason);
    }
    cells->rows().clear();
    return false;
}

bool stream(const QByteArray &data, const std::function<void(int, SparseSheet::Row &)> &sink,
            QString *error)
{
    try {
        Located book;
        if (!locate(data, &book, error))
            return false;
        const std::unique_ptr<XmlScanner> x = sheetScanner(book, error);
        if (!x)
            return false;
        SparseSheet held(kMaxRows, kMaxColumns);
        MergedAreas merges;
        readMerges(book, held, &merges);
        MergedAreas::Sweep sweep(merges);
        const std::unique_ptr<XmlScanner> stringsXml = partScanner(book.package, book.stringsPart);
        const StringTable strings = stringsXml ? sharedStrings(*stringsXml) : StringTable();
        const QStringList formats = styleFormats(book.styles);
        SheetParser parser(strings, formats, book.date1904);
        parser.streamTo(&sweep, sink);
        parser.parse(*x, &held);
        return true;
    } catch (const ZipPackage::Broken &b) {
        *error = QStringLiteral("文件已损坏：%1").arg(b.reason);
    } catch (const BadPart &b) {
        *error = QStringLiteral("文件已损坏或不是.xlsx工作簿(%1)").arg(b.reason);
    } catch (const SparseSheet::Refusal &r) {
        *error = r.reason;
    }
    return false;
}

bool readParts(const QByteArray &sheetXml, const QByteArray &sharedStringsXml,
               const QByteArray &stylesXml, bool date1904, SparseSheet *cells, QString *error)
{
    XmlScanner x(sheetXml);
    XmlScanner strings(sharedStringsXml);
    return readSheet(x, &strings, stylesXml, date1904, cells, error);
}

namespace {

bool readSheet(XmlScanner &sheetXml, XmlScanner *stringsXml, const QByteArray &stylesXml,
               bool date1904, SparseSheet *cells, QString *error)
{
    try {
        const StringTable strings = stringsXml ? sharedStrings(*stringsXml) : StringTable();
        const QStringList formats = styleFormats(stylesXml);
        SheetParser(strings, formats, date1904).parse(sheetXml, cells);
        return true;
    } catch (const BadPart &b) {
        *error = QStringLiteral("文件已损坏或不是.xlsx工作簿(%1)").arg(b.reason);
    } catch (const SparseSheet::Refusal &r) {
        *error = r.reason;
    }
    cells->rows().clear();
    return false;
}

} // namespace

} // namespace XlsxReader
