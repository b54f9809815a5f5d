// The spreadsheet import's line: an .xlsx of the register's customers read and imported into an
// empty database, against the same parse and a bare prepared insert per row.
#include "benchkit.h"
#include "import/customerimport.h"
#include "import/importdialog.h"
#include "import/sheetreader.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/schema.h"
#include "widgets/seams.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTableView>

#include <sqlite3.h>

#include <xlsxwriter.h>

#include <cstdio>
#include <ctime>

namespace {

// The engine alone: one prepared insert, each row's texts bound as they are, BEGIN and COMMIT
// prepared once.
void bareInserts(Database &db, const QString &sql, const SheetData &sheet)
{
    // Reads the raw connection from the Qt SQLite driver, whose handle variant holds a sqlite3
    // pointer, so the baseline calls the engine directly on the same database file and connection
    // that the Database uses.
    const QVariant handle = db.handle().driver()->handle();
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
    auto prepare = [h](const QString &text) {
        sqlite3_stmt *s = nullptr;
        // The byte length is twice the UTF-16 code unit count, so "BEGIN" is passed as 10 bytes. A
        // failed prepare leaves the statement null; no error is printed here.
        sqlite3_prepare16_v2(h, text.utf16(), int(text.size() * 2), &s, nullptr);
        return s;
    };
    sqlite3_stmt *insert = prepare(sql);
    sqlite3_stmt *begin = prepare(QStringLiteral("BEGIN"));
    sqlite3_stmt *commit = prepare(QStringLiteral("COMMIT"));
    // The journal copied back as seldom as the import has it (RowStatement).
    sqlite3_wal_autocheckpoint(h, 20000);
    // Every row is bound by the statement's parameter count, which is one per column in the INSERT
    // text, and so matches the sheet's column count.
    const int n = sqlite3_bind_parameter_count(insert);
    for (const QStringList &cells : sheet.rows) {
        for (int i = 0; i < n; ++i) {
            const QString &cell = cells[i];
            // SQLITE_STATIC tells the engine not to copy the text. The cell's buffer stays alive
            // through the step below, because the sheet outlives the loop.
            sqlite3_bind_text16(insert, i + 1, cell.utf16(), int(cell.size() * 2), SQLITE_STATIC);
        }
        // BEGIN, the insert and COMMIT run in that order for each row, so every row is its own
        // transaction. Each statement is reset so it can step again; the bindings are replaced for
        // the next row.
        for (sqlite3_stmt *s : {begin, insert, commit}) {
            if (sqlite3_step(s) != SQLITE_DONE)
                std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(h));
            sqlite3_reset(s);
        }
    }
    // Statements are finalized only once, after all rows, because the three prepared statements
    // are reused for every row.
    for (sqlite3_stmt *s : {insert, begin, commit})
        sqlite3_finalize(s);
}

