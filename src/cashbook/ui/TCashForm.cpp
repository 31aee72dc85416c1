/*
 * Implements the cashbook window, a list over the shared Cashbook table with income and expense
 * totals, and TCashProp, the dialog for one entry. Both new and edit go through runEntry: a
 * Cashbook helper begins the row, the dialog shows it, OK stores it and Cancel drops it, and the
 * window then recounts its totals. While it is active, the window releases the Buildings link and
 * puts its own remembered search back on the shared table; deactivating or closing it restores the
 * link. Counting rows and summing totals run through a queued call after the window first paints.
 */
#include "cashbook/ui/TCashForm.h"

#include "cashbook/ui/TCatForm.h"
#include "data/Dataset.h"
#include "records/ui/Pickers.h"
#include "records/ui/TVenMain.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/ChildActivation.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/RecordFields.h"
#include "shell/ui/SearchGroup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// The column searched here; it is also written to the shared SearchField so that restoreSearch can
// tell whether the shared search is still this window's.
const QString SearchField = QStringLiteral("DESCRIPTION");

// Side buttons never become the default, so Enter in the dialog still reaches OK.
QPushButton* sideButton(const QString& text, const char* objectName)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(objectName));
    b->setAutoDefault(false);
    return b;
}

// The field takes all the stretch, so the button keeps its natural width.
QHBoxLayout* row(QWidget* field, QWidget* button)
{
    auto* r = new QHBoxLayout;
    r->addWidget(field, 1);
    r->addWidget(button);
    return r;
}

// Runs the entry dialog on the row begun: stored on OK, discarded on Cancel.
bool runEntry(AppState& state, Cashbook& book, const CashEntry& start, bool blankAmount,
              QWidget* parent)
{
    TCashProp dialog(state, parent);
    dialog.showEntry(start);
    // A new entry opens with an empty amount field rather than whatever showEntry wrote there.
    if (blankAmount)
        dialog.amountEdit()->clear();
    // The store runs inside accept, so a database error shows a message and keeps the dialog open
    // with the user's input.
    dialog.onAccept = [&] {
        try {
            book.store(dialog.entry());
            return true;
        } catch (const DbError& e) {
            Messages::error(e.message());
            return false;
        }
    };
    if (Dialogs::exec(&dialog) == QDialog::Accepted)
        return true;
    // Any outcome except an accepted dialog cancels the begun row, including a dialog closed from
    // its title bar.
    book.cancel();
    return false;
}

} // namespace

// ---- the entry dialog ------------------------------------------------------------------

TCashProp::TCashProp(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TCashProp"));
    setWindowTitle(QStringLiteral("Cashbook Entry"));
    m_date = RecordFields::date("dateEdit", QStringLiteral("Date"));
    m_description = RecordFields::text("descriptionEdit", 100);
    m_category = new QComboBox;
    m_category->setObjectName(QStringLiteral("categoryBox"));
    m_amount = RecordFields::amount("amountEdit");
    m_vendor = new QComboBox;
    m_vendor->setObjectName(QStringLiteral("vendorBox"));
    m_apartment = RecordFields::readOnly("apartmentEdit");
    m_comments = new QPlainTextEdit;
    m_comments->setObjectName(QStringLiteral("commentsEdit"));
    m_comments->setTabChangesFocus(true);
    // Both lists are loaded before showEntry runs, because showEntry selects items by their stored
    // IDs.
    fillCategories(0);
    fillVendors(0);

    // The two New buttons use different mnemonic letters, so Alt+N and Alt+W each reach one of
    // them.
    auto* newCategory = sideButton(QStringLiteral("&New..."), "newCategoryButton");
    auto* newVendor = sideButton(QStringLiteral("Ne&w..."), "newVendorButton");
    auto* searchUnit = sideButton(QStringLiteral("&Search..."), "searchUnitButton");
    connect(newCategory, &QPushButton::clicked, this, &TCashProp::newCategory);
    connect(newVendor, &QPushButton::clicked, this, &TCashProp::newVendor);
    connect(searchUnit, &QPushButton::clicked, this, &TCashProp::chooseUnit);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Category"), row(m_category, newCategory));
    form->addRow(QStringLiteral("Amount"), m_amount);
    form->addRow(QStringLiteral("Vendor"), row(m_vendor, newVendor));
    form->addRow(QStringLiteral("Apartment"), row(m_apartment, searchUnit));
    form->addRow(QStringLiteral("Comments"), m_comments);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    resize(460, 380);
}

