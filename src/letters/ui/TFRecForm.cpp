/*
 * A dialog, kept for the whole run, that picks tenants as recipients in one of two modes. In
 * checking mode it shows a checklist of all recipients; in adding mode the list is built one
 * tenant at a time through a tenant picker. The radio buttons switch the stacked panel, and
 * chosenTenants reads whichever list the current mode shows: ticked items in checking mode, every
 * item in adding mode. accept refuses to close with no tenant chosen. Because the dialog is kept,
 * both lists keep their contents between showings.
 */
#include "letters/ui/TFRecForm.h"

#include "letters/Letters.h"
#include "records/ui/Pickers.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Dialogs.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Auto-default is off so these buttons do not become the Enter target when they get focus.
    b->setAutoDefault(false);
    return b;
}

// The tenant id is stored under Qt::UserRole, where chosenTenants reads it back.
QListWidgetItem* itemFor(const Letters::Recipient& r, QListWidget* list)
{
    auto* item = new QListWidgetItem(r.text, list);
    item->setData(Qt::UserRole, r.tid);
    return item;
}

} // namespace

TFRecForm* TFRecForm::instance(AppState& state, QWidget* anchor)
{
    return Dialogs::kept<TFRecForm>(anchor, QStringLiteral("TFRecForm"),
                                    [&state](QWidget* root) { return new TFRecForm(state, root); });
}

TFRecForm::TFRecForm(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFRecForm"));
    setWindowTitle(QStringLiteral("Recipients"));

    m_checking = new QRadioButton(
        QStringLiteral("Select Tenants by checking and unchecking Tenant names. "));
    m_checking->setObjectName(QStringLiteral("checkingRadio"));
    m_adding = new QRadioButton(QStringLiteral("Select Tenants by adding one by one."));
    m_adding->setObjectName(QStringLiteral("addingRadio"));
    m_checking->setChecked(true);
    // The two radio buttons are exclusive, so m_checking's toggled signal fires on every mode
    // change and one connection covers both.
    connect(m_checking, &QRadioButton::toggled, this, &TFRecForm::showMode);

    // Checking mode.
    auto* checkPanel = new QWidget;
    m_checkList = new QListWidget;
    m_checkList->setObjectName(QStringLiteral("checkList"));
    // C is "&Cancel".
    auto* checkAllButton = button(this, QStringLiteral("C&heck All"), "checkAllButton");
    auto* uncheckAllButton = button(this, QStringLiteral("&Uncheck All"), "uncheckAllButton");
    auto* refreshButton = button(this, QStringLiteral("&Refresh..."), "refreshButton");
    connect(checkAllButton, &QPushButton::clicked, this, [this] { checkAll(true); });
    connect(uncheckAllButton, &QPushButton::clicked, this, [this] { checkAll(false); });
    connect(refreshButton, &QPushButton::clicked, this, &TFRecForm::refresh);
    auto* checkButtons = new QVBoxLayout;
    for (QPushButton* b : {checkAllButton, uncheckAllButton, refreshButton})
        checkButtons->addWidget(b);
    checkButtons->addStretch();
    auto* checkLayout = new QHBoxLayout(checkPanel);
    checkLayout->setContentsMargins(0, 0, 0, 0);
    checkLayout->addWidget(m_checkList, 1);
    checkLayout->addLayout(checkButtons);

    // Adding mode.
    auto* addPanel = new QWidget;
    m_addList = new QListWidget;
    m_addList->setObjectName(QStringLiteral("addList"));
    // Extended selection lets Remove delete several tenants at once.
    m_addList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* addButton = button(this, QStringLiteral("&Add..."), "addButton");
    auto* removeButton = button(this, QStringLiteral("&Remove..."), "removeButton");
    auto* clearButton = button(this, QStringLiteral("C&lear"), "clearButton");
    connect(addButton, &QPushButton::clicked, this, &TFRecForm::add);
    connect(removeButton, &QPushButton::clicked, this, &TFRecForm::removeSelected);
    // Clear empties the added list directly, without asking.
    connect(clearButton, &QPushButton::clicked, m_addList, &QListWidget::clear);
    auto* addButtons = new QVBoxLayout;
    for (QPushButton* b : {addButton, removeButton, clearButton})
        addButtons->addWidget(b);
    addButtons->addStretch();
    auto* addLayout = new QHBoxLayout(addPanel);
    addLayout->setContentsMargins(0, 0, 0, 0);
    addLayout->addWidget(m_addList, 1);
    addLayout->addLayout(addButtons);

    m_panels = new QStackedWidget;
    // Index 0 is checking mode and 1 is adding mode, matching showMode.
    m_panels->addWidget(checkPanel);
    m_panels->addWidget(addPanel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_checking);
    layout->addWidget(m_adding);
    layout->addWidget(m_panels, 1);
    layout->addWidget(okCancelButtons(this));
    resize(520, 420);
}

void TFRecForm::showEvent(QShowEvent* event)
{
    // The checklist is loaded only when empty, so ticks survive between showings; Refresh reloads
    // it.
    if (m_checkList->count() == 0)
        refresh();
    QDialog::showEvent(event);
}

void TFRecForm::showMode()
{
    m_panels->setCurrentIndex(checkingMode() ? 0 : 1);
}

bool TFRecForm::checkingMode() const
{
    return m_checking->isChecked();
}

void TFRecForm::checkAll(bool on)
{
    for (int i = 0; i < m_checkList->count(); ++i)
        m_checkList->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void TFRecForm::refresh()
{
    // Reloading rebuilds every item unticked, so earlier ticks are lost.
    m_checkList->clear();
    guarded([&] {
        for (const Letters::Recipient& r : Letters::recipients(m_state.db))
            itemFor(r, m_checkList)->setCheckState(Qt::Unchecked);
    });
}

void TFRecForm::add()
{
    TSelTen picker(m_state.db, this);
    if (Dialogs::exec(&picker) != QDialog::Accepted)
        return;
    guarded([&] {
        // When the lookup gives no recipient, nothing is added. Picking the same tenant twice adds
        // a second item, and its id appears twice in chosenTenants.
        if (const auto r = Letters::recipient(m_state.db, picker.selectedId()))
            itemFor(*r, m_addList);
    });
}

void TFRecForm::removeSelected()
{
    // Deleting the items removes them from the list.
    qDeleteAll(m_addList->selectedItems());
}

QList<int> TFRecForm::chosenTenants() const
{
    QList<int> tids;
    const QListWidget* list = checkingMode() ? m_checkList : m_addList;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        // In adding mode every item counts; in checking mode only ticked ones do.
        if (!checkingMode() || item->checkState() == Qt::Checked)
            tids << item->data(Qt::UserRole).toInt();
    }
    return tids;
}

void TFRecForm::accept()
{
    if (chosenTenants().isEmpty()) {
        // The message names the mode's own list, so an empty added list does not talk about ticks.
        Messages::plain(checkingMode() ? QStringLiteral("No items have been Checked")
                                       : QStringLiteral("No items have been added"));
        return;
    }
    QDialog::accept();
}
