/*
 * Drives the maintenance dialogs and the database backup against a fresh test database per test,
 * and checks both what each dialog shows and what ends up stored. K7_TEST_DB supplies the
 * database, and FakeSeams records the dialog's last message in lastText and holds queued replies
 * in answers. The settings tests save through a dialog and read back through SettingsStore or
 * AmountWordsSetting. The backup tests call TFrm_Backup::start or DatabaseBackup::run directly,
 * then inspect the result with checkBackup. Some tests fix Clock so the proposed backup name is
 * predictable, and cleanup resets it after every test.
 */
#include "bills/amountinwordsform.h"
#include "maintenance/backupdialog.h"
#include "maintenance/cleardatadialog.h"
#include "maintenance/companyinfodialog.h"
#include "maintenance/customfieldsdialog.h"
#include "maintenance/databasebackup.h"
#include "maintenance/programnamedialog.h"
#include "maintenance/settingsstore.h"
#include "model/clock.h"
#include "model/inifile.h"
#include "support/fakeseams.h"
#include "support/patronipair.h"
#include "support/testdatabase.h"
#include "support/writeblock.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <unistd.h>

namespace {

// QVERIFY2 here returns only from this helper. A missing box marks the test failed, but the caller
// still runs on.
void setText(QWidget &dlg, const QString &name, const QString &text)
{
    auto *box = dlg.findChild<QLineEdit *>(name);
    QVERIFY2(box, qPrintable(name));
    box->setText(text);
}

// Returns "<missing>" instead of failing, so a QCOMPARE on the result reports an absent widget as
// a plain mismatch.
QString text(QWidget &dlg, const QString &name)
{
    auto *box = dlg.findChild<QLineEdit *>(name);
    return box ? box->text() : QStringLiteral("<missing>");
}

// The table name is spliced into the text because a placeholder can bind only values. Every caller
// passes a literal table name.
int count(Database &db, const char *table)
{
    return db.value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
}

// Customers with a recipient each, so the clearing has something to clear.
void addCustomers(Database &db)
{
    // Each customer gets one Contact row under the same CustCode, so every test starts from two
    // customers and two contacts.
    for (const char *code : {"K1", "K2"}) {
        K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES (?, ?)",
                               {code, QStringLiteral("公司") + code}));
        K7_VERIFY_SQL(db,
                      exec("INSERT INTO Contact (CustCode, ContactName) VALUES (?, 'x')", {code}));
    }
}

// Number of customers in a backup: SQLite backups open as databases, dumps carry pg_dump's mark.
void checkBackup(bool postgres, const QString &path)
{
    // Besides the backup itself, no file with the same path plus ".part" may remain.
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QVERIFY(!QFile::exists(path + ".part"));
    if (postgres) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A pg_dump custom-format archive begins with the five bytes PGDMP. Only that mark is
        // checked, not the contents.
        QCOMPARE(f.read(5), QByteArray("PGDMP"));
        return;
    }
    {
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "backup_check");
        copy.setDatabaseName(path);
        QVERIFY(copy.open());
        QSqlQuery q(copy);
        QVERIFY2(q.exec("SELECT COUNT(*) FROM Custom") && q.next(),
                 qPrintable(q.lastError().text()));
        // addCustomers inserted exactly two customers, so 2 shows the copy holds the data as it
        // stood at backup time.
        QCOMPARE(q.value(0).toInt(), 2);
    }
    // Runs only after the block above has destroyed copy and q, because Qt warns when a connection
    // is removed while handles to it still exist.
    QSqlDatabase::removeDatabase("backup_check");
}

} // namespace

// QtTest runs the private slots in declaration order. A slot named X_data supplies the rows for X,
// and cleanup runs after every test function, once per data row.
class TestMaintenance : public QObject
{
    Q_OBJECT
private slots:
    // Undoes the Clock::setFixed call made in backup, so a fixed time never carries into the next
    // test.
    void cleanup() { Clock::reset(); }
    void customFieldNames();
    void programName();
    void amountWordsForm();
    void companyInfo();
    void proposedBackupName();
    void backup();
    void backupProgress_data();
    void backupProgress();
    void backupDialogCancel();
    void backupTarget_data();
    void backupTarget();
    void backupThroughAServerList();
    void backupFromTheNodeThatTakesWrites();
    void clearing_data();
    void clearing();
};

