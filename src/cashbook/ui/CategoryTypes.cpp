/*
 * Fills type combo boxes with category names and gives them a New button. That button opens the
 * categories window, notes the highest CATID beforehand, and afterwards takes any category with a
 * higher one as the new choice before refilling the box.
 */
#include "cashbook/ui/CategoryTypes.h"

#include "cashbook/CategoryTypes.h"
#include "cashbook/ui/TCatForm.h"
#include "data/Database.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"

#include <QComboBox>
#include <QPushButton>

namespace CategoryTypes {

void fill(Database& db, QComboBox* box, const QString& select)
{
    box->clear();
    // A failed read leaves the box empty, and the type to select is still added below.
    guarded([&] { box->addItems(CategoryTypes::names(db)); });
    if (select.isEmpty()) {
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        return;
    }
    // For example, a charge whose type "Rent" was renamed away gets "Rent" appended after the
    // sorted names, so its choice is kept.
    if (box->findText(select) < 0)
        box->addItem(select);
    box->setCurrentIndex(box->findText(select));
}

namespace {

void addThroughWindow(AppState& state, QComboBox* box, QWidget* dialog)
{
    QString chosen = box->currentText();
    int newest = 0;
    // Any category whose CATID is above this value was made while the window was open.
    guarded([&] { newest = CategoryTypes::newestId(state.db); });
    Dialogs::exec(TCatForm::instance(state, dialog));
    guarded([&] {
        const QString made = CategoryTypes::madeAfter(state.db, newest);
        if (!made.isEmpty())
            chosen = made;
    });
    fill(state.db, box, chosen);
}

} // namespace

QPushButton* newButton(AppState& state, QComboBox* box, QWidget* dialog)
{
    auto* button = new QPushButton(QStringLiteral("&New..."));
    button->setObjectName(QStringLiteral("newTypeButton"));
    // Enter in the dialog is its OK, never this.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [&state, box, dialog] { addThroughWindow(state, box, dialog); });
    return button;
}

} // namespace CategoryTypes
