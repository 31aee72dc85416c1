/*
 * Shows the Tenants window: a ListWindow over the shared Tenants dataset, above a tab that lists
 * the selected tenant's security deposits. New and edited tenants go through a TenantEdit unit of
 * work and the TNTForm dialog. Deposits are put into insert or edit state on the deposits dataset,
 * changed in TFormDeposit and saved with Deposits::storeDeposit. The search field and text in
 * AppState are shared program-wide, so the window copies its own after each filtered search and
 * writes them back when it is activated again or after the payment history has run. The payment
 * history, statement and receipt come from RecordHooks; their buttons are disabled when a hook is
 * unset, and each handler checks the hook again.
 */
#include "records/ui/TTenForm.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "records/Deposits.h"
#include "records/Tenants.h"
#include "records/ui/RecordHooks.h"
#include "records/ui/TFormDeposit.h"
#include "records/ui/TNTForm.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/ChildActivation.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/SearchGroup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// One question serves both deleteTenant and deleteDeposit.
const QString DeleteQuestion =
    QStringLiteral("Are you sure you want to delete the selected record?");

// The object name lets other code find each button by name.
QPushButton* button(const QString& text, const QString& objectName)
{
    auto* b = new QPushButton(text);
    b->setObjectName(objectName);
    return b;
}

} // namespace

TTenForm::TTenForm(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("TTenForm"));
    setWindowTitle(QStringLiteral("Tenants"));
    Dataset& tenants = *state.tables().Tenants;

    // The first list gives each tenant column's field and heading. The second maps each search
    // choice's label to the field it searches, for example "Firstname" to FIRSTNAME.
    m_list = new ListWindow(state, tenants,
                            {{QStringLiteral("ID"), QStringLiteral("ID")},
                             {QStringLiteral("COMPANY"), QStringLiteral("Company")},
                             {QStringLiteral("FIRSTNAME"), QStringLiteral("First Name")},
                             {QStringLiteral("LASTNAME"), QStringLiteral("Last Name")},
                             {QStringLiteral("TEL"), QStringLiteral("Tel")},
                             {QStringLiteral("DRIVERSLICENSE"), QStringLiteral("Driver's Licence")},
                             {QStringLiteral("ADDRESS"), QStringLiteral("Address")},
                             {QStringLiteral("CITY"), QStringLiteral("City")},
                             {QStringLiteral("STATE"), QStringLiteral("State")}},
                            {{QStringLiteral("ID"), QStringLiteral("ID")},
                             {QStringLiteral("Firstname"), QStringLiteral("FIRSTNAME")},
                             {QStringLiteral("Lastname"), QStringLiteral("LASTNAME")},
                             {QStringLiteral("Tel"), QStringLiteral("TEL")},
                             {QStringLiteral("Company"), QStringLiteral("COMPANY")}});
    // New, edit and delete requests from the list go to the handlers below.
    connect(m_list, &ListWindow::newRequested, this, &TTenForm::newTenant);
    connect(m_list, &ListWindow::editRequested, this, &TTenForm::editTenant);
    connect(m_list, &ListWindow::deleteRequested, this, &TTenForm::deleteTenant);
    ListPrint::bind(m_list->printButton(), this);
    // Runs after the list's own search, which set the shared search state.
    connect(m_list->searchGroup(), &SearchGroup::searchRequested, this, &TTenForm::rememberSearch);
    // Whenever this window becomes active again, the remembered search is put back in case another
    // screen replaced the shared one.
    new ChildActivation(this, [this](bool active) {
        if (active)
            restoreSearch();
    });

    // P is "&Print".
    auto* history =
        button(QStringLiteral("Payment &History..."), QStringLiteral("paymentHistoryButton"));
    // The history button is inserted after Print and the statement button after history, so the
    // list's own buttons keep their order.
    connect(history, &QPushButton::clicked, this, &TTenForm::paymentHistory);
    // The ledger keeps the payments.
    history->setEnabled(bool(RecordHooks::paymentHistory()));
    m_list->insertButtonAfter(m_list->printButton(), history);
    // S is "&Search".
    auto* statement = button(QStringLiteral("St&atement..."), QStringLiteral("statementButton"));
    connect(statement, &QPushButton::clicked, this, &TTenForm::statement);
    statement->setEnabled(bool(RecordHooks::tenantStatement()));
    m_list->insertButtonAfter(history, statement);

    // The deposits of the selected tenant.
    m_deposits = Deposits::openDepositsTable(state.db, tenants, this);
    // The deposit grid shows the date, amount, payment method and memo. Date and amount are
    // formatted by the model.
    m_depositsModel = new DatasetModel(
        *m_deposits,
        {{QStringLiteral("TDATE"), QStringLiteral("Date"), DatasetModel::Format::Date},
         {QStringLiteral("AMOUNT"), QStringLiteral("Amount"), DatasetModel::Format::Money},
         {QStringLiteral("PAYMENTTYPE"), QStringLiteral("Payment Method")},
         {QStringLiteral("MEMO"), QStringLiteral("Memo")}},
        this);
    m_depositsGrid = new Grid;
    m_depositsGrid->setObjectName(QStringLiteral("depositsGrid"));
    m_depositsGrid->setModel(m_depositsModel);
    m_depositsModel->bindSelection(m_depositsGrid->selectionModel());
    // Opening a grid row edits it, like the Edit button.
    connect(m_depositsGrid, &Grid::openRequested, this, &TTenForm::editDeposit);

    // The tenant list above has N, E, D and P: the tab's buttons take other letters.
    auto* depNew = button(QStringLiteral("Ne&w..."), QStringLiteral("depositNewButton"));
    auto* depEdit = button(QStringLiteral("Edi&t..."), QStringLiteral("depositEditButton"));
    auto* depDelete = button(QStringLiteral("De&lete"), QStringLiteral("depositDeleteButton"));
    auto* depPrint = button(QStringLiteral("P&rint"), QStringLiteral("depositPrintButton"));
    connect(depPrint, &QPushButton::clicked, this, &TTenForm::printDeposits);
    // The reports print the receipt.
    depPrint->setEnabled(bool(RecordHooks::depositReceipt()));
    connect(depNew, &QPushButton::clicked, this, &TTenForm::newDeposit);
    connect(depEdit, &QPushButton::clicked, this, &TTenForm::editDeposit);
    connect(depDelete, &QPushButton::clicked, this, &TTenForm::deleteDeposit);
    auto* depButtons = new QVBoxLayout;
    for (QPushButton* b : {depNew, depEdit, depDelete, depPrint})
        depButtons->addWidget(b);
    depButtons->addStretch();
    auto* depPage = new QWidget;
    auto* depLayout = new QHBoxLayout(depPage);
    depLayout->addWidget(m_depositsGrid, 1);
    depLayout->addLayout(depButtons);
    m_depositTabs = new QTabWidget;
    m_depositTabs->setObjectName(QStringLiteral("depositTabs"));
    // S is "&Search".
    m_depositTabs->addTab(depPage, QStringLiteral("Sec&urity Deposits"));

    auto* splitter = new QSplitter(Qt::Vertical);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->addWidget(m_list);
    splitter->addWidget(m_depositTabs);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    // Default size when the window is first shown.
    resize(900, 560);
}

