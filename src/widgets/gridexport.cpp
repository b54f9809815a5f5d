/*
 * Writes a record set's rows to an .xlsx workbook, an HTML table or tab-separated UTF-8 text, and
 * runs the dialogs around each export. Each writer takes its columns from exportColumns and walks
 * the set once through forEachRow, one callback per row. A progress callback can cancel the walk.
 * The field types decide whether a cell is written as a number, a date or text. The Excel writer
 * also fills an ExportReport, which doneMessage turns into the closing question. A failed or
 * cancelled export leaves nothing half written at the target path.
 */
#include "gridexport.h"

#include "datagrid.h"
#include "model/finishedfile.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "progressbox.h"
#include "seams.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <QUrl>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace {

// Excel's limit on the characters one cell can hold; cellSized cuts longer texts to it.
constexpr int kExcelMaxText = 32767;

enum class Kind { Text, Number, Date };

// Integer and floating types become numbers, QDate and QDateTime become dates, and every other
// type, strings included, is text; the kind decides how writeRow and cellText treat a value.
Kind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
        return Kind::Number;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Kind::Date;
    default:
        return Kind::Text;
    }
}

// Returns an invalid QDateTime for anything that is neither a date type nor ISO text with or
// without a time, e.g. "05/03/2024"; callers then fall back to text.
QDateTime asDateTime(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    // SQLite keeps dates as text.
    QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDate::fromString(v.toString(), Qt::ISODate).startOfDay();
    return dt;
}

