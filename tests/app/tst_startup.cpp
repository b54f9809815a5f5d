/*
 * Drives the start-up path against throwaway home directories. openDatabase reads the
 * configuration file and opens the database, or creates it on first start. ensureSchema provisions
 * tables, fillDemo seeds customers, and ConnWizard checks server and port lists before saving.
 * Each case points AppHome at a fresh QTemporaryDir before building an IniFile, because
 * configFile() is resolved from that home. A FakeSeams object records message boxes, queued
 * answers and program launches, so the cases can assert on the exact dialog text and on whether
 * the connection tool would start. Server-only cases skip unless TestDatabase::wantsPostgres()
 * holds.
 */
#include "app/connwizard.h"
#include "app/startup.h"
#include "model/apphome.h"
#include "model/connectionconfig.h"
#include "model/database.h"
#include "model/inifile.h"
#include "model/schema.h"
#include "support/fakeseams.h"
#include "support/testdatabase.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

// Each private slot is a QtTest case; a slot ending in _data supplies the rows that the case of
// the same name reads with QFETCH.
class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void firstStartMakesEmbeddedDatabase();
    void failedConnectionOffersTheTool_data();
    void failedConnectionOffersTheTool();
    void serverDatabaseWithoutTables();
    void demoLeavesNumberingAfterItsCustomers();
    void passwordWithSeparatorsConnects();
    void lockedFileIsReported();
    void standardDialogsSpeakChinese();
    void connWizardTakesServerLists_data();
    void connWizardTakesServerLists();
};

// With no configuration file yet, openDatabase must write Config.ini recording the SQLite driver.
// The embedded k7.db must exist once ensureSchema has provisioned it, and no dialog may appear
// anywhere on this path.
void TestStartup::firstStartMakesEmbeddedDatabase()
{
    QTemporaryDir home;
    // AppHome::set must run before the IniFile is built so that configFile() points inside the
    // temporary directory.
    AppHome::set(home.path());
    FakeSeams seams;
    IniFile ini(AppHome::configFile());
    QVERIFY(!ini.existed());
    auto db = Startup::openDatabase(ini);
    QVERIFY(db);
    QVERIFY(QFile::exists(home.filePath("Config.ini")));
    QVERIFY(Startup::ensureSchema(*db));
    QVERIFY(Schema::isProvisioned(*db));
    QVERIFY(QFile::exists(home.filePath("k7.db")));
    QVERIFY(seams.shown.isEmpty());
    // A second IniFile rereads the file from disk, proving the driver was written out and not only
    // held in memory.
    IniFile again(AppHome::configFile());
    QCOMPARE(again.value("dbconn", "driver"), QString("SQLite"));
}

// Each row gives the configuration text to write, the answer queued for the reconfigure question,
// and the prefix that the first line of the failure message must start with.
void TestStartup::failedConnectionOffersTheTool_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("reason");
    QTest::newRow("server refuses, yes")
        << QByteArray("[DBConn]\nDriver=PostgreSQL\nServer=127.0.0.1\nPort=1\nDatabase=x\n")
        << int(Seams::Yes) << "无法连接到数据库服务器 127.0.0.1：";
    QTest::newRow("server refuses, no, retried")
        << QByteArray("[DBConn]\nDriver=PostgreSQL\nServer=127.0.0.1\nPort=1\n[config]\n"
                      "IsInternet=1\n")
        << int(Seams::No) << "无法连接到数据库服务器 127.0.0.1：";
    // garbage.db is filled by the case itself with 4096 'x' bytes, so the file exists but is not a
    // database; section and key are written in lower case here.
    QTest::newRow("file is no database") << QByteArray("[dbconn]\ndatabase=garbage.db\n")
                                         << int(Seams::Yes) << "无法打开数据库文件 ";
    // A running server that refuses the login or lacks the database says which.
    const QByteArray host = qgetenv("K7_PG_HOST");
    // The login and missing-database rows need a reachable PostgreSQL server; without K7_PG_HOST
    // they are not added, and only the three local rows run.
    if (!TestDatabase::wantsPostgres() || host.isEmpty())
        return;
    // The shared prefix carries host, port and user from the environment; each row appends its own
    // password and database.
    const QByteArray server = "[DBConn]\nDriver=PostgreSQL\nServer=" + host +
                              "\nPort=" + qgetenv("K7_PG_PORT") +
                              "\nUser=" + qgetenv("K7_PG_USER") + "\n";
    QTest::newRow("wrong password")
        << QByteArray(server + "Password=not-the-password\nDatabase=postgres\n") << int(Seams::No)
        << "数据库服务器拒绝登录（用户名或密码不对）：";
    QTest::newRow("database missing")
        << QByteArray(server + "Password=" + qgetenv("K7_PG_PASSWORD") +
                      "\nDatabase=k7_no_such_db\n")
        << int(Seams::No) << "数据库 k7_no_such_db 不存在：";
}