void TCashProp::fillCategories(int select)
{
    m_category->clear();
    guarded([&] {
        // Every category, also two of one name: each is a category of its own.
        QSqlQuery q = m_state.db.select(
            QStringLiteral("select CATID, NAME from categories order by NAME, CATID"));
        while (nextRow(q))
            m_category->addItem(q.value(1).toString(), q.value(0).toInt());
    });
    // When select matches no item's CATID, findData gives -1 and no category is chosen.
    m_category->setCurrentIndex(m_category->findData(select));
}

void TCashProp::fillVendors(int select)
{
    m_vendor->clear();
    // The empty choice: no vendor.
    m_vendor->addItem(QString(), 0);
    guarded([&] {
        QSqlQuery q =
            m_state.db.select(QStringLiteral("select VID, NAME from vendors order by NAME, VID"));
        while (nextRow(q))
            m_vendor->addItem(q.value(1).toString(), q.value(0).toInt());
    });
    // An unknown vendor ID falls back to index 0, the empty choice, so the box always has a
    // selection.
    m_vendor->setCurrentIndex(std::max(0, m_vendor->findData(select)));
}

void TCashProp::showEntry(const CashEntry& e)
{
    // An entry without a valid date keeps the date already in the field.
    m_date->setDate(e.date.isValid() ? e.date : m_date->date());
    m_description->setText(e.description);
    // A catId of 0 or less leaves the box with no selection rather than showing the first
    // category.
    m_category->setCurrentIndex(e.catId > 0 ? m_category->findData(e.catId) : -1);
    RecordFields::showMoney(m_amount, e.amount);
    m_vendor->setCurrentIndex(std::max(0, m_vendor->findData(e.vendorId)));
    m_comments->setPlainText(e.notes);
    // The apartment is kept by its ID. The field only shows the SUITE looked up here, and stays
    // blank when the APID has no row or the read fails.
    m_apId = e.apId;
    m_apartment->clear();
    if (m_apId > 0) {
        guarded([&] {
            QSqlQuery q =
                m_state.db.prepare(QStringLiteral("select SUITE from apartments where APID = ?"));
            q.addBindValue(m_apId);
            m_state.db.execPrepared(q);
            if (nextRow(q))
                m_apartment->setText(q.value(0).toString());
        });
    }
}

CashEntry TCashProp::entry() const
{
    CashEntry e;
    e.date = m_date->date();
    e.description = m_description->text();
    // With no selection, catId becomes 0 instead of the data of an invalid index.
    e.catId = m_category->currentIndex() < 0 ? 0 : m_category->currentData().toInt();
    e.amount = RecordFields::readMoney(m_amount);
    // The empty vendor item carries 0, so "no vendor" is stored as 0.
    e.vendorId = m_vendor->currentData().toInt();
    e.apId = m_apId;
    e.notes = m_comments->toPlainText();
    return e;
}

void TCashProp::accept()
{
    // The checks run in order: required text through Cashbook::check, then the RecordFields field
    // checks, then parsing the amount, and only after all of them the store in onAccept.
    const QString message =
        Cashbook::check(m_description->text(), m_amount->text(), m_category->currentText());
    if (!message.isEmpty()) {
        Messages::warning(message);
        return;
    }
    if (!RecordFields::checkFields(this))
        return;
    bool ok = false;
    QString error;
    // The amount is parsed here only for ok and error; entry() parses it again when it needs the
    // value.
    RecordFields::readMoney(m_amount, &ok, &error);
    if (!ok) {
        Messages::warning(error);
        m_amount->setFocus();
        return;
    }
    // With no onAccept the dialog simply closes; a false from onAccept keeps it open.
    if (onAccept && !onAccept())
        return;
    QDialog::accept();
}