// Reads n decimal digits as one number, or returns -1 at the first non-digit, so the range checks
// below also catch a malformed field.
int digits(const QChar *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// SQLite hands dates back as ISO text ("2024-03-05T08:30:00.000"); reading the digits where
// they stand avoids a QDateTime, and with it a time zone look-up, per cell.
bool isoDateTime(QStringView s, lxw_datetime *out)
{
    // Accepts YYYY-MM-DD, optionally followed by T or a space and hh:mm:ss, then optionally up to
    // three fraction digits; anything else returns false and excelDateTime falls back to
    // asDateTime.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-')
        return false;
    const QChar *p = s.data();
    const int y = digits(p, 4), mo = digits(p + 5, 2), d = digits(p + 8, 2);
    // Taking daysInMonth from the first of the month rejects days that do not exist: 2023-02-29
    // fails, 2024-02-29 passes.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > QDate(y, mo, 1).daysInMonth())
        return false;
    int h = 0, mi = 0;
    double sec = 0;
    if (s.size() > 10) {
        if ((s[10] != u'T' && s[10] != u' ') || s.size() < 19 || s[13] != u':' || s[16] != u':')
            return false;
        h = digits(p + 11, 2);
        mi = digits(p + 14, 2);
        const int whole = digits(p + 17, 2);
        if (h < 0 || h > 23 || mi < 0 || mi > 59 || whole < 0 || whole > 59)
            return false;
        sec = whole;
        if (s.size() > 19) {
            if (s[19] != u'.' || s.size() < 21)
                return false;
            // n is the number of fraction digits, at most 3: ":00.5" gives n 1 and frac 5, so sec
            // gains 0.5; a fourth digit makes the size exceed 23 and the text is rejected.
            const int n = int(std::min<qsizetype>(s.size() - 20, 3));
            const int frac = digits(p + 20, n);
            if (frac < 0 || s.size() > 23)
                return false;
            sec += frac / std::pow(10.0, n);
        }
    }
    *out = {y, mo, d, h, mi, sec};
    return true;
}

bool excelDateTime(const QVariant &v, lxw_datetime *out)
{
    // Text goes to the fast reader first; other types, and text it rejects, go through asDateTime.
    if (v.typeId() == QMetaType::QString &&
        isoDateTime(*static_cast<const QString *>(v.constData()), out))
        return true;
    const QDateTime dt = asDateTime(v);
    if (!dt.isValid())
        return false;
    const QDate d = dt.date();
    const QTime t = dt.time();
    *out = {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    return true;
}

QString cellText(const QVariant &v, Kind kind)
{
    // Dates, including dates kept as text, are shown with the grid's QDateTime formatting; a date
    // value that cannot be read is shown as stored.
    if (!v.isNull() && kind == Kind::Date) {
        const QDateTime dt = asDateTime(v);
        if (dt.isValid())
            return RecordSetModel::displayText(dt);
    }
    return RecordSetModel::displayText(v);
}

QList<Kind> kindsOf(RecordSet *set, const QList<int> &columns)
{
    QList<Kind> out;
    for (int c : columns)
        out << kindOf(set->fieldType(c));
    return out;
}

QString htmlEscaped(const QString &s)
{
    // toHtmlEscaped leaves single quotes alone, so they are replaced here as well.
    return s.toHtmlEscaped().replace(u'\'', QStringLiteral("&#39;"));
}

QString plainCell(QString s)
{
    // A tab or line break inside a value would start a new column or a new record in the text
    // file, so tabs and newlines become spaces and carriage returns are dropped.
    return s.replace(u'\t', u' ').replace(u'\n', u' ').remove(u'\r');
}

bool writeLines(const QString &path, const QByteArray &data, QString *error)
{
    // QSaveFile replaces the file only on commit; a failed open, short write or commit leaves any
    // earlier file untouched and puts the reason in error.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

bool refuseEmpty(RecordSet *set, DataGrid *grid)
{
    // True means refused: a null, closed or empty set gets the "no records" notice.
    if (set && set->isOpen() && set->rowCount() > 0)
        return false;
    Prompt::info(grid, QStringLiteral("提示"), QStringLiteral("当前没有记录"));
    return true;
}

QString withSuffix(QString name, const QString &suffix)
{
    name = name.trimmed();
    // A suffix is added only when the name has none: "list" becomes "list.htm", "list.bak" stays;
    // an empty name from a cancelled dialog stays empty.
    if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
        name += u'.' + suffix;
    return name;
}

QList<double> excelWidths(DataGrid *grid, const QList<int> &columns)
{
    QList<double> out;
    if (!grid)
        return out;
    for (int c : columns)
        out << std::max(4.0, grid->columnWidth(c) / 7.0);
    return out;
}

// Asks the progress callback at the first row and then every 50 ms, not at every row.
class Pacer
{
public:
    explicit Pacer(const std::function<bool(int)> &progress) : m_progress(progress)
    {
        m_clock.start();
    }
    bool carryOn(int row)
    {
        // Row 0 always reaches the callback, later rows only once 50 ms have passed; the callback
        // gets the count of rows done (row + 1), and a false answer is kept in m_cancelled.
        if (!m_progress || (row > 0 && m_clock.elapsed() < 50))
            return true;
        m_clock.restart();
        m_cancelled = !m_progress(row + 1);
        return !m_cancelled;
    }
    bool cancelled() const { return m_cancelled; }

private:
    const std::function<bool(int)> &m_progress;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
};

} // namespace

namespace GridExport {

QString excelFileName(const QString &typed)
{
    // "a" gives "a.xlsx" and "a.xls" gives "a.xlsx"; "a.XLSX" and an empty name stay as they are;
    // "a.csv" gives "a.csv.xlsx".
    QString name = typed.trimmed();
    if (name.isEmpty() || name.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        return name;
    if (name.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return name.chopped(4) + QStringLiteral(".xlsx");
    return name + QStringLiteral(".xlsx");
}

QList<int> exportColumns(RecordSet *set, DataGrid *grid)
{
    // Only a grid showing this very set supplies its shown columns, in display order; otherwise
    // every field of the set is used, or none for a null set.
    if (grid && grid->recordSet() == set)
        return grid->shownColumns();
    QList<int> all;
    for (int f = 0; set && f < set->fieldCount(); ++f)
        all << f;
    return all;
}

QStringList footerTotals(DataGrid *grid, const QList<int> &columns)
{
    // An empty list tells writeXlsx to write no totals row; otherwise there is one entry per
    // exported column, empty where the column has no sum.
    if (!grid || grid->sumColumns().isEmpty())
        return {};
    QStringList out;
    for (int c : columns)
        out << grid->footerText(c);
    return out;
}

bool writeXlsx(const QString &path, RecordSet *set, const QList<int> &columns, QString *error,
               const QList<double> &widths)
{
    // No progress, totals or report: the export runs to its end or to an error.
    ExportOptions options;
    options.widths = widths;
    return writeXlsx(path, set, columns, options, nullptr, error);
}

QStringView cellSized(QStringView text, bool *cut)
{
    *cut = false;
    // Counts characters, not UTF-16 units, so a surrogate pair counts once. 40000 BMP characters
    // are cut to 32767 units. 20000 surrogate pairs (40000 units) stay whole, being only 20000
    // characters.
    if (text.size() <= kExcelMaxText)
        return text;
    qsizetype units = 0;
    for (int chars = 0; units < text.size() && chars < kExcelMaxText; ++chars)
        units += text[units].isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    *cut = units < text.size();
    return text.left(units);
}

bool writeXlsx(const QString &path, RecordSet *set, const QList<int> &columns,
               const ExportOptions &options, ExportReport *report, QString *error)
{
    ExportReport local;
    // A caller may pass no report; the local one then collects counts that nobody reads.
    ExportReport &out = report ? *report : local;
    out = ExportReport();
    // The minimum of 2 lets a sheet hold at least one record and keeps sheetRows - 1, used as a
    // divisor below, above zero.
    const int sheetRows = std::max(2, options.sheetRows);
    const QFileInfo target(path);
    // Written beside the target and renamed at the end, so a failure leaves no half file.
    QTemporaryFile tmp(target.absolutePath() + QStringLiteral("/.k7export-XXXXXX.xlsx"));
    if (!tmp.open()) {
        *error = tmp.errorString();
        return false;
    }
    // Only the name is kept and the handle is closed, so libxlsxwriter can open the path itself
    // while the file stays reserved.
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());
    tmp.close();

    lxw_workbook_options wbOptions = {};
    // Constant-memory mode flushes each row once a later row starts, so cells must be written in
    // row order: header, records, then totals.
    wbOptions.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(tmpName.constData(), &wbOptions);
    if (!wb) {
        *error = QStringLiteral("无法创建工作簿");
        return false;
    }
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format *timeFormat = workbook_add_format(wb);
    format_set_num_format(timeFormat, "yyyy-mm-dd hh:mm:ss");
    // Texts are marked as texts, so "00123" or "=1+2" typed over later stays as typed.
    lxw_format *textFormat = workbook_add_format(wb);
    // 49 is Excel's built-in "@" (Text) number format.
    format_set_num_format_index(textFormat, 49);

    const QList<Kind> kinds = kindsOf(set, columns);
    lxw_worksheet *ws = nullptr;
    // A sheet holds a header row and sheetRows - 1 records; the rest go on "Sheet2", ...
    auto addSheet = [&]() {
        ++out.sheets;
        ws = workbook_add_worksheet(wb, nullptr);
        // Widths match columns by position; a column without a width keeps Excel's default.
        for (int i = 0; i < options.widths.size() && i < columns.size(); ++i)
            worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), options.widths[i], nullptr);
        for (int i = 0; i < columns.size(); ++i)
            worksheet_write_string(ws, 0, lxw_col_t(i),
                                   set->caption(columns[i]).toUtf8().constData(), bold);
    };
    // Reset before the first addSheet so the count includes Sheet1.
    out.sheets = 0;
    addSheet();
    lxw_error failed = LXW_NO_ERROR;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    QByteArray utf8; // reused for every text cell
    // writeRow sets row so writeText can name where a cut cell sits.
    int row = 0;
    auto writeText = [&](lxw_row_t xr, lxw_col_t xc, QStringView text, int field) {
        bool cut = false;
        text = cellSized(text, &cut);
        if (cut) {
            ++out.cutCells;
            if (out.cutPlaces.size() < 10) {
                // The row as the sheet numbers it, with the sheet named past the first.
                const int perSheet = sheetRows - 1;
                // With sheetRows 1000 (999 records a sheet), record 998 is row 1000 of Sheet1.
                // Record 999 is row 2 of Sheet2 and is listed as "Sheet2 第 2 行 …".
                const QString place =
                    QStringLiteral("第 %1 行 %2").arg(row % perSheet + 2).arg(set->caption(field));
                out.cutPlaces << (row < perSheet
                                      ? place
                                      : QStringLiteral("Sheet%1 ").arg(row / perSheet + 1) + place);
            }
        }
        // Text that is empty after the cut leaves the cell empty.
        if (text.isEmpty())
            return LXW_NO_ERROR;
        // requiredSpace gives the most bytes the text can need, plus one for the terminating zero
        // that libxlsxwriter reads up to.
        const qsizetype room = toUtf8.requiredSpace(text.size()) + 1;
        if (utf8.size() < room)
            utf8.resize(room);
        char *end = toUtf8.appendToBuffer(utf8.data(), text);
        *end = '\0';
        return worksheet_write_string(ws, xr, xc, utf8.constData(), textFormat);
    };
    // After the last row, as the grid's footer shows them: sums as numbers, "合计" in the
    // first column without a sum (as the grid print has it).
    auto writeTotals = [&](int r) {
        // r is the record count, so the totals row takes the slot after the last record, starting
        // a new sheet when the last one is full.
        if (r > 0 && r % (sheetRows - 1) == 0)
            addSheet();
        const lxw_row_t xr = lxw_row_t(r % (sheetRows - 1) + 1);
        lxw_error e = LXW_NO_ERROR;
        bool captioned = false;
        for (int i = 0; i < columns.size() && e == LXW_NO_ERROR; ++i) {
            const QString sum = options.totals.value(i);
            bool ok = false;
            // Only footer texts that read as numbers become numeric cells; the first column
            // without one gets "合计" and the rest stay empty.
            const double d = sum.toDouble(&ok);
            if (ok) {
                e = worksheet_write_number(ws, xr, lxw_col_t(i), d, bold);
            } else if (!captioned) {
                e = worksheet_write_string(ws, xr, lxw_col_t(i), "合计", bold);
                captioned = true;
            }
        }
        return e;
    };
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    auto writeRow = [&](int r, const QVector<QVariant> &values) {
        row = r;
        // Record r goes to sheet row r % (sheetRows - 1) + 1, where row 0 is the header; each time
        // r reaches a multiple of sheetRows - 1, a new sheet starts first.
        if (r > 0 && r % (sheetRows - 1) == 0)
            addSheet();
        const lxw_row_t xr = lxw_row_t(r % (sheetRows - 1) + 1);
        for (int i = 0; i < values.size() && failed == LXW_NO_ERROR; ++i) {
            const QVariant &v = values[i];
            // A null value leaves its cell empty.
            if (v.isNull())
                continue;
            const lxw_col_t xc = lxw_col_t(i);
            if (kinds[i] == Kind::Number) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                // A number-column value that does not read as a number falls through to text, as
                // does a date that cannot be read.
                if (ok) {
                    failed = worksheet_write_number(ws, xr, xc, d, nullptr);
                    continue;
                }
            } else if (kinds[i] == Kind::Date) {
                lxw_datetime x = {};
                if (excelDateTime(v, &x)) {
                    // A date with no time of day gets the date-only format; any other gets the
                    // format with a time.
                    const bool midnight = x.hour == 0 && x.min == 0 && x.sec == 0;
                    failed = worksheet_write_datetime(ws, xr, xc, &x,
                                                      midnight ? dateFormat : timeFormat);
                    continue;
                }
            }
            // A string value is read in place; values of other types go through the grid's display
            // text.
            if (v.typeId() == QMetaType::QString)
                failed =
                    writeText(xr, xc, *static_cast<const QString *>(v.constData()), columns[i]);
            else
                failed = writeText(xr, xc, RecordSetModel::displayText(v), columns[i]);
        }
        // Progress is reported at the first record and then at most every 50 ms, with the count
        // written so far; a false answer sets cancelled.
        if (options.progress && (r == 0 || sinceProgress.elapsed() >= 50)) {
            sinceProgress.restart();
            if (!options.progress(r + 1))
                out.cancelled = true;
        }
        // Returning false stops forEachRow, after a write error or a cancel.
        return failed == LXW_NO_ERROR && !out.cancelled;
    };
    QString readError;
    const bool read = set->forEachRow(columns, writeRow, &readError);
    // Totals are written only after a complete, uncancelled walk, and only when the grid has sum
    // columns.
    if (read && failed == LXW_NO_ERROR && !out.cancelled && !options.totals.isEmpty())
        failed = writeTotals(set->rowCount());
    // Covers a walk stopped by its own read error, or a cancel: the workbook is closed, its file
    // removed, and error gets the cancel marker or the read error. A walk stopped by a write error
    // goes on below, where that error is reported.
    if ((!read && failed == LXW_NO_ERROR) || out.cancelled) {
        workbook_close(wb);
        QFile::remove(tmp.fileName());
        *error = out.cancelled ? kExportCancelled : readError;
        return false;
    }
    // Closing writes the rest of the file, so its error counts when no earlier one did.
    const lxw_error closed = workbook_close(wb);
    if (failed == LXW_NO_ERROR)
        failed = closed;
    if (failed != LXW_NO_ERROR) {
        QFile::remove(tmp.fileName());
        *error = QString::fromUtf8(lxw_strerror(failed));
        return false;
    }
    // Only a workbook closed without error reaches the target path.
    return FinishedFile::moveIntoPlace(tmp.fileName(), path, error);
}

bool writeHtml(const QString &path, RecordSet *set, const QList<int> &columns, QString *error,
               const std::function<bool(int)> &progress)
{
    // The whole page is built in memory and written only at the end, so a cancel or read error
    // leaves no file.
    Pacer pacer(progress);
    QString out;
    // Text cells carry the text format of both common office suites (a style for one, the
    // sdnum attribute for the other), so "010020" or "=1+2" is not turned into a number.
    out += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                          "<title>%1</title>\n<style>\ntd.t { mso-number-format:\"\\@\"; }\n"
                          "</style>\n</head>\n<body>\n<table border=\"1\" "
                          "cellspacing=\"0\" cellpadding=\"2\">\n<tr>")
               .arg(htmlEscaped(QFileInfo(path).completeBaseName()));
    for (int c : columns)
        out += QStringLiteral("<th>") + htmlEscaped(set->caption(c)) + QStringLiteral("</th>");
    out += QStringLiteral("</tr>\n");
    const QList<Kind> kinds = kindsOf(set, columns);
    const bool read = set->forEachRow(
        columns,
        [&](int row, const QVector<QVariant> &values) {
            if (!pacer.carryOn(row))
                return false;
            out += QStringLiteral("<tr>");
            // Only text cells get the text-format class and attribute; number and date cells are
            // plain.
            for (int i = 0; i < values.size(); ++i)
                out +=
                    (kinds[i] == Kind::Text ? QStringLiteral("<td class=\"t\" sdnum=\"2052;0;@\">")
                                            : QStringLiteral("<td>")) +
                    htmlEscaped(cellText(values[i], kinds[i])) + QStringLiteral("</td>");
            out += QStringLiteral("</tr>\n");
            return true;
        },
        error);
    out += QStringLiteral("</table>\n</body>\n</html>\n");
    // The cancel marker in error is what exportTo checks to tell a cancel from a failure.
    if (pacer.cancelled())
        *error = kExportCancelled;
    return read && !pacer.cancelled() && writeLines(path, out.toUtf8(), error);
}

