/*
 * Wires the main window's cashbook commands. The cashbook window, the two record commands and the
 * categories window are each registered through guarded under the CASHBOOK name; the categories
 * command passes its own refusal text where the others pass NoRights. The credit card command is
 * only enabled.
 */
#include "cashbook/ui/CashbookCommands.h"

#include "cashbook/ui/TCashForm.h"
#include "cashbook/ui/TCatForm.h"
#include "cashbook/ui/TCcardForm.h"
#include "shell/AppState.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TMain.h"

#include <QMdiSubWindow>

void connectCashbookCommands(TMain& main)
{
    main.guarded(QStringLiteral("cashbook"), QStringLiteral("CASHBOOK"), TMain::NoRights, [&main] {
        const QString key = QStringLiteral("cashbook");
        // fresh is true when openChildWindow did not bring up an existing window, and only then is
        // the window maximized, so a reopened one keeps its size.
        const bool fresh = !main.openChildWindow(key);
        QMdiSubWindow* window =
            main.OpenChild(key, [&main] { return new TCashForm(main.state()); });
        if (fresh && window)
            window->showMaximized();
    });
    // Both buttons make the same new entry: its category decides income or expense.
    for (const char* key : {"recordExpense", "recordIncome"})
        main.guarded(QLatin1String(key), QStringLiteral("CASHBOOK"), TMain::NoRights,
                     [&main] { TCashForm::addEntry(main.state(), &main); });
    main.guarded(QStringLiteral("categories"), QStringLiteral("CASHBOOK"),
                 QStringLiteral("You do not have rights to access cashbook related entries!"),
                 [&main] { Dialogs::exec(TCatForm::instance(main.state(), &main)); });
    main.enable(QStringLiteral("creditCards"), [&main] {
        // The credit card dialog is built on the stack for each use and destroyed when exec
        // returns.
        TCcardForm dialog(main.state(), &main);
        Dialogs::exec(&dialog);
    });
}
