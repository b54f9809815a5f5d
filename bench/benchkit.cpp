/*
 * Benchmark helpers that time work as the best of several runs, print tab-separated result lines,
 * and read the process peak memory from /proc/self/status. They also write a bare constant-memory
 * workbook that serves as a baseline. Peak tracking shares one folded value: OurPeak::start folds
 * the current peak into it, trims the heap and restarts the kernel's high-water mark. groupPeakKb
 * therefore still reports the highest value across restarts, while OurPeak::stop sees only what
 * came after the last start. resetPeak clears the fold between groups.
 */
#include "benchkit.h"

#include "model/recordset.h"
#include "widgets/seams.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>

#include <cstdio>
#include <malloc.h>
#include <xlsxwriter.h>

namespace Bench {

double msSince(const QElapsedTimer &t)
{
    // nsecsElapsed keeps sub-millisecond precision, so 1 500 000 ns gives 1.5 ms rather than a
    // rounded whole millisecond.
    return t.nsecsElapsed() / 1e6;
}

double best(int runs, const std::function<void()> &work)
{
    // Starts above any real timing so the first run always replaces it; with runs of zero or less
    // this value is returned as the result.
    double out = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        out = std::min(out, msSince(t));
    }
    return out;
}

void line(const char *name, double ours, double baseline)
{
    // With the variable set, the peak so far is printed for each line and then restarted, so the
    // next line's figure covers only its own work; the start also folds into the shared group
    // peak.
    if (qEnvironmentVariableIsSet("K7_BENCH_LINE_PEAK")) {
        std::fprintf(stderr, "%s: peak %.1f MB\n", name, peakRssKb() / 1024.0);
        OurPeak().start();
    }
    // A negative baseline prints dashes for baseline and ratio. Otherwise the ratio is ours over
    // baseline with the divisor held at 1e-6 or more, so 30 ms against 12 ms prints 2.50 and a
    // zero baseline does not divide by zero.
    if (baseline < 0)
        std::printf("%s\t%.2f\t-\t-\n", name, ours);
    else
        std::printf("%s\t%.2f\t%.2f\t%.2f\n", name, ours, baseline,
                    ours / std::max(baseline, 1e-6));
    // Flushed at once so that piped output arrives line by line, even if a later line aborts the
    // run.
    std::fflush(stdout);
}

void note(const char *name, const QString &text)
{
    std::printf("%s\t%s\n", name, qPrintable(text));
    std::fflush(stdout);
}

long peakRssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A matching line reads like "VmHWM:   12345 kB"; mid(6) drops the label, trimming leaves
    // "12345 kB", and the first space-separated piece is the size in kB. The result is -1 when the
    // file is missing or has no such line.
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

namespace {
// The highest peak seen in this group before the last restart.
long folded = 0;

void restartPeak()
{
    // Writing 5 resets the high-water mark to the current resident size.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // If the file cannot be opened, nothing is reset and the old mark keeps counting.
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
} // namespace

long groupPeakKb()
{
    // Because the folded value is kept, a restart never lowers the reported group peak.
    return std::max(folded, peakRssKb());
}

void OurPeak::start()
{
    // The fold must happen before the restart, or the peak reached so far would be lost.
    // malloc_trim hands freed heap back first, so the restarted mark starts from memory actually
    // in use.
    folded = groupPeakKb();
    malloc_trim(0);
    restartPeak();
}

void OurPeak::stop()
{
    // Takes the maximum, so several start/stop intervals report their largest peak.
    m_kb = std::max(m_kb, peakRssKb());
}

void resetPeak()
{
    // Dropping the fold keeps the previous group's peak out of the next group's figure.
    folded = 0;
    restartPeak();
}

} // namespace Bench

namespace Bench {

int QuietSeams::message(QWidget *, const QString &, const QString &text, Icon, int)
{
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
    // Every message answers Ok, so code under timing goes on as if the user had confirmed.
    return Ok;
}

} // namespace Bench

bool Bench::bareXlsx(QSqlQuery &rows, const RecordSet &set, const QList<int> &cols,
                     const QString &path)
{
    lxw_workbook_options opt = {};
    // Constant-memory mode streams each row to disk as it is written, so rows must arrive in
    // ascending order, as this loop gives them.
    opt.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &opt);
    lxw_worksheet *ws = nullptr;
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    // A sheet takes its header and 1 048 575 records; the rest go on further sheets.
    auto addSheet = [&] {
        ws = workbook_add_worksheet(wb, nullptr);
        for (int i = 0; i < cols.size(); ++i)
            worksheet_write_string(ws, 0, i, set.caption(cols[i]).toUtf8().constData(), nullptr);
    };
    addSheet();
    lxw_row_t row = 1;
    while (rows.next()) {
        // LXW_ROW_MAX is the sheet's row limit; when the row reaches it, a new sheet with its own
        // header starts and writing resumes at row 1.
        if (row == LXW_ROW_MAX) {
            addSheet();
            row = 1;
        }
        for (int i = 0; i < cols.size(); ++i) {
            const QVariant v = rows.value(i);
            // A null value leaves its cell empty rather than writing text or zero.
            if (v.isNull())
                continue;
            // The type comes from the set's field for that column, while the value comes from the
            // query by position i. The statement must therefore select the columns in the order of
            // `cols`.
            const int t = set.fieldType(cols[i]).id();
            if (t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double) {
                worksheet_write_number(ws, row, i, v.toDouble(), nullptr);
            } else if (t == QMetaType::QDateTime) {
                // Only the date part is kept, with hours, minutes and seconds set to zero. Text
                // that does not parse as ISO with milliseconds gives an invalid date.
                const QDateTime dt = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
                lxw_datetime x = {dt.date().year(), dt.date().month(), dt.date().day(), 0, 0, 0};
                worksheet_write_datetime(ws, row, i, &x, date);
            } else {
                worksheet_write_string(ws, row, i, v.toString().toUtf8().constData(), nullptr);
            }
        }
        ++row;
    }
    // The workbook is written out on close, so the result is true only if that final write
    // succeeded.
    return workbook_close(wb) == LXW_NO_ERROR;
}