// Reads an .xlsx of up to 100 000 customers (every importable column, headers = the mapping's
// names) and imports it into an empty database, against the same parse and a bare prepared
// insert per row, each in its own transaction. Prints the line and our rows per second.
void importXlsx100k(Database &source, const QString &dir)
{
    // Each mapping row pairs a Custom column (value 0) with its sheet header (value 1). ORDER BY
    // ImportID keeps both lists in the same order, so header i names column i.
    const auto mapping = source.rows(QStringLiteral(
        "SELECT S_Field, FieldName FROM T_Import WHERE tablename = 'custom' ORDER BY ImportID"));
    QStringList columns, headers;
    for (const QVariantList &m : mapping) {
        columns << m.value(0).toString();
        headers << m.value(1).toString();
    }
    const QString path = dir + QStringLiteral("/import.xlsx");
    lxw_workbook_options opt = {};
    // In libxlsxwriter's constant-memory mode, each row is flushed once a later row is begun, so
    // rows must be written top to bottom, as the query loop does.
    opt.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &opt);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int i = 0; i < headers.size(); ++i)
        worksheet_write_string(ws, 0, i, headers[i].toUtf8().constData(), nullptr);
    QSqlQuery q(source.handle());
    q.setForwardOnly(true);
    // The columns come back in mapping order, so the value at index i goes under header i. At most
    // 100 000 customers are written, in CustID order.
    q.exec(QStringLiteral("SELECT %1 FROM Custom ORDER BY CustID LIMIT 100000")
               .arg(columns.join(u',')));
    lxw_row_t row = 1;
    while (q.next()) {
        for (int i = 0; i < columns.size(); ++i) {
            QString v = q.value(i).toString();
            // AddDate is stored with milliseconds in ISO form. It is rewritten as "yyyy-MM-dd
            // HH:mm:ss" text before it goes into the sheet.
            if (columns[i] == u"AddDate")
                v = QDateTime::fromString(v, Qt::ISODateWithMs).toString(u"yyyy-MM-dd HH:mm:ss");
            // Empty values are not written, so those cells are absent from the workbook rather
            // than present as empty strings.
            if (!v.isEmpty())
                worksheet_write_string(ws, row, i, v.toUtf8().constData(), nullptr);
        }
        ++row;
    }
    workbook_close(wb);
    // Data starts at sheet row 1, below the headers, so after 3 customers row is 4 and rows is 3.
    const int rows = int(row) - 1;

    // Each side gets its own freshly provisioned SQLite file under dir, so the two imports never
    // see each other's rows. A failed open returns null, which the check below catches.
    auto emptyDb = [&](const char *name) {
        DbParams params;
        params.database = dir + u'/' + QLatin1String(name);
        QString error;
        auto db = Database::open(params, &error);
        if (!db || !Schema::provision(*db, &error))
            std::fprintf(stderr, "import database: %s\n", qPrintable(error));
        return db;
    };
    auto bareDb = emptyDb("bare-import.sqlite");
    auto ourDb = emptyDb("our-import.sqlite");
    if (!bareDb || !ourDb)
        return;
    // CPU time as well: on a shared machine the wall clock also counts other programs' turns.
    auto cpuMs = [] {
        timespec ts;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
        // Converts to milliseconds: 2 s and 500 000 000 ns give 2500 ms.
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    };
    const double cpuStart = cpuMs();
    QElapsedTimer t;
    t.start();
    {
        SheetData sheet;
        QString error;
        // The baseline's time includes the same workbook read as ours, so the ratio compares only
        // what happens after parsing.
        SheetReader::read(path, &sheet, &error);
        QStringList marks(columns.size(), QStringLiteral("?"));
        bareInserts(*bareDb,
                    QStringLiteral("INSERT INTO Custom (%1) VALUES (%2)")
                        .arg(columns.join(u','), marks.join(u',')),
                    sheet);
    }
    const double base = Bench::msSince(t);
    const double baseCpu = cpuMs() - cpuStart;
    const double oursCpuStart = cpuMs();
    t.restart();
    CustomerImport::Outcome out;
    double readMs = 0;
    {
        SheetData sheet;
        QString error;
        QElapsedTimer reading;
        reading.start();
        SheetReader::read(path, &sheet, &error);
        readMs = Bench::msSince(reading);
        // Following the screen's order: prefill with the sheet's headers, then the active mappings
        // narrowed by presentMappings to the headers the sheet has, then the run as user Admin.
        CustomerImport::prefill(*ourDb, CustomerImport::kTarget, sheet.headers, &error);
        const auto mappings = CustomerImport::presentMappings(
            CustomerImport::activeMappings(*ourDb, CustomerImport::kTarget), sheet.headers);
        out = CustomerImport::run(*ourDb, sheet, mappings, QStringLiteral("Admin"), {});
    }
    const double ours = Bench::msSince(t);
    const double oursCpu = cpuMs() - oursCpuStart;
    // A shortfall is reported with the first failure text but does not stop the line, so the
    // timings still print.
    if (out.succeeded != rows)
        std::fprintf(stderr, "import: %d of %d rows, first failure: %s\n", out.succeeded, rows,
                     qPrintable(out.failures.value(0)));
    Bench::line("import_xlsx_100k", ours, base);
    // Rows per second from wall time: 100 000 rows in 2000 ms give 50 000.
    std::printf("import_rows_per_s\t%.0f\t(%d rows)\n", rows / (ours / 1000.0), rows);
    std::printf("import_read_ms\t%.1f\t(the workbook read into texts, part of ours)\n", readMs);
    // The third figure is our CPU time over the baseline's: 3000 ms against 1500 ms prints 2.00.
    std::printf("import_cpu_ms\t%.1f\t%.1f\t%.2f\t(%.0f rows per CPU second)\n", oursCpu, baseCpu,
                oursCpu / baseCpu, rows / (oursCpu / 1000.0));
}

