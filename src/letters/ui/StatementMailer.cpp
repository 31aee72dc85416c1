#include "letters/ui/StatementMailer.h"

#include "ledger/TenantStatement.h"
#include "ledger/ui/StatementCommands.h"
#include "letters/MailSettings.h"
#include "letters/SmtpClient.h"
#include "letters/StatementMessage.h"
#include "reports/ReportOutput.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {

void sendStatement(AppState& state, const TenantStatement& s, Report& report, QWidget*)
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
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("statement.pdf"));
        QString error;
        QFile file(path);
        if (!dir.isValid() || !ReportOutput::writePdf(report, path, &error) ||
            !file.open(QIODevice::ReadOnly)) {
            Messages::warning(QStringLiteral("The statement could not be written: ") +
                              (error.isEmpty() ? file.errorString() : error));
            return;
        }
        pdf = file.readAll();
    });
    if (!written || pdf.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SmtpClient client(SmtpServer::from(settings));
    const SmtpResult r = client.send(StatementMessage::compose(settings, s, pdf));
    QApplication::restoreOverrideCursor();
    if (r.ok())
        Messages::information(QStringLiteral("The statement was sent to %1.").arg(s.email));
    else
        Messages::warning(QStringLiteral("The statement was not sent: ") + r.error);
}

} // namespace

void connectStatementMail()
{
    StatementMail::send() = &sendStatement;
}