void TCashProp::newCategory()
{
    // Works on the shared Categories table directly. A row is appended with TYPE 1 so the dialog
    // opens on Income, and the row is posted only when the dialog is accepted.
    Dataset& c = *m_state.tables().Categories;
    try {
        c.append();
        c.setValue(QStringLiteral("TYPE"), 1);
        if (TCatForm::runDialog(m_state, this)) {
            // The key is drawn only after OK, so a cancelled dialog uses no number from the
            // generator.
            c.setValue(QStringLiteral("CATID"),
                       m_state.db.NextKey(QStringLiteral("GEN_CATEGORIES_ID")));
            c.post();
        } else {
            c.cancel();
        }
    } catch (const DbError& e) {
        // The row is cancelled only while it is still being edited, so a failed append, dialog or
        // post leaves no half-made category.
        if (c.isEditing())
            c.cancel();
        Messages::error(e.message());
    }
    // The reload brings in the new category, but the previous choice is kept by its CATID, so the
    // new one is not selected.
    fillCategories(m_category->currentIndex() < 0 ? 0 : m_category->currentData().toInt());
}

void TCashProp::newVendor()
{
    // The chosen vendor is kept by its ID across the reload, whatever addVendor did.
    const int keep = m_vendor->currentData().toInt();
    TVenMain::addVendor(m_state, this);
    fillVendors(keep);
}

void TCashProp::chooseUnit()
{
    TFSelApart picker(m_state.db, this);
    if (Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    // The unit changes only on OK; Cancel leaves both the ID and the shown suite as they were.
    m_apId = picker.selectedId();
    m_apartment->setText(picker.selectedText());
}

// ---- the window ------------------------------------------------------------------------

TCashForm::TCashForm(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("TCashForm"));
    setWindowTitle(QStringLiteral("Cashbook"));
    using F = DatasetModel::Format;
    // The list columns name fields of the Cashbook table; the search group offers only
    // Description, which searches the DESCRIPTION field.
    m_list = new ListWindow(state, *state.tables().Cashbook,
                            {{QStringLiteral("TDATE"), QStringLiteral("Date"), F::Date},
                             {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
                             {QStringLiteral("INCOME"), QStringLiteral("Income"), F::Money},
                             {QStringLiteral("EXPENSE"), QStringLiteral("Expense"), F::Money},
                             {QStringLiteral("Category"), QStringLiteral("Category")},
                             {QStringLiteral("Vendor"), QStringLiteral("Vendor")},
                             {QStringLiteral("myTenant"), QStringLiteral("Tenant")},
                             {QStringLiteral("Suite"), QStringLiteral("Suite")}},
                            {{QStringLiteral("Description"), SearchField}});
    connect(m_list, &ListWindow::newRequested, this, &TCashForm::newEntry);
    connect(m_list, &ListWindow::editRequested, this, &TCashForm::editEntry);
    connect(m_list, &ListWindow::deleteRequested, this, &TCashForm::deleteEntry);
    ListPrint::bind(m_list->printButton(), this);
    // Runs after the list's own search, which set the shared search state.
    connect(m_list->searchGroup(), &SearchGroup::searchRequested, this, &TCashForm::rememberSearch);
    // The whole book again: counted at once, as when the window opened.
    connect(m_list->searchGroup(), &SearchGroup::clearRequested, this,
            [this] { m_list->model()->fetchMore(QModelIndex()); });

    // Makes a framed, right-aligned label that reads 0.00 until refreshTotals runs.
    auto value = [](const char* name) {
        auto* l = new QLabel(QStringLiteral("0.00"));
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(140);
        l->setFrameShape(QFrame::StyledPanel);
        return l;
    };
    m_totalExpense = value("totalExpenseLabel");
    m_totalIncome = value("totalIncomeLabel");
    auto* totals = new QHBoxLayout;
    totals->setContentsMargins(0, 0, 12, 0);
    totals->addStretch();
    totals->addWidget(new QLabel(QStringLiteral("Total Expense:")));
    totals->addWidget(m_totalExpense);
    totals->addSpacing(24);
    totals->addWidget(new QLabel(QStringLiteral("Total Income:")));
    totals->addWidget(m_totalIncome);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(m_list, 1);
    layout->addLayout(totals);
    resize(1100, 560);

    // setActive is called with each activation change that ChildActivation reports.
    new ChildActivation(this, [this](bool active) { setActive(active); });
    setActive(true); // opening the window makes it the active one
    // Counting the book and summing its totals each take a pass over the whole table: the
    // first rows are put on screen before them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // repaint draws the window now; an update would be queued and only paint after the
            // slow passes below.
            repaint();
            m_list->model()->fetchMore(QModelIndex());
            refreshTotals();
        },
        Qt::QueuedConnection);
}

