#pragma once

#include <QString>

class AppState;

// The first start-up step after the main window is shown: the database. Messages go through
// the message seam; the login dialog belongs to the main window, and the subsystems add the
// steps after it (TMain::addStartupStep).
namespace Startup {

enum Outcome
{
    Continue,
    Quit
};

// Connect, upgrade, open the shared tables and read the SETUP values. Quit after the
// message of a failed step.
Outcome openDatabase(AppState& state);

} // namespace Startup
