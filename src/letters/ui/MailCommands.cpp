/*
 * Wires the e-mail commands to the configure dialog and to the send flow for each kind of e-mail.
 * connectMailCommands first installs the statement mailer, then registers a Configure and a Send
 * command for every kind, all under the EMAIL right. send asks for a number of days (the custom
 * kind excepted), selects the recipients from the database and opens the mailing list with them.
 */
#include "letters/ui/MailCommands.h"

#include "data/Database.h"
#include "letters/MailRules.h"
#include "letters/ui/StatementMailer.h"
#include "letters/ui/TConfMail.h"
#include "letters/ui/TFGetDays.h"
#include "letters/ui/TMailList.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TMain.h"

namespace MailCommands {

void configure(TMain& main, int kind)
{
    guarded([&] {
        TConfMail dialog(main.state(), kind, &main);
        Dialogs::exec(&dialog);
    });
}

void send(TMain& main, int kind)
{
    int days = 0;
    // The custom kind skips the question, so days stays 0 and is passed to select as 0.
    if (kind != MailRules::Custom) {
        days = TFGetDays::instance(&main)->ask(MailRules::daysQuestion(kind));
        // ask gives 0 when the dialog was closed without OK, which ends the command.
        if (days == 0)
            return;
    }
    MailRules::Selection selection;
    // When guarded returns false, no list is opened.
    if (!guarded([&] { selection = MailRules::select(main.state().db, kind, days); }))
        return;
    // The custom kind never gets this warning, so its list opens even with no match.
    if (kind != MailRules::Custom && selection.matched == 0) {
        Messages::warning(MailRules::nothingMatches(kind));
        return;
    }
    TMailList list(main.state(), kind, days, selection.recipients, &main);
    Dialogs::exec(&list);
}

} // namespace MailCommands

void connectMailCommands(TMain& main)
{
    connectStatementMail();
    const struct
    {
        const char* key;
        int kind;
    } kinds[] = {{"lateRentEmail", MailRules::LateRent},
                 {"expiringEmail", MailRules::ExpiringLeases},
                 {"customEmail", MailRules::Custom}};
    const QString right = QStringLiteral("EMAIL");
    for (const auto& k : kinds) {
        // The kind is copied out so each lambda captures an int by value rather than the local
        // table.
        const int kind = k.kind;
        // The command name joins the key and a suffix, for example "lateRentEmail" + "Configure".
        main.guarded(QLatin1String(k.key) + QStringLiteral("Configure"), right, TMain::NoRights,
                     [&main, kind] { MailCommands::configure(main, kind); });
        main.guarded(QLatin1String(k.key) + QStringLiteral("Send"), right, TMain::NoRights,
                     [&main, kind] { MailCommands::send(main, kind); });
    }
}
