#include "ledger/ui/LedgerCommands.h"
#include "ledger/ui/StatementCommands.h"

#include "data/Dataset.h"
#include "ledger/Payment.h"
#include "ledger/StartupPosting.h"
#include "ledger/ui/TAdjustRent.h"
#include "ledger/ui/TChargeForm.h"
#include "ledger/ui/TFreqForm.h"
#include "ledger/ui/TTHForm.h"
#include "overview/ui/OverviewCommands.h"
#include "records/ui/Pickers.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/TMain.h"

#include <QSqlQuery>

namespace {

// Moves to the row, switching off a search another screen left on when it hides it.
bool locateShown(Dataset& d, const QString& field, int value)
{
    if (d.locate(field, value))
        return true;
    if (!d.isFiltered())
        return false;
    d.setFiltered(false);
    return d.locate(field, value);
}

// The payment's unit as the current row of the shared units table, which the shared charges
// filter follows. Its building (of whatever owner) is made current first; when that cannot be
// done the user is told, and the unit is found with the table's link to the buildings let go
// until the payment is over, so the charges shown are still the tenant's. The owners,
// buildings and units tables are shared with the windows behind the payment screen: when it
// is over each stands again on the row it stood on, with the search it had and its link.
class CurrentUnit
{
public:
    CurrentUnit(AppState& state, const PaymentUnit& unit) : m_units(*state.tables().Apartments)
    {
        SharedTables& t = state.tables();
        m_places = {place(*t.Owners), place(*t.Buildings), place(*t.Apartments)};
        bool found = false;
        QSqlQuery q =
            state.db.prepare(QStringLiteral("select OID from buildings where BUILDID = ?"));
        q.addBindValue(unit.buildId);
        state.db.execPrepared(q);
        if (nextRow(q) && locateShown(*t.Owners, QStringLiteral("OID"), q.value(0).toInt()) &&
            locateShown(*t.Buildings, QStringLiteral("BUILDID"), unit.buildId))
            found = m_units.locate(QStringLiteral("APID"), unit.apId);
        if (found)
            return;
        Messages::plain(QStringLiteral("Error"));
        m_units.releaseLink();
        m_released = true;
        m_units.locate(QStringLiteral("APID"), unit.apId);
    }
    ~CurrentUnit()
    {
        try {
            if (m_released)
                m_units.restoreLink();
            // Masters first: the tables linked to them follow.
            for (const Place& p : m_places) {
                if (p.filtered && !p.table->isFiltered())
                    p.table->setFiltered(true);
                if (!p.key.isNull())
                    p.table->locate(p.table->keyField(), p.key);
            }
        } catch (const DbError& e) {
            DataErrors::report(e);
        }
    }

private:
    struct Place
    {
        Dataset* table;
        QVariant key; // null when the table had no current row
        bool filtered;
    };
    static Place place(Dataset& d)
    {
        return {&d, d.isEmpty() ? QVariant() : d.value(d.keyField()), d.isFiltered()};
    }

    Dataset& m_units;
    QList<Place> m_places;
    bool m_released = false;
};

} // namespace

void collectRent(TMain& main)
{
    AppState& state = main.state();
    TSelTen picker(state.db, &main);
    if (Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    collectRentFor(main, picker.selectedId());
}

void collectRentFor(TMain& main, int tid)
{
    AppState& state = main.state();
    SharedTables& t = state.tables();
    try {
        const std::optional<PaymentUnit> unit = PaymentUnit::ofTenant(state.db, tid);
        if (!unit) {
            Messages::warning(QStringLiteral("No apartment has been assigned to tenant!"));
            return;
        }
        if (!unit->hasAgreement() && !Messages::askYesNo(QStringLiteral(
                                         "No rental agreement exists. Do you want to continue?")))
            return;
        CurrentUnit current(state, *unit);
        bool confirmed = false;
        {
            Payment payment(state.db, *unit);
            TChargeForm form(state, payment, &main);
            form.prepare();
            confirmed = Dialogs::exec(&form) == QDialog::Accepted;
            // Cancel, or a screen closed any other way, keeps nothing.
            payment.cancel();
        }
        const QList<Dataset*> reread =
            confirmed ? QList<Dataset*>{t.Trans, t.Charges, t.Recurs, t.Payments, t.Cashbook}
                      : QList<Dataset*>{t.Recurs, t.Charges};
        for (Dataset* d : reread)
            d->refresh();
        if (confirmed)
            emit state.cashbookChanged();
    } catch (const PaymentRefused& e) {
        Messages::warning(e.message());
    } catch (const DbError& e) {
        Messages::error(e.message());
        // What the screen showed may be gone with the rolled-back work.
        for (Dataset* d : {t.Recurs, t.Charges}) {
            try {
                d->refresh();
            } catch (const DbError&) {
            }
        }
    }
}

void connectLedgerCommands(TMain& main)
{
    fillRecordHooks();
    connectStatementCommands(main);
    main.addStartupStep(TMain::BooksStage,
                        [&main] { return StartupPosting::postAndWarn(main.state()); });
    main.enable(QStringLiteral("frequencies"), [&main] {
        TFreqForm list(main.state(), &main);
        Dialogs::exec(&list);
    });
    main.guarded(QStringLiteral("collectRent"), QStringLiteral("BILL"), TMain::NoRights,
                 [&main] { collectRent(main); });
    // The overview's tenants owing rent open the payment screen behind the same right.
    OverviewHooks::paymentScreen() = [](TMain& m, int tid) {
        if (!m.state().CheckRight(QStringLiteral("BILL"))) {
            Messages::information(TMain::NoRights);
            return;
        }
        collectRentFor(m, tid);
    };
    main.guarded(QStringLiteral("paymentHistory"), QStringLiteral("VOIDTRANS"), TMain::NoRights,
                 [&main] {
                     TSelTen picker(main.state().db, &main);
                     if (Dialogs::exec(&picker) == QDialog::Accepted)
                         showPaymentHistory(main.state(), picker.selectedId(), &main);
                 });
    main.guarded(QStringLiteral("adjustRent"), QStringLiteral("APARTMENTS"), TMain::NoRights,
                 [&main] {
                     TAdjustRent dialog(main.state(), &main);
                     if (Dialogs::exec(&dialog) != QDialog::Accepted)
                         return;
                     guarded([&] { main.state().tables().Recurs->refresh(); });
                 });
}
