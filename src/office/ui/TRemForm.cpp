/*
 * Edits reminders: TRForm is the dialog for one reminder row, and TRemForm is the window listing
 * the shared reminders table. The list's new and edit requests, and addReminder for other windows,
 * all go through storeThroughDialog, which runs TRForm inside RowEdit::run and passes the write to
 * Reminders::post. TRForm's load and store move the title, description and pop-up flag between its
 * widgets and the current row. The date travels apart through setDate and date, so the caller
 * picks it and writes TDATE itself.
 */
#include "office/ui/TRemForm.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "office/ui/TextLimit.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/SharedTables.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/RecordFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRForm::TRForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TRForm"));
    setWindowTitle(QStringLiteral("Reminder"));
    m_title = RecordFields::text("titleEdit", Reminders::TitleLength);
    m_description = new QPlainTextEdit;
    m_description->setObjectName(QStringLiteral("descriptionEdit"));
    m_description->setTabChangesFocus(true);
    limitLength(m_description, Reminders::DescriptionLength);
    m_date = RecordFields::date("reminderDateEdit", QStringLiteral("Reminder Date"), true);
    m_popUp = new QCheckBox;
    m_popUp->setObjectName(QStringLiteral("popUpBox"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Title"), m_title);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Reminder Date"), m_date);
    form->addRow(QStringLiteral("Display pop up on login:"), m_popUp);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
    resize(420, 280);
    m_title->setFocus();
}

void TRForm::load(const Dataset& r)
{
    m_title->setText(r.asText(QStringLiteral("TITLE")));
    m_description->setPlainText(r.asText(QStringLiteral("DESCRIPTION")));
    // Only a stored 1 ticks the box; store() writes 1 or 0, so any other stored value comes back
    // as 0 once the dialog is accepted.
    m_popUp->setChecked(r.asInt(QStringLiteral("REMINDER")) == 1);
}

void TRForm::store(Dataset& r) const
{
    r.setValue(QStringLiteral("TITLE"), m_title->text());
    r.setValue(QStringLiteral("DESCRIPTION"), m_description->toPlainText());
    r.setValue(QStringLiteral("REMINDER"), m_popUp->isChecked() ? 1 : 0);
}

// The date stays out of load() and store(): storeThroughDialog sets it here from the given date or
// the row's TDATE, and writes it back as TDATE itself.
void TRForm::setDate(const QVariant& date)
{
    m_date->setValue(date);
}

QVariant TRForm::date() const
{
    return m_date->value();
}

void TRForm::accept()
{
    // An empty message means the title passes; otherwise the focus goes to the title before the
    // warning, and the dialog stays open.
    const QString message = Reminders::titleMessage(m_title->text());
    if (!message.isEmpty()) {
        m_title->setFocus();
        Messages::warning(message);
        return;
    }
    // The field checks run only after the title passes, and a failure here also leaves the dialog
    // open.
    if (!RecordFields::checkFields(this))
        return;
    QDialog::accept();
}

TRemForm* TRemForm::instance(AppState& state, QWidget* anchor)
{
    // The constructor gives the window the same "TRemForm" object name that Dialogs::kept is
    // given; the lambda builds the window under the root widget that kept passes it.
    return Dialogs::kept<TRemForm>(anchor, QStringLiteral("TRemForm"),
                                   [&state](QWidget* root) { return new TRemForm(state, root); });
}

TRemForm::TRemForm(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TRemForm"));
    setWindowTitle(QStringLiteral("Reminders"));
    m_list = new ListWindow(
        state, *state.tables().Reminders,
        {{QStringLiteral("TITLE"), QStringLiteral("Title")},
         {QStringLiteral("TDATE"), QStringLiteral("Date"), DatasetModel::Format::Date}},
        {{QStringLiteral("Title"), QStringLiteral("TITLE")}});
    // Reminders are not printed.
    m_list->printButton()->hide();
    // With auto-default off, Enter in the window does not press Clear.
    m_list->clearButton()->setAutoDefault(false);
    // C is "&Clear".
    auto* close = new QPushButton(QStringLiteral("Cl&ose"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_list->addButton(close);
    connect(m_list, &ListWindow::newRequested, this, &TRemForm::newReminder);
    connect(m_list, &ListWindow::editRequested, this, &TRemForm::editReminder);
    connect(m_list, &ListWindow::deleteRequested, this, &TRemForm::deleteReminder);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(640, 360);
}

void TRemForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The search state is shared: while this window was closed another window may have
    // searched another column. The list shows again what its own Criteria box says.
    Dataset& r = m_list->table();
    if (!r.isFiltered())
        return;
    // A blank Criteria box drops the filter; any text is searched again as the box shows it.
    guarded([&] {
        if (m_list->criteriaEdit()->text().trimmed().isEmpty())
            r.setFiltered(false);
        else
            m_list->search();
    });
}

namespace {

// The reminder dialog on a new reminder (with DRAFT's text and DATE) or on the current one;
// stored on OK.
bool storeThroughDialog(Dataset& r, QWidget* parent, bool inserting, const Reminders::Due& draft,
                        const QVariant& date)
{
    // The first step fills and shows the dialog, giving false on Cancel and true once the fields
    // are in the row; the second hands the row to Reminders::post.
    return RowEdit::run(
        r, inserting,
        [&] {
            // Only a new row takes the draft's text; an edited row shows what is stored.
            if (inserting) {
                r.setValue(QStringLiteral("TITLE"), draft.title);
                r.setValue(QStringLiteral("DESCRIPTION"), draft.description);
            }
            TRForm dialog(parent);
            dialog.load(r);
            dialog.setDate(inserting ? date : r.value(QStringLiteral("TDATE")));
            if (Dialogs::exec(&dialog) != QDialog::Accepted)
                return false;
            dialog.store(r);
            // TDATE is written apart because store() covers only the title, the description and
            // the flag.
            r.setValue(QStringLiteral("TDATE"), dialog.date());
            return true;
        },
        [&r] { Reminders::post(r); });
}

} // namespace

bool TRemForm::addReminder(AppState& state, QWidget* parent, const Reminders::Due& draft,
                           const QVariant& date)
{
    return storeThroughDialog(*state.tables().Reminders, parent, true, draft, date);
}

void TRemForm::newReminder()
{
    // An empty draft dated today; the to-do window calls addReminder with its item's text and date
    // instead.
    addReminder(m_state, this, {}, Clock::today());
}

void TRemForm::editReminder()
{
    storeThroughDialog(m_list->table(), this, false, {}, QVariant());
}

void TRemForm::deleteReminder()
{
    Dataset& r = m_list->table();
    // An empty table is passed over silently; otherwise the current row is removed only after a
    // Yes.
    if (r.isEmpty())
        return;
    if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the selected record?"),
                            Message::Warning))
        return;
    guarded([&] { r.remove(); });
}