void TestMaintenance::customFieldNames()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    // Another grid naming field2 takes the new name too; columns of other names never do.
    K7_VERIFY_SQL(db, exec("INSERT INTO T_FieldShow (TableName, Field, Name, Show) "
                           "VALUES ('CustSearch', 'FIELD2', '旧', 1)"));
    // The dialog starts with the six default names.
    TFrm_option dlg(db);
    QCOMPARE(text(dlg, "field1"), QStringLiteral("字符项1"));
    QCOMPARE(text(dlg, "field6"), QStringLiteral("字符项6"));
    // field1 is saved empty, and field2 gets a name with an apostrophe and a percent sign, which
    // must come back unchanged.
    setText(dlg, "field1", QString());
    setText(dlg, "field2", QStringLiteral("客户's 100%"));
    QVERIFY(dlg.save());
    QCOMPARE(seams.lastText(), QStringLiteral("修改成功"));
    // The empty name stays empty rather than falling back to its default, and fields 3 to 6 keep
    // their defaults.
    QCOMPARE(SettingsStore::customFieldNames(db),
             (QStringList{"", "客户's 100%", "字符项3", "字符项4", "字符项5", "字符项6"}));
    // Exactly two rows carry the new name: the CustSearch row inserted above and one other row
    // that names field2.
    QCOMPARE(db.value("SELECT COUNT(*) FROM T_FieldShow WHERE Name = ?", {"客户's 100%"}).toInt(),
             2);
    QCOMPARE(db.value("SELECT Name FROM T_FieldShow WHERE TableName = 'Custom' AND "
                      "Field = 'Company'")
                 .toString(),
             QStringLiteral("客户名称"));
}

void TestMaintenance::programName()
{
    K7_TEST_DB(db);
    // dbHolder comes from K7_TEST_DB along with db. Its dir() is the temporary folder that holds
    // Config.ini.
    const TestDatabase &holder = dbHolder;
    FakeSeams seams;
    IniFile ini(holder.dir() + "/Config.ini");
    // The second pass empties T_SoftInfo first, so the box opens blank and the save has no
    // existing row to change.
    for (bool empty : {false, true}) {
        if (empty)
            K7_VERIFY_SQL(db, exec("DELETE FROM T_SoftInfo"));
        Tfrm_optionsetup dlg(db, ini);
        QCOMPARE(text(dlg, "edit_programname"),
                 empty ? QString() : QStringLiteral("澜舟国际物流信息管理K7系统"));
        // The blanks around the name are trimmed on save, as the read-back below shows.
        setText(dlg, "edit_programname", QStringLiteral("  新名字 "));
        QVERIFY(dlg.save());
        QCOMPARE(seams.lastText(), QStringLiteral("修改成功"));
        // In both passes exactly one row exists after saving, so saving into an empty table does
        // not duplicate the row.
        QCOMPARE(count(db, "T_SoftInfo"), 1);
        QCOMPARE(SettingsStore::programName(db), QStringLiteral("新名字"));
    }
}

