/*
 * Tests mailing documents end to end and the mail settings around it. sendsOrSaysWhy gives a
 * fixture customer a bill and a quotation, starts a Python SMTP server (or a refusing or silent
 * port), drives ReportMailer and its TFrm_SendMail dialog, and then checks either the received
 * message, its PDF and the T_Schedule activity, or the error shown with nothing sent or noted.
 * buttonsAskTheMailer installs a RecordingMailer and checks what the workspace and bill-editor
 * buttons ask it for. The remaining tests cover saving the options dialog, file permissions when
 * the password lands in Config.ini, and the folding of MailMessage headers.
 */
#include "billeditor/billeditor.h"
#include "customers/customerlist.h"
#include "customers/workspace.h"
#include "mail/documentmail.h"
#include "mail/mailmessage.h"
#include "mail/mailoptionsdialog.h"
#include "mail/mailsettings.h"
#include "mail/reportmailer.h"
#include "mail/sendmaildialog.h"
#include "model/recordset.h"
#include "printing/reportlibrary.h"
#include "printing/reportrunner.h"
#include "support/customerfixture.h"
#include "support/fakeseams.h"
#include "widgets/commands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QToolButton>
#include <QtTest>

namespace {

// Long enough that, when encoded for a header, it must be folded over several lines;
// headerLinesStayShort doubles it for that reason.
const QString kSubject =
    QStringLiteral("请款单 C01S 北京华信国际贸易有限公司：本月运费请查收，谢谢！"
                   "这是一段较长的中文主题，用来检查编码后的折行");

// The local SMTP server of smtpserver.py, stopped with the object.
class SmtpServer
{
public:
    // The destructor body runs before the members are destroyed, so the server is killed and
    // waited for (up to five seconds) before its message directory is removed.
    ~SmtpServer()
    {
        if (m_proc.state() != QProcess::NotRunning) {
            m_proc.kill();
            m_proc.waitForFinished(5000);
        }
    }

    // False with the reason (the test skips) when python3 with aiosmtpd cannot serve.
    bool start(const QStringList &args, QString *why)
    {
        // The interpreter under /usr/bin is tried first, then any python3 on PATH.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"});
        if (python.isEmpty())
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty()) {
            *why = QStringLiteral("python3 is not installed");
            return false;
        }
        // The script's path comes from the K7_SMTP_SERVER macro. --dir is where it writes one JSON
        // file per message, and `args` add login, recipient-rejection or TLS options.
        m_proc.start(python, QStringList{QStringLiteral(K7_SMTP_SERVER), QStringLiteral("--dir"),
                                         m_dir.path()} +
                                 args);
        // Each wait lasts up to ten seconds, and the loop goes on while output remains after a
        // wait ends. Partial lines are skipped until a whole one arrives, and the first whole line
        // decides: "READY 2525" sets port 2525, any other line is taken as the script's complaint.
        while (m_proc.waitForReadyRead(10000) || m_proc.bytesAvailable()) {
            if (!m_proc.canReadLine())
                continue;
            const QString line = QString::fromUtf8(m_proc.readLine()).trimmed();
            if (line.startsWith(QLatin1String("READY "))) {
                port = line.mid(6).toInt();
                // A READY line whose port does not parse to a positive number still counts as a
                // failed start.
                return port > 0;
            }
            *why = QStringLiteral("python3-aiosmtpd cannot run: ") + line;
            return false;
        }
        *why = QStringLiteral("the SMTP server did not start: ") +
               QString::fromUtf8(m_proc.readAllStandardError());
        return false;
    }

    // The decoded messages received so far.
    QList<QJsonObject> messages() const
    {
        // Files are read as 1.json, 2.json and so on, stopping at the first number that does not
        // open. A directory with no messages, as in the rows where the server never started, gives
        // an empty list.
        QList<QJsonObject> out;
        for (int n = 1;; ++n) {
            QFile f(QDir(m_dir.path()).filePath(QStringLiteral("%1.json").arg(n)));
            if (!f.open(QIODevice::ReadOnly))
                return out;
            out << QJsonDocument::fromJson(f.readAll()).object();
        }
    }

    // Zero until start reads the READY line.
    int port = 0;

private:
    QProcess m_proc;
    QTemporaryDir m_dir;
};

