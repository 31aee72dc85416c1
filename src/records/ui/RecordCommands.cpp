/*
 * Registers the record screens' commands on the main window and opens each screen as a child
 * window. Owners, buildings and equipment are registered through main.guarded with a key, a table
 * name and TMain::NoRights; vendors only through main.enable. Every command goes through
 * openChild, which opens the screen for a key from a factory building it on the shared AppState,
 * and maximizes only a window that was not open before.
 */
#include "records/ui/RecordCommands.h"

#include "records/ui/TEquipForm.h"
#include "records/ui/TFBuild.h"
#include "records/ui/TFTOwn.h"
#include "records/ui/TVenMain.h"
#include "shell/AppState.h"
#include "shell/ui/TMain.h"

#include <QMdiSubWindow>

namespace {

// Opens the child screen once; a new one opens maximized when asked.
void openChild(TMain& main, const QString& key, bool maximized,
               const std::function<QWidget*()>& factory)
{
    // Read before OpenChild is called, so fresh tells whether a window for key was open
    // beforehand; an already open screen is therefore never maximized again and keeps its size.
    const bool fresh = main.openChildWindow(key) == nullptr;
    QMdiSubWindow* window = main.OpenChild(key, factory);
    // window is checked for null before use; the factory is not the only path to it.
    if (fresh && maximized && window)
        window->showMaximized();
}

} // namespace

void connectRecordCommands(TMain& main)
{
    // The lambdas below keep references to main and to this state, so both must outlive every
    // registered command.
    AppState& state = main.state();
    main.guarded(
        QStringLiteral("owners"), QStringLiteral("OWNERS"), TMain::NoRights, [&main, &state] {
            openChild(main, QStringLiteral("owners"), true, [&state] { return new TFTOwn(state); });
        });
    main.guarded(QStringLiteral("buildings"), QStringLiteral("BUILDINGS"), TMain::NoRights,
                 [&main, &state] {
                     openChild(main, QStringLiteral("buildings"), true,
                               [&state] { return new TFBuild(state); });
                 });
    main.guarded(QStringLiteral("equipment"), QStringLiteral("EQUIPMENTS"), TMain::NoRights,
                 [&main, &state] {
                     openChild(main, QStringLiteral("equipment"), true,
                               [&state] { return new TEquipForm(state); });
                 });
    // Vendors opens at its normal size (maximized is false) and is enabled without the guarded
    // call the others use.
    main.enable(QStringLiteral("vendors"), [&main, &state] {
        openChild(main, QStringLiteral("vendors"), false, [&state] { return new TVenMain(state); });
    });
}
