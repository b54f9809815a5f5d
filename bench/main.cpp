// k7-bench: times the program's operations over a generated office against bare loops doing
// the same work, in the same process. One line per operation:
//   name <TAB> ours_ms <TAB> baseline_ms <TAB> ratio
// and the peak memory of each group of lines. --pg runs against the PostgreSQL server named
// by K7_PG_HOST/PORT/USER/PASSWORD (as `./k7 bench` starts it) in a database of its own.
// K7_BENCH_LINE_PEAK=1 also prints each line's own peak memory to stderr. --rtt MS adds the
// rtt lines (bench/rttlines.cpp): statements, round trips and time of everyday actions with
// MS added to each round trip.
#include "benchkit.h"
#include "customers/customerlist.h"
#include "demo/demodata.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/inifile.h"
#include "model/schema.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

QStringList addCustomerDetails(Database &db, int customers);
int importChild(const QStringList &args);

namespace {

// Every group; a new one is one more row here.
const BenchGroup kGroups[] = {
    {"customers", customerLines}, {"bills", billLines}, {"report", reportLines},
    {"import", importLines},      {"rtt", rttLines},
};

DbParams serverParams(const QString &database)
{
    DbParams p;
    p.driver = DbParams::Driver::PostgreSQL;
    p.host = qEnvironmentVariable("K7_PG_HOST");
    p.port = qEnvironmentVariableIntValue("K7_PG_PORT");
    p.user = qEnvironmentVariable("K7_PG_USER");
    p.password = qEnvironmentVariable("K7_PG_PASSWORD");
    p.database = database;
    return p;
}

// A fresh database of the kind asked for; PostgreSQL's is dropped again at exit.
struct BenchDatabase
{
    std::unique_ptr<Database> db;
    QString pgName;
    QString error;

    BenchDatabase(bool pg, const QString &dir)
    {
        if (!pg) {
            DbParams params;
            params.database = dir + QStringLiteral("/bench.sqlite");
            db = Database::open(params, &error);
            return;
        }
        if (qEnvironmentVariable("K7_PG_HOST").isEmpty()) {
            error = QStringLiteral("--pg needs K7_PG_HOST/PORT/USER/PASSWORD (./k7 bench)");
            return;
        }
        auto admin = Database::open(serverParams(QStringLiteral("postgres")), &error);
        pgName = QStringLiteral("k7bench_") +
                 QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
        if (!admin || !admin->exec(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE "
                                                  "template0")
                                       .arg(pgName))) {
            error = admin ? admin->lastError() : error;
            pgName.clear();
            return;
        }
        db = Database::open(serverParams(pgName), &error);
    }
    ~BenchDatabase()
    {
        if (pgName.isEmpty())
            return;
        QString error;
        if (auto admin = Database::open(serverParams(QStringLiteral("postgres")), &error))
            admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName));
    }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A part of the import_xlsx_1m line, in a process of its own (bench/importlines.cpp).
    if (const qsizetype at = app.arguments().indexOf(QStringLiteral("--import-child")); at > 0)
        return importChild(app.arguments().mid(at + 1));
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption customers(QStringLiteral("customers"),
                                 QStringLiteral("Customers to create."), QStringLiteral("N"),
                                 QStringLiteral("500000"));
    QCommandLineOption bills(QStringLiteral("bills"),
                             QStringLiteral("Bills to create, spread over the customers."),
                             QStringLiteral("N"), QStringLiteral("0"));
    QCommandLineOption pg(QStringLiteral("pg"), QStringLiteral("Run against PostgreSQL."));
    QCommandLineOption only(QStringLiteral("only"),
                            QStringLiteral("Run one operation (NAME* : those beginning so)."),
                            QStringLiteral("NAME"));
    QCommandLineOption rtt(QStringLiteral("rtt"),
                           QStringLiteral("Runs the everyday actions with MS added to every round "
                                          "trip (the rtt lines)."),
                           QStringLiteral("MS"));
    parser.addOptions({customers, bills, pg, only, rtt});
    parser.process(app);

    BenchContext ctx;
    ctx.customers = parser.value(customers).toInt();
    ctx.bills = parser.value(bills).toInt();
    ctx.pg = parser.isSet(pg);
    ctx.rtt = parser.isSet(rtt) ? parser.value(rtt).toInt() : -1;
    const QString want = parser.value(only);
    // "--only rtt_*" runs every line whose name begins with "rtt_".
    ctx.runs = [want](const char *name) {
        const QLatin1String n(name);
        return want.isEmpty() || want == n ||
               (want.endsWith(u'*') && QString(n).startsWith(want.chopped(1)));
    };
    if (ctx.customers <= 0 || ctx.bills < 0) {
        std::fprintf(stderr, "--customers needs a positive number, --bills zero or more\n");
        return 2;
    }

    QTemporaryDir dir;
    ctx.dir = dir.path();
    BenchDatabase bench(ctx.pg, dir.path());
    QString error;
    if (!bench.db || !Schema::provision(*bench.db, &error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(bench.error + error));
        return 1;
    }
    Database &db = *bench.db;
    QElapsedTimer t;
    t.start();
    DemoData::Options demo;
    demo.customers = ctx.customers;
    demo.details = false;
    if (!DemoData::fill(db, demo, &error)) {
        std::fprintf(stderr, "could not create the customers: %s\n", qPrintable(error));
        return 1;
    }
    // A second operator owns every fourth customer, so scoping to one operator filters.
    db.exec(QStringLiteral("UPDATE Custom SET F_User = ? WHERE CustID % 4 = 0"),
            {QStringLiteral("销售二")});
    ctx.detailed = addCustomerDetails(db, ctx.customers);
    if (ctx.detailed.isEmpty())
        return 1;
    std::fprintf(stderr, "created %d customers (%lld with details) in %.0f ms\n", ctx.customers,
                 qlonglong(ctx.detailed.size()), Bench::msSince(t));
    t.restart();
    if (ctx.bills > 0) {
        if (!addBills(db, ctx.customers, ctx.bills, &error)) {
            std::fprintf(stderr, "could not create the bills: %s\n", qPrintable(error));
            return 1;
        }
        std::fprintf(stderr, "created %d bills in %.0f ms\n", ctx.bills, Bench::msSince(t));
    }
    db.exec(ctx.pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));

    TFrm_Data data(std::move(bench.db), IniFile());
    data.op().login(data.db(), QStringLiteral("Admin"), 1);
    data.op().setRight(CustomerList::kSeeAllRight, false);
    ctx.data = &data;
    std::printf("# %s, %d customers, %d bills\n", ctx.pg ? "PostgreSQL" : "SQLite", ctx.customers,
                ctx.bills);
    for (const BenchGroup &g : kGroups) {
        Bench::resetPeak();
        g.run(ctx);
        std::printf("peak_rss_mb\t%s\t%.1f\n", g.name, Bench::groupPeakKb() / 1024.0);
        std::fflush(stdout);
    }
    // The data module's connection is gone before a PostgreSQL database is dropped.
    ctx.data = nullptr;
    return 0;
}