// The program's form of capitals stays until the office picks the financial one; the
// choice and the name are saved both or neither.
void TestMaintenance::amountWordsForm()
{
    K7_TEST_DB(db);
    const TestDatabase &holder = dbHolder;
    FakeSeams seams;
    const QString path = holder.dir() + "/Config.ini";
    IniFile ini(path);
    // A new Config.ini holds no choice, and that reads as the Program form.
    QCOMPARE(AmountWordsSetting::form(ini), AmountWordsForm::Program);
    {
        Tfrm_optionsetup dlg(db, ini);
        auto *combo = dlg.findChild<QComboBox *>("combo_amountwords");
        QVERIFY(combo);
        QCOMPARE(AmountWordsForm(combo->currentData().toInt()), AmountWordsForm::Program);
        combo->setCurrentIndex(combo->findData(int(AmountWordsForm::Financial)));
        QVERIFY(dlg.save());
        QCOMPARE(seams.lastText(), QStringLiteral("修改成功"));
    }
    // Reads through a new IniFile on the same path, so the choice must have reached the file, not
    // only ini's memory.
    QCOMPARE(AmountWordsSetting::form(IniFile(path)), AmountWordsForm::Financial);

    // From here on every UPDATE of T_SoftInfo fails, so the name cannot be saved.
    QVERIFY(blockWrites(db, "T_SoftInfo", "UPDATE"));
    Tfrm_optionsetup dlg(db, ini);
    auto *combo = dlg.findChild<QComboBox *>("combo_amountwords");
    QCOMPARE(AmountWordsForm(combo->currentData().toInt()), AmountWordsForm::Financial);
    combo->setCurrentIndex(combo->findData(int(AmountWordsForm::Program)));
    setText(dlg, "edit_programname", QStringLiteral("别的名字"));
    QVERIFY(!dlg.save());
    QVERIFY2(seams.lastText().contains(QStringLiteral("未作任何修改")),
             qPrintable(seams.lastText()));
    // The ini still says Financial although the combo was switched to Program: the failed name
    // write kept the form unwritten as well.
    QCOMPARE(AmountWordsSetting::form(IniFile(path)), AmountWordsForm::Financial);
    // The failed save leaves the typed name in the box.
    QCOMPARE(text(dlg, "edit_programname"), QStringLiteral("别的名字"));
}

void TestMaintenance::companyInfo()
{
    K7_TEST_DB(db);
    FakeSeams seams;
    for (bool empty : {false, true}) {
        if (empty)
            K7_VERIFY_SQL(db, exec("DELETE FROM Info"));
        TFrm_Softinfo dlg(db);
        QCOMPARE(text(dlg, "Edit_company"),
                 empty ? QString() : QStringLiteral("澜舟国际物流有限公司"));
        // The apostrophe tests quoting, and the surrounding blanks test trimming. The values come
        // back trimmed with the apostrophe intact.
        setText(dlg, "Edit_company", QStringLiteral(" O'Hara 物流 "));
        setText(dlg, "Edit_tel", QStringLiteral(" 021-1 "));
        setText(dlg, "Edit_postcode", QStringLiteral("200000"));
        QVERIFY(dlg.save());
        // A successful save also accepts the dialog.
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(seams.lastText(), QStringLiteral("修改成功!"));
        // Whether Info was full or empty, one row remains after the save.
        QCOMPARE(count(db, "Info"), 1);
        const CompanyInfo info = SettingsStore::companyInfo(db);
        QCOMPARE(info.company, QStringLiteral("O'Hara 物流"));
        QCOMPARE(info.tel, QStringLiteral("021-1"));
        QCOMPARE(info.postcode, QStringLiteral("200000"));
    }
}

void TestMaintenance::proposedBackupName()
{
    // The name is the base, a dash, the date as year-month-day with two-digit month and day, then
    // ".bak".
    QCOMPARE(DatabaseBackup::proposedName("k7", QDate(2026, 12, 9)),
             QStringLiteral("k7-2026-12-09.bak"));
}

void TestMaintenance::backup()
{
    K7_TEST_DB(db);
    const TestDatabase &holder = dbHolder;
    FakeSeams seams;
    addCustomers(db);
    // Fixes the current date, so the dialog's proposed name equals name below.
    Clock::setFixed(QDateTime(QDate(2026, 12, 9), QTime(10, 0)));
    const QString folder = holder.dir() + "/备份";
    QVERIFY(QDir().mkpath(folder));
    IniFile ini(holder.dir() + "/Config.ini");
    // DirectoryList in the config section sets the folder the dialog opens on.
    ini.setValue("config", "DirectoryList", folder);

    TFrm_Backup dlg(db, ini);
    // The proposed name is built from the database's file name, not its full path.
    const QString name = QFileInfo(db.params().database).fileName() + "-2026-12-09.bak";
    QCOMPARE(text(dlg, "Edit_Name"), name);
    QCOMPARE(QDir::fromNativeSeparators(dlg.folder()), folder);

    // A name made only of blanks counts as empty.
    setText(dlg, "Edit_Name", "  ");
    QVERIFY(!dlg.start());
    QCOMPARE(seams.lastText(), QStringLiteral("文件名不得为空！"));

    // Twice on the same day: the second replaces the first.
    setText(dlg, "Edit_Name", name);
    QVERIFY(dlg.start());
    QVERIFY(dlg.start());
    // On PostgreSQL the success text also names the host, port and database. On SQLite it does
    // not.
    const QString written =
        holder.isPostgres() ? QStringLiteral("数据库备份成功！已备份服务器 %1:%2 上的数据库 %3，")
                                  .arg(db.params().host)
                                  .arg(db.params().port)
                                  .arg(db.params().database)
                            : QStringLiteral("数据库备份成功！");
    QCOMPARE(seams.lastText(), written + QStringLiteral("文件备份在") + folder + "/" + name);
    checkBackup(holder.isPostgres(), folder + "/" + name);
    // After two runs under one name the file list has a single entry.
    QCOMPARE(dlg.findChild<QListWidget *>("FileListBox1")->count(), 1);

    // A folder that does not exist makes start() fail, and no file appears there.
    dlg.setFolder(holder.dir() + "/没有这个文件夹");
    QVERIFY(!dlg.start());
    QVERIFY(seams.lastText().startsWith(QStringLiteral("备份失败！")));
    QVERIFY(!QFile::exists(holder.dir() + "/没有这个文件夹/" + name));
}

