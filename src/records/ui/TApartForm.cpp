/*
 * Edits one apartment or suite in a three-tab dialog: measures and the tenant on "Info 1", utility
 * and status fields on "Info 2", and one checkbox per feature on "Other Facilities". load fills
 * the widgets from a Dataset and remembers the unit's key; values turns them back into a
 * column-to-value map. The tenant is held only as the key m_tid (-1 for none), changed through the
 * TSelTen picker or "Clear" and shown as read-only names by showTenant. accept checks suite, rent
 * and the field checks before closing.
 */
#include "records/ui/TApartForm.h"
#include "shell/ui/DialogButtons.h"

#include "data/Dataset.h"
#include "records/Units.h"
#include "records/ui/Pickers.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/RecordFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Builds the Status and Category boxes: the listed items are suggestions, and whatever is typed is
// what values() later reads through currentText.
QComboBox* choice(const char* name, const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(QLatin1String(name));
    c->setEditable(true); // other text is accepted too
    // NoInsert keeps typed text out of the item list, so the list stays the fixed choices.
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    // lineEdit exists only after setEditable(true) above, so the 20-character limit has to be set
    // after it.
    c->lineEdit()->setMaxLength(20);
    return c;
}

// Empty text becomes a null string variant, so an empty field is stored as null: "" gives null,
// "3B" gives "3B".
QVariant textValue(const QString& s)
{
    return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

} // namespace

// Each pair is a column name and its checkbox label. The column name is the key of m_features, the
// flag read in load and the map key written in values, so a new feature needs only a new pair
// here; the list order also fixes the grid position.
const QList<QPair<QString, QString>>& TApartForm::features()
{
    static const QList<QPair<QString, QString>> list = {
        {QStringLiteral("DINNING"), QStringLiteral("Dining")},
        {QStringLiteral("FAMILY"), QStringLiteral("Family")},
        {QStringLiteral("DEN"), QStringLiteral("Den")},
        {QStringLiteral("AIRCONDITIONING"), QStringLiteral("Air conditioning")},
        {QStringLiteral("GAS"), QStringLiteral("Gas")},
        {QStringLiteral("BASEMENT"), QStringLiteral("Basement")},
        {QStringLiteral("FURNISHED"), QStringLiteral("Furnished")},
        {QStringLiteral("BALCONY"), QStringLiteral("Balcony")},
        {QStringLiteral("FIREPLACE"), QStringLiteral("Fireplace")},
        {QStringLiteral("NONSMOKING"), QStringLiteral("Non smoking")},
        {QStringLiteral("MICROWAVE"), QStringLiteral("Microwave")},
        {QStringLiteral("WASHER"), QStringLiteral("Washer")},
        {QStringLiteral("DISHWASHER"), QStringLiteral("Dish washer")},
        {QStringLiteral("FRIDGE"), QStringLiteral("Refridgerator")},
    };
    return list;
}

