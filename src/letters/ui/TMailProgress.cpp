/*
 * Shows the sending progress dialog and drives a MailBatch on a worker thread. deliver links the
 * server's stopRequested to the dialog's atomic cancel flag, starts a QThread that runs
 * batch.deliver, and runs a local event loop until that thread finishes. Each per-message callback
 * runs on the worker and crosses to the GUI thread with a blocking queued call to step(). step()
 * updates the bar, the status line or the failure list and returns whether to go on. reject() only
 * sets the flag, and the window is hidden once deliver returns.
 */
#include "letters/ui/TMailProgress.h"

#include "letters/MailBatch.h"
#include "shell/ui/Dialogs.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>
#include <memory>

TMailProgress::TMailProgress(int messages, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TMailProgress"));
    setWindowTitle(QStringLiteral("Sending e-mail"));
    setWindowModality(Qt::ApplicationModal);
    m_bar = new QProgressBar;
    m_bar->setObjectName(QStringLiteral("progressBar"));
    // A count of zero still gives the range 0..1, because a 0..0 range would turn the bar into a
    // busy indicator.
    m_bar->setRange(0, std::max(1, messages));
    m_bar->setValue(0);
    // Shows the count, for example "3 / 10".
    m_bar->setFormat(QStringLiteral("%v / %m"));
    m_status = new QLabel(QStringLiteral("Connecting to the mail server..."));
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_failures = new QPlainTextEdit;
    m_failures->setObjectName(QStringLiteral("failuresView"));
    m_failures->setReadOnly(true);
    m_failures->setPlaceholderText(QStringLiteral("Messages not sent are listed here."));
    m_failures->setFocusPolicy(Qt::ClickFocus);
    m_cancel = new QPushButton(QStringLiteral("Cancel"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &TMailProgress::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_status);
    layout->addWidget(m_failures, 1);
    layout->addLayout(buttons);
    resize(460, 240);
}

bool TMailProgress::step(int position, const MailOutcome& outcome)
{
    // The position is clamped to the maximum, so position 1 with a count of 0 fills a bar whose
    // maximum is 1.
    m_bar->setValue(std::min(position, m_bar->maximum()));
    const QString who =
        QStringLiteral("%1 <%2>").arg(outcome.recipient.name, outcome.recipient.address.trimmed());
    // A sent message only changes the status line; a failed message with an empty error text adds
    // no line to the list.
    if (outcome.status == MailOutcome::Sent)
        m_status->setText(QStringLiteral("Sent to %1").arg(who));
    else if (!outcome.error.isEmpty())
        m_failures->appendPlainText(QStringLiteral("Not sent to %1: %2").arg(who, outcome.error));
    emit stepped(position);
    // The false returned after Cancel goes back to batch.deliver through the callback.
    return !cancelled();
}

int TMailProgress::position() const
{
    return m_bar->value();
}

QStringList TMailProgress::failureLines() const
{
    const QString text = m_failures->toPlainText();
    // Empty text gives an empty list instead of one empty line.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TMailProgress::reject()
{
    // The window stays until the sending thread has stopped; the caller closes it then.
    m_cancelled = true;
    // Disabling the button makes further presses do nothing; QDialog::reject is not called, so the
    // window stays open.
    m_cancel->setEnabled(false);
    m_status->setText(QStringLiteral("Stopping..."));
}

MailBatchReport TMailProgress::deliver(MailBatch& batch, int messages, QWidget* parent)
{
    TMailProgress progress(messages, parent);
    // Captures progress by reference; this is why the hook is cleared below, before progress goes
    // out of scope.
    batch.server().stopRequested = [&progress] { return progress.cancelled(); };
    MailBatchReport report;
    Dialogs::ModalScope modal;
    progress.show();
    QEventLoop loop;
    // The worker writes report; the caller reads it only after wait(), once the thread has
    // stopped.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        report = batch.deliver([&progress](int position, const MailOutcome& outcome) {
            bool goOn = false;
            // Waits for the window, so that Cancel pressed on a step stops right there.
            QMetaObject::invokeMethod(
                &progress, [&] { return progress.step(position, outcome); },
                Qt::BlockingQueuedConnection, &goOn);
            return goOn;
        });
    }));
    // While the worker runs, loop.exec() handles GUI events, including the queued step() calls;
    // finished ends the loop.
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // Waits until the thread has ended before the unique_ptr destroys the QThread.
    worker->wait();
    progress.hide();
    // Clears the hook so the server never calls into the destroyed window.
    batch.server().stopRequested = nullptr;
    return report;
}
