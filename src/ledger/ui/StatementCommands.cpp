/*
 * Builds the period dialog shared by the tenant statement, the owner statement and the management
 * fee, and wires those commands into the main window and the record-screen hooks. The two
 * statements check report rights first. Each command then runs TFStatementRange and loads the
 * statement or fee proposal for the chosen period. It previews, e-mails or stores the result and
 * shows StatementRefused as a warning. The e-mail sender is a function-local static hook that
 * stays empty until something assigns it.
 */
#include "ledger/ui/StatementCommands.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/SqlText.h"
#include "ledger/OwnerAccount.h"
#include "ledger/StatementReports.h"
#include "ledger/TenantStatement.h"
#include "records/ui/Pickers.h"
#include "records/ui/RecordHooks.h"
#include "reports/ReportFramework.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/RecordFields.h"
#include "shell/ui/TMain.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace StatementMail {
// The hook is created on first use, and every caller gets the same object, so a sender assigned
// once is seen by all dialogs built later.
Send& send()
{
    static Send hook;
    return hook;
}
} // namespace StatementMail

namespace {

// The month before today's.
void lastMonth(QDate* from, QDate* to)
{
    // The first of this month minus one month gives the first day of the previous month, and minus
    // one day gives that month's last day.
    const QDate first(Clock::today().year(), Clock::today().month(), 1);
    *from = first.addMonths(-1);
    *to = first.addDays(-1);
}

} // namespace