TApartForm::TApartForm(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TApartForm"));
    setWindowTitle(QStringLiteral("Apartments"));

    // Info 1
    m_suite = RecordFields::text("suiteEdit", 20);
    m_rent = RecordFields::amount("rentEdit");
    m_squareFootage = RecordFields::whole("squareFootageEdit", QStringLiteral("Square Footage"),
                                          RecordFields::WholeNumeric);
    m_bedrooms =
        RecordFields::whole("bedroomsEdit", QStringLiteral("# Bedrooms"), RecordFields::SmallCount);
    m_bathrooms = RecordFields::whole("bathroomsEdit", QStringLiteral("# Bathrooms"),
                                      RecordFields::SmallCount);
    m_company = RecordFields::readOnly("companyEdit");
    m_firstName = RecordFields::readOnly("firstNameEdit");
    m_lastName = RecordFields::readOnly("lastNameEdit");
    auto* search = namedButton(QStringLiteral("Search..."), "tenantSearchButton");
    auto* waitList = namedButton(QStringLiteral("&Search from waitlist..."), "waitListButton");
    auto* clear = namedButton(QStringLiteral("C&lear"), "clearTenantButton");
    // Both search buttons go through chooseTenant; the flag alone switches the picker to wait-list
    // mode.
    connect(search, &QPushButton::clicked, this, [this] { chooseTenant(false); });
    connect(waitList, &QPushButton::clicked, this, [this] { chooseTenant(true); });
    connect(clear, &QPushButton::clicked, this, &TApartForm::clearTenant);

    auto* tenant = new QGroupBox(QStringLiteral("Tenant"));
    tenant->setObjectName(QStringLiteral("tenantGroup"));
    auto* tenantForm = new QFormLayout;
    tenantForm->addRow(QStringLiteral("Company"), m_company);
    tenantForm->addRow(QStringLiteral("Firstname"), m_firstName);
    tenantForm->addRow(QStringLiteral("Lastname"), m_lastName);
    auto* tenantButtons = new QHBoxLayout;
    tenantButtons->addWidget(search);
    tenantButtons->addWidget(waitList);
    tenantButtons->addWidget(clear);
    auto* tenantLayout = new QVBoxLayout(tenant);
    tenantLayout->addLayout(tenantForm);
    tenantLayout->addLayout(tenantButtons);

    auto* info1 = new QWidget;
    auto* form1 = new QFormLayout;
    form1->addRow(QStringLiteral("Apt/Suite #"), m_suite);
    form1->addRow(QStringLiteral("Rent"), m_rent);
    form1->addRow(QStringLiteral("Square Footage"), m_squareFootage);
    form1->addRow(QStringLiteral("# Bedrooms"), m_bedrooms);
    form1->addRow(QStringLiteral("# Bathrooms"), m_bathrooms);
    auto* layout1 = new QVBoxLayout(info1);
    layout1->addLayout(form1);
    layout1->addWidget(tenant);
    layout1->addStretch();

    // Info 2
    m_electric = RecordFields::text("electricEdit", 20);
    m_community = RecordFields::text("communityEdit", 20);
    m_heatingType = RecordFields::text("heatingTypeEdit", 30);
    // Below ground counts down.
    m_floor = RecordFields::whole("floorEdit", QStringLiteral("Floor"), RecordFields::SmallInt);
    m_status = choice("statusBox", {QStringLiteral("Damaged"), QStringLiteral("Leasing"),
                                    QStringLiteral("Moved"), QStringLiteral("Normal"),
                                    QStringLiteral("Renovated"), QStringLiteral("Renting"),
                                    QStringLiteral("Repaired"), QStringLiteral("Reserved"),
                                    QStringLiteral("Sub-leasing")});
    m_category = choice("categoryBox", {QStringLiteral("Regular"), QStringLiteral("Temporary"),
                                        QStringLiteral("Show Suite")});
    m_dat1 = RecordFields::text("dat1Edit", 50);
    m_dat2 = RecordFields::text("dat2Edit", 50);
    m_notes = new QPlainTextEdit;
    m_notes->setObjectName(QStringLiteral("notesEdit"));
    m_notes->setTabChangesFocus(true);
    auto* info2 = new QWidget;
    auto* form2 = new QFormLayout(info2);
    form2->addRow(QStringLiteral("Electricity #"), m_electric);
    form2->addRow(QStringLiteral("Community #"), m_community);
    form2->addRow(QStringLiteral("Heating Type"), m_heatingType);
    form2->addRow(QStringLiteral("Floor"), m_floor);
    form2->addRow(QStringLiteral("Status"), m_status);
    form2->addRow(QStringLiteral("Category"), m_category);
    form2->addRow(QStringLiteral("Dat 1"), m_dat1);
    form2->addRow(QStringLiteral("Dat 2"), m_dat2);
    form2->addRow(QStringLiteral("Notes"), m_notes);

    // Other Facilities
    auto* other = new QWidget;
    auto* grid = new QGridLayout(other);
    // i counts the features to place them column by column, seven per column.
    int i = 0;
    for (const auto& f : features()) {
        auto* box = new QCheckBox(f.second);
        box->setObjectName(f.first.toLower() + QStringLiteral("Box"));
        m_features.insert(f.first, box);
        // Row is i % 7 and column i / 7: the 14 features fill two columns of seven, and the tenth
        // (i = 9) lands in row 2, column 1.
        grid->addWidget(box, i % 7, i / 7);
        ++i;
    }
    // The stretch below the seventh row keeps the checkboxes at the top of the tab.
    grid->setRowStretch(7, 1);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("tabs"));
    m_tabs->addTab(info1, QStringLiteral("Info 1"));
    m_tabs->addTab(info2, QStringLiteral("Info 2"));
    m_tabs->addTab(other, QStringLiteral("Other Facilities"));

    auto* buttons = okCancelButtons(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(buttons);
    m_suite->setFocus();
}

void TApartForm::load(const Dataset& u, int apId)
{
    // Kept so chooseTenant can ask whether a chosen tenant lives in a unit other than this one.
    m_apId = apId;
    m_suite->setText(u.asText(QStringLiteral("SUITE")));
    RecordFields::showAmount(m_rent, u.value(QStringLiteral("RENT")));
    RecordFields::showWhole(m_squareFootage, u.value(QStringLiteral("SQUAREFOOTAGE")));
    RecordFields::showWhole(m_bedrooms, u.value(QStringLiteral("BEDROOMS")));
    RecordFields::showWhole(m_bathrooms, u.value(QStringLiteral("BATHROOMS")));
    m_electric->setText(u.asText(QStringLiteral("ELECTRIC")));
    m_community->setText(u.asText(QStringLiteral("COMMUNITY")));
    m_heatingType->setText(u.asText(QStringLiteral("HEATINGTYPE")));
    RecordFields::showWhole(m_floor, u.value(QStringLiteral("FLOOR")));
    m_status->setEditText(u.asText(QStringLiteral("STATUS")));
    m_category->setEditText(u.asText(QStringLiteral("CATEGORY")));
    m_dat1->setText(u.asText(QStringLiteral("DAT1")));
    m_dat2->setText(u.asText(QStringLiteral("DAT2")));
    m_notes->setPlainText(u.asText(QStringLiteral("NOTES")));
    // value() always finds a box, because the constructor inserted one for every feature in the
    // same list.
    for (const auto& f : features())
        m_features.value(f.first)->setChecked(u.asFlag(f.first));
    const QVariant tid = u.value(QStringLiteral("TID"));
    // A null TID means the unit has no tenant and becomes -1, the same mark clearTenant sets.
    m_tid = tid.isNull() ? -1 : tid.toInt();
    showTenant();
}

