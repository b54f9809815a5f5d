/*
 * Starts the program. runK7 picks a console or GUI application from the arguments, installs
 * translations and reads the options. With --provision it readies the database and exits.
 * Otherwise it opens the database, ensures the schema and optionally fills demo data. It then
 * builds the data module and main window, installs the commands, the report printer and the
 * mailer, and shows the login before the main window. The Startup helpers carry the connection,
 * schema and demo steps. runConnWizard is a separate entry point that runs only the connection
 * dialog over the same Config.ini. The order matters: print commands need the loaded reports and
 * the runner.
 */
#include "startup.h"

#include "activities/remindersetting.h"
#include "activitycommands.h"
#include "appicon.h"
#include "billeditor/billentry.h"
#include "connectionnotices.h"
#include "connwizard.h"
#include "contacts/contactentry.h"
#include "customercommands.h"
#include "customers/customercode.h"
#include "demo/demodata.h"
#include "dictionarycommands.h"
#include "entrycommands.h"
#include "importcommands.h"
#include "logindialog.h"
#include "mail/reportmailer.h"
#include "maintenancecommands.h"
#include "mainwindow.h"
#include "model/apphome.h"
#include "model/connectionconfig.h"
#include "model/datamodule.h"
#include "model/inifile.h"
#include "model/schema.h"
#include "model/schemaupgrade.h"
#include "model/serverrights.h"
#include "operatorcommands.h"
#include "printcommands.h"
#include "printing/reportlibrary.h"
#include "printing/reportrunner.h"
#include "quotations/quotationentry.h"
#include "statisticscommands.h"
#include "termtranslator.h"
#include "widgets/exceptionguard.h"
#include "widgets/seams.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>

namespace {

// Each call writes one line to stderr, converted by qPrintable to the local 8-bit encoding.
void print(const QString &text)
{
    std::fputs(qPrintable(text + u'\n'), stderr);
}

void offerConnWizard(const QString &reason)
{
    // The tool is started only on Yes; any other answer returns with nothing further shown.
    const int answer = Seams::current().message(
        nullptr, QStringLiteral("失败"),
        reason + u'\n' + QStringLiteral("连接数据库失败,是否要重新配置数据库?"),
        Seams::Icon::Information, Seams::Yes | Seams::No);
    if (answer != Seams::Yes)
        return;
    const QString tool =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("ConnWizard"));
    QStringList args;
    // --home is passed only when the home differs from the executable's folder, so the tool reads
    // and writes the same Config.ini as this run.
    if (AppHome::dir() != QCoreApplication::applicationDirPath())
        args << QStringLiteral("--home") << AppHome::dir();
    // A start failure names the tool's full path in the platform's separators.
    if (!Seams::current().startProgram(tool, args))
        Prompt::error(nullptr, QStringLiteral("错误"),
                      QStringLiteral("无法启动连接设置工具：") + QDir::toNativeSeparators(tool));
}

// The embedded database is made on first start; a server database only when asked.

// Help and provisioning need no screen, so they run without a display.
bool headless(int argc, char **argv)
{
    // Scanning starts at 1 to skip the program name, and any listed flag anywhere in the line
    // selects the console application. For example "k7 --provision" returns true, while "k7 --demo
    // 50" returns false.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--help" || a == "-h" || a == "--help-all" || a == "--provision" || a == "-v" ||
            a == "--version")
            return true;
    }
    return false;
}

} // namespace

