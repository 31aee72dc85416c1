/*
 * Shows a tree of owners and their buildings, the units of the chosen building, and a panel with
 * the current unit's recurring charges. The unit list is filled from a SQL query run on m_state.db
 * into UnitListModel, not from a shared dataset. Picking a row moves the shared Owners, Buildings
 * and Apartments datasets onto that unit, so the shared Recurs dataset, linked to Apartments,
 * holds its charges. m_oid and m_buildId remember the chosen owner and building and are put back
 * on the shared tables before this window acts, because other screens may move or unlink them.
 * Actions on a unit call syncUnit first, and charge and agreement work goes through RecordHooks or
 * g_agreementPrinter, which may be unset.
 */
#include "records/ui/TFApart.h"

#include "data/Clock.h"
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "records/Agreements.h"
#include "records/Buildings.h"
#include "records/Units.h"
#include "records/ui/RecordHooks.h"
#include "records/ui/TApartForm.h"
#include "records/ui/TFLogForm.h"
#include "records/ui/TRentAgree.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/ChildActivation.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/Grid.h"
#include "shell/ui/ListPrint.h"
#include "shell/ui/SearchGroup.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMultiHash>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <iterator>

// The rows of the unit list query.
class UnitListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // field is the query column name, title is the header text, format is passed to
    // DatasetModel::formatValue, and number right-aligns the column.
    struct Column
    {
        const char* field;
        const char* title;
        DatasetModel::Format format;
        bool number;
    };
    static constexpr Column Columns[] = {
        {"SUITE", "Suite", DatasetModel::Format::Plain, false},
        {"TENANT", "Tenant", DatasetModel::Format::Plain, false},
        {"COMPANY", "Company", DatasetModel::Format::Plain, false},
        {"SQUAREFOOTAGE", "Square Footage", DatasetModel::Format::Whole, true},
        {"BEDROOMS", "Bedrooms", DatasetModel::Format::Plain, true},
        {"BATHROOMS", "Bathrooms", DatasetModel::Format::Plain, true},
        {"FLOOR", "Floor", DatasetModel::Format::Plain, true},
        {"STATUS", "Status", DatasetModel::Format::Plain, false},
        {"RENT", "Rent", DatasetModel::Format::Money, true},
    };
    // ColumnCount is derived from the table, giving 9 columns.
    static constexpr int ColumnCount = int(std::size(Columns));

    // Each column's position in the query is looked up once by name. A column the query lacks gets
    // -1 and shows as empty. Rows are built into locals and swapped in between beginResetModel and
    // endResetModel, so attached views never see a half-filled model.
    void load(QSqlQuery& q)
    {
        QVector<QVector<QVariant>> rows;
        QVector<int> ids;
        const QSqlRecord rec = q.record();
        int fields[ColumnCount];
        for (int c = 0; c < ColumnCount; ++c)
            fields[c] = rec.indexOf(QLatin1String(Columns[c].field));
        const int apid = rec.indexOf(QStringLiteral("APID"));
        while (nextRow(q)) {
            QVector<QVariant> row(ColumnCount);
            for (int c = 0; c < ColumnCount; ++c)
                row[c] = fields[c] < 0 ? QVariant() : q.value(fields[c]);
            rows.append(std::move(row));
            // m_ids runs parallel to m_rows, so the APID of display row i is m_ids[i].
            ids.append(q.value(apid).toInt());
        }
        beginResetModel();
        m_rows = std::move(rows);
        m_ids = std::move(ids);
        endResetModel();
    }
    void clear()
    {
        beginResetModel();
        m_rows.clear();
        m_ids.clear();
        endResetModel();
    }
    // An out-of-range row yields 0, which callers such as syncUnit treat as "no unit selected".
    int apIdAt(int row) const { return row >= 0 && row < m_ids.size() ? m_ids.at(row) : 0; }
    // Returns -1 when the unit is not in the current list.
    int rowOf(int apId) const { return int(m_ids.indexOf(apId)); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : ColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return QVariant();
        const Column& c = Columns[index.column()];
        // Numeric columns are right-aligned even when the cell is empty.
        if (role == Qt::TextAlignmentRole)
            return c.number ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        // Only the display and tooltip roles get text, so a tooltip repeats the cell.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return QVariant();
        const QVariant& v = m_rows.at(index.row()).at(index.column());
        if (v.isNull())
            return QVariant();
        if (c.format != DatasetModel::Format::Plain)
            return DatasetModel::formatValue(v, c.format);
        // Plain text is trimmed; for example, a stored value " 101 " displays as "101".
        return v.toString().trimmed();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // Only horizontal display headers come from Columns; everything else falls back to the
        // base class.
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < ColumnCount)
            return QLatin1String(Columns[section].title);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    QVector<QVector<QVariant>> m_rows;
    QVector<int> m_ids;
};

