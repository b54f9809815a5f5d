/*
 * Sends one finished MIME message to one recipient over SMTP with libcurl. send builds the URL
 * from the account and sets the envelope sender and recipient, the login, an optional CA file, the
 * time limits and a progress callback that watches the cancel flag, then hands libcurl the message
 * bytes through readMessage from an Upload cursor. describe turns a failed transfer into a Failure
 * kind, a message for the operator and libcurl's own text as detail; success returns a default
 * SendResult. curl_global_init runs once per process through initialiseOnce.
 */
#include "smtpsender.h"

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

using Failure = SendResult::Failure;

// Read cursor over the message: data belongs to the caller and must outlive the transfer; at
// counts the bytes already handed over.
struct Upload
{
    const QByteArray *data;
    qsizetype at = 0;
};

// Copies the next bytes, at most size*count, into libcurl's buffer; returning 0 once at reaches
// the end tells libcurl the upload is over. Example: a 10000-byte message with 16384 bytes of room
// gives 10000, then 0.
size_t readMessage(char *buffer, size_t size, size_t count, void *user)
{
    auto *up = static_cast<Upload *>(user);
    const qsizetype room = qsizetype(size * count);
    const qsizetype n = qMin(room, up->data->size() - up->at);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, up->data->constData() + up->at, size_t(n));
    up->at += n;
    return size_t(n);
}

// A non-zero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK, which describe maps to
// Cancelled; a null flag never cancels.
int watchCancel(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto *cancel = static_cast<const std::atomic_bool *>(user);
    return cancel && cancel->load() ? 1 : 0;
}

QString where(const SmtpAccount &a)
{
    return a.host + u':' + QString::number(a.port);
}

SendResult failed(Failure failure, const QString &message, const QString &detail)
{
    return SendResult{failure, message, detail};
}

// The reason in the operator's words; `text` is libcurl's own line ("RCPT failed: 550").
SendResult describe(CURLcode code, const SmtpAccount &a, const QString &to, const QString &text)
{
    const QString server = where(a);
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return failed(Failure::Login,
                      QStringLiteral("邮件服务器 %1 拒绝登录：请在\"邮件设置\"中检查邮件账号和密码")
                          .arg(server),
                      text);
    // Only the host is named here, since the name itself could not be resolved, whatever the port.
    case CURLE_COULDNT_RESOLVE_HOST:
        return failed(Failure::NoConnection,
                      QStringLiteral("找不到邮件服务器 %1：请检查服务器名称和网络连接").arg(a.host),
                      text);
    case CURLE_COULDNT_CONNECT:
        return failed(Failure::NoConnection,
                      QStringLiteral("无法连接邮件服务器 %1：服务器没有开启或端口不对").arg(server),
                      text);
    case CURLE_OPERATION_TIMEDOUT:
        return failed(
            Failure::Timeout,
            QStringLiteral("邮件服务器 %1 长时间没有响应（超时），邮件没有发出").arg(server), text);
    case CURLE_USE_SSL_FAILED:
        return failed(
            Failure::Tls,
            QStringLiteral("邮件服务器 %1 不支持 STARTTLS 加密，邮件没有发出").arg(server), text);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return failed(Failure::Tls,
                      QStringLiteral("与邮件服务器 %1 的加密连接失败（证书无法验证或加密方式不对）")
                          .arg(server),
                      text);
    case CURLE_ABORTED_BY_CALLBACK:
        return failed(Failure::Cancelled, QStringLiteral("邮件发送已取消，邮件没有发出"), text);
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_WEIRD_SERVER_REPLY:
        return failed(Failure::NoConnection,
                      QStringLiteral("邮件服务器 %1 中断了连接，邮件没有发出").arg(server), text);
    default:
        break;
    }
    // Example: code CURLE_SEND_ERROR with text "RCPT failed: 550" falls past the switch and
    // becomes Failure::Recipient naming the trimmed recipient.
    if (text.startsWith(QLatin1String("RCPT failed")))
        return failed(
            Failure::Recipient,
            QStringLiteral("邮件服务器拒绝了收件人地址 %1（地址不存在或不接收邮件）").arg(to),
            text);
    if (text.startsWith(QLatin1String("MAIL failed")))
        return failed(Failure::Sender,
                      QStringLiteral("邮件服务器拒绝了发件人地址 %1：请在\"邮件设置\"中检查")
                          .arg(a.fromAddress),
                      text);
    // Anything unrecognised shows libcurl's text itself to the operator as well as keeping it as
    // detail.
    return failed(Failure::Other, QStringLiteral("邮件没有发出：%1").arg(text), text);
}

