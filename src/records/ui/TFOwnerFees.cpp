/*
 * A per-owner dialog with a Fees tab and a Disbursements tab. Each tab is a ListWindow over a
 * Dataset that OwnerFees opens for the owner row given at construction. TFFeeForm and TFDisbForm
 * edit one row each. runFee and runDisbursement wrap these forms in RowEdit::run and pass an
 * OwnerFees store function that writes with the owner's OID kept in m_oid. The management-fee
 * button calls the RecordHooks hook when one is set, then reads the fees again and moves to the
 * last one.
 */
#include "records/ui/TFOwnerFees.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "records/OwnerFees.h"
#include "records/ui/RecordHooks.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/RecordFields.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// An amount box's value, or a warning naming the field and false. An empty box is 0.
bool readAmount(QLineEdit* edit, const QString& caption, Money* value, bool required = false)
{
    // For example, an empty box with required set gives "Amount: No amount was entered." and
    // false. An empty box without required gives a zero Money and true.
    bool ok = true;
    QString error;
    const QVariant v = RecordFields::readAmount(edit, &ok, &error);
    // A null value means the box was left empty; it only fails when an amount is required.
    if (ok && v.isNull() && required) {
        ok = false;
        error = QStringLiteral("No amount was entered.");
    }
    if (!ok) {
        Messages::warning(caption + QStringLiteral(": ") + error);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    *value = v.isNull() ? Money() : v.value<Money>();
    return true;
}

// A row with no valid TDATE, such as a new one, shows today's date.
void showDate(DateField* field, const Dataset& d)
{
    const QDate date = d.asDate(QStringLiteral("TDATE"));
    field->setDate(date.isValid() ? date : Clock::today());
}

} // namespace

TFFeeForm::TFFeeForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFFeeForm"));
    setWindowTitle(QStringLiteral("Fee"));
    m_date = RecordFields::date("dateEdit", QStringLiteral("Date"));
    m_description = RecordFields::text("descriptionEdit", 100);
    m_category = RecordFields::text("categoryEdit", 100);
    m_amount = RecordFields::amount("amountEdit");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Category"), m_category);
    form->addRow(QStringLiteral("Amount"), m_amount);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    setMinimumWidth(400);
}

void TFFeeForm::showFee(const Dataset& d)
{
    // TDATE goes through showDate, so a new fee opens dated today.
    showDate(m_date, d);
    m_description->setText(d.asText(QStringLiteral("DESCRIPTION")));
    m_category->setText(d.asText(QStringLiteral("CATEGORY")));
    RecordFields::showAmount(m_amount, d.value(QStringLiteral("AMOUNT")));
    m_description->setFocus();
}

// The ok flag is not read: accept has already required a readable amount before OK closes.
void TFFeeForm::storeFee(Dataset& d) const
{
    bool ok = true;
    d.setValue(QStringLiteral("TDATE"), m_date->date());
    // Description and category are stored trimmed.
    d.setValue(QStringLiteral("DESCRIPTION"), m_description->text().trimmed());
    d.setValue(QStringLiteral("CATEGORY"), m_category->text().trimmed());
    d.setValue(QStringLiteral("AMOUNT"), RecordFields::readAmount(m_amount, &ok));
}

// The general field check comes first, then the amount, which must be entered. The Money read here
// is only used for the check.
void TFFeeForm::accept()
{
    if (!RecordFields::checkFields(this))
        return;
    Money amount;
    if (!readAmount(m_amount, QStringLiteral("Amount"), &amount, true))
        return;
    QDialog::accept();
}

TFDisbForm::TFDisbForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFDisbForm"));
    setWindowTitle(QStringLiteral("Disbursement"));
    m_date = RecordFields::date("dateEdit", QStringLiteral("Date"));
    m_bankAccount = RecordFields::text("bankAccountEdit", 100);
    m_reference = RecordFields::text("referenceEdit", 100);
    // All three disbursement amounts use the unsigned amount box.
    m_toOwner = RecordFields::unsignedAmount("toOwnerEdit");
    m_reserve = RecordFields::unsignedAmount("reserveEdit");
    m_fees = RecordFields::unsignedAmount("feesEdit");
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notesEdit"));
    m_notes->setTabChangesFocus(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Bank account"), m_bankAccount);
    form->addRow(QStringLiteral("Reference"), m_reference);
    form->addRow(QStringLiteral("Paid to the owner"), m_toOwner);
    form->addRow(QStringLiteral("Put to reserve"), m_reserve);
    form->addRow(QStringLiteral("Fees kept back"), m_fees);
    form->addRow(QStringLiteral("Notes"), m_notes);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    setMinimumWidth(420);
}