namespace Startup {

bool fillDemo(Database &db, IniFile &ini, int customers, QString *error)
{
    // A count of zero or less leaves the Options default in place.
    DemoData::Options demo;
    if (customers > 0)
        demo.customers = customers;
    if (!DemoData::fill(db, demo, error))
        return false;
    // With 自动 ticked the next new customer follows the demo's codes instead of starting empty.
    const QString last = db.value(QStringLiteral("SELECT max(CustCode) FROM Custom")).toString();
    const QString next = nextFreeCustomerCode(db, last);
    if (!next.isEmpty())
        ini.setValue(QStringLiteral("Other"), QStringLiteral("custCode"), next);
    // The demo office shows its reminders at login.
    ReminderSetting::setPopUpWanted(ini, true);
    return true;
}

bool installQtTranslations()
{
    // The default locale is set before the load, so it stays Chinese even when the qtbase file is
    // missing.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Parented to the application so it lives as long as the application does; deleted at once
    // when the load fails, and then no translator is installed at all.
    auto *qt = new QTranslator(QCoreApplication::instance());
    if (!qt->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                  QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete qt;
        return false;
    }
    QCoreApplication::installTranslator(qt);
    // Installed after qtbase; Qt asks the most recently installed translator first, so its few
    // terms win.
    QCoreApplication::installTranslator(new TermTranslator(QCoreApplication::instance()));
    return true;
}

// Printing is not installed here; runK7 does it once the reports are loaded and the runner exists.
void installCommands(TFrm_Main &main)
{
    installCustomerCommands(main);
    installEntryCommands(main, contactCommands(), true);
    installMaintenanceCommands(main);
    installEntryCommands(main, quotationCommands());
    installEntryCommands(main, billCommands());
    installStatisticsCommands(main);
    installImportCommands(main);
    installOperatorCommands(main);
    installDictionaryCommands(main);
    installActivityCommands(main);
}

std::unique_ptr<Database> openDatabase(IniFile &ini)
{
    // A failed write of the default Config.ini is only printed; the connection is still tried with
    // what the file holds.
    if (!ini.existed() && !ConnectionConfig::writeDefaults(ini))
        print(QStringLiteral("无法写入 ") + ini.path());
    QString error;
    auto db = ConnectionConfig::connect(ini, &error);
    // On failure the reason is printed and the wizard offered, and null is returned; the wizard
    // runs as a separate program, so this run still ends.
    if (!db) {
        const QString reason = ConnectionConfig::failureReason(ConnectionConfig::read(ini), error);
        print(QStringLiteral("连接数据库失败：") + reason);
        offerConnWizard(reason);
    }
    return db;
}

bool ensureSchema(Database &db)
{
    // The embedded database is made on first start; a server database only when asked.
    if (!Schema::isProvisioned(db) && db.isPostgres() &&
        !Prompt::ask(nullptr, QStringLiteral("提示"),
                     QStringLiteral("数据库中还没有本系统的数据表，是否现在建立？")))
        return false;
    // An older database is upgraded in place, a newer one refused.
    QString message;
    const SchemaUpgrade::Outcome outcome = SchemaUpgrade::bringUpToDate(db, &message);
    switch (outcome) {
    case SchemaUpgrade::Outcome::UpToDate:
    case SchemaUpgrade::Outcome::Created:
        break;
    case SchemaUpgrade::Outcome::Upgraded:
        print(message);
        Prompt::info(nullptr, QStringLiteral("提示"), message);
        break;
    case SchemaUpgrade::Outcome::TooNew:
    case SchemaUpgrade::Outcome::Failed:
        Prompt::error(nullptr, QStringLiteral("失败"), message);
        return false;
    }
    // Set up once by the owner's connection; a workstation that logs in as the login role
    // may not and need not.
    if (outcome == SchemaUpgrade::Outcome::UpToDate && ServerRights::isInstalled(db))
        return true;
    QString error;
    if (!ServerRights::install(db, &error)) {
        Prompt::error(nullptr, QStringLiteral("失败"),
                      QStringLiteral("建立操作员的数据库角色和权限失败：") + error);
        return false;
    }
    return true;
}

} // namespace Startup