void TestMaintenance::backupProgress_data()
{
    QTest::addColumn<int>("cancelAt"); // the progress step that answers 取消; 0: none
    // With cancelAt 1, the callback refuses on its first call.
    QTest::newRow("to the end") << 0;
    QTest::newRow("cancelled at the first step") << 1;
}

// The backup tells how far it is and stops at 取消: no file claimed as a backup, an earlier
// backup of the same name kept, the database as it was and still usable.
void TestMaintenance::backupProgress()
{
    QFETCH(int, cancelAt);
    K7_TEST_DB(db);
    const TestDatabase &holder = dbHolder;
    addCustomers(db);
    const QString folder = holder.dir() + "/进度";
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + "/k7.bak";
    {
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    QList<int> heard;
    QString error;
    // The callback records each step and returns false to cancel. heard.size() is at least 1 when
    // compared, so cancelAt 0 never cancels.
    const auto result = DatabaseBackup::run(db, target, &error, [&](int step) {
        heard << step;
        return heard.size() != cancelAt;
    });
    // At least one step must be reported, and every step lies between -1 and 100.
    QVERIFY(!heard.isEmpty());
    for (int step : heard)
        QVERIFY2(step >= -1 && step <= 100, qPrintable(QString::number(step)));
    if (cancelAt == 0) {
        QVERIFY2(result == DatabaseBackup::Result::Written, qPrintable(error));
        // A full run ends on step 100.
        QCOMPARE(heard.last(), 100);
        checkBackup(holder.isPostgres(), target);
    } else {
        QVERIFY(result == DatabaseBackup::Result::Cancelled);
        // No step is reported after the one that cancelled.
        QCOMPARE(heard.size(), cancelAt);
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The earlier file of the same name keeps its content after a cancelled backup.
        QCOMPARE(kept.readAll(), QByteArray("earlier"));
    }
    // In both rows the folder holds only k7.bak, with no temporary or partial file left behind.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"k7.bak"});
    // The backup must leave no transaction open, and the insert below shows the database still
    // takes writes.
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(db, "Custom"), 2);
    K7_VERIFY_SQL(db, exec("INSERT INTO Custom (CustCode, Company) VALUES ('K3', '之后')"));
    QCOMPARE(count(db, "Custom"), 3);
}

// 取消 on the dialog's progress box: no success message, no file.
void TestMaintenance::backupDialogCancel()
{
    K7_TEST_DB(db);
    const TestDatabase &holder = dbHolder;
    FakeSeams seams;
    addCustomers(db);
    IniFile ini(holder.dir() + "/Config.ini");
    ini.setValue("config", "DirectoryList", holder.dir());
    TFrm_Backup dlg(db, ini);
    setText(dlg, "Edit_Name", "k7.bak");
    // Fires at the backup's first step, when the box lets events through.
    QTimer::singleShot(0, &dlg, [&dlg] {
        if (auto *box = dlg.findChild<QProgressDialog *>())
            box->cancel();
    });
    // A cancelled run makes start() return false, and the start button is enabled again
    // afterwards.
    QVERIFY(!dlg.start());
    QCOMPARE(seams.lastText(), QStringLiteral("备份已取消,没有建立备份文件."));
    QVERIFY(!QFile::exists(holder.dir() + "/k7.bak"));
    QVERIFY(!QFile::exists(holder.dir() + "/k7.bak.part"));
    QVERIFY(dlg.findChild<QPushButton *>("Btn_Start")->isEnabled());
    QCOMPARE(count(db, "Custom"), 2);
}