namespace {

// Owner nodes and building nodes carry OwnerRole, but only building nodes carry BuildingRole.
// onTreeSelection uses that difference to ignore the root and owner nodes.
enum TreeRole
{
    OwnerRole = Qt::UserRole + 1,
    BuildingRole
};

// Sorted the way people read names: letter case does not separate "acme" from "Acme".
class TreeItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Names are compared ignoring case first, and ties are broken case-sensitively so the order
    // stays total. For example, "acme" and "Acme" tie ignoring case, and then "Acme" sorts first
    // because 'A' (65) is below 'a' (97).
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int c = text(0).compare(other.text(0), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : text(0) < other.text(0);
    }
};

// There is one printer for the whole file, empty by default. Its bool value decides whether a
// window's print-agreement button is enabled at construction.
TFApart::AgreementPrinter g_agreementPrinter;

QPushButton* button(const QString& text, const char* name, bool enabled = true)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setEnabled(enabled);
    return b;
}

// A dataset that a screen left searching would hide the row being looked for.
bool locateShown(Dataset& d, const QString& field, int value)
{
    // The filter is lifted only when a plain locate fails on a filtered dataset. It stays off
    // afterwards, and the locate is tried again.
    if (d.locate(field, value))
        return true;
    if (!d.isFiltered())
        return false;
    d.setFiltered(false);
    return d.locate(field, value);
}

} // namespace

