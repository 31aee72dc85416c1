#pragma once

#include <functional>

class TMain;
class TOverview;

namespace OverviewHooks {

// The payment screen for tenant TID, which the ledger above fills when the program is
// composed; left empty, Enter on a tenant of the overview does nothing.
using PaymentScreen = std::function<void(TMain&, int tid)>;
PaymentScreen& paymentScreen();

} // namespace OverviewHooks

// "&Overview" in the Tools menu and its button in the Main group, and the start-up step that
// opens it when the options ask for that.
void connectOverviewCommands(TMain& main);

// Opens the overview, or brings it to the front; nullptr when the figures could not be read
// (the error was shown).
TOverview* openOverview(TMain& main);