void TestMaintenance::backupTarget_data()
{
    QTest::addColumn<QString>("target"); // live, symlink, hardlink, existing
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("written");
    QTest::newRow("the live file itself") << "live" << 0 << false;
    QTest::newRow("a link to the live file") << "symlink" << 0 << false;
    QTest::newRow("a hard link to the live file") << "hardlink" << 0 << false;
    QTest::newRow("an earlier backup, 否") << "existing" << int(Seams::No) << false;
    QTest::newRow("an earlier backup, 是") << "existing" << int(Seams::Yes) << true;
}

// The open database file is never the target, under any name; an earlier backup is replaced
// only when the operator says so (否 the default).
void TestMaintenance::backupTarget()
{
    QFETCH(QString, target);
    QFETCH(int, answer);
    QFETCH(bool, written);
    K7_TEST_DB(db);
    const TestDatabase &holder = dbHolder;
    if (holder.isPostgres() && target != "existing")
        QSKIP("the database is on the server, not a file here");
    FakeSeams seams;
    // An answer of 0 queues no reply. No and Yes are the replies to the question about replacing
    // the file.
    if (answer)
        seams.answers << answer;
    addCustomers(db);
    IniFile ini(holder.dir() + "/Config.ini");
    const QString live = db.params().database;
    const QString other = holder.dir() + "/其他";
    QVERIFY(QDir().mkpath(other));
    QString folder = other, name = "k7.bak";
    // "live" points the dialog at the database file under its own name. "symlink" and "hardlink"
    // put a second name for the same file in other, and "existing" writes an unrelated earlier
    // file there.
    if (target == "live") {
        folder = QFileInfo(live).absolutePath();
        name = QFileInfo(live).fileName();
    } else if (target == "symlink") {
        QVERIFY(QFile::link(live, other + "/k7.bak"));
    } else if (target == "hardlink") {
        // ::link from unistd.h makes a hard link, which QFile offers no call for. It returns 0 on
        // success.
        QCOMPARE(::link(QFile::encodeName(live).constData(),
                        QFile::encodeName(other + "/k7.bak").constData()),
                 0);
    } else {
        QFile old(other + "/k7.bak");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    ini.setValue("config", "DirectoryList", folder);
    // The live file's bytes are read before start(), so any write to it under any name shows up as
    // a difference.
    const QByteArray liveBefore = [&] {
        QFile f(live);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    TFrm_Backup dlg(db, ini);
    setText(dlg, "Edit_Name", name);
    QCOMPARE(dlg.start(), written);
    if (target == "existing") {
        // Only an existing unrelated file leads to the replace question, which names the full
        // path.
        QCOMPARE(seams.shown.first().text,
                 QStringLiteral("文件 %1 已存在，是否替换？").arg(other + "/k7.bak"));
        // The question must carry the SafeDefault flag.
        QVERIFY(seams.shown.first().buttons & Seams::SafeDefault);
        QFile f(other + "/k7.bak");
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The earlier content survives exactly when the backup was not written, that is, when the
        // reply was No.
        QCOMPARE(f.readAll() == "earlier", !written);
    } else {
        // A refused target gives the failure line, a newline, then DatabaseBackup::kLiveFile.
        QVERIFY2(
            seams.lastText().startsWith(QStringLiteral("备份失败！\n") + DatabaseBackup::kLiveFile),
            qPrintable(seams.lastText()));
        QFile f(live);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), liveBefore);
    }
    // No text containing the success word may appear unless the backup was written.
    QVERIFY(!seams.lastText().contains(QStringLiteral("成功")) || written);
    QCOMPARE(count(db, "Custom"), 2);
}

