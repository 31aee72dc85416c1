/*
 * Collects a rent adjustment: which units (all, a tenant's, a building's or one apartment), by
 * percentage or by amount, and whether it applies to future rates, current agreements or both.
 * Choosing a narrower scope enables Search, whose picker sets m_id and the shown text. accept()
 * validates, builds a RentAdjustment and asks with the count of what will change. It then applies
 * the change through RentAdjust and rereads the shared units and agreements tables. The dialog
 * closes only after the adjustment is stored.
 */
#include "ledger/ui/TAdjustRent.h"

#include "data/Dataset.h"
#include "records/ui/Pickers.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/SharedTables.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/RecordFields.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// One choice within its group.
QRadioButton* radio(const QString& text, const char* name, QButtonGroup* group)
{
    // Each group is a QButtonGroup, which is exclusive by default, so each set of choices keeps
    // one button checked.
    auto* b = new QRadioButton(text);
    b->setObjectName(QLatin1String(name));
    group->addButton(b);
    return b;
}

} // namespace

TAdjustRent::TAdjustRent(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TAdjustRent"));
    setWindowTitle(QStringLiteral("Adjust Rental Rate"));

    auto* scopes = new QButtonGroup(this);
    m_all = radio(QStringLiteral("All Apartments"), "allButton", scopes);
    m_tenant = radio(QStringLiteral("Selected Tenant"), "tenantButton", scopes);
    m_building = radio(QStringLiteral("All Apartments in Building"), "buildingButton", scopes);
    m_unit = radio(QStringLiteral("Selected Apartment"), "unitButton", scopes);
    // This is checked before the toggled connections below are made, so scopeChosen does not run
    // during construction and Search starts disabled.
    m_all->setChecked(true);
    auto* scopeBox = new QGroupBox(QStringLiteral("Adjust Rates For "));
    auto* scopeLayout = new QVBoxLayout(scopeBox);
    for (QRadioButton* b : {m_all, m_tenant, m_building, m_unit}) {
        scopeLayout->addWidget(b);
        // toggled also fires for the button turned off; only the one turned on calls scopeChosen,
        // so it runs once per change.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                scopeChosen();
        });
    }

    // The box is read-only, so only a picker sets its text along with m_id.
    m_selection = RecordFields::readOnly("selectionEdit");
    m_search = new QPushButton(QStringLiteral("&Search..."));
    m_search->setObjectName(QStringLiteral("searchButton"));
    // Not auto-default, so pressing Enter does not open a picker.
    m_search->setAutoDefault(false);
    m_search->setEnabled(false);
    connect(m_search, &QPushButton::clicked, this, &TAdjustRent::search);
    auto* selectionBox = new QGroupBox(QStringLiteral("Select Apartment/Tenant/Building"));
    auto* selectionLayout = new QHBoxLayout(selectionBox);
    selectionLayout->addWidget(m_selection, 1);
    selectionLayout->addWidget(m_search);

    auto* kinds = new QButtonGroup(this);
    m_percentChoice = radio(QStringLiteral("Percentage Increase"), "percentButton", kinds);
    m_amountChoice = radio(QStringLiteral("Increase by Amount"), "amountButton", kinds);
    m_percentChoice->setChecked(true);
    // Both boxes are read the same way, by readMoney in accept().
    m_percent = RecordFields::amount("percentEdit");
    m_amount = RecordFields::amount("amountEdit");
    // Typing into a box chooses its kind of increase, and choosing a kind puts the caret in
    // its box: what is typed is always what OK reads.
    for (auto [choice, box] :
         {std::pair{m_percentChoice, m_percent}, std::pair{m_amountChoice, m_amount}}) {
        connect(box, &QLineEdit::textEdited, choice, [choice] { choice->setChecked(true); });
        connect(choice, &QRadioButton::clicked, box,
                [box] { box->setFocus(Qt::OtherFocusReason); });
    }
    auto* kindBox = new QGroupBox(QStringLiteral("Type of Increase"));
    auto* kindLayout = new QGridLayout(kindBox);
    kindLayout->addWidget(m_percentChoice, 0, 0);
    kindLayout->addWidget(m_percent, 0, 1);
    kindLayout->addWidget(m_amountChoice, 1, 0);
    kindLayout->addWidget(m_amount, 1, 1);

    auto* targets = new QButtonGroup(this);
    m_future = radio(QStringLiteral("Apply to future rental rates"), "futureButton", targets);
    m_current =
        radio(QStringLiteral("Apply to current rental agreements"), "currentButton", targets);
    m_both = radio(QStringLiteral("Apply to both"), "bothButton", targets);
    m_future->setChecked(true);
    auto* targetBox = new QGroupBox(QStringLiteral("Apply to"));
    auto* targetLayout = new QVBoxLayout(targetBox);
    for (QRadioButton* b : {m_future, m_current, m_both})
        targetLayout->addWidget(b);

    auto* top = new QHBoxLayout;
    top->addWidget(scopeBox);
    top->addWidget(targetBox);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(selectionBox);
    layout->addWidget(kindBox);
    layout->addWidget(okCancelButtons(this));
    // Percentage is the default kind, so the caret starts in its box.
    m_percent->setFocus(Qt::OtherFocusReason);
}

