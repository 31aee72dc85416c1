/*
 * Builds the owners window: a list over the shared owners table with New, Edit, Delete, Print and
 * a fees button, and below it a "&Buildings" tab whose grid shows the shared buildings table.
 * Owner edits go through RowEdit::run with a TFNOwner dialog, and deletes first ask
 * Owners::deleteRefusal. Each time the window becomes active the buildings table's link is
 * restored, so its rows follow the current owner. Building work that opens other screens or
 * refreshes the table runs inside unlinked, which releases that link for the work and restores it
 * afterwards. Moving a building to this owner also sets BuildingsChanged on the application state.
 */
#include "records/ui/TFTOwn.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "records/Owners.h"
#include "records/ui/Pickers.h"
#include "records/ui/TFBuild.h"
#include "records/ui/TFNOwner.h"
#include "records/ui/TFOwnerFees.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/SharedTables.h"
#include "shell/ui/ChildActivation.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Grid.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/ListWindow.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Object names let the same buttons be found by name; the text is taken as Latin-1, so labels here
// are plain ASCII.
QPushButton* button(const char* text, const char* name)
{
    auto* b = new QPushButton(QLatin1String(text));
    b->setObjectName(QLatin1String(name));
    return b;
}

// Runs work on the buildings table with its owner link released, restoring the link after.
template <typename Work> auto unlinked(Dataset& buildings, Work work)
{
    buildings.releaseLink();
    // Restore's destructor runs both when work returns and when it throws, so the link is never
    // left released; work's return value is passed straight through.
    struct Restore
    {
        Dataset& d;
        ~Restore() { d.restoreLink(); }
    } restore{buildings};
    return work();
}

} // namespace

TFTOwn::TFTOwn(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFTOwn"));
    setWindowTitle(QStringLiteral("Owners"));
    SharedTables& t = state.tables();
    // The first list pairs each column with its heading; the second holds the same eight pairs the
    // other way round, heading first.
    m_list = new ListWindow(state, *t.Owners,
                            {{QStringLiteral("CODE"), QStringLiteral("Code")},
                             {QStringLiteral("NAME"), QStringLiteral("Name")},
                             {QStringLiteral("EMAIL"), QStringLiteral("Email")},
                             {QStringLiteral("ADDRESS"), QStringLiteral("Address")},
                             {QStringLiteral("CITY"), QStringLiteral("City")},
                             {QStringLiteral("STATE"), QStringLiteral("State")},
                             {QStringLiteral("ZIP"), QStringLiteral("Zip")},
                             {QStringLiteral("TEL"), QStringLiteral("Tel")}},
                            {{QStringLiteral("Code"), QStringLiteral("CODE")},
                             {QStringLiteral("Name"), QStringLiteral("NAME")},
                             {QStringLiteral("Email"), QStringLiteral("EMAIL")},
                             {QStringLiteral("Address"), QStringLiteral("ADDRESS")},
                             {QStringLiteral("City"), QStringLiteral("CITY")},
                             {QStringLiteral("State"), QStringLiteral("STATE")},
                             {QStringLiteral("Zip"), QStringLiteral("ZIP")},
                             {QStringLiteral("Tel"), QStringLiteral("TEL")}});
    // Print is handled by ListPrint rather than a handler here.
    connect(m_list, &ListWindow::newRequested, this, &TFTOwn::newOwner);
    connect(m_list, &ListWindow::editRequested, this, &TFTOwn::editOwner);
    connect(m_list, &ListWindow::deleteRequested, this, &TFTOwn::deleteOwner);
    ListPrint::bind(m_list->printButton(), this);
    QPushButton* fees = button("Fees and Disb&ursements...", "feesButton");
    connect(fees, &QPushButton::clicked, this, &TFTOwn::feesAndDisbursements);
    // The fees button is placed directly after Print in the list's button row.
    m_list->insertButtonAfter(m_list->printButton(), fees);

    m_buildingsModel = new DatasetModel(*t.Buildings, TFBuild::listColumns(), this);
    m_buildingsGrid = new Grid;
    m_buildingsGrid->setObjectName(QStringLiteral("buildingsGrid"));
    m_buildingsGrid->setModel(m_buildingsModel);
    // This follows setModel because the grid has no selection model until a model is set.
    m_buildingsModel->bindSelection(m_buildingsGrid->selectionModel());
    // Opening a building row does the same as the Edi&t button.
    connect(m_buildingsGrid, &Grid::openRequested, this, &TFTOwn::editBuilding);

    auto* buildingButtons = new QVBoxLayout;
    // The owner list above has N, E and D: the tab's buttons take other letters.
    const struct
    {
        const char* text;
        const char* name;
        void (TFTOwn::*slot)();
    } defs[] = {{"&Add...", "addBuildingButton", &TFTOwn::addBuilding},
                {"Ne&w...", "newBuildingButton", &TFTOwn::newBuilding},
                {"Edi&t...", "editBuildingButton", &TFTOwn::editBuilding},
                {"De&lete", "deleteBuildingButton", &TFTOwn::deleteBuilding}};
    // Buttons stack top to bottom in the order of defs, each wired to its member slot.
    for (const auto& d : defs) {
        QPushButton* b = button(d.text, d.name);
        connect(b, &QPushButton::clicked, this, d.slot);
        buildingButtons->addWidget(b);
    }
    buildingButtons->addStretch();
    auto* buildingsPage = new QWidget;
    auto* page = new QHBoxLayout(buildingsPage);
    page->addWidget(m_buildingsGrid, 1);
    page->addLayout(buildingButtons);
    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("tabs"));
    tabs->addTab(buildingsPage, QStringLiteral("&Buildings"));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(m_list);
    splitter->addWidget(tabs);
    // Extra height is shared 3 to 2: of 500 extra pixels the owner list gets 300 and the tab 200.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    resize(900, 560);

    // Only becoming active relinks; losing activation leaves the link as it is.
    new ChildActivation(this, [this](bool active) {
        if (active)
            linkBuildings();
    });
    linkBuildings(); // opening the window makes it the active one
}