// A trial in the mapping dialog of 100 000 rows that all fail, until the failure list has
// painted, against the same rows through the import alone: what the list adds.
void importFailures100k(TFrm_Data &data)
{
    Database &db = data.db();
    // Looks up the sheet header names under which the CustCode and Company fields are mapped.
    // These become the two headers of the generated sheet.
    const QString code = db.value(QStringLiteral("SELECT FieldName FROM T_Import WHERE "
                                                 "tablename = 'custom' AND S_Field = 'CustCode'"))
                             .toString();
    const QString name = db.value(QStringLiteral("SELECT FieldName FROM T_Import WHERE "
                                                 "tablename = 'custom' AND S_Field = 'Company'"))
                             .toString();
    // Clears F_Field on every customer mapping, then sets it back only for CustCode and Company.
    // This leaves just those two fields mapped for the trial.
    db.exec(QStringLiteral("UPDATE T_Import SET F_Field = NULL WHERE tablename = 'custom'"));
    db.exec(QStringLiteral("UPDATE T_Import SET F_Field = FieldName WHERE tablename = 'custom' "
                           "AND S_Field IN ('CustCode', 'Company')"));
    SheetData sheet;
    sheet.headers = {code, name};
    constexpr int kRows = 100000;
    sheet.rows.reserve(kRows);
    for (int i = 0; i < kRows; ++i) // codes there, names not: each row refused
        sheet.rows << QStringList{QStringLiteral("F%1").arg(i), QString()};
    Bench::QuietSeams quiet;
    // The quiet seams stay installed for both measurements and are removed at the end of the
    // function.
    Seams::install(&quiet);
    const auto mappings = CustomerImport::activeMappings(db, CustomerImport::kTarget);
    CustomerImport::Options trial;
    trial.trial = true;
    int failed = 0;
    // Timing is the best of two runs. The baseline is the trial run alone, so the difference
    // between the two lines is the dialog and its list.
    const double base = Bench::best(2, [&] {
        failed = CustomerImport::run(db, sheet, mappings, QStringLiteral("Admin"), trial).failed;
    });
    TFrm_Import dialog(data, CustomerImport::kTarget, sheet);
    // Shown and given one event pass before timing, so the dialog's first layout is outside the
    // measured runs.
    dialog.show();
    QCoreApplication::processEvents();
    const double ours = Bench::best(2, [&] {
        dialog.trial();
        // grab forces a paint, so each measured run lasts until the failure list has been drawn.
        dialog.grab();
    });
    // Both counts must equal kRows: the import's failed total and the rows in the dialog's failure
    // list model.
    if (failed != kRows || dialog.failures()->model()->rowCount() != kRows)
        std::fprintf(stderr, "import_failures_100k: %d and %d failures listed of %d\n", failed,
                     dialog.failures()->model()->rowCount(), kRows);
    Bench::line("import_failures_100k", ours, base);
    Seams::install(nullptr);
}

// The 1 000 000-row line runs in child processes (this program with --import-child), so
// its peak memory is its own: one writes the workbook, one imports it, one inserts the same
// rows from memory through one prepared statement (the bare baseline).
constexpr int kMillion = 1000000;
// Header i names column i of kMillionColumns. millionRow returns its cells in the same order, and
// bareMillion inserts them into these columns by position.
const QStringList kMillionHeaders{QStringLiteral("客户代码"), QStringLiteral("客户名称"),
                                  QStringLiteral("客户类型"), QStringLiteral("客户级别"),
                                  QStringLiteral("主联系人"), QStringLiteral("联系电话"),
                                  QStringLiteral("国家"),     QStringLiteral("城市"),
                                  QStringLiteral("通讯地址"), QStringLiteral("备注")};
const QStringList kMillionColumns{QStringLiteral("CustCode"),    QStringLiteral("Company"),
                                  QStringLiteral("CustType"),    QStringLiteral("CustLevel"),
                                  QStringLiteral("MainContact"), QStringLiteral("tel"),
                                  QStringLiteral("country"),     QStringLiteral("city"),
                                  QStringLiteral("address"),     QStringLiteral("memo2")};