TFStatementRange::TFStatementRange(AppState& state, Kind kind, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFStatementRange"));
    setWindowTitle(kind == Kind::Tenant  ? QStringLiteral("Tenant Statement")
                   : kind == Kind::Owner ? QStringLiteral("Owner Statement")
                                         : QStringLiteral("Calculate management fee"));
    m_from = RecordFields::date("fromEdit", QStringLiteral("From"));
    m_to = RecordFields::date("toEdit", QStringLiteral("To"));
    auto* form = new QFormLayout;
    // Only the owner statement has an owner box; m_owner stays null otherwise, which owner() and
    // accept() both test.
    if (kind == Kind::Owner) {
        m_owner = new QComboBox;
        m_owner->setObjectName(QStringLiteral("ownerBox"));
        // An owner list left empty makes accept() refuse with "Choose an owner."
        guarded([&] {
            for (const ReportConditions::Choice& c : ReportConditions::owners(state.db))
                m_owner->addItem(c.text, c.id);
        });
        form->addRow(QStringLiteral("Owner"), m_owner);
    }
    form->addRow(QStringLiteral("From"), m_from);
    form->addRow(QStringLiteral("To"), m_to);
    QDate from, to;
    if (kind == Kind::Tenant) {
        // The year so far.
        to = Clock::today();
        from = QDate(to.year(), 1, 1);
    } else {
        // The owner statement and the management fee default to the whole previous month.
        lastMonth(&from, &to);
    }
    setRange(from, to);

    // Only the management fee stores something on confirmation, so it says OK while the statements
    // say Preview.
    const QString ok =
        kind == Kind::ManagementFee ? QStringLiteral("&OK") : QStringLiteral("&Preview");
    QDialogButtonBox* buttons = okCancelButtons(this, ok);
    if (kind == Kind::Tenant) {
        m_emailButton = namedButton(QStringLiteral("&E-mail..."), "emailButton");
        // The button's state is taken from the hook at construction, so a sender assigned later
        // does not enable a dialog already open.
        m_emailButton->setEnabled(bool(StatementMail::send()));
        buttons->addButton(m_emailButton, QDialogButtonBox::ActionRole);
        // m_email is set before accept() runs its checks, and it is cleared again when they
        // refuse, so a later Preview is not taken for an e-mail.
        connect(m_emailButton, &QPushButton::clicked, this, [this] {
            m_email = true;
            accept();
            if (result() != QDialog::Accepted)
                m_email = false;
        });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

QDate TFStatementRange::from() const
{
    return m_from->date();
}

QDate TFStatementRange::to() const
{
    return m_to->date();
}

void TFStatementRange::setRange(const QDate& from, const QDate& to)
{
    m_from->setDate(from);
    m_to->setDate(to);
}

int TFStatementRange::owner() const
{
    // Returns 0 when there is no owner box or nothing in it is chosen.
    return m_owner && m_owner->currentIndex() >= 0 ? m_owner->currentData().toInt() : 0;
}

void TFStatementRange::accept()
{
    // The checks run in order: the fields, then an owner for the owner statement, then the order
    // of the dates. The first failure keeps the dialog open.
    if (!RecordFields::checkFields(this))
        return;
    if (m_owner && m_owner->currentIndex() < 0) {
        Messages::warning(QStringLiteral("Choose an owner."));
        return;
    }
    // Equal dates pass, so a one-day period is allowed.
    if (from() > to()) {
        Messages::warning(QStringLiteral("The first day of the period is after its last."));
        m_from->setFocus();
        return;
    }
    QDialog::accept();
}

void showTenantStatement(AppState& state, int tid, QWidget* parent)
{
    if (!ReportRights::check(state))
        return;
    TFStatementRange dialog(state, TFStatementRange::Kind::Tenant, parent);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    guarded([&] {
        try {
            const TenantStatement s =
                TenantStatement::load(state.db, tid, dialog.from(), dialog.to());
            std::unique_ptr<Report> report = StatementReports::tenantStatement(s, state.OwnerInfo);
            // The statement is e-mailed only when the user pressed E-mail and a sender is still
            // set; otherwise it is previewed.
            if (dialog.emailChosen() && StatementMail::send())
                StatementMail::send()(state, s, *report, parent);
            else
                ReportOutput::preview(*report);
        } catch (const StatementRefused& e) {
            Messages::warning(e.message());
        }
    });
}

bool chargeManagementFee(AppState& state, int oid, QWidget* parent)
{
    TFStatementRange dialog(state, TFStatementRange::Kind::ManagementFee, parent);
    // The loop reopens the dialog, with its dates kept, only after a refused proposal. Declining
    // the question or storing the fee ends the command.
    while (Dialogs::exec(&dialog) == QDialog::Accepted) {
        bool stored = false;
        bool again = false;
        guarded([&] {
            try {
                const ManagementFees::Proposal p =
                    ManagementFees::propose(state.db, oid, dialog.from(), dialog.to());
                const QString question =
                    QStringLiteral("Charge a management fee of %1 (%2 % of the income of %3) "
                                   "for %4 to %5?")
                        .arg(p.fee.format(), p.percent.format(), p.income.format(), SqlDate(p.from),
                             SqlDate(p.to));
                // Answering No ends the whole command without storing; it does not ask for another
                // period.
                if (!Messages::askYesNo(question))
                    return;
                ManagementFees::charge(state.db, p);
                stored = true;
            } catch (const StatementRefused& e) {
                // Another period may be chosen.
                Messages::warning(e.message());
                again = true;
            }
        });
        // Only a StatementRefused loops back; any other outcome returns whether the fee was
        // stored.
        if (!again)
            return stored;
    }
    return false;
}

// Registers the report catalogue, the tenant-statement and management-fee hooks, and the two
// Reports-menu commands.
void connectStatementCommands(TMain& main)
{
    StatementReports::addToCatalogue();
    RecordHooks::tenantStatement() = &showTenantStatement;
    RecordHooks::managementFee() = &chargeManagementFee;
    main.enable(QStringLiteral("rptTenantStatement"), [&main] {
        AppState& state = main.state();
        if (!ReportRights::check(state))
            return;
        TSelTen picker(state.db, &main);
        if (Dialogs::exec(&picker) == QDialog::Accepted)
            showTenantStatement(state, picker.selectedId(), &main);
    });
    main.enable(QStringLiteral("rptOwnerStatement"), [&main] {
        AppState& state = main.state();
        if (!ReportRights::check(state))
            return;
        // The owner statement asks for the owner and the period in one dialog, without a picker.
        TFStatementRange dialog(state, TFStatementRange::Kind::Owner, &main);
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return;
        guarded([&] {
            try {
                const OwnerAccount a =
                    OwnerAccount::load(state.db, dialog.owner(), dialog.from(), dialog.to());
                std::unique_ptr<Report> report =
                    StatementReports::ownerStatement(a, state.OwnerInfo);
                ReportOutput::preview(*report);
            } catch (const StatementRefused& e) {
                Messages::warning(e.message());
            }
        });
    });
}
