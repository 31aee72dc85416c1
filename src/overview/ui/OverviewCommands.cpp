/*
 * Registers the overview command with the main window and opens the overview child window. The
 * menu entry, the bar button and the optional start-up step all go through openOverview. That
 * function asks the main window for the child named "overview" and builds a TOverview on first
 * use. Enter on one of its tenants forwards to the payment-screen hook when one has been set.
 */
#include "overview/ui/OverviewCommands.h"

#include "overview/ui/TOverview.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/ui/TMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>

OverviewHooks::PaymentScreen& OverviewHooks::paymentScreen()
{
    // A function-local static: the hook exists once for the program and is built on first call,
    // and callers assign the screen through the returned reference.
    static PaymentScreen hook;
    return hook;
}

TOverview* openOverview(TMain& main)
{
    // Asked before OpenChild, so that only a window created by this call is resized; one already
    // open keeps the size the user gave it.
    const bool open = main.openChildWindow(QStringLiteral("overview")) != nullptr;
    QMdiSubWindow* window = nullptr;
    guarded([&] {
        window = main.OpenChild(QStringLiteral("overview"), [&main] {
            // The hook is read each time Enter is pressed rather than when the window is built, so
            // a screen assigned after the overview opened still takes effect.
            return new TOverview(main.state(), [&main](int tid) {
                if (OverviewHooks::paymentScreen())
                    OverviewHooks::paymentScreen()(main, tid);
            });
        });
    });
    // Null when OpenChild gave no window, as when building the TOverview failed inside guarded.
    if (!window)
        return nullptr;
    // Four panels want the room the area has.
    if (!open)
        window->resize(window->mdiArea()->viewport()->size());
    return qobject_cast<TOverview*>(window->widget());
}

void connectOverviewCommands(TMain& main)
{
    main.addMenuCommand(QStringLiteral("&Tools"), QStringLiteral("overview"),
                        QStringLiteral("&Overview"));
    main.addBarButton(QStringLiteral("Main"), QStringLiteral("Overview"),
                      QStringLiteral("overview"));
    main.enable(QStringLiteral("overview"), [&main] { openOverview(main); });
    main.addStartupStep(TMain::NoticesStage, [&main] {
        if (main.state().settings.overviewAtStart)
            openOverview(main);
        return true;
    });
}
