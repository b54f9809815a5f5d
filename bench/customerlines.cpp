// The customer register's lines: the list machinery and the customer screens' operations
// against bare loops doing the same work (move_customer: the mean of one move, in ms).
#include "benchkit.h"
#include "customers/customerlist.h"
#include "customers/emailexport.h"
#include "model/apphome.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/recordset.h"
#include "widgets/datagrid.h"
#include "widgets/gridexport.h"
#include "widgets/gridsettings.h"
#include "widgets/seams.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <xlsxwriter.h>

#include <cstdio>

using Bench::best;
using Bench::line;
using Bench::msSince;

namespace {

// Recipients, activities, a quotation and a bill for every `step`-th customer, so that moving
// between those customers reads real detail rows. Returns their codes.
QStringList addDetails(Database &db, int customers, int step)
{
    Transaction tx(db);
    QStringList codes;
    const QDateTime day(QDate(2024, 3, 5), QTime(0, 0));
    for (int i = 1; i <= customers; i += step) {
        const QString code = QStringLiteral("KH%1").arg(i, 6, 10, QChar(u'0'));
        const QString bill = code + QStringLiteral("2024030501");
        const bool ok =
            db.exec(QStringLiteral("INSERT INTO Contact (CustCode, ContactName, Tel, Email, "
                                   "F_User) VALUES (?, ?, ?, ?, 'Admin'), (?, ?, ?, ?, 'Admin')"),
                    {code, QStringLiteral("王伟"), QStringLiteral("021-62345678"),
                     QStringLiteral("ww@example.com"), code, QStringLiteral("李娜"),
                     QStringLiteral("0755-83456789"), QStringLiteral("ln@example.com")}) &&
            db.exec(QStringLiteral("INSERT INTO T_Schedule (CustCode, Subject, StartDate, "
                                   "AwokeDate, F_User) VALUES (?, ?, ?, ?, 'Admin'), "
                                   "(?, ?, ?, ?, 'Admin')"),
                    {code, QStringLiteral("询问运价"), day, day, code, QStringLiteral("回访客户"),
                     day, day.addDays(7)}) &&
            db.exec(QStringLiteral("INSERT INTO T_bj (CustCode, billcode, bjdate, Memo, F_User) "
                                   "VALUES (?, ?, ?, ?, 'Admin')"),
                    {code, bill, day, QStringLiteral("运费每公斤18元")}) &&
            db.exec(QStringLiteral("INSERT INTO T_sale (BillCode, SaleDate, CustCode, hj, "
                                   "F_User) VALUES (?, ?, ?, ?, 'Admin')"),
                    {bill, day, code, 1250.5});
        if (!ok) {
            std::fprintf(stderr, "details: %s\n", qPrintable(db.lastError()));
            return {};
        }
        codes << code;
    }
    return tx.commit() ? codes : QStringList();
}

void readPage(RecordSet &set)
{
    for (int r = 0; r < std::min(100, set.rowCount()); ++r)
        for (int f = 0; f < set.fieldCount(); ++f)
            set.value(r, f);
}

QVector<qint64> bareKeys(Database &db, const QString &order, const CustomerFilter &filter = {})
{
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    QString sql = QStringLiteral("SELECT CustID FROM Custom");
    if (!filter.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter.where;
    q.prepare(sql + QStringLiteral(" ORDER BY ") + order);
    for (const QVariant &v : filter.params)
        q.addBindValue(v);
    q.exec();
    QVector<qint64> keys;
    while (q.next())
        keys << q.value(0).toLongLong();
    return keys;
}

// The four detail statements of one customer, prepared once, every value read.
struct BareDetails
{
    explicit BareDetails(Database &db)
    {
        const char *tables[][2] = {{"Contact", "ContactId"},
                                   {"T_Schedule", "ScheduleID"},
                                   {"T_bj", "ID"},
                                   {"T_sale", "BillCode"}};
        for (auto &[table, key] : tables) {
            QSqlQuery q(db.handle());
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT * FROM %1 WHERE CustCode = ? ORDER BY %2")
                          .arg(QLatin1String(table), QLatin1String(key)));
            queries << q;
        }
    }
    int read(const QString &code)
    {
        int cells = 0;
        for (QSqlQuery &q : queries) {
            q.bindValue(0, code);
            q.exec();
            while (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    cells += q.value(i).isValid();
        }
        return cells;
    }
    QList<QSqlQuery> queries;
};

// The e-mail addresses of the whole list in its order, one per line, written bare.
bool bareEmails(Database &db, const QString &path)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT email FROM Custom ORDER BY CustCode, CustID"));
    while (q.next()) {
        const QString e = q.value(0).toString().trimmed();
        if (!e.isEmpty())
            f.write(e.toUtf8() + "\r\n");
    }
    return f.commit();
}

// The same cells as the grid export, read with one plain statement and written bare.
bool bareXlsx(Database &db, const RecordSet &set, const QList<int> &cols, const QString &path)
{
    QStringList names;
    for (int c : cols)
        names << set.fieldName(c);
    QSqlQuery q(db.handle());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT %1 FROM Custom ORDER BY CustID").arg(names.join(u',')));
    return Bench::bareXlsx(q, set, cols, path);
}

// Lays out and paints a new grid over a freshly opened set (its keys read before the clock
// starts, so the time is the first page's rows and the paint).
double firstPaint(Database &db, const QString &where, const QVariantList &params)
{
    RecordSet set(db);
    set.openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"), where, params);
    QElapsedTimer t;
    t.start();
    DataGrid grid;
    BuildGridColumns(&grid, &set, QStringLiteral("Custom"));
    grid.resize(1200, 800);
    grid.grab();
    return msSince(t);
}

// The customer workspace's operations over the same list.
void customerScreens(TFrm_Data &data, const QString &dir, const QStringList &detailed,
                     const std::function<bool(const char *)> &runs, bool billsToo)
{
    Database &db = data.db();
    const CurrentOperator &op = data.op();
    const QString order = QStringLiteral("CustCode, CustID");
    RecordSet &list = *data.Qry_Cust;
    auto keyLine = [&](const char *name, const CustomerFilter &f) {
        if (!runs(name))
            return;
        const double base = best(2, [&] { bareKeys(db, order, f); });
        const double ours = best(2, [&] {
            if (!CustomerList::load(data, f))
                std::fprintf(stderr, "%s: %s\n", name, qPrintable(list.lastError()));
            readPage(list);
        });
        line(name, ours, base);
    };
    keyLine("open_workspace", CustomerList::all().scopedTo(db, op, CustomerList::kSeeAllRight));
    // A top node of the category tree: a region and the cities under it.
    keyLine("tree_root", CustomerList::inCategory(db, QStringLiteral("01"))
                             .scopedTo(db, op, CustomerList::kSeeAllRight));
    keyLine("quick_search",
            CustomerList::quickSearch(db, QStringLiteral("Company"), QStringLiteral("有限公司"))
                .scopedTo(db, op, CustomerList::kSeeAllRight));

    // The whole list, as an operator who sees every customer; codes follow the row order.
    if (!CustomerList::load(data, CustomerList::all())) {
        std::fprintf(stderr, "list: %s\n", qPrintable(list.lastError()));
        return;
    }
    if (runs("move_customer")) {
        constexpr int kMoves = 200;
        QList<int> rows;
        for (int k = 0; k < kMoves; ++k) {
            const QString code = detailed[(k * 37 + 1) % detailed.size()];
            // Codes past KH999999 grow a digit and sort among the others: ask for the place.
            rows << db.value(QStringLiteral("SELECT COUNT(*) FROM Custom WHERE CustCode < ?"),
                             {code})
                        .toInt();
            if (list.value(rows.last(), QStringLiteral("CustCode")).toString() != code) {
                std::fprintf(stderr, "move_customer: %s is not where expected\n", qPrintable(code));
                return;
            }
        }
        list.setCurrentRow(0);
        QElapsedTimer timer;
        timer.start();
        int details = 0;
        for (int row : rows) {
            list.setCurrentRow(row);
            details += data.Qry_Contact->rowCount() + data.Qry_Schedule->rowCount() +
                       data.Qry_Daily->rowCount() + data.Qry_BILL->rowCount();
        }
        const double ours = msSince(timer) / kMoves;
        if (!billsToo && details != 6 * kMoves) // the generated bills add their own
            std::fprintf(stderr, "move_customer: %d detail rows, expected %d\n", details,
                         6 * kMoves);
        BareDetails bare(db);
        timer.restart();
        for (int row : rows)
            bare.read(list.value(row, QStringLiteral("CustCode")).toString());
        line("move_customer", ours, msSince(timer) / kMoves);
    }
    if (runs("email_export")) {
        Bench::QuietSeams quiet;
        Seams::install(&quiet);
        AppHome::set(dir);
        TFrm_Email dialog(data);
        const QString barePath = QDir(dir).filePath(QStringLiteral("bare-emails.txt"));
        const double base = best(2, [&] { bareEmails(db, barePath); });
        int written = 0;
        const double ours = best(2, [&] { written = dialog.start(); });
        QFile a(dialog.targetPath()), b(barePath);
        if (written != list.rowCount() || !a.open(QIODevice::ReadOnly) ||
            !b.open(QIODevice::ReadOnly) || a.readAll() != b.readAll())
            std::fprintf(stderr, "email_export: %d written, files differ\n", written);
        line("email_export", ours, base);
        Seams::install(nullptr);
    }
}

} // namespace