// pdftotext writes the text to standard output ("-"); if it fails or produces nothing, the result
// is an empty string.
QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// C01 with a bill and a quotation, its recipient with an address, the office's name.
void prepareCustomer(CustomerFixture &f)
{
    Database &db = f.data->db();
    // Info is emptied first so the office's name is the only row left in it.
    K7_VERIFY_SQL(db, exec("DELETE FROM Info"));
    K7_VERIFY_SQL(db,
                  exec("INSERT INTO Info (Company) VALUES (?)", {QStringLiteral("澜舟国际物流")}));
    K7_VERIFY_SQL(db, exec("UPDATE T_sale SET SaleDate = ?, hj = 1234.5, F_User = ?, oldbill = 'x' "
                           "WHERE BillCode = 'C01S'",
                           {QDate(2026, 12, 1), QStringLiteral("收件公司")}));
    K7_VERIFY_SQL(db,
                  exec("UPDATE Contact SET Company = ?, Email = 'r@y.com' WHERE CustCode = 'C01'",
                       {QStringLiteral("收件公司")}));
    K7_VERIFY_SQL(db,
                  exec("UPDATE T_bj SET bjdate = ? WHERE billcode = 'C01B'", {QDate(2026, 12, 2)}));
    // The customer list is reloaded after the updates, so the current customer and its current
    // bill reflect them; the current bill must come out as C01S.
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QVERIFY(f.data->Qry_Cust->first());
    QCOMPARE(f.data->Qry_BILL->value("BillCode").toString(), QStringLiteral("C01S"));
}

// Records what the screens asked to send.
class RecordingMailer : public DocumentMailer
{
public:
    // Installs itself as the DocumentMailer for its lifetime and uninstalls on destruction, so the
    // screens built afterwards reach this object.
    RecordingMailer() { DocumentMailer::install(this); }
    ~RecordingMailer() override { DocumentMailer::install(nullptr); }
    void mail(QWidget *, const QString &report, Lines lines) override
    {
        // Recorded as "report lines", e.g. "frx_dz 1" for a statement of the stored bill.
        asked << QStringLiteral("%1 %2").arg(report).arg(int(lines));
    }
    QStringList asked;
};

// The menu entry `item` of the button `name` on `screen`.
QAction *menuItem(QWidget *screen, const QString &name, const QString &item)
{
    // The button may be a QToolButton or a QPushButton, and both carry a menu. A missing button, a
    // button without a menu or no action with exactly that text all give nullptr.
    auto *b = screen->findChild<QAbstractButton *>(name);
    QMenu *menu = nullptr;
    if (auto *tool = qobject_cast<QToolButton *>(b))
        menu = tool->menu();
    else if (auto *push = qobject_cast<QPushButton *>(b))
        menu = push->menu();
    if (!menu)
        return nullptr;
    for (QAction *a : menu->actions())
        if (a->text() == item)
            return a;
    return nullptr;
}

// Counts only the activities a document mail writes, so other schedule rows in the fixture do not
// affect the count.
int mailActivities(Database &db)
{
    return db.value("SELECT count(*) FROM T_Schedule WHERE Type = ?", {DocumentMail::kActivityType})
        .toInt();
}

} // namespace

class TestMailSend : public QObject
{
    Q_OBJECT
private slots:
    void sendsOrSaysWhy_data();
    void sendsOrSaysWhy();
    void buttonsAskTheMailer_data();
    void buttonsAskTheMailer();
    void optionsSaveOrSayWhy_data();
    void optionsSaveOrSayWhy();
    void passwordStaysPrivateWithoutKeyring();
    void headerLinesStayShort();
};

