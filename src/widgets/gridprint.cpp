/*
 * Lays out a record set as a paged table and paints it on a printer or PDF writer, and offers that
 * as a print preview with a PDF export. render() picks the columns, sizes them with
 * columnWidths(), measures each row's wrapped height, splits the rows into pages with pageStarts()
 * and paints each page: title, a grey header row repeated per page, the rows, an optional totals
 * row, and a footer with the print time and page count. Progress is reported in two passes over
 * the rows, measuring then painting, which is what progressSteps() counts. writePdf() renders into
 * memory and writes the file only when rendering finished and the text layer was mended.
 */
#include "gridprint.h"

#include "datagrid.h"
#include "model/clock.h"
#include "model/recordset.h"
#include "model/recordsetmodel.h"
#include "pdftextlayer.h"
#include "progressbox.h"
#include "seams.h"
#include "textbox.h"

#include <QAction>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QToolBar>

#include <cmath>
#include <functional>

namespace {

// Geometry in device pixels for one render() call: fonts, the paint area inside the margins, the
// cell padding and the fixed heights of the title, header and footer bands. widths[i] belongs to
// columns[i].
struct Layout
{
    QFont body;
    QFont title;
    qreal width = 0;
    qreal height = 0;
    qreal pad = 0;
    qreal titleHeight = 0;
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    QList<int> columns;
    QList<qreal> widths;
};

// Wraps at words and, failing that, anywhere, so a long text without blanks still fits its column.
// Measuring and painting use the same flags, so a measured row height matches what is painted.
constexpr int kTextFlags = Qt::TextWordWrap | Qt::TextWrapAnywhere | Qt::AlignLeft | Qt::AlignTop;

qreal textHeight(const QFontMetricsF &fm, qreal width, const QString &text)
{
    // The box is practically unbounded in height, so only wrapping limits the result. A width
    // below 1 is raised to 1, so a column narrower than its padding still measures.
    return fm.boundingRect(QRectF(0, 0, std::max<qreal>(width, 1), 1e9), kTextFlags, text).height();
}

QString cell(RecordSet *set, int row, int field)
{
    return set->model()->cellText(row, field);
}

// Asks the progress every few hundred rows, not at every row.
bool carryOn(const std::function<bool(int)> &progress, int step)
{
    constexpr int kEvery = 256;
    // Step 0 is a multiple of 256, so the callback is asked at the very start; with 1000 rows it
    // hears 0, 256, 512 and 768. A missing callback never cancels.
    return !progress || step % kEvery != 0 || progress(step);
}

// A code, a figure or a date ("KH2026120100000123", "2026-12-01 10:00:00"): printed on one
// line, never broken.
bool keepsWhole(const QString &text)
{
    // Texts over 32 characters, or with anything outside printable ASCII (CJK, tabs, line breaks),
    // may wrap. The blank is allowed, which keeps a date together with its time.
    if (text.size() > 32)
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// Column widths from the contents: each column as wide as its widest text when the page
// holds that; else codes, figures and dates keep their width and the texts that may wrap
// share what is left, in proportion to their widest text.
QList<qreal> columnWidths(RecordSet *set, const QList<int> &columns, const QStringList &totals,
                          const QFontMetricsF &fm, qreal pageWidth, qreal pad)
{
    const int n = int(columns.size());
    // No column is narrower than the "合计" caption plus padding, so the totals row's caption always
    // fits.
    const qreal least = fm.horizontalAdvance(QStringLiteral("合计")) + 2 * pad;
    QList<qreal> natural(n, least), whole(n, least);
    // Captions count only toward the natural width. The fixed width comes from cell texts alone,
    // so a long caption wraps instead of widening its column.
    for (int i = 0; i < n; ++i)
        natural[i] = std::max(least, fm.horizontalAdvance(set->caption(columns[i])) + 2 * pad);
    const int rows = set->isOpen() ? set->rowCount() : 0;
    // The totals row (rows + 1) is measured as the rows are.
    for (int r = 0; r < rows + 1; ++r) {
        if (r == rows && totals.isEmpty())
            break;
        for (int i = 0; i < n; ++i) {
            const QString t = r < rows ? cell(set, r, columns[i]) : totals.value(i);
            if (t.isEmpty())
                continue;
            // Cell texts get three paddings, one more than the two a painted cell loses inside its
            // border.
            const qreal w = fm.horizontalAdvance(t) + 3 * pad;
            natural[i] = std::max(natural[i], w);
            if (keepsWhole(t))
                whole[i] = std::max(whole[i], w);
        }
    }
    qreal naturalSum = 0, wholeSum = 0;
    for (int i = 0; i < n; ++i) {
        naturalSum += natural[i];
        wholeSum += whole[i];
    }
    QList<qreal> out(n, 0);
    if (n == 0)
        return out;
    // Example: a page of 1000 with natural widths 200 and 300 leaves 500 spare, so the columns get
    // 450 and 550.
    if (naturalSum <= pageWidth) {
        // Room to spare goes to every column alike, so the table spans the page.
        const qreal spare = (pageWidth - naturalSum) / n;
        for (int i = 0; i < n; ++i)
            out[i] = natural[i] + spare;
    } else if (wholeSum <= pageWidth) {
        // What is left is shared fairly: a column that needs less than an equal share gets
        // all it needs, the long texts share the rest and wrap.
        QList<int> open;
        for (int i = 0; i < n; ++i) {
            out[i] = whole[i];
            if (natural[i] > whole[i])
                open << i;
        }
        // Example: page 500, fixed widths 100, 100, 100 and natural 100, 400, 150. Columns 1 and 2
        // are open with 200 left; the share of 100 covers column 2's extra 50, so it gets 150 and
        // 150 remain. Column 1 still needs 300 more, so it ends at 250.
        qreal left = pageWidth - wholeSum;
        bool settled = false;
        while (!open.isEmpty() && !settled) {
            const qreal share = left / open.size();
            settled = true;
            // Walking backwards lets removeAt() drop an entry without skipping the next. Each
            // removal takes at most this pass's share, so left never goes below zero, and a pass
            // that removes nothing ends the loop.
            for (int k = int(open.size()) - 1; k >= 0; --k) {
                const int i = open[k];
                if (natural[i] - whole[i] <= share) {
                    out[i] = natural[i];
                    left -= natural[i] - whole[i];
                    open.removeAt(k);
                    settled = false;
                }
            }
        }
        // Columns still open split what is left equally on top of their fixed width.
        for (int i : std::as_const(open))
            out[i] = whole[i] + left / open.size();
    } else {
        // Even the codes do not fit side by side: the page is shared in their proportions.
        for (int i = 0; i < n; ++i)
            out[i] = pageWidth * whole[i] / wholeSum;
    }
    return out;
}

// The totals row's cell: the footer's sum, and "合计" in the first column that has none
// (before the first sum when every column has one).
QString totalsText(DataGrid *grid, const QList<int> &columns, int i)
{
    // Example: footers "", "", "12.5" give "合计", "" and "12.5"; footers "3" and "4" give "合计 3"
    // and "4". The scan for the first empty footer is repeated for each i.
    const QString sum = grid->footerText(columns[i]);
    int caption = 0;
    while (caption < columns.size() && !grid->footerText(columns[caption]).isEmpty())
        ++caption;
    if (caption == columns.size())
        return i == 0 ? QStringLiteral("合计 ") + sum : sum;
    return i == caption ? QStringLiteral("合计") : sum;
}

} // namespace

namespace GridPrint {

QList<int> pageStarts(const QList<qreal> &rowHeights, qreal bodyHeight)
{
    QList<int> starts{0};
    qreal used = 0;
    for (int i = 0; i < rowHeights.size(); ++i) {
        // The used > 0 test places a row on the page where it begins even when it is taller than
        // the body. Example: body 100 and heights 60, 50, 120, 30 give starts 0, 1, 2, 3.
        if (used > 0 && used + rowHeights[i] > bodyHeight) {
            starts << i;
            used = 0;
        }
        used += rowHeights[i];
    }
    return starts;
}

int progressSteps(RecordSet *set)
{
    // A null or closed set has no steps.
    return set && set->isOpen() ? 2 * set->rowCount() : 0;
}

int render(QPagedPaintDevice *device, RecordSet *set, DataGrid *grid, const QString &title,
           PdfTextLayer *layer, const std::function<bool(int)> &progress)
{
    QPainter p;
    // Returns 0 both when painting cannot begin and when progress cancels. writePdf() tells the
    // two apart with its own flag.
    if (!device || !set || !p.begin(device))
        return 0;
    const int dpi = device->logicalDpiY();
    // Everything below is in device pixels at the vertical logical DPI, inside the page margins.
    const QRectF page = device->pageLayout().paintRectPixels(dpi);
    Layout L;
    L.width = page.width();
    L.height = page.height();
    L.body = QFont(QString::fromUtf16(kFontFamily), 9);
    L.title = QFont(QString::fromUtf16(kFontFamily), 14, QFont::Bold);
    const QFontMetricsF fm(L.body, device);
    const QFontMetricsF tfm(L.title, device);
    // At 300 dpi the padding is 6 pixels (about half a millimetre) and the rule lines are 2 pixels
    // wide.
    L.pad = dpi / 50.0;
    L.titleHeight = tfm.height() * 1.8;
    L.footerHeight = fm.height() * 1.8;

    // Columns follow the grid only when it shows this very set. Otherwise every field prints in
    // field order and no totals row is added.
    if (grid && grid->recordSet() == set) {
        L.columns = grid->shownColumns();
    } else {
        for (int f = 0; f < set->fieldCount(); ++f)
            L.columns << f;
    }
    // A grid with sums ends with their row, as its footer shows them.
    const bool totals = grid && grid->recordSet() == set && !grid->sumColumns().isEmpty();
    QStringList totalTexts;
    if (totals)
        for (int i = 0; i < L.columns.size(); ++i)
            totalTexts << totalsText(grid, L.columns, i);
    L.widths = columnWidths(set, L.columns, totalTexts, fm, L.width, L.pad);

    L.headerHeight = fm.height() + 2 * L.pad;
    for (int i = 0; i < L.columns.size(); ++i)
        L.headerHeight = std::max(
            L.headerHeight,
            textHeight(fm, L.widths[i] - 2 * L.pad, set->caption(L.columns[i])) + 2 * L.pad);
    QList<qreal> heights;
    const int rows = set->isOpen() ? set->rowCount() : 0;
    heights.reserve(rows);
    // Measuring pass, steps 0 to rows−1. An empty cell does not raise its row, and every row is at
    // least one line tall.
    for (int r = 0; r < rows; ++r) {
        if (!carryOn(progress, r))
            return 0;
        qreal h = fm.height();
        for (int i = 0; i < L.columns.size(); ++i) {
            const QString t = cell(set, r, L.columns[i]);
            if (!t.isEmpty())
                h = std::max(h, textHeight(fm, L.widths[i] - 2 * L.pad, t));
        }
        heights << h + 2 * L.pad;
    }
    // The totals row is one line high and sits at index rows of heights.
    if (totals)
        heights << fm.height() + 2 * L.pad;
    // The title, header and footer bands repeat on every page, so only this height is left for
    // rows.
    const qreal bodyHeight = L.height - L.titleHeight - L.headerHeight - L.footerHeight;
    const QList<int> starts = pageStarts(heights, bodyHeight);
    const int pages = starts.size();
    // Read once, so every page shows the same print time.
    const QString printed = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QPen line(Qt::black, std::max(1.0, dpi / 150.0));

    for (int pg = 0; pg < pages; ++pg) {
        // The device starts on its first page; each later page has to be opened before painting on
        // it.
        if (pg > 0)
            device->newPage();
        p.setPen(Qt::black);
        TextBox::draw(p, QRectF(0, 0, L.width, L.titleHeight), Qt::AlignCenter, title, L.title,
                      layer);
        p.setPen(line);
        qreal y = L.titleHeight;
        // Paints one row across all columns at y and moves y down by h. Header-style rows get a
        // grey fill under their border.
        auto drawRow = [&](qreal h, const std::function<QString(int)> &text, bool header) {
            qreal x = 0;
            for (int i = 0; i < L.columns.size(); ++i) {
                const QRectF r(x, y, L.widths[i], h);
                if (header)
                    p.fillRect(r, QColor(230, 230, 230));
                p.drawRect(r);
                TextBox::draw(p, r.adjusted(L.pad, L.pad, -L.pad, -L.pad), kTextFlags, text(i),
                              L.body, layer);
                x += L.widths[i];
            }
            y += h;
        };
        drawRow(
            L.headerHeight, [&](int i) { return set->caption(L.columns[i]); }, true);
        // A page runs up to the next page's start; the last page runs to the end of heights, which
        // includes the totals row.
        const int end = pg + 1 < pages ? starts[pg + 1] : int(heights.size());
        for (int r = starts[pg]; r < end; ++r) {
            // Painting pass, steps rows to 2·rows−1; the totals row reports no step.
            if (r < rows && !carryOn(progress, rows + r)) {
                p.end();
                return 0;
            }
            // The totals row is shaded like the header.
            if (r == rows) {
                drawRow(
                    heights[r], [&](int i) { return totalTexts.value(i); }, true);
                continue;
            }
            drawRow(
                heights[r], [&](int i) { return cell(set, r, L.columns[i]); }, false);
        }
        const QRectF foot(0, L.height - L.footerHeight, L.width, L.footerHeight);
        // The print time and the page count share one footer band, aligned left and right.
        TextBox::draw(p, foot, Qt::AlignLeft | Qt::AlignBottom, printed, L.body, layer);
        TextBox::draw(p, foot, Qt::AlignRight | Qt::AlignBottom,
                      QStringLiteral("第%1页 共%2页").arg(pg + 1).arg(pages), L.body, layer);
    }
    p.end();
    return pages;
}

QPageLayout::Orientation orientationFor(DataGrid *grid)
{
    // Wider than a portrait A4 page on screen: turn the page rather than squeeze the text.
    int total = 0;
    if (grid)
        for (int c : grid->shownColumns())
            total += grid->columnWidth(c);
    // Sums the on-screen widths of the shown columns; a null grid sums to 0 and gets portrait.
    return total > 900 ? QPageLayout::Landscape : QPageLayout::Portrait;
}

bool writePdf(const QString &path, RecordSet *set, DataGrid *grid, const QString &title,
              QString *error, const std::function<bool(int)> &progress, bool landscape)
{
    // render() gives 0 for a cancel and for a failure alike, so this wrapper records whether the
    // callback said stop.
    bool stopped = false;
    const std::function<bool(int)> heard = [&](int step) {
        stopped = progress && !progress(step);
        return !stopped;
    };
    // The PDF is built in memory, so a cancel or a failure leaves nothing at the path.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PdfTextLayer layer;
    int pages = 0;
    {
        QPdfWriter pdf(&buffer);
        pdf.setTitle(title);
        pdf.setResolution(300);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageOrientation(landscape ? QPageLayout::Landscape : orientationFor(grid));
        // A4 at 300 dpi with 12 mm margins on each side.
        pdf.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
        pages = render(&pdf, set, grid, title, &layer, heard);
    }
    if (stopped) {
        *error = kExportCancelled;
        return false;
    }
    // QSaveFile replaces the path only on commit(), so a failed write leaves any earlier file in
    // place.
    QSaveFile f(path);
    if (pages <= 0 || !layer.mend(bytes, error) || !f.open(QIODevice::WriteOnly) ||
        f.write(bytes) < 0 || !f.commit()) {
        // A reason set by mend() is kept; otherwise, and whenever no page was painted, the generic
        // message is given.
        if (pages <= 0 || error->isEmpty())
            *error = QStringLiteral("无法写入 PDF 文件");
        return false;
    }
    return true;
}

} // namespace GridPrint

void PrintPreviewGrid(DataGrid *grid, const QString &title, QWidget *parent, bool landscape)
{
    // Without a record set there is nothing to preview, and the call returns quietly.
    if (!grid || !grid->recordSet())
        return;
    RecordSet *set = grid->recordSet();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(title);
    printer.setPageOrientation(landscape ? QPageLayout::Landscape
                                         : GridPrint::orientationFor(grid));
    QPrintPreviewDialog dialog(&printer, parent ? parent : grid);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    // Long lists take a while: a bar with 取消, which closes the preview with nothing in it.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&dialog, set, grid, title](QPrinter *pr) {
                         // Each paint request builds the pages again, so each gets its own
                         // progress box. No text layer is kept for a printer.
                         ProgressBox box(&dialog, GridPrint::progressSteps(set),
                                         QStringLiteral("打印预览"),
                                         QStringLiteral("正在准备打印..."));
                         // The reject is queued instead of called, so the dialog closes only after
                         // this handler has returned.
                         if (GridPrint::render(pr, set, grid, title, nullptr, box.callback()) == 0)
                             QTimer::singleShot(0, &dialog, &QDialog::reject);
                     });
    // The "导出PDF" action is added only when the dialog's tool bar is found.
    if (auto *bar = dialog.findChild<QToolBar *>()) {
        QAction *pdf = bar->addAction(QStringLiteral("导出PDF"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&dialog, set, grid, title, landscape] {
            QString name = Seams::current().saveFileName(
                &dialog, QStringLiteral("导出PDF"), QString(), QStringLiteral("PDF文件(*.pdf)"));
            name = name.trimmed();
            if (name.isEmpty())
                return;
            // The extension is appended when missing, whatever case a typed one has.
            if (!name.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                name += QStringLiteral(".pdf");
            QString error;
            ProgressBox box(&dialog, GridPrint::progressSteps(set), QStringLiteral("导出PDF"));
            // The PDF keeps the preview's landscape choice. A cancel is silent, and success shows
            // no message.
            if (!GridPrint::writePdf(name, set, grid, title, &error, box.callback(), landscape) &&
                error != kExportCancelled)
                Prompt::error(&dialog, QStringLiteral("失败"),
                              QStringLiteral("文件%1无法写入：%2").arg(name, error));
        });
    }
    dialog.exec();
}
