/*
 * Wires the reports into the main window. connectReportCommands adds a menu command for every
 * report that names a menu, and enables each report's command to call runFromMenu. runFromMenu
 * checks the reports right, puts the report's questions in order, and runs the report only when
 * every question is confirmed. connectReportCommands also installs ReportKeys so the late payment
 * and expired lease shortcuts reach their actions from any widget in the main window. It registers
 * the Print handlers of the list windows through show, and points the records' deposit receipt
 * hook at TDepReport::preview.
 */
#include "reports/ui/ReportCommands.h"

#include "cashbook/ui/TCashForm.h"
#include "data/Clock.h"
#include "data/Dataset.h"
#include "records/Equipment.h"
#include "records/ui/Pickers.h"
#include "records/ui/RecordHooks.h"
#include "records/ui/TEquipForm.h"
#include "records/ui/TFApart.h"
#include "records/ui/TFBuild.h"
#include "records/ui/TFLogForm.h"
#include "records/ui/TFTOwn.h"
#include "records/ui/TTenForm.h"
#include "records/ui/TVenMain.h"
#include "reports/ListReports.h"
#include "reports/MenuReports.h"
#include "reports/ReportFramework.h"
#include "reports/ReportLayout.h"
#include "reports/TDepReport.h"
#include "reports/ui/ReportQuestions.h"
#include "reports/ui/TFDueDate.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/SearchGroup.h"
#include "shell/ui/TFSelStat.h"
#include "shell/ui/TMain.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

using MenuReports::Question;

// Puts one question; false when it was not confirmed (the report then ends silently).
bool ask(Question q, const MenuReports::Definition& report, AppState& state, QWidget* parent,
         MenuReports::Answers& a)
{
    // Each case fills only its own part of A. Owners and Buildings return false on the Cancelled
    // condition; the pickers and date dialogs return false on anything but Accepted.
    switch (q) {
    case Question::DateRange:
        return ReportQuestions::askDateRange(&a.from, &a.to);
    case Question::Owners:
        a.owners = ReportQuestions::OwnerCondition(state.db, report.ownerPrefix, parent);
        return a.owners != ReportConditions::Cancelled;
    case Question::Buildings:
        // Reads the owners answer already held in A, so the buildings offered depend on whether
        // Owners was asked earlier in the list.
        a.buildings = ReportQuestions::BuildingCondition(state.db, a.owners, parent);
        return a.buildings != ReportConditions::Cancelled;
    case Question::Tenant: {
        TSelTen picker(state.db, parent);
        if (Dialogs::exec(&picker) != QDialog::Accepted)
            return false;
        a.tenant = picker.selectedId();
        return true;
    }
    case Question::Vendor: {
        TSelVen picker(state.db, parent);
        if (Dialogs::exec(&picker) != QDialog::Accepted)
            return false;
        a.vendor = picker.selectedId();
        return true;
    }
    case Question::Unit: {
        TFSelApart picker(state.db, parent);
        if (Dialogs::exec(&picker) != QDialog::Accepted)
            return false;
        a.unit = picker.selectedId();
        return true;
    }
    case Question::Status: {
        // One picker for the program's run: it offers the last choice again.
        TFSelStat& picker = TFSelStat::shared();
        if (Dialogs::exec(&picker) != QDialog::Accepted)
            return false;
        a.status = picker.selectedText();
        return true;
    }
    case Question::DueDate: {
        TFDueDate dialog(parent);
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return false;
        a.dueBefore = dialog.date();
        return true;
    }
    case Question::AsOf: {
        TFDueDate dialog(parent, report.caption, QStringLiteral("&As of:"));
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return false;
        a.asOf = dialog.date();
        return true;
    }
    }
    // Reached only for a value outside the enumeration, which counts as not confirmed.
    return false;
}

void runFromMenu(TMain& main, const MenuReports::Definition& report, const QDate& started)
{
    AppState& state = main.state();
    // The right is checked before any question is put, so a user without it sees no dialogs.
    if (!ReportRights::check(state))
        return;
    MenuReports::Answers answers;
    answers.startDate = started;
    // asked becomes true only when the loop finishes, because a cancelled question returns from
    // the lambda early and leaves it false. ran is guarded's own result, so the report runs only
    // when both hold.
    bool asked = false;
    const bool ran = guarded([&] {
        for (Question q : report.questions)
            if (!ask(q, report, state, &main, answers))
                return;
        asked = true;
    });
    if (ran && asked)
        MenuReports::run(report, state.db, answers);
}

// A list window's report, previewed even when empty unless it has its own message.
void show(const std::function<std::unique_ptr<Report>()>& make, const QString& noData = QString())
{
    guarded([&] {
        // The report is made inside guarded, so a failure while building it is handled by guarded
        // just as a failure while showing it is.
        std::unique_ptr<Report> report = make();
        ReportRun run(*report);
        // With no message of its own, an empty report still opens the preview. Otherwise run.show
        // gets the message together with Empty::Plain.
        run.show(noData, noData.isEmpty() ? ReportRun::Empty::Preview : ReportRun::Empty::Plain);
    });
}

