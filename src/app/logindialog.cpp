/*
 * Runs the operator login in one of two modes, chosen when the dialog is first shown. When
 * ServerRights reports the roles as installed, the list holds login names, each carrying its role
 * and a pending-password flag, and the password is checked by reconnecting as that role. Otherwise
 * the names come from the admin table, the stored password is compared locally, and a clear-text
 * password is hashed on its first use. Both paths end in succeed, which logs the operator in and
 * accepts the dialog; the list position is saved after every attempt.
 */
#include "logindialog.h"

#include "model/apphome.h"
#include "model/connectionconfig.h"
#include "model/database.h"
#include "model/datamodule.h"
#include "model/passwords.h"
#include "model/serverrights.h"
#include "operators/firstpassword.h"
#include "widgets/passwordbox.h"
#include "widgets/seams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {
const QString kWarn = QStringLiteral("警告");
// Item data roles in the user list: the first holds the server role name, the second whether the
// operator must set a first password. Both are filled only in server mode.
constexpr int kRoleData = Qt::UserRole;
constexpr int kPendingData = Qt::UserRole + 1;

// The server's error text is matched literally. These two phrases mean the credentials were
// refused rather than the connection failing, and they select the wrong-password message over the
// general failure reason.
bool refusedLogin(const QString &serverText)
{
    return serverText.contains(QLatin1String("password authentication failed")) ||
           serverText.contains(QLatin1String("no password supplied"));
}
} // namespace

TFrm_Login::TFrm_Login(TFrm_Data &data, QWidget *parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("TFrm_Login"));
    setWindowTitle(QString::fromUtf16(kTitle));
    auto *layout = new QVBoxLayout(this);
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Image1"));
    QPixmap picture;
    if (picture.load(AppHome::path(QStringLiteral("IMG/Login.jpg"))))
        m_image->setPixmap(picture);
    else
        m_image->hide();
    layout->addWidget(m_image);
    auto *hint = new QLabel(QStringLiteral("请选择操作员姓名并输入相应密码"), this);
    hint->setObjectName(QStringLiteral("Label2"));
    layout->addWidget(hint);
    auto *grid = new QGridLayout;
    auto *l1 = new QLabel(QStringLiteral("用户名称："), this);
    l1->setObjectName(QStringLiteral("Label1"));
    m_user = new QComboBox(this);
    m_user->setObjectName(QStringLiteral("Combo_User"));
    m_user->setEditable(false);
    auto *l3 = new QLabel(QStringLiteral("用户密码："), this);
    l3->setObjectName(QStringLiteral("Label3"));
    m_pass = new QLineEdit(this);
    m_pass->setObjectName(QStringLiteral("Edit_Pass"));
    hideAsStars(m_pass);
    grid->addWidget(l1, 0, 0);
    grid->addWidget(m_user, 0, 1);
    grid->addWidget(l3, 1, 0);
    grid->addWidget(m_pass, 1, 1);
    layout->addLayout(grid);
    auto *initial = new QLabel(QStringLiteral("初始用户为：“Admin” 密码为空"), this);
    initial->setObjectName(QStringLiteral("Label4"));
    layout->addWidget(initial);
    auto *buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("确定(&Y)"), this);
    m_ok->setObjectName(QStringLiteral("Btn_ok"));
    m_ok->setDefault(true);
    m_exitButton = new QPushButton(QStringLiteral("取消(&C)"), this);
    m_exitButton->setObjectName(QStringLiteral("Btn_Exit"));
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_exitButton);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    // With a fixed size constraint the dialog takes its contents' size, so a hidden image makes it
    // smaller; 380 is only the minimum width.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_ok, &QPushButton::clicked, this, &TFrm_Login::tryLogin);
    // Only this button sets m_exit, which the caller reads through exitRequested. Closing the
    // dialog any other way rejects it without ending the program.
    connect(m_exitButton, &QPushButton::clicked, this, [this] {
        m_exit = true;
        reject();
    });
    connect(m_user, &QComboBox::activated, this, [this] { m_pass->setFocus(); });
}

void TFrm_Login::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Runs prepare only on the first show, so the database is read when the dialog actually
    // appears. Later shows keep the list and whatever was typed.
    if (!m_prepared)
        prepare();
}

