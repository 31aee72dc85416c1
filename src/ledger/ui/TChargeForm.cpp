/*
 * Builds the "Make Payments" screen: a header with the tenant and building read from the database,
 * a grid over the shared Charges dataset, the fields for money received, and the totals. Every
 * change goes to the Payment: a Paying amount or memo typed in the grid, the received amounts, and
 * charges added, deleted or charged ahead. Payment may throw PaymentRefused or DbError, and each
 * handler reports it; refused() also closes the screen once the payment is no longer open. After a
 * change, relist() reads the charges again and showTotals() asks the payment for fresh totals.
 * m_busy stops a message box raised inside editCharge or readReceived from starting a second,
 * nested edit.
 */
#include "ledger/ui/TChargeForm.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "ledger/Payment.h"
#include "ledger/ui/PaymentReceipt.h"
#include "ledger/ui/TFAhead.h"
#include "ledger/ui/TFormOT.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Grid.h"
#include "shell/ui/RecordFields.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

// The grid of the payment screen: the shared charges with "Paying" and "Memo" editable. An
// edit goes to the screen, which applies it through the payment or refuses it.
class ChargesModel : public DatasetModel
{
public:
    using Editor = std::function<bool(int row, int column, const QString& text)>;
    // The columns are listed in the order of TChargeForm::Column (DateDue 0 to Memo 4). flags()
    // and data() test columns against that enum, so the two orders must match. Edits are handed to
    // the editor callback and are never written into the dataset here.
    ChargesModel(Dataset& charges, Editor editor, QObject* parent)
        : DatasetModel(charges,
                       {{QStringLiteral("FORDATE"), QStringLiteral("Date Due"), Format::Date},
                        {QStringLiteral("TYPE"), QStringLiteral("Type")},
                        {QStringLiteral("AMT"), QStringLiteral("Amt Due"), Format::Money},
                        {QStringLiteral("APPLIED"), QStringLiteral("Paying"), Format::Money},
                        {QStringLiteral("MEMO"), QStringLiteral("Memo")}},
                       parent),
          m_editor(std::move(editor))
    {
    }

    // Only Paying and Memo can be edited; the other three columns stay read-only whatever the base
    // model allows.
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = DatasetModel::flags(index);
        if (index.column() == TChargeForm::Paying || index.column() == TChargeForm::Memo)
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // The editor starts from the amount as the user would type it.
        if (role == Qt::EditRole && index.column() == TChargeForm::Paying)
            return Dataset::toMoney(DatasetModel::data(index, Qt::EditRole))
                .roundedToCents()
                .toLocaleText(QLocale());
        // A memo is edited as plain text, so an empty value opens as an empty editor.
        if (role == Qt::EditRole && index.column() == TChargeForm::Memo)
            return DatasetModel::data(index, Qt::EditRole).toString();
        return DatasetModel::data(index, role);
    }

    // setData returns the editor's verdict. The dataset's own rows change only when the screen
    // reads them again after the payment has taken the edit.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::EditRole || !index.isValid())
            return false;
        return m_editor(index.row(), index.column(), value.toString());
    }

private:
    // Bound in TChargeForm's constructor to editCharge.
    Editor m_editor;
};

namespace {

// Gives the Paying cell an amount field and the Memo cell a plain line edit. Only these two
// columns are editable, so the second branch serves Memo.
class ChargeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        if (index.column() == TChargeForm::Paying) {
            // Only what can become an amount can be typed: Money's rules, as in every other
            // amount field.
            QLineEdit* e = RecordFields::amount("payingEditor");
            // RecordFields::amount builds the field without a parent. The view expects its editor
            // to belong to the parent it passes in, so that it can place the editor over the cell
            // and delete it when editing ends.
            e->setParent(parent);
            e->setFrame(false);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return e;
        }
        auto* e =
            qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        // If the default editor is not a line edit, no editor is offered for the cell.
        if (!e)
            return nullptr;
        e->setObjectName(QStringLiteral("memoEditor"));
        e->setMaxLength(255);
        return e;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // Enter finishes the cell and goes no further: it never reaches the screen's
        // buttons. A text that is not a whole amount yet ("1,") is handed on all the same,
        // so the screen says why it refuses it rather than leaving the cell unable to close.
        auto* editor = qobject_cast<QLineEdit*>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // The commit comes first: it sends the text through setData to editCharge while
                // the editor still exists. The close that follows removes the editor.
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                return true;
            }
        }
        // Every other key, Tab and Escape included, keeps the delegate's usual handling.
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// The field starts out showing a zero amount, so a field left alone is read as zero by
// readReceived.
QLineEdit* amountField(const char* name)
{
    QLineEdit* e = RecordFields::amount(name);
    RecordFields::showMoney(e, Money());
    return e;
}

