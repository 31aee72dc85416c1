/*
 * A dialog, kept for the whole run, that chooses a custom letter. Each time it is shown, the list
 * is refilled from Letters::customLetters with each letter's lid stored on its item, and m_chosen
 * is reset to -1. Select stores the chosen lid and accepts; Create New accepts with -1; Delete
 * removes the letter from the database and from the list without closing. Callers read chosenId
 * after the dialog closes.
 */
#include "letters/ui/TFLetterSelect.h"

#include "letters/Letters.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFLetterSelect* TFLetterSelect::instance(AppState& state, QWidget* anchor)
{
    return Dialogs::kept<TFLetterSelect>(
        anchor, QStringLiteral("TFLetterSelect"),
        [&state](QWidget* root) { return new TFLetterSelect(state, root); });
}

TFLetterSelect::TFLetterSelect(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFLetterSelect"));
    setWindowTitle(QStringLiteral("Custom Letters"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("letterList"));
    connect(m_list, &QListWidget::itemActivated, this, &TFLetterSelect::select);

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    m_select = button(QStringLiteral("&Select"), "selectButton");
    auto* create = button(QStringLiteral("Create &New..."), "newButton");
    auto* remove = button(QStringLiteral("&Delete"), "deleteButton");
    auto* cancel = button(QStringLiteral("&Cancel"), "cancelButton");
    m_select->setDefault(true);
    connect(m_select, &QPushButton::clicked, this, &TFLetterSelect::select);
    connect(create, &QPushButton::clicked, this, &TFLetterSelect::createNew);
    connect(remove, &QPushButton::clicked, this, &TFLetterSelect::deleteLetter);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {m_select, create, remove, cancel})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(440, 300);
}

void TFLetterSelect::showEvent(QShowEvent* event)
{
    // The list is refilled before the base handler so it is current on every showing; focus is set
    // afterwards.
    refill();
    QDialog::showEvent(event);
    m_list->setFocus();
}

void TFLetterSelect::refill()
{
    m_chosen = -1;
    m_list->clear();
    // If loading throws, the items added before the failure stay, and Select follows the resulting
    // count.
    guarded([&] {
        for (const Letters::Entry& e : Letters::customLetters(m_state.db)) {
            auto* item = new QListWidgetItem(e.title, m_list);
            item->setData(Qt::UserRole, e.lid);
        }
    });
    // Select is disabled while the list is empty.
    m_select->setEnabled(m_list->count() > 0);
}

int TFLetterSelect::current() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // An item can be current without being selected, so both are required.
    if (!item || !item->isSelected()) {
        Messages::plain(QStringLiteral("No item selected!"));
        return -1;
    }
    return item->data(Qt::UserRole).toInt();
}

void TFLetterSelect::select()
{
    const int lid = current();
    if (lid < 0)
        return;
    m_chosen = lid;
    accept();
}

void TFLetterSelect::createNew()
{
    // -1 tells the caller to make a new letter.
    m_chosen = -1;
    accept();
}

void TFLetterSelect::deleteLetter()
{
    const int lid = current();
    if (lid < 0)
        return;
    if (!guarded([&] { Letters::remove(m_state.db, lid); }))
        return;
    // The item is deleted, which also removes it from the widget, only after the database removal
    // succeeded.
    delete m_list->currentItem();
    m_select->setEnabled(m_list->count() > 0);
}