void TestMailSend::sendsOrSaysWhy_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<QStringList>("serverArgs");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("security");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("server"); // "aiosmtpd", "closed" port, "silent" listener
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QString>("refusal"); // empty: sent
    QTest::addColumn<QString>("tls");     // the server's: "starttls" or "smtps"
    QTest::addColumn<bool>("trusted");    // its certificate's CA given in the settings
    // With these arguments the server demands user k7 with password s3cret. The "login refused"
    // row uses the same server with a different password.
    const QStringList login = {"--user", "k7", "--password", "s3cret"};
    const QStringList bill = {"a@x.com", "r@y.com"};
    const int none = int(MailSecurity::None);
    QTest::newRow("payment request with login")
        << "frx_Bills" << login << "s3cret" << none << "a@x.com"
        << "aiosmtpd" << bill << "" << QString() << false;
    QTest::newRow("statement to the recipient")
        << "frx_dz" << QStringList() << "" << none << "r@y.com"
        << "aiosmtpd" << bill << "" << QString() << false;
    QTest::newRow("quotation") << "frx_bj" << QStringList() << "" << none << "a@x.com"
                               << "aiosmtpd" << QStringList{"a@x.com"} << "" << QString() << false;
    QTest::newRow("login refused") << "frx_Bills" << login << "wrong" << none << "a@x.com"
                                   << "aiosmtpd" << bill << "拒绝登录" << QString() << false;
    QTest::newRow("unknown recipient")
        << "frx_Bills" << QStringList{"--reject-rcpt", "nobody@x.com"} << "" << none
        << "nobody@x.com"
        << "aiosmtpd" << bill << "拒绝了收件人地址 nobody@x.com" << QString() << false;
    QTest::newRow("STARTTLS required, not offered")
        << "frx_Bills" << QStringList() << "" << int(MailSecurity::StartTls) << "a@x.com"
        << "aiosmtpd" << bill << "不支持 STARTTLS" << QString() << false;
    // "closed": a port that was listened on and then closed, so the connection is refused.
    QTest::newRow("dead server") << "frx_Bills" << QStringList() << "" << none << "a@x.com"
                                 << "closed" << bill << "无法连接邮件服务器" << QString() << false;
    QTest::newRow("STARTTLS with the office's CA")
        << "frx_Bills" << QStringList() << "" << int(MailSecurity::StartTls) << "a@x.com"
        << "aiosmtpd" << bill << ""
        << "starttls" << true;
    QTest::newRow("SSL with the office's CA")
        << "frx_Bills" << QStringList() << "" << int(MailSecurity::Ssl) << "a@x.com"
        << "aiosmtpd" << bill << ""
        << "smtps" << true;
    QTest::newRow("certificate not trusted")
        << "frx_Bills" << QStringList() << "" << int(MailSecurity::StartTls) << "a@x.com"
        << "aiosmtpd" << bill << "加密连接失败"
        << "starttls" << false;
    // "silent": the QTcpServer accepts connections but never answers, so only the Timeout set
    // below ends the send.
    QTest::newRow("silent server") << "frx_Bills" << QStringList() << "" << none << "a@x.com"
                                   << "silent" << bill << "没有响应（超时）" << QString() << false;
}

