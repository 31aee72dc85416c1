#include "shell/Startup.h"

#include "data/SchemaUpgrade.h"
#include "shell/AppState.h"
#include "shell/Backup.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/StopSignals.h"

namespace Startup {

Outcome openDatabase(AppState& state)
{
    QString error;
    if (state.server.isSet())
        Database::setServerLogin(state.server.user, state.server.password);
    if (!state.db.Connect(state.databasePath(), &error)) {
        Messages::plain(QStringLiteral("Error Connecting to database 1"));
        // Why: another program has the file open, the file is damaged, or the engine's words.
        if (!error.isEmpty())
            Messages::error(error);
        return Quit;
    }
    // The database client has just put its own SIGTERM and SIGINT handlers in place.
    StopSignals::install();
    try {
        Backup::endUnfinished(state.db);
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    // A failed upgrade statement is reported and ends the start-up, so the program never
    // runs on a half-upgraded schema without the user knowing.
    const UpgradeResult upgrade = UpgradeSchema(state.db);
    if (!upgrade.ok) {
        Messages::error(upgrade.error);
        return Quit;
    }
    if (!state.OpenSharedTables(&error)) {
        Messages::show({Titles::Caption, Message::Warning, Message::Ok,
                        QStringLiteral("Error accessing database. Program will quit now!")});
        Messages::plain(error);
        return Quit;
    }
    state.loadSetup();
    state.listenToOtherDesks();
    return Continue;
}

} // namespace Startup
