// Everyday actions over a slow network: how many statements and round trips each makes, and
// how long it takes with no delay and with --rtt MS added to every round trip (a hook in
// Database, so no root and no netem are needed). One line per action:
//   name <TAB> statements <TAB> round_trips <TAB> ms_at_0 <TAB> ms_at_rtt <TAB> rtt
#include "app/commandtable.h"
#include "benchkit.h"
#include "billeditor/billeditor.h"
#include "billeditor/billstore.h"
#include "customers/customerlist.h"
#include "customers/workspace.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/detaillink.h"
#include "model/recordset.h"
#include "quotations/quotationeditor.h"
#include "statistics/statisticsscreens.h"
#include "statistics/statisticswindow.h"
#include "support/billrows.h"
#include "widgets/commands.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTabWidget>
#include <QUuid>

#include <cstdio>
#include <memory>

#include <unistd.h>

namespace {

// Measures everyday actions against the live database, each through rttLine. rttLine runs an
// action three times: once to warm up, once counted and timed with no delay, and once timed with a
// round-trip hook that sleeps rtt milliseconds on each trip. rttLines builds one customer
// workspace, checks that the first two detailed customers can be reached, and then measures only
// the actions that ctx.runs names. The actions share the workspace and the customer list's current
// row, so the later steps rely on moveTo(second) having made the second customer current. The
// quiet seams stay installed from the start of the measurements until every return.
struct Cost
{
    qint64 statements = 0;
    qint64 trips = 0;
    double ms = 0;
};

// One run of `action` after `setup` (neither timed nor counted), counted and timed.
Cost once(Database &db, const std::function<void()> &setup, const std::function<void()> &action)
{
    // Setup runs before the counters are read, so its statements, trips and time never reach the
    // line it prints.
    if (setup)
        setup();
    const qint64 s = db.statements();
    const qint64 t = db.roundTrips();
    QElapsedTimer timer;
    timer.start();
    action();
    // The counts are differences of the database's running totals. For example, totals of 100
    // statements and 80 trips before, and 103 and 82 after, give {3, 2, ms}.
    return {db.statements() - s, db.roundTrips() - t, Bench::msSince(timer)};
}

void rttLine(Database &db, int rtt, const char *name, const std::function<void()> &setup,
             const std::function<void()> &action)
{
    // The first run's result is thrown away.
    once(db, setup, action); // caches and fonts warm
    const Cost fast = once(db, setup, action);
    // The hook is installed only around the slow run. Statements and trips are printed from the
    // fast run, so only the time differs between the two columns.
    db.setRoundTripHook([rtt] { ::usleep(useconds_t(rtt) * 1000); });
    const Cost slow = once(db, setup, action);
    // The hook is cleared at once so that the next action's warm-up and fast runs start with no
    // delay.
    db.setRoundTripHook({});
    std::printf("%s\t%lld\t%lld\t%.1f\t%.1f\t%d\n", name, qlonglong(fast.statements),
                qlonglong(fast.trips), fast.ms, slow.ms, rtt);
    std::fflush(stdout);
}

void pump()
{
    // Handles pending events inside the timed action, so work queued by show() or by a reset is
    // counted in the run that caused it.
    QApplication::processEvents();
}

} // namespace