TFApart::TFApart(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFApart"));
    setWindowTitle(QStringLiteral("Apartments"));

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("buildingTree"));
    m_tree->setHeaderLabel(QStringLiteral("Buildings"));
    m_tree->setColumnCount(1);
    // Every change of the tree's current item goes to onTreeSelection, except while buildTree
    // blocks the tree's signals.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &TFApart::onTreeSelection);

    m_unitModel = new UnitListModel(this);
    m_units = new Grid;
    m_units->setObjectName(QStringLiteral("unitList"));
    m_units->setModel(m_unitModel);
    // Moving through the list moves the shared tables, in onUnitRowChanged.
    connect(m_units->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFApart::onUnitRowChanged);
    connect(m_units, &Grid::openRequested, this, &TFApart::editUnit);
    auto* unitsBox = new QWidget;
    auto* unitsLayout = new QVBoxLayout(unitsBox);
    unitsLayout->setContentsMargins(0, 0, 0, 0);
    auto* unitsTitle = new QLabel(QStringLiteral("Apartments"));
    unitsTitle->setBuddy(m_units);
    unitsLayout->addWidget(unitsTitle);
    unitsLayout->addWidget(m_units, 1);

    auto* top = new QSplitter(Qt::Horizontal);
    top->addWidget(m_tree);
    top->addWidget(unitsBox);
    top->setStretchFactor(0, 0);
    top->setStretchFactor(1, 1);
    top->setSizes({220, 780});

    // The button panel.
    auto* newButton = button(QStringLiteral("&New..."), "newButton");
    auto* editButton = button(QStringLiteral("&Edit..."), "editButton");
    auto* deleteButton = button(QStringLiteral("&Delete"), "deleteButton");
    auto* printButton = button(QStringLiteral("&Print"), "printButton");
    ListPrint::bind(printButton, this);
    auto* agreement = button(QStringLiteral("New &Rental Agreement..."), "newAgreementButton");
    // Access keys of their own in this window: A is the recurring charges' "&Add...".
    auto* dropAgreement =
        button(QStringLiteral("Delete Rental A&greement"), "deleteAgreementButton");
    auto* maintenance = button(QStringLiteral("&Maintenance..."), "maintenanceButton");
    // N is "&New...".
    auto* printAgreement = button(QStringLiteral("Pr&int Rental Agreement..."),
                                  "printAgreementButton", bool(g_agreementPrinter));
    connect(newButton, &QPushButton::clicked, this, &TFApart::newUnit);
    connect(editButton, &QPushButton::clicked, this, &TFApart::editUnit);
    connect(deleteButton, &QPushButton::clicked, this, &TFApart::deleteUnit);
    connect(agreement, &QPushButton::clicked, this, &TFApart::newAgreement);
    connect(dropAgreement, &QPushButton::clicked, this, &TFApart::deleteAgreement);
    connect(maintenance, &QPushButton::clicked, this, &TFApart::openMaintenance);
    connect(printAgreement, &QPushButton::clicked, this, &TFApart::printAgreement);

    m_search = new SearchGroup(QStringLiteral("Search Apartments"), Units::searchFields());
    connect(m_search, &SearchGroup::searchRequested, this, &TFApart::search);
    connect(m_search, &SearchGroup::clearRequested, this, &TFApart::clearSearch);

    auto* unitButtons = new QVBoxLayout;
    for (QPushButton* b : {newButton, editButton, deleteButton, printButton})
        unitButtons->addWidget(b);
    unitButtons->addStretch();
    auto* agreementButtons = new QVBoxLayout;
    for (QPushButton* b : {agreement, dropAgreement, maintenance, printAgreement})
        agreementButtons->addWidget(b);
    agreementButtons->addStretch();
    auto* panel = new QHBoxLayout;
    panel->addLayout(unitButtons);
    panel->addWidget(m_search);
    panel->addLayout(agreementButtons);

    // The recurring charges of the current unit: the shared table follows the units table.
    SharedTables& t = state.tables();
    // The model shows the shared Recurs dataset, whose rows follow the shared units table through
    // its master link.
    m_recurModel = new DatasetModel(
        *t.Recurs,
        {{QStringLiteral("TYPE"), QStringLiteral("Type")},
         {QStringLiteral("AMOUNT"), QStringLiteral("Amount"), DatasetModel::Format::Money},
         {QStringLiteral("FreqString"), QStringLiteral("Frequency")},
         {QStringLiteral("STARTDATE"), QStringLiteral("Start Date"), DatasetModel::Format::Date},
         {QStringLiteral("ENDDATE"), QStringLiteral("End Date"), DatasetModel::Format::Date},
         {QStringLiteral("NEXTDATE"), QStringLiteral("Next Date"), DatasetModel::Format::Date},
         {QStringLiteral("thecompleted"), QStringLiteral("Completed")}},
        this);
    m_recurs = new Grid;
    m_recurs->setObjectName(QStringLiteral("recurList"));
    m_recurs->setModel(m_recurModel);
    m_recurModel->bindSelection(m_recurs->selectionModel());
    connect(m_recurs, &Grid::openRequested, this, &TFApart::editRecurringCharge);
    m_addRecur = button(QStringLiteral("&Add..."), "addRecurButton");
    m_editRecur = button(QStringLiteral("Edi&t..."), "editRecurButton");
    m_deleteRecur = button(QStringLiteral("De&lete..."), "deleteRecurButton");
    connect(m_addRecur, &QPushButton::clicked, this, &TFApart::addRecurringCharge);
    connect(m_editRecur, &QPushButton::clicked, this, &TFApart::editRecurringCharge);
    connect(m_deleteRecur, &QPushButton::clicked, this, &TFApart::deleteRecurringCharge);
    auto* recurButtons = new QVBoxLayout;
    for (QPushButton* b : {m_addRecur, m_editRecur, m_deleteRecur})
        recurButtons->addWidget(b);
    recurButtons->addStretch();
    auto* recurBox = new QGroupBox(QStringLiteral("Recurring Charges"));
    recurBox->setObjectName(QStringLiteral("recurBox"));
    auto* recurLayout = new QHBoxLayout(recurBox);
    recurLayout->addWidget(m_recurs, 1);
    recurLayout->addLayout(recurButtons);

    auto* bottom = new QWidget;
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addLayout(panel);
    bottomLayout->addWidget(recurBox, 1);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(top);
    split->addWidget(bottom);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);
    resize(1000, 680);

    // The callback acts only when the window becomes active; losing activation does nothing.
    new ChildActivation(this, [this](bool active) {
        if (active)
            becameActive();
    });
    // An owner stored or deleted in another window is an owner node here.
    for (auto signal : {&Dataset::afterPost, &Dataset::afterDelete})
        connect(t.Owners, signal, this, [this] { m_ownersChanged = true; });
    // Another screen (the payment screen over this window, say) may move the shared units
    // table: the recurring charges then are another unit's, and the panel shows nothing.
    connect(t.Apartments, &Dataset::currentChanged, this, &TFApart::followUnit);
    // A reset of the units table also re-checks whether the charges panel still belongs to the
    // selected unit.
    connect(t.Apartments, &Dataset::rowsReset, this, &TFApart::followUnit);

    // First showing: the buildings follow the owners, the tree is built and the first
    // owner's first building is listed.
    guarded([&] {
        linkTables();
        buildTree();
        m_state.BuildingsChanged = false;
    });
}