// The operator's message goes out with the document attached and is noted among the
// customer's activities; a failed send says why, keeps what was typed and notes nothing.
void TestMailSend::sendsOrSaysWhy()
{
    QFETCH(QString, report);
    QFETCH(QStringList, serverArgs);
    QFETCH(QString, password);
    QFETCH(int, security);
    QFETCH(QString, to);
    QFETCH(QString, server);
    QFETCH(QStringList, addresses);
    QFETCH(QString, refusal);
    QFETCH(QString, tls);
    QFETCH(bool, trusted);
    // An empty refusal column means the row expects the mail to go out.
    const bool sent = refusal.isEmpty();
    // pdftotext is needed only to read the attachment of a sent message, so failure rows run
    // without it.
    if (sent && QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed; ./k7 test installs poppler-utils");
    K7_CUSTOMER_FIXTURE(f);
    prepareCustomer(f);
    // QVERIFY in prepareCustomer returns only from that helper, so its failure must be checked
    // here before continuing.
    if (QTest::currentTestFailed())
        return;

    // All three live to the end of the test: the silent row needs the listener open during the
    // send, and the TLS rows need the certificate files there for both server and client.
    SmtpServer smtp;
    QTcpServer listener;
    QTemporaryDir certs;
    int port = 0;
    if (!tls.isEmpty()) {
        // A certificate of the office's own for 127.0.0.1, as a server without a public one has.
        if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty())
            QSKIP("openssl is not installed: no certificate for the TLS server");
        QProcess openssl;
        openssl.setWorkingDirectory(certs.path());
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "key.pem",
                       "-out", "cert.pem", "-days", "2", "-subj", "/CN=localhost", "-addext",
                       "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        QVERIFY(openssl.waitForFinished(30000));
        QCOMPARE(openssl.exitCode(), 0);
        // The last argument becomes --starttls or --smtps, as named in the tls column.
        serverArgs << "--tls" << certs.filePath("cert.pem") << certs.filePath("key.pem")
                   << ("--" + tls);
    }
    if (server == QLatin1String("aiosmtpd")) {
        QString why;
        if (!smtp.start(serverArgs, &why))
            QSKIP(qPrintable(why));
        port = smtp.port;
    } else {
        // Listens on any free localhost port; the number is kept even for the closed row.
        QVERIFY(listener.listen(QHostAddress::LocalHost));
        port = listener.serverPort();
        // Nothing listens there any more: the connection is refused.
        if (server == QLatin1String("closed"))
            listener.close();
    }

    MailSettings settings;
    settings.account.host = QStringLiteral("127.0.0.1");
    settings.account.port = port;
    settings.account.security = MailSecurity(security);
    // A user name is set only when the row has a password, so rows without one send no login.
    settings.account.user = password.isEmpty() ? QString() : QStringLiteral("k7");
    settings.account.password = password;
    settings.account.fromAddress = QStringLiteral("office@lanzhou.example");
    // Only trusted rows name the CA file; the "certificate not trusted" row reaches the same kind
    // of server without it and must fail the encrypted connection.
    if (trusted)
        settings.account.caFile = certs.filePath("cert.pem");
    settings.fromName = QStringLiteral("澜舟国际物流");
    settings.subjectTemplate = MailSettings::kDefaultSubject;
    settings.bodyTemplate = MailSettings::kDefaultBody;
    bool inKeyring = false;
    QString error;
    QVERIFY2(MailSettingsStore::save(f.data->ini(), settings, &inKeyring, &error),
             qPrintable(error));
    // The silent-server row depends on this timeout to end with its timeout message.
    QVERIFY(f.data->ini().setValue("Mail", "Timeout", 2));

    QTemporaryDir reports;
    ReportLibrary library(reports.path());
    // Reports are installed into the empty temporary directory and then loaded, so the runner can
    // produce the PDF for each report name.
    library.installMissing();
    library.loadAll();
    ReportRunner runner(*f.data, library);
    ReportMailer mailer(*f.data, runner);
    FakeSeams seams;
    // A line holding only "." would end the message data in SMTP unless it is escaped, so the
    // received text must still equal this body.
    const QString body = QStringLiteral("王经理：\n附件请查收。\n.\n澜舟");
    bool shown = false, accepted = false, stillOpen = false;
    QString subjectAfter, bodyAfter, attachment;
    // The hook receives the dialog instead of the operator. It checks the offered addresses, reads
    // the attachment label, types recipient, subject and body, presses send, and then records the
    // result, whether the dialog stayed visible, and the subject and body left in it.
    mailer.setShowDialog([&](TFrm_SendMail &d) {
        shown = true;
        auto *toBox = d.findChild<QComboBox *>("combo_to");
        QStringList offered;
        for (int i = 0; i < toBox->count(); ++i)
            offered << toBox->itemText(i);
        QCOMPARE(offered, addresses);
        attachment = d.findChild<QLabel *>("label_attachment")->text();
        d.show();
        toBox->setEditText(to);
        d.findChild<QLineEdit *>("edit_subject")->setText(kSubject);
        d.findChild<QPlainTextEdit *>("memo_body")->setPlainText(body);
        accepted = d.send();
        stillOpen = d.isVisible();
        subjectAfter = d.subject();
        bodyAfter = d.body();
    });
    // OfCurrentBill sends the stored current bill, C01S for bills and statements; the quotation
    // report uses the quotation C01B.
    mailer.mail(nullptr, report, DocumentMailer::Lines::OfCurrentBill);
    QVERIFY2(shown, qPrintable(seams.texts().join('|')));
    const QString doc = DocumentMail::documentName(report);
    const QString number = report == "frx_bj" ? QStringLiteral("C01B") : QStringLiteral("C01S");
    QVERIFY2(attachment.startsWith(doc + '-' + number + ".pdf"), qPrintable(attachment));

    // A failed send keeps the dialog open with what was typed, shows exactly one message naming
    // the reason, writes no activity and delivers nothing.
    if (!sent) {
        QVERIFY(!accepted);
        QVERIFY(stillOpen);
        QCOMPARE(subjectAfter, kSubject);
        QCOMPARE(bodyAfter, body);
        QCOMPARE(seams.shown.size(), 1);
        QVERIFY2(seams.lastText().contains(refusal), qPrintable(seams.lastText()));
        QCOMPARE(mailActivities(f.data->db()), 0);
        QCOMPARE(smtp.messages().size(), 0);
        return;
    }
    QVERIFY2(accepted, qPrintable(seams.texts().join('|')));
    // Success shows no message box at all.
    QVERIFY(seams.shown.isEmpty());
    const QList<QJsonObject> received = smtp.messages();
    QCOMPARE(received.size(), 1);
    const QJsonObject m = received.first();
    // Both the envelope recipient and the To header must be the address typed into the combo box.
    QCOMPARE(m["rcpt_tos"].toArray().first().toString(), to);
    QCOMPARE(m["to"].toString(), to);
    QCOMPARE(m["mail_from"].toString(), QStringLiteral("office@lanzhou.example"));
    QCOMPARE(m["from"].toString(), QStringLiteral("澜舟国际物流 <office@lanzhou.example>"));
    QCOMPARE(m["subject"].toString(), kSubject);
    // Line ends are normalized to "\n" and surrounding whitespace trimmed before comparing with
    // what was typed.
    QCOMPARE(m["text"].toString().replace("\r\n", "\n").trimmed(), body);
    const QJsonArray files = m["attachments"].toArray();
    QCOMPARE(files.size(), 1);
    const QJsonObject pdf = files.first().toObject();
    QCOMPARE(pdf["filename"].toString(), doc + '-' + number + ".pdf");
    QCOMPARE(pdf["type"].toString(), QStringLiteral("application/pdf"));
    // The server saved the attachment at this path, and its text must contain the document number,
    // e.g. C01S.
    const QString text = pdfText(pdf["path"].toString());
    QVERIFY2(text.contains(number), qPrintable(text));

    QCOMPARE(mailActivities(f.data->db()), 1);
    QSqlQuery q = f.data->db().query("SELECT CustCode, Subject, Contact, Memo FROM T_Schedule "
                                     "WHERE Type = ?",
                                     {DocumentMail::kActivityType});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("C01"));
    QCOMPARE(q.value(1).toString(), QStringLiteral("发送%1 %2 给 %3").arg(doc, number, to));
    QCOMPARE(q.value(2).toString(), to);
    QVERIFY(q.value(3).toString().contains(kSubject));
    // The workspace's activity list stands on the customer and shows it.
    bool listed = false;
    for (int r = 0; r < f.data->Qry_Schedule->rowCount(); ++r)
        listed |= f.data->Qry_Schedule->value(r, "Type").toString() == DocumentMail::kActivityType;
    QVERIFY(listed);
}

