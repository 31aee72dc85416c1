/*
 * A dialog that asks how many periods to charge ahead. Its spin box arrows stay between 1 and 12,
 * while typing accepts up to 999, so values out of range reach accept(). accept() then refuses
 * text that is not a number, and any count outside 1 to 12.
 */
#include "ledger/ui/TFAhead.h"

#include "ledger/Payment.h"
#include "shell/Messages.h"
#include "shell/ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The bounds are shared by the arrows and by accept().
constexpr int Lowest = 1;
constexpr int Highest = 12;
} // namespace

PeriodsBox::PeriodsBox(QWidget* parent) : QSpinBox(parent)
{
    // Wider than the arrows go, so a typed 0 or 13 reaches the dialog's check.
    setRange(0, 999);
    setValue(Lowest);
}

// The step result is clamped to the bounds. 12 plus one step stays 12, and a typed 40 stepped down
// gives clamp(39, 1, 12) = 12. The text is selected afterwards, so the next digits typed replace
// it.
void PeriodsBox::stepBy(int steps)
{
    setValue(std::clamp(value() + steps, Lowest, Highest));
    selectAll();
}

QAbstractSpinBox::StepEnabled PeriodsBox::stepEnabled() const
{
    // A typed 0 leaves only the up arrow enabled.
    StepEnabled e = StepNone;
    if (value() < Highest)
        e |= StepUpEnabled;
    if (value() > Lowest)
        e |= StepDownEnabled;
    return e;
}

TFAhead::TFAhead(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFAhead"));
    setWindowTitle(QStringLiteral("Charge Ahead"));
    m_periods = new PeriodsBox;
    m_periods->setObjectName(QStringLiteral("periodsBox"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(QStringLiteral("Number of periods to charge ahead for selected Tenant:")));
    layout->addWidget(m_periods);
    layout->addWidget(okCancelButtons(this));
}

int TFAhead::periods() const
{
    // Gives 0 for text that is not a number. It is meant to be read after accept() has succeeded.
    return m_periods->cleanText().trimmed().toInt();
}

void TFAhead::accept()
{
    bool ok = false;
    const int n = m_periods->cleanText().trimmed().toInt(&ok);
    if (!ok) {
        Messages::plain(QStringLiteral("Invalid value entered!"));
        return;
    }
    if (n < Lowest || n > Highest) {
        Messages::warning(Payment::PeriodsRange);
        return;
    }
    QDialog::accept();
}
