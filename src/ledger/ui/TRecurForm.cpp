/*
 * Edits one recurring charge in a modal dialog with these widgets: a type combo filled from the
 * categories with a button beside it, a frequency combo read from the frequency table, three money
 * fields, and start and end dates. setValues loads a RecurringCharges::Values into the widgets,
 * and values() reads them back. accept() holds every check and closes the dialog only when each
 * one passes, so values read after acceptance have passed them.
 */
#include "ledger/ui/TRecurForm.h"

#include "cashbook/ui/CategoryTypes.h"
#include "shell/Guarded.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/RecordFields.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Money.h"
#include "shell/AppState.h"
#include "shell/Messages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

TRecurForm::TRecurForm(AppState& state, QWidget* parent) : QDialog(parent)
{
    Database& db = state.db;
    setObjectName(QStringLiteral("TRecurForm"));
    setWindowTitle(QStringLiteral("Recurring charges"));

    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("typeBox"));
    m_freq = new QComboBox;
    m_freq->setObjectName(QStringLiteral("frequencyBox"));
    CategoryTypes::fill(db, m_type, QString());
    // Each frequency's name is shown, and its freqid is kept as item data. setValues and values
    // work with the id, so the display order (by freqid) does not matter to them.
    guarded([&] {
        QSqlQuery f =
            db.select(QStringLiteral("select freqid, name from frequency order by freqid"));
        while (nextRow(f))
            m_freq->addItem(f.value(1).toString(), f.value(0).toInt());
    });
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_type, 1);
    typeRow->addWidget(CategoryTypes::newButton(state, m_type, this));

    m_amount = RecordFields::unsignedAmount("amountEdit");
    m_lateFee = RecordFields::unsignedAmount("lateFeeEdit");
    m_perDay = RecordFields::unsignedAmount("perDayEdit");
    m_start = RecordFields::date("startDateEdit", QStringLiteral("Start Date"));
    m_end = RecordFields::date("endDateEdit", QStringLiteral("End Date"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Type"), typeRow);
    form->addRow(QStringLiteral("Amount"), m_amount);
    form->addRow(QStringLiteral("Late Fee Flat Rate"), m_lateFee);
    form->addRow(QStringLiteral("Daily Late Fee"), m_perDay);
    form->addRow(QStringLiteral("Frequency"), m_freq);
    form->addRow(QStringLiteral("Start Date"), m_start);
    form->addRow(QStringLiteral("End Date"), m_end);

    auto* buttons = okCancelButtons(this, QStringLiteral("&OK"), QStringLiteral("&Cancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TRecurForm::setValues(const RecurringCharges::Values& v)
{
    int t = m_type->findText(v.type);
    // A type that is not among the items is added and selected, so it is neither lost nor replaced
    // by the first category. An empty type leaves t at -1, which clears the selection and makes
    // accept() ask for a type.
    if (t < 0 && !v.type.isEmpty()) {
        // A type whose category was renamed or removed stays as it is.
        m_type->addItem(v.type);
        t = m_type->count() - 1;
    }
    m_type->setCurrentIndex(t);
    RecordFields::showMoney(m_amount, v.amount);
    RecordFields::showMoney(m_lateFee, v.lateFee);
    RecordFields::showMoney(m_perDay, v.perDay);
    // findData returns -1 for a freq id the table lacks, which leaves no frequency selected, so
    // accept() refuses with its frequency warning.
    m_freq->setCurrentIndex(m_freq->findData(v.freq));
    // An invalid date leaves its date field as it is rather than blanking it.
    if (v.startDate.isValid())
        m_start->setDate(v.startDate);
    if (v.endDate.isValid())
        m_end->setDate(v.endDate);
}

RecurringCharges::Values TRecurForm::values() const
{
    RecurringCharges::Values v;
    v.type = m_type->currentText();
    v.amount = RecordFields::readMoney(m_amount);
    v.lateFee = RecordFields::readMoney(m_lateFee);
    v.perDay = RecordFields::readMoney(m_perDay);
    // With no frequency selected, currentData() is an invalid QVariant, and toInt() yields 0.
    v.freq = m_freq->currentData().toInt();
    v.startDate = m_start->date();
    v.endDate = m_end->date();
    return v;
}

void TRecurForm::accept()
{
    // The checks run in a fixed order and stop at the first failure, leaving the dialog open: the
    // fields' own check, the RecurringCharges range check, each amount's money parse, the type,
    // then the frequency.
    if (!RecordFields::checkFields(this))
        return;
    // The range check sees values() as read at this point, before the amounts' own parse errors
    // are reported below.
    const QString range = RecurringCharges::check(values());
    if (!range.isEmpty()) {
        Messages::plain(range);
        return;
    }
    const struct
    {
        QLineEdit* edit;
        const char* label;
    } amounts[] = {
        {m_amount, "Amount"}, {m_lateFee, "Late Fee Flat Rate"}, {m_perDay, "Daily Late Fee"}};
    for (const auto& a : amounts) {
        bool ok = false;
        QString error;
        // Only the ok flag and the error text matter here; the amount itself is read again by
        // values().
        RecordFields::readMoney(a.edit, &ok, &error);
        if (!ok) {
            a.edit->setFocus();
            // The message is prefixed with the row's label; for example, "Daily Late Fee: " is
            // followed by readMoney's error text.
            Messages::warning(QLatin1String(a.label) + QStringLiteral(": ") + error);
            return;
        }
    }
    // Text made only of whitespace counts as no type.
    if (m_type->currentText().trimmed().isEmpty()) {
        Messages::warning(QStringLiteral("Please choose a type!"));
        return;
    }
    if (m_freq->currentIndex() < 0) {
        Messages::warning(QStringLiteral("Please choose a frequency!"));
        return;
    }
    QDialog::accept();
}
