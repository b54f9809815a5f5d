/*
 * Edits the [DBConn] connection settings. The constructor builds the form, fills it from
 * ConnectionConfig::read plus two raw ini keys, and enables the server fields only for PostgreSQL.
 * params gathers the form into a DbParams, and listProblem checks the server and port lists and
 * the root-certificate path. Both testConnection and save run that check first. testConnection
 * resolves file paths through AppHome::path before trying Database::open, and save writes through
 * ConnectionConfig::write, leaving the dialog open on failure.
 */
#include "connwizard.h"

#include "model/apphome.h"
#include "model/connectionconfig.h"
#include "model/inifile.h"
#include "widgets/passwordbox.h"
#include "widgets/saveshortcut.h"
#include "widgets/seams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

ConnWizard::ConnWizard(IniFile &ini, QWidget *parent) : QDialog(parent), m_ini(ini)
{
    setObjectName(QStringLiteral("ConnWizard"));
    setWindowTitle(QStringLiteral("数据库连接设置"));
    auto *form = new QFormLayout;
    // A generic lambda, so each widget keeps its own pointer type while getting its object name.
    auto named = [this](auto *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    m_driver = named(new QComboBox(this), "Combo_Driver");
    m_driver->addItem(QStringLiteral("SQLite（单机）"), QStringLiteral("SQLite"));
    m_driver->addItem(QStringLiteral("PostgreSQL（多用户）"), QStringLiteral("PostgreSQL"));
    m_server = named(new QLineEdit(this), "Edit_Server");
    m_port = named(new QLineEdit(this), "Edit_Port");
    // One port, or one per server of a list ("5432,5433").
    m_port->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral(R"(^\d{1,5}( *, *\d{1,5})*,? *$)")), m_port));
    m_server->setToolTip(
        QStringLiteral("多台服务器用逗号分开，如 db1,db2：程序连接可写入的那一台"));
    m_database = named(new QLineEdit(this), "Edit_Database");
    m_user = named(new QLineEdit(this), "Edit_User");
    m_password = named(new QLineEdit(this), "Edit_Password");
    hideAsStars(m_password);
    m_sslMode = named(new QComboBox(this), "Combo_SSLMode");
    m_sslMode->addItem(QStringLiteral("（默认）"), QString());
    for (const char *mode : {"disable", "require", "verify-full"})
        m_sslMode->addItem(QString::fromLatin1(mode), QString::fromLatin1(mode));
    m_sslMode->setToolTip(
        QStringLiteral("verify-full：加密连接，并按根证书核对服务器的证书和名称（推荐）"));
    m_sslRootCert = named(new QLineEdit(this), "Edit_SSLRootCert");
    m_sslRootCert->setToolTip(QStringLiteral("签发服务器证书的根证书文件；相对路径从程序目录算起"));
    form->addRow(QStringLiteral("数据库类型："), m_driver);
    form->addRow(QStringLiteral("服务器："), m_server);
    form->addRow(QStringLiteral("端口："), m_port);
    form->addRow(QStringLiteral("数据库："), m_database);
    form->addRow(QStringLiteral("用户名："), m_user);
    form->addRow(QStringLiteral("密码："), m_password);
    form->addRow(QStringLiteral("SSL 模式："), m_sslMode);
    form->addRow(QStringLiteral("根证书文件："), m_sslRootCert);

    auto *buttons = new QDialogButtonBox(this);
    auto *test = buttons->addButton(QStringLiteral("测试连接(&T)"), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("Btn_Test"));
    auto *ok = buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    addSaveShortcut(ok);
    auto *cancel = buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    const DbParams p = ConnectionConfig::read(ini);
    m_driver->setCurrentIndex(p.driver == DbParams::Driver::PostgreSQL ? 1 : 0);
    m_server->setText(p.host);
    // A stored list takes precedence, so the field shows every port rather than only the first.
    m_port->setText(p.ports.isEmpty() ? QString::number(p.port) : p.ports);
    m_database->setText(ini.value(QStringLiteral("DBConn"), QStringLiteral("Database")));
    m_user->setText(p.user);
    m_password->setText(p.password);
    // A mode this screen does not offer is still shown and kept.
    if (m_sslMode->findData(p.sslMode) < 0)
        m_sslMode->addItem(p.sslMode, p.sslMode);
    // This always finds the mode now, since a mode missing from the list was just added.
    m_sslMode->setCurrentIndex(m_sslMode->findData(p.sslMode));
    m_sslRootCert->setText(
        ini.value(QStringLiteral("DBConn"), QStringLiteral("SSLRootCert")).trimmed());
    // Called by hand because the driver signal is connected only afterwards, so the
    // setCurrentIndex above did not trigger it.
    updateForDriver();

    connect(m_driver, &QComboBox::currentIndexChanged, this, &ConnWizard::updateForDriver);
    connect(test, &QPushButton::clicked, this, &ConnWizard::testConnection);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void ConnWizard::updateForDriver()
{
    // Index 1 is PostgreSQL by the order of the addItem calls; with SQLite only the database field
    // stays enabled.
    const bool pg = m_driver->currentIndex() == 1;
    for (QWidget *w : {static_cast<QWidget *>(m_server), static_cast<QWidget *>(m_port),
                       static_cast<QWidget *>(m_user), static_cast<QWidget *>(m_password),
                       static_cast<QWidget *>(m_sslMode), static_cast<QWidget *>(m_sslRootCert)})
        w->setEnabled(pg);
}