TCashForm::~TCashForm()
{
    // Once the shared tables are closed, there is neither a filter nor a link left to undo.
    if (!m_state.tablesOpen())
        return;
    SharedTables& t = m_state.tables();
    // The search goes with the window: left on, it would read whatever another screen searches.
    if (t.Cashbook->isFiltered() && !t.Cashbook->isEditing()) {
        try {
            t.Cashbook->setFiltered(false);
        } catch (const DbError& e) {
            DataErrors::report(e);
        }
    }
    // Only an active window has released the Buildings link, so only an active window restores it.
    if (m_active)
        setActive(false);
}

void TCashForm::setActive(bool active)
{
    m_active = active;
    // Every entry's unit resolves to its building whatever owner other screens chose.
    guarded([&] {
        Dataset& b = *m_state.tables().Buildings;
        if (active) {
            // While active, the link is released and this window's search is reapplied; while
            // inactive, the link is restored for the other screens.
            b.releaseLink();
            restoreSearch();
        } else {
            b.restoreLink();
        }
    });
}

void TCashForm::rememberSearch()
{
    // Only a search that left the table filtered is remembered; otherwise the earlier text stays.
    if (m_state.tables().Cashbook->isFiltered())
        m_searchText = m_state.SearchText;
}

void TCashForm::restoreSearch()
{
    Dataset& book = *m_state.tables().Cashbook;
    // There is nothing to reapply when the table is unfiltered, when no search was remembered, or
    // while a row is being edited.
    if (!book.isFiltered() || m_searchText.isEmpty() || book.isEditing())
        return;
    // An unchanged search is skipped, which saves a refilter pass on every activation.
    if (m_state.SearchField == SearchField && m_state.SearchText == m_searchText)
        return;
    // For example, after another screen searched NAME for "Smith", activating this window sets
    // DESCRIPTION and its own text back and refilters.
    m_state.SearchField = SearchField;
    m_state.SearchText = m_searchText;
    book.refilter();
}

void TCashForm::refreshTotals()
{
    guarded([&] {
        // Both labels are set only after the sums are read, so a failure leaves the last values on
        // screen.
        const CashTotals t = Cashbook(m_state).totals();
        m_totalExpense->setText(t.expense.format());
        m_totalIncome->setText(t.income.format());
    });
}

// Static, so the main window's record commands can add an entry with no cashbook window open. It
// returns true only when the entry was stored.
bool TCashForm::addEntry(AppState& state, QWidget* parent)
{
    Cashbook book(state);
    try {
        const CashEntry start = book.beginNew();
        return runEntry(state, book, start, true, parent);
    } catch (const DbError& e) {
        // The error may come before or after beginNew started the row, so the row is cancelled
        // only while the table is still editing.
        if (state.tables().Cashbook->isEditing())
            book.cancel();
        Messages::error(e.message());
        return false;
    }
}

void TCashForm::newEntry()
{
    if (addEntry(m_state, this))
        refreshTotals();
}

void TCashForm::editEntry()
{
    Cashbook book(m_state);
    try {
        CashEntry entry;
        // A false from beginEdit ends here, with no dialog opened and nothing to cancel.
        if (!book.beginEdit(&entry))
            return;
        if (runEntry(m_state, book, entry, false, this))
            refreshTotals();
    } catch (const DbError& e) {
        if (m_state.tables().Cashbook->isEditing())
            book.cancel();
        Messages::error(e.message());
    }
}

void TCashForm::deleteEntry()
{
    // With an empty table there is no row to remove, so nothing is asked.
    if (m_state.tables().Cashbook->isEmpty())
        return;
    if (!Messages::askYesNo(Cashbook::DeleteQuestion, Message::Warning))
        return;
    guarded([&] {
        // A throw from removeCurrent skips the rest of the lambda, so the totals are recounted
        // only after a successful delete.
        Cashbook(m_state).removeCurrent();
        refreshTotals();
    });
}
