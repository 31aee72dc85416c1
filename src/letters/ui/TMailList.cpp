/*
 * Builds the mailing-list dialog: a tree with one row per recipient, in the recipients' order,
 * each row with a check box in column 0. ticked() maps the checked rows back to m_recipients by
 * row index, so a row and its recipient must stay at the same position. send() takes the ticked
 * recipients, loads the mail settings, stops on any problem they report, composes the batch on
 * this thread and hands it to TMailProgress::deliver. Once sending has finished, it shows one
 * summary whose kind depends on how the sending ended.
 */
#include "letters/ui/TMailList.h"

#include "data/Database.h"
#include "letters/MailBatch.h"
#include "letters/MailSettings.h"
#include "letters/ui/TMailProgress.h"
#include "shell/AppState.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/DialogButtons.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TMailList::TMailList(AppState& state, int kind, int days,
                     const QList<MailRules::Recipient>& recipients, QWidget* parent)
    : QDialog(parent), m_state(state), m_kind(kind), m_days(days), m_recipients(recipients)
{
    setObjectName(QStringLiteral("TMailList"));
    setWindowTitle(QStringLiteral("Mailing list"));
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("recipientList"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setHeaderLabels(
        {QStringLiteral("Ref"), QStringLiteral("Name"), QStringLiteral("E-Mail Address")});
    // Every kind except MailRules::Custom starts with all rows ticked.
    const bool ticked = kind != MailRules::Custom;
    for (const MailRules::Recipient& r : recipients) {
        // Rows are appended in recipient order; ticked() depends on row i belonging to
        // m_recipients[i].
        auto* item = new QTreeWidgetItem(m_list, {r.ref, r.name, r.address});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_list->header()->setStretchLastSection(true);
    // With no recipients there is no row to make current.
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));

    auto* checkAll = namedButton(QStringLiteral("Check &All"), "checkAllButton");
    auto* uncheckAll = namedButton(QStringLiteral("&Uncheck All"), "uncheckAllButton");
    auto* sendButton = namedButton(QStringLiteral("&Send"), "sendButton");
    sendButton->setDefault(true);
    auto* cancel = namedButton(QStringLiteral("&Cancel"), "cancelButton");
    connect(checkAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    connect(uncheckAll, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    connect(sendButton, &QPushButton::clicked, this, &TMailList::send);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(checkAll);
    buttons->addWidget(uncheckAll);
    buttons->addStretch();
    buttons->addWidget(sendButton);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(620, 400);
    m_list->setFocus();
}

QList<MailRules::Recipient> TMailList::ticked() const
{
    QList<MailRules::Recipient> chosen;
    // For example, three recipients with rows 0 and 2 checked give the first and third recipient,
    // in that order.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen << m_recipients.at(i);
    return chosen;
}

void TMailList::setAllTicked(bool on)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void TMailList::send()
{
    const QList<MailRules::Recipient> chosen = ticked();
    // Nothing ticked: Send does nothing and shows no message.
    if (chosen.isEmpty())
        return;
    MailSettings settings;
    // When guarded reports a failure while loading the settings, nothing is sent.
    if (!guarded([&] { settings = MailSettings::load(m_state.db); }))
        return;
    // A non-empty problem means the settings cannot send; the message points the user to the
    // options where the server is set up.
    const QString problem = settings.sendingProblem();
    if (!problem.isEmpty()) {
        Messages::plain(QStringLiteral("Error sending mail!\n\n") + problem +
                        QStringLiteral("\nThe mail server is set up under File > Options."));
        return;
    }

    // The messages are composed here, on the database's thread; the sending thread only talks
    // to the mail server, which may keep it waiting for a long time.
    MailBatch batch(m_state.db, settings, m_kind, m_days);
    batch.prepare(chosen);
    // Returns only after the sending thread has stopped; the number of chosen recipients sets the
    // progress bar's maximum.
    const MailBatchReport report = TMailProgress::deliver(batch, int(chosen.size()), this);

    const QString summary = report.summary();
    // A stop with no message sent is an error; otherwise ok() picks between information and a
    // warning, so a stop after two of five were sent reaches the ok() test.
    if (!report.stopReason.isEmpty() && report.count(MailOutcome::Sent) == 0)
        Messages::plain(QStringLiteral("Error sending mail!\n\n") + summary);
    else if (report.ok())
        Messages::information(summary);
    else
        Messages::warning(summary);
}
