// The encrypted connection: a private server with a certificate made here, reached with
// libpq's sslmode through Config.ini.
#include "model/apphome.h"
#include "model/connectionconfig.h"
#include "model/database.h"
#include "model/inifile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// Used both as the server superuser's password file and as the password the client sends.
const QString kPassword = QStringLiteral("ssl-test-pw");

// Runs a program; empty when it succeeded, else its output.
QString run(const QString &program, const QStringList &args, const QString &dir = {})
{
    // Output and errors are merged, so a failure message carries what the program printed on
    // either channel.
    QProcess p;
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A failure is a run that passes the 120000 ms (two minute) limit, crashes, or exits non-zero;
    // the message is the command line, its output and QProcess's error text.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + u' ' + args.join(u' ') + QStringLiteral(": ") +
               QString::fromLocal8Bit(p.readAll()) + p.errorString();
    return {};
}

// Runs the arguments as the postgres user through runuser, which needs root; initTestCase checks
// for root first.
QString asPostgres(const QStringList &args)
{
    return run(QStringLiteral("runuser"), QStringList{"-u", "postgres", "--"} + args);
}

// Picks the highest numbered server folder under /usr/lib/postgresql, comparing names as integers.
// With 14 and 16 present it returns /usr/lib/postgresql/16/bin/. A non-numeric name converts to 0
// and sorts first.
QString pgBin()
{
    const QStringList versions =
        QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (versions.isEmpty())
        return {};
    QStringList sorted = versions;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
    // Keeps the trailing slash so callers append the program name directly.
    return QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(sorted.last());
}

} // namespace

// m_dir holds the certificates, password file, data directory and log for the whole run. m_port is
// the port the server was started on, and m_started tells cleanupTestCase whether there is a
// server to stop.
class TestSslConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void connect_data();
    void connect();
    void configIniChoosesTheMode();
    void cleanupTestCase();

private:
    QString makeCertificates();
    DbParams params(const QString &host, const QString &mode, const QString &root) const;

    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_started = false;
};

// Returns the first openssl error, or an empty string when every certificate was made.
QString TestSslConnection::makeCertificates()
{
    const QString d = m_dir.path();
    const QString openssl = QStringLiteral("openssl");
    // Our root, a server certificate it signs for "localhost" only, and a root of strangers.
    for (const QString &root : {QStringLiteral("root"), QStringLiteral("other")})
        if (QString e =
                run(openssl,
                    {"req", "-new", "-x509", "-days", "2", "-nodes", "-subj", "/CN=k7 test " + root,
                     "-keyout", root + ".key", "-out", root + ".crt"},
                    d);
            !e.isEmpty())
            return e;
    // The subjectAltName lists only DNS:localhost, so verify-full accepts "localhost" but refuses
    // 127.0.0.1.
    QFile ext(d + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly) || ext.write("subjectAltName = DNS:localhost\n") < 0)
        return QStringLiteral("cannot write server.ext");
    ext.close();
    if (QString e = run(openssl,
                        {"req", "-new", "-nodes", "-subj", "/CN=localhost", "-keyout", "server.key",
                         "-out", "server.csr"},
                        d);
        !e.isEmpty())
        return e;
    // Signs the request with root. -CAcreateserial writes the serial file that x509 needs on its
    // first use.
    return run(openssl,
               {"x509", "-req", "-in", "server.csr", "-CA", "root.crt", "-CAkey", "root.key",
                "-CAcreateserial", "-days", "2", "-extfile", "server.ext", "-out", "server.crt"},
               d);
}

