/*
 * Sends mail messages one at a time over a libcurl easy handle. The constructor sets that handle
 * up once and send() reuses it. Private holds the handle, its error buffer and the state of the
 * current message: the MIME bytes that read hands to curl, and the last server reply and MAIL FROM
 * and QUIT flags that debug gathers from the protocol lines. send() checks both addresses, resets
 * that state, sets the envelope and runs the transfer. It then passes curl's code to classify,
 * which combines it with the last reply into a Sent, Refused or ServerFailed result with a
 * sentence for the user.
 */
#include "letters/SmtpClient.h"

#include "data/Clock.h"
#include "letters/MailMessage.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

void initCurl()
{
    // curl_global_init must run once before any handle is made and is not thread-safe, so
    // call_once keeps a second client or thread from repeating it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

int replyCode(const QByteArray& reply)
{
    bool ok = false;
    // Reads the SMTP code at the start of a reply: "550 5.1.1 User unknown" gives 550. An empty or
    // non-numeric start gives 0, which passes none of classify's checks, since they need 530 or at
    // least 400.
    const int code = reply.left(3).toInt(&ok);
    return ok ? code : 0;
}

} // namespace

struct SmtpClient::Private
{
    SmtpServer server;
    // Stays null if curl_easy_init failed, and send then fails at once without touching the
    // network.
    CURL* curl = nullptr;
    // curl writes its detailed error text here during a transfer, and send empties it first so
    // curlText never shows the previous message's error.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // What the server last said, and whether this message's transaction had begun (MAIL FROM
    // sent) when it failed. Only the server's lines are kept: what we send holds the password.
    QByteArray lastReply;
    bool transactionBegun = false;
    // Once curl sends QUIT, debug stops overwriting lastReply, so the server's goodbye cannot
    // replace the reply that explains the failure.
    bool quitting = false;

    // The current message's MIME text, and how many of its bytes read has already handed to curl.
    QByteArray upload;
    qsizetype uploaded = 0;

    QString where() const
    {
        return QStringLiteral("%1 (port %2)").arg(server.host).arg(server.port);
    }
    // Prefers curl's specific text from errorBuffer and falls back to the generic text for the
    // code when the buffer is empty.
    QString curlText(CURLcode code) const
    {
        const QString detail = QString::fromUtf8(errorBuffer).trimmed();
        return detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : detail;
    }
    QString serverSaid() const { return QString::fromUtf8(lastReply).trimmed(); }

    static size_t read(char* buffer, size_t size, size_t count, void* self);
    static int progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* self);
    SmtpResult classify(CURLcode code, const MailMessage& message) const;
};

// Copies the next slice of upload, at most size*count bytes, into curl's buffer. A return of 0
// tells curl the body has ended. For example, 10000 bytes read through a 4096-byte buffer go out
// as 4096, 4096 and 1808, then 0.
size_t SmtpClient::Private::read(char* buffer, size_t size, size_t count, void* self)
{
    auto* d = static_cast<Private*>(self);
    const size_t n = std::min(size * count, size_t(d->upload.size() - d->uploaded));
    std::memcpy(buffer, d->upload.constData() + d->uploaded, n);
    d->uploaded += qsizetype(n);
    return n;
}

// A non-zero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, which classify reports as
// stopped. An empty stopRequested never stops the transfer.
int SmtpClient::Private::progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* d = static_cast<const Private*>(self);
    return d->server.stopRequested && d->server.stopRequested() ? 1 : 0;
}

// Called for every protocol line curl logs because VERBOSE is on, and it must return 0. Incoming
// lines update lastReply, and outgoing MAIL FROM and QUIT set the two flags.
int SmtpClient::Private::debug(CURL*, curl_infotype type, char* data, size_t size, void* self)
{
    auto* d = static_cast<Private*>(self);
    const QByteArray text(data, qsizetype(size));
    // After a failure curl says goodbye; the server's farewell is not the answer that counts.
    if (type == CURLINFO_HEADER_IN && !d->quitting) {
        // A reply of several lines ("250-...", "250 ..."): its last line decides.
        for (const QByteArray& line : text.split('\n')) {
            // Blank pieces, such as the one after the final newline, are skipped so they cannot
            // wipe the reply just read.
            if (!line.trimmed().isEmpty())
                d->lastReply = line.trimmed();
        }
    } else if (type == CURLINFO_HEADER_OUT && text.startsWith("MAIL FROM")) {
        // From here on, a 4xx or 5xx reply concerns this message, which lets classify call it
        // Refused.
        d->transactionBegun = true;
    } else if (type == CURLINFO_HEADER_OUT && text.startsWith("QUIT")) {
        d->quitting = true;
    }
    return 0;
}