void TFrm_Login::prepare()
{
    // The flag is set before reading, so a failed read is not retried on the next show; the list
    // then stays empty.
    m_prepared = true;
    m_user->clear();
    Database &db = m_data.db();
    m_serverRoles = ServerRights::isInstalled(db);
    if (m_serverRoles) {
        // Before a login the connection may read these names and nothing else.
        QString error;
        const QList<ServerRights::LoginName> names = ServerRights::loginNames(db, &error);
        if (!error.isEmpty()) {
            Prompt::error(this, kWarn, QStringLiteral("读取操作员列表失败：") + error);
            return;
        }
        if (auto *initial = findChild<QLabel *>(QStringLiteral("Label4")))
            initial->setText(QStringLiteral("初始用户为：“Admin”，第一次登录时设置密码"));
        for (const ServerRights::LoginName &n : names) {
            m_user->addItem(n.name, n.role);
            m_user->setItemData(m_user->count() - 1, n.needsPassword, kPendingData);
        }
    } else {
        QSqlQuery q =
            db.query(QStringLiteral("SELECT UserName FROM admin WHERE IsUser = 1 ORDER BY UserID"));
        if (!q.isActive()) {
            Prompt::error(this, kWarn, QStringLiteral("读取操作员列表失败：") + db.lastError());
            return;
        }
        while (q.next())
            m_user->addItem(q.value(0).toString());
    }
    // The saved value is a list position, not a user id. Out-of-range values and the default -1
    // fall through: with one operator and nothing saved, pos is -1 and index 0 is chosen, while
    // with three operators nothing is selected.
    const int pos = m_data.ini().intValue(QStringLiteral("login"), QStringLiteral("username"), -1);
    // Nobody chosen before: with a single operator (a new installation) there is no choice.
    const bool remembered = pos >= 0 && pos < m_user->count();
    m_user->setCurrentIndex(remembered ? pos : (m_user->count() == 1 ? 0 : -1));
    m_pass->setFocus();
}

void TFrm_Login::tryLogin()
{
    const QString name = m_user->currentText();
    const QString typed = m_pass->text();
    if (m_serverRoles && !name.trimmed().isEmpty())
        tryServerLogin(name, typed);
    else
        tryLocalLogin(name, typed);
    if (!m_success)
        rememberPosition();
}

void TFrm_Login::succeed(const QString &name, int permit)
{
    m_data.op().login(m_data.db(), name, permit);
    m_success = true;
    rememberPosition();
    accept();
}

void TFrm_Login::tryServerLogin(const QString &name, const QString &typed)
{
    Database &db = m_data.db();
    const int index = m_user->currentIndex();
    const QString role = m_user->itemData(index, kRoleData).toString();
    QString password = typed;
    // An operator without a password first sets one in a separate dialog, and the typed text is
    // ignored. The item's flag is cleared after the server stores the new password, so a retry
    // after a failed reconnect takes the normal path.
    if (m_user->itemData(index, kPendingData).toBool()) {
        TFrm_FirstPass first(name, this);
        if (first.exec() != QDialog::Accepted)
            return;
        password = first.password();
        QString error;
        if (!ServerRights::setFirstPassword(db, name, password, &error)) {
            Prompt::error(this, kWarn, QStringLiteral("设置密码失败：") + error);
            return;
        }
        m_user->setItemData(index, false, kPendingData);
    } else if (typed.isEmpty()) {
        Prompt::error(this, kWarn, QStringLiteral("请输入密码！"));
        m_pass->setFocus();
        return;
    }
    // The server decides: the password is checked by reconnecting as the operator's role.
    if (!db.switchUser(role, password)) {
        if (refusedLogin(db.lastError()))
            Prompt::error(this, kWarn, QStringLiteral("密码错误，请重新输入密码！"));
        else
            Prompt::error(this, kWarn,
                          QStringLiteral("登录失败：") +
                              ConnectionConfig::failureReason(db.params(), db.lastError()));
        m_pass->clear();
        return;
    }
    // The query runs after the switch, so it uses the operator's own connection. An invalid result
    // gives a permit of 1.
    const QVariant permit =
        db.value(QStringLiteral("SELECT Permit FROM admin WHERE UserName = ?"), {name});
    succeed(name, permit.isValid() ? permit.toInt() : 1);
}