bool writeText(const QString &path, RecordSet *set, const QList<int> &columns, QString *error,
               const std::function<bool(int)> &progress)
{
    Pacer pacer(progress);
    // Holds the caption line and then one line per record; the lines are joined with CRLF only
    // when the walk has finished.
    QStringList lines;
    QStringList cells;
    for (int c : columns)
        cells << plainCell(set->caption(c));
    lines << cells.join(u'\t');
    const QList<Kind> kinds = kindsOf(set, columns);
    const bool read = set->forEachRow(
        columns,
        [&](int row, const QVector<QVariant> &values) {
            if (!pacer.carryOn(row))
                return false;
            cells.clear();
            for (int i = 0; i < values.size(); ++i)
                cells << plainCell(cellText(values[i], kinds[i]));
            lines << cells.join(u'\t');
            return true;
        },
        error);
    if (pacer.cancelled())
        *error = kExportCancelled;
    // With the byte order mark office suites take the file as UTF-8 without asking.
    return read && !pacer.cancelled() &&
           writeLines(path,
                      QByteArrayLiteral("\xEF\xBB\xBF") +
                          (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8(),
                      error);
}

} // namespace GridExport

namespace GridExport {

QString doneMessage(const QString &name, const ExportReport &report)
{
    // With 3 sheets and 12 cut cells, the message gets "Sheet1 至 Sheet3", the ten recorded places,
    // and " 等" for the two not listed.
    QString out = QStringLiteral("文件") + name + QStringLiteral("已建立");
    if (report.sheets > 1)
        out += QStringLiteral("，记录超过一个工作表的行数，分在 %1 个工作表(Sheet1 至 Sheet%1)")
                   .arg(report.sheets);
    if (report.cutCells > 0) {
        out += QStringLiteral("，%1 个单元格的文字超过 32767 个字符，已截断：%2")
                   .arg(report.cutCells)
                   .arg(report.cutPlaces.join(QStringLiteral("、")));
        if (report.cutCells > report.cutPlaces.size())
            out += QStringLiteral(" 等");
    }
    return out + QStringLiteral("，是否打开文件？");
}

} // namespace GridExport

