/*
 * Holds two dialogs. TFreqProp edits one rent frequency's name, description and day count.
 * TFreqForm lists the shared Frequency table in a ListWindow and answers its new, edit and delete
 * requests. New and edit both run through RowEdit::run, whose callback fills the current row from
 * TFreqProp through runDialog and returns false on Cancel. A new row also gets its FREQID from the
 * database's key generator and a SYSTEM value of 0. Rows flagged SYSTEM can be neither edited nor
 * deleted.
 */
#include "ledger/ui/TFreqForm.h"
#include "shell/ui/DialogButtons.h"

#include "data/Dataset.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/RowEdit.h"
#include "shell/SharedTables.h"
#include "shell/ui/Dialogs.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/RecordFields.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFreqProp::TFreqProp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFreqProp"));
    setWindowTitle(QStringLiteral("Rent Frequency"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameEdit"));
    m_name->setMaxLength(30);
    m_description = new QLineEdit;
    m_description->setObjectName(QStringLiteral("descriptionEdit"));
    m_description->setMaxLength(50);
    // Posting steps due dates by this count: it must move them forward.
    m_days =
        RecordFields::whole("daysEdit", QStringLiteral("days"), {1, RecordFields::SmallInt.max});
    auto* days = new QHBoxLayout;
    days->addWidget(m_days);
    days->addWidget(new QLabel(QStringLiteral("Day(s)")));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Occurs Every"), days);
    auto* buttons = okCancelButtons(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Text made only of spaces counts as blank. These two checks come before checkFields, so each
// blank field gets its own message.
void TFreqProp::accept()
{
    if (m_name->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("The name field is blank!"));
        return;
    }
    if (m_days->text().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("The days field is blank!"));
        return;
    }
    if (!RecordFields::checkFields(this))
        return;
    QDialog::accept();
}

TFreqForm::TFreqForm(AppState& state, QWidget* parent) : QDialog(parent), m_state(state)
{
    setObjectName(QStringLiteral("TFreqForm"));
    setWindowTitle(QStringLiteral("Rent Frequency Types"));
    Dataset& table = *state.tables().Frequency;
    m_list = new ListWindow(
        state, table,
        {{QStringLiteral("NAME"), QStringLiteral("Name")},
         {QStringLiteral("DESCRIPTION"), QStringLiteral("Description")},
         {QStringLiteral("DAYS"), QStringLiteral("Type"), DatasetModel::Format::Whole}},
        {{QStringLiteral("Name"), QStringLiteral("NAME")},
         {QStringLiteral("Description"), QStringLiteral("DESCRIPTION")}});
    m_list->printButton()->hide();
    // C is "&Clear".
    auto* close = new QPushButton(QStringLiteral("Cl&ose"));
    close->setObjectName(QStringLiteral("closeButton"));
    // Close ends the list with accept().
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    m_list->addButton(close);
    connect(m_list, &ListWindow::newRequested, this, &TFreqForm::newFrequency);
    connect(m_list, &ListWindow::editRequested, this, &TFreqForm::editFrequency);
    connect(m_list, &ListWindow::deleteRequested, this, &TFreqForm::deleteFrequency);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(640, 380);
}

TFreqForm::~TFreqForm() = default;

// Fills TFreqProp from the table's current row. The values are written back only when the dialog
// ends with OK; on Cancel it returns false and the row keeps its values.
bool TFreqForm::runDialog()
{
    Dataset& t = m_list->table();
    TFreqProp dialog(this);
    dialog.nameEdit()->setText(t.asText(QStringLiteral("NAME")));
    dialog.descriptionEdit()->setText(t.asText(QStringLiteral("DESCRIPTION")));
    RecordFields::showWhole(dialog.daysEdit(), t.value(QStringLiteral("DAYS")));
    if (Dialogs::exec(&dialog) != QDialog::Accepted)
        return false;
    t.setValue(QStringLiteral("NAME"), dialog.nameEdit()->text());
    t.setValue(QStringLiteral("DESCRIPTION"), dialog.descriptionEdit()->text());
    t.setValue(QStringLiteral("DAYS"), RecordFields::readWhole(dialog.daysEdit()));
    return true;
}

void TFreqForm::newFrequency()
{
    Dataset& t = m_list->table();
    RowEdit::run(t, true, [&] {
        if (!runDialog())
            return false;
        // The key is taken only after OK, so a new record cancelled in the dialog uses no
        // generator value.
        t.setValue(QStringLiteral("FREQID"),
                   m_state.db.NextKey(QStringLiteral("GEN_FREQUENCY_ID")));
        t.setValue(QStringLiteral("SYSTEM"), 0);
        return true;
    });
}

void TFreqForm::editFrequency()
{
    Dataset& t = m_list->table();
    if (t.isEmpty())
        return;
    // The SYSTEM flag is checked before any edit starts, so a system type is never opened in the
    // dialog.
    if (t.asFlag(QStringLiteral("SYSTEM"))) {
        Messages::plain(QStringLiteral("This is a system type.It can't be Edited!"));
        return;
    }
    RowEdit::run(t, false, [this] { return runDialog(); });
}

void TFreqForm::deleteFrequency()
{
    Dataset& t = m_list->table();
    if (t.isEmpty())
        return;
    if (t.asFlag(QStringLiteral("SYSTEM"))) {
        Messages::plain(QStringLiteral("This is a system type.It can't be deleted!"));
        return;
    }
    if (!Messages::askYesNo(QStringLiteral("Are you sure you want to delete the selected record?"),
                            Message::Warning))
        return;
    // remove() runs only after the Yes, and only on a row that is not a system type.
    guarded([&] { t.remove(); });
}