QVariantMap TApartForm::values() const
{
    QVariantMap v;
    // ok is set by readAmount but not read here; accept is where an unreadable rent is refused.
    bool ok = true;
    v.insert(QStringLiteral("SUITE"), textValue(m_suite->text()));
    v.insert(QStringLiteral("RENT"), RecordFields::readAmount(m_rent, &ok));
    v.insert(QStringLiteral("SQUAREFOOTAGE"), RecordFields::readWhole(m_squareFootage));
    v.insert(QStringLiteral("BEDROOMS"), RecordFields::readWhole(m_bedrooms));
    v.insert(QStringLiteral("BATHROOMS"), RecordFields::readWhole(m_bathrooms));
    // m_tid goes in as it is, so a unit without a tenant is written as -1, not as null.
    v.insert(QStringLiteral("TID"), m_tid);
    v.insert(QStringLiteral("ELECTRIC"), textValue(m_electric->text()));
    v.insert(QStringLiteral("COMMUNITY"), textValue(m_community->text()));
    v.insert(QStringLiteral("HEATINGTYPE"), textValue(m_heatingType->text()));
    v.insert(QStringLiteral("FLOOR"), RecordFields::readWhole(m_floor));
    v.insert(QStringLiteral("STATUS"), textValue(m_status->currentText()));
    v.insert(QStringLiteral("CATEGORY"), textValue(m_category->currentText()));
    v.insert(QStringLiteral("DAT1"), textValue(m_dat1->text()));
    v.insert(QStringLiteral("DAT2"), textValue(m_dat2->text()));
    v.insert(QStringLiteral("NOTES"), textValue(m_notes->toPlainText()));
    for (const auto& f : features())
        v.insert(f.first, m_features.value(f.first)->isChecked() ? 1 : 0);
    return v;
}

void TApartForm::showTenant()
{
    Units::TenantNames names;
    // Looks up the company and names for m_tid; called after load and after each change of the
    // tenant.
    guarded([&] { names = Units::tenantNames(m_state.db, m_tid); });
    m_company->setText(names.company);
    m_firstName->setText(names.firstName);
    m_lastName->setText(names.lastName);
}

void TApartForm::chooseTenant(bool fromWaitList)
{
    try {
        // Checked before the picker opens, so an empty wait list gives a message instead of an
        // empty list.
        if (fromWaitList && Units::waitListEmpty(m_state.db)) {
            Messages::plain(QStringLiteral("There are no tenants on the waitlist!"));
            return;
        }
        TSelTen picker(m_state.db, this);
        if (fromWaitList)
            picker.setWaitListMode(true);
        // selectedId is checked too, so no selection never changes the tenant even on an accepted
        // dialog.
        if (Dialogs::exec(&picker) != QDialog::Accepted || picker.selectedId() < 0)
            return;
        const int tid = picker.selectedId();
        // A tenant assigned elsewhere is only warned about; the assignment still goes ahead.
        if (Units::tenantLivesElsewhere(m_state.db, tid, m_apId))
            Messages::warning(Units::AssignedElsewhere);
        m_tid = tid;
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    // Reached after a chosen tenant or a caught DbError; the early returns leave the shown names
    // as they were. After a DbError m_tid is unchanged when the error came before the assignment.
    showTenant();
}

void TApartForm::clearTenant()
{
    // -1 is the no-tenant mark; showTenant then shows the names for it.
    m_tid = -1;
    showTenant();
}

void TApartForm::accept()
{
    // Units::check returns a refusal text, or an empty one when suite and rent pass.
    const QString refusal = Units::check(m_suite->text(), m_rent->text());
    if (!refusal.isEmpty()) {
        Messages::warning(refusal);
        // Switches to "Info 1", where both suite and rent are, so the focused field is visible.
        m_tabs->setCurrentIndex(0);
        (refusal.startsWith(QLatin1String("Suite")) ? m_suite : m_rent)->setFocus();
        return;
    }
    bool ok = true;
    QString error;
    // Read only for its error text; the value is read again in values().
    RecordFields::readAmount(m_rent, &ok, &error);
    if (!ok) {
        Messages::warning(QStringLiteral("Rent: ") + error);
        m_tabs->setCurrentIndex(0);
        m_rent->setFocus();
        return;
    }
    // The dialog's own field checks run last, after the suite and rent rules.
    if (!RecordFields::checkFields(this))
        return;
    QDialog::accept();
}
