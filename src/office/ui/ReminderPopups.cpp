#include "office/ui/ReminderPopups.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "office/Reminders.h"
#include "shell/AppState.h"
#include "shell/SharedTables.h"
#include "shell/ui/TMain.h"
#include "shell/ui/TPromptForm.h"

namespace ReminderPopups {

namespace {

// The keyboard goes to the top reminder still open; the later ones lie on top.
void activateTop(TMain* main)
{
    const QList<TPromptForm*> prompts =
        main->findChildren<TPromptForm*>(Qt::FindDirectChildrenOnly);
    for (auto it = prompts.crbegin(); it != prompts.crend(); ++it) {
        if ((*it)->isVisible()) {
            (*it)->raise();
            (*it)->activateWindow();
            return;
        }
    }
}

} // namespace

void showDue(TMain& main)
{
    // The first centred, each later one a little lower and to the right and on top, so that
    // several are seen to be several; after eight the steps start again.
    TPromptForm* top = nullptr;
    int shown = 0;
    Dataset& reminders = *main.state().tables().Reminders;
    reminders.load();
    for (const Reminders::Due& r : Reminders::due(reminders, Clock::today())) {
        auto* prompt = new TPromptForm(r.title, r.description, &main);
        prompt->move(prompt->pos() + Step * (shown++ % 8));
        // Closing one (Escape) hands the keyboard to the one under it.
        QObject::connect(
            prompt, &QDialog::finished, &main, [owner = &main] { activateTop(owner); },
            Qt::QueuedConnection);
        prompt->show();
        prompt->raise();
        top = prompt;
    }
    // A tool window is not given the keyboard by every window manager when it appears.
    if (top)
        top->activateWindow();
}

} // namespace ReminderPopups
