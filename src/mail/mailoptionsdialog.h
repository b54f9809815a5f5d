#pragma once

#include <QDialog>

class IniFile;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

// "邮件设置": the SMTP server, its security, the account, the sender and the texts a new
// message starts from ({单据} {编号} {客户} {本公司} are filled in).
class TFrm_MailOptions : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_MailOptions(IniFile &ini, QWidget *parent = nullptr);
    // "保存(&S)": every setting or none; says where the password went.
    bool save();

private:
    void securityChosen(int index);

    IniFile &m_ini;
    QLineEdit *m_host;
    QSpinBox *m_port;
    QComboBox *m_security;
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLineEdit *m_from;
    QLineEdit *m_fromName;
    QLineEdit *m_caFile;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
};
