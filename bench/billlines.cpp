// The rest of the office: statistics over the bills, saving a long bill, the reminder poll
// and a long report, each against a bare loop doing the same work in the same run.
#include "activities/activitystore.h"
#include "benchkit.h"
#include "billeditor/billstore.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "printing/pagepainter.h"
#include "printing/reportlibrary.h"
#include "printing/reportrunner.h"
#include "statistics/chartquery.h"
#include "statistics/statisticsscreens.h"
#include "statistics/statisticswindow.h"
#include "widgets/datagrid.h"
#include "widgets/gridexport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlError>
#include <QSqlQuery>

#include <xlsxwriter.h>

#include <cstdio>

using Bench::best;
using Bench::line;
using Bench::msSince;

namespace {

// Generated bill dates cycle over the 365 days from this day, and the reminder lines ask about the
// day 40 days after it.
const QDate kFirstDay(2024, 1, 1);

// Rows gathered into INSERTs of many rows each: the fastest plain way on both databases.
class BatchInsert
{
public:
    // Rows that refer to rows of `parent` (cargo lines to their bill) are sent after them.
    BatchInsert(Database &db, const QString &table, const QStringList &columns,
                BatchInsert *parent = nullptr, int rows = 50)
        : m_db(db), m_table(table), m_columns(columns), m_rows(rows), m_full(db.handle()),
          m_parent(parent)
    {
        // The full-size statement is prepared once and reused for every complete batch; only the
        // last, partial batch in flush needs a statement sized to it.
        m_full.prepare(statement(rows));
    }
    bool add(const QVariantList &values)
    {
        // Values are kept flat, one row's columns after another.
        m_pending += values;
        // Nothing is sent until columns × rows values are pending; with 6 columns and 50 rows, the
        // 50th add brings 300 values and sends. The parent is flushed first so that the rows
        // referred to are written before these. The result is false if either write fails.
        return m_pending.size() < m_columns.size() * m_rows ||
               ((!m_parent || m_parent->flush()) && send(m_full));
    }
    bool flush()
    {
        // With nothing pending, flushing succeeds, so a second flush or an unused batch does no
        // harm.
        if (m_pending.isEmpty())
            return true;
        QSqlQuery rest(m_db.handle());
        // The row count follows from the pending values: 13 columns with 91 values pending gives a
        // 7-row statement.
        rest.prepare(statement(int(m_pending.size() / m_columns.size())));
        return send(rest);
    }
    QString error() const { return m_error; }

private:
    // For columns a,b and 2 rows this gives "INSERT INTO t (a,b) VALUES (?,?),(?,?)". Table and
    // column names go into the text, and only values are bound.
    QString statement(int rows) const
    {
        const QString one =
            u'(' + QStringList(m_columns.size(), QStringLiteral("?")).join(u',') + u')';
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
            .arg(m_table, m_columns.join(u','), QStringList(rows, one).join(u','));
    }
    bool send(QSqlQuery &q)
    {
        // Values bind by position in the order they were added, which matches the placeholders row
        // by row.
        for (int i = 0; i < m_pending.size(); ++i)
            q.bindValue(i, m_pending[i]);
        // Pending values are cleared before exec, so a failed batch is dropped rather than
        // retried; its error is kept for error().
        m_pending.clear();
        if (q.exec())
            return true;
        m_error = q.lastError().text();
        return false;
    }

