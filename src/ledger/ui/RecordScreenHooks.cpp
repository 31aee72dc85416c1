/*
 * Supplies the units window's hooks for rental agreements and recurring charges, and the tenants
 * window's payment history, by storing these functions into RecordHooks. Each charge hook opens
 * TRecurForm or asks a question, writes through RecurringCharges, then rereads the shared Recurs
 * table and moves back to the charge where it can. addCharge shows posting and database errors as
 * messages, createAgreement only posting errors, and edit and remove run their work inside
 * guarded.
 */
#include "data/Clock.h"
#include "data/Dataset.h"
#include "ledger/Posting.h"
#include "ledger/RecurringCharges.h"
#include "ledger/RentalAgreements.h"
#include "ledger/ui/LedgerCommands.h"
#include "ledger/ui/TRecurForm.h"
#include "ledger/ui/TTHForm.h"
#include "records/ui/RecordHooks.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/Dialogs.h"

#include "shell/Guarded.h"
namespace {

// Copies the current Recurs row into form values, so the edit dialog opens on the charge as
// stored.
RecurringCharges::Values currentCharge(const Dataset& r)
{
    RecurringCharges::Values v;
    v.type = r.asText(QStringLiteral("TYPE"));
    v.amount = r.asMoney(QStringLiteral("AMOUNT"));
    v.lateFee = r.asMoney(QStringLiteral("LATEFEE"));
    v.perDay = r.asMoney(QStringLiteral("PERDAY"));
    v.freq = r.asInt(QStringLiteral("FREQ"));
    v.startDate = r.asDate(QStringLiteral("STARTDATE"));
    v.endDate = r.asDate(QStringLiteral("ENDDATE"));
    return v;
}

// Only PostingError is caught here; any other exception reaches the code that called the hook.
void createAgreement(AppState& state, const NewAgreement& agreement)
{
    try {
        RentalAgreements::create(state.db, agreement);
    } catch (const PostingError& e) {
        Messages::error(e.message());
    }
}

void addCharge(AppState& state, QWidget* parent, int apId, int tId)
{
    SharedTables& t = state.tables();
    try {
        TRecurForm dialog(state, parent);
        RecurringCharges::Values v;
        v.freq = 0; // no frequency chosen yet
        // A new charge starts and ends today until the user changes its dates.
        v.startDate = Clock::today();
        v.endDate = Clock::today();
        dialog.setValues(v);
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return;
        const RecurringCharges::Added added =
            RecurringCharges::add(state.db, apId, tId, dialog.values());
        // The refresh moves the current row, so the new charge is found again by the RECID that
        // add returned.
        t.Recurs->refresh();
        t.Recurs->locate(QStringLiteral("RECID"), added.recId);
        t.Charges->refresh();
    } catch (const PostingError& e) {
        Messages::error(e.message());
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

void editCharge(AppState& state, QWidget* parent)
{
    Dataset& recurs = *state.tables().Recurs;
    guarded([&] {
        // RECID is read before the dialog runs, so the update and the relocate after the refresh
        // use the row the user chose.
        const int recId = recurs.asInt(QStringLiteral("RECID"));
        TRecurForm dialog(state, parent);
        dialog.setValues(currentCharge(recurs));
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return;
        RecurringCharges::update(state.db, recId, dialog.values());
        recurs.refresh();
        recurs.locate(QStringLiteral("RECID"), recId);
    });
}

void removeCharge(AppState& state, QWidget*)
{
    Dataset& recurs = *state.tables().Recurs;
    guarded([&] {
        // A type that mayDelete refuses is kept with a warning before the user is asked anything.
        if (!RecurringCharges::mayDelete(recurs.asText(QStringLiteral("TYPE")))) {
            Messages::warning(RecurringCharges::RentRefusal);
            return;
        }
        if (!Messages::askYesNo(
                QStringLiteral("Are you sure you want to delete the selected item!"),
                Message::Question))
            return;
        // The RECID comes from the row that is still current; after the refresh the table is not
        // relocated.
        RecurringCharges::remove(state.db, recurs.asInt(QStringLiteral("RECID")));
        recurs.refresh();
    });
}

} // namespace

// Each call stores the same functions again, so repeating it changes nothing.
void fillRecordHooks()
{
    RecordHooks::UnitCharges& units = RecordHooks::unitCharges();
    units.createAgreement = &createAgreement;
    units.add = &addCharge;
    units.edit = &editCharge;
    units.remove = &removeCharge;
    RecordHooks::paymentHistory() = &showPaymentHistory;
}
