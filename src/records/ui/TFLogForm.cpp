/*
 * A dialog that lists the shared Maint table and offers new, edit, delete, print and close. A new
 * order is appended dated today through Maintenance::append, an existing one is put into edit
 * mode, and both then go through runDialog. runDialog hands RowEdit::finish the TFNLog dialog and
 * Maintenance::post as the step that writes the row. A DbError from any step is shown as an error
 * and ends that action.
 */
#include "records/ui/TFLogForm.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "records/Maintenance.h"
#include "records/ui/TFNLog.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/SharedTables.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/ListWindow.h"

#include <QPushButton>
#include <QVBoxLayout>

TFLogForm::TFLogForm(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFLogForm"));
    setWindowTitle(QStringLiteral("Maintenance Log"));
    Dataset& maint = *state.tables().Maint;
    // A search left on by an earlier opening would hide orders behind an empty Criteria box,
    // or hide them all once another window has searched a column this table lacks.
    maint.setFiltered(false);
    // COST is shown as money and LDATE as a date; only Description, Type and Status are offered in
    // the second list.
    m_list = new ListWindow(
        state, maint,
        {{QStringLiteral("LDATE"), QStringLiteral("Date"), DatasetModel::Format::Date},
         {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
         {QStringLiteral("TYPE"), QStringLiteral("Type")},
         {QStringLiteral("STATUS"), QStringLiteral("Status")},
         {QStringLiteral("VendorName"), QStringLiteral("Vendor ")},
         {QStringLiteral("PRIORITY"), QStringLiteral("Priority")},
         {QStringLiteral("COST"), QStringLiteral("COST"), DatasetModel::Format::Money}},
        {{QStringLiteral("Description"), QStringLiteral("DESCRIPTION")},
         {QStringLiteral("Type"), QStringLiteral("TYPE")},
         {QStringLiteral("Status"), QStringLiteral("STATUS")}});
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    // With autoDefault off, the button does not become the default when it gets focus, so Enter
    // does not close the log.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_list->addButton(close);
    connect(m_list, &ListWindow::newRequested, this, &TFLogForm::newOrder);
    connect(m_list, &ListWindow::editRequested, this, &TFLogForm::editOrder);
    connect(m_list, &ListWindow::deleteRequested, this, &TFLogForm::deleteOrder);
    ListPrint::bind(m_list->printButton(), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(1080, 440);
}

// Expects the current row already in insert or edit state. The first callable returns false on
// Cancel; the second is the posting step passed to RowEdit::finish.
void TFLogForm::runDialog()
{
    Dataset& m = m_list->table();
    RowEdit::finish(
        m,
        [&] {
            TFNLog dialog(m_state.db, this);
            dialog.load(m);
            if (Dialogs::exec(&dialog) != QDialog::Accepted)
                return false;
            dialog.store(m);
            return true;
        },
        [&m] { Maintenance::post(m); });
}

// When the append fails no dialog opens, because there is no new row to fill.
void TFLogForm::newOrder()
{
    try {
        Maintenance::append(m_list->table(), Clock::today());
    } catch (const DbError& error) {
        Messages::error(error.message());
        return;
    }
    runDialog();
}

// On an empty list there is no row to edit, so nothing happens.
void TFLogForm::editOrder()
{
    Dataset& m = m_list->table();
    if (m.isEmpty())
        return;
    try {
        m.edit();
    } catch (const DbError& error) {
        Messages::error(error.message());
        return;
    }
    runDialog();
}

// Asks before removing; a No answer or an empty table leaves the row as it is.
void TFLogForm::deleteOrder()
{
    Dataset& m = m_list->table();
    if (m.isEmpty())
        return;
    if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the selected record?"),
                            Message::Warning))
        return;
    try {
        m.remove();
    } catch (const DbError& error) {
        Messages::error(error.message());
    }
}