TTenForm::~TTenForm()
{
    // The criteria box goes with the window; a filter left on would hide tenants elsewhere.
    Dataset* tenants = m_state.tablesOpen() ? m_state.tables().Tenants : nullptr;
    // The filter is left alone while a tenant row is being edited, and the step is skipped when
    // the shared tables are already closed.
    if (tenants && tenants->isFiltered() && !tenants->isEditing())
        tenants->setFiltered(false);
}

void TTenForm::rememberSearch()
{
    // Only filtered searches are remembered; an unfiltered list leaves the last remembered search
    // unchanged.
    if (m_state.tables().Tenants->isFiltered()) {
        m_searchField = m_state.SearchField;
        m_searchText = m_state.SearchText;
    }
}

void TTenForm::restoreSearch()
{
    Dataset& tenants = *m_state.tables().Tenants;
    // Nothing to restore when the list is unfiltered or no search was ever remembered.
    if (!tenants.isFiltered() || m_searchField.isEmpty())
        return;
    // Skips the refilter when the shared state already matches. For example, if another screen set
    // the text to "Smith" while ours was "Lee", "Lee" is written back and the list refiltered.
    if (m_state.SearchField == m_searchField && m_state.SearchText == m_searchText)
        return;
    m_state.SearchField = m_searchField;
    m_state.SearchText = m_searchText;
    tenants.refilter();
}

// ---- tenants -------------------------------------------------------------------------------

void TTenForm::runTenantDialog(TenantEdit& edit, bool newTenant)
{
    Dataset& tenants = *m_state.tables().Tenants;
    TNTForm dialog(m_state, edit.tid(), this);
    dialog.showTenant(tenants);
    // For an existing tenant this unchecks the wait-list box after showTenant, so commit gets
    // false unless the user checks it again.
    dialog.waitListBox()->setChecked(newTenant);
    if (newTenant)
        dialog.activeBox()->setChecked(true);
    // Returning true lets the dialog close. After a DbError it closes only when the unit of work
    // is no longer open, since nothing is left to save.
    dialog.onAccept = [&] {
        try {
            dialog.storeTenant(tenants);
            edit.commit(dialog.waitListBox()->isChecked());
            return true;
        } catch (const DbError& e) {
            Messages::error(e.message());
            // Still open: the user may correct the entry or cancel.
            return !edit.isOpen();
        }
    };
    // A rejected dialog rolls the unit of work back; an accepted one has already committed inside
    // onAccept.
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        edit.cancel();
}

