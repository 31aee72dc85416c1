/*
 * Runs the shell's options, backup, restore, desks, help and about commands against the main
 * window. connectShellCommands() binds each command name to a lambda that holds the main window by
 * reference. Backup and restore run under a TFormProgress inside a Dialogs::ModalScope, and hand
 * the work a callback that returns the progress form's report() result. A restore checks the
 * archive, asks the user, closes the child windows, replaces the data, and then may require a new
 * login.
 */
#include "shell/ui/ShellCommands.h"

#include "data/DateText.h"
#include "shell/AppState.h"
#include "shell/Backup.h"
#include "shell/Messages.h"
#include "shell/Restore.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TAboutBox.h"
#include "shell/ui/TDesksForm.h"
#include "shell/ui/TFormOptions.h"
#include "shell/ui/TFormProgress.h"
#include "shell/ui/THelpForm.h"
#include "shell/ui/TMain.h"

#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

const QString BackupFilter = QStringLiteral("back up file(*.bck)");

QString takenAt(const BackupInfo& info)
{
    // Stored time is turned into local time before its date and time are written out.
    const QDateTime when = info.created.toLocalTime();
    return DateText::show(when.date()) + QLatin1Char(' ') +
           QLocale().toString(when.time(), QLocale::ShortFormat);
}

} // namespace

namespace ShellCommands {

QString restoreQuestion(const BackupInfo& info)
{
    return QStringLiteral("Restore the backup taken on %1?\n\nEverything entered since then will "
                          "be replaced by the data of that backup.")
        .arg(takenAt(info));
}

void options(TMain& main)
{
    // The right is checked before the dialog is built.
    if (!main.state().mayOpenOptions()) {
        Messages::information(NoOptionsRight);
        return;
    }
    AppState& state = main.state();
    TFormOptions dialog(state, &main);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    // User control just switched on: with nobody logged in every command, these options
    // included, would be refused until the next start.
    if (state.settings.PasswordChecking && state.CurrentUserWID == 0)
        main.Login();
}

void backup(TMain& main)
{
    const QString target = Dialogs::getSaveFileName(&main, QStringLiteral("Backup"), BackupFilter,
                                                    QStringLiteral("bck"));
    // An empty name means the save dialog was cancelled: nothing is backed up.
    if (target.isEmpty())
        return;
    TFormProgress progress(QStringLiteral("Backing up"), &main);
    Dialogs::ModalScope modal;
    progress.show();
    const BackupOutcome outcome = Backup(main.state().db).run(target, [&progress](int percent) {
        return progress.report(percent);
    });
    progress.hide();
    // Only a Failed outcome is reported; any other status ends silently, with a box that has no
    // caption and no icon.
    if (outcome.status == BackupOutcome::Failed)
        Messages::show({QString(), Message::NoIcon, Message::Ok, outcome.error});
}

void restore(TMain& main)
{
    AppState& state = main.state();
    if (!state.mayOpenOptions()) {
        Messages::information(NoRestoreRight);
        return;
    }
    const QString archive =
        Dialogs::getOpenFileName(&main, QStringLiteral("Restore"), BackupFilter);
    if (archive.isEmpty())
        return;

    RestoreJob job(archive, state.databasePath());
    QString error;
    {
        TFormProgress progress(QStringLiteral("Checking the backup"), &main);
        Dialogs::ModalScope modal;
        progress.show();
        const bool usable =
            job.check(&error, [&progress](int percent) { return progress.report(percent); });
        progress.hide();
        if (!usable) {
            // An unusable archive with no error text ends without a message.
            if (!error.isEmpty())
                Messages::warning(error);
            return;
        }
    }
    if (!Messages::askYesNo(restoreQuestion(job.info())))
        return;

    // The child windows show rows of the data about to go.
    QMdiArea* area = main.mdiArea();
    area->closeAllSubWindows();
    // A subwindow may refuse to close; the restore is then abandoned before any data is touched.
    if (!area->subWindowList().isEmpty()) {
        Messages::information(QStringLiteral("Close the open windows first, then restore again."));
        return;
    }

    bool restored = false;
    {
        TFormProgress progress(QStringLiteral("Restoring"), &main);
        Dialogs::ModalScope modal;
        // Half-way through the files cannot be left; it runs to the end or puts them back.
        progress.setCancellable(false);
        progress.show();
        // Shown at 95 percent before the work starts.
        progress.report(95);
        restored = job.restore(RestoreJob::hooksFor(state), &error,
                               [&progress](int percent) { return progress.report(percent); });
        progress.hide();
    }
    if (!restored) {
        Messages::warning(error);
        return;
    }
    Messages::information(
        QStringLiteral("The backup taken on %1 has been restored.").arg(takenAt(job.info())));
    // The users are those of the backup now: whoever restored it logs in again.
    if (state.settings.PasswordChecking) {
        // Clearing the user and the options right before Login() keeps the previous user's rights
        // from carrying over; a failed login closes the main window.
        state.CurrentUserWID = 0;
        state.optionsRight = false;
        if (!main.Login())
            main.close();
    }
}

} // namespace ShellCommands

void connectShellCommands(TMain& main)
{
    main.enable(QStringLiteral("options"), [&main] { ShellCommands::options(main); });
    main.enable(QStringLiteral("backup"), [&main] { ShellCommands::backup(main); });
    main.enable(QStringLiteral("restore"), [&main] { ShellCommands::restore(main); });
    // The desks and about dialogs are built anew on the stack for each call.
    main.enable(QStringLiteral("desks"), [&main] {
        TDesksForm desks(main.state().db, &main);
        Dialogs::exec(&desks);
    });
    main.enable(QStringLiteral("help"), [&main] { THelpForm::showContents(&main); });
    main.enable(QStringLiteral("about"), [&main] {
        TAboutBox about(&main);
        Dialogs::exec(&about);
    });
}
