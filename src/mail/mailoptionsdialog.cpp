/*
 * The mail settings window: the constructor loads MailSettings from the IniFile through
 * MailSettingsStore, fills one form row per setting with the loaded values and shows any keyring
 * problem under the form. Choosing a security kind moves the port to that kind's usual port while
 * the port still holds one of the usual ones. Saving checks the sender address and the CA file,
 * gathers every field into a fresh MailSettings and hands it to MailSettingsStore::save, then says
 * whether the password went to the keyring or to Config.ini. The IniFile is kept by reference, so
 * it must outlive the window.
 */
#include "mailoptionsdialog.h"

#include "mailmessage.h"
#include "mailsettings.h"
#include "widgets/passwordbox.h"
#include "widgets/seams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Item i of m_security stands for kSecurities[i]; the port table in securityChosen and the lookup
// in save rely on this same order.
const MailSecurity kSecurities[] = {MailSecurity::None, MailSecurity::StartTls, MailSecurity::Ssl};
}

TFrm_MailOptions::TFrm_MailOptions(IniFile &ini, QWidget *parent) : QDialog(parent), m_ini(ini)
{
    setObjectName(QStringLiteral("Frm_MailOptions"));
    setWindowTitle(QStringLiteral("邮件设置"));
    QString problem;
    // When the keyring holds the password but cannot give it, load fills problem; the window still
    // opens and the text is shown as a row of its own.
    const MailSettings s = MailSettingsStore::load(ini, &problem);
    auto *form = new QFormLayout;
    // Makes a named line edit with its starting text and adds it as a labelled row, so each box
    // can later be found by its object name.
    const auto line = [&](const char *name, const QString &text, const QString &label) {
        auto *e = new QLineEdit(text, this);
        e->setObjectName(QLatin1String(name));
        form->addRow(label, e);
        return e;
    };
    m_host = line("edit_server", s.account.host, QStringLiteral("SMTP 服务器"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("spin_port"));
    m_port->setRange(1, 65535);
    // setValue clamps into 1..65535, so a stored port outside that range shows as the nearest
    // bound.
    m_port->setValue(s.account.port);
    form->addRow(QStringLiteral("端口"), m_port);
    m_security = new QComboBox(this);
    m_security->setObjectName(QStringLiteral("combo_security"));
    m_security->addItems({QStringLiteral("无加密"), QStringLiteral("STARTTLS（必须加密）"),
                          QStringLiteral("SSL/TLS（smtps）")});
    // securityFrom always yields one of the three kinds, so exactly one item matches and becomes
    // current.
    for (int i = 0; i < 3; ++i)
        if (kSecurities[i] == s.account.security)
            m_security->setCurrentIndex(i);
    // activated fires only on the operator's choice, not on the setCurrentIndex above, so opening
    // the window leaves the stored port alone.
    connect(m_security, &QComboBox::activated, this, &TFrm_MailOptions::securityChosen);
    form->addRow(QStringLiteral("加密方式"), m_security);
    m_user = line("edit_user", s.account.user, QStringLiteral("登录账号"));
    m_password = line("edit_password", s.account.password, QStringLiteral("登录密码"));
    hideAsStars(m_password);
    m_from = line("edit_from", s.account.fromAddress, QStringLiteral("发件人地址"));
    m_fromName = line("edit_fromname", s.fromName, QStringLiteral("发件人名称"));
    m_caFile = line("edit_cafile", s.account.caFile, QStringLiteral("CA 证书文件（可不填）"));
    m_caFile->setPlaceholderText(
        QStringLiteral("服务器使用自己签发的证书时，填写其 CA 证书（PEM）的路径"));
    m_subject = line("edit_subject", s.subjectTemplate, QStringLiteral("邮件主题"));
    m_body = new QPlainTextEdit(s.bodyTemplate, this);
    m_body->setObjectName(QStringLiteral("memo_body"));
    form->addRow(QStringLiteral("邮件正文"), m_body);
    auto *hint =
        new QLabel(QStringLiteral("主题和正文中可以使用：{单据} {编号} {客户} {本公司}"), this);
    hint->setStyleSheet(QStringLiteral("color: blue"));
    form->addRow(QString(), hint);
    if (!problem.isEmpty())
        form->addRow(QString(), new QLabel(problem, this));

    auto *buttons = new QDialogButtonBox(this);
    // ActionRole rather than AcceptRole: 保存 runs save and the window stays open; only 关闭 closes
    // it, through rejected.
    QPushButton *ok = buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::ActionRole);
    ok->setObjectName(QStringLiteral("Btn_OK"));
    QPushButton *close =
        buttons->addButton(QStringLiteral("关闭(&C)"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("Btn_Exit"));
    connect(ok, &QPushButton::clicked, this, &TFrm_MailOptions::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(buttons);
    resize(520, 480);
}

// A port other than 25, 587 or 465 counts as typed by the operator and is kept. Example: port 587
// with SSL/TLS chosen (index 2) becomes 465; port 2525 stays 2525. index comes from the three-item
// combo, so it is 0..2.
void TFrm_MailOptions::securityChosen(int index)
{
    // The usual port of each kind, unless another one was typed.
    const int ports[] = {25, 587, 465};
    if (m_port->value() == 25 || m_port->value() == 587 || m_port->value() == 465)
        m_port->setValue(ports[index]);
}

bool TFrm_MailOptions::save()
{
    const QString caption = QStringLiteral("邮件设置");
    const QString from = m_from->text().trimmed();
    // An empty sender address passes here; ReportMailer refuses to mail until one is filled in.
    if (!from.isEmpty() && !MailMessage::isAddress(from)) {
        Prompt::warn(this, caption,
                     QStringLiteral("发件人地址\"%1\"不是有效的电子邮件地址").arg(from));
        m_from->setFocus();
        return false;
    }
    const QString caFile = m_caFile->text().trimmed();
    // A non-empty CA path must be readable right now, checked before anything is written, so a bad
    // path leaves the stored settings untouched.
    if (!caFile.isEmpty() && !QFileInfo(caFile).isReadable()) {
        Prompt::warn(this, caption,
                     QStringLiteral("CA 证书文件\"%1\"不存在或不能读取").arg(caFile));
        m_caFile->setFocus();
        return false;
    }
    MailSettings s;
    s.account.host = m_host->text().trimmed();
    s.account.port = m_port->value();
    // qBound keeps an index of -1 (no current item) inside the table.
    s.account.security = kSecurities[qBound(0, m_security->currentIndex(), 2)];
    // Account and password are kept exactly as typed, while host, sender and CA file are trimmed.
    s.account.user = m_user->text();
    s.account.password = m_password->text();
    s.account.fromAddress = from;
    s.fromName = m_fromName->text();
    s.account.caFile = m_caFile->text().trimmed();
    s.subjectTemplate = m_subject->text();
    s.bodyTemplate = m_body->toPlainText();
    bool inKeyring = false;
    QString error;
    // On failure MailSettingsStore::save writes the earlier values back and fills error, so the
    // operator sees why and the fields keep what was typed.
    if (!MailSettingsStore::save(m_ini, s, &inKeyring, &error)) {
        Prompt::error(this, caption, QStringLiteral("邮件设置没有保存：") + error);
        return false;
    }
    // inKeyring, set by save, decides which of the two confirmations is shown.
    Prompt::info(this, caption,
                 inKeyring ? QStringLiteral("已保存。邮件密码保存在桌面密钥环中。")
                           : QStringLiteral("已保存。没有可用的桌面密钥环，邮件密码保存在 "
                                            "Config.ini 中（该文件已设为只有本用户可读）。"));
    return true;
}