    Database &m_db;
    QString m_table;
    QStringList m_columns;
    int m_rows;
    QSqlQuery m_full;
    QVariantList m_pending;
    QString m_error;
    // The parent is not owned and must outlive this object; null means there is nothing to flush
    // first.
    BatchInsert *m_parent = nullptr;
};

// These texts fill the place, mode and goods columns in turn.
const char16_t *const kPlaces[] = {u"美国", u"德国", u"日本", u"英国", u"澳大利亚"};
const char16_t *const kModes[] = {u"空运", u"海运", u"快递"};
const char16_t *const kGoods[] = {u"服装", u"电子配件", u"五金工具", u"玩具", u"茶叶"};

QString word(const char16_t *const *list, int n, qint64 i)
{
    // The index modulo n walks the list in turn, so n must equal the list's length, which is 5 or
    // 3 at the call sites.
    return QString::fromUtf16(list[i % n]);
}

// This is the baseline for opening a list. It runs the statement forward-only and collects column
// 0 of every row, and a failed exec yields an empty vector.
QVector<QVariant> bareKeys(Database &db, const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant &v : params)
        q.addBindValue(v);
    q.exec();
    QVector<QVariant> keys;
    while (q.next())
        keys << q.value(0);
    return keys;
}

// Reads every field of at most the first 100 rows, so a timing covers what a first screen page
// needs and not just the open.
void readPage(RecordSet &set)
{
    for (int r = 0; r < std::min(100, set.rowCount()); ++r)
        for (int f = 0; f < set.fieldCount(); ++f)
            set.value(r, f);
}

// The shown columns of a statement written as they come, bare.
bool bareXlsx(Database &db, const RecordSet &set, const QList<int> &cols, const QString &where,
              const QVariantList &params, const QString &order, const QString &path)
{
    // Names follow the order of `cols`, so the query's column i matches cols[i], as
    // Bench::bareXlsx reads them.
    QStringList names;
    for (int c : cols)
        names << set.fieldName(c);
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM S_SaleDetail WHERE %2 ORDER BY %3")
                  .arg(names.join(u','), where, order));
    // Parameters bind in order to the placeholders of the pasted WHERE text.
    for (const QVariant &v : params)
        q.addBindValue(v);
    q.exec();
    return Bench::bareXlsx(q, set, cols, path);
}

// The month chart of every bill: the chart's figures against the plain GROUP BY a person
// would write over the bills.
void chartMonthLine(BenchContext &ctx, const StatisticsDefinition &def)
{
    // PostgreSQL formats the date, while the other side takes the first seven characters of the
    // stored text; both group by a "YYYY-MM" key.
    Database &db = ctx.data->db();
    const QString month = ctx.pg ? QStringLiteral("to_char(SaleDate, 'YYYY-MM')")
                                 : QStringLiteral("substr(SaleDate, 1, 7)");
    const QString bare =
        QStringLiteral("SELECT %1, sum(ys), sum(hj) FROM T_sale GROUP BY 1 ORDER BY 1").arg(month);
    int months = 0;
    const double base = best(3, [&] {
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        q.exec(bare);
        // Reading the sum makes each row's value be fetched. months holds the row count of the
        // last run, which is compared against the chart.
        for (months = 0; q.next(); ++months)
            q.value(1).toDouble();
    });
    // Built once with empty filters, so it covers every bill and only the chart's loading is
    // timed.
    const StatisticsQuery all = StatisticsQuery::build(db, def, {}, {}, {});
    ChartData data;
    QString err;
    const double ours = best(3, [&] {
        if (!ChartQuery::load(db, def, def.charts[0], all, &data, &err))
            std::fprintf(stderr, "stats_chart_month: %s\n", qPrintable(err));
    });
    line("stats_chart_month", ours, base);
    Bench::note("chart_months", QString::number(data.categories.size()));
    // A month-count mismatch goes to stderr, but the timing line has already been printed.
    if (months != data.categories.size())
        std::fprintf(stderr, "stats_chart_month: %d months, bare %d\n", int(data.categories.size()),
                     months);
}

