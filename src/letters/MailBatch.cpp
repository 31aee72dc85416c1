/*
 * Sends one batch of e-mails in two steps and reports on each recipient. prepare() or
 * prepareComposed() fills m_prepared with a NotSent outcome per recipient, and m_messages with a
 * parallel optional message. deliver() then copies that report, sends each present message through
 * one SmtpClient and calls the progress callback after each position. MailBatchReport counts and
 * summarises the outcomes. Both lists keep the length and order of the recipients handed in.
 */
#include "letters/MailBatch.h"

#include "data/Database.h"
#include "letters/MailMessage.h"

int MailBatchReport::count(MailOutcome::Status status) const
{
    int n = 0;
    for (const MailOutcome& o : outcomes)
        n += o.status == status ? 1 : 0;
    return n;
}

bool MailBatchReport::ok() const
{
    // Skipped counts as fine: a tenant with nothing left to tell is not a failure.
    return count(MailOutcome::Failed) == 0 && count(MailOutcome::NotSent) == 0;
}

QString MailBatchReport::summary() const
{
    QStringList lines;
    lines << QStringLiteral("%1 of %2 messages sent.")
                 .arg(count(MailOutcome::Sent))
                 .arg(outcomes.size());
    // Skipped outcomes carry their reason in error, so "nothing is owed any more." appears here
    // too; NotSent ones are only counted below.
    for (const MailOutcome& o : outcomes) {
        if (o.status == MailOutcome::Failed || o.status == MailOutcome::Skipped)
            lines << QStringLiteral("Not sent to %1 <%2>: %3")
                         .arg(o.recipient.name, o.recipient.address.trimmed(), o.error);
    }
    const int left = count(MailOutcome::NotSent);
    if (!stopReason.isEmpty())
        lines << stopReason;
    // Example: five recipients, two sent, and the server lost at the third. The summary reads "2
    // of 5 messages sent.", then the server's error, then "3 messages were not sent.".
    if (left > 0)
        lines << (cancelled ? QStringLiteral("Cancelled: %1 messages were not sent.")
                            : QStringLiteral("%1 messages were not sent."))
                     .arg(left);
    return lines.join(QLatin1Char('\n'));
}

MailBatch::MailBatch(Database& db, const MailSettings& settings, int kind, int days)
    : m_db(&db), m_settings(settings), m_kind(kind), m_days(days),
      m_server(SmtpServer::from(settings))
{
}

// m_db stays null, and prepare() asserts on it, so this batch works through prepareComposed()
// alone.
MailBatch::MailBatch(const MailSettings& settings)
    : m_settings(settings), m_kind(0), m_days(0), m_server(SmtpServer::from(settings))
{
}

MailBatchReport MailBatch::send(const QList<MailRules::Recipient>& recipients,
                                const Progress& progress)
{
    prepare(recipients);
    return deliver(progress);
}

void MailBatch::prepare(const QList<MailRules::Recipient>& recipients)
{
    // Every recipient starts NotSent with no message, so an early return below leaves the whole
    // batch unsent, with the reason given.
    m_prepared = MailBatchReport();
    m_messages.clear();
    for (const MailRules::Recipient& r : recipients) {
        m_prepared.outcomes << MailOutcome{r, MailOutcome::NotSent, QString()};
        m_messages << std::nullopt;
    }
    if (recipients.isEmpty())
        return;
    // Checked before any database read: with unusable settings nothing is composed.
    const QString problem = m_settings.sendingProblem();
    if (!problem.isEmpty()) {
        m_prepared.stopReason = problem;
        return;
    }
    Q_ASSERT(m_db);
    try {
        const MailRules::MailTemplate mail = MailRules::MailTemplate::load(*m_db, m_kind);
        for (qsizetype i = 0; i < recipients.size(); ++i) {
            MailOutcome& o = m_prepared.outcomes[i];
            const std::optional<QString> body =
                MailRules::composeBody(*m_db, mail, o.recipient.tid, m_days, m_locale);
            // composeBody() gives nothing when the tenant's listing would be empty. This outcome
            // is final: the message stays empty, so deliver() sends nothing for it.
            if (!body) {
                o.status = MailOutcome::Skipped;
                o.error = m_kind == MailRules::LateRent
                              ? QStringLiteral("nothing is owed any more.")
                              : QStringLiteral("no lease of the tenant ends in the days given.");
            } else {
                m_messages[i] = MailRules::message(m_settings, mail, o.recipient, *body);
            }
        }
    } catch (const DbError& e) {
        // Nothing goes out when not every message could be composed.
        for (qsizetype i = 0; i < recipients.size(); ++i) {
            // Resets outcomes already marked Skipped and drops messages composed before the error,
            // back to the all-NotSent state.
            m_prepared.outcomes[i] = MailOutcome{recipients[i], MailOutcome::NotSent, QString()};
            m_messages[i].reset();
        }
        m_prepared.stopReason =
            QStringLiteral("Sending stopped on a database error: ") + e.message();
    }
}

void MailBatch::prepareComposed(const QList<Composed>& messages)
{
    m_prepared = MailBatchReport();
    m_messages.clear();
    for (const Composed& c : messages) {
        m_prepared.outcomes << MailOutcome{c.recipient, MailOutcome::NotSent, QString()};
        m_messages << c.message;
    }
    // An empty batch keeps an empty stopReason; otherwise the settings' problem, possibly empty,
    // decides whether deliver() sends anything.
    if (!messages.isEmpty())
        m_prepared.stopReason = m_settings.sendingProblem();
}

MailBatchReport MailBatch::deliver(const Progress& progress)
{
    // Works on a copy, so m_prepared keeps its state from before sending.
    MailBatchReport report = m_prepared;
    if (!report.stopReason.isEmpty() || report.outcomes.isEmpty())
        return report;
    // stopRequested is optional on the server; when it is unset, only the progress callback can
    // stop the batch.
    const auto stopped = [this] { return m_server.stopRequested && m_server.stopRequested(); };
    SmtpClient client(m_server);
    for (qsizetype i = 0; i < report.outcomes.size(); ++i) {
        MailOutcome& o = report.outcomes[i];
        if (m_messages[i]) {
            const SmtpResult r = client.send(*m_messages[i]);
            o.status = r.ok() ? MailOutcome::Sent : MailOutcome::Failed;
            o.error = r.error;
            if (r.status == SmtpResult::ServerFailed) {
                // Every other message would fail the same way, each after a time-out.
                o.status = MailOutcome::NotSent;
                // A server failure that follows a stop request is reported as Cancel, with no
                // error text, rather than as a stop reason.
                if (stopped()) {
                    o.error.clear();
                    report.cancelled = true;
                } else {
                    report.stopReason = r.error;
                }
                // The failed position is still reported to the callback before the loop ends.
                if (progress)
                    progress(int(i + 1), o);
                break;
            }
        }
        // Also reached for recipients without a message, so progress sees every position.
        if ((progress && !progress(int(i + 1), o)) || stopped()) {
            // A stop after the last message is not recorded as cancelled. Example: with 3
            // outcomes, stopping at i = 2 gives 3 < 3, false.
            report.cancelled = i + 1 < report.outcomes.size();
            break;
        }
    }
    return report;
}