void TTenForm::newTenant()
{
    TenantEdit edit(m_state);
    try {
        // A failure while starting the new record is rolled back and reported the same way as a
        // failure in the dialog.
        edit.beginNew();
        runTenantDialog(edit, true);
    } catch (const DbError& e) {
        edit.cancel();
        Messages::error(e.message());
    }
}

void TTenForm::editTenant()
{
    TenantEdit edit(m_state);
    try {
        // beginEdit returning false leaves nothing to edit, so no dialog opens.
        if (!edit.beginEdit())
            return;
        runTenantDialog(edit, false);
    } catch (const DbError& e) {
        edit.cancel();
        Messages::error(e.message());
    }
}

void TTenForm::deleteTenant()
{
    Dataset& tenants = *m_state.tables().Tenants;
    // An empty list has no selected record to delete, so no question is asked.
    if (tenants.isEmpty())
        return;
    if (!Messages::askYesNo(DeleteQuestion, Message::Warning))
        return;
    guarded([&] { tenants.remove(); });
}

// ---- deposits ------------------------------------------------------------------------------

bool TTenForm::runDepositDialog()
{
    // The dialog writes into the current deposit row only on OK; the caller saves the row or
    // cancels it.
    TFormDeposit dialog(this);
    dialog.showDeposit(*m_deposits);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    dialog.storeDeposit(*m_deposits);
    return true;
}

void TTenForm::newDeposit()
{
    Dataset& tenants = *m_state.tables().Tenants;
    // A deposit belongs to a tenant.
    if (tenants.isEmpty())
        return;
    try {
        // Appending puts the deposits dataset in insert state; a rejected dialog cancels it so no
        // blank row remains.
        Deposits::appendDeposit(*m_deposits);
        if (!runDepositDialog()) {
            m_deposits->cancel();
            return;
        }
        // The new deposit is saved under the selected tenant's TID.
        Deposits::storeDeposit(*m_deposits, m_state.db, tenants.asInt(QStringLiteral("TID")));
    } catch (const DbError& e) {
        // Cancels only while the row is still in insert or edit state, then reports the error.
        if (m_deposits->isEditing())
            m_deposits->cancel();
        Messages::error(e.message());
    }
}

void TTenForm::editDeposit()
{
    if (m_deposits->isEmpty())
        return;
    try {
        m_deposits->edit();
        if (!runDepositDialog()) {
            m_deposits->cancel();
            return;
        }
        // An edited deposit is saved under the TID in its own row.
        Deposits::storeDeposit(*m_deposits, m_state.db, m_deposits->asInt(QStringLiteral("TID")));
    } catch (const DbError& e) {
        if (m_deposits->isEditing())
            m_deposits->cancel();
        Messages::error(e.message());
    }
}

void TTenForm::paymentHistory()
{
    // The hook is checked again because the handler can be called directly, not only from its
    // button.
    if (!RecordHooks::paymentHistory())
        return;
    Dataset& tenants = *m_state.tables().Tenants;
    int tid = 0;
    try {
        if (tenants.isEmpty())
            return;
        // Reading the selected tenant can raise DbError, so it is done before the hook runs, and
        // nothing opens on failure.
        tid = tenants.asInt(QStringLiteral("TID"));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    // The hook gets the shared state, the tenant id and this window as parent.
    RecordHooks::paymentHistory()(m_state, tid, this);
    // The history's restriction used the shared search text.
    restoreSearch();
}

void TTenForm::statement()
{
    Dataset& tenants = *m_state.tables().Tenants;
    if (!RecordHooks::tenantStatement() || tenants.isEmpty())
        return;
    // The statement is for the tenant selected in the list; with no tenants nothing opens.
    RecordHooks::tenantStatement()(m_state, tenants.asInt(QStringLiteral("TID")), this);
}

void TTenForm::printDeposits()
{
    Dataset& tenants = *m_state.tables().Tenants;
    if (!RecordHooks::depositReceipt() || tenants.isEmpty())
        return;
    // The receipt hook is given the state and the tenant id but no parent window.
    RecordHooks::depositReceipt()(m_state, tenants.asInt(QStringLiteral("TID")));
}

void TTenForm::deleteDeposit()
{
    // With no deposits there is nothing to delete and no question is asked.
    if (m_deposits->isEmpty())
        return;
    if (!Messages::askYesNo(DeleteQuestion, Message::Warning))
        return;
    guarded([&] { m_deposits->remove(); });
}