// Every step works on the window's one row set, in order: open, search, sort, export, chart. Sort
// and export use the searched rows, so they depend on the search step.
void statisticsLines(BenchContext &ctx)
{
    TFrm_Data &data = *ctx.data;
    Database &db = data.db();
    StatisticsWindow window(data, StatisticsScreens::transactions());
    RecordSet &set = *window.rows();
    const QString order = QStringLiteral("BillCode, BillCode");
    // One OurPeak spans all steps, and each stop keeps the largest peak seen so far.
    Bench::OurPeak peak;
    if (ctx.runs("stats_open_all")) {
        const double base = best(2, [&] {
            bareKeys(db, QStringLiteral("SELECT BillCode FROM S_SaleDetail ORDER BY ") + order);
        });
        // Restarted after the bare loop, so memory that loop freed is not counted as ours.
        peak.start();
        const double ours = best(2, [&] {
            if (!window.refresh())
                std::fprintf(stderr, "stats_open_all: %s\n", qPrintable(set.lastError()));
            readPage(set);
        });
        peak.stop();
        line("stats_open_all", ours, base);
        Bench::note("stats_rows", QString::number(set.rowCount()));
    }
    // 客户名称 contains a trade one company in twelve has.
    const QString term = QStringLiteral("电子科技");
    // The bare side uses the same case-insensitive contains condition on Company that the screen
    // searches with.
    const QString where = db.likeNoCase(QStringLiteral("Company"));
    const QVariantList params{Database::containsPattern(term)};
    // The term goes into the window's field so that search() filters on it.
    window.findChild<QLineEdit *>(QStringLiteral("Edit_fax"))->setText(term);
    // The search runs whenever sort or export is asked, because both work on its result; its own
    // line prints only if stats_search was asked.
    if (ctx.runs("stats_search") || ctx.runs("stats_sort") || ctx.runs("stats_export_xlsx")) {
        const double base = best(2, [&] {
            bareKeys(db,
                     QStringLiteral("SELECT BillCode FROM S_SaleDetail WHERE %1 ORDER BY %2")
                         .arg(where, order),
                     params);
        });
        peak.start();
        const double ours = best(2, [&] {
            if (!window.search())
                std::fprintf(stderr, "stats_search: %s\n", qPrintable(set.lastError()));
            readPage(set);
        });
        peak.stop();
        if (ctx.runs("stats_search")) {
            line("stats_search", ours, base);
            Bench::note("stats_found", QString::number(set.rowCount()));
        }
    }
    if (ctx.runs("stats_sort")) {
        const QString sorted = QStringLiteral("Company, BillCode");
        const double base = best(2, [&] {
            bareKeys(db,
                     QStringLiteral("SELECT BillCode FROM S_SaleDetail WHERE %1 ORDER BY %2")
                         .arg(where, sorted),
                     params);
        });
        // Each round first restores the screen's order untimed, then times the sort by Company and
        // reads a page; the best of two rounds is kept.
        double ours = 1e18;
        peak.start();
        for (int i = 0; i < 2; ++i) {
            set.sort({}); // back to the screen's order, untimed
            QElapsedTimer t;
            t.start();
            if (!set.sort({SortKey{QStringLiteral("Company")}}))
                std::fprintf(stderr, "stats_sort: %s\n", qPrintable(set.lastError()));
            readPage(set);
            ours = std::min(ours, msSince(t));
        }
        peak.stop();
        line("stats_sort", ours, base);
        // Restores the screen's order so that the export and chart steps see unsorted rows.
        set.sort({});
    }
    if (ctx.runs("stats_export_xlsx")) {
        // Both exports write the columns the grid shows, in its order.
        const QList<int> cols = window.grid()->shownColumns();
        const QString ourPath = QDir(ctx.dir).filePath(QStringLiteral("stats.xlsx"));
        const QString barePath = QDir(ctx.dir).filePath(QStringLiteral("stats-bare.xlsx"));
        // Each export runs once, to separate files, so that both results stay on disk to compare.
        const double base =
            best(1, [&] { bareXlsx(db, set, cols, where, params, order, barePath); });
        QString err;
        peak.start();
        const double ours = best(1, [&] { GridExport::writeXlsx(ourPath, &set, cols, &err); });
        peak.stop();
        // Only the error of the last (and only) run is reported.
        if (!err.isEmpty())
            std::fprintf(stderr, "stats_export_xlsx: %s\n", qPrintable(err));
        line("stats_export_xlsx", ours, base);
    }
    if (ctx.runs("stats_chart_month"))
        chartMonthLine(ctx, window.definition());
    // The statistics screen's own memory; the group's peak also holds the bare key lists.
    if (peak.mb() > 0)
        std::printf("peak_rss_mb\tstats_ours\t%.1f\n", peak.mb());
}

