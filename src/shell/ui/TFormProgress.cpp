/*
 * Shows the progress of a long step. report() clamps the percent, redraws only on change, hides
 * the window at 100, emits reported(), and then processes pending events. During that processing a
 * Cancel click reaches reject(), which sets the flag that report() returns. reject() does nothing
 * while Cancel is disabled, so Escape and the close button are blocked too.
 */
#include "shell/ui/TFormProgress.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TFormProgress::TFormProgress(const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormProgress"));
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("progressBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_number = new QLabel(QStringLiteral("0"));
    m_number->setObjectName(QStringLiteral("percentLabel"));
    m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Room for "100" from the start, so the text beside it does not move.
    m_number->setMinimumWidth(m_number->fontMetrics().horizontalAdvance(QStringLiteral("100")));
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &TFormProgress::reject);

    auto* line = new QHBoxLayout;
    line->setSpacing(0);
    line->addStretch();
    line->addWidget(m_number);
    line->addWidget(new QLabel(QStringLiteral("% completed")));
    line->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addLayout(line);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

bool TFormProgress::report(int percent)
{
    // Out-of-range values are clamped, so 130 shows as 100 and -5 as 0.
    percent = std::clamp(percent, 0, 100);
    // The bar and the number change only when the value changes. Repeated reports of the same
    // percent redraw nothing.
    if (percent != m_bar->value()) {
        m_bar->setValue(percent);
        m_number->setText(QString::number(percent));
    }
    // Hiding does not set m_cancelled, so report(100) still returns true.
    if (percent == 100)
        hide();
    emit reported(percent);
    // A Cancel press handled here sets m_cancelled before the return below reads it.
    QApplication::processEvents();
    return !m_cancelled;
}

void TFormProgress::setCancellable(bool on)
{
    m_cancel->setEnabled(on);
}

int TFormProgress::percent() const
{
    return m_bar->value();
}

QString TFormProgress::numberText() const
{
    return m_number->text();
}

void TFormProgress::reject()
{
    // Blocked while Cancel is greyed. Escape and the window's close button both come here.
    if (!m_cancel->isEnabled())
        return;
    m_cancelled = true;
    QDialog::reject();
}