RentAdjustment::Scope TAdjustRent::scope() const
{
    if (m_tenant->isChecked())
        return RentAdjustment::Scope::Tenant;
    if (m_building->isChecked())
        return RentAdjustment::Scope::Building;
    if (m_unit->isChecked())
        return RentAdjustment::Scope::Unit;
    return RentAdjustment::Scope::AllUnits;
}

void TAdjustRent::scopeChosen()
{
    // "All Apartments" keeps the text; each of the others starts a new choice.
    if (m_all->isChecked()) {
        m_search->setEnabled(false);
        return;
    }
    // Clearing both the text and m_id makes accept() refuse until a new pick is made for the new
    // scope.
    m_selection->clear();
    m_id = 0;
    m_search->setEnabled(true);
}

void TAdjustRent::search()
{
    // The picker type follows the scope. AllUnits needs no picker, and Search is disabled for it
    // in any case.
    std::unique_ptr<SearchPicker> picker;
    switch (scope()) {
    case RentAdjustment::Scope::Building:
        picker = std::make_unique<TSelBuild>(m_state.db, this);
        break;
    case RentAdjustment::Scope::Tenant:
        picker = std::make_unique<TSelTen>(m_state.db, this);
        break;
    case RentAdjustment::Scope::Unit:
        picker = std::make_unique<TFSelApart>(m_state.db, this);
        break;
    case RentAdjustment::Scope::AllUnits:
        return;
    }
    if (Dialogs::exec(picker.get()) != QDialog::Accepted)
        return;
    // A cancelled picker keeps the previous selection and id.
    m_id = picker->selectedId();
    m_selection->setText(picker->selectedText());
}

void TAdjustRent::accept()
{
    RentAdjustment a;
    a.scope = scope();
    // The check is made on the shown text, which scopeChosen clears together with m_id. Under "All
    // Apartments" any kept text is ignored.
    if (a.scope != RentAdjustment::Scope::AllUnits && m_selection->text().trimmed().isEmpty()) {
        Messages::warning(RentAdjustment::NothingSelected);
        return;
    }
    a.id = m_id;
    const bool byAmount = m_amountChoice->isChecked();
    a.kind = byAmount ? RentAdjustment::Kind::Amount : RentAdjustment::Kind::Percentage;
    // Only the box of the chosen kind is read; text left in the other box is ignored.
    QLineEdit* value = byAmount ? m_amount : m_percent;
    if (value->text().trimmed().isEmpty()) {
        Messages::warning(byAmount ? RentAdjustment::NoAmount : RentAdjustment::NoPercentage);
        return;
    }
    bool ok = false;
    QString error;
    // readMoney reports a failure through ok and error, and the caret goes back to the box so the
    // user can correct it.
    a.value = RecordFields::readMoney(value, &ok, &error);
    if (!ok) {
        Messages::warning(error);
        value->setFocus();
        return;
    }
    // Future rates is the target when neither of the other two is checked.
    a.target = m_both->isChecked()      ? RentAdjustment::Target::Both
               : m_current->isChecked() ? RentAdjustment::Target::CurrentAgreements
                                        : RentAdjustment::Target::FutureRates;
    // A refusal, a database error or a No to the question keeps the dialog open with its values,
    // so the user can change them and try again.
    try {
        // What will change is said before anything does.
        if (!Messages::askYesNo(RentAdjust::question(RentAdjust::count(m_state.db, a))))
            return;
        RentAdjust::adjust(m_state.db, a);
    } catch (const AdjustmentRefused& e) {
        Messages::warning(e.message());
        return;
    } catch (const DbError& e) {
        // Nothing of the adjustment was kept.
        Messages::error(e.message());
        return;
    }
    // The adjustment is already stored here; each table is reread in its own guarded call.
    SharedTables& t = m_state.tables();
    for (Dataset* d : {t.Apartments, t.Agreements}) {
        guarded([&] { d->refresh(); });
    }
    Messages::plain(RentAdjustment::Done);
    // The base accept() is reached only after the adjustment is stored and the message is shown,
    // so the caller's Accepted means the rates changed.
    QDialog::accept();
}