void TestMailSend::buttonsAskTheMailer_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("item"); // empty: the button itself
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("warning");
    // The workspace sends the stored bill (Lines::OfCurrentBill is 1), the editor what it
    // holds (0), and only a bill that is stored.
    QTest::newRow("workspace statement") << "workspace"
                                         << "Btn_Mail_Bill"
                                         << "对账单"
                                         << "frx_dz 1"
                                         << "";
    QTest::newRow("workspace payment request") << "workspace"
                                               << "Btn_Mail_Bill"
                                               << "请款单"
                                               << "frx_Bills 1"
                                               << "";
    QTest::newRow("workspace quotation") << "workspace"
                                         << "Btn_Mail_bj"
                                         << ""
                                         << "frx_bj 1"
                                         << "";
    QTest::newRow("editor statement") << "edit"
                                      << "Btn_Mail"
                                      << "对账单"
                                      << "frx_dz 0"
                                      << "";
    QTest::newRow("editor payment request") << "edit"
                                            << "Btn_Mail"
                                            << "请款单"
                                            << "frx_Bills 0"
                                            << "";
    // In Add mode the bill is not stored, so the mailer is never asked and one warning is the only
    // output.
    QTest::newRow("new bill not saved") << "add"
                                        << "Btn_Mail"
                                        << "请款单"
                                        << ""
                                        << "请先保存单据，再发送邮件";
}