TFApart::~TFApart() = default;

QTableView* TFApart::unitList() const
{
    return m_units;
}

QTableView* TFApart::recurList() const
{
    return m_recurs;
}

// Activation runs one of three cases. If BuildingsChanged is set, the tree is rebuilt from scratch
// on the first building. If owners changed, the tree is rebuilt keeping m_buildId. Otherwise the
// shared tables are put back on the chosen building and the unit list is requeried.
void TFApart::becameActive()
{
    SharedTables& t = m_state.tables();
    // A unit being edited in a dialog of this window is not to be posted by moving.
    if (t.Apartments->isEditing())
        return;
    guarded([&] {
        linkTables();
        if (m_state.BuildingsChanged) {
            m_state.BuildingsChanged = false;
            m_ownersChanged = false;
            buildTree();
            return;
        }
        if (m_ownersChanged) {
            m_ownersChanged = false;
            // The same building stays chosen when it is still there.
            buildTree(m_buildId);
            return;
        }
        // Another screen may have moved the shared tables or changed units and tenants.
        if (m_buildId > 0)
            makeBuildingCurrent(m_oid, m_buildId);
        // Requerying makes unit and tenant changes made elsewhere appear in the list.
        relist();
    });
}

// When Buildings has any other master, the owner link is set up from scratch on OID. Otherwise,
// like Apartments and Recurs, Buildings only has its existing link restored.
void TFApart::linkTables()
{
    // The links this window reads through: owners to buildings to units to their recurring
    // charges. Other screens let them go while they are active, and give them back.
    SharedTables& t = m_state.tables();
    Dataset& buildings = *t.Buildings;
    if (buildings.master() != t.Owners)
        buildings.setMasterLink(t.Owners, QStringLiteral("OID"), QStringLiteral("OID"));
    else
        buildings.restoreLink();
    t.Apartments->restoreLink();
    t.Recurs->restoreLink();
}

