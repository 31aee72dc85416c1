#pragma once

#include "letters/MailMessage.h"
#include "letters/MailSettings.h"

#include <QByteArray>
#include <QString>

struct TenantStatement;

// A tenant's statement of account as an e-mail: a short text with the period and the closing
// balance, and the statement itself attached as a PDF.
namespace StatementMessage {

// Why the statement cannot be sent to the tenant (no e-mail address, one SMTP cannot carry, no
// server or sender set), or an empty text.
QString problem(const MailSettings& settings, const TenantStatement& statement);

// The message to the tenant's address with PDF attached as "statement-FROM-TO.pdf".
MailMessage compose(const MailSettings& settings, const TenantStatement& statement,
                    const QByteArray& pdf);

} // namespace StatementMessage
