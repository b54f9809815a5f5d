/*
 * Writes Config.ini by hand into a temporary folder and checks how IniFile reads and rewrites it.
 * Section and key names match regardless of case, and CRLF line ends and blanks around '=' are
 * accepted. Unknown keys, sections and comments survive setValue, and a new key lands in its named
 * section even when that section was absent. A garbled file reads as empty, so ConnectionConfig
 * falls back to SQLite with a k7.db file. Passwords holding semicolons, quotes, equals signs or
 * blanks come back unchanged through ConnectionConfig::write and read.
 */
#include "model/connectionconfig.h"
#include "model/inifile.h"

#include <QTemporaryDir>
#include <QtTest>

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readsWithoutRegardToCase_data();
    void readsWithoutRegardToCase();
    void rewriteKeepsWhatItDoesNotKnow();
    void newKeyGoesIntoItsSection();
    void garbledFileReadsAsDefaults();
    void passwordWithSeparatorsRoundTrips_data();
    void passwordWithSeparatorsRoundTrips();

private:
    QString write(const QByteArray &content);
    // One folder serves the whole test object. Each write truncates the same Config.ini, so no
    // test sees another's content.
    QTemporaryDir m_dir;
};

QString TestIniFile::write(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("Config.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(content);
    return path;
}

void TestIniFile::readsWithoutRegardToCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("as written") << "DBConn"
                                << "Server"
                                << "srv1";
    QTest::newRow("lower") << "dbconn"
                           << "server"
                           << "srv1";
    QTest::newRow("upper") << "DBCONN"
                           << "SERVER"
                           << "srv1";
    // The file has both [Other] and [other]. Keys from each are found, and the "Other custCode"
    // row asks in a different case from the file.
    QTest::newRow("other vs Other") << "other"
                                    << "Awoke"
                                    << "1";
    QTest::newRow("Other custCode") << "OTHER"
                                    << "custcode"
                                    << "客户0001";
    // A key absent from its section reads as an empty string.
    QTest::newRow("missing key") << "DBConn"
                                 << "Port"
                                 << "";
}

void TestIniFile::readsWithoutRegardToCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString path =
        write("\xEF\xBB\xBF[DBConn]\r\nServer = srv1\r\n[Other]\r\ncustCode=客户0001\r\n"
              "[other]\r\nAwoke=1\r\n");
    IniFile ini(path);
    QCOMPARE(ini.value(section, key), expected);
}

void TestIniFile::rewriteKeepsWhatItDoesNotKnow()
{
    const QString path = write("; 注释\n[DBConn]\nServer=a\nMyKey=keep me\n[extra]\nx=1\n");
    IniFile ini(path);
    // The lowercase section and uppercase key still find the existing Server entry.
    QVERIFY(ini.setValue("dbconn", "SERVER", "b"));
    IniFile again(path);
    QCOMPARE(again.value("DBConn", "Server"), QString("b"));
    QCOMPARE(again.value("DBConn", "MyKey"), QString("keep me"));
    QCOMPARE(again.value("extra", "x"), QString("1"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The leading comment line is still first after the rewrite.
    QVERIFY(f.readAll().startsWith("; 注释"));
}

void TestIniFile::newKeyGoesIntoItsSection()
{
    const QString path = write("[login]\nusername=2\n[DBConn]\nServer=a\n");
    IniFile ini(path);
    QVERIFY(ini.setValue("LOGIN", "Category", "0101"));
    // The config section did not exist before. intValue reads back the int that setValue stored.
    QVERIFY(ini.setValue("config", "IsInternet", 1));
    IniFile again(path);
    QCOMPARE(again.value("login", "category"), QString("0101"));
    QCOMPARE(again.intValue("config", "isinternet", -1), 1);
    QCOMPARE(again.intValue("login", "username", -1), 2);
}

void TestIniFile::garbledFileReadsAsDefaults()
{
    // The length is given explicitly because the data starts with a zero byte, which would
    // otherwise end the array at once.
    const QString path = write(QByteArray("\x00\xff\xfe garbage [[[ ==\n=novalue\n", 24));
    IniFile ini(path);
    QCOMPARE(ini.intValue("login", "username", -1), -1);
    const DbParams p = ConnectionConfig::read(ini);
    QCOMPARE(p.driver, DbParams::Driver::SQLite);
    // With nothing readable, the connection settings default to SQLite with a file named k7.db.
    QVERIFY(p.database.endsWith(QStringLiteral("k7.db")));
}

void TestIniFile::passwordWithSeparatorsRoundTrips_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("semicolon") << "pa;ss;Data Source=x";
    QTest::newRow("quotes") << "it's \"quoted\"";
    QTest::newRow("equals and blanks") << "a=b c";
}

void TestIniFile::passwordWithSeparatorsRoundTrips()
{
    QFETCH(QString, password);
    const QString path = write("");
    IniFile ini(path);
    DbParams p;
    p.driver = DbParams::Driver::PostgreSQL;
    p.host = "db.local";
    p.password = password;
    // The driver and a host are set too, so the round trip covers a full PostgreSQL entry and not
    // just the password.
    QVERIFY(ConnectionConfig::write(ini, p));
    IniFile again(path);
    QCOMPARE(ConnectionConfig::read(again).password, password);
    QCOMPARE(ConnectionConfig::read(again).driver, DbParams::Driver::PostgreSQL);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
