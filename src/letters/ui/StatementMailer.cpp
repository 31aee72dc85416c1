/*
 * Sends one tenant statement by e-mail. connectStatementMail installs sendStatement as the
 * StatementMail hook. sendStatement loads the mail settings and warns and stops when
 * StatementMessage reports a problem. It then writes the report to a PDF in a temporary directory,
 * reads the bytes back and hands one composed message to a MailBatch, which is delivered under a
 * progress dialog.
 */
#include "letters/ui/StatementMailer.h"

#include "ledger/TenantStatement.h"
#include "ledger/ui/StatementCommands.h"
#include "letters/MailBatch.h"
#include "letters/MailSettings.h"
#include "letters/StatementMessage.h"
#include "letters/ui/TMailProgress.h"
#include "reports/ReportOutput.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

void sendStatement(AppState& state, const TenantStatement& s, Report& report, QWidget* parent)
{
    MailSettings settings;
    if (!guarded([&] { settings = MailSettings::load(state.db); }))
        return;
    const QString problem = StatementMessage::problem(settings, s);
    if (!problem.isEmpty()) {
        Messages::warning(problem);
        return;
    }
    QByteArray pdf;
    const bool written = guarded([&] {
        // The temporary directory and its file are removed when dir leaves the lambda, after the
        // bytes have been read.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("statement.pdf"));
        QString error;
        QFile file(path);
        if (!dir.isValid() || !ReportOutput::writePdf(report, path, &error) ||
            !file.open(QIODevice::ReadOnly)) {
            // The PDF writer's error is preferred; when it is empty, the file's own error string
            // is used.
            Messages::warning(QStringLiteral("The statement could not be written: ") +
                              (error.isEmpty() ? file.errorString() : error));
            return;
        }
        pdf = file.readAll();
    });
    // An empty PDF also stops the send, with no further message.
    if (!written || pdf.isEmpty())
        return;
    // The mailing list's sender: the server may keep it waiting for a long time, and the
    // program answers meanwhile.
    MailBatch batch(settings);
    const MailRules::Recipient to{s.tid, s.tenantNumber, s.tenantName, s.email};
    batch.prepareComposed({{to, StatementMessage::compose(settings, s, pdf)}});
    // The count of 1 matches the single composed message, so first() is that message's outcome.
    const MailBatchReport sent = TMailProgress::deliver(batch, 1, parent);
    const MailOutcome& outcome = sent.outcomes.first();
    // Checked in this order: sent, then cancelled, then the message's error, falling back to the
    // batch's stop reason.
    if (outcome.status == MailOutcome::Sent)
        Messages::information(QStringLiteral("The statement was sent to %1.").arg(s.email));
    else if (sent.cancelled)
        Messages::warning(QStringLiteral("The statement was not sent: sending was cancelled."));
    else
        Messages::warning(QStringLiteral("The statement was not sent: ") +
                          (outcome.error.isEmpty() ? sent.stopReason : outcome.error));
}

} // namespace

void connectStatementMail()
{
    StatementMail::send() = &sendStatement;
}