// Row r's cells: codes and names unique, the other columns drawn from short lists (what the
// shared strings table is for).
QStringList millionRow(int r)
{
    static const QStringList kinds{QStringLiteral("直客"), QStringLiteral("同行"),
                                   QStringLiteral("代理")};
    static const QStringList countries{QStringLiteral("中国"), QStringLiteral("德国"),
                                       QStringLiteral("美国"), QStringLiteral("日本"),
                                       QStringLiteral("巴西")};
    // Row 42 gets code "M0000042". The phone pads r % 9999991 to seven digits, so row 1 gives
    // "0755-80000001". Only every tenth row, such as 10 or 20, has a memo.
    return {QStringLiteral("M%1").arg(r, 7, 10, QLatin1Char('0')),
            QStringLiteral("测试国际货运代理有限公司%1").arg(r),
            kinds[r % 3],
            QString::number(r % 5 + 1),
            QStringLiteral("联系人%1").arg(r % 997),
            QStringLiteral("0755-8%1").arg(r % 9999991, 7, 10, QLatin1Char('0')),
            countries[r % 5],
            QStringLiteral("城市%1").arg(r % 300),
            QStringLiteral("深圳市南山区科技园路%1号").arg(r % 5000),
            r % 10 == 0 ? QStringLiteral("重点客户") : QString()};
}

bool writeMillion(const QString &path)
{
    // Unlike the 100k workbook, this one is not in constant-memory mode. Only the closing result
    // is checked.
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData()); // shared strings
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int c = 0; c < kMillionHeaders.size(); ++c)
        worksheet_write_string(ws, 0, c, kMillionHeaders[c].toUtf8().constData(), nullptr);
    // Sheet row r holds data row r, below the header row 0, so the sheet has kMillion data rows.
    // Empty memo cells are skipped.
    for (int r = 1; r <= kMillion; ++r) {
        const QStringList cells = millionRow(r);
        for (int c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                worksheet_write_string(ws, r, c, cells[c].toUtf8().constData(), nullptr);
    }
    return workbook_close(wb) == LXW_NO_ERROR;
}

std::unique_ptr<Database> emptyDatabase(const QString &path)
{
    // Any file left by an earlier run is removed, so each child starts with an empty, provisioned
    // database. Null is returned if opening or provisioning fails.
    QFile::remove(path);
    DbParams params;
    params.database = path;
    QString error;
    auto db = Database::open(params, &error);
    if (!db || !Schema::provision(*db, &error)) {
        std::fprintf(stderr, "import database: %s\n", qPrintable(error));
        return nullptr;
    }
    return db;
}

// Streams the workbook into the customer table as the import screen does.
int importMillion(const QString &path, Database &db)
{
    QStringList headers;
    QString error;
    CustomerImport::Outcome out;
    // The feed reads the whole workbook again when run calls it, handing each streamed row to the
    // callback that run passes in.
    const CustomerImport::RowFeed feed = [&](const auto &each, QString *readError) {
        SheetReader::RowVisitor visitor;
        visitor.headers = [](const QStringList &) { return true; };
        visitor.row = each;
        SheetReader::StreamOutcome streamed;
        const bool ok = SheetReader::stream(path, visitor, &streamed, readError);
        out.blankRows = streamed.blankRows;
        return ok;
    };
    // The headers first (a visitor that stops after them), as the screen shows the mapping.
    SheetReader::RowVisitor first;
    // Returning false stops the stream after the header row, so this first pass reads only the
    // headers.
    first.headers = [&headers](const QStringList &h) {
        headers = h;
        return false;
    };
    SheetReader::StreamOutcome ignored;
    SheetReader::stream(path, first, &ignored, &error);
    CustomerImport::prefill(db, CustomerImport::kTarget, headers, &error);
    const auto mappings = CustomerImport::presentMappings(
        CustomerImport::activeMappings(db, CustomerImport::kTarget), headers);
    // The run is given only the headers and the feed, not rows held in memory, so the rows are
    // read while importing.
    out = CustomerImport::run(db, headers, feed, -1, mappings, QStringLiteral("Admin"), {});
    if (!out.readError.isEmpty() || !out.error.isEmpty())
        std::fprintf(stderr, "import: %s\n", qPrintable(out.readError + out.error));
    return out.succeeded;
}