// A bold, right-aligned label that shows "0.00" until showTotals fills it.
QLabel* totalLabel(const char* name)
{
    auto* l = new QLabel(QStringLiteral("0.00"));
    l->setObjectName(QLatin1String(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The constructor only builds and fills the screen. The late-fee question and the first totals
// come later, from prepare().
TChargeForm::TChargeForm(AppState& state, Payment& payment, QWidget* parent)
    : QDialog(parent), m_state(state), m_payment(payment)
{
    setObjectName(QStringLiteral("TChargeForm"));
    setWindowTitle(QStringLiteral("Make Payments"));

    // Who is paying, for which unit.
    auto* header = new QGroupBox;
    auto* grid = new QGridLayout(header);
    // Six label and field pairs, laid out two to a row: for example i = 3 (Phone) puts its label
    // in row 1, column 2 and its field in column 3. The first four follow the column order of the
    // tenant query below, the fifth is the building and the sixth the suite.
    const struct
    {
        const char* label;
        const char* name;
    } fields[] = {{"Name", "nameEdit"},   {"Address", "addressEdit"},   {"City", "cityEdit"},
                  {"Phone", "phoneEdit"}, {"Building", "buildingEdit"}, {"Suite", "suiteEdit"}};
    QList<QLineEdit*> shown;
    for (int i = 0; i < 6; ++i) {
        auto* e = RecordFields::readOnly(fields[i].name);
        shown << e;
        grid->addWidget(new QLabel(QLatin1String(fields[i].label)), i / 2, (i % 2) * 2);
        grid->addWidget(e, i / 2, (i % 2) * 2 + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    guarded([&] {
        QSqlQuery t = state.db.prepare(
            QStringLiteral("select FIRSTNAME, ADDRESS, CITY, TEL from tenants where TID = ?"));
        t.addBindValue(payment.unit().tId);
        state.db.execPrepared(t);
        // Without a matching tenant or building row, those fields stay empty.
        if (nextRow(t))
            for (int i = 0; i < 4; ++i)
                shown.at(i)->setText(t.value(i).toString());
        QSqlQuery b =
            state.db.prepare(QStringLiteral("select DESCRIPTION from buildings where BUILDID = ?"));
        b.addBindValue(payment.unit().buildId);
        state.db.execPrepared(b);
        if (nextRow(b))
            shown.at(4)->setText(b.value(0).toString());
    });
    // The suite comes from the payment's unit, not from a query.
    shown.at(5)->setText(payment.unit().suite);

    // The tenant's open charges. The filter goes on before the grid first asks for rows, so
    // the whole table is never read or counted.
    state.tables().Charges->setFiltered(true);
    m_grid = new Grid;
    m_grid->setObjectName(QStringLiteral("chargesGrid"));
    m_model = new ChargesModel(
        *state.tables().Charges,
        [this](int row, int column, const QString& text) { return editCharge(row, column, text); },
        this);
    m_grid->setModel(m_model);
    // deleteCharge acts on the dataset's current row, and editCharge's follow-up reads
    // currentIndex, so the grid's selection is tied to the dataset here.
    m_model->bindSelection(m_grid->selectionModel());
    m_grid->setItemDelegate(new ChargeDelegate(m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed means typing on a selected Paying or Memo cell starts editing at once.
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(DateDue, 100);
    m_grid->setColumnWidth(Type, 160);
    m_grid->setColumnWidth(AmtDue, 100);
    m_grid->setColumnWidth(Paying, 100);

    auto* add = new QPushButton(QStringLiteral("&Add..."));
    add->setObjectName(QStringLiteral("addButton"));
    auto* remove = new QPushButton(QStringLiteral("&Delete..."));
    remove->setObjectName(QStringLiteral("deleteButton"));
    // C is "&Cancel".
    auto* ahead = new QPushButton(QStringLiteral("C&harge Ahead..."));
    ahead->setObjectName(QStringLiteral("chargeAheadButton"));
    // Without auto-default these buttons would take an Enter pressed while they have focus.
    for (QPushButton* b : {add, remove, ahead})
        b->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &TChargeForm::addCharge);
    connect(remove, &QPushButton::clicked, this, &TChargeForm::deleteCharge);
    connect(ahead, &QPushButton::clicked, this, &TChargeForm::chargeAhead);
    auto* chargeButtons = new QHBoxLayout;
    chargeButtons->addWidget(add);
    chargeButtons->addWidget(remove);
    chargeButtons->addWidget(ahead);
    chargeButtons->addStretch();

    // How the money came in.
    m_date = RecordFields::date("datePaidEdit", QStringLiteral("Date Paid"));
    // The date starts from the payment's own date and is written back to it only in accept().
    m_date->setDate(payment.date);
    m_cash = amountField("cashEdit");
    m_check = amountField("checkEdit");
    m_checkNo = RecordFields::text("checkNumberEdit", 40);
    m_card = amountField("cardEdit");
    m_cardNo = RecordFields::text("cardNumberEdit", 40);
    m_payTotal = RecordFields::readOnly("payTotalEdit");
    m_payTotal->setAlignment(Qt::AlignRight);
    m_payTotal->setText(QStringLiteral("0.00"));
    auto* paymentBox = new QGroupBox(QStringLiteral("Payment"));
    auto* pay = new QGridLayout(paymentBox);
    pay->addWidget(new QLabel(QStringLiteral("Date Paid:")), 0, 0);
    pay->addWidget(m_date, 0, 1);
    pay->addWidget(new QLabel(QStringLiteral("Cash")), 1, 0);
    pay->addWidget(m_cash, 1, 1);
    pay->addWidget(new QLabel(QStringLiteral("Check")), 2, 0);
    pay->addWidget(m_check, 2, 1);
    pay->addWidget(new QLabel(QStringLiteral("check#")), 2, 2);
    pay->addWidget(m_checkNo, 2, 3);
    pay->addWidget(new QLabel(QStringLiteral("Credit Card")), 3, 0);
    pay->addWidget(m_card, 3, 1);
    pay->addWidget(new QLabel(QStringLiteral("Credit Card #")), 3, 2);
    pay->addWidget(m_cardNo, 3, 3);
    pay->addWidget(new QLabel(QStringLiteral("Total")), 4, 0);
    pay->addWidget(m_payTotal, 4, 1);
    pay->setColumnStretch(3, 1);
    // editingFinished fires on Enter or when a field loses focus. Each time, all three amounts are
    // read again and handed to the payment together.
    for (QLineEdit* e : {m_cash, m_check, m_card})
        connect(e, &QLineEdit::editingFinished, this, [this] { readReceived(); });

    // Totals.
    m_due = totalLabel("dueTotalLabel");
    m_paying = totalLabel("payingTotalLabel");
    m_applied = totalLabel("appliedTotalLabel");
    auto* totals = new QFormLayout;
    totals->addRow(QStringLiteral("Total Due:"), m_due);
    totals->addRow(QStringLiteral("Paying:"), m_paying);
    totals->addRow(QStringLiteral("Payments  Applied:"), m_applied);
    auto* totalsBox = new QGroupBox;
    totalsBox->setLayout(totals);

    m_printReceipts = new QCheckBox(QStringLiteral("Print receipts"));
    m_printReceipts->setObjectName(QStringLiteral("printReceiptsBox"));
    m_printReceipts->setChecked(state.settings.printrec);
    auto* buttons = okCancelButtons(this);
    // Enter in an amount field should finish the amount, not confirm the payment (showEvent).
    for (QPushButton* b : buttons->findChildren<QPushButton*>())
        b->setAutoDefault(false);

    auto* lower = new QHBoxLayout;
    lower->addWidget(paymentBox, 1);
    lower->addWidget(totalsBox);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_printReceipts);
    bottom->addStretch();
    bottom->addWidget(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(new QLabel(QStringLiteral("Outstanding Charges:")));
    layout->addWidget(m_grid, 1);
    layout->addLayout(chargeButtons);
    layout->addLayout(lower);
    layout->addLayout(bottom);
    resize(760, 620);
}

TChargeForm::~TChargeForm() = default;

void TChargeForm::showEvent(QShowEvent* event)
{
    // The button box makes OK the default again as it is shown: taken back, or Enter in any
    // field or in the grid would confirm the payment.
    QDialog::showEvent(event);
    // If the button box has no button named okButton, nothing is changed.
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("okButton")))
        ok->setDefault(false);
}

// Late fees are billed only when some are due, the user answers Yes and billLateFees returns
// something. Only then are the charges read again. The totals are shown in every case.
void TChargeForm::prepare()
{
    Dataset& charges = *m_state.tables().Charges;
    guarded([&] {
        // Late fees first, so that they are listed and counted.
        if (!m_payment.lateFeesDue().isEmpty() &&
            Messages::askYesNo(QStringLiteral("Do you want to bill late fees?")) &&
            !m_payment.billLateFees().isEmpty())
            charges.refresh();
        showTotals();
    });
}

// With chId 0 the current row is wherever the refresh leaves it; otherwise the row with that CHID
// is located. showTotals runs outside guarded, so the totals are updated even when the refresh
// fails.
void TChargeForm::relist(int chId)
{
    Dataset& charges = *m_state.tables().Charges;
    guarded([&] {
        charges.refresh();
        if (chId)
            charges.locate(QStringLiteral("CHID"), chId);
    });
    showTotals();
}

void TChargeForm::refused(const PaymentRefused& e)
{
    Messages::warning(e.message());
    // Ended by a change at another desk: there is nothing left to work on.
    if (!m_payment.isOpen())
        QMetaObject::invokeMethod(
            this, [this] { QDialog::reject(); }, Qt::QueuedConnection);
}

// When the payment has ended, the last totals stay on screen. Due and applied come from totals();
// "Paying" and the payment box total both show payTotal().
void TChargeForm::showTotals()
{
    if (!m_payment.isOpen())
        return;
    guarded([&] {
        const Payment::Totals t = m_payment.totals();
        m_due->setText(t.due.format());
        m_applied->setText(t.applied.format());
    });
    m_paying->setText(m_payment.payTotal().format());
    m_payTotal->setText(m_payment.payTotal().format());
}

// Reads the CHID of the grid row from the dataset. Memo text goes to setMemo. Paying text is
// parsed with the grid's locale and then applied, and text that is not an amount only shows the
// parser's error. Both exceptions are caught here, so the view gets a plain true or false back
// from setData.
bool TChargeForm::editCharge(int row, int column, const QString& text)
{
    // A message box opened from here must not start a second edit.
    if (m_busy || !m_payment.isOpen())
        return false;
    m_busy = true;
    bool taken = false;
    Dataset& charges = *m_state.tables().Charges;
    int chId = 0;
    try {
        chId = charges.valueAt(row, QStringLiteral("CHID")).toInt();
        if (column == Memo) {
            m_payment.setMemo(chId, text);
            taken = true;
        } else {
            QString error;
            const std::optional<Money> amount = Payment::readAmount(text, m_grid->locale(), &error);
            if (!amount) {
                Messages::warning(error);
            } else {
                m_payment.apply(chId, *amount);
                taken = true;
            }
        }
    } catch (const PaymentRefused& e) {
        refused(e);
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    // m_busy is cleared before anything is queued, so the queued step and later edits are not
    // blocked.
    m_busy = false;
    // After the editor has closed: the list read again, or the focus back on the refused cell.
    const QPersistentModelIndex cell = m_model->index(row, column);
    // setData is still running inside the open editor. Reading the dataset again now would reset
    // the rows under it, so the list is read again, or the refused cell focused again, once the
    // editor has closed.
    QMetaObject::invokeMethod(
        this,
        [this, taken, chId, cell, column] {
            if (!m_payment.isOpen())
                return;
            if (taken) {
                relist(chId);
                // The cursor stays in the column the amount was typed in.
                const int row = m_state.tables().Charges->currentIndex();
                if (row >= 0)
                    m_grid->setCurrentIndex(m_model->index(row, column));
            } else if (cell.isValid()) {
                m_grid->setCurrentIndex(cell);
                m_grid->setFocus();
            }
        },
        Qt::QueuedConnection);
    return taken;
}

// Cash, check and card are read in that order, and reading stops at the first that is not an
// amount. If cash holds "abc", a warning is shown, cash is focused and selected, the other two are
// not read, and the payment is not changed. setReceived gets all three only when every one is an
// amount. It also returns false without doing anything while m_busy is set.
bool TChargeForm::readReceived()
{
    if (m_busy || !m_payment.isOpen())
        return false;
    m_busy = true;
    Money amounts[3];
    QLineEdit* fields[3] = {m_cash, m_check, m_card};
    bool good = true;
    for (int i = 0; i < 3 && good; ++i) {
        QString error;
        bool ok = false;
        amounts[i] = RecordFields::readMoney(fields[i], &ok, &error);
        if (!ok) {
            Messages::warning(error);
            fields[i]->setFocus();
            fields[i]->selectAll();
            good = false;
        }
    }
    if (good) {
        try {
            m_payment.setReceived(amounts[0], amounts[1], amounts[2]);
        } catch (const PaymentRefused& e) {
            refused(e);
            good = false;
        }
    }
    m_busy = false;
    // The totals are shown even after a refusal, so the screen matches whatever the payment holds.
    showTotals();
    return good;
}

// The receipt setting is saved first, so it is kept even if the payment is then refused. The date,
// check number and card number are copied into the payment before the discrepancy check and
// confirm(). A discrepancy or a refusal while the payment is open leaves the dialog open.
void TChargeForm::accept()
{
    if (!m_payment.isOpen())
        return;
    m_state.settings.printrec = m_printReceipts->isChecked();
    if (!RecordFields::checkFields(this))
        return;
    if (!readReceived())
        return;
    m_payment.date = m_date->date();
    m_payment.checkNo = m_checkNo->text();
    m_payment.cardNo = m_cardNo->text();
    PaymentResult stored;
    try {
        const QString discrepancy = m_payment.discrepancy();
        if (!discrepancy.isEmpty()) {
            Messages::warning(discrepancy);
            return;
        }
        stored = m_payment.confirm();
    } catch (const PaymentRefused& e) {
        refused(e);
        return;
    } catch (const DbError& e) {
        Messages::error(e.message());
        // A failed commit has ended the transaction; there is nothing left to confirm.
        if (m_payment.isOpen())
            return;
        // Closing through reject() means the dialog does not end with Accepted after a failed
        // commit.
        QDialog::reject();
        return;
    }
    // Committed: the receipt is printed from the stored payment, so no preview holds its rows
    // locked, and a printing failure (reported) cannot undo it.
    if (m_printReceipts->isChecked())
        printPaymentReceipt(m_state, stored);
    QDialog::accept();
}

// TFormOT supplies the type, amount and billing date. addCharge returns the new CHID, and relist
// moves the cursor to that charge. A refusal while the payment stays open is only shown, and the
// screen stays.
void TChargeForm::addCharge()
{
    TFormOT dialog(m_state, this);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    try {
        const int chId = m_payment.addCharge(dialog.type(), dialog.amount(), dialog.billingDate());
        relist(chId);
    } catch (const PaymentRefused& e) {
        if (m_payment.isOpen())
            Messages::plain(e.message());
        else
            refused(e);
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
}

// Does nothing on an empty list. On a refusal it returns without reading the list again; after a
// database error it still reads the list again.
void TChargeForm::deleteCharge()
{
    Dataset& charges = *m_state.tables().Charges;
    try {
        if (charges.isEmpty())
            return;
        if (!Messages::askYesNo(
                QStringLiteral("Are you sure you want to delete the selected charge?")))
            return;
        m_payment.deleteCharge(charges.asInt(QStringLiteral("CHID")));
    } catch (const PaymentRefused& e) {
        refused(e);
        return;
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    relist();
}

// TFAhead has already held the periods to 1 to 12. skipped is reported even when an exception
// ended the work part way. The charges are read again in every case.
void TChargeForm::chargeAhead()
{
    TFAhead dialog(this);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return;
    QStringList skipped;
    try {
        m_payment.chargeAhead(dialog.periods(), &skipped);
        m_state.tables().Recurs->refresh();
    } catch (const PaymentRefused& e) {
        refused(e);
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    if (!skipped.isEmpty())
        Messages::warning(QStringLiteral("These recurring charges could not be charged ahead: ") +
                          skipped.join(QStringLiteral("; ")));
    relist();
}
