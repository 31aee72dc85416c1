#include "office/ui/TTodoForm.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "office/Reminders.h"
#include "office/Todo.h"
#include "office/ui/TRemForm.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Grid.h"
#include "shell/ui/RecordFields.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TPropTodo::TPropTodo(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TPropTodo"));
    setWindowTitle(QStringLiteral("To-do item"));
    m_description = RecordFields::text("descriptionEdit", Todo::DescriptionLength);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notesEdit"));
    m_notes->setTabChangesFocus(true);
    auto* priority = new QGroupBox(QStringLiteral("Priority"));
    auto* priorityLayout = new QHBoxLayout(priority);
    const char* names[] = {"lowButton", "normalButton", "highButton"};
    for (int p = 0; p < 3; ++p) {
        m_priority[p] = new QRadioButton(Todo::priorityNames().at(p));
        m_priority[p]->setObjectName(QLatin1String(names[p]));
        priorityLayout->addWidget(m_priority[p]);
    }
    m_priority[0]->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Notes"), m_notes);
    auto* buttons = okCancelButtons(this);
    auto* reminder =
        buttons->addButton(QStringLiteral("Create &Reminder"), QDialogButtonBox::ActionRole);
    reminder->setObjectName(QStringLiteral("createReminderButton"));
    // With auto-default off, Enter does not press Create Reminder.
    reminder->setAutoDefault(false);
    connect(reminder, &QPushButton::clicked, this, &TPropTodo::createReminder);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form, 1);
    layout->addWidget(priority);
    layout->addWidget(buttons);
    resize(440, 320);
    m_description->setFocus();
}

void TPropTodo::load(const Dataset& t)
{
    // The date is kept only for a reminder made from this item.
    m_date = t.value(QStringLiteral("TDATE"));
    m_description->setText(t.asText(QStringLiteral("DESCRIPTION")));
    m_notes->setPlainText(Database::memoText(t.value(QStringLiteral("NOTES"))));
    const int p = t.asInt(QStringLiteral("TPRIORITY"));
    // A priority outside the three choices is kept until one is chosen.
    for (int i = 0; i < 3; ++i)
        m_priority[i]->setAutoExclusive(false);
    // With exclusivity off, every button can be cleared: a stored 5 leaves none ticked, and
    // store() then writes no TPRIORITY, so the 5 stays. Exclusivity comes back afterwards so that
    // clicks act as radio buttons.
    for (int i = 0; i < 3; ++i)
        m_priority[i]->setChecked(i == p);
    for (int i = 0; i < 3; ++i)
        m_priority[i]->setAutoExclusive(true);
}

void TPropTodo::store(Dataset& t) const
{
    t.setValue(QStringLiteral("DESCRIPTION"), m_description->text());
    const QString notes = m_notes->toPlainText();
    // Blank notes are stored as null; any other text goes through Database::memoBytes, and load()
    // reads it back with memoText.
    t.setValue(QStringLiteral("NOTES"),
               notes.isEmpty() ? QVariant() : QVariant(Database::memoBytes(notes)));
    for (int p = 0; p < 3; ++p)
        if (m_priority[p]->isChecked())
            t.setValue(QStringLiteral("TPRIORITY"), p);
}

void TPropTodo::createReminder()
{
    // The reminders list shows every reminder again, the new one among them.
    if (!guarded([&] { m_state.tables().Reminders->setFiltered(false); }))
        return;
    // The draft text is the description and notes as they stand in the dialog, stored or not; the
    // date is the TDATE read by load().
    const Reminders::Due draft = Reminders::fromTodo(m_description->text(), m_notes->toPlainText());
    // reminderStored goes out only when addReminder reports the reminder stored.
    if (TRemForm::addReminder(m_state, this, draft, m_date))
        emit reminderStored();
}

void TPropTodo::accept()
{
    // An empty message means the description passes; otherwise the focus goes to the description
    // before the warning, and the dialog stays open, as it also does when a field check fails.
    const QString message = Todo::descriptionMessage(m_description->text());
    if (!message.isEmpty()) {
        m_description->setFocus();
        Messages::warning(message);
        return;
    }
    if (!RecordFields::checkFields(this))
        return;
    QDialog::accept();
}

TTodoForm* TTodoForm::instance(AppState& state, QWidget* anchor)
{
    return Dialogs::kept<TTodoForm>(anchor, QStringLiteral("TTodoForm"),
                                    [&state](QWidget* root) { return new TTodoForm(state, root); });
}