// Hosts and ports listed as the connection settings allow them: pg_dump tries them in turn, as
// the program does, instead of the first port alone.
void TestMaintenance::backupThroughAServerList()
{
    K7_TEST_DB(db);
    const TestDatabase &holder = dbHolder;
    if (!holder.isPostgres())
        QSKIP("a SQLite database is one file: there is no server list");
    addCustomers(db);
    DbParams listed = holder.params();
    // Hosts and ports pair up in order: the first entry is the real host on port 1, and the second
    // is the real host on the real port.
    listed.host = listed.host + ", " + listed.host;
    listed.ports = QStringLiteral("1, %1").arg(listed.port); // nothing listens on port 1
    listed.port = 1; // as the settings give it: the list's first
    QString error;
    auto viaList = Database::open(listed, &error);
    QVERIFY2(viaList, qPrintable(error));
    const QString target = holder.dir() + "/listed.bak";
    QString server;
    // The empty braces pass no progress callback. The last argument receives the host:port that
    // served the dump, which must be the second entry because the first cannot be reached.
    QCOMPARE(DatabaseBackup::run(*viaList, target, &error, {}, &server),
             DatabaseBackup::Result::Written);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    checkBackup(true, target);
    QCOMPARE(server, QStringLiteral("%1:%2").arg(holder.params().host).arg(holder.params().port));
}

// With the standby listed first, pg_dump skips it for the node that takes writes, and the
// backup names that one.
void TestMaintenance::backupFromTheNodeThatTakesWrites()
{
    if (!TestDatabase::wantsPostgres())
        QSKIP("a standby needs PostgreSQL");
    // unavailable() gives the reason the pair cannot be used, or an empty string when it can.
    // mustSkip() decides whether that reason is a skip or a failure.
    const QString why = PatroniPair::unavailable();
    if (!why.isEmpty()) {
        if (!PatroniPair::mustSkip())
            QFAIL(qPrintable(why));
        QSKIP(qPrintable(why));
    }
    const int primary = PatroniPair::waitForPrimary();
    QVERIFY2(primary, "no primary with a synchronous standby");
    const int standby = PatroniPair::standbyOf(primary);
    // The process id keeps this database's name apart from those of other runs.
    const QString name = QStringLiteral("k7bk_%1").arg(QCoreApplication::applicationPid());
    QString error;
    {
        auto admin = Database::open(PatroniPair::node(primary, "postgres"), &error);
        QVERIFY2(admin, qPrintable(error));
        // The drop is not checked, so a database left by an earlier run never blocks the CREATE
        // DATABASE that follows.
        admin->exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        K7_VERIFY_SQL(*admin, exec(QStringLiteral("CREATE DATABASE %1").arg(name)));
        auto fresh = Database::open(PatroniPair::node(primary, name), &error);
        QVERIFY2(fresh, qPrintable(error));
        K7_VERIFY_SQL(*fresh, exec("CREATE TABLE marker (t text)"));
        K7_VERIFY_SQL(*fresh, exec("INSERT INTO marker VALUES ('written on the primary')"));
    }
    // The standby has the new database once it has replayed it.
    QVERIFY(PatroniPair::eventually(
        [&] { return Database::open(PatroniPair::node(standby, name), &error) != nullptr; },
        30000));
    // The standby's port comes first in the list and the primary's second, both on the same host.
    DbParams listed = PatroniPair::node(standby, name);
    listed.host = "127.0.0.1,127.0.0.1";
    listed.ports = QStringLiteral("%1,%2").arg(standby).arg(primary);
    auto db = Database::open(listed, &error);
    QVERIFY2(db, qPrintable(error));
    QTemporaryDir dir;
    const QString target = dir.filePath("patroni.bak");
    QString server;
    QCOMPARE(DatabaseBackup::run(*db, target, &error, {}, &server),
             DatabaseBackup::Result::Written);
    // The primary served the dump, although the standby was listed first.
    QCOMPARE(server, QStringLiteral("127.0.0.1:%1").arg(primary));
    checkBackup(true, target);
    QProcess restore;
    // With --data-only and --file=-, pg_restore prints the table data on stdout, and that output
    // must contain the row written on the primary.
    restore.start("pg_restore", {"--data-only", "--file=-", target});
    QVERIFY(restore.waitForFinished(30000));
    QVERIFY(restore.readAllStandardOutput().contains("written on the primary"));
}

