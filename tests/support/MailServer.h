#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server (Debian's aiosmtpd) on a free loopback port, for one test. It is started
// by the constructor, which returns once the server listens, and stopped by the destructor.
class MailServer
{
public:
    struct Options
    {
        // "USER:PASSWORD": AUTH is then required.
        QString auth = {};
        bool startTls = false;
        bool requireStartTls = false;
        bool tls = false;
        QStringList refuse = {};
        // Takes connections and never answers.
        bool silent = false;
    };

    explicit MailServer(const Options& options);
    MailServer() : MailServer(Options{}) {}
    ~MailServer();
    MailServer(const MailServer&) = delete;
    MailServer& operator=(const MailServer&) = delete;

    // Empty when the server did not start, with the reason in error().
    bool isRunning() const { return m_port > 0; }
    QString error() const { return m_error; }
    int port() const { return m_port; }

    // Every message received so far, in order: what Python's e-mail parser read (mail_from,
    // rcpt_tos, peer_port, tls, login, from_name, from_address, to, subject, date, date_valid,
    // message_id, content_type, body, attachments, defects, raw). Line breaks in "body" are
    // given as "\n".
    QList<QJsonObject> messages() const;

    // Stops the server; its port is then free and refuses connections.
    void stop();

    // The certificate the server presents, for the client to trust.
    static QString certificate();

private:
    QProcess m_process;
    QTemporaryDir m_dir;
    int m_port = 0;
    QString m_error;
};
