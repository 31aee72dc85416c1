#pragma once

#include "letters/MailSettings.h"

#include <QString>
#include <functional>
#include <memory>

struct MailMessage;

// Where and how to reach the mail server.
struct SmtpServer
{
    QString host;
    int port = 25;
    MailSecurity security = MailSecurity::None;
    // Authentication is used when a user name is set.
    QString username;
    QString password;
    // Connecting may take this long; one message, from connecting to the server's last
    // answer, at most totalTimeoutMs. A server that stops answering fails the message then.
    int connectTimeoutMs = 15000;
    int totalTimeoutMs = 60000;
    // Certificates to trust instead of the system's (a private server's own certificate).
    QString caFile;
    // Asked while a message is under way (from the sending thread, about once a second at
    // least); true breaks it off at once, and it fails as ServerFailed.
    std::function<bool()> stopRequested;

    static SmtpServer from(const MailSettings& settings);
};

// The outcome of one message.
struct SmtpResult
{
    enum Status
    {
        Sent,
        // The server refused this message (a recipient, the size, the content): the next one
        // may well go through.
        Refused,
        // The server cannot be reached, refused the log-in or the secure connection: no
        // message will go through until that is mended.
        ServerFailed,
    };
    Status status = Sent;
    // A sentence for the user; never holds the password.
    QString error;

    bool ok() const { return status == Sent; }
};

// Sends messages one by one over one connection that stays open between them (libcurl
// keeps it while this object lives and opens a new one when the server has closed it).
class SmtpClient
{
public:
    explicit SmtpClient(const SmtpServer& server);
    ~SmtpClient();
    SmtpClient(const SmtpClient&) = delete;
    SmtpClient& operator=(const SmtpClient&) = delete;

    SmtpResult send(const MailMessage& message);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
