/*
 * Tests the login dialog against an admin table holding Admin and three added operators: an active
 * one whose clear-text password ends in a blank, an inactive one, and one with a hashed password.
 * choose picks a name by its text, types a password and clicks OK, while FakeSeams records the
 * warnings. The tests cover the message for each wrong attempt, the hashing of a clear password on
 * success, which operators are listed, the list position remembered in the ini, and that a failed
 * attempt keeps the earlier login.
 */
#include "app/logindialog.h"
#include "model/datamodule.h"
#include "model/passwords.h"
#include "support/fakeseams.h"
#include "support/testdatamodule.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void attempts_data();
    void attempts();
    void clearTextPasswordIsHashedAtLogin();
    void inactiveOperatorIsNotListed();
    void rememberedPositionIsTheListPosition();
    void failedAttemptKeepsPreviousOperator();
    void singleOperatorIsChosen_data();
    void singleOperatorIsChosen();
    void passwordShowsStars();
};

namespace {
struct Fixture : TestDataModule
{
    Fixture()
    {
        // When the base module could not be set up, no rows are inserted.
        if (!data)
            return;
        Database &db = data->db();
        // The stored password ends in a blank, so only the exact text with the blank matches.
        db.exec("INSERT INTO admin (UserName, Password, Permit, PartName, IsUser) VALUES "
                "(?, ?, 1, ?, 1)",
                {"张三", "abc ", "普通用户"});
        // IsUser 0 marks this operator inactive, and he is left out of the list.
        db.exec("INSERT INTO admin (UserName, Password, Permit, PartName, IsUser) VALUES "
                "(?, ?, 1, ?, 0)",
                {"停用", "", "普通用户"});
        // This operator's password is stored already hashed, and his Permit is 0.
        db.exec("INSERT INTO admin (UserName, Password, Permit, PartName, IsUser) VALUES "
                "(?, ?, 0, ?, 1)",
                {"李四", Passwords::hash("secret"), "超级管理员"});
    }
};

void choose(TFrm_Login &dlg, const QString &name, const QString &password)
{
    auto *combo = dlg.findChild<QComboBox *>("Combo_User");
    // findText gives -1 for an empty or unknown name, which leaves no operator selected; the "no
    // name" row relies on this.
    combo->setCurrentIndex(combo->findText(name));
    dlg.findChild<QLineEdit *>("Edit_Pass")->setText(password);
    QTest::mouseClick(dlg.findChild<QPushButton *>("Btn_ok"), Qt::LeftButton);
}
} // namespace

#define K7_FIXTURE(f) K7_DATA_MODULE(Fixture, f)

void TestLogin::attempts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("message");
    // boxAfter is the password box text after a failure: cleared after a wrong password, kept when
    // no name was chosen.
    QTest::addColumn<QString>("boxAfter");
    QTest::newRow("admin empty") << "Admin"
                                 << "" << true << ""
                                 << "";
    // Admin with a typed password fails with a message that his password is empty.
    QTest::newRow("admin typed") << "Admin"
                                 << "x" << false << "Admin密码为空，您可以直接点击确定按钮登录！"
                                 << "";
    QTest::newRow("no name") << ""
                             << "x" << false << "请选择一个用户名！"
                             << "x";
    // "abc" fails because the stored password needs its trailing blank.
    QTest::newRow("trailing blank needed") << "张三"
                                           << "abc" << false << "密码错误，请重新输入密码！"
                                           << "";
    QTest::newRow("trailing blank typed") << "张三"
                                          << "abc " << true << ""
                                          << "";
    QTest::newRow("empty box") << "张三"
                               << "" << false << "请输入密码！"
                               << "";
    QTest::newRow("hashed right") << "李四"
                                  << "secret" << true << ""
                                  << "";
    QTest::newRow("hashed case counts") << "李四"
                                        << "Secret" << false << "密码错误，请重新输入密码！"
                                        << "";
}

