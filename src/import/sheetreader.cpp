#include "sheetreader.h"

#include "sparsesheet.h"
#include "xlsreader.h"
#include "xlsxreader.h"

#include <QFile>
#include <QFileInfo>

namespace SheetReader {

namespace {

enum class Kind { Xlsx, Xls, Unknown };

// The container decides, not the file name: .xlsx is a zip archive, .xls a compound file.
Kind sniff(const QByteArray &head)
{
    if (head.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return Kind::Xlsx;
    if (head.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return Kind::Xls;
    return Kind::Unknown;
}

bool isBlank(const SparseSheet::Row &row, int width)
{
    for (auto it = row.begin(); it != row.end() && it->first < width; ++it)
        if (!it->second.trimmed().isEmpty())
            return false;
    return true;
}

// A row as wide as the headers: a column without a header cannot be mapped, and a stray cell
// far to the right must not widen every row.
QStringList dense(SparseSheet::Row &row, int width)
{
    QStringList out(width);
    for (auto it = row.begin(); it != row.end() && it->first < width; ++it)
        out[it->first] = std::move(it->second);
    return out;
}

bool toSheetData(SparseSheet &cells, SheetData *sheet, QString *error)
{
    auto &rows = cells.rows();
    // Rows with nothing at all at the end are not part of the used range.
    int lastRow = -1;
    for (auto it = rows.rbegin(); it != rows.rend() && lastRow < 0; ++it)
        if (!isBlank(it->second, cells.maxColumns()))
            lastRow = it->first;
    if (lastRow < 0)
        return true;
    const auto header = rows.find(0);
    int width = 0;
    if (header != rows.end())
        for (const auto &[col, text] : header->second)
            if (!text.trimmed().isEmpty())
                width = col + 1;
    qint64 dataRows = 0;
    for (const auto &[row, line] : rows)
        if (row > 0 && row <= lastRow && !isBlank(line, width))
            ++dataRows;
    // Each data row takes as many cells as there are headers: a sheet far emptier than that
    // (a header far to the right, rows with one cell each) would take memory out of all
    // proportion to what it holds.
    const qint64 present = cells.cellCount();
    if (dataRows * width > std::max<qint64>(Q_INT64_C(4) << 20, 8 * present)) {
        *error = QStringLiteral("表格太空：%1 行 × %2 列中只有 %3 个单元格有内容，"
                                "请删去多余的列标题后再导入")
                     .arg(dataRows)
                     .arg(width)
                     .arg(present);
        return false;
    }
    if (header != rows.end())
        sheet->headers = dense(header->second, width);
    else
        sheet->headers = QStringList(width);
    sheet->rows.reserve(dataRows);
    sheet->sheetRows.reserve(dataRows);
    for (auto &[row, line] : rows) {
        if (row == 0 || row > lastRow || isBlank(line, width))
            continue;
        sheet->rows.append(dense(line, width));
        sheet->sheetRows.append(row + 1);
        line.clear();
    }
    sheet->blankRows = lastRow - int(dataRows);
    return true;
}

// Rows as the readers give them (in increasing order) made into data rows for a visitor.
class RowHand
{
public:
    struct Stop
    {
    };

    RowHand(const RowVisitor &visitor, StreamOutcome *outcome)
        : m_visitor(visitor), m_outcome(outcome)
    {
    }

    // Throws Stop when the visitor says so, SparseSheet::Refusal for a sheet far too empty.
    void take(int row, SparseSheet::Row &cells)
    {
        if (!m_headersGiven)
            giveHeaders(row == 0 ? &cells : nullptr);
        if (row == 0)
            return;
        bool any = false;
        for (const auto &[col, text] : cells) {
            ++m_present;
            any = any || !text.trimmed().isEmpty();
        }
        if (any)
            m_lastRow = row;
        if (!any || isBlank(cells, m_width))
            return;
        ++m_outcome->dataRows;
        // The same measure as read: rows as wide as the headers, far emptier than that.
        if (qint64(m_outcome->dataRows) * m_width >
            std::max<qint64>(Q_INT64_C(4) << 20, 8 * m_present))
            throw SparseSheet::Refusal{
                QStringLiteral("表格太空：%1 行 × %2 列中只有 %3 个单元格有内容，"
                               "请删去多余的列标题后再导入")
                    .arg(m_outcome->dataRows)
                    .arg(m_width)
                    .arg(m_present)};
        if (!m_visitor.row(row + 1, dense(cells, m_width)))
            throw Stop{};
    }

    void finish()
    {
        if (!m_headersGiven)
            giveHeaders(nullptr);
        m_outcome->blankRows = m_lastRow > 0 ? m_lastRow - m_outcome->dataRows : 0;
    }

private:
    void giveHeaders(SparseSheet::Row *cells)
    {
        m_headersGiven = true;
        QStringList headers;
        if (cells) {
            for (const auto &[col, text] : *cells)
                if (!text.trimmed().isEmpty())
                    m_width = col + 1;
            headers = dense(*cells, m_width);
        }
        if (!m_visitor.headers(headers))
            throw Stop{};
    }

    const RowVisitor &m_visitor;
    StreamOutcome *m_outcome;
    bool m_headersGiven = false;
    int m_width = 0;
    int m_lastRow = 0;
    qint64 m_present = 0;
};

bool streamXls(const QByteArray &data, RowHand &hand, QString *error)
{
    SparseSheet cells(XlsReader::kMaxRows, XlsReader::kMaxColumns);
    if (!XlsReader::read(data, &cells, error))
        return false;
    for (auto &[row, line] : cells.rows()) {
        hand.take(row, line);
        line.clear();
    }
    return true;
}

} // namespace

bool stream(const QString &path, const RowVisitor &visitor, StreamOutcome *outcome, QString *error)
{
    *outcome = StreamOutcome();
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("文件不存在");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件无法打开(%1)").arg(file.errorString());
        return false;
    }
    return streamBytes(file.readAll(), visitor, outcome, error);
}

bool streamBytes(const QByteArray &data, const RowVisitor &visitor, StreamOutcome *outcome,
                 QString *error)
{
    *outcome = StreamOutcome();
    RowHand hand(visitor, outcome);
    try {
        bool ok = false;
        switch (sniff(data.left(8))) {
        case Kind::Xlsx:
            ok = XlsxReader::stream(
                data, [&hand](int row, SparseSheet::Row &cells) { hand.take(row, cells); }, error);
            break;
        case Kind::Xls:
            ok = streamXls(data, hand, error);
            break;
        case Kind::Unknown:
            *error = QStringLiteral("不是Excel工作簿(.xls或.xlsx)");
            break;
        }
        if (ok)
            hand.finish();
        return ok;
    } catch (const RowHand::Stop &) {
        outcome->stopped = true;
        return true;
    } catch (const SparseSheet::Refusal &r) {
        *error = r.reason;
    }
    return false;
}

bool fromBytes(const QByteArray &data, SheetData *sheet, QString *error)
{
    *sheet = SheetData();
    const Kind kind = sniff(data.left(8));
    bool ok = false;
    if (kind == Kind::Xlsx) {
        SparseSheet cells(XlsxReader::kMaxRows, XlsxReader::kMaxColumns);
        ok = XlsxReader::read(data, &cells, error) && toSheetData(cells, sheet, error);
    } else if (kind == Kind::Xls) {
        SparseSheet cells(XlsReader::kMaxRows, XlsReader::kMaxColumns);
        ok = XlsReader::read(data, &cells, error) && toSheetData(cells, sheet, error);
    } else {
        *error = QStringLiteral("不是Excel工作簿(.xls或.xlsx)");
    }
    if (!ok)
        *sheet = SheetData();
    return ok;
}

bool read(const QString &path, SheetData *sheet, QString *error)
{
    *sheet = SheetData();
    QFile file(path);
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("文件不存在");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("文件无法打开(%1)").arg(file.errorString());
        return false;
    }
    return fromBytes(file.readAll(), sheet, error);
}

} // namespace SheetReader