void TFApart::buildTree(int keepBuilding)
{
    SharedTables& t = m_state.tables();
    Dataset& owners = *t.Owners;
    Dataset& buildings = *t.Buildings;

    // The blocker lasts until the function returns. Clearing, filling and setCurrentItem therefore
    // never reach onTreeSelection, and the shared tables are moved only by the explicit steps
    // below.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    auto* root = new TreeItem(m_tree, {QStringLiteral("Owners")});
    // The tree comes from Buildings::tree on the database, not from the shared datasets.
    for (const Buildings::OwnerBuildings& o : Buildings::tree(m_state.db)) {
        auto* owner = new TreeItem(root, {o.code});
        owner->setData(0, OwnerRole, o.oid);
        for (const auto& [buildId, description] : o.buildings) {
            auto* item = new TreeItem(owner, {description});
            item->setData(0, OwnerRole, o.oid);
            item->setData(0, BuildingRole, buildId);
        }
    }
    m_tree->sortItems(0, Qt::AscendingOrder);
    m_tree->expandAll();

    // The first owner and its first building are current.
    m_oid = 0;
    m_buildId = 0;
    // The kept building is used only when it is found in the new tree and the shared tables can
    // also be placed on it.
    if (keepBuilding > 0) {
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
            if ((*it)->data(0, BuildingRole).toInt() == keepBuilding &&
                makeBuildingCurrent((*it)->data(0, OwnerRole).toInt(), keepBuilding)) {
                m_oid = (*it)->data(0, OwnerRole).toInt();
                m_buildId = keepBuilding;
                break;
            }
        }
    }
    // This is the fallback to the first owner and the first building of the owner-linked Buildings
    // dataset. With no owners both ids stay 0, and relist then empties the unit list.
    if (m_buildId == 0 && owners.first()) {
        m_oid = owners.asInt(QStringLiteral("OID"));
        if (buildings.first())
            m_buildId = buildings.asInt(QStringLiteral("BUILDID"));
    }
    // When m_buildId stays 0, no tree item is made current.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if (m_buildId > 0 && (*it)->data(0, BuildingRole).toInt() == m_buildId) {
            m_tree->setCurrentItem(*it);
            break;
        }
    }
    // The criteria box is cleared because relist lists the whole building, not the search result.
    m_search->criteriaEdit()->clear();
    relist();
}

bool TFApart::selectBuilding(int buildId)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        if ((*it)->data(0, BuildingRole).toInt() == buildId) {
            // This setCurrentItem is not blocked, so onTreeSelection sets m_buildId only if the
            // shared tables could be moved. The return value reports whether that happened.
            m_tree->setCurrentItem(*it);
            return m_buildId == buildId;
        }
    }
    return false;
}

void TFApart::onTreeSelection()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    // Selecting the root or an owner node changes nothing.
    if (!item || !item->data(0, BuildingRole).isValid())
        return;
    const int oid = item->data(0, OwnerRole).toInt();
    const int buildId = item->data(0, BuildingRole).toInt();
    guarded([&] {
        // If the shared tables cannot be placed on the building, m_oid, m_buildId and the list
        // stay as they were.
        if (!makeBuildingCurrent(oid, buildId))
            return;
        m_oid = oid;
        m_buildId = buildId;
        m_search->criteriaEdit()->clear();
        relist();
    });
}

bool TFApart::makeBuildingCurrent(int oid, int buildId)
{
    SharedTables& t = m_state.tables();
    // linkTables links Buildings to Owners by OID, so the owner must be current before its
    // building can be found.
    if (!locateShown(*t.Owners, QStringLiteral("OID"), oid))
        return false;
    return locateShown(*t.Buildings, QStringLiteral("BUILDID"), buildId);
}

void TFApart::relist()
{
    // An empty query, used when no building is chosen, makes listUnits clear the list.
    listUnits(m_buildId > 0 ? Units::listQuery(m_buildId) : QString());
}

void TFApart::listUnits(const QString& sql)
{
    Dataset& units = *m_state.tables().Apartments;
    // The shared table's current unit is remembered and reselected after the reload. If it is
    // gone, the first row is selected; if the list is empty, none is.
    const int keep = units.isEmpty() ? 0 : units.asInt(QStringLiteral("APID"));
    m_query = sql;
    if (sql.isEmpty()) {
        m_unitModel->clear();
    } else {
        QSqlQuery q = m_state.db.select(sql);
        m_unitModel->load(q);
    }
    int row = m_unitModel->rowOf(keep);
    if (row < 0 && m_unitModel->rowCount() > 0)
        row = 0;
    if (row >= 0)
        m_units->selectRow(row);
    // This is called explicitly so the shared tables and the charges panel follow the list even
    // when the selection model reports no change.
    onUnitRowChanged();
}

int TFApart::unitCount() const
{
    return m_unitModel->rowCount();
}

int TFApart::selectedApId() const
{
    const QModelIndex current = m_units->selectionModel()->currentIndex();
    return current.isValid() ? m_unitModel->apIdAt(current.row()) : 0;
}

bool TFApart::selectUnit(int apId)
{
    const int row = m_unitModel->rowOf(apId);
    if (row < 0)
        return false;
    m_units->selectRow(row);
    onUnitRowChanged();
    return true;
}

