// The screenshot tour: the program on demo data, every screen opened in turn and written as
// a PNG, at the screen sizes an office has. Run it under Xvfb (docs/screens.sh).
#include "app/mainwindow.h"
#include "app/printcommands.h"
#include "app/startup.h"
#include "demo/demodata.h"
#include "model/apphome.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/inifile.h"
#include "model/schema.h"
#include "printing/reportlibrary.h"
#include "printing/reportrunner.h"
#include "widgets/commands.h"
#include "widgets/reportprinter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// g_out is the folder for the PNGs; g_prefix and g_shot build names such as
// "1366x768-03-main.png", with the counter restarting for each screen size.
QString g_out;
QString g_prefix;
int g_shot = 0;

void save(QWidget *w, const QString &name)
{
    // Pending paint and layout events run first, so the grab shows the settled screen.
    QApplication::processEvents();
    const QString file = QDir(g_out).filePath(
        QStringLiteral("%1-%2-%3.png").arg(g_prefix).arg(++g_shot, 2, 10, QChar('0')).arg(name));
    if (!w->grab().save(file))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
}

// Name of the command being run, set before each trigger so a modal window it opens is named after
// it.
QString g_current;

// Photographs every modal window that comes up (a dialog, then perhaps a message box over
// it) under the name of the command that brought it, and closes it.
void watchModals(QObject *owner)
{
    // A polling timer is used because a modal window runs its own event loop inside trigger(), and
    // the timer keeps firing in that loop.
    auto *poll = new QTimer(owner);
    poll->setInterval(300);
    QObject::connect(poll, &QTimer::timeout, [] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        save(w, g_current + QStringLiteral("-") + w->objectName());
        // Closing the modal ends its loop so trigger() returns; a message box over a dialog is
        // taken on one tick and the dialog under it on a later one.
        w->close();
    });
    poll->start();
}

// Commands that would change or delete data, or leave the program.
const QStringList kSkipped = {"DelCust",  "Delbj",       "DelContact", "DelSchedule", "DelBill",
                              "DelGoods", "Delyg",       "Delyh",      "N2",          "Sys_Relogin",
                              "TB_Nav",   "ToolButton5", "N36"};

void tour(TFrm_Main &main, const QSize &size)
{
    g_prefix = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    g_shot = 0;
    // showNormal comes before resize, so a maximised window also takes the given size.
    main.showNormal();
    main.resize(size);
    main.move(0, 0);
    QApplication::processEvents();
    // The customers window is opened first so it appears in the main shot and the workspace tabs
    // can be found.
    main.ShowChildWindow(QStringLiteral("customers"));
    save(&main, QStringLiteral("main"));
    // The detail pages of the workspace, one by one.
    if (auto *pages = main.findChild<QTabWidget *>(QStringLiteral("Page_Contact"))) {
        for (int i = 0; i < pages->count(); ++i) {
            pages->setCurrentIndex(i);
            save(&main, QStringLiteral("workspace-page%1").arg(i));
        }
        pages->setCurrentIndex(0);
    }
    for (const QString &name : main.commands().names()) {
        QAction *a = main.commands().action(name);
        // Skipped are the listed commands, disabled or hidden actions, and actions that only carry
        // a submenu.
        if (kSkipped.contains(name) || !a->isEnabled() || !a->isVisible() || a->menu())
            continue;
        auto *mdi = main.findChild<QMdiArea *>();
        // Counting subwindows before and after the trigger tells whether the command opened a new
        // MDI window; only then is the main window shot and the new window closed, while dialogs
        // are left to the modal watcher.
        const int before = mdi->subWindowList().size();
        g_current = name;
        a->trigger();
        QApplication::processEvents();
        if (mdi->subWindowList().size() > before) {
            save(&main, name);
            mdi->activeSubWindow()->close();
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Startup::installQtTranslations();
    // The first argument names the output folder, "screens" by default.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    QDir().mkpath(g_out);
    // A temporary home holds the run's config and reports and is removed when the program ends.
    QTemporaryDir home;
    AppHome::set(home.path());
    IniFile ini(AppHome::configFile());
    auto db = Startup::openDatabase(ini);
    // The tour exits with 1 when the database cannot be opened or its schema cannot be set up.
    if (!db || !Startup::ensureSchema(*db))
        return 1;
    QString error;
    DemoData::Options demo;
    demo.customers = 60;
    if (!DemoData::fill(*db, demo, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    TFrm_Data data(std::move(db), ini);
    TFrm_Main main(data);
    Startup::installCommands(main);
    ReportLibrary reports(AppHome::reportsDir());
    // Report files not yet present are installed before all are loaded; the error text is not
    // checked here.
    reports.installMissing(&error);
    reports.loadAll();
    ReportRunner runner(data, reports);
    // The printer uses this runner during the tour and is given nullptr again before the runner
    // goes out of scope.
    ReportPrinter::install(&runner);
    installPrintCommands(main, reports, runner);
    data.op().login(data.db(), QStringLiteral("Admin"), 0);
    main.show();
    main.prepareOnShow();
    // The watcher is owned by the main window and starts only once that window is shown.
    watchModals(&main);
    for (const QSize &size : {QSize(1366, 768), QSize(1920, 1080)})
        tour(main, size);
    ReportPrinter::install(nullptr);
    std::printf("screens written to %s\n", qPrintable(QDir(g_out).absolutePath()));
    return 0;
}
