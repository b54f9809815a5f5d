/*
 * Builds the raw MIME text of a mail. toMime writes the headers, then a multipart/mixed body whose
 * first part is the UTF-8 text and whose further parts are the attachments, all base64 in
 * 76-character lines. headerText and fileNameParameters encode non-ASCII header values, both
 * cutting the text through utf8Pieces so that no character is split. newMessageId makes the id
 * from which toMime also derives the boundary.
 */
#include "mailmessage.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

const QByteArray kCrlf = "\r\n";

// Only printable ASCII passes, so a tab or a line break also sends the text to encoding.
bool isPlainAscii(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

// The text cut into pieces of at most `maxBytes` UTF-8 bytes, never inside a character.
QList<QByteArray> utf8Pieces(const QString &text, int maxBytes)
{
    QList<QByteArray> out;
    QByteArray piece;
    for (char32_t c : text.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(&c, 1).toUtf8();
        // "中文" (3 bytes per character) with maxBytes 4 gives two 3-byte pieces; an empty text
        // gives no pieces.
        if (piece.size() + bytes.size() > maxBytes) {
            out << piece;
            piece.clear();
        }
        piece += bytes;
    }
    if (!piece.isEmpty())
        out << piece;
    return out;
}

QByteArray addressHeader(const QString &name, const QString &address)
{
    if (name.trimmed().isEmpty())
        return address.toUtf8();
    return MailMessage::headerText(name.trimmed()) + " <" + address.toUtf8() + '>';
}

// RFC 5322's date: "Sun, 13 Dec 2026 09:30:00 +0800".
QByteArray dateHeader(const QDateTime &date)
{
    // The offset is in minutes: 480 gives +0800 and -330 gives -0530. The C locale keeps the day
    // and month names in English.
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(QLatin1Char(offset < 0 ? '-' : '+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone)
        .toUtf8();
}

} // namespace

QByteArray MailMessage::headerText(const QString &text)
{
    if (isPlainAscii(text))
        return text.toUtf8();
    // 39 bytes are 52 base64 characters, a word of 64: with "Subject: " a line stays within 78.
    QList<QByteArray> words;
    for (const QByteArray &piece : utf8Pieces(text, 39))
        words << "=?UTF-8?B?" + piece.toBase64() + "?=";
    // The encoded words are folded onto continuation lines by a CRLF and a space.
    return words.join("\r\n ");
}

QByteArray MailMessage::fileNameParameters(const QString &name)
{
    // Percent-encoded pieces short enough to keep each header line within 78 characters.
    QList<QByteArray> pieces;
    // 18 bytes percent-encode to at most 54 characters. The name "a.pdf" gives a line break, a
    // space and filename*0*=UTF-8''a.pdf.
    for (const QByteArray &piece : utf8Pieces(name, 18))
        pieces << piece.toPercentEncoding("!#$&+-.^_`|~");
    QByteArray out;
    for (int i = 0; i < pieces.size(); ++i) {
        out += (i ? ";\r\n filename*" : "\r\n filename*") + QByteArray::number(i) + "*=";
        if (i == 0)
            out += "UTF-8''";
        out += pieces[i];
    }
    return out;
}

QByteArray MailMessage::base64Lines(const QByteArray &data)
{
    const QByteArray all = data.toBase64();
    QByteArray out;
    out.reserve(all.size() + all.size() / 76 * 2 + 2);
    // Every line, the last one included, ends in CRLF; empty data gives nothing.
    for (qsizetype at = 0; at < all.size(); at += 76)
        out += all.mid(at, 76) + kCrlf;
    return out;
}

bool MailMessage::isAddress(const QString &address)
{
    static const QRegularExpression re(
        QStringLiteral("^[^\\s@<>,;\"]+@[^\\s@<>,;\"]+\\.[^\\s@<>,;\".]+$"));
    return re.match(address).hasMatch();
}

QByteArray MailMessage::newMessageId() const
{
    const QString domain = fromAddress.section(u'@', 1).trimmed();
    // Joins a random 64-bit value and the current milliseconds, both in base 36, at the sender's
    // domain, or at k7.invalid when the sender has none.
    return '<' + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + '.' +
           QByteArray::number(QDateTime::currentMSecsSinceEpoch(), 36) + '@' +
           (domain.isEmpty() ? QByteArray("k7.invalid") : domain.toUtf8()) + '>';
}

QByteArray MailMessage::toMime(const QDateTime &date, const QByteArray &messageId) const
{
    const QByteArray boundary =
        "=_k7_" + QByteArray::number(qHash(messageId), 16) + "_" + messageId.toHex().left(16);
    QByteArray m;
    m += "From: " + addressHeader(fromName, fromAddress) + kCrlf;
    m += "To: " + to.toUtf8() + kCrlf;
    m += "Subject: " + headerText(subject) + kCrlf;
    m += "Date: " + dateHeader(date) + kCrlf;
    m += "Message-ID: " + messageId + kCrlf;
    m += "MIME-Version: 1.0" + kCrlf;
    m += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + '"' + kCrlf + kCrlf;
    m += "This is a message in MIME format." + kCrlf;
    m += "--" + boundary + kCrlf;
    m += "Content-Type: text/plain; charset=UTF-8" + kCrlf;
    m += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
    QString text = body;
    // CRLF is turned into LF first and then every LF into CRLF, so both kinds of line ending end
    // up as a single CRLF.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    m += base64Lines(text.toUtf8());
    for (const MailAttachment &a : attachments) {
        m += "--" + boundary + kCrlf;
        // The name parameter carries headerText inside quotes, while the disposition carries the
        // percent-encoded continuations.
        m += "Content-Type: " + a.mimeType + ";\r\n name=\"" + headerText(a.fileName) + '"' + kCrlf;
        m += "Content-Disposition: attachment;" + fileNameParameters(a.fileName) + kCrlf;
        m += "Content-Transfer-Encoding: base64" + kCrlf + kCrlf;
        m += base64Lines(a.data);
    }
    m += "--" + boundary + "--" + kCrlf;
    return m;
}