// Builds a private PostgreSQL server that accepts only encrypted connections on the loopback
// address, then starts it on a random free port.
void TestSslConnection::initTestCase()
{
    // Runs only where a PostgreSQL test setup is declared through K7_PG_HOST or CI.
    if (qEnvironmentVariable("K7_PG_HOST").isEmpty() && qEnvironmentVariable("CI").isEmpty())
        QSKIP("no PostgreSQL test set-up (K7_PG_HOST): this test starts a server of its own");
    if (geteuid() != 0)
        QSKIP("starting a private server needs root (it runs as the postgres user)");
    m_bin = pgBin();
    QVERIFY2(!m_bin.isEmpty(), "PostgreSQL is not installed");
    QVERIFY(m_dir.isValid());
    const QString d = m_dir.path();
    QVERIFY2(makeCertificates().isEmpty(), qPrintable(makeCertificates()));
    QFile pw(d + QStringLiteral("/pw"));
    QVERIFY(pw.open(QIODevice::WriteOnly));
    pw.write(kPassword.toUtf8());
    pw.close();
    // The server runs as postgres and must read the password file and certificates; 755 lets it
    // enter the temporary folder.
    QVERIFY(run("chown", {"-R", "postgres", d}).isEmpty());
    QVERIFY(run("chmod", {"755", d}).isEmpty());
    const QString data = d + QStringLiteral("/data");
    // Creates a UTF8 cluster whose superuser k7 logs in by scram-sha-256 with kPassword.
    QString e = asPostgres({m_bin + "initdb", "-D", data, "-A", "scram-sha-256", "--pwfile",
                            d + "/pw", "-U", "k7", "-E", "UTF8"});
    QVERIFY2(e.isEmpty(), qPrintable(e));
    // Only encrypted connections are let in.
    QFile hba(data + QStringLiteral("/pg_hba.conf"));
    QVERIFY(hba.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Only hostssl lines for IPv4 and IPv6 loopback, so a plain TCP connection matches no line and
    // is refused.
    hba.write("hostssl all all 127.0.0.1/32 scram-sha-256\n"
              "hostssl all all ::1/128 scram-sha-256\n");
    hba.close();
    // The server resolves relative ssl_cert_file and ssl_key_file paths against the data
    // directory, so the files are copied there.
    for (const char *f : {"server.crt", "server.key"})
        QVERIFY(QFile::copy(d + u'/' + QLatin1String(f), data + u'/' + QLatin1String(f)));
    QVERIFY(run("chown",
                {"postgres", data + "/server.crt", data + "/server.key", data + "/pg_hba.conf"})
                .isEmpty());
    // PostgreSQL refuses to use a key file that group or others can read.
    QVERIFY(run("chmod", {"600", data + "/server.key"}).isEmpty());
    // Up to five tries, each on a port from 40000 to 59999, in case one is taken. -k puts the
    // socket in the temporary folder and -w waits until the server is ready.
    for (int attempt = 0; attempt < 5 && !m_started; ++attempt) {
        m_port = int(QRandomGenerator::global()->bounded(40000, 60000));
        const QString opts = QStringLiteral("-p %1 -h 127.0.0.1 -k %2 -c ssl=on -c "
                                            "ssl_cert_file=server.crt -c ssl_key_file=server.key")
                                 .arg(m_port)
                                 .arg(d);
        e = asPostgres({m_bin + "pg_ctl", "-D", data, "-o", opts, "-l", d + "/log", "-w", "start"});
        m_started = e.isEmpty();
    }
    QVERIFY2(m_started, qPrintable(e));
}

// An immediate stop is enough, as the data folder goes away with m_dir.
void TestSslConnection::cleanupTestCase()
{
    if (m_started)
        asPostgres(
            {m_bin + "pg_ctl", "-D", m_dir.path() + "/data", "-m", "immediate", "-w", "stop"});
}

// Connects as k7 to the database postgres. An empty root leaves sslRootCert empty; any other name
// becomes a path in m_dir, and missing.crt names a file never created.
DbParams TestSslConnection::params(const QString &host, const QString &mode,
                                   const QString &root) const
{
    DbParams p;
    p.driver = DbParams::Driver::PostgreSQL;
    p.host = host;
    p.port = m_port;
    p.database = QStringLiteral("postgres");
    p.user = QStringLiteral("k7");
    p.password = kPassword;
    p.sslMode = mode;
    p.sslRootCert = root.isEmpty() ? QString() : m_dir.filePath(root);
    return p;
}

void TestSslConnection::connect_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("root");
    // Otherwise the text is a part the driver's error must contain.
    QTest::addColumn<QString>("refusal"); // empty: it connects, encrypted

    QTest::newRow("verify-full, the server's name") << "localhost"
                                                    << "verify-full"
                                                    << "root.crt"
                                                    << "";
    QTest::newRow("verify-full, another name for the server") << "127.0.0.1"
                                                              << "verify-full"
                                                              << "root.crt"
                                                              << "does not match host name";
    QTest::newRow("verify-full, a stranger's root") << "localhost"
                                                    << "verify-full"
                                                    << "other.crt"
                                                    << "certificate verify failed";
    QTest::newRow("verify-full, no root certificate file") << "localhost"
                                                           << "verify-full"
                                                           << "missing.crt"
                                                           << "root certificate file";
    QTest::newRow("require encrypts without checking") << "127.0.0.1"
                                                       << "require"
                                                       << ""
                                                       << "";
    QTest::newRow("disable is turned away by hostssl") << "localhost"
                                                       << "disable"
                                                       << ""
                                                       << "no encryption";
}

// A refused row must fail to open and report its expected text. A connecting row must show
// encryption on its own backend, before and after a reconnect.
void TestSslConnection::connect()
{
    QFETCH(QString, host);
    QFETCH(QString, mode);
    QFETCH(QString, root);
    QFETCH(QString, refusal);
    const DbParams p = params(host, mode, root);
    QString error;
    auto db = Database::open(p, &error);
    if (!refusal.isEmpty()) {
        QVERIFY(!db);
        QVERIFY2(error.contains(refusal), qPrintable(error));
        // The operator is told what failed before the driver's words.
        if (mode != QLatin1String("disable"))
            QVERIFY2(ConnectionConfig::failureReason(p, error).contains(
                         QStringLiteral("加密连接未能建立")),
                     qPrintable(ConnectionConfig::failureReason(p, error)));
        return;
    }
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(db->value("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").toBool(), true);
    // A reconnection keeps the options.
    QVERIFY2(db->reconnect(), qPrintable(db->lastError()));
    QCOMPARE(db->value("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").toBool(), true);
}

// Writes the parameters to Config.ini and connects from the file alone, first with a good host and
// then with settings that must be refused.
void TestSslConnection::configIniChoosesTheMode()
{
    // The root certificate beside Config.ini, named relative to the program's folder.
    AppHome::set(m_dir.path());
    IniFile ini(m_dir.filePath(QStringLiteral("Config.ini")));
    DbParams p = params(QStringLiteral("localhost"), QStringLiteral("verify-full"), {});
    // A bare file name, resolved against the folder given to AppHome::set.
    p.sslRootCert = QStringLiteral("root.crt");
    QVERIFY(ConnectionConfig::write(ini, p));
    QCOMPARE(ini.value("DBConn", "SSLMode"), QStringLiteral("verify-full"));
    QString error;
    auto db = ConnectionConfig::connect(ini, &error);
    QVERIFY2(db, qPrintable(error));
    QCOMPARE(db->value("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()").toBool(), true);
    ini.setValue("DBConn", "Server", "127.0.0.1");
    QVERIFY(!ConnectionConfig::connect(ini, &error));
    // verify is not a valid mode, and the error must name the SSLMode setting.
    ini.setValue("DBConn", "SSLMode", "verify");
    QVERIFY(!ConnectionConfig::connect(ini, &error));
    QVERIFY2(error.contains("SSLMode"), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestSslConnection)
#include "tst_sslconnection.moc"
