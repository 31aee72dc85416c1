#pragma once

class TMain;

// The "&Emails" menu and the EMail command-bar group: configure and send each kind of
// e-mail, for users with the e-mail right.
void connectMailCommands(TMain& main);

namespace MailCommands {

// The configure dialog of KIND.
void configure(TMain& main, int kind);
// Late rent and expiring leases: the days asked, the tenants selected, the mailing list. The
// custom e-mail: every tenant with an address on the list, none ticked.
void send(TMain& main, int kind);

} // namespace MailCommands