// Writes the row's configuration verbatim and queues one answer. openDatabase must then fail with
// exactly one Yes/No question captioned as a failure. A Yes must launch one program whose path
// ends in ConnWizard, and a No must launch none.
void TestStartup::failedConnectionOffersTheTool()
{
    QFETCH(QByteArray, config);
    QFETCH(int, answer);
    QFETCH(QString, reason);
    QTemporaryDir home;
    AppHome::set(home.path());
    QFile garbage(home.filePath("garbage.db"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    QFile cfg(AppHome::configFile());
    QVERIFY(cfg.open(QIODevice::WriteOnly));
    cfg.write(config);
    cfg.close();
    FakeSeams seams;
    // The queued answer is what the fake returns to the reconfigure question.
    seams.answers << answer;
    IniFile ini(AppHome::configFile());
    QVERIFY(!Startup::openDatabase(ini));
    QCOMPARE(seams.shown.size(), 1);
    // The reason with the driver's own words, then the question.
    const QStringList lines = seams.shown[0].text.split(u'\n');
    QVERIFY2(lines.first().startsWith(reason), qPrintable(lines.first()));
    QVERIFY2(lines.first().size() > reason.size(), "the driver's text is missing");
    QCOMPARE(lines.last(), QString("连接数据库失败,是否要重新配置数据库?"));
    QCOMPARE(seams.shown[0].caption, QString("失败"));
    QCOMPARE(seams.shown[0].buttons, Seams::Yes | Seams::No);
    // Example: answer Yes expects started.size() == 1, answer No expects 0.
    QCOMPARE(seams.started.size(), answer == Seams::Yes ? 1 : 0);
    if (!seams.started.isEmpty())
        QVERIFY(seams.started[0][0].endsWith("ConnWizard"));
    // A set-up tool that cannot start is named, not passed over in silence.
    if (answer == Seams::Yes) {
        // Second pass with the launch made to fail. After clearing, the two expected dialogs are
        // the repeated question and the launch-failure notice. The notice must end with the
        // recorded tool path in native separators.
        seams.clear();
        seams.started.clear();
        seams.startSucceeds = false;
        seams.answers << Seams::Yes;
        QVERIFY(!Startup::openDatabase(ini));
        QCOMPARE(seams.shown.size(), 2);
        QVERIFY2(seams.lastText().startsWith("无法启动连接设置工具："),
                 qPrintable(seams.lastText()));
        QVERIFY(seams.lastText().endsWith(QDir::toNativeSeparators(seams.started[0][0])));
    }
    // Nothing of the configuration changed.
    QFile after(AppHome::configFile());
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), config);
}

// After Custom and admin are dropped, ensureSchema asks before creating tables. A No returns false
// and leaves Custom absent. A Yes builds the schema and seeds exactly one admin row.
void TestStartup::serverDatabaseWithoutTables()
{
    if (!TestDatabase::wantsPostgres())
        QSKIP("a server database only");
    K7_TEST_DB(db);
    for (const char *t : {"Custom", "admin"})
        K7_VERIFY_SQL(db, exec(QString("DROP TABLE %1 CASCADE").arg(t)));
    FakeSeams seams;
    seams.answers << Seams::No;
    QVERIFY(!Startup::ensureSchema(db));
    QVERIFY(!db.tableExists("Custom"));
    seams.answers << Seams::Yes;
    QVERIFY(Startup::ensureSchema(db));
    QVERIFY(db.tableExists("Custom"));
    QCOMPARE(db.value("SELECT count(*) FROM admin").toInt(), 1);
}