// Decides in two stages. Curl codes that name the failure themselves (stopped, lookup, connect,
// timeout, login, TLS) settle the result on their own. Any other code is judged by the last server
// reply. Only a reply of 400 or more after MAIL FROM, other than 530, yields Refused.
SmtpResult SmtpClient::Private::classify(CURLcode code, const MailMessage& message) const
{
    const auto failed = [](SmtpResult::Status status, const QString& text) {
        return SmtpResult{status, text};
    };
    switch (code) {
    case CURLE_OK:
        // A default SmtpResult is Sent with no error text.
        return SmtpResult{};
    case CURLE_ABORTED_BY_CALLBACK:
        return failed(SmtpResult::ServerFailed, QStringLiteral("Sending was stopped."));
    case CURLE_COULDNT_RESOLVE_HOST:
        return failed(
            SmtpResult::ServerFailed,
            QStringLiteral("The mail server \"%1\" could not be found.").arg(server.host));
    case CURLE_COULDNT_CONNECT:
        return failed(SmtpResult::ServerFailed,
                      QStringLiteral("Could not connect to the mail server %1: %2")
                          .arg(where(), curlText(code)));
    case CURLE_OPERATION_TIMEDOUT:
        return failed(SmtpResult::ServerFailed,
                      QStringLiteral("The mail server %1 did not answer in time: %2")
                          .arg(where(), curlText(code)));
    case CURLE_LOGIN_DENIED:
        // Appends the server's reply when one was captured, for example ": 535 Authentication
        // failed"; otherwise the sentence just ends with a full stop.
        return failed(SmtpResult::ServerFailed,
                      QStringLiteral("The mail server %1 refused the user name or password%2")
                          .arg(where(), lastReply.isEmpty() ? QStringLiteral(".")
                                                            : QStringLiteral(": ") + serverSaid()));
    // curl returns this when CURLUSESSL_ALL was required and the server would not switch to TLS.
    case CURLE_USE_SSL_FAILED:
        return failed(SmtpResult::ServerFailed,
                      QStringLiteral("The mail server %1 does not offer a secure connection "
                                     "(STARTTLS).")
                          .arg(where()));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
        return failed(SmtpResult::ServerFailed,
                      QStringLiteral("No secure connection to the mail server %1: %2")
                          .arg(where(), curlText(code)));
    default:
        break;
    }
    // A refusal within the message's own transaction: the server is there and the next
    // message may go through.
    const int reply = replyCode(lastReply);
    // Checked before transactionBegun because 530 can answer MAIL FROM itself. Without a log-in no
    // message can pass, so this is a server failure rather than a refusal.
    if (reply == 530)
        return failed(SmtpResult::ServerFailed,
                      QStringLiteral("The mail server %1 asks for a user name and password: %2")
                          .arg(where(), serverSaid()));
    // For example, MAIL FROM is sent and RCPT TO gets "550 No such user": the result is Refused,
    // naming the recipient.
    if (transactionBegun && reply >= 400)
        return failed(SmtpResult::Refused,
                      QStringLiteral("The mail server refused the message to %1: %2")
                          .arg(message.to.trimmed(), serverSaid()));
    // A refusal before MAIL FROM, such as to EHLO, concerns the connection, so every message would
    // meet it.
    if (reply >= 400)
        return failed(SmtpResult::ServerFailed,
                      QStringLiteral("The mail server %1 refused to work with us: %2")
                          .arg(where(), serverSaid()));
    // With no reply of 400 or more, the fault lies in the transport, so curl's own text explains
    // it.
    return failed(SmtpResult::ServerFailed,
                  QStringLiteral("The connection to the mail server %1 failed: %2")
                      .arg(where(), curlText(code)));
}