void TFrm_Login::tryLocalLogin(const QString &name, const QString &typed)
{
    Database &db = m_data.db();
    QSqlQuery q = db.query(QStringLiteral("SELECT UserID, Password, Permit FROM admin WHERE "
                                          "UserName = ? AND IsUser = 1"),
                           {name});
    if (!q.isActive()) {
        Prompt::error(this, kWarn, QStringLiteral("读取操作员资料失败：") + db.lastError());
        return;
    }
    const bool found = q.next();
    // With no matching row, stored is empty, the id is 0 and the permit is 1, so the branches
    // below still run and end in a message.
    const QString stored = found ? q.value(1).toString() : QString();
    const int userId = found ? q.value(0).toInt() : 0;
    const int permit = found ? q.value(2).toInt() : 1;
    // Frees the result before the UPDATE below uses the same database.
    q.finish();

    // The order of the branches picks the message. For example, a found operator who typed a wrong
    // password gets the wrong-password message only if a password is stored; with none stored, he
    // gets the hint that he can log in directly.
    if (name.trimmed().isEmpty()) {
        Prompt::error(this, kWarn, QStringLiteral("请选择一个用户名！"));
    } else if (found && Passwords::matches(stored, typed)) {
        // A password kept in clear text by an older version is hashed at its first use.
        if (!typed.isEmpty() && !Passwords::isHash(stored)) {
            const QString hashed = Passwords::hash(typed);
            if (!hashed.isEmpty())
                db.exec(QStringLiteral("UPDATE admin SET Password = ? WHERE UserID = ?"),
                        {hashed, userId});
        }
        succeed(name, permit);
        // Runs after succeed, so the operator is already logged in. It needs the program to have
        // switched it on, a PostgreSQL database and the administrator right.
        if (m_serverUpgrade && db.isPostgres() && m_data.op().right(ServerRights::kAdminRight))
            upgradeServer(name, typed);
    } else if (typed.isEmpty()) {
        Prompt::error(this, kWarn, QStringLiteral("请输入密码！"));
        m_pass->setFocus();
    } else if (stored.trimmed().isEmpty()) {
        Prompt::error(this, kWarn, name + QStringLiteral("密码为空，您可以直接点击确定按钮登录！"));
        m_pass->clear();
    } else {
        Prompt::error(this, kWarn, QStringLiteral("密码错误，请重新输入密码！"));
        m_pass->clear();
    }
}

void TFrm_Login::upgradeServer(const QString &name, const QString &typed)
{
    Database &db = m_data.db();
    QString error;
    // Installing needs the connection's database user to own the database and to be allowed to
    // create roles. On failure the login still stands.
    if (!ServerRights::install(db, &error)) {
        Prompt::error(this, kWarn,
                      QStringLiteral("未能在数据库服务器上建立操作员的角色和权限（连接所用的数据库"
                                     "用户须是数据库的所有者并有 CREATEROLE 权限）：") +
                          error);
        return;
    }
    // He typed his password just now: his role gets it, the others set theirs at their
    // next login.
    QString note;
    // Only the operator now logging in gets a password, the one he typed. If it is empty or cannot
    // be set, no reconnect is tried and the message carries no note.
    if (!typed.isEmpty() && ServerRights::setFirstPassword(db, name, typed, &error)) {
        const QString role =
            db.value(QStringLiteral("SELECT k7_role_prefix() || ?::text"), {name}).toString();
        if (!db.switchUser(role, typed))
            note = QStringLiteral("\n以操作员角色重新连接失败：") + db.lastError();
    }
    Prompt::info(this, QStringLiteral("提示"),
                 QStringLiteral("已在数据库服务器上为每个操作员建立了数据库角色，权限从此由服务器"
                                "把关。其他操作员下次登录时须先设置自己的密码。\n请数据库管理员"
                                "给登录角色 k7_login 设置密码，并在各工作站的连接设置中改用"
                                "k7_login 登录。") +
                     note);
}

// Stores the list index, which is -1 when nothing is chosen.
void TFrm_Login::rememberPosition()
{
    m_data.ini().setValue(QStringLiteral("login"), QStringLiteral("username"),
                          m_user->currentIndex());
}
