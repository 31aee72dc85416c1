/*
 * Builds the e-mail that carries a tenant's statement of account, and says beforehand whether it
 * can be sent. problem returns the first obstacle it finds, checking the tenant's address before
 * the mail settings, or an empty text. compose fills a MailMessage from the settings and the
 * statement, writing the period with SQL dates and attaching the PDF.
 */
#include "letters/StatementMessage.h"

#include "data/SqlText.h"
#include "ledger/TenantStatement.h"

namespace StatementMessage {

QString problem(const MailSettings& settings, const TenantStatement& s)
{
    if (s.email.isEmpty())
        return QStringLiteral("The tenant has no e-mail address.");
    if (!isMailAddress(s.email))
        return QStringLiteral("The tenant's e-mail address \"%1\" is not one a message can be "
                              "sent to.")
            .arg(s.email);
    return settings.sendingProblem();
}

MailMessage compose(const MailSettings& settings, const TenantStatement& s, const QByteArray& pdf)
{
    MailMessage m;
    m.fromName = settings.fromName;
    m.fromAddress = settings.fromAddress;
    m.to = s.email;
    const QString period = SqlDate(s.from) + QStringLiteral(" to ") + SqlDate(s.to);
    m.subject = QStringLiteral("Statement of account ") + period;
    m.body = QStringLiteral("Dear %1,\n\nplease find attached your statement of account for %2.\n"
                            "The balance on %3 is %4.\n\nKind regards,\n%5\n")
                 .arg(s.tenantName, period, SqlDate(s.to), s.closing.format(),
                      settings.fromName.isEmpty() ? settings.fromAddress : settings.fromName);
    MailAttachment a;
    a.fileName = QStringLiteral("statement-%1-%2.pdf").arg(SqlDate(s.from), SqlDate(s.to));
    a.data = pdf;
    m.attachments << a;
    return m;
}

} // namespace StatementMessage