// Trims the host and resolves the port through effectivePort. Timeouts, caFile and stopRequested
// keep their defaults, so a caller that needs them sets them on the result.
SmtpServer SmtpServer::from(const MailSettings& settings)
{
    SmtpServer s;
    s.host = settings.server.trimmed();
    s.port = settings.effectivePort();
    s.security = settings.security;
    s.username = settings.username;
    s.password = settings.password;
    return s;
}

// Sets every option that stays the same across messages. d.get() is given to curl as callback
// data, so Private must keep its address while the handle lives, which the unique_ptr ensures.
SmtpClient::SmtpClient(const SmtpServer& server) : d(std::make_unique<Private>())
{
    initCurl();
    d->server = server;
    d->curl = curl_easy_init();
    if (!d->curl)
        return;
    CURL* c = d->curl;
    QString host = server.host;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // Tls means TLS from the first byte (smtps). The other settings start in plain text and rely
    // on CURLOPT_USE_SSL below.
    const QByteArray url = (server.security == MailSecurity::Tls ? "smtps://" : "smtp://") +
                           host.toUtf8() + ':' + QByteArray::number(server.port);
    // curl copies every string option.
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // With None, curl tries STARTTLS but carries on unencrypted if the server lacks it. Any other
    // setting requires TLS and fails with CURLE_USE_SSL_FAILED otherwise.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     long(server.security == MailSecurity::None ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    // Without a user name curl is given no credentials and does not log in.
    if (!server.username.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, server.username.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, server.password.toUtf8().constData());
    }
    if (!server.caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_CAINFO, server.caFile.toLocal8Bit().constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(server.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(server.totalTimeoutMs));
    // This timeout is in whole seconds, so the total is rounded up: 60000 gives 60 and 1500 gives
    // 2. Zero or a negative value still gives 1.
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                     long(std::max(1, (server.totalTimeoutMs + 999) / 1000)));
    // Keeps curl from using signals for its timeouts, which is required when it runs on a thread
    // other than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // In upload mode curl takes the message body for DATA from the read function.
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Private::read);
    curl_easy_setopt(c, CURLOPT_READDATA, d.get());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d->errorBuffer);
    // The protocol lines go to our callback only, which keeps the server's replies.
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Private::debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, d.get());
    // VERBOSE is what makes curl call the debug function at all.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    if (server.stopRequested) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Private::progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, d.get());
        // curl leaves progress callbacks off by default; this turns them on so stopRequested gets
        // polled.
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
}

SmtpClient::~SmtpClient()
{
    if (d->curl)
        curl_easy_cleanup(d->curl);
}

// Addresses are checked before any network traffic. A bad sender is ServerFailed, since no message
// could go with it; a bad recipient only refuses this one message.
SmtpResult SmtpClient::send(const MailMessage& message)
{
    if (!d->curl)
        return {SmtpResult::ServerFailed, QStringLiteral("The mail library could not start.")};
    const QString from = message.fromAddress.trimmed();
    const QString to = message.to.trimmed();
    if (!isMailAddress(from))
        return {SmtpResult::ServerFailed,
                QStringLiteral("The sender's address \"%1\" is not an e-mail address.").arg(from)};
    if (!isMailAddress(to))
        return {SmtpResult::Refused,
                QStringLiteral("\"%1\" is not an e-mail address; nothing was sent to it.").arg(to)};

    // All per-message state is reset here so the previous message's reply, flags or error text
    // cannot affect how this one is classified.
    d->upload = message.toMime(Clock::now(), message.newMessageId());
    d->uploaded = 0;
    d->lastReply.clear();
    d->transactionBegun = false;
    d->quitting = false;
    d->errorBuffer[0] = '\0';

    CURL* c = d->curl;
    // Angle brackets are the form the SMTP envelope uses for addresses.
    const QByteArray mailFrom = '<' + from.toLatin1() + '>';
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_slist* rcpt = curl_slist_append(nullptr, ('<' + to.toLatin1() + '>').constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    // Gives curl the body's length before the transfer starts.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(d->upload.size()));
    const CURLcode code = curl_easy_perform(c);
    // Detaches the list from the handle before freeing it, so the handle holds no freed pointer
    // between messages.
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(rcpt);
    // Dropped once the transfer ends, since the MIME text with attachments can be large.
    d->upload.clear();
    return d->classify(code, message);
}