void TestMailSend::buttonsAskTheMailer()
{
    QFETCH(QString, screen);
    QFETCH(QString, button);
    QFETCH(QString, item);
    QFETCH(QString, asked);
    QFETCH(QString, warning);
    K7_CUSTOMER_FIXTURE(f);
    FakeSeams seams;
    f.loginWith("张三", 1, {21, 22, 23, 31, 32});
    QVERIFY(CustomerList::load(*f.data, CustomerList::all()));
    QVERIFY(f.data->Qry_Cust->first());
    // Installed before the screen is built and alive until the test ends, so every mail request
    // the screen makes reaches it.
    RecordingMailer mailer;
    Commands commands;
    std::unique_ptr<QWidget> w;
    // The workspace is TFrm_Custom; "add" and "edit" build the bill editor in Add or Edit mode.
    if (screen == "workspace")
        w = std::make_unique<TFrm_Custom>(*f.data, commands);
    else
        w = std::make_unique<TFrm_AddBill>(*f.data, screen == "add" ? TFrm_AddBill::Mode::Add
                                                                    : TFrm_AddBill::Mode::Edit);
    // An empty item means the button itself acts, and it must be enabled; otherwise the named menu
    // entry is triggered.
    if (item.isEmpty()) {
        auto *b = w->findChild<QAbstractButton *>(button);
        QVERIFY(b);
        QVERIFY(b->isEnabled());
        b->click();
    } else {
        QAction *a = menuItem(w.get(), button, item);
        QVERIFY(a);
        a->trigger();
    }
    // Exactly the one expected request or none, and exactly the expected warning or no message.
    QCOMPARE(mailer.asked, asked.isEmpty() ? QStringList() : QStringList{asked});
    QCOMPARE(seams.texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
}

void TestMailSend::optionsSaveOrSayWhy_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus"); // the box put right; empty when saved
    QTest::newRow("saved") << "office@lanzhou.example"
                           << ""
                           << "已保存"
                           << "";
    QTest::newRow("sender not an address") << "office at lanzhou"
                                           << ""
                                           << "不是有效的电子邮件地址"
                                           << "edit_from";
    QTest::newRow("CA file missing") << "office@lanzhou.example"
                                     << "/nonexistent/ca.pem"
                                     << "CA 证书文件"
                                     << "edit_cafile";
}

// "邮件设置" stores every setting or, naming the box, none.
void TestMailSend::optionsSaveOrSayWhy()
{
    QFETCH(QString, from);
    QFETCH(QString, caFile);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Config.ini"));
    FakeSeams seams;
    TFrm_MailOptions dlg(ini);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The surrounding spaces must be trimmed on save; the saved host is compared without them.
    dlg.findChild<QLineEdit *>("edit_server")->setText(" smtp.lanzhou.example ");
    // Index 2 of the security box must be stored as MailSecurity::Ssl.
    dlg.findChild<QComboBox *>("combo_security")->setCurrentIndex(2);
    dlg.findChild<QLineEdit *>("edit_user")->setText("office");
    dlg.findChild<QLineEdit *>("edit_password")->setText(QStringLiteral("口令1"));
    dlg.findChild<QLineEdit *>("edit_from")->setText(from);
    dlg.findChild<QLineEdit *>("edit_cafile")->setText(caFile);
    dlg.findChild<QLineEdit *>("edit_subject")->setText(QStringLiteral("{单据}{编号}"));
    const bool saved = dlg.save();
    QCOMPARE(saved, focus.isEmpty());
    // Saving shows exactly one message either way: the confirmation or the reason for refusing.
    QCOMPARE(seams.shown.size(), 1);
    QVERIFY2(seams.lastText().contains(message), qPrintable(seams.lastText()));
    // Reading through a new IniFile checks what reached the file, not what the dialog holds.
    IniFile again(dir.filePath("Config.ini"));
    const MailSettings s = MailSettingsStore::load(again);
    if (!saved) {
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // A refused save stores nothing, so even the valid server name is absent from the file.
        QVERIFY(s.account.host.isEmpty());
        QCOMPARE(dlg.findChild<QLineEdit *>("edit_from")->text(), from);
        return;
    }
    QCOMPARE(s.account.host, QStringLiteral("smtp.lanzhou.example"));
    QCOMPARE(s.account.security, MailSecurity::Ssl);
    QCOMPARE(s.account.user, QStringLiteral("office"));
    QCOMPARE(s.account.password, QStringLiteral("口令1"));
    QCOMPARE(s.account.fromAddress, from);
    QCOMPARE(s.subjectTemplate, QStringLiteral("{单据}{编号}"));
}

