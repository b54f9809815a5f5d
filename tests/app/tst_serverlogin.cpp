// Logging in on a server with the operators' roles, through the login dialog.
#include "app/logindialog.h"
#include "model/datamodule.h"
#include "model/passwords.h"
#include "model/serverrights.h"
#include "support/fakeseams.h"
#include "support/rightsserver.h"
#include "support/screentest.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Selects the user by its text in Combo_User, types the password and clicks OK.
void choose(TFrm_Login &dlg, const QString &name, const QString &password)
{
    auto *combo = dlg.findChild<QComboBox *>("Combo_User");
    combo->setCurrentIndex(combo->findText(name));
    dlg.findChild<QLineEdit *>("Edit_Pass")->setText(password);
    QTest::mouseClick(dlg.findChild<QPushButton *>("Btn_ok"), Qt::LeftButton);
}

// Answers the first-password dialog with `typed` in both boxes.
void setFirstPassword(const QString &typed)
{
    // Registered before choose, which is the click the dialog answers to.
    whenModal("Frm_FirstPass", [typed](QWidget *w) {
        w->findChild<QLineEdit *>("Edit_newpass")->setText(typed);
        w->findChild<QLineEdit *>("Edit_ConfirmPass")->setText(typed);
        QTest::mouseClick(w->findChild<QPushButton *>("Btn_OK"), Qt::LeftButton);
    });
}

// The role the connection is logged in as, which the tests compare with the server prefix plus a
// name.
QString sessionUser(Database &db)
{
    return db.value("SELECT session_user::text").toString();
}

// On failure the error is logged and null is returned, which the caller's QVERIFY catches.
std::unique_ptr<TFrm_Data> dataModule(const RightsServer &server, const QString &role,
                                      const QString &password, const QString &dir)
{
    QString error;
    auto db = server.connect(role, password, &error);
    if (!db)
        qWarning("%s", qPrintable(error));
    return db ? std::make_unique<TFrm_Data>(std::move(db), IniFile(dir + "/Config.ini")) : nullptr;
}

} // namespace

// Declares the server under the given name; a non-empty reason skips or fails the test, as the
// server decides.
#define K7_SERVER(name, ...)                                                                       \
    RightsServer name{__VA_ARGS__};                                                                \
    if (!name.reason().isEmpty()) {                                                                \
        if (name.skip())                                                                           \
            QSKIP(qPrintable(name.reason()));                                                      \
        QFAIL(qPrintable(name.reason()));                                                          \
    }

class TestServerLogin : public QObject
{
    Q_OBJECT
private slots:
    void firstLoginSetsThePasswordAndConnectsAsTheOperator();
    void wrongPasswordKeepsTheLoginConnection();
    void administratorsFirstLoginUpgradesTheServer();

private:
    // Holds the Config.ini every test's data module uses.
    QTemporaryDir m_dir;
};

void TestServerLogin::firstLoginSetsThePasswordAndConnectsAsTheOperator()
{
    K7_SERVER(server);
    auto data =
        dataModule(server, ServerRights::kLoginRole, RightsServer::kLoginPassword, m_dir.path());
    QVERIFY(data);
    // Before the login the connection reads the names and nothing else.
    QVERIFY(!data->db().exec("SELECT count(*) FROM Custom"));
    FakeSeams seams;
    TFrm_Login dlg(*data);
    dlg.prepare();
    // Only one name is offered before the first login.
    QCOMPARE(dlg.findChild<QComboBox *>("Combo_User")->count(), 1);
    setFirstPassword("第一个密码");
    // The first login has no password; the first-password dialog supplies one.
    choose(dlg, "Admin", "");
    QVERIFY2(dlg.succeeded(), qPrintable(seams.texts().join(u'\n')));
    QCOMPARE(data->op().name(), QString("Admin"));
    QVERIFY(data->op().right(ServerRights::kAdminRight));
    QCOMPARE(sessionUser(data->db()), server.prefix() + "Admin");
    QVERIFY(data->db().value("SELECT count(*) FROM Custom").isValid());
    // The password was set on the server: the role logs in with it.
    QVERIFY(server.connect("Admin", "第一个密码"));
}

void TestServerLogin::wrongPasswordKeepsTheLoginConnection()
{
    K7_SERVER(server);
    {
        auto login = server.connect(ServerRights::kLoginRole, RightsServer::kLoginPassword);
        QString error;
        QVERIFY2(ServerRights::setFirstPassword(*login, "Admin", "right", &error),
                 qPrintable(error));
    }
    auto data =
        dataModule(server, ServerRights::kLoginRole, RightsServer::kLoginPassword, m_dir.path());
    QVERIFY(data);
    FakeSeams seams;
    TFrm_Login dlg(*data);
    dlg.prepare();
    choose(dlg, "Admin", "wrong");
    QVERIFY(!dlg.succeeded());
    QCOMPARE(seams.texts(), QStringList{"密码错误，请重新输入密码！"});
    // A wrong password leaves the connection on the login role, with no operator logged in.
    QCOMPARE(sessionUser(data->db()), server.prefix() + ServerRights::kLoginRole);
    QVERIFY(!data->op().loggedIn());
    choose(dlg, "Admin", "");
    QCOMPARE(seams.texts().last(), QString("请输入密码！"));
    choose(dlg, "Admin", "right");
    QVERIFY(dlg.succeeded());
    QCOMPARE(sessionUser(data->db()), server.prefix() + "Admin");
}

void TestServerLogin::administratorsFirstLoginUpgradesTheServer()
{
    // A database of the previous version, reached with the owner's login as before.
    K7_SERVER(
        server,
        [](Database &db) {
            // Admin keeps a hashed password from before; 张三 gets an empty one, so he still needs a
            // password.
            db.exec("UPDATE admin SET Password = ? WHERE UserName = 'Admin'",
                    {Passwords::hash("old")});
            db.exec("INSERT INTO admin (UserName, Password, Permit, PartName, IsUser) "
                    "VALUES ('张三', '', 1, '普通用户', 1)");
        },
        false);
    auto data = dataModule(server, "owner", RightsServer::kOwnerPassword, m_dir.path());
    QVERIFY(data);
    // The server rights are not installed until the administrator logs in with upgrade enabled.
    QVERIFY(!ServerRights::isInstalled(data->db()));
    FakeSeams seams;
    TFrm_Login dlg(*data);
    dlg.setServerUpgrade(true);
    dlg.prepare();
    choose(dlg, "Admin", "old");
    QVERIFY2(dlg.succeeded(), qPrintable(seams.texts().join(u'\n')));
    // The messages shown must mention the k7_login role.
    QVERIFY2(seams.texts().join(u'\n').contains("k7_login"), qPrintable(seams.texts().join(u'\n')));
    QVERIFY(ServerRights::isInstalled(server.owner()));
    // He goes on as his own role with the password he typed; the other sets his at his next
    // login.
    QCOMPARE(sessionUser(data->db()), server.prefix() + "Admin");
    QVERIFY(server.connect("Admin", "old"));
    QString error;
    auto login = server.connect("owner", RightsServer::kOwnerPassword);
    QStringList pending;
    // Names still waiting for a password, read through the owner's connection.
    for (const auto &n : ServerRights::loginNames(*login, &error))
        if (n.needsPassword)
            pending << n.name;
    QCOMPARE(pending, QStringList{"张三"});
}

QTEST_MAIN(TestServerLogin)
#include "tst_serverlogin.moc"