void TFApart::onUnitRowChanged()
{
    const int apId = selectedApId();
    Dataset& units = *m_state.tables().Apartments;
    // The shared units table is not moved while one of its rows is being edited, because moving
    // could post that edit.
    if (apId > 0 && !units.isEditing()) {
        try {
            // Another screen may have left the shared tables on another building.
            Dataset& buildings = *m_state.tables().Buildings;
            if (m_buildId > 0 &&
                (buildings.isEmpty() || buildings.asInt(QStringLiteral("BUILDID")) != m_buildId))
                makeBuildingCurrent(m_oid, m_buildId);
            // The locate result is not checked here; followUnit decides from where the table
            // actually stands.
            units.locate(QStringLiteral("APID"), apId);
        } catch (const DbError&) {
            // A pending edit could not be posted; the operation that started it reports that.
        }
    }
    followUnit();
}

void TFApart::followUnit()
{
    // The shared recurring charges follow the shared units table; they are this unit's only
    // while that table stands on the unit selected here and the link holds.
    const int apId = selectedApId();
    const SharedTables& t = m_state.tables();
    // The panel shows charges only if the link is active, its master is Apartments, and that
    // table's current APID equals the selected one. For example, with 12 selected and another
    // screen leaving Apartments on 15, the panel is blank.
    bool shown = apId > 0 && t.Recurs->linkActive() && t.Recurs->master() == t.Apartments;
    if (shown) {
        try {
            const Dataset& units = *t.Apartments;
            shown = !units.isEmpty() && units.asInt(QStringLiteral("APID")) == apId;
        } catch (const DbError&) {
            shown = false;
        }
    }
    m_recurModel->setBlank(!shown);
    // The ledger keeps the recurring charges; without it the buttons stay disabled.
    for (QPushButton* b : {m_addRecur, m_editRecur, m_deleteRecur})
        b->setEnabled(shown && RecordHooks::unitCharges().complete());
}

// Returns true only when the shared units table stands on the selected unit. With nothing selected
// it returns false silently; a failed locate shows a plain message first.
bool TFApart::syncUnit()
{
    const int apId = selectedApId();
    if (apId <= 0)
        return false;
    Dataset& units = *m_state.tables().Apartments;
    Dataset& buildings = *m_state.tables().Buildings;
    if (m_buildId > 0 &&
        (buildings.isEmpty() || buildings.asInt(QStringLiteral("BUILDID")) != m_buildId))
        makeBuildingCurrent(m_oid, m_buildId);
    if (units.locate(QStringLiteral("APID"), apId))
        return true;
    Messages::plain(QStringLiteral("error"));
    return false;
}

void TFApart::openMaintenance()
{
    if (unitCount() == 0 || selectedApId() <= 0) {
        Messages::plain(QStringLiteral("No apartment has been selected!"));
        return;
    }
    if (!syncUnit())
        return;
    // The maintenance form gets the application state, with the shared units table already on the
    // selected unit.
    TFLogForm log(m_state, this);
    Dialogs::exec(&log);
}

void TFApart::search()
{
    const QString criteria = m_search->criteriaEdit()->text().trimmed();
    // Empty criteria or no chosen building leave the list as it is.
    if (criteria.isEmpty() || m_buildId <= 0)
        return;
    // The search result replaces the list, and listUnits keeps the same unit selected when it is
    // among the results.
    guarded([&] { listUnits(Units::searchQuery(m_buildId, m_search->field(), criteria)); });
}

void TFApart::clearSearch()
{
    m_search->criteriaEdit()->clear();
    guarded([&] { relist(); });
}

// ---- units -----------------------------------------------------------------------------

