#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// How the connection to the mail server is protected.
enum class MailSecurity { None, StartTls, Ssl };

// The account the office sends from, with the waits after which a send gives up.
struct SmtpAccount
{
    QString host;
    int port = 25;
    MailSecurity security = MailSecurity::StartTls;
    QString user;
    QString password;
    QString fromAddress;
    // A CA certificate (PEM) the server's certificate is checked against besides the
    // system's: an office server with a certificate of its own.
    QString caFile;
    int connectSeconds = 15;  // until the server answers the connection
    int responseSeconds = 30; // for each answer of the server
    int totalSeconds = 300;   // for the whole send
};

// What became of a send, with the reason in the operator's words.
struct SendResult
{
    enum class Failure {
        None,
        Login,
        Recipient,
        Sender,
        NoConnection,
        Timeout,
        Tls,
        Cancelled,
        Other
    };
    Failure failure = Failure::None;
    QString message; // empty when sent
    QString detail;  // the mail library's own words, for the log and the message's last line

    bool ok() const { return failure == Failure::None; }
};

// Sends one message through SMTP with libcurl (smtp:// with or without STARTTLS, smtps://),
// logging in when the account has a user. No window: it blocks, so screens run it on another
// thread (MailSendWatch).
namespace SmtpSender {

// smtp://host:port or smtps://host:port.
QString url(const SmtpAccount &account);
// `mime` is the whole message (MailMessage::toMime). Setting `cancel` stops the send.
SendResult send(const SmtpAccount &account, const QString &to, const QByteArray &mime,
                const std::atomic_bool *cancel = nullptr);

} // namespace SmtpSender