// fillDemo with 12 customers also advances the numbering kept in the configuration. Twelve demo
// rows leave custCode at KH000013, read back through a fresh IniFile.
void TestStartup::demoLeavesNumberingAfterItsCustomers()
{
    K7_TEST_DB(db);
    QTemporaryDir home;
    IniFile ini(home.filePath("Config.ini"));
    QString error;
    QVERIFY2(Startup::fillDemo(db, ini, 12, &error), qPrintable(error));
    QCOMPARE(db.value("SELECT count(*) FROM Custom").toInt(), 12);
    IniFile again(home.filePath("Config.ini"));
    QCOMPARE(again.value("Other", "custCode"), QString("KH000013"));
    // A register that is not empty gets no demo and keeps its numbering.
    QVERIFY(!Startup::fillDemo(db, again, 12, &error));
    QCOMPARE(IniFile(home.filePath("Config.ini")).value("Other", "custCode"), QString("KH000013"));
}

// The password mixes a semicolon, both quote kinds, a space and an equals sign. Writing it with
// ConnectionConfig::write and reconnecting from a freshly read IniFile must succeed, so neither
// the ini text nor the connection options may split or alter it.
void TestStartup::passwordWithSeparatorsConnects()
{
    if (!TestDatabase::wantsPostgres())
        QSKIP("a server login only");
    K7_TEST_DB(db);
    const QString password = "a;b'c\"d e=f";
    QString literal = password;
    // Single quotes are doubled only for the SQL literal in CREATE ROLE; the configuration
    // receives the raw password.
    literal.replace("'", "''");
    K7_VERIFY_SQL(db, exec(QString("DROP ROLE IF EXISTS k7_odd")));
    QVERIFY2(db.exec(QString("CREATE ROLE k7_odd LOGIN PASSWORD '%1'").arg(literal)),
             qPrintable(db.lastError()));
    QTemporaryDir home;
    AppHome::set(home.path());
    IniFile ini(AppHome::configFile());
    DbParams p = db.params();
    p.user = "k7_odd";
    p.password = password;
    QVERIFY(ConnectionConfig::write(ini, p));
    IniFile reread(AppHome::configFile());
    QString error;
    auto other = ConnectionConfig::connect(reread, &error);
    QVERIFY2(other, qPrintable(error));
    // The second connection is released before the role it logged in as is dropped.
    other.reset();
    db.exec("DROP ROLE k7_odd");
}

// Holds an exclusive SQLite lock with an open write transaction on k7.db, then starts up against
// the same file. The refusal may come while opening or while checking the schema, but exactly one
// non-empty message must be shown either way.
void TestStartup::lockedFileIsReported()
{
    if (TestDatabase::wantsPostgres())
        QSKIP("an embedded file only");
    QTemporaryDir home;
    AppHome::set(home.path());
    DbParams p;
    p.database = home.filePath("k7.db");
    QString error;
    auto holder = Database::open(p, &error);
    QVERIFY(holder);
    // locking_mode=EXCLUSIVE, BEGIN EXCLUSIVE and an uncommitted insert keep the file locked for
    // as long as holder stays open.
    K7_VERIFY_SQL(*holder, exec("PRAGMA locking_mode=EXCLUSIVE"));
    K7_VERIFY_SQL(*holder, exec("CREATE TABLE lockme (x integer)"));
    K7_VERIFY_SQL(*holder, exec("BEGIN EXCLUSIVE"));
    K7_VERIFY_SQL(*holder, exec("INSERT INTO lockme VALUES (1)"));
    FakeSeams seams;
    IniFile ini(AppHome::configFile());
    auto db = Startup::openDatabase(ini);
    if (db) // the lock may already refuse the opening
        QVERIFY(!Startup::ensureSchema(*db));
    QCOMPARE(seams.shown.size(), 1);
    QVERIFY(!seams.lastText().isEmpty());
}

