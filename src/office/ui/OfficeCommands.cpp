/*
 * Wires reminders and the to-do list into the main window: a start-up step at the notices stage
 * closes the splash and shows the due reminder pop-ups, and each command runs its kept window
 * modally.
 */
#include "office/ui/OfficeCommands.h"
#include "office/ui/ReminderPopups.h"
#include "shell/ui/Splash.h"

#include "office/ui/TRemForm.h"
#include "office/ui/TTodoForm.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TMain.h"

void connectOfficeCommands(TMain& main)
{
    main.addStartupStep(TMain::NoticesStage, [&main] {
        // The pop-ups are not messages, which would close the splash window themselves.
        Splash::dismiss();
        ReminderPopups::showDue(main);
        return true;
    });
    main.enable(QStringLiteral("reminders"),
                [&main] { Dialogs::exec(TRemForm::instance(main.state(), &main)); });
    main.enable(QStringLiteral("todo"),
                [&main] { Dialogs::exec(TTodoForm::instance(main.state(), &main)); });
}
