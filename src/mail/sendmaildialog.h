#pragma once

#include "maildraft.h"
#include "mailsettings.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TFrm_Data;

// "发送邮件": the document's recipient, subject and text as the operator wants them. A failed
// send says why and keeps everything typed; a sent one is noted among the customer's contact
// activities and closes the window.
class TFrm_SendMail : public QDialog
{
    Q_OBJECT
public:
    TFrm_SendMail(TFrm_Data &data, const MailDraft &draft, const MailSettings &settings,
                  QWidget *parent = nullptr);

    QString to() const;
    QString subject() const;
    QString body() const;

    // "发送(&S)": true when the mail went out (the window then closes).
    bool send();
    // Closing waits while a send runs: its end decides what is recorded.
    void reject() override;

private:
    TFrm_Data &m_data;
    MailDraft m_draft;
    MailSettings m_settings;
    QComboBox *m_to;
    QLineEdit *m_subject;
    QPlainTextEdit *m_body;
    QPushButton *m_send;
    bool m_sending = false;
};
