#pragma once

#include "letters/MailMessage.h"
#include "letters/MailRules.h"
#include "letters/MailSettings.h"
#include "letters/SmtpClient.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

class Database;

// What became of one recipient's message.
struct MailOutcome
{
    enum Status
    {
        Sent,
        // The server refused it, or the address is not one.
        Failed,
        // Nothing left to tell the tenant (paid meanwhile, lease no longer ending).
        Skipped,
        // The batch stopped before it (server unreachable, Cancel, database error).
        NotSent,
    };
    MailRules::Recipient recipient;
    Status status = NotSent;
    QString error;
};

struct MailBatchReport
{
    // One per recipient handed in, in their order.
    QList<MailOutcome> outcomes;
    // Why the batch stopped early (the server, a database error), or empty.
    QString stopReason;
    bool cancelled = false;

    int count(MailOutcome::Status status) const;
    // True when every message handed in was sent or had nothing to tell.
    bool ok() const;
    // "2 of 3 messages sent." and a line for each one not sent and why.
    QString summary() const;
};

// Sends one kind of bulk e-mail to the chosen recipients over one connection: one message
// each, composed from the kind's MAIL row read once at the start. A message the server
// refuses is reported and the next goes on; when the server cannot be reached or refuses the
// log-in, the rest are not tried.
class MailBatch
{
public:
    MailBatch(Database& db, const MailSettings& settings, int kind, int days);
    // A batch of messages composed elsewhere (a statement with its PDF): prepareComposed()
    // only.
    explicit MailBatch(const MailSettings& settings);

    // Taken from the settings; may be adjusted before send() (time-outs, trusted certificate).
    SmtpServer& server() { return m_server; }
    // The short date format of the listing.
    void setLocale(const QLocale& locale) { m_locale = locale; }

    // Called after each message with its 1-based position; returning false stops the batch
    // there (Cancel).
    using Progress = std::function<bool(int position, const MailOutcome& outcome)>;

    // No recipient sends nothing and does not connect. prepare() and deliver() in one.
    MailBatchReport send(const QList<MailRules::Recipient>& recipients,
                         const Progress& progress = {});

    // The two halves of send(), so that a window can keep the database on its own thread
    // and send from another: prepare() reads the template and composes every message (the
    // database); deliver() sends them and touches no database. A stop asked for through
    // server().stopRequested counts as Cancel.
    void prepare(const QList<MailRules::Recipient>& recipients);
    MailBatchReport deliver(const Progress& progress = {});

    // In place of prepare(): one finished message per recipient, which deliver() sends as it
    // sends the kind's.
    struct Composed
    {
        MailRules::Recipient recipient;
        MailMessage message;
    };
    void prepareComposed(const QList<Composed>& messages);

private:
    Database* m_db = nullptr;
    MailSettings m_settings;
    int m_kind;
    int m_days;
    SmtpServer m_server;
    QLocale m_locale;
    // Set by prepare() or prepareComposed(): the outcomes so far and each recipient's
    // message (none for those with nothing to tell).
    MailBatchReport m_prepared;
    QList<std::optional<MailMessage>> m_messages;
};