void rttLines(BenchContext &ctx)
{
    // A negative rtt means no rtt lines are wanted. Moving between customers needs at least two
    // detailed customer codes.
    if (ctx.rtt < 0 || ctx.detailed.size() < 2)
        return;
    TFrm_Data &data = *ctx.data;
    Database &db = data.db();
    const int rtt = ctx.rtt;
    Bench::QuietSeams quiet;
    // Both return paths after this point uninstall the seams, at the early return below and at the
    // end.
    Seams::install(&quiet);
    Commands commands;
    registerCommands(commands);
    commands.applyRights(data.op());
    // A workspace is built up front, so the later steps have one even when rtt_open_workspace is
    // not run.
    auto workspace = std::make_unique<TFrm_Custom>(data, commands);
    RecordSet &list = *data.Qry_Cust;
    const QString first = ctx.detailed[0];
    const QString second = ctx.detailed[1];
    // When the code is not in the list, the current row is left where it was and false is
    // returned.
    auto moveTo = [&](const QString &code) {
        const int row = list.locate(QStringLiteral("CustCode"), code);
        if (row >= 0)
            list.setCurrentRow(row);
        return row >= 0;
    };

    if (ctx.runs("rtt_open_workspace"))
        rttLine(
            db, rtt, "rtt_open_workspace",
            [&] {
                // Setup destroys the previous workspace, so each action times a fresh
                // construction, open and show.
                workspace.reset();
                pump();
            },
            [&] {
                workspace = std::make_unique<TFrm_Custom>(data, commands);
                workspace->open();
                workspace->show();
                pump();
            });
    // After rtt_open_workspace the workspace is already shown. Otherwise the one built above has
    // not been opened yet.
    if (!workspace->isVisible()) {
        workspace->open();
        workspace->show();
        pump();
    }
    // Both customers are checked before any measurement, and the check leaves the second one
    // current.
    if (!moveTo(first) || !moveTo(second)) {
        std::fprintf(stderr, "rtt: %s or %s is not in the operator's list\n", qPrintable(first),
                     qPrintable(second));
        Seams::install(nullptr);
        return;
    }

    if (ctx.runs("rtt_move_customer"))
        rttLine(
            db, rtt, "rtt_move_customer", [&] { moveTo(first); }, [&] { moveTo(second); });

    if (ctx.runs("rtt_quick_search")) {
        auto *field = workspace->findChild<QComboBox *>(QStringLiteral("Combo_Type"));
        auto *key = workspace->findChild<QLineEdit *>(QStringLiteral("Edit_Key"));
        // Picks the search field whose caption maps to the Company column. If several match, the
        // last one wins. A missing combo or line edit is skipped.
        for (int i = 0; field && i < field->count(); ++i)
            if (CustomerList::columnForCaption(db, field->itemText(i)) == QLatin1String("Company"))
                field->setCurrentIndex(i);
        if (key)
            key->setText(QStringLiteral("有限公司"));
        // There is no setup, so every run repeats the same search with the same key.
        rttLine(db, rtt, "rtt_quick_search", {}, [&] { workspace->quickSearch(); });
        // Reloads every customer the operator may see, so the steps below can still locate the
        // second customer after the search.
        workspace->loadCustomers(
            CustomerList::all().scopedTo(db, data.op(), CustomerList::kSeeAllRight));
    }
    // The bill and quotation editors below work on the current customer.
    moveTo(second);
    auto *pages = workspace->findChild<QTabWidget *>(QStringLiteral("Page_Contact"));

    // A new bill of 20 lines for the second customer, as the editor saves it and then shows
    // it in the customer's bill list.
    int saved = 0;
    QString lastBill;
    if (ctx.runs("rtt_save_bill_20")) {
        if (pages)
            pages->setCurrentIndex(3);
        RecordSet lines(db);
        rttLine(
            db, rtt, "rtt_save_bill_20",
            [&] {
                // Each setup makes a new bill code, padded to four digits. The three runs use
                // RTT0001, RTT0002 and RTT0003, so their inserts do not clash.
                lastBill = QStringLiteral("RTT%1").arg(++saved, 4, 10, QChar(u'0'));
                // Preparing the 20 lines happens in setup, so only saving them is counted.
                BillRows::prepareLines(lines, 20);
            },
            [&] {
                QString why;
                const auto r =
                    BillStore::insert(db, BillRows::header(lastBill, second), lines, &why,
                                      QUuid::createUuid().toString(QUuid::WithoutBraces));
                // A refused save is reported, but its line is still printed with whatever the
                // attempt cost.
                if (r != BillStore::Result::Saved)
                    std::fprintf(stderr, "rtt_save_bill_20: %s\n", qPrintable(why));
                // Re-reading the bill list and locating the new bill are part of the timed action,
                // as in the editor.
                data.billLink()->refresh();
                const int row = data.Qry_BILL->locate(QStringLiteral("BillCode"), lastBill);
                if (row >= 0)
                    data.Qry_BILL->setCurrentRow(row);
            });
    }

    if (ctx.runs("rtt_open_bill")) {
        if (pages)
            pages->setCurrentIndex(3);
        std::unique_ptr<TFrm_AddBill> editor;
        // Setup drops the previous editor, so each run times a fresh construction and show.
        rttLine(
            db, rtt, "rtt_open_bill", [&] { editor.reset(); },
            [&] {
                editor = std::make_unique<TFrm_AddBill>(data, TFrm_AddBill::Mode::Edit);
                editor->show();
                pump();
            });
        // The editor is destroyed before the next step so its widgets do not stay open.
        editor.reset();
    }

    if (ctx.runs("rtt_open_quotation")) {
        if (pages)
            pages->setCurrentIndex(2);
        std::unique_ptr<TFrm_Addbj> editor;
        rttLine(
            db, rtt, "rtt_open_quotation", [&] { editor.reset(); },
            [&] {
                editor = std::make_unique<TFrm_Addbj>(data, TFrm_Addbj::Mode::Edit);
                editor->show();
                pump();
            });
        editor.reset();
    }

    if (ctx.runs("rtt_open_statistics")) {
        std::unique_ptr<StatisticsWindow> window;
        rttLine(
            db, rtt, "rtt_open_statistics", [&] { window.reset(); },
            [&] {
                window =
                    std::make_unique<StatisticsWindow>(data, StatisticsScreens::transactions());
                window->show();
                pump();
            });
    }
    // The workspace is destroyed before the seams are uninstalled.
    workspace.reset();
    Seams::install(nullptr);
}
