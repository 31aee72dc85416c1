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
    return count(MailOutcome::Failed) == 0 && count(MailOutcome::NotSent) == 0;
}

QString MailBatchReport::summary() const
{
    QStringList lines;
    lines << QStringLiteral("%1 of %2 messages sent.")
                 .arg(count(MailOutcome::Sent))
                 .arg(outcomes.size());
    for (const MailOutcome& o : outcomes) {
        if (o.status == MailOutcome::Failed || o.status == MailOutcome::Skipped)
            lines << QStringLiteral("Not sent to %1 <%2>: %3")
                         .arg(o.recipient.name, o.recipient.address.trimmed(), o.error);
    }
    const int left = count(MailOutcome::NotSent);
    if (!stopReason.isEmpty())
        lines << stopReason;
    if (left > 0)
        lines << (cancelled ? QStringLiteral("Cancelled: %1 messages were not sent.")
                            : QStringLiteral("%1 messages were not sent."))
                     .arg(left);
    return lines.join(QLatin1Char('\n'));
}

MailBatch::MailBatch(Database& db, const MailSettings& settings, int kind, int days)
    : m_db(db), m_settings(settings), m_kind(kind), m_days(days),
      m_server(SmtpServer::from(settings))
{
}

MailBatchReport MailBatch::send(const QList<MailRules::Recipient>& recipients,
                                const Progress& progress)
{
    MailBatchReport report;
    for (const MailRules::Recipient& r : recipients)
        report.outcomes << MailOutcome{r, MailOutcome::NotSent, QString()};
    if (recipients.isEmpty())
        return report;
    const QString problem = m_settings.sendingProblem();
    if (!problem.isEmpty()) {
        report.stopReason = problem;
        return report;
    }

    try {
        const MailRules::MailTemplate mail = MailRules::MailTemplate::load(m_db, m_kind);
        SmtpClient client(m_server);
        for (qsizetype i = 0; i < recipients.size(); ++i) {
            MailOutcome& o = report.outcomes[i];
            const std::optional<QString> body =
                MailRules::composeBody(m_db, mail, o.recipient.tid, m_days, m_locale);
            if (!body) {
                o.status = MailOutcome::Skipped;
                o.error = m_kind == MailRules::LateRent
                              ? QStringLiteral("nothing is owed any more.")
                              : QStringLiteral("no lease of the tenant ends in the days given.");
            } else {
                const SmtpResult r =
                    client.send(MailRules::message(m_settings, mail, o.recipient, *body));
                o.status = r.ok() ? MailOutcome::Sent : MailOutcome::Failed;
                o.error = r.error;
                if (r.status == SmtpResult::ServerFailed) {
                    // Every other message would fail the same way, each after a time-out.
                    o.status = MailOutcome::NotSent;
                    report.stopReason = r.error;
                    if (progress)
                        progress(int(i + 1), o);
                    break;
                }
            }
            if (progress && !progress(int(i + 1), o)) {
                report.cancelled = i + 1 < recipients.size();
                break;
            }
        }
    } catch (const DbError& e) {
        report.stopReason = QStringLiteral("Sending stopped on a database error: ") + e.message();
    }
    return report;
}
