/*
 * Shows the equipment of one selected unit in a grid and lets the user add, edit, delete, print
 * and search it. The form owns an EquipmentTables object built on the application's database and
 * opens it at construction. The grid reads that object's equipment dataset through a DatasetModel.
 * The suite and building fields are refilled whenever the units dataset's current row changes. New
 * and Edit first start a row, through m_tables->append() or e.edit(), and then share runDialog.
 * Each slot catches DbError and shows it as a message instead of passing it on.
 */
#include "records/ui/TEquipForm.h"

#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "records/Equipment.h"
#include "records/ui/Pickers.h"
#include "records/ui/TEForm.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Grid.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/RecordFields.h"
#include "shell/ui/SearchGroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is taken from a plain C string as Latin-1, so callers pass ASCII literals.
QPushButton* button(const QString& text, const char* name)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

TEquipForm::TEquipForm(AppState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_tables(std::make_unique<EquipmentTables>(state.db))
{
    setObjectName(QStringLiteral("TEquipForm"));
    setWindowTitle(QStringLiteral("Equipment Manager"));
    m_tables->open();

    // The selected unit.
    m_suite = RecordFields::readOnly("suiteEdit");
    m_building = RecordFields::readOnly("buildingEdit");
    auto* select = button(QStringLiteral("Select..."), "selectButton");
    connect(select, &QPushButton::clicked, this, &TEquipForm::selectUnit);
    auto* top = new QHBoxLayout;
    auto* suiteLabel = new QLabel(QStringLiteral("Suite #"));
    suiteLabel->setBuddy(m_suite);
    auto* buildingLabel = new QLabel(QStringLiteral("Building"));
    buildingLabel->setBuddy(m_building);
    top->addWidget(suiteLabel);
    top->addWidget(m_suite);
    top->addSpacing(12);
    top->addWidget(buildingLabel);
    top->addWidget(m_building, 1);
    top->addWidget(select);

    // Its equipment.
    m_model =
        new DatasetModel(m_tables->equipment(),
                         {{QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
                          {QStringLiteral("SERIAL"), QStringLiteral("Serial No.")},
                          {QStringLiteral("MODEL"), QStringLiteral("Model")},
                          {QStringLiteral("BRAND"), QStringLiteral("Brand")},
                          {QStringLiteral("PURCHASEDATE"), QStringLiteral("Purchase Date"),
                           DatasetModel::Format::Date},
                          {QStringLiteral("PURCHASEPRICE"), QStringLiteral("Purchase Price"),
                           DatasetModel::Format::Money},
                          {QStringLiteral("PURCHASEDFROM"), QStringLiteral("Purchased From")}},
                         this);
    m_grid = new Grid;
    m_grid->setObjectName(QStringLiteral("equipmentList"));
    m_grid->setModel(m_model);
    // The grid's selection model exists only after setModel, so the binding has to come after it.
    m_model->bindSelection(m_grid->selectionModel());
    // Opening a row in the grid takes the same path as the Edit button.
    connect(m_grid, &Grid::openRequested, this, &TEquipForm::editEquipment);
    auto* listLabel = new QLabel(QStringLiteral("Equipments:"));
    listLabel->setBuddy(m_grid);

    // The bottom panel.
    auto* newButton = button(QStringLiteral("&New..."), "newButton");
    auto* editButton = button(QStringLiteral("&Edit..."), "editButton");
    auto* deleteButton = button(QStringLiteral("&Delete"), "deleteButton");
    auto* printButton = button(QStringLiteral("&Print"), "printButton");
    ListPrint::bind(printButton, this);
    connect(newButton, &QPushButton::clicked, this, &TEquipForm::newEquipment);
    connect(editButton, &QPushButton::clicked, this, &TEquipForm::editEquipment);
    connect(deleteButton, &QPushButton::clicked, this, &TEquipForm::deleteEquipment);

    // The window's own search: Enter searches, Escape clears.
    m_search = new SearchGroup(QStringLiteral("Search"), Equipment::searchFields());
    connect(m_search, &SearchGroup::searchRequested, this, &TEquipForm::search);
    connect(m_search, &SearchGroup::clearRequested, this, &TEquipForm::clearSearch);

    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {newButton, editButton, deleteButton, printButton})
        bottom->addWidget(b);
    bottom->addSpacing(12);
    bottom->addStretch();
    bottom->addWidget(m_search);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(listLabel);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);

    // showUnit is connected to the units dataset and also called once here, so both fields are
    // filled before the units dataset first moves.
    connect(&m_tables->units(), &Dataset::currentChanged, this, &TEquipForm::showUnit);
    showUnit();
    resize(900, 480);
}

// The unique_ptr holding m_tables is released only after this body has run. The explicit deletes
// therefore make the grid and model go first.
TEquipForm::~TEquipForm()
{
    // The grid and its model go before the tables they show.
    delete m_grid;
    delete m_model;
}

void TEquipForm::showUnit()
{
    m_suite->setText(m_tables->suite());
    m_building->setText(m_tables->building());
}

// The dialog step returns false when the user cancels and true after dialog.store has written the
// fields into the equipment row. RowEdit::finish receives the dataset, that step and a step that
// calls m_tables->post().
void TEquipForm::runDialog()
{
    Dataset& e = m_tables->equipment();
    RowEdit::finish(
        e,
        [&] {
            TEForm dialog(this);
            dialog.load(e);
            if (Dialogs::exec(&dialog) != QDialog::Accepted)
                return false;
            dialog.store(e);
            return true;
        },
        [this] { m_tables->post(); });
}

void TEquipForm::newEquipment()
{
    try {
        // A false return means no row was started; the warning is shown and no dialog opens. A
        // DbError from append likewise stops before the dialog.
        if (!m_tables->append()) {
            Messages::warning(Equipment::noUnitsMessage());
            return;
        }
    } catch (const DbError& error) {
        Messages::error(error.message());
        return;
    }
    runDialog();
}

void TEquipForm::editEquipment()
{
    Dataset& e = m_tables->equipment();
    // With no equipment rows there is nothing to edit, and the slot returns without a message.
    if (e.isEmpty())
        return;
    try {
        e.edit();
    } catch (const DbError& error) {
        Messages::error(error.message());
        return;
    }
    runDialog();
}

void TEquipForm::deleteEquipment()
{
    Dataset& e = m_tables->equipment();
    if (e.isEmpty())
        return;
    // Answering no leaves the dataset untouched.
    if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the selected record?"),
                            Message::Warning))
        return;
    try {
        // A failed removal is reported; nothing else follows it.
        e.remove();
    } catch (const DbError& error) {
        Messages::error(error.message());
    }
}

void TEquipForm::selectUnit()
{
    // The picker is built on the same database. Cancelling it leaves the current unit as it was.
    TFSelApart picker(m_state.db, this);
    if (Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    try {
        // The suite and building fields are not set here. They change only through the
        // currentChanged connection made in the constructor.
        m_tables->selectUnit(picker.selectedId());
    } catch (const DbError& error) {
        Messages::error(error.message());
    }
}

void TEquipForm::search()
{
    try {
        // The criteria text is passed as typed, together with the field chosen in the search
        // group.
        m_tables->search(m_search->field(), m_search->criteriaEdit()->text());
    } catch (const DbError& error) {
        Messages::error(error.message());
    }
}

void TEquipForm::clearSearch()
{
    try {
        m_tables->clearSearch();
    } catch (const DbError& error) {
        Messages::error(error.message());
    }
    // The criteria box is cleared even when clearSearch threw.
    m_search->criteriaEdit()->clear();
}