void TFApart::newUnit()
{
    SharedTables& t = m_state.tables();
    guarded([&] {
        // The shared tables are put back on the chosen building so the new unit goes there. If
        // that fails, the building is whichever one the shared table is on.
        if (m_buildId > 0)
            makeBuildingCurrent(m_oid, m_buildId);
        if (t.Buildings->isEmpty()) {
            Messages::warning(QStringLiteral(
                "There are no buildings. Create buildings before adding apartments"));
            return;
        }
        // This id can differ from m_buildId when the move failed. After storing, the tree is then
        // switched to the building the unit was really added to.
        const int buildId = t.Buildings->asInt(QStringLiteral("BUILDID"));
        // The edit is started before the dialog opens and is cancelled if the dialog is rejected.
        UnitEdit edit = UnitEdit::newUnit(t, buildId);
        TApartForm dialog(m_state, this);
        dialog.load(*t.Apartments, 0);
        if (Dialogs::exec(&dialog) != QDialog::Accepted) {
            edit.cancel();
            return;
        }
        // store returns the new unit's APID, which is selected again after the requery.
        const int apId = edit.store(m_state, dialog.values());
        if (buildId != m_buildId)
            selectBuilding(buildId);
        relist();
        selectUnit(apId);
    });
}

void TFApart::editUnit()
{
    if (unitCount() == 0)
        return;
    SharedTables& t = m_state.tables();
    guarded([&] {
        if (!syncUnit())
            return;
        // The id is read after syncUnit, so it is the selected unit's.
        const int apId = t.Apartments->asInt(QStringLiteral("APID"));
        UnitEdit edit = UnitEdit::current(t);
        TApartForm dialog(m_state, this);
        dialog.load(*t.Apartments, apId);
        if (Dialogs::exec(&dialog) != QDialog::Accepted) {
            edit.cancel();
            return;
        }
        edit.store(m_state, dialog.values());
        relist();
        selectUnit(apId);
    });
}

void TFApart::deleteUnit()
{
    if (unitCount() == 0)
        return;
    guarded([&] {
        if (!syncUnit())
            return;
        if (!Messages::askYesNo(
                QStringLiteral("Are you sure you want to delete the selected record?"),
                Message::Warning))
            return;
        // syncUnit placed the shared table on the selected unit, so that is the row removed.
        m_state.tables().Apartments->remove();
        relist();
    });
}

// ---- rental agreements -----------------------------------------------------------------

void TFApart::setAgreementPrinter(AgreementPrinter printer)
{
    // The printer is replaced for every window. Print buttons of windows already built keep their
    // enabled state.
    g_agreementPrinter = std::move(printer);
}

void TFApart::printAgreement()
{
    if (unitCount() == 0 || !g_agreementPrinter)
        return;
    int apId = 0;
    int tId = -1;
    try {
        if (!syncUnit())
            return;
        Dataset& unit = *m_state.tables().Apartments;
        apId = unit.asInt(QStringLiteral("APID"));
        const QVariant tidValue = unit.value(QStringLiteral("TID"));
        // A null TID is passed to the printer as -1.
        tId = tidValue.isNull() ? -1 : tidValue.toInt();
    } catch (const DbError& e) {
        Messages::error(e.message());
        return;
    }
    // The printer runs outside the try block, so its own exceptions are not caught here.
    g_agreementPrinter(m_state, this, apId, tId);
}