// The start-up warnings promise Ctrl+L and Ctrl+E anywhere in the main window, but a text box
// takes Ctrl+E (end of line) for itself on some desktops: while the keyboard is in the main
// window or one of its child windows, these keys go to their reports.
class ReportKeys : public QObject
{
public:
    ReportKeys(TMain& main, const QList<QAction*>& actions) : QObject(&main), m_main(main)
    {
        for (QAction* a : actions)
            m_actions << a;
        // Filters the events of the whole application, because the focused widget may be any
        // descendant of the main window. The main window is the filter's parent.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only ShortcutOverride matters here: it is the event through which a focused widget
        // claims a key combination ahead of the shortcuts.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Widgets whose top-level window is something else, such as a separate dialog, keep their
        // keys.
        if (!widget || widget->window() != &m_main)
            return false;
        const QKeySequence keys(static_cast<QKeyEvent*>(event)->keyCombination());
        // A QPointer becomes null once its action is deleted, so stale entries are skipped. A
        // disabled action also leaves the key to the widget.
        for (QAction* a : m_actions)
            if (a && a->isEnabled() && a->shortcut() == keys)
                return true; // not taken by the widget: the menu's shortcut acts
        return false;
    }

private:
    TMain& m_main;
    QList<QPointer<QAction>> m_actions;
};

void connectListPrints(TMain& main)
{
    AppState& state = main.state();
    // Each handler is registered under a string name. The owners list passes its filter state,
    // search field and criteria text as they are when Print is chosen.
    ListPrint::setHandler(QStringLiteral("TFTOwn"), &main, [&state](QWidget* w) {
        ListWindow* list = static_cast<TFTOwn*>(w)->list();
        show([&] {
            return ListReports::owners(state.db, list->table().isFiltered(),
                                       list->searchGroup()->field(), list->criteriaEdit()->text());
        });
    });
    ListPrint::setHandler(QStringLiteral("TFBuild"), &main, [](QWidget* w) {
        show([w] { return ListReports::buildings(static_cast<TFBuild*>(w)->list()->table()); });
    });
    ListPrint::setHandler(QStringLiteral("TTenForm"), &main, [&state](QWidget*) {
        show([&state] { return ListReports::tenants(state.db); });
    });
    ListPrint::setHandler(QStringLiteral("TVenMain"), &main, [](QWidget* w) {
        show([w] { return ListReports::vendors(static_cast<TVenMain*>(w)->list()->table()); });
    });
    ListPrint::setHandler(QStringLiteral("TEquipForm"), &main, [](QWidget* w) {
        show([w] {
            return ListReports::equipment(static_cast<TEquipForm*>(w)->tables().equipment());
        });
    });
    ListPrint::setHandler(QStringLiteral("TFLogForm"), &main, [&state](QWidget*) {
        // The log shows the work orders of the shared units table's current unit.
        Dataset& units = *state.tables().Apartments;
        // With no current unit there is nothing to report, and Print does nothing. The unit id is
        // read once and captured by value.
        if (units.currentIndex() < 0)
            return;
        const int apid = units.asInt(QStringLiteral("APID"));
        show([&state, apid] { return ListReports::maintenance(state.db, apid); },
             ListReports::NoMaintenanceLog);
    });
    ListPrint::setHandler(QStringLiteral("TFApart"), &main, [&state](QWidget* w) {
        // The units list reports the same query the window is showing.
        const QString query = static_cast<TFApart*>(w)->unitsQuery();
        show([&state, query] { return ListReports::units(state.db, query); });
    });
    ListPrint::setHandler(QStringLiteral("TCashForm"), &main, [](QWidget* w) {
        show([w] { return ListReports::cashbook(static_cast<TCashForm*>(w)->list()->table()); });
    });
}

} // namespace

void connectReportCommands(TMain& main)
{
    // The payments reports print the day the program started in their page footer.
    const QDate started = Clock::today();
    // Menu entries are added first, only for reports with a menu. Every report's command is then
    // enabled, including those with no menu entry.
    for (const MenuReports::Definition& report : MenuReports::all())
        if (!report.menu.isEmpty())
            main.addMenuCommand(report.menu, report.command, report.menuText);
    for (const MenuReports::Definition& report : MenuReports::all()) {
        // The pointer refers into MenuReports::all(). started is captured by value, so every run
        // gets the same start date.
        const MenuReports::Definition* r = &report;
        main.enable(report.command, [&main, r, started] { runFromMenu(main, *r, started); });
    }
    // Rentals carries the late payment list too.
    if (const MenuReports::Definition* late = MenuReports::find(QStringLiteral("late-payments")))
        main.enable(QStringLiteral("latePaymentsRentals"),
                    [&main, late, started] { runFromMenu(main, *late, started); });
    // The ReportKeys object is owned by the main window, its parent, so nothing here deletes it.
    new ReportKeys(main, {main.command(QStringLiteral("latePayments")),
                          main.command(QStringLiteral("rptExpiredLeases"))});
    connectListPrints(main);
    // From here on the hook opens the deposit receipt preview for a tenant id.
    RecordHooks::depositReceipt() = &TDepReport::preview;
}
