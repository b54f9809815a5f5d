/*
 * The send window: the constructor fills the recipient choices, subject and body from the
 * MailDraft and shows the attachment's name and size. send checks recipient and subject, builds
 * the MIME message from the draft and the edited fields and runs it through sendWatched while
 * reject is held off. After a good send it records the contact activity through DocumentMail and
 * accepts; a failure leaves the window open with everything typed. Draft and settings are held as
 * members of the window.
 */
#include "sendmaildialog.h"

#include "documentmail.h"
#include "mailsendwatch.h"
#include "widgets/seams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrm_SendMail::TFrm_SendMail(TFrm_Data &data, const MailDraft &draft, const MailSettings &settings,
                             QWidget *parent)
    : QDialog(parent), m_data(data), m_draft(draft), m_settings(settings)
{
    setObjectName(QStringLiteral("Frm_SendMail"));
    setWindowTitle(QStringLiteral("发送邮件 - ") + draft.documentName + u' ' + draft.number);
    auto *form = new QFormLayout;
    m_to = new QComboBox(this);
    m_to->setObjectName(QStringLiteral("combo_to"));
    // Editable, so an address outside the draft's list can be typed; the first draft address, if
    // any, starts as the current text.
    m_to->setEditable(true);
    m_to->addItems(draft.addresses);
    m_to->setMinimumWidth(360);
    form->addRow(QStringLiteral("收件人"), m_to);
    m_subject = new QLineEdit(draft.subject, this);
    m_subject->setObjectName(QStringLiteral("edit_subject"));
    form->addRow(QStringLiteral("主题"), m_subject);
    // formattedDataSize turns the PDF's byte count into readable units in the Chinese locale.
    const QString size = QLocale(QLocale::Chinese).formattedDataSize(draft.pdf.size());
    auto *attachment =
        new QLabel(draft.attachmentName + QStringLiteral("（") + size + QStringLiteral("）"), this);
    attachment->setObjectName(QStringLiteral("label_attachment"));
    form->addRow(QStringLiteral("附件"), attachment);
    m_body = new QPlainTextEdit(draft.body, this);
    m_body->setObjectName(QStringLiteral("memo_body"));
    form->addRow(QStringLiteral("正文"), m_body);

    auto *buttons = new QDialogButtonBox(this);
    m_send = buttons->addButton(QStringLiteral("发送(&S)"), QDialogButtonBox::AcceptRole);
    m_send->setObjectName(QStringLiteral("Btn_Send"));
    QPushButton *cancel =
        buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Btn_Cancel"));
    // The send button sends; Enter in a box must not close the window with nothing sent.
    disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    connect(m_send, &QPushButton::clicked, this, &TFrm_SendMail::send);
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrm_SendMail::reject);
    auto *top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(buttons);
    resize(560, 420);
}

QString TFrm_SendMail::to() const
{
    return m_to->currentText().trimmed();
}

QString TFrm_SendMail::subject() const
{
    return m_subject->text();
}

QString TFrm_SendMail::body() const
{
    return m_body->toPlainText();
}

// While m_sending is set, 取消 and Escape do nothing, so the window cannot close under a send still
// running in sendWatched's event loop.
void TFrm_SendMail::reject()
{
    if (!m_sending)
        QDialog::reject();
}

bool TFrm_SendMail::send()
{
    const QString caption = QStringLiteral("发送邮件");
    // isAddress fails on an empty recipient too; the warning tells the two cases apart.
    if (!MailMessage::isAddress(to())) {
        Prompt::warn(this, caption,
                     to().isEmpty()
                         ? QStringLiteral("请填写收件人的电子邮件地址")
                         : QStringLiteral("收件人地址\"%1\"不是有效的电子邮件地址").arg(to()));
        m_to->setFocus();
        return false;
    }
    if (subject().trimmed().isEmpty()) {
        Prompt::warn(this, caption, QStringLiteral("请填写邮件主题"));
        m_subject->setFocus();
        return false;
    }
    const MailMessage message = DocumentMail::message(m_draft, m_settings, to(), subject(), body());
    // The button is disabled and m_sending set before the send, because sendWatched runs an event
    // loop in which clicks and closes are still delivered.
    m_send->setEnabled(false);
    m_sending = true;
    const SendResult result =
        sendWatched(this, m_settings.account, to(),
                    message.toMime(QDateTime::currentDateTime(), message.newMessageId()));
    m_sending = false;
    m_send->setEnabled(true);
    // Cancelling is the operator's own choice, so it returns without a message and the window
    // stays open.
    if (result.failure == SendResult::Failure::Cancelled)
        return false;
    if (!result.ok()) {
        // The mail library's own words go to the log; the operator reads the reason.
        qWarning("mail not sent: %s", qPrintable(result.detail));
        Prompt::error(this, caption, result.message);
        return false;
    }
    QString error;
    // A failed record does not undo the mail already sent: it only warns, and the window still
    // closes.
    if (!DocumentMail::record(m_data, m_draft, to(), subject(), &error))
        Prompt::warn(this, caption,
                     QStringLiteral("邮件已发送给 %1，但联系活动没有记录：%2").arg(to(), error));
    else
        Prompt::status(parentWidget(), DocumentMail::activityText(m_draft, to()));
    accept();
    return true;
}