void TFApart::newAgreement()
{
    if (unitCount() == 0)
        return;
    SharedTables& t = m_state.tables();
    guarded([&] {
        if (!syncUnit())
            return;
        Dataset& unit = *t.Apartments;
        const int apId = unit.asInt(QStringLiteral("APID"));
        const QVariant tidValue = unit.value(QStringLiteral("TID"));
        const int tId = tidValue.isNull() ? -1 : tidValue.toInt();
        // A null TID (-1) and a TID of 0 are both treated as no tenant.
        if (tId <= 0) {
            Messages::warning(QStringLiteral("No tenant has been assigned to this apartment!"));
            return;
        }
        const QVariant agreeValue = unit.value(QStringLiteral("AGREEID"));
        // A null AGREEID becomes -1; any other value counts as an existing agreement.
        const int agreeId = agreeValue.isNull() ? -1 : agreeValue.toInt();

        TRentAgree dialog(m_state.db, this);
        dialog.setHeader(unit.asText(QStringLiteral("SUITE")), Units::tenantNames(m_state.db, tId));
        if (agreeId != -1) {
            Messages::warning(QStringLiteral(
                "There is an existing rental agreement! You can't modify it. You can only view "
                "it. However, you can delete it and replace it with a new one."));
            Dataset& agreements = *t.Agreements;
            // If the agreement row is not found, the dialog is filled from the unit's rent but is
            // still view-only.
            if (agreements.locate(QStringLiteral("RID"), agreeId))
                dialog.showExisting(agreements);
            else
                dialog.startNew(unit.asMoney(QStringLiteral("RENT")));
            dialog.setViewOnly();
            Dialogs::exec(&dialog);
            return;
        }
        // Writing one posts its rent: the ledger's.
        if (!RecordHooks::unitCharges().createAgreement)
            return;
        dialog.startNew(unit.asMoney(QStringLiteral("RENT")));
        if (Dialogs::exec(&dialog) != QDialog::Accepted)
            return; // nothing has been written
        try {
            // A refusal is a warning and a database failure is an error. Either way, the refresh
            // and requery below still run.
            RecordHooks::unitCharges().createAgreement(m_state, dialog.agreement(apId));
        } catch (const AgreementRefused& e) {
            Messages::warning(e.message());
        } catch (const DbError& e) {
            Messages::error(e.message());
        }
        // These shared datasets are refreshed because the hook may have written to them, and then
        // the unit list is requeried.
        for (Dataset* d : {t.Apartments, t.Recurs, t.Charges, t.Agreements})
            d->refresh();
        relist();
    });
}

void TFApart::deleteAgreement()
{
    if (unitCount() == 0)
        return;
    SharedTables& t = m_state.tables();
    guarded([&] {
        if (!syncUnit())
            return;
        const int apId = t.Apartments->asInt(QStringLiteral("APID"));
        if (!Agreements::ofUnit(m_state.db, apId)) {
            Messages::plain(QStringLiteral("No rental agreement exists for this apartment"));
            return;
        }
        if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the current "
                                               "rental agreement and all recurring charges!"),
                                Message::Warning))
            return;
        // The agreement is removed by unit through the database, and the shared tables holding its
        // rows are refreshed afterwards.
        Agreements::remove(m_state.db, apId);
        for (Dataset* d : {t.Apartments, t.Recurs, t.Agreements})
            d->refresh();
    });
}

// ---- recurring charges -----------------------------------------------------------------

void TFApart::addRecurringCharge()
{
    SharedTables& t = m_state.tables();
    // Without an add hook the slot does nothing and shows no message.
    if (!RecordHooks::unitCharges().add)
        return;
    if (unitCount() == 0) {
        Messages::warning(QStringLiteral("There are no apartments."));
        return;
    }
    guarded([&] {
        if (!syncUnit())
            return;
        Dataset& unit = *t.Apartments;
        const QVariant agreeId = unit.value(QStringLiteral("AGREEID"));
        // Both a null AGREEID and -1 count as no agreement.
        if (agreeId.isNull() || agreeId.toInt() == -1) {
            Messages::plain(QStringLiteral("No rental agreement exists for this apartment"));
            return;
        }
        // A unit whose tenant was cleared keeps its agreement, but there is nobody to bill.
        const int tId = unit.asInt(QStringLiteral("TID"));
        if (tId <= 0) {
            Messages::warning(QStringLiteral("No tenant has been assigned to this apartment!"));
            return;
        }
        RecordHooks::unitCharges().add(m_state, this, unit.asInt(QStringLiteral("APID")), tId);
    });
}

void TFApart::editRecurringCharge()
{
    const Dataset& recurs = *m_state.tables().Recurs;
    // The hook gets no charge id. The checks make sure the panel shows the selected unit's charges
    // and at least one exists before it runs.
    if (m_recurModel->isBlank() || recurs.isEmpty() || !RecordHooks::unitCharges().edit)
        return;
    RecordHooks::unitCharges().edit(m_state, this);
}

void TFApart::deleteRecurringCharge()
{
    const Dataset& recurs = *m_state.tables().Recurs;
    // The same checks as for editing apply before the remove hook runs.
    if (m_recurModel->isBlank() || recurs.isEmpty() || !RecordHooks::unitCharges().remove)
        return;
    RecordHooks::unitCharges().remove(m_state, this);
}