bool ExportGridToExcel(RecordSet *set, DataGrid *grid)
{
    // A closed set and an empty set get different notices before any file name is asked for.
    if (!set || !set->isOpen()) {
        Prompt::info(grid, QStringLiteral("提示"),
                     QStringLiteral("数据没有显示不能导出成Excel文件!"));
        return false;
    }
    if (set->rowCount() == 0) {
        Prompt::info(grid, QStringLiteral("提示"), QStringLiteral("没有数据,不能导出成Excel文件!"));
        return false;
    }
    // The name gets its .xlsx ending before the empty check, so a cancelled dialog's empty name
    // stays empty and stops here.
    const QString name = GridExport::excelFileName(Seams::current().saveFileName(
        grid, QStringLiteral("导出Excel文件"), QString(), QStringLiteral("EXCEL文件(*.xlsx)")));
    if (name.isEmpty())
        return false;
    const QList<int> columns = GridExport::exportColumns(set, grid);
    GridExport::ExportOptions options;
    options.widths = excelWidths(grid, columns);
    options.totals = GridExport::footerTotals(grid, columns);
    GridExport::ExportReport report;
    QString error;
    bool written = false;
    {
        // The progress box lives only in this block, so it is gone before any result message
        // appears.
        ProgressBox progress(grid, set->rowCount(), QStringLiteral("导出Excel文件"));
        options.progress = progress.callback();
        written = GridExport::writeXlsx(name, set, columns, options, &report, &error);
    }
    // Cancel is checked before failure because a cancelled write also returns false.
    if (report.cancelled) {
        Prompt::info(grid, QStringLiteral("提示"), QStringLiteral("导出已取消,没有建立文件."));
        return false;
    }
    if (!written) {
        Prompt::error(
            grid, QStringLiteral("失败"),
            QStringLiteral("文件%1无法写入：%2").arg(QDir::toNativeSeparators(name), error));
        return false;
    }
    Prompt::status(grid, QStringLiteral("已导出到 ") + QDir::toNativeSeparators(name));
    // Choosing Ok on the closing question opens the new file.
    if (Seams::current().message(grid, QStringLiteral("提示"),
                                 GridExport::doneMessage(name, report), Seams::Icon::Question,
                                 Seams::Ok | Seams::Cancel) == Seams::Ok)
        Prompt::open(grid, QUrl::fromLocalFile(name));
    return true;
}