// The same rows from memory, one prepared insert, each row in its own transaction.
int bareMillion(Database &db, QElapsedTimer &t)
{
    // Every row is built in memory before the timer restarts. That is why the bare child's peak
    // memory includes all million rows.
    SheetData sheet;
    sheet.rows.reserve(kMillion);
    for (int r = 1; r <= kMillion; ++r)
        sheet.rows << millionRow(r);
    QStringList marks(kMillionColumns.size(), QStringLiteral("?"));
    t.restart(); // the rows are the baseline's input, not its work
    bareInserts(db,
                QStringLiteral("INSERT INTO Custom (%1) VALUES (%2)")
                    .arg(kMillionColumns.join(u','), marks.join(u',')),
                sheet);
    return kMillion;
}

// Reads the process's peak resident size in kB from Linux's status file: "VmHWM:   5120 kB" gives
// 5120. Returns -1 if the file or the line is missing.
long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &l : status.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Runs this program as a child for one part of the 1m line; its "ms peak_kb rows" output.
bool child(const QString &mode, const QString &file, const QString &db, QList<double> *out)
{
    // Standard error is passed through to this process. Standard output is kept for parsing, and
    // the wait has no time limit.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--import-child"), mode, file, db});
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        return false;
    // Output "812.5 40960 1000000" gives {812.5, 40960, 1000000}: milliseconds, peak kB and rows.
    // Anything other than three fields counts as failure.
    for (const QByteArray &v : p.readAllStandardOutput().trimmed().split(' '))
        *out << v.toDouble();
    return out->size() == 3;
}

void importXlsx1m(const QString &dir)
{
    const QString file = dir + QStringLiteral("/million.xlsx");
    QList<double> written, ours, bare;
    // The writer must run first because both other children read its file. The || chain skips the
    // later children once one fails.
    if (!child(QStringLiteral("write"), file, QString(), &written) ||
        !child(QStringLiteral("ours"), file, dir + QStringLiteral("/ours-1m.sqlite"), &ours) ||
        !child(QStringLiteral("bare"), file, dir + QStringLiteral("/bare-1m.sqlite"), &bare)) {
        std::fprintf(stderr, "import_xlsx_1m: a child failed\n");
        return;
    }
    // Only our import's row count is checked; the bare child always reports kMillion.
    if (int(ours[2]) != kMillion)
        std::fprintf(stderr, "import_xlsx_1m: %d of %d rows imported\n", int(ours[2]), kMillion);
    Bench::line("import_xlsx_1m", ours[0], bare[0]);
    std::printf("import_1m_rows_per_s\t%.0f\t(file %.1f MB written in %.0f ms)\n",
                ours[2] / (ours[0] / 1000.0), QFileInfo(file).size() / 1048576.0, written[0]);
    std::printf("peak_rss_mb\timport_1m\t%.1f\t(bare, rows in memory: %.1f)\n", ours[1] / 1024.0,
                bare[1] / 1024.0);
    // The workbook is removed only after all three children succeed; on an early return it stays
    // in dir.
    QFile::remove(file);
}

} // namespace

// Its arguments are those after --import-child: the mode, the workbook path and, except for
// "write", the database path. It prints "ms peak_kb rows" for child() to parse.
int importChild(const QStringList &args)
{
    const QString mode = args.value(0), file = args.value(1);
    QElapsedTimer t;
    t.start();
    int rows = 0;
    if (mode == u"write") {
        // Write mode reports kMillion rows when the workbook closed cleanly and 0 otherwise, still
        // exiting with 0.
        rows = writeMillion(file) ? kMillion : 0;
    } else {
        auto db = emptyDatabase(args.value(2));
        if (!db)
            return 1;
        // Restarted after the database is provisioned, so the timing covers only the import. Any
        // mode other than "ours" runs the bare inserts.
        t.restart();
        rows = mode == u"ours" ? importMillion(file, *db) : bareMillion(*db, t);
    }
    std::printf("%.1f %ld %d\n", Bench::msSince(t), peakKb(), rows);
    return 0;
}

void importLines(BenchContext &ctx)
{
    // The million-row line runs first, then the 100k import and the failure list. Each runs only
    // when its name passes ctx.runs.
    if (ctx.runs("import_xlsx_1m"))
        importXlsx1m(ctx.dir);
    if (ctx.runs("import_xlsx_100k"))
        importXlsx100k(ctx.data->db(), ctx.dir);
    if (ctx.runs("import_failures_100k"))
        importFailures100k(*ctx.data);
}
