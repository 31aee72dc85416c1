/*
 * A dialog that asks for one date, starting at today, and stays open on OK until the field holds a
 * valid date.
 */
#include "reports/ui/TFDueDate.h"

#include "data/Clock.h"
#include "shell/Messages.h"
#include "shell/ui/DateField.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/RecordFields.h"

#include <QFormLayout>
#include <QVBoxLayout>

TFDueDate::TFDueDate(QWidget* parent, const QString& title, const QString& label) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFDueDate"));
    setWindowTitle(title);
    m_date = RecordFields::date("dueDate", QStringLiteral("Charges due before"));
    m_date->setDate(Clock::today());
    auto* form = new QFormLayout;
    form->addRow(label, m_date);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancelButtons(this));
}

QDate TFDueDate::date() const
{
    return m_date->date();
}

void TFDueDate::accept()
{
    // After the warning the dialog stays open, so a caller that waits for Accepted reads a date
    // that passed both checks.
    if (!m_date->isValid() || !m_date->date().isValid()) {
        Messages::warning(QStringLiteral("The date is not valid."));
        return;
    }
    QDialog::accept();
}
