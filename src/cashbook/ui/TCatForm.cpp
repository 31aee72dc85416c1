/*
 * Implements the cashbook categories window, a list over the shared Categories table, and
 * TPropCat, the dialog for a category's name, description and income or expense type. runDialog
 * moves values between the table's current row and that dialog and is used both here and by the
 * cashbook entry dialog; appending, posting and cancelling the row stay with the caller. The
 * window is made once and found again through Dialogs::kept under its object name.
 */
#include "cashbook/ui/TCatForm.h"

#include "data/Dataset.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/SharedTables.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/RecordFields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPropCat::TPropCat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPropCat"));
    setWindowTitle(QStringLiteral("Category"));
    m_name = RecordFields::text("nameEdit", 20);
    m_description = RecordFields::text("descriptionEdit", 100);
    m_income = new QRadioButton(QStringLiteral("Income"));
    m_income->setObjectName(QStringLiteral("incomeButton"));
    m_expense = new QRadioButton(QStringLiteral("Expense"));
    m_expense->setObjectName(QStringLiteral("expenseButton"));
    // Income starts checked so that one of the two is always selected; runDialog then sets the
    // real choice.
    m_income->setChecked(true);
    auto* type = new QGroupBox(QStringLiteral("Type"));
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(m_income);
    typeLayout->addWidget(m_expense);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Description"), m_description);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(type);
    layout->addWidget(okCancelButtons(this));
}

void TPropCat::accept()
{
    // A name made only of spaces counts as blank.
    if (m_name->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("The name field is blank!"));
        return;
    }
    if (!RecordFields::checkFields(this))
        return;
    QDialog::accept();
}

TCatForm* TCatForm::instance(AppState& state, QWidget* anchor)
{
    return Dialogs::kept<TCatForm>(anchor, QStringLiteral("TCatForm"),
                                   [&state](QWidget* root) { return new TCatForm(state, root); });
}

TCatForm::TCatForm(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TCatForm"));
    setWindowTitle(QStringLiteral("Cashbook categories"));
    m_list = new ListWindow(state, *state.tables().Categories,
                            {{QStringLiteral("NAME"), QStringLiteral("Name")},
                             {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
                             {QStringLiteral("thetype"), QStringLiteral("Type")}},
                            {{QStringLiteral("Name"), QStringLiteral("NAME")},
                             {QStringLiteral("Description"), QStringLiteral("DESCRIPTION")}});
    m_list->printButton()->hide();
    m_list->clearButton()->setAutoDefault(false);
    // C is "&Clear".
    auto* close = new QPushButton(QStringLiteral("Cl&ose"));
    close->setObjectName(QStringLiteral("closeButton"));
    // Close accepts the dialog; addThroughWindow ignores that result and compares CATIDs instead.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_list->addButton(close);
    connect(m_list, &ListWindow::newRequested, this, &TCatForm::newCategory);
    connect(m_list, &ListWindow::editRequested, this, &TCatForm::editCategory);
    connect(m_list, &ListWindow::deleteRequested, this, &TCatForm::deleteCategory);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(640, 380);
}

bool TCatForm::runDialog(AppState& state, QWidget* parent)
{
    Dataset& t = *state.tables().Categories;
    TPropCat dialog(parent);
    dialog.nameEdit()->setText(t.asText(QStringLiteral("NAME")));
    dialog.descriptionEdit()->setText(t.asText(QStringLiteral("DESCRIPTION")));
    // A row with no TYPE yet, such as one just appended, shows as Income.
    const bool income =
        t.value(QStringLiteral("TYPE")).isNull() || t.asFlag(QStringLiteral("TYPE"));
    (income ? dialog.incomeButton() : dialog.expenseButton())->setChecked(true);
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    // The values reach the current row only on OK, and posting it is left to the caller.
    t.setValue(QStringLiteral("NAME"), dialog.nameEdit()->text());
    t.setValue(QStringLiteral("DESCRIPTION"), dialog.descriptionEdit()->text());
    // TYPE holds 1 for income and 0 for expense.
    t.setValue(QStringLiteral("TYPE"), dialog.incomeButton()->isChecked() ? 1 : 0);
    return true;
}

void TCatForm::newCategory()
{
    Dataset& t = m_list->table();
    RowEdit::run(t, true, [&] {
        // TYPE 1 makes the dialog open on Income, as in TCashProp::newCategory.
        t.setValue(QStringLiteral("TYPE"), 1);
        if (!runDialog(m_state, this))
            return false;
        // The key is drawn only after OK, so a cancelled new category uses no number from the
        // generator.
        t.setValue(QStringLiteral("CATID"),
                   m_state.db.NextKey(QStringLiteral("GEN_CATEGORIES_ID")));
        return true;
    });
}

void TCatForm::editCategory()
{
    RowEdit::run(m_list->table(), false, [this] { return runDialog(m_state, this); });
}

void TCatForm::deleteCategory()
{
    Dataset& t = m_list->table();
    // An empty list has no selected row, so nothing is asked.
    if (t.isEmpty())
        return;
    if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the selected record?"),
                            Message::Warning))
        return;
    guarded([&] { t.remove(); });
}
