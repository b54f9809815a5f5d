#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One file sent along with a message.
struct MailAttachment
{
    QString fileName;
    QByteArray mimeType;
    QByteArray data;
};

// An e-mail as it goes over SMTP: UTF-8 text, subject and names as RFC 2047 encoded words,
// attachments in base64 with their file names after RFC 2231.
class MailMessage
{
public:
    QString fromAddress;
    QString fromName;
    QString to;
    QString subject;
    QString body;
    QList<MailAttachment> attachments;

    // The whole message with CRLF line ends; `date` and `messageId` make it repeatable.
    QByteArray toMime(const QDateTime &date, const QByteArray &messageId) const;
    // A fresh Message-ID under the sender's domain.
    QByteArray newMessageId() const;

    // A header value: as it is when plain ASCII, else encoded words of at most 75 characters
    // folded onto continuation lines.
    static QByteArray headerText(const QString &text);
    // The parameters naming a file in Content-Disposition: filename*0*=UTF-8''…; continued.
    static QByteArray fileNameParameters(const QString &name);
    // Base64 in lines of 76 characters.
    static QByteArray base64Lines(const QByteArray &data);
    // A plain check of one address: something@domain.tld, no blanks, no angle brackets.
    static bool isAddress(const QString &address);
};
