/*
 * Lists the shared Buildings table with new, edit, delete and print, and offers the same add,
 * change and remove as static calls for other windows. runDialog wraps the property dialog in
 * RowEdit::run on that shared table: for a new row it sets OID before the dialog loads, and it
 * draws BUILDID only after OK. While this window is active it releases the table's link; it
 * restores the link when another window becomes active, or in the destructor if it is still active
 * then, and m_active records which state it left. Deleting first asks Buildings::deleteRefusal,
 * then asks the user.
 */
#include "records/ui/TFBuild.h"

#include "data/Dataset.h"
#include "records/Buildings.h"
#include "records/Owners.h"
#include "records/ui/TBuildProp.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/SharedTables.h"
#include "shell/ui/ChildActivation.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/ListWindow.h"

#include <QVBoxLayout>

namespace {

const QString DeleteQuestion =
    QStringLiteral("Are you sure you want to delete the selected record?");

// Runs the dialog on a new building (of OID when given) or the current one; stores on OK,
// discards on Cancel.
bool runDialog(AppState& state, QWidget* parent, bool inserting,
               std::optional<int> oid = std::nullopt)
{
    Dataset& b = *state.tables().Buildings;
    // Written through the shared table, so the buildings-changed mark is raised.
    return RowEdit::run(b, inserting, [&] {
        // OID is written before dialog.load, so a building added for a given owner opens with that
        // owner already filled in.
        if (oid)
            b.setValue(QStringLiteral("OID"), *oid);
        TBuildProp dialog(state.db, parent);
        dialog.load(b);
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return false;
        dialog.store(b);
        // The key comes from the generator only after OK, so Cancel draws no key.
        if (inserting)
            b.setValue(QStringLiteral("BUILDID"),
                       state.db.NextKey(QStringLiteral("GEN_BUILDINGS_ID")));
        return true;
    });
}

} // namespace

TFBuild::TFBuild(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFBuild"));
    setWindowTitle(QStringLiteral("Buildings"));
    // The second list pairs each caption with the column it names. Unlike the shown columns, it
    // takes the free-text OWNER and leaves out APARTMENTS, OwnerCode and MANTEL.
    m_list = new ListWindow(state, *state.tables().Buildings, listColumns(),
                            {{QStringLiteral("Description"), QStringLiteral("DESCRIPTION")},
                             {QStringLiteral("Address"), QStringLiteral("ADDRESS")},
                             {QStringLiteral("City"), QStringLiteral("CITY")},
                             {QStringLiteral("Tel"), QStringLiteral("TEL")},
                             {QStringLiteral("Manager"), QStringLiteral("MANAGER")},
                             // The free-text owner column, not the owner's code.
                             {QStringLiteral("Owner"), QStringLiteral("OWNER")}});
    connect(m_list, &ListWindow::newRequested, this, &TFBuild::newBuilding);
    connect(m_list, &ListWindow::editRequested, this, &TFBuild::editBuilding);
    connect(m_list, &ListWindow::deleteRequested, this, &TFBuild::deleteBuilding);
    ListPrint::bind(m_list->printButton(), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    resize(900, 460);

    // Every later activation change calls setActive, which releases or restores the link.
    new ChildActivation(this, [this](bool active) { setActive(active); });
    setActive(true); // opening the window makes it the active one
}

TFBuild::~TFBuild()
{
    // Only while this window holds the link released; another one may need it so now.
    if (m_active && m_state.tablesOpen())
        m_state.tables().Buildings->restoreLink();
}

void TFBuild::setActive(bool active)
{
    // Recorded so the destructor restores the link only when this window is the one that released
    // it.
    m_active = active;
    Dataset& b = *m_state.tables().Buildings;
    if (active)
        b.releaseLink();
    else
        b.restoreLink();
}

// The columns in display order; OwnerCode is shown under the caption "Owner".
QList<DatasetModel::Column> TFBuild::listColumns()
{
    return {{QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
            {QStringLiteral("ADDRESS"), QStringLiteral("Address")},
            {QStringLiteral("CITY"), QStringLiteral("City")},
            {QStringLiteral("TEL"), QStringLiteral("Tel")},
            {QStringLiteral("APARTMENTS"), QStringLiteral("Apartments")},
            {QStringLiteral("OwnerCode"), QStringLiteral("Owner")},
            {QStringLiteral("MANAGER"), QStringLiteral("Manager")},
            {QStringLiteral("MANTEL"), QStringLiteral("Manager's Tel.")}};
}

// With no OID the new row's owner is left to what the dialog stores.
bool TFBuild::addBuilding(AppState& state, QWidget* parent, std::optional<int> oid)
{
    return runDialog(state, parent, true, oid);
}

bool TFBuild::changeBuilding(AppState& state, QWidget* parent)
{
    return runDialog(state, parent, false);
}

// Returns true only after the row is removed. An empty table, a refusal, a No answer or a DbError
// from the check or the removal each give false, and no removal happens after a refusal.
bool TFBuild::removeBuilding(AppState& state)
{
    Dataset& b = *state.tables().Buildings;
    if (b.isEmpty())
        return false;
    try {
        const QString refusal =
            Buildings::deleteRefusal(state.db, b.asInt(QStringLiteral("BUILDID")));
        if (!refusal.isEmpty()) {
            Messages::warning(refusal);
            return false;
        }
        if (!Messages::askYesNo(DeleteQuestion, Message::Warning))
            return false;
        b.remove();
        return true;
    } catch (const DbError& e) {
        Messages::error(e.message());
        return false;
    }
}

void TFBuild::newBuilding()
{
    try {
        // Asks the database: a search in the owners screen may hide every owner.
        if (!Owners::anyExist(m_state.db)) {
            Messages::warning(QStringLiteral("No owner exists. You must create at least 1 owner?"));
            return;
        }
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    // The result is not needed here: the shared table is already written or left as it was.
    addBuilding(m_state, this, std::nullopt);
}

void TFBuild::editBuilding()
{
    changeBuilding(m_state, this);
}

void TFBuild::deleteBuilding()
{
    removeBuilding(m_state);
}