int runK7(int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> appHolder;
    // The console application lets help and provisioning run without a display; everything else
    // gets the GUI application.
    if (headless(argc, argv))
        appHolder = std::make_unique<QCoreApplication>(argc, argv);
    else
        appHolder = std::make_unique<GuardedApplication>(argc, argv);
    QCoreApplication &app = *appHolder;
    QCoreApplication::setApplicationName(QStringLiteral("k7"));
    // qobject_cast yields null for the console application, so only the GUI gets an icon.
    if (auto *gui = qobject_cast<QApplication *>(&app))
        gui->setWindowIcon(appIcon());
    if (!Startup::installQtTranslations())
        print(QStringLiteral("找不到 Qt 的中文翻译（qtbase_zh_CN），标准对话框将显示英文。"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("澜舟国际物流信息管理K7系统"));
    parser.addHelpOption();
    const QCommandLineOption homeOpt(QStringLiteral("home"),
                                     QStringLiteral("程序主目录（Config.ini、Reports、Export 等）"),
                                     QStringLiteral("DIR"));
    const QCommandLineOption provisionOpt(
        QStringLiteral("provision"),
        QStringLiteral("在 Config.ini 所指的数据库中建立数据表后退出"));
    const QCommandLineOption demoOpt(
        QStringLiteral("demo"),
        QStringLiteral("在没有客户的数据库中生成演示数据（默认 200 个客户）"));
    parser.addOption(homeOpt);
    parser.addOption(provisionOpt);
    parser.addOption(demoOpt);
    parser.addPositionalArgument(QStringLiteral("N"), QStringLiteral("与 --demo 同用：客户数"),
                                 QStringLiteral("[N]"));
    // process() handles the help options itself and stops the program on an unknown option.
    parser.process(app);
    if (parser.isSet(homeOpt))
        AppHome::set(parser.value(homeOpt));
    // The per-user home of an installed program is made on its first start.
    QDir().mkpath(AppHome::dir());

    IniFile ini(AppHome::configFile());
    // Provisioning reports only on stderr and never asks. It exits 1 on a connection, schema or
    // rights failure and 0 when ready. Unlike ensureSchema, it always installs the rights.
    if (parser.isSet(provisionOpt)) {
        if (!ini.existed())
            ConnectionConfig::writeDefaults(ini);
        QString error;
        auto db = ConnectionConfig::connect(ini, &error);
        if (!db) {
            print(QStringLiteral("连接数据库失败：") + error);
            return 1;
        }
        const SchemaUpgrade::Outcome done = SchemaUpgrade::bringUpToDate(*db, &error);
        if (done == SchemaUpgrade::Outcome::TooNew || done == SchemaUpgrade::Outcome::Failed) {
            print(error);
            return 1;
        }
        // After a successful run, error may still hold a message from the upgrade, which is
        // printed.
        if (!error.isEmpty())
            print(error);
        if (!ServerRights::install(*db, &error)) {
            print(QStringLiteral("建立操作员的数据库角色和权限失败：") + error);
            return 1;
        }
        print(QStringLiteral("数据库已就绪：") + db->params().database);
        return 0;
    }
    QString error;
    auto db = Startup::openDatabase(ini);
    // Null or refused ends with 1; the reason was already shown by the helper.
    if (!db || !Startup::ensureSchema(*db))
        return 1;
    // With no N, value(0) is an empty string and toInt gives 0, so fillDemo keeps its default
    // count. A demo failure is shown and startup goes on.
    if (parser.isSet(demoOpt) &&
        !Startup::fillDemo(*db, ini, parser.positionalArguments().value(0).toInt(), &error))
        Prompt::info(nullptr, QStringLiteral("提示"), error);

    // The connection moves into the data module; db is empty after this line.
    TFrm_Data data(std::move(db), ini);
    TFrm_Main main(data);
    installConnectionNotices(data, main);
    Startup::installCommands(main);
    // A new installation gets the shipped templates; redesigned ones are left alone.
    ReportLibrary reports(AppHome::reportsDir());
    QString reportError;
    // Only missing templates are copied. Errors are printed and startup goes on with what loads.
    reports.installMissing(&reportError);
    if (!reportError.isEmpty())
        print(reportError);
    for (const QString &problem : reports.loadAll())
        print(problem);
    ReportRunner runner(data, reports);
    // Printer and mailer are process-wide hooks pointing at these stack objects.
    ReportPrinter::install(&runner);
    ReportMailer mailer(data, runner);
    DocumentMailer::install(&mailer);
    // Declared after the runner and mailer, so it is destroyed before them and clears both hooks
    // while the objects still exist.
    struct Uninstall
    {
        ~Uninstall()
        {
            DocumentMailer::install(nullptr);
            ReportPrinter::install(nullptr);
        }
    } uninstall;
    installPrintCommands(main, reports, runner);
    {
        // In its own scope so the dialog is gone before the main window shows; a cancelled or
        // failed login exits with 0.
        TFrm_Login login(data);
        login.setServerUpgrade(true);
        login.exec();
        if (!login.succeeded())
            return 0;
    }
    main.showMaximized();
    // The event loop runs inside this frame, so data, main, reports and runner stay alive until it
    // returns.
    return app.exec();
}

int runConnWizard(int argc, char **argv)
{
    // Always a GUI application. A missing translation is ignored, and the exit code is 0 on accept
    // and 1 otherwise.
    GuardedApplication app(argc, argv);
    app.setWindowIcon(appIcon());
    Startup::installQtTranslations();
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption homeOpt(QStringLiteral("home"), QStringLiteral("程序主目录"),
                                     QStringLiteral("DIR"));
    parser.addOption(homeOpt);
    parser.process(app);
    if (parser.isSet(homeOpt))
        AppHome::set(parser.value(homeOpt));
    QDir().mkpath(AppHome::dir());
    IniFile ini(AppHome::configFile());
    ConnWizard wizard(ini);
    return wizard.exec() == QDialog::Accepted ? 0 : 1;
}