QStringList addCustomerDetails(Database &db, int customers)
{
    return addDetails(db, customers, std::max(1, customers / 300));
}

void customerLines(BenchContext &ctx)
{
    Database *db = &ctx.data->db();
    auto runs = ctx.runs;

    RecordSet set(*db);
    if (runs("open_list")) {
        const double base = best(2, [&] { bareKeys(*db, QStringLiteral("CustID")); });
        const double ours = best(2, [&] {
            set.openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"));
            readPage(set);
        });
        line("open_list", ours, base);
    }
    if (!set.isOpen())
        set.openKeyed(QStringLiteral("Custom"), QStringLiteral("CustID"));

    if (runs("sort_two_columns")) {
        // Text sorts in Chinese order; the bare statement asks for the same order, and the
        // note says what that order costs over plain code points.
        const QString order = QStringLiteral("%1, %2, CustID")
                                  .arg(db->sortedText(QStringLiteral("Company")),
                                       db->sortedText(QStringLiteral("CustCode")));
        const double base = best(2, [&] { bareKeys(*db, order); });
        const double bytes =
            best(2, [&] { bareKeys(*db, QStringLiteral("Company, CustCode, CustID")); });
        double ours = 1e18;
        for (int i = 0; i < 2; ++i) {
            set.sort({}); // back to key order, untimed
            QElapsedTimer timer;
            timer.start();
            set.sort({SortKey{QStringLiteral("Company")}, SortKey{QStringLiteral("CustCode")}});
            ours = std::min(ours, msSince(timer));
        }
        line("sort_two_columns", ours, base);
        Bench::note("sort_code_point_order_ms", QString::number(bytes, 'f', 2));
        set.sort({});
    }

    if (runs("export_xlsx")) {
        DataGrid grid;
        BuildGridColumns(&grid, &set, QStringLiteral("Custom"));
        const QList<int> cols = grid.shownColumns();
        const QString basePath = QDir(ctx.dir).filePath(QStringLiteral("bare.xlsx"));
        const QString ourPath = QDir(ctx.dir).filePath(QStringLiteral("ours.xlsx"));
        const double base = best(1, [&] { bareXlsx(*db, set, cols, basePath); });
        QString err;
        const double ours = best(1, [&] { GridExport::writeXlsx(ourPath, &set, cols, &err); });
        if (!err.isEmpty())
            std::fprintf(stderr, "export: %s\n", qPrintable(err));
        line("export_xlsx", ours, base);
    }

    if (runs("first_paint")) {
        const QString small = QStringLiteral("CustID <= ?");
        firstPaint(*db, small, {1000}); // fonts and styles load once
        // One paint is short: the best of several, taking turns, keeps a busy machine's
        // hiccups out of both.
        double base = 1e18;
        double ours = 1e18;
        for (int i = 0; i < 5; ++i) {
            base = std::min(base, firstPaint(*db, small, {1000}));
            ours = std::min(ours, firstPaint(*db, {}, {}));
        }
        line("first_paint", ours, base);
    }

    customerScreens(*ctx.data, ctx.dir, ctx.detailed, ctx.runs, ctx.bills > 0);
}