void TestMaintenance::clearing_data()
{
    QTest::addColumn<QStringList>("untick");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("customers");
    QTest::addColumn<int>("contacts");
    QTest::addColumn<QString>("message");
    const QString ok = QStringLiteral("数据初始化成功!");
    const QString failed = QStringLiteral("数据初始化失败，没有清除任何数据!\n");
    // These are the six actions the dialog lists by default. Unticking all of them leaves only the
    // hand-added item ticked.
    const QStringList all{"清除客户资料", "清除收件单位", "清除联系活动",
                          "清除报价记录", "清除交易记录", "清除货物明细"};
    const QString none;
    // customers and contacts are the counts expected after the run, starting from two of each.
    QTest::newRow("all") << QStringList() << none << int(Seams::Yes) << 0 << 0 << ok;
    QTest::newRow("only recipients kept")
        << QStringList{"清除收件单位"} << none << int(Seams::Yes) << 0 << 2 << ok;
    QTest::newRow("none ticked") << all << none << int(Seams::Yes) << 2 << 2 << ok;
    // Answering No leaves the confirmation question as the last text, and nothing is cleared.
    QTest::newRow("answer no") << QStringList() << none << int(Seams::No) << 2 << 2
                               << QStringLiteral(
                                      "提醒,执行本操作您将丢失所有的数据,您确定要数据初始化吗?");
    // A failing statement rolls back every other action too. Only the start of the message is
    // compared because details follow it.
    QTest::newRow("one fails, none stays")
        << QStringList() << "statement" << int(Seams::Yes) << 2 << 2 << failed;
    QTest::newRow("list unreadable, none stays")
        << QStringList() << "list" << int(Seams::Yes) << 2 << 2 << failed;
}

void TestMaintenance::clearing()
{
    QFETCH(QStringList, untick);
    QFETCH(QString, failing);
    QFETCH(int, answer);
    QFETCH(int, customers);
    QFETCH(int, contacts);
    QFETCH(QString, message);
    K7_TEST_DB(db);
    FakeSeams seams;
    seams.answers << answer;
    addCustomers(db);
    // The extra action deletes from a table that does not exist, so running it fails.
    if (failing == "statement")
        K7_VERIFY_SQL(db, exec("INSERT INTO Dict_ClearData (Action, SQL, F_Flag) "
                               "VALUES ('坏的', 'delete from NoSuchTable', 1)"));
    // Offered but stored nowhere any more: skipped without a word.
    K7_VERIFY_SQL(db, exec("INSERT INTO Dict_ClearData (Action, SQL, F_Flag) VALUES ('不提供', "
                           "'delete from Custom', 0)"));

    TFrm_ClearData dlg(db);
    QListWidget *list = dlg.findChild<QListWidget *>("CLB_Data");
    // The failing action adds a seventh entry. The F_Flag 0 row is never listed.
    QCOMPARE(list->count(), failing == "statement" ? 7 : 6);
    // A ticked item that matches no stored action must be ignored by clear(), since the "all" row
    // still expects success.
    auto *ghost = new QListWidgetItem(QStringLiteral("没有这一行"), list);
    ghost->setCheckState(Qt::Checked);
    // Every listed action starts ticked. Only the names in untick lose their tick.
    for (int i = 0; i < list->count(); ++i) {
        if (untick.contains(list->item(i)->text()))
            list->item(i)->setCheckState(Qt::Unchecked);
        else
            QCOMPARE(list->item(i)->checkState(), Qt::Checked);
    }
    // The list was read when the screen opened; by the time of the run it cannot be.
    if (failing == "list")
        K7_VERIFY_SQL(db, exec("ALTER TABLE Dict_ClearData RENAME TO Dict_ClearData_gone"));
    // The confirmation takes the reply queued in seams.answers.
    dlg.clear();
    if (failing.isEmpty())
        QCOMPARE(seams.lastText(), message);
    else
        QVERIFY2(seams.lastText().startsWith(message), qPrintable(seams.lastText()));
    // A failure or a No leaves both tables at two rows. Keeping the recipients keeps both contacts
    // even though the customers go.
    QCOMPARE(count(db, "Custom"), customers);
    QCOMPARE(count(db, "Contact"), contacts);
}

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
