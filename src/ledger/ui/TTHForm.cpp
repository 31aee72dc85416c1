/*
 * Shows a tenant's payment history as two grids over the shared Trans and Payments datasets, with
 * buttons to void the selected transaction or print its receipt. showPaymentHistory narrows Trans
 * through AppState's filter mode and search text, refreshes Payments, runs the dialog modally, and
 * then lifts the filter. The dialog therefore only displays what those datasets already hold.
 * voidTransaction and printReceipt act on the current row of the Trans dataset, not on the view.
 */
#include "ledger/ui/TTHForm.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "ledger/Voiding.h"
#include "reports/TRepInvoice.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Grid.h"
#include "shell/ui/TMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString TTHForm::VoidQuestion =
    QStringLiteral("Are you sure you want to delete the selected transaction");
const QString TTHForm::CashbookQuestion =
    QStringLiteral("Delete associated entries in the cashbook?");

namespace {

// Builds a grid over TABLE showing COLUMNS. The model is parented to OWNER, so it lives as long as
// the dialog, and it receives the view's selection model through bindSelection.
Grid* grid(Dataset& table, const QList<DatasetModel::Column>& columns, const char* name,
           QObject* owner)
{
    auto* view = new Grid;
    view->setObjectName(QLatin1String(name));
    auto* model = new DatasetModel(table, columns, owner);
    view->setModel(model);
    model->bindSelection(view->selectionModel());
    return view;
}

} // namespace

TTHForm::TTHForm(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TTHForm"));
    setWindowTitle(QStringLiteral("Payment History"));
    SharedTables& t = state.tables();
    using F = DatasetModel::Format;
    m_transGrid = grid(*t.Trans,
                       {{QStringLiteral("TDATE"), QStringLiteral("Date"), F::Date},
                        {QStringLiteral("DUETOTAL"), QStringLiteral("Amount Due"), F::Money},
                        {QStringLiteral("PAYTOTAL"), QStringLiteral("Paid"), F::Money},
                        {QStringLiteral("CASH"), QStringLiteral("Cash"), F::Money},
                        {QStringLiteral("MYCHECK"), QStringLiteral("Check"), F::Money},
                        {QStringLiteral("CCARD"), QStringLiteral("Credit Card"), F::Money}},
                       "transactionsGrid", this);
    m_chargesGrid = grid(*t.Payments,
                         {{QStringLiteral("FORDATE"), QStringLiteral("Due Date"), F::Date},
                          {QStringLiteral("TYPE"), QStringLiteral("Type")},
                          {QStringLiteral("AMOUNT"), QStringLiteral("AMOUNT"), F::Money}},
                         "chargesGrid", this);

    auto* voidButton = namedButton(QStringLiteral("Void &Transaction..."), "voidButton");
    auto* print = namedButton(QStringLiteral("&Print Receipt..."), "printReceiptButton");
    auto* close = namedButton(QStringLiteral("&Close..."), "closeButton");
    connect(voidButton, &QPushButton::clicked, this, &TTHForm::voidTransaction);
    connect(print, &QPushButton::clicked, this, &TTHForm::printReceipt);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(voidButton);
    buttons->addWidget(print);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Transaction")));
    layout->addWidget(m_transGrid, 3);
    layout->addWidget(new QLabel(QStringLiteral("Charges")));
    layout->addWidget(m_chargesGrid, 2);
    layout->addLayout(buttons);
    resize(720, 520);
}

void TTHForm::voidTransaction()
{
    // Voiding needs the VOIDTRANS right; without it, only the no-rights notice is shown.
    if (!m_state.CheckRight(QStringLiteral("VOIDTRANS"))) {
        Messages::information(TMain::NoRights);
        return;
    }
    SharedTables& t = m_state.tables();
    int transId = 0;
    try {
        // An empty Trans list returns without any message. Reading TRANSID can throw DbError,
        // which is shown as an error before anything is asked.
        if (t.Trans->isEmpty())
            return;
        transId = t.Trans->asInt(QStringLiteral("TRANSID"));
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    // The cashbook question comes only after the void is confirmed, and its answer goes to Voiding
    // as deleteCashbook.
    if (!Messages::askYesNo(VoidQuestion))
        return;
    const bool deleteCashbook = Messages::askYesNo(CashbookQuestion);
    bool voided = false;
    try {
        Voiding::voidTransaction(m_state.db, transId, deleteCashbook);
        voided = true;
    } catch (const VoidRefused&) {
        Messages::plain(QStringLiteral("Unknown error"));
    } catch (const DbError&) {
        Messages::plain(QStringLiteral("Unknown error"));
    }
    // In every case: what the lists and the other screens show is read again.
    for (Dataset* d : {t.Charges, t.Cashbook, t.Trans}) {
        guarded([&] { d->refresh(); });
    }
    // Other screens are told about the cashbook only when the void went through and its cashbook
    // entries were deleted with it.
    if (voided && deleteCashbook)
        emit m_state.cashbookChanged();
}

void TTHForm::printReceipt()
{
    Dataset& trans = *m_state.tables().Trans;
    guarded([&] {
        // With no transaction there is nothing to print. Otherwise, the stored receipt for the
        // current Trans row's TRANSID is previewed.
        if (trans.isEmpty())
            return;
        TRepInvoice::previewStored(m_state, trans.asInt(QStringLiteral("TRANSID")));
    });
}

void showPaymentHistory(AppState& state, int tid, QWidget* parent)
{
    SharedTables& t = state.tables();
    guarded([&] {
        // Trans is filtered by mode 2 with TID as the search text. An already filtered dataset is
        // refiltered and an unfiltered one is switched to filtered, so the new settings apply
        // either way.
        state.TransFilterMode = 2;
        state.SearchText = QString::number(tid);
        if (t.Trans->isFiltered())
            t.Trans->refilter();
        else
            t.Trans->setFiltered(true);
        // Payments is refreshed before the dialog is built, so the charges grid opens on current
        // rows.
        t.Payments->refresh();
        // The dialog lives on the stack, so it and the models it owns are gone when this block
        // ends.
        TTHForm dialog(state, parent);
        Dialogs::exec(&dialog);
    });
    // The filter is turned off in its own guarded call after the dialog closes, so Trans is left
    // unfiltered once the history is shut.
    guarded([&] { t.Trans->setFiltered(false); });
}
