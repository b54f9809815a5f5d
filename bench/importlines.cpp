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
    const QVariant handle = db.handle().driver()->handle();
    sqlite3 *h = *static_cast<sqlite3 *const *>(handle.data());
    auto prepare = [h](const QString &text) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare16_v2(h, text.utf16(), int(text.size() * 2), &s, nullptr);
        return s;
    };
    sqlite3_stmt *insert = prepare(sql);
    sqlite3_stmt *begin = prepare(QStringLiteral("BEGIN"));
    sqlite3_stmt *commit = prepare(QStringLiteral("COMMIT"));
    // The journal copied back as seldom as the import has it (RowStatement).
    sqlite3_wal_autocheckpoint(h, 20000);
    const int n = sqlite3_bind_parameter_count(insert);
    for (const QStringList &cells : sheet.rows) {
        for (int i = 0; i < n; ++i) {
            const QString &cell = cells[i];
            sqlite3_bind_text16(insert, i + 1, cell.utf16(), int(cell.size() * 2), SQLITE_STATIC);
        }
        for (sqlite3_stmt *s : {begin, insert, commit}) {
            if (sqlite3_step(s) != SQLITE_DONE)
                std::fprintf(stderr, "bare insert: %s\n", sqlite3_errmsg(h));
            sqlite3_reset(s);
        }
    }
    for (sqlite3_stmt *s : {insert, begin, commit})
        sqlite3_finalize(s);
}

// Reads an .xlsx of up to 100 000 customers (every importable column, headers = the mapping's
// names) and imports it into an empty database, against the same parse and a bare prepared
// insert per row, each in its own transaction. Prints the line and our rows per second.
void importXlsx100k(Database &source, const QString &dir)
{
    const auto mapping = source.rows(QStringLiteral(
        "SELECT S_Field, FieldName FROM T_Import WHERE tablename = 'custom' ORDER BY ImportID"));
    QStringList columns, headers;
    for (const QVariantList &m : mapping) {
        columns << m.value(0).toString();
        headers << m.value(1).toString();
    }
    const QString path = dir + QStringLiteral("/import.xlsx");
    lxw_workbook_options opt = {};
    opt.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &opt);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    for (int i = 0; i < headers.size(); ++i)
        worksheet_write_string(ws, 0, i, headers[i].toUtf8().constData(), nullptr);
    QSqlQuery q(source.handle());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT %1 FROM Custom ORDER BY CustID LIMIT 100000")
               .arg(columns.join(u',')));
    lxw_row_t row = 1;
    while (q.next()) {
        for (int i = 0; i < columns.size(); ++i) {
            QString v = q.value(i).toString();
            if (columns[i] == u"AddDate")
                v = QDateTime::fromString(v, Qt::ISODateWithMs).toString(u"yyyy-MM-dd HH:mm:ss");
            if (!v.isEmpty())
                worksheet_write_string(ws, row, i, v.toUtf8().constData(), nullptr);
        }
        ++row;
    }
    workbook_close(wb);
    const int rows = int(row) - 1;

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
        return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
    };
    const double cpuStart = cpuMs();
    QElapsedTimer t;
    t.start();
    {
        SheetData sheet;
        QString error;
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
        CustomerImport::prefill(*ourDb, CustomerImport::kTarget, sheet.headers, &error);
        const auto mappings = CustomerImport::presentMappings(
            CustomerImport::activeMappings(*ourDb, CustomerImport::kTarget), sheet.headers);
        out = CustomerImport::run(*ourDb, sheet, mappings, QStringLiteral("Admin"), {});
    }
    const double ours = Bench::msSince(t);
    const double oursCpu = cpuMs() - oursCpuStart;
    if (out.succeeded != rows)
        std::fprintf(stderr, "import: %d of %d rows, first failure: %s\n", out.succeeded, rows,
                     qPrintable(out.failures.value(0)));
    Bench::line("import_xlsx_100k", ours, base);
    std::printf("import_rows_per_s\t%.0f\t(%d rows)\n", rows / (ours / 1000.0), rows);
    std::printf("import_read_ms\t%.1f\t(the workbook read into texts, part of ours)\n", readMs);
    std::printf("import_cpu_ms\t%.1f\t%.1f\t%.2f\t(%.0f rows per CPU second)\n", oursCpu, baseCpu,
                oursCpu / baseCpu, rows / (oursCpu / 1000.0));
}

// A trial in the mapping dialog of 100 000 rows that all fail, until the failure list has
// painted, against the same rows through the import alone: what the list adds.
void importFailures100k(TFrm_Data &data)
{
    Database &db = data.db();
    const QString code = db.value(QStringLiteral("SELECT FieldName FROM T_Import WHERE "
                                                 "tablename = 'custom' AND S_Field = 'CustCode'"))
                             .toString();
    const QString name = db.value(QStringLiteral("SELECT FieldName FROM T_Import WHERE "
                                                 "tablename = 'custom' AND S_Field = 'Company'"))
                             .toString();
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
    Seams::install(&quiet);
    const auto mappings = CustomerImport::activeMappings(db, CustomerImport::kTarget);
    CustomerImport::Options trial;
    trial.trial = true;
    int failed = 0;
    const double base = Bench::best(2, [&] {
        failed = CustomerImport::run(db, sheet, mappings, QStringLiteral("Admin"), trial).failed;
    });
    TFrm_Import dialog(data, CustomerImport::kTarget, sheet);
    dialog.show();
    QCoreApplication::processEvents();
    const double ours = Bench::best(2, [&] {
        dialog.trial();
        dialog.grab();
    });
    if (failed != kRows || dialog.failures()->model()->rowCount() != kRows)
        std::fprintf(stderr, "import_failures_100k: %d and %d failures listed of %d\n", failed,
                     dialog.failures()->model()->rowCount(), kRows);
    Bench::line("import_failures_100k", ours, base);
    Seams::install(nullptr);
}

} // namespace

void importLines(BenchContext &ctx)
{
    if (ctx.runs("import_xlsx_100k"))
        importXlsx100k(ctx.data->db(), ctx.dir);
    if (ctx.runs("import_failures_100k"))
        importFailures100k(*ctx.data);
}