TTodoForm::TTodoForm(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TTodoForm"));
    setWindowTitle(QStringLiteral("Todo List"));

    // Two columns: the description, and the thePriority column under the heading Type.
    m_model = new DatasetModel(*state.tables().Todo,
                               {{QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
                                {QStringLiteral("thePriority"), QStringLiteral("Type")}},
                               this);
    m_grid = new Grid;
    m_grid->setObjectName(QStringLiteral("todoList"));
    m_grid->setModel(m_model);
    m_model->bindSelection(m_grid->selectionModel());
    // Opening a row in the grid does what Edit does.
    connect(m_grid, &Grid::openRequested, this, &TTodoForm::editItem);
    // The description takes the room the priority leaves.
    m_grid->horizontalHeader()->setStretchLastSection(false);
    m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    m_calendar = new QCalendarWidget;
    m_calendar->setObjectName(QStringLiteral("calendar"));
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Each new day selected rereads the items shown.
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &TTodoForm::showDay);
    auto* dateBox = new QGroupBox(QStringLiteral("Date"));
    auto* dateLayout = new QVBoxLayout(dateBox);
    dateLayout->addWidget(m_calendar);

    // Auto-default is off for every button made here, so Enter presses none of them.
    auto button = [](const QString& text, const char* name) {
        auto* b = new QPushButton(text);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    auto* newButton = button(QStringLiteral("&New..."), "newButton");
    auto* editButton = button(QStringLiteral("&Edit..."), "editButton");
    auto* deleteButton = button(QStringLiteral("&Delete"), "deleteButton");
    auto* closeButton = button(QStringLiteral("&Close"), "closeButton");
    connect(newButton, &QPushButton::clicked, this, &TTodoForm::newItem);
    connect(editButton, &QPushButton::clicked, this, &TTodoForm::editItem);
    connect(deleteButton, &QPushButton::clicked, this, &TTodoForm::deleteItem);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {newButton, editButton, deleteButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(closeButton);

    auto* side = new QVBoxLayout;
    side->addWidget(dateBox);
    side->addStretch();
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid, 1);
    body->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);
    resize(720, 380);
}

void TTodoForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    {
        // One reading of the day's items, below.
        const QSignalBlocker quiet(m_calendar);
        // With signals blocked, the selection change sends no signal, so showDay() below does the
        // one reading; it runs even when the selected date was already today and no signal would
        // come.
        m_calendar->setSelectedDate(Clock::today());
    }
    showDay();
}

void TTodoForm::showDay()
{
    guarded([&] { Todo::showDay(*m_state.tables().Todo, m_calendar->selectedDate()); });
}

void TTodoForm::newItem()
{
    Dataset& t = *m_state.tables().Todo;
    try {
        // One transaction covers the appended row and its dialog.
        Transaction work(m_state.db);
        Todo::append(t, m_calendar->selectedDate());
        TPropTodo dialog(m_state, this);
        // The item is written on OK only, so its transaction holds nothing yet when a reminder
        // is made from it: the reminder is stored for good, whatever becomes of the item.
        connect(&dialog, &TPropTodo::reminderStored, this, [this, &work] {
            work.commit();
            // What was written so far is committed, and a fresh transaction takes its place for
            // the rest of the item's editing.
            work = Transaction(m_state.db);
        });
        dialog.load(t);
        if (Dialogs::exec(&dialog) != QDialog::Accepted) {
            // Cancel drops the appended row and returns without committing.
            t.cancel();
            return;
        }
        dialog.store(t);
        t.post();
        // The row is posted first, then the transaction is committed.
        work.commit();
    } catch (const DbError& e) {
        // A database error cancels a row still being edited and is shown as a message; it does not
        // leave the method.
        if (t.isEditing())
            t.cancel();
        Messages::error(e.message());
    }
}

void TTodoForm::editItem()
{
    Dataset& t = *m_state.tables().Todo;
    // An empty table has no current item to edit.
    if (t.isEmpty())
        return;
    try {
        // Unlike newItem, editing runs without a Transaction of its own.
        t.edit();
        TPropTodo dialog(m_state, this);
        dialog.load(t);
        if (Dialogs::exec(&dialog) != QDialog::Accepted) {
            t.cancel();
            return;
        }
        dialog.store(t);
        t.post();
    } catch (const DbError& e) {
        if (t.isEditing())
            t.cancel();
        Messages::error(e.message());
    }
}

void TTodoForm::deleteItem()
{
    Dataset& t = *m_state.tables().Todo;
    // As in the reminders window: nothing happens on an empty table, and the row is removed only
    // after a Yes.
    if (t.isEmpty())
        return;
    if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the selected record?"),
                            Message::Warning))
        return;
    guarded([&] { t.remove(); });
}