void TestLogin::attempts()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(bool, success);
    QFETCH(QString, message);
    QFETCH(QString, boxAfter);
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Login dlg(*f.data);
    dlg.prepare();
    choose(dlg, name, password);
    QCOMPARE(dlg.succeeded(), success);
    QCOMPARE(seams.lastText(), message);
    // Every failure shows a warning, and nobody is logged in, since the fixture starts without a
    // login.
    if (!success) {
        QCOMPARE(seams.shown.last().caption, QString("警告"));
        QCOMPARE(dlg.findChild<QLineEdit *>("Edit_Pass")->text(), boxAfter);
        QVERIFY(!f.data->op().loggedIn());
    } else {
        QCOMPARE(f.data->op().name(), name);
    }
}

void TestLogin::clearTextPasswordIsHashedAtLogin()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Login dlg(*f.data);
    dlg.prepare();
    choose(dlg, "张三", "abc ");
    QVERIFY(dlg.succeeded());
    const QString stored =
        f.data->db().value("SELECT Password FROM admin WHERE UserName = ?", {"张三"}).toString();
    // After a successful login the clear text is replaced by a hash that still matches only the
    // exact password with its blank.
    QVERIFY(Passwords::isHash(stored));
    QVERIFY(Passwords::matches(stored, "abc "));
    QVERIFY(!Passwords::matches(stored, "abc"));
    QCOMPARE(f.data->op().permit(), 1);
}

void TestLogin::inactiveOperatorIsNotListed()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Login dlg(*f.data);
    dlg.prepare();
    auto *combo = dlg.findChild<QComboBox *>("Combo_User");
    // Three operators are listed, the inactive one is not, and the list cannot be typed into.
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->findText("停用"), -1);
    QVERIFY(!combo->isEditable());
}

void TestLogin::rememberedPositionIsTheListPosition()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    {
        TFrm_Login dlg(*f.data);
        dlg.prepare();
        // Nothing is selected when no position is remembered.
        QCOMPARE(dlg.findChild<QComboBox *>("Combo_User")->currentIndex(), -1);
        choose(dlg, "李四", "wrong"); // failed attempts remember the position too
    }
    // The position is stored as an index in the list, not as a name: the third operator is index
    // 2.
    QCOMPARE(f.data->ini().intValue("login", "username", -1), 2);
    // Another operator listed before him: the same position now names someone else.
    f.data->db().exec("UPDATE admin SET IsUser = 1 WHERE UserName = ?", {"停用"});
    TFrm_Login dlg(*f.data);
    dlg.prepare();
    QCOMPARE(dlg.findChild<QComboBox *>("Combo_User")->currentText(), QString("停用"));
}

void TestLogin::failedAttemptKeepsPreviousOperator()
{
    K7_FIXTURE(f);
    FakeSeams seams;
    TFrm_Login first(*f.data);
    first.prepare();
    choose(first, "Admin", "");
    // Admin holds right 34, and it must still be there after the failed attempt below.
    QVERIFY(f.data->op().right(34));
    TFrm_Login again(*f.data);
    again.prepare();
    choose(again, "李四", "nope");
    QCOMPARE(f.data->op().name(), QString("Admin"));
    QVERIFY(f.data->op().right(34));
}

void TestLogin::singleOperatorIsChosen_data()
{
    QTest::addColumn<int>("remembered");
    QTest::addColumn<int>("current");
    // Both no remembered position and a position past the end of the list fall back to index 0.
    QTest::newRow("nothing remembered") << -1 << 0;
    QTest::newRow("a position past the list") << 4 << 0;
}

// A new installation lists only Admin: he is chosen, nothing is left to pick.
void TestLogin::singleOperatorIsChosen()
{
    QFETCH(int, remembered);
    QFETCH(int, current);
    K7_DATA_MODULE(TestDataModule, f);
    FakeSeams seams;
    // The position is set before prepare reads it.
    f.data->ini().setValue("login", "username", remembered);
    TFrm_Login dlg(*f.data);
    dlg.prepare();
    auto *combo = dlg.findChild<QComboBox *>("Combo_User");
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->currentIndex(), current);
    QCOMPARE(combo->currentText(), QString("Admin"));
}

void TestLogin::passwordShowsStars()
{
    K7_FIXTURE(f);
    TFrm_Login dlg(*f.data);
    auto *pass = dlg.findChild<QLineEdit *>("Edit_Pass");
    QCOMPARE(pass->echoMode(), QLineEdit::Password);
    // The style's password character hint must be '*', so typed characters show as stars.
    QCOMPARE(pass->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, pass),
             int(u'*'));
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