void TFTOwn::linkBuildings()
{
    m_state.tables().Buildings->restoreLink();
}

bool TFTOwn::runDialog(bool inserting)
{
    Dataset& w = m_list->table();
    // RowEdit::run gets false from a cancelled dialog and true once the row is stored.
    return RowEdit::run(w, inserting, [&] {
        TFNOwner dialog(m_state.db, this);
        dialog.load(w);
        if (!inserting)
            dialog.setOwnOid(w.asInt(QStringLiteral("OID")));
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return false;
        dialog.store(w);
        // The key is drawn from GEN_OWNERS_ID only after the dialog is accepted, so a cancelled
        // insert uses no key.
        if (inserting)
            w.setValue(QStringLiteral("OID"), m_state.db.NextKey(QStringLiteral("GEN_OWNERS_ID")));
        return true;
    });
}

void TFTOwn::newOwner()
{
    runDialog(true);
}

void TFTOwn::editOwner()
{
    runDialog(false);
}

void TFTOwn::deleteOwner()
{
    Dataset& w = m_list->table();
    // An empty list has no current owner to check or delete.
    if (w.isEmpty())
        return;
    guarded([&] {
        // A non-empty refusal stops the delete before the user is asked; errors from the check or
        // the removal are handled by guarded.
        const QString refusal = Owners::deleteRefusal(m_state.db, w.asInt(QStringLiteral("OID")));
        if (!refusal.isEmpty()) {
            Messages::warning(refusal);
            return;
        }
        if (!Messages::askYesNo(
                QStringLiteral("Are you sure you want to delete the selected record?"),
                Message::Warning))
            return;
        w.remove();
    });
}

void TFTOwn::feesAndDisbursements()
{
    Dataset& owners = m_list->table();
    // With no owners there is no current owner whose fees could be shown.
    if (owners.isEmpty())
        return;
    guarded([&] {
        TFOwnerFees dialog(m_state, owners, this);
        Dialogs::exec(&dialog);
    });
}

void TFTOwn::addBuilding()
{
    Dataset& owners = m_list->table();
    if (owners.isEmpty()) {
        Messages::warning(QStringLiteral("No owner exists. You must create at least 1 owner?"));
        return;
    }
    // The picker chooses an existing building; cancelling it changes nothing.
    TSelBuild picker(m_state.db, this);
    if (Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    Dataset& b = *m_state.tables().Buildings;
    guarded([&] {
        // The move is written to the database directly, so the shared buildings table is refreshed
        // afterwards, with its link released for the refresh and restored when it ends.
        Owners::moveBuilding(m_state.db, picker.selectedId(), owners.asInt(QStringLiteral("OID")));
        unlinked(b, [&b] { b.refresh(); });
        // The building's owner changed outside the shared table: the units screen regroups.
        m_state.BuildingsChanged = true;
    });
}

void TFTOwn::newBuilding()
{
    Dataset& owners = m_list->table();
    if (owners.isEmpty()) {
        Messages::warning(QStringLiteral("No owner exists. You must create at least 1 owner?"));
        return;
    }
    Dataset& b = *m_state.tables().Buildings;
    // The OID is read before the link is released and handed to TFBuild::addBuilding.
    const int oid = owners.asInt(QStringLiteral("OID"));
    unlinked(b, [&] { return TFBuild::addBuilding(m_state, this, oid); });
}

void TFTOwn::editBuilding()
{
    Dataset& b = *m_state.tables().Buildings;
    // An empty buildings table has no current building to edit.
    if (b.isEmpty())
        return;
    unlinked(b, [&] { return TFBuild::changeBuilding(m_state, this); });
}

void TFTOwn::deleteBuilding()
{
    // No empty check here; TFBuild::removeBuilding gets the whole application state.
    TFBuild::removeBuilding(m_state);
}
