/*
 * Holds two mail commands. cmdMail picks tenants through MailRules, either for late rent or for
 * leases expiring within N days. It then lists them for a dry run, or hands them to MailBatch and
 * prints one line per outcome followed by a tally. cmdMailSettings loads the stored sending
 * settings, lays any given options over them, checks and saves them, and then prints the result
 * with the password masked. During sending a stop signal is checked after each outcome, so a run
 * can end part way with the status from stoppedStatus.
 */
#include "admin/Commands.h"

#include "admin/AdminArgs.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "letters/MailBatch.h"
#include "letters/MailRules.h"
#include "letters/MailSettings.h"
#include "shell/StopSignals.h"

namespace {

// Formats a recipient as "Name <address>", trimming spaces around the address but not around the
// name.
QString shown(const MailRules::Recipient& r)
{
    return r.name + QStringLiteral(" <") + r.address.trimmed() + QLatin1Char('>');
}

} // namespace

int cmdMail(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const char* usage = "Usage: keystead-admin mail PATH --kind 1|2 --days N [--dry-run] "
                        "[--today YYYY-MM-DD]\n";
    const auto parsed = parseAdminArgs(
        args,
        {{QStringLiteral("--kind"), QStringLiteral("--days"), QStringLiteral("--today")},
         {QStringLiteral("--dry-run")}},
        err);
    if (!parsed) {
        err << usage;
        return 2;
    }
    // Both options are required; --today and --dry-run are optional.
    for (const char* option : {"--kind", "--days"}) {
        if (!parsed->options.contains(QLatin1String(option))) {
            err << "keystead-admin: " << option << " is missing\n" << usage;
            return 2;
        }
    }
    const QString kindText = parsed->options.value(QStringLiteral("--kind"));
    // Only the exact words "1" and "2" are accepted; anything else, such as "01", maps to 0 and is
    // rejected below.
    const int kind = kindText == QLatin1String("1")   ? MailRules::LateRent
                     : kindText == QLatin1String("2") ? MailRules::ExpiringLeases
                                                      : 0;
    if (kind == 0) {
        err << "keystead-admin: --kind is 1 (late rent) or 2 (expiring leases), not \"" << kindText
            << "\"\n"
            << usage;
        return 2;
    }
    // The day count is bounded by MailRules::MinDays and MaxDays; wholeNumberOption prints its own
    // message, so only the usage follows it.
    const auto days =
        wholeNumberOption(QStringLiteral("--days"), parsed->options.value(QStringLiteral("--days")),
                          MailRules::MinDays, MailRules::MaxDays, err);
    if (!days) {
        err << usage;
        return 2;
    }
    // The clock is fixed before select runs, so the day window counts from the given date.
    if (parsed->options.contains(QStringLiteral("--today"))) {
        const std::optional<QDate> today = dateOption(
            QStringLiteral("--today"), parsed->options.value(QStringLiteral("--today")), err);
        if (!today) {
            err << usage;
            return 2;
        }
        Clock::setFixed(*today);
    }
    const bool dryRun = parsed->flags.contains(QStringLiteral("--dry-run"));

    Database db;
    if (!openForAdmin(db, parsed->path, err))
        return 1;
    MailRules::Selection selection;
    MailSettings settings;
    try {
        // Settings are loaded only for a real send, so a dry run does not read them at all.
        selection = MailRules::select(db, kind, int(*days));
        if (!dryRun)
            settings = MailSettings::load(db);
    } catch (const DbError& e) {
        err << "keystead-admin: cannot read the database:\n" << e.message() << '\n';
        return 1;
    }
    // This check comes before the dry-run branch, so a dry run with no match prints the same
    // message as a real run.
    if (selection.matched == 0) {
        out << MailRules::nothingMatches(kind) << '\n';
        return 0;
    }
    if (dryRun) {
        for (const MailRules::Recipient& r : selection.recipients)
            out << shown(r) << '\n';
        out << selection.recipients.size() << " recipients";
        // matched counts every tenant the rule picked, while recipients holds only those with an
        // address; e.g. 5 matched and 3 recipients prints "(2 matching tenants have no e-mail
        // address)".
        const qsizetype without = selection.matched - selection.recipients.size();
        if (without == 1)
            out << " (1 matching tenant has no e-mail address)";
        else if (without > 1)
            out << " (" << without << " matching tenants have no e-mail address)";
        out << ".\n";
        return 0;
    }
    // This is reached only on a real send, since dry runs returned above; a selection where nobody
    // has an address ends here with status 0.
    if (selection.recipients.isEmpty()) {
        out << "None of the " << selection.matched
            << " matching tenants has an e-mail address; nothing was sent.\n";
        return 0;
    }
    // Settings are checked before the first message, so a problem with them stops the run before
    // anything is sent.
    const QString problem = settings.sendingProblem();
    if (!problem.isEmpty()) {
        err << "keystead-admin: " << problem << " Nothing was sent.\n";
        return 1;
    }

    MailBatch batch(db, settings, kind, int(*days));
    // The callback prints each outcome as it arrives and returns false once a stop signal is
    // pending, which tells the batch to stop.
    const MailBatchReport report = batch.send(selection.recipients, [&](int, const MailOutcome& o) {
        switch (o.status) {
        case MailOutcome::Sent:
            out << "sent     " << shown(o.recipient) << '\n';
            break;
        case MailOutcome::Failed:
            out << "FAILED   " << shown(o.recipient) << ": " << o.error << '\n';
            break;
        case MailOutcome::Skipped:
            out << "skipped  " << shown(o.recipient) << ": " << o.error << '\n';
            break;
        case MailOutcome::NotSent:
            out << "NOT SENT " << shown(o.recipient) << ": " << o.error << '\n';
            break;
        }
        out.flush();
        return !StopSignals::requested();
    });
    out << report.count(MailOutcome::Sent) << " sent, " << report.count(MailOutcome::Failed)
        << " failed, " << report.count(MailOutcome::Skipped) << " skipped";
    // The not-sent count is added only when it is non-zero.
    if (const int left = report.count(MailOutcome::NotSent))
        out << ", " << left << " not sent";
    out << ".\n";
    // A stop reason from the batch is printed whether or not a signal caused it.
    if (!report.stopReason.isEmpty())
        err << "keystead-admin: " << report.stopReason << '\n';
    if (report.cancelled) {
        err << "keystead-admin: stopped by " << StopSignals::name(StopSignals::signalNumber())
            << "; the rest were not sent.\n";
        return stoppedStatus();
    }
    // Without a signal, the status is 0 or 1 as report.ok() decides.
    return report.ok() ? 0 : 1;
}