// curl_global_init must not run on two threads at once; call_once makes the first send, from
// whichever thread, do it exactly once.
void initialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

namespace SmtpSender {

QString url(const SmtpAccount &account)
{
    const QString scheme =
        account.security == MailSecurity::Ssl ? QStringLiteral("smtps") : QStringLiteral("smtp");
    const QString host = account.host.contains(u':') ? u'[' + account.host + u']' : account.host;
    return scheme + QStringLiteral("://") + host + u':' + QString::number(account.port);
}

SendResult send(const SmtpAccount &account, const QString &to, const QByteArray &mime,
                const std::atomic_bool *cancel)
{
    initialiseOnce();
    CURL *curl = curl_easy_init();
    // curl_easy_init failing leaves no libcurl text, so the detail is empty.
    if (!curl)
        return failed(Failure::Other, QStringLiteral("邮件没有发出：无法初始化网络库"), {});
    // Zeroed so that an empty buffer after perform means libcurl wrote no text, and
    // curl_easy_strerror supplies one instead.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray urlText = url(account).toUtf8();
    const QByteArray user = account.user.toUtf8(), password = account.password.toUtf8();
    // The envelope addresses go in angle brackets, as the SMTP MAIL FROM and RCPT TO commands take
    // them.
    const QByteArray from = '<' + account.fromAddress.trimmed().toUtf8() + '>';
    const QByteArray rcpt = '<' + to.trimmed().toUtf8() + '>';
    curl_slist *recipients = curl_slist_append(nullptr, rcpt.constData());
    Upload upload{&mime};

    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    // NOSIGNAL keeps libcurl from using signals for its timeouts, as it must when sending from a
    // worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // For smtp, CURLUSESSL_ALL demands STARTTLS and fails with CURLE_USE_SSL_FAILED when the
    // server does not offer it; None sends in plain text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     account.security == MailSecurity::None ? long(CURLUSESSL_NONE)
                                                            : long(CURLUSESSL_ALL));
    // With no account name libcurl is given no login, so no authentication is attempted.
    if (!account.user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    // caFile stays alive until the transfer is over, as do the other byte arrays whose data is
    // passed to libcurl.
    const QByteArray caFile = account.caFile.trimmed().toLocal8Bit();
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // The size is given up front, so libcurl knows how long the upload is; readMessage must supply
    // exactly mime.size() bytes.
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    // A server that stops answering must not hold the send for ever.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(account.connectSeconds));
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(account.responseSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(account.totalSeconds));
    // Fewer than 1 byte per second for responseSeconds ends the transfer with
    // CURLE_OPERATION_TIMEDOUT, which describe reports as a timeout.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(account.responseSeconds));
    // Progress must be switched on, or libcurl never calls watchCancel.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, watchCancel);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, cancel);

    const CURLcode code = curl_easy_perform(curl);
    // libcurl's detailed line is preferred; the generic text for the code is used only when the
    // buffer stayed empty.
    const QString text = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(code));
    // The recipient list and the handle are freed before either return, on success and failure
    // alike.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK)
        return {};
    return describe(code, account, to.trimmed(), text);
}

} // namespace SmtpSender
