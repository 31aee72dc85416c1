#include "cashbook/ui/CategoryTypes.h"

#include "cashbook/ui/TCatForm.h"
#include "data/Database.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"

#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>

namespace CategoryTypes {

void fill(Database& db, QComboBox* box, const QString& select)
{
    box->clear();
    try {
        QSqlQuery q = db.select(QStringLiteral("select NAME from categories order by NAME"));
        while (nextRow(q)) {
            const QString name = q.value(0).toString();
            // Two categories may share a name; the type is the name.
            if (box->findText(name) < 0)
                box->addItem(name);
        }
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    if (select.isEmpty()) {
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
        return;
    }
    if (box->findText(select) < 0)
        box->addItem(select);
    box->setCurrentIndex(box->findText(select));
}

namespace {

void addThroughWindow(AppState& state, QComboBox* box, QWidget* dialog)
{
    QString chosen = box->currentText();
    int newest = 0;
    try {
        newest = state.db.scalar(QStringLiteral("select max(CATID) from categories")).toInt();
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
    Dialogs::exec(TCatForm::instance(state, dialog));
    try {
        QSqlQuery q = state.db.prepare(QStringLiteral(
            "select first 1 NAME from categories where CATID > ? order by CATID desc"));
        q.addBindValue(newest);
        state.db.execPrepared(q);
        if (nextRow(q))
            chosen = q.value(0).toString();
    } catch (const DbError& e) {
        Messages::error(e.message());
    }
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