void TFDisbForm::showDisbursement(const Dataset& d)
{
    showDate(m_date, d);
    m_bankAccount->setText(d.asText(QStringLiteral("BANKACC")));
    m_reference->setText(d.asText(QStringLiteral("REFERENCE")));
    RecordFields::showAmount(m_toOwner, d.value(QStringLiteral("TOOWNER")));
    RecordFields::showAmount(m_reserve, d.value(QStringLiteral("RESERVE")));
    RecordFields::showAmount(m_fees, d.value(QStringLiteral("FEES")));
    m_notes->setPlainText(d.asText(QStringLiteral("NOTES")));
    // Focus starts on Reference rather than the date or bank account.
    m_reference->setFocus();
}

void TFDisbForm::storeDisbursement(Dataset& d) const
{
    bool ok = true;
    d.setValue(QStringLiteral("TDATE"), m_date->date());
    d.setValue(QStringLiteral("BANKACC"), m_bankAccount->text().trimmed());
    d.setValue(QStringLiteral("REFERENCE"), m_reference->text().trimmed());
    // An empty box is no amount: 0, so that sums need not skip NULLs.
    const auto amount = [&ok](const QLineEdit* e) {
        const QVariant v = RecordFields::readAmount(e, &ok);
        return v.isNull() ? QVariant::fromValue(Money()) : v;
    };
    d.setValue(QStringLiteral("TOOWNER"), amount(m_toOwner));
    d.setValue(QStringLiteral("RESERVE"), amount(m_reserve));
    d.setValue(QStringLiteral("FEES"), amount(m_fees));
    d.setValue(QStringLiteral("NOTES"), m_notes->toPlainText());
}

void TFDisbForm::accept()
{
    if (!RecordFields::checkFields(this))
        return;
    Money toOwner, reserve, fees;
    // The || chain stops at the first amount that cannot be read. readAmount has already warned
    // and focused that box.
    if (!readAmount(m_toOwner, QStringLiteral("Paid to the owner"), &toOwner) ||
        !readAmount(m_reserve, QStringLiteral("Put to reserve"), &reserve) ||
        !readAmount(m_fees, QStringLiteral("Fees kept back"), &fees))
        return;
    // Three empty or zero boxes make an empty disbursement, so at least one amount must be
    // entered.
    if (toOwner.isZero() && reserve.isZero() && fees.isZero()) {
        Messages::warning(QStringLiteral("Enter what was paid to the owner, put to reserve or "
                                         "kept back as fees."));
        m_toOwner->setFocus();
        return;
    }
    QDialog::accept();
}