int cmdMailSettings(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const char* usage =
        "Usage: keystead-admin mail-settings PATH [--server HOST] [--port N] "
        "[--security none|starttls|tls] [--user NAME] [--password-stdin] [--from ADDRESS] "
        "[--from-name NAME]\n";
    const QString server = QStringLiteral("--server"), port = QStringLiteral("--port"),
                  security = QStringLiteral("--security"), user = QStringLiteral("--user"),
                  from = QStringLiteral("--from"), fromName = QStringLiteral("--from-name"),
                  passwordStdin = QStringLiteral("--password-stdin");
    const auto parsed = parseAdminArgs(
        args, {{server, port, security, user, from, fromName}, {passwordStdin}}, err);
    if (!parsed) {
        err << usage;
        return 2;
    }
    Database db;
    if (!openForAdmin(db, parsed->path, err))
        return 1;
    try {
        MailSettings s = MailSettings::load(db);
        const auto& o = parsed->options;
        // With no options and no --password-stdin, the command only shows the stored settings and
        // writes nothing.
        const bool change = !o.isEmpty() || parsed->flags.contains(passwordStdin);
        // Each option overwrites just its own field; fields not given keep their stored values.
        if (o.contains(server))
            s.server = o.value(server);
        if (o.contains(port)) {
            QString why;
            // wholeNumberOption's own message goes into this local string and is not shown, so the
            // user sees only the port-specific message below.
            QTextStream quiet(&why);
            const auto n = wholeNumberOption(port, o.value(port), 0, 65535, quiet);
            if (!n) {
                err << "keystead-admin: --port needs a number from 0 (the usual one) to 65535, "
                       "not \""
                    << o.value(port) << "\"\n"
                    << usage;
                return 2;
            }
            s.port = int(*n);
        }
        if (o.contains(security)) {
            const QString name = o.value(security);
            bool known = false;
            // The word is compared with each mode's securityName, so the accepted spellings are
            // exactly those names.
            for (MailSecurity m : {MailSecurity::None, MailSecurity::StartTls, MailSecurity::Tls}) {
                if (name == MailSettings::securityName(m)) {
                    s.security = m;
                    known = true;
                }
            }
            if (!known) {
                err << "keystead-admin: --security is none, starttls or tls, not \"" << name
                    << "\"\n"
                    << usage;
                return 2;
            }
        }
        if (o.contains(user))
            s.username = o.value(user);
        if (o.contains(from))
            s.fromAddress = o.value(from);
        if (o.contains(fromName))
            s.fromName = o.value(fromName);
        // Read from the input, never from the arguments, which other users of the machine see.
        if (parsed->flags.contains(passwordStdin)) {
            QTextStream in(stdin);
            // Only the first line is taken, without its line ending; an empty first line gives an
            // empty password.
            s.password = in.readLine();
        }
        if (change) {
            // check() runs on the merged settings, so a bad combination stops before save and the
            // stored settings stay as they were.
            const QString problem = s.check();
            if (!problem.isEmpty()) {
                err << "keystead-admin: " << problem << " Nothing was changed.\n";
                return 1;
            }
            s.save(db);
        }
        // Port shows effectivePort() rather than the stored number, and the password is shown only
        // as set or none.
        out << "Server:    " << s.server << '\n'
            << "Port:      " << s.effectivePort() << '\n'
            << "Security:  " << MailSettings::securityName(s.security) << '\n'
            << "User:      " << s.username << '\n'
            << "Password:  " << (s.password.isEmpty() ? "(none)" : "(set)") << '\n'
            << "From:      " << s.fromAddress << '\n'
            << "From name: " << s.fromName << '\n';
        return 0;
    } catch (const DbError& e) {
        err << "keystead-admin: " << e.message() << '\n';
        return 1;
    }
}
