/*
 * A dialog for a one-time charge: a type chosen from the category types, with a button beside the
 * combo box, an amount and a billing date. accept() runs the common field checks and refuses an
 * amount that is not above zero. The caller then reads type(), amount() and billingDate().
 */
#include "ledger/ui/TFormOT.h"

#include "cashbook/ui/CategoryTypes.h"
#include "data/Database.h"
#include "ledger/Payment.h"
#include "shell/AppState.h"
#include "shell/Messages.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/RecordFields.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormOT::TFormOT(AppState& state, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormOT"));
    setWindowTitle(QStringLiteral("Add One Time Charge"));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("typeBox"));
    CategoryTypes::fill(state.db, m_type, QString());
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(m_type, 1);
    typeRow->addWidget(CategoryTypes::newButton(state, m_type, this));

    m_amount = RecordFields::amount("amountEdit");
    m_date = RecordFields::date("billingDateEdit", QStringLiteral("Billing Date"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Type"), typeRow);
    form->addRow(QStringLiteral("Amount"), m_amount);
    form->addRow(QStringLiteral("Billing Date"), m_date);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
}

QString TFormOT::type() const
{
    return m_type->currentText();
}

Money TFormOT::amount() const
{
    return RecordFields::readMoney(m_amount);
}

QDate TFormOT::billingDate() const
{
    return m_date->date();
}

void TFormOT::accept()
{
    // Moving the focus finishes whatever is being typed.
    m_date->setFocus();
    if (!RecordFields::checkFields(this))
        return;
    QString error;
    bool ok = false;
    const Money typed = RecordFields::readMoney(m_amount, &ok, &error);
    if (!ok) {
        Messages::warning(error);
        return;
    }
    // Both zero and negative amounts are refused, for example "0.00" or "-5".
    if (typed <= Money()) {
        Messages::plain(Payment::InvalidAmount);
        return;
    }
    QDialog::accept();
}