DbParams ConnWizard::params() const
{
    DbParams p;
    p.driver =
        m_driver->currentIndex() == 1 ? DbParams::Driver::PostgreSQL : DbParams::Driver::SQLite;
    p.host = m_server->text().trimmed();
    // Example: 5432, 5433 gives port 5432 and ports 5432,5433. A lone 5433 gives port 5433 and
    // leaves ports empty. An empty field falls back to 5432.
    const QStringList ports = m_port->text().split(u',', Qt::SkipEmptyParts);
    p.port = ports.isEmpty() ? 5432 : ports.first().trimmed().toInt();
    if (ports.size() > 1) {
        QStringList clean;
        for (const QString &port : ports)
            clean << port.trimmed();
        p.ports = clean.join(u',');
    }
    p.database = m_database->text().trimmed();
    p.user = m_user->text().trimmed();
    p.password = m_password->text(); // taken as typed: blanks and ";" are part of it
    p.sslMode = m_sslMode->currentData().toString();
    p.sslRootCert = m_sslRootCert->text().trimmed();
    // RolePrefix has no field on this form, so the value in the ini is carried into the params as
    // it is.
    p.rolePrefix = m_ini.value(QStringLiteral("DBConn"), QStringLiteral("RolePrefix")).trimmed();
    return p;
}

QString ConnWizard::listProblem() const
{
    const DbParams p = params();
    // SQLite uses no server or port, so nothing is checked.
    if (p.driver != DbParams::Driver::PostgreSQL)
        return {};
    const qsizetype hosts = p.host.split(u',', Qt::SkipEmptyParts).size();
    // Example: hosts db1,db2 pass with ports 5432 or 5432,5433, but fail with 5432,5433,5434.
    const qsizetype ports = p.ports.isEmpty() ? 1 : p.ports.split(u',').size();
    if (ports != 1 && ports != hosts)
        return QStringLiteral("端口的个数必须是一个，或者与服务器的个数相同");
    // Ports are read again from the field itself, so the single-port case, which leaves p.ports
    // empty, is range-checked too.
    for (const QString &port : m_port->text().split(u',', Qt::SkipEmptyParts)) {
        const int n = port.trimmed().toInt();
        if (n < 1 || n > 65535)
            return QStringLiteral("端口 %1 不对：端口是 1 到 65535 之间的数").arg(port.trimmed());
    }
    // The driver hands its options over separated by ";".
    if (p.sslRootCert.contains(u';'))
        return QStringLiteral("根证书文件的路径中不能有分号：") + p.sslRootCert;
    return {};
}

bool ConnWizard::testConnection()
{
    if (const QString problem = listProblem(); !problem.isEmpty()) {
        Prompt::error(this, QStringLiteral("失败"), problem);
        return false;
    }
    DbParams p = params();
    // A blank SQLite name takes the default file, and the name is then resolved through
    // AppHome::path.
    if (p.driver == DbParams::Driver::SQLite) {
        if (p.database.isEmpty())
            p.database = QString::fromLatin1(ConnectionConfig::kDefaultSqliteFile);
        p.database = AppHome::path(p.database);
    }
    // Only relative certificate paths are resolved; an absolute one is used as typed.
    if (!p.sslRootCert.isEmpty() && QDir::isRelativePath(p.sslRootCert))
        p.sslRootCert = AppHome::path(p.sslRootCert);
    QString error;
    const bool ok = Database::open(p, &error) != nullptr;
    if (ok)
        Prompt::info(this, QStringLiteral("成功"), QStringLiteral("连接成功！"));
    else
        Prompt::error(this, QStringLiteral("失败"),
                      QStringLiteral("连接失败：") + ConnectionConfig::failureReason(p, error));
    return ok;
}

bool ConnWizard::save()
{
    if (const QString problem = listProblem(); !problem.isEmpty()) {
        Prompt::error(this, QStringLiteral("失败"), problem);
        return false;
    }
    // params is built afresh, so the paths resolved in testConnection are not the ones written.
    if (ConnectionConfig::write(m_ini, params()))
        return true;
    Prompt::error(this, QStringLiteral("失败"),
                  QStringLiteral("无法写入配置文件：") + m_ini.path());
    return false;
}