void TestStartup::standardDialogsSpeakChinese()
{
    // installQtTranslations must load Qt's own Chinese catalogue; on CI its absence fails the
    // case, elsewhere it only skips.
    if (!Startup::installQtTranslations()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("qtbase_zh_CN is missing; the k7 script installs qt6-translations-l10n");
        QSKIP("Qt's Chinese translations are not installed (qt6-translations-l10n)");
    }
    QMessageBox box(QMessageBox::Question, "t", "t", QMessageBox::Yes | QMessageBox::No);
    // Mnemonic '&' marks are removed and only the first character is compared, so an accelerator
    // suffix on the button text does not matter.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&').left(1), QString("是"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove('&').left(1), QString("否"));
    QFileDialog dialog;
    // The non-native dialog is forced so that its labels are Qt widgets that findChildren can
    // read.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList texts;
    for (QLabel *l : dialog.findChildren<QLabel *>())
        texts << l->text();
    QVERIFY2(texts.join('|').contains("文件名"), qPrintable(texts.join('|')));
    // The size of a file is 大小: 体积 is a cargo word here.
    QFileSystemModel files;
    QCOMPARE(files.headerData(1, Qt::Horizontal).toString(), QString("大小"));
    // The model header and the QFileDialog context are separate translation entries, so both are
    // checked.
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Size"), QString("大小"));
}

// Each row pairs a comma-separated server list with a port list and the expected refusal prefix;
// an empty refusal means both the test connection and the save must succeed. The port list must
// hold one entry or one per server, and each port must be in range, so 0 and 70000 are refused by
// name.
void TestStartup::connWizardTakesServerLists_data()
{
    QTest::addColumn<QString>("servers");
    QTest::addColumn<QString>("ports");
    QTest::addColumn<QString>("refusal");
    // Falls back to 5432 when K7_PG_PORT is unset.
    const QString pgPort = qEnvironmentVariable("K7_PG_PORT", "5432");
    // The first server does not answer; the second takes writes.
    QTest::newRow("a port each") << "127.0.0.1,127.0.0.1"
                                 << "1," + pgPort << "";
    QTest::newRow("one port for all") << "localhost,127.0.0.1" << pgPort << "";
    QTest::newRow("ports do not match the servers")
        << "127.0.0.1,127.0.0.1"
        << "1,2,3"
        << "端口的个数必须是一个，或者与服务器的个数相同";
    QTest::newRow("port out of range") << "127.0.0.1,127.0.0.1"
                                       << "0," + pgPort << "端口 0 不对";
    QTest::newRow("port too large") << "127.0.0.1"
                                    << "70000"
                                    << "端口 70000 不对";
}

// Types the row's lists into the wizard's server and port fields. testConnection and save must
// both agree with the row. The last message starts with a fixed success prefix, or with the row's
// refusal text.
void TestStartup::connWizardTakesServerLists()
{
    QFETCH(QString, servers);
    QFETCH(QString, ports);
    QFETCH(QString, refusal);
    if (!TestDatabase::wantsPostgres())
        QSKIP("server lists are for PostgreSQL");
    K7_TEST_DB(db);
    QTemporaryDir home;
    AppHome::set(home.path());
    IniFile ini(AppHome::configFile());
    DbParams p = db.params();
    // The configuration is first written with working parameters, so every field except server and
    // port comes from a connection known to work.
    QVERIFY(ConnectionConfig::write(ini, p));
    FakeSeams seams;
    ConnWizard wizard(ini);
    wizard.findChild<QLineEdit *>("Edit_Server")->setText(servers);
    wizard.findChild<QLineEdit *>("Edit_Port")->setText(ports);
    const bool connected = wizard.testConnection();
    QCOMPARE(connected, refusal.isEmpty());
    QVERIFY2(seams.lastText().startsWith(refusal.isEmpty() ? "连接成功" : refusal),
             qPrintable(seams.lastText()));
    QCOMPARE(wizard.save(), refusal.isEmpty());
    if (!refusal.isEmpty())
        return;
    // Written as typed, and read back as the same list.
    IniFile again(AppHome::configFile());
    QCOMPARE(again.value("DBConn", "Server"), servers);
    QCOMPARE(again.value("DBConn", "Port"), ports);
    QString error;
    auto reopened = ConnectionConfig::connect(again, &error);
    QVERIFY2(reopened, qPrintable(error));
    // The reopened connection reports the port it actually reached. In the "a port each" row the
    // first server on port 1 does not answer, so this must be the PostgreSQL port.
    QCOMPARE(reopened->value("SELECT inet_server_port()").toString(),
             qEnvironmentVariable("K7_PG_PORT"));
}

// QTEST_MAIN creates the application object that the widget-based wizard and dialogs need.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
