/*
 * A vendors window that wraps a ListWindow over the shared Vendors table and turns its new, edit
 * and delete requests into dialog and table operations. Adding and editing both go through
 * RowEdit::run, passing a lambda that shows a TVForm over the dataset's current row and returns
 * whether the edit should be kept. addVendor can also be called without a window, because it takes
 * the AppState and the dialog parent as arguments.
 */
#include "records/ui/TVenMain.h"

#include "data/Dataset.h"
#include "records/ui/TVForm.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/SharedTables.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/ListWindow.h"

#include <QVBoxLayout>

TVenMain::TVenMain(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("TVenMain"));
    setWindowTitle(QStringLiteral("Vendors"));
    // The first list pairs each table column with its grid heading. The second pairs captions with
    // columns and leaves out OTHERTYPE.
    m_list = new ListWindow(state, *state.tables().Vendors,
                            {{QStringLiteral("NAME"), QStringLiteral("Name")},
                             {QStringLiteral("CONTACT"), QStringLiteral("Contact")},
                             {QStringLiteral("TEL"), QStringLiteral("Tel")},
                             {QStringLiteral("ADDRESS"), QStringLiteral("Address")},
                             {QStringLiteral("CITY"), QStringLiteral("City")},
                             {QStringLiteral("STATE"), QStringLiteral("State")},
                             {QStringLiteral("TYPE"), QStringLiteral("Type")},
                             {QStringLiteral("OTHERTYPE"), QStringLiteral("Other Type")}},
                            {{QStringLiteral("Name"), QStringLiteral("NAME")},
                             {QStringLiteral("Contact"), QStringLiteral("CONTACT")},
                             {QStringLiteral("Tel"), QStringLiteral("TEL")},
                             {QStringLiteral("Address"), QStringLiteral("ADDRESS")},
                             {QStringLiteral("City"), QStringLiteral("CITY")},
                             {QStringLiteral("State"), QStringLiteral("STATE")},
                             {QStringLiteral("Type"), QStringLiteral("TYPE")}});
    connect(m_list, &ListWindow::newRequested, this, &TVenMain::newVendor);
    connect(m_list, &ListWindow::editRequested, this, &TVenMain::editVendor);
    connect(m_list, &ListWindow::deleteRequested, this, &TVenMain::deleteVendor);
    ListPrint::bind(m_list->printButton(), this);
    auto* layout = new QVBoxLayout(this);
    // Zero margins let the list fill the whole widget.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    resize(860, 420);
}

// Returns the key of the new vendor, or 0 when the dialog is cancelled, so 0 always means nothing
// was added.
int TVenMain::addVendor(AppState& state, QWidget* parent)
{
    Dataset& v = *state.tables().Vendors;
    int vid = 0;
    // The lambda's return value decides whether RowEdit keeps the edit. Returning false on Cancel
    // happens before any key is drawn.
    const bool stored = RowEdit::run(v, true, [&] {
        TVForm dialog(parent);
        dialog.load(v);
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return false;
        dialog.store(v);
        // A key is taken from the GEN_VENDORS_ID sequence only after the dialog is accepted and
        // its fields are stored, so cancelled dialogs use up no keys.
        vid = state.db.NextKey(QStringLiteral("GEN_VENDORS_ID"));
        v.setValue(QStringLiteral("VID"), vid);
        return true;
    });
    return stored ? vid : 0;
}

void TVenMain::newVendor()
{
    // The returned key is not needed here.
    addVendor(m_state, this);
}

void TVenMain::editVendor()
{
    // This edits whichever row is current in the list's table, with no key change.
    Dataset& v = m_list->table();
    RowEdit::run(v, false, [&] {
        TVForm dialog(this);
        dialog.load(v);
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return false;
        dialog.store(v);
        return true;
    });
}

void TVenMain::deleteVendor()
{
    Dataset& v = m_list->table();
    // An empty table has no selected row, so the question is never asked.
    if (v.isEmpty())
        return;
    if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the selected record?"),
                            Message::Warning))
        return;
    // The removal runs inside guarded, and it runs only after the user answers Yes.
    guarded([&] { v.remove(); });
}