// Yields one value per store header column in that column order, which the bare insert relies on
// when it binds by position. The bill code and fixed date, customer and user are filled in, and
// every other column is null.
QVariantList billHeader(const QString &code)
{
    QVariantList header;
    for (const QString &c : BillStore::headerColumns()) {
        if (c == QLatin1String("BillCode"))
            header << code;
        else if (c == QLatin1String("SaleDate"))
            header << QDateTime(kFirstDay, QTime(0, 0));
        else if (c == QLatin1String("CustCode"))
            header << QStringLiteral("KH000001");
        else if (c == QLatin1String("gly") || c == QLatin1String("F_User"))
            header << QStringLiteral("Admin");
        else
            header << QVariant();
    }
    return header;
}

// One bill of 200 lines through the bill store.
double saveBill(Database &db, const QString &code)
{
    // The lines are opened on an always-false condition to get the table's columns and no rows.
    // Cached updates hold the appended rows until the store writes them.
    constexpr int kLines = 200;
    RecordSet lines(db);
    lines.open(QStringLiteral("SELECT * FROM T_SaleDetail WHERE 1 = 0"));
    lines.setUpdateTable(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    lines.setCachedUpdates(true);
    for (int i = 0; i < kLines; ++i) {
        lines.append();
        lines.setValue(QStringLiteral("Product"), word(kGoods, 5, i));
        // Number runs 1 to 9 and money is 12.5 times that, so i = 10 gives Number 2 and SaleMoney
        // 25.
        lines.setValue(QStringLiteral("Number"), i % 9 + 1);
        lines.setValue(QStringLiteral("SalePrice"), 12.5);
        lines.setValue(QStringLiteral("SaleMoney"), 12.5 * (i % 9 + 1));
    }
    QString err;
    // Only the store's insert is timed, not the building of the rows.
    QElapsedTimer t;
    t.start();
    const auto r = BillStore::insert(db, billHeader(code), lines, &err);
    const double ms = msSince(t);
    if (r != BillStore::Result::Saved)
        std::fprintf(stderr, "bill_save_200_lines: %s\n", qPrintable(err));
    return ms;
}

// The same header and lines as bare inserts in one transaction.
double saveBillBare(Database &db, const QString &code)
{
    constexpr int kLines = 200;
    // The timing covers the header insert, 200 single-row inserts and the commit, all in one
    // transaction.
    QElapsedTimer t;
    t.start();
    Transaction tx(db);
    const QVariantList header = billHeader(code);
    const QStringList marks(header.size(), QStringLiteral("?"));
    QSqlQuery h(db.handle());
    h.prepare(QStringLiteral("INSERT INTO T_sale (%1) VALUES (%2)")
                  .arg(BillStore::headerColumns().join(u','), marks.join(u',')));
    for (int i = 0; i < header.size(); ++i)
        h.bindValue(i, header[i]);
    h.exec();
    QSqlQuery l(db.handle());
    l.prepare(QStringLiteral("INSERT INTO T_SaleDetail (BillCode, Product, Number, SalePrice, "
                             "SaleMoney) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < kLines; ++i) {
        l.bindValue(0, code);
        l.bindValue(1, word(kGoods, 5, i));
        l.bindValue(2, i % 9 + 1);
        l.bindValue(3, 12.5);
        l.bindValue(4, 12.5 * (i % 9 + 1));
        l.exec();
    }
    tx.commit();
    return msSince(t);
}

void billSaveLine(BenchContext &ctx)
{
    if (!ctx.runs("bill_save_200_lines"))
        return;
    Database &db = ctx.data->db();
    // Turn about, so that both meet the same caches and the same disk.
    double ours = 1e18;
    double base = 1e18;
    // Each round saves a new bill on each side, so the codes differ per run (BENCH1..5, BARE1..5),
    // and each side keeps its best.
    for (int run = 1; run <= 5; ++run) {
        ours = std::min(ours, saveBill(db, QStringLiteral("BENCH%1").arg(run)));
        base = std::min(base, saveBillBare(db, QStringLiteral("BARE%1").arg(run)));
    }
    line("bill_save_200_lines", ours, base);
}

// A 200-line bill stored, then every line's count changed and the bill saved again: the
// history writes one entry per line each time.
double saveAndEditBill(Database &db, const QString &code)
{
    // The first save's time counts too, so the figure is insert plus update.
    double ms = saveBill(db, code);
    RecordSet lines(db);
    lines.setUpdateTable(QStringLiteral("T_SaleDetail"), QStringLiteral("SaleDetailID"));
    lines.setCachedUpdates(true);
    // The bill's stored lines are loaded untimed so that the update sees changed rows against
    // their saved values.
    lines.open(QStringLiteral("SELECT * FROM T_SaleDetail WHERE BillCode = ?"), {code});
    for (int row = 0; row < lines.rowCount(); ++row)
        lines.setValue(row, QStringLiteral("Number"), row % 7 + 2);
    // The current version is read untimed and handed to the update with the header and lines.
    const QVariant version =
        db.value(QStringLiteral("SELECT RowVersion FROM T_sale WHERE BillCode = ?"), {code});
    QString err;
    QElapsedTimer t;
    t.start();
    const auto r = BillStore::update(db, code, version, billHeader(code), lines, &err);
    ms += msSince(t);
    if (r != BillStore::Result::Saved)
        std::fprintf(stderr, "bill_save_200_lines_history: %s\n", qPrintable(err));
    return ms;
}

void billHistoryLine(BenchContext &ctx)
{
    if (!ctx.runs("bill_save_200_lines_history"))
        return;
    Database &db = ctx.data->db();
    double ours = 1e18;
    double base = 1e18;
    for (int run = 1; run <= 5; ++run) {
        ours = std::min(ours, saveAndEditBill(db, QStringLiteral("HIST%1").arg(run)));
        // The baseline is the same save and edit with history off; history goes back on before the
        // next timed run of ours.
        db.setKeepsHistory(false);
        base = std::min(base, saveAndEditBill(db, QStringLiteral("NOHIST%1").arg(run)));
        db.setKeepsHistory(true);
    }
    line("bill_save_200_lines_history", ours, base);
}

void reminderLines(BenchContext &ctx)
{
    Database &db = ctx.data->db();
    // Generated activities remind on day (b/2) % 365 from the first day, so day 40 is first due at
    // bill 80, and fewer bills leave nothing due.
    const QDate day = kFirstDay.addDays(40);
    if (ctx.runs("reminder_poll")) {
        constexpr int kPolls = 200;
        bool due = false;
        QString err;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kPolls; ++i)
            ActivityStore::anyDue(db, day, &due, &err);
        // Mean per poll over 200 polls; `due` and `err` reflect the last poll.
        const double ours = msSince(t) / kPolls;
        if (!due)
            std::fprintf(stderr, "reminder_poll: nothing due %s\n", qPrintable(err));
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        // Prepared once; each poll only binds the day and asks for at most one row.
        q.prepare(QStringLiteral("SELECT 1 FROM T_Schedule WHERE AwokeDate = ? LIMIT 1"));
        t.restart();
        for (int i = 0; i < kPolls; ++i) {
            q.bindValue(0, QDateTime(day, QTime(0, 0)));
            q.exec();
            q.next();
        }
        // Both figures are means per poll.
        line("reminder_poll", ours, msSince(t) / kPolls);
    }
    if (ctx.runs("reminder_open")) {
        // The same set is reopened on each run, so its row count after the last run is noted.
        RecordSet set(db);
        const double base = best(2, [&] {
            bareKeys(db,
                     QStringLiteral("SELECT ScheduleID FROM T_Schedule WHERE AwokeDate = ? "
                                    "ORDER BY ScheduleID"),
                     {QDateTime(day, QTime(0, 0))});
        });
        const double ours = best(2, [&] {
            ActivityStore::openDue(set, day);
            readPage(set);
        });
        line("reminder_open", ours, base);
        Bench::note("reminders_due", QString::number(set.rowCount()));
    }
}

// The customer sheet over enough customers for 1000 pages, prepared and written as PDF, in
// ms per page; the baseline reads the same columns with one statement and draws them.
void reportLine(BenchContext &ctx)
{
    if (!ctx.runs("report_1000_pages"))
        return;
    TFrm_Data &data = *ctx.data;
    Database &db = data.db();
    // The report library lives in the run's directory, and missing reports are installed and
    // loaded before any timing.
    ReportLibrary library(QDir(ctx.dir).filePath(QStringLiteral("Reports")));
    QDir().mkpath(library.dir());
    library.installMissing();
    library.loadAll();
    ReportRunner runner(data, library);
    RecordSet &list = *data.Qry_Cust;
    // How many rows a page holds, from a short run.
    list.openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"),
                   QStringLiteral("CustID <= ?"), {500});
    const ReportDocument probe = runner.prepare(QStringLiteral("frx_cust"), false);
    const int perPage = std::max<int>(1, 500 / std::max<qsizetype>(1, probe.pages.size()));
    // At 25 per page this asks for 25 000 customers to reach 1000 pages; fewer customers give
    // fewer pages.
    const int rows = std::min(ctx.customers, perPage * 1000);
    list.openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"),
                   QStringLiteral("CustID <= ?"), {rows});
    const QString path = QDir(ctx.dir).filePath(QStringLiteral("report.pdf"));
    int pages = 0;
    // Preparing the report and writing the PDF are timed together.
    const double ours = best(1, [&] {
        const ReportDocument doc = runner.prepare(QStringLiteral("frx_cust"), false);
        pages = doc.pages.size();
        QString err;
        if (!PagePainter::writePdf(doc, path, &err))
            std::fprintf(stderr, "report: %s\n", qPrintable(err));
    });
    const QString barePath = QDir(ctx.dir).filePath(QStringLiteral("report-bare.pdf"));
    const double base = best(1, [&] {
        QPdfWriter pdf(barePath);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(300);
        QPainter p(&pdf);
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT CustCode, Company, tel, Mobile, address FROM Custom "
                                 "WHERE CustID <= ? ORDER BY CustID"));
        q.addBindValue(rows);
        q.exec();
        // Device units per millimetre at 300 dpi, about 11.8.
        const double mm = 300 / 25.4;
        int n = 0;
        while (q.next()) {
            // A new page every perPage rows: with 25 per page, row 25 starts page 2 at the top
            // position again.
            if (n > 0 && n % perPage == 0)
                pdf.newPage();
            // Rows sit 6 mm apart from 30 mm down, and the five columns sit 38 mm apart from 10 mm
            // in.
            const double y = (30 + (n % perPage) * 6) * mm;
            for (int c = 0; c < 5; ++c)
                p.drawText(QPointF((10 + c * 38) * mm, y), q.value(c).toString());
            ++n;
        }
    });
    // Both times are divided by our page count, at least 1, so that an empty report does not
    // divide by zero.
    const int shown = std::max(1, pages);
    line("report_1000_pages", ours / shown, base / shown);
    Bench::note("report_pages", QString::number(pages));
}

} // namespace