// Shared by the HTML and text exports: refuses an empty set, asks for a name and adds the suffix,
// writes with progress, then shows the outcome.
static bool exportTo(RecordSet *set, DataGrid *grid, const QString &filter, const QString &suffix,
                     bool html)
{
    if (refuseEmpty(set, grid))
        return false;
    const QString name = withSuffix(
        Seams::current().saveFileName(grid, QStringLiteral("导出数据"), QString(), filter), suffix);
    if (name.isEmpty())
        return false;
    const QList<int> columns = GridExport::exportColumns(set, grid);
    QString error;
    bool ok = false;
    {
        ProgressBox progress(grid, set->rowCount(), QStringLiteral("导出数据"));
        ok = html ? GridExport::writeHtml(name, set, columns, &error, progress.callback())
                  : GridExport::writeText(name, set, columns, &error, progress.callback());
    }
    // The writers return a bare false on a cancel, so the cancel is recognised by the marker text
    // in error.
    if (!ok && error == kExportCancelled) {
        Prompt::info(grid, QStringLiteral("提示"), QStringLiteral("导出已取消,没有建立文件."));
        return false;
    }
    if (!ok)
        Prompt::error(
            grid, QStringLiteral("失败"),
            QStringLiteral("文件%1无法写入：%2").arg(QDir::toNativeSeparators(name), error));
    else
        Prompt::status(grid, QStringLiteral("已导出到 ") + QDir::toNativeSeparators(name));
    return ok;
}

bool ExportGridToHtml(RecordSet *set, DataGrid *grid)
{
    return exportTo(set, grid, QStringLiteral("网页文件(*.htm)"), QStringLiteral("htm"), true);
}

bool ExportGridToText(RecordSet *set, DataGrid *grid)
{
    return exportTo(set, grid, QStringLiteral("文本文件(*.txt)"), QStringLiteral("txt"), false);
}