// The OID is read once from the owners row that is current at construction, and every fee and
// disbursement stored here uses it.
TFOwnerFees::TFOwnerFees(AppState& state, Dataset& owners, QWidget* parent)
    : QDialog(parent), m_state(state), m_oid(owners.asInt(QStringLiteral("OID")))
{
    setObjectName(QStringLiteral("TFOwnerFees"));
    setWindowTitle(QStringLiteral("Fees and Disbursements: ") +
                   owners.asText(QStringLiteral("CODE")));
    m_feeRows = OwnerFees::openFees(state.db, owners, this);
    m_disbRows = OwnerFees::openDisbursements(state.db, owners, this);
    m_fees = new ListWindow(
        state, *m_feeRows,
        {{QStringLiteral("TDATE"), QStringLiteral("Date"), DatasetModel::Format::Date},
         {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
         {QStringLiteral("CATEGORY"), QStringLiteral("Category")},
         {QStringLiteral("AMOUNT"), QStringLiteral("Amount"), DatasetModel::Format::Money}},
        {{QStringLiteral("Description"), QStringLiteral("DESCRIPTION")},
         {QStringLiteral("Category"), QStringLiteral("CATEGORY")}});
    m_fees->setObjectName(QStringLiteral("feesList"));
    m_disbursements = new ListWindow(
        state, *m_disbRows,
        {{QStringLiteral("TDATE"), QStringLiteral("Date"), DatasetModel::Format::Date},
         {QStringLiteral("REFERENCE"), QStringLiteral("Reference")},
         {QStringLiteral("BANKACC"), QStringLiteral("Bank account")},
         {QStringLiteral("TOOWNER"), QStringLiteral("To owner"), DatasetModel::Format::Money},
         {QStringLiteral("RESERVE"), QStringLiteral("Reserve"), DatasetModel::Format::Money},
         {QStringLiteral("FEES"), QStringLiteral("Fees kept"), DatasetModel::Format::Money}},
        {{QStringLiteral("Reference"), QStringLiteral("REFERENCE")},
         {QStringLiteral("Bank account"), QStringLiteral("BANKACC")}});
    m_disbursements->setObjectName(QStringLiteral("disbursementsList"));
    // No report prints these lists; the owner statement shows them.
    for (ListWindow* l : {m_fees, m_disbursements})
        l->printButton()->setEnabled(false);

    connect(m_fees, &ListWindow::newRequested, this, &TFOwnerFees::newFee);
    connect(m_fees, &ListWindow::editRequested, this, &TFOwnerFees::editFee);
    connect(m_fees, &ListWindow::deleteRequested, this, &TFOwnerFees::deleteFee);
    connect(m_disbursements, &ListWindow::newRequested, this, &TFOwnerFees::newDisbursement);
    connect(m_disbursements, &ListWindow::editRequested, this, &TFOwnerFees::editDisbursement);
    connect(m_disbursements, &ListWindow::deleteRequested, this, &TFOwnerFees::deleteDisbursement);

    m_managementFee =
        namedButton(QStringLiteral("Calculate &management fee..."), "managementFeeButton");
    // The ledger knows the income the fee is taken from.
    m_managementFee->setEnabled(bool(RecordHooks::managementFee()));
    connect(m_managementFee, &QPushButton::clicked, this, &TFOwnerFees::calculateManagementFee);
    m_fees->addButton(m_managementFee);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(m_fees, QStringLiteral("&Fees"));
    m_tabs->addTab(m_disbursements, QStringLiteral("Disb&ursements"));
    auto* close = namedButton(QStringLiteral("Cl&ose"), "closeButton");
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    layout->addLayout(bottom);
    resize(820, 480);
}

// Inserting or editing is decided by the caller. The form's Cancel returns false, and the last
// callable stores the row through OwnerFees with m_oid.
bool TFOwnerFees::runFee(bool inserting)
{
    Dataset& w = *m_feeRows;
    return RowEdit::run(
        w, inserting,
        [&] {
            TFFeeForm dialog(this);
            dialog.showFee(w);
            if (Dialogs::exec(&dialog) != QDialog::Accepted)
                return false;
            dialog.storeFee(w);
            return true;
        },
        [&] { OwnerFees::storeFee(w, m_state.db, m_oid); });
}

// Works the same way as runFee, using the disbursement form and store function.
bool TFOwnerFees::runDisbursement(bool inserting)
{
    Dataset& w = *m_disbRows;
    return RowEdit::run(
        w, inserting,
        [&] {
            TFDisbForm dialog(this);
            dialog.showDisbursement(w);
            if (Dialogs::exec(&dialog) != QDialog::Accepted)
                return false;
            dialog.storeDisbursement(w);
            return true;
        },
        [&] { OwnerFees::storeDisbursement(w, m_state.db, m_oid); });
}

void TFOwnerFees::newFee()
{
    runFee(true);
}

void TFOwnerFees::editFee()
{
    runFee(false);
}

void TFOwnerFees::deleteFee()
{
    remove(m_fees);
}

void TFOwnerFees::newDisbursement()
{
    runDisbursement(true);
}

void TFOwnerFees::editDisbursement()
{
    runDisbursement(false);
}

void TFOwnerFees::deleteDisbursement()
{
    remove(m_disbursements);
}

// Used by both tabs. An empty list or a No answer removes nothing; a failing removal is handled by
// guarded.
void TFOwnerFees::remove(ListWindow* list)
{
    Dataset& w = list->table();
    if (w.isEmpty())
        return;
    if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the selected record?"),
                            Message::Warning))
        return;
    guarded([&] { w.remove(); });
}

void TFOwnerFees::calculateManagementFee()
{
    // Checked again because the hook is called directly below.
    if (!RecordHooks::managementFee())
        return;
    // Only a true result reads the fees again, and the list then moves to the last row.
    if (RecordHooks::managementFee()(m_state, m_oid, this))
        guarded([&] {
            m_feeRows->refresh();
            m_feeRows->last();
        });
}
