/*
 * Shows the other connections to the database in a five-column table, with a summary line above
 * it. The constructor builds the window and calls reload() at once, and Refresh calls it again.
 * reload() reads the list through Desks::others and fills the table. It then picks one summary
 * from four cases: the read failed, the database is a local file, nobody else is connected, or a
 * count. The local-file check comes after the read, so any rows the read returns are still listed.
 */
#include "shell/ui/TDesksForm.h"

#include "data/DateText.h"
#include "data/Desks.h"
#include "shell/ui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TDesksForm::TDesksForm(Database& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("TDesksForm"));
    setWindowTitle(QStringLiteral("Who Is Connected"));
    m_summary = new QLabel;
    m_summary->setObjectName(QStringLiteral("summaryLabel"));
    m_summary->setWordWrap(true);
    // The five columns follow the order of the cells that reload() builds for each row.
    m_list = new QTableWidget(0, 5);
    m_list->setObjectName(QStringLiteral("desksList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("Computer"), QStringLiteral("User"),
                                       QStringLiteral("Server login"), QStringLiteral("Program"),
                                       QStringLiteral("Connected since")});
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("closeButton"));
    QPushButton* refresh = namedButton(QStringLiteral("&Refresh"), "refreshButton");
    buttons->addButton(refresh, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(refresh, &QPushButton::clicked, this, &TDesksForm::reload);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_summary);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(640, 300);
    // Called last, so the window opens already filled and the summary already chosen.
    reload();
}

void TDesksForm::reload()
{
    // Cleared first, so a failed read leaves an empty table instead of rows from an earlier
    // reload.
    m_list->setRowCount(0);
    QList<Desks::Desk> desks;
    try {
        desks = Desks::others(m_db);
    } catch (const DbError& e) {
        m_summary->setText(QStringLiteral("The list cannot be read: ") + e.message());
        return;
    }
    // A local file wins over the count. For a remote database, an empty list and a non-empty list
    // get different texts.
    if (!Database::isRemote(m_db.path()))
        m_summary->setText(QStringLiteral("The database is the file on this computer: no other "
                                          "desk can work on it."));
    else if (desks.isEmpty())
        m_summary->setText(QStringLiteral("No other desk is connected."));
    else
        m_summary->setText(
            QStringLiteral("%n other desk(s) connected. Start a backup or an upgrade once they "
                           "have closed Keystead.")
                .replace(QStringLiteral("%n"), QString::number(desks.size())));
    m_list->setRowCount(int(desks.size()));
    for (int r = 0; r < desks.size(); ++r) {
        const Desks::Desk& d = desks.at(r);
        // The last cell joins the date as DateText shows it with the time in the locale's short
        // format.
        const QStringList cells = {d.computer, d.osUser, d.user, d.program,
                                   DateText::show(d.since.date()) + QLatin1Char(' ') +
                                       QLocale().toString(d.since.time(), QLocale::ShortFormat)};
        for (int c = 0; c < cells.size(); ++c)
            m_list->setItem(r, c, new QTableWidgetItem(cells.at(c)));
    }
    // Sized after all cells are set, so widths fit the longest entry in each column.
    m_list->resizeColumnsToContents();
}