bool addBills(Database &db, int customers, int bills, QString *error)
{
    // Everything goes into one transaction, which is committed only after every batch has flushed.
    Transaction tx(db);
    BatchInsert sale(db, QStringLiteral("T_sale"),
                     {"BillCode", "SaleDate", "CustCode", "CustName", "F_User", "shifa", "mudi",
                      "yunshu", "ys", "hj", "js", "zl", "gly"});
    // Cargo lines name the bill batch as parent, so each full batch of lines first sends the
    // pending bills.
    BatchInsert line(db, QStringLiteral("T_SaleDetail"),
                     {"BillCode", "Product", "Unit_Name", "SalePrice", "Number", "SaleMoney"},
                     &sale);
    BatchInsert activity(db, QStringLiteral("T_Schedule"),
                         {"CustCode", "Subject", "StartDate", "AwokeDate", "Memo", "F_User"});
    BatchInsert quote(db, QStringLiteral("T_bj"),
                      {"CustCode", "billcode", "bjdate", "sf", "md", "fs", "Memo", "F_User"});
    const QString admin = QStringLiteral("Admin");
    bool ok = true;
    for (qint64 b = 0; ok && b < bills; ++b) {
        // Customers are reused in turn: with 1000 customers, bill 1000 goes to KH000001 again.
        // customers must be above zero.
        const QString cust = QStringLiteral("KH%1").arg(b % customers + 1, 6, 10, QChar(u'0'));
        const QString code = QStringLiteral("B%1").arg(b, 9, 10, QChar(u'0'));
        const QDateTime day(kFirstDay.addDays(b % 365), QTime(0, 0));
        // Bills get 1 to 5 lines in turn; the total is 12.5 × n(n+1)/2, the sum of the line
        // amounts, so 3 lines give 12.5 + 25 + 37.5 = 75.
        const int lines = int(b % 5) + 1;
        const double total = 12.5 * lines * (lines + 1) / 2;
        ok = ok &&
             sale.add({code, day, cust, cust, admin, QStringLiteral("深圳"), word(kPlaces, 5, b),
                       word(kModes, 3, b), total, total, lines, lines * 7.5, admin});
        for (int i = 0; ok && i < lines; ++i) {
            const double money = 12.5 * (i + 1);
            ok = line.add({code, word(kGoods, 5, b + i), QStringLiteral("箱"), 12.5, i + 1, money});
        }
        // Only even bills get an activity and a quotation. Reminder days advance one per two
        // bills, spreading reminders over a year.
        if (b % 2 == 0) {
            ok = ok &&
                 activity.add({cust, QStringLiteral("询问运价"), day.toString(u"yyyy-MM-dd"),
                               QDateTime(kFirstDay.addDays((b / 2) % 365), QTime(0, 0)),
                               QStringLiteral("客户关心运价和时效"), admin}) &&
                 quote.add({cust, QStringLiteral("Q%1").arg(b, 9, 10, QChar(u'0')), day,
                            QStringLiteral("深圳"), word(kPlaces, 5, b), word(kModes, 3, b),
                            QStringLiteral("运费每公斤18元"), admin});
        }
    }
    // The final flushes run parents first so that the bills exist before their last lines. On a
    // failure a generic message is set, then replaced by the error of the last batch that recorded
    // one.
    for (BatchInsert *w : {&sale, &line, &activity, &quote}) {
        if (!ok || !w->flush()) {
            *error = w->error().isEmpty() ? QStringLiteral("insert failed") : w->error();
            for (BatchInsert *x : {&sale, &line, &activity, &quote})
                if (!x->error().isEmpty())
                    *error = x->error();
            return false;
        }
    }
    // A failed commit reports the database's last error.
    if (!tx.commit()) {
        *error = db.lastError();
        return false;
    }
    return true;
}

void billLines(BenchContext &ctx)
{
    // The statistics read the generated bills, so they run only when bills were asked for; the
    // other steps check ctx.runs themselves.
    if (ctx.bills > 0)
        statisticsLines(ctx);
    billSaveLine(ctx);
    billHistoryLine(ctx);
    reminderLines(ctx);
}

void reportLines(BenchContext &ctx)
{
    reportLine(ctx);
}