// Without a desktop keyring the password goes into Config.ini, which only its owner may read.
void TestMailSend::passwordStaysPrivateWithoutKeyring()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Config.ini");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file already has another section and is readable by group and others; saving must
        // take those rights away and keep the DBConn section.
        f.write("[DBConn]\r\nDriver=SQLite\r\n");
        f.close();
        QVERIFY(f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                 QFile::ReadOther));
    }
    IniFile ini(path);
    MailSettings s;
    s.account.host = "smtp.example.com";
    // Quotes, ";" and "=" in the password, and a real newline beside a literal backslash-n in the
    // body, must all read back unchanged.
    s.account.password = QStringLiteral("密码;=\"x");
    s.subjectTemplate = "{单据}";
    s.bodyTemplate = QStringLiteral("第一行\n第二行\\n");
    // Starts true, so the test goes past the skip only when save reports that the keyring was not
    // used.
    bool inKeyring = true;
    QString error;
    QVERIFY2(MailSettingsStore::save(ini, s, &inKeyring, &error), qPrintable(error));
    if (inKeyring)
        QSKIP("a desktop keyring answers here: the password went there");
    const QFile::Permissions p = QFile::permissions(path);
    QVERIFY(p & QFile::ReadOwner);
    // After saving, neither group nor others may read or write the file.
    QVERIFY(!(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
    IniFile again(path);
    const MailSettings read = MailSettingsStore::load(again);
    QCOMPARE(read.account.password, s.account.password);
    QCOMPARE(read.bodyTemplate, s.bodyTemplate);
    QCOMPARE(again.value("DBConn", "Driver"), QStringLiteral("SQLite"));
}

// Long Chinese subjects and file names are folded: no header line passes 78 characters.
void TestMailSend::headerLinesStayShort()
{
    MailMessage m;
    m.fromAddress = "office@example.com";
    // A long name and a long file name with Chinese characters both need encoding and folding in
    // their headers.
    m.fromName = QStringLiteral("澜舟国际物流有限公司厦门分公司业务部");
    m.to = "a@x.com";
    m.subject = kSubject + kSubject;
    m.body = QStringLiteral("正文");
    m.attachments << MailAttachment{
        QStringLiteral("请款单-北京华信国际贸易有限公司-KH0001202612010001.pdf"), "application/pdf",
        QByteArray(5000, 'x')};
    // A fixed time at UTC+8 and a fixed Message-ID make the output repeatable.
    const QByteArray mime = m.toMime(
        QDateTime(QDate(2026, 12, 13), QTime(9, 30), QTimeZone(8 * 3600)), "<1@example.com>");
    QVERIFY2(mime.contains("Date: Sun, 13 Dec 2026 09:30:00 +0800\r\n"),
             mime.mid(mime.indexOf("Date:"), 60).constData());
    for (const QByteArray &line : mime.split('\n')) {
        // Splitting on "\n" leaves the "\r" at each line's end, so 78 characters plus the CR make
        // 79 bytes.
        QVERIFY2(line.size() <= 79, line.constData()); // 78 and the CR
        // No line may start with "." because in SMTP a lone dot ends the data.
        QVERIFY2(!line.startsWith('.'), line.constData());
    }
    // Every line must end in CRLF: "\n\n" would mean a bare LF line end before an empty line.
    QVERIFY(!mime.contains("\n\n"));
    QVERIFY(MailMessage::isAddress("a.b@x.com.cn"));
    // Rejected: empty, a domain without a dot, a space, angle brackets, two addresses and a
    // missing local part.
    for (const char *bad : {"", "a@x", "a b@x.com", "<a@x.com>", "a@x.com;b@x.com", "@x.com"})
        QVERIFY2(!MailMessage::isAddress(QString::fromLatin1(bad)), bad);
}

QTEST_MAIN(TestMailSend)
#include "tst_mailsend.moc"
