/*
 * A dialog, kept for the whole run, that asks for a number of days. instance returns the dialog
 * that Dialogs::kept holds under its name. ask sets the question, shows the last accepted number,
 * runs the dialog modally and returns that number, or 0 when cancelled. accept checks the typed
 * text against MinDays..MaxDays and stores it only then, so m_days changes only on valid input
 * accepted with OK.
 */
#include "letters/ui/TFGetDays.h"

#include "letters/MailRules.h"
#include "shell/Messages.h"
#include "shell/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFGetDays* TFGetDays::instance(QWidget* anchor)
{
    return Dialogs::kept<TFGetDays>(anchor, QStringLiteral("TFGetDays"),
                                    [](QWidget* root) { return new TFGetDays(root); });
}

TFGetDays::TFGetDays(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFGetDays"));
    setWindowTitle(Titles::Caption);
    m_question = new QLabel;
    m_question->setObjectName(QStringLiteral("questionLabel"));
    m_spin = new QSpinBox;
    m_spin->setObjectName(QStringLiteral("daysSpin"));
    m_spin->setRange(MailRules::MinDays, MailRules::MaxDays);
    m_spin->setValue(m_days);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TFGetDays::accept);

    auto* line = new QHBoxLayout;
    line->addWidget(m_spin);
    line->addWidget(new QLabel(QStringLiteral("day(s).")));
    line->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addLayout(line);
    layout->addLayout(buttons);
}

int TFGetDays::ask(const QString& question)
{
    m_question->setText(question);
    // Resetting to the last accepted number discards anything typed before an earlier cancel.
    m_spin->setValue(m_days);
    // The text is selected so that typing replaces it.
    m_spin->selectAll();
    m_spin->setFocus();
    return Dialogs::exec(this) == QDialog::Accepted ? m_days : 0;
}

void TFGetDays::accept()
{
    // The box takes only digits, but it can be left empty.
    bool ok = false;
    // cleanText drops any prefix and suffix. An empty box makes toInt fail, and ok stays false.
    const int n = m_spin->cleanText().trimmed().toInt(&ok);
    if (!ok || n < MailRules::MinDays || n > MailRules::MaxDays) {
        Messages::plain(QStringLiteral("Invalid value entered"));
        // Returning without calling QDialog::accept keeps the dialog open for another try.
        return;
    }
    m_days = n;
    QDialog::accept();
}
