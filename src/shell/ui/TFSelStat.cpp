/*
 * Runs a list picker in one of two modes, chosen by the constructor. The default constructor makes
 * the maintenance status list with a single OK button; its position is read through
 * selectedIndex() and its text through selectedText(). shared() keeps one such dialog for the
 * whole run, so its current row carries over between uses. The constructor that takes a label and
 * items allows several choices, and selectedRows() reports them. Its accept() refuses an empty
 * choice.
 */
#include "shell/ui/TFSelStat.h"

#include "shell/Messages.h"
#include "shell/ui/DialogButtons.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

TFSelStat::TFSelStat(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFSelStat"));
    setWindowTitle(QStringLiteral("Maintenance Status"));
    auto* label = new QLabel(QStringLiteral("Status of Maintenance"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("statusList"));
    // selectedIndex() returns positions in this order. The trailing space in "ALL " is part of the
    // text that selectedText() returns.
    m_list->addItems({QStringLiteral("ALL "), QStringLiteral("OPEN"), QStringLiteral("RESOLVED"),
                      QStringLiteral("CLOSED"), QStringLiteral("POSTPONED")});
    // Row 0 starts current, so the first use means no restriction.
    m_list->setCurrentRow(0);
    label->setBuddy(m_list);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    resize(260, 240);
}

TFSelStat::TFSelStat(const QString& label, const QStringList& items, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFSelStat"));
    setWindowTitle(QStringLiteral("Select"));
    auto* caption = new QLabel(label);
    caption->setObjectName(QStringLiteral("promptLabel"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("choiceList"));
    // In MultiSelection a click toggles each item on its own, with no modifier key needed.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->addItems(items);
    caption->setBuddy(m_list);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_list, 1);
    layout->addWidget(okCancelButtons(this));
    resize(300, 360);
}

void TFSelStat::selectAll()
{
    m_list->selectAll();
}

QList<int> TFSelStat::selectedRows() const
{
    QList<int> rows;
    // Walks every item in order, so the result is sorted. If items 4 and 1 are selected, the
    // result is {1, 4}.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            rows << i;
    return rows;
}

void TFSelStat::accept()
{
    // Only the several-choice mode is checked. The status list accepts whatever row is current.
    if (m_list->selectionMode() == QAbstractItemView::MultiSelection && selectedRows().isEmpty()) {
        Messages::warning(QStringLiteral("No item selected"));
        return;
    }
    QDialog::accept();
}

TFSelStat& TFSelStat::shared()
{
    // QPointer turns null if the dialog is deleted elsewhere, so the next call makes a new one.
    static QPointer<TFSelStat> instance;
    if (!instance) {
        instance = new TFSelStat;
        // Removed while the application object still exists, before widgets become invalid.
        qAddPostRoutine([] { delete instance.data(); });
    }
    return *instance;
}

int TFSelStat::selectedIndex() const
{
    // Gives -1 when no row is current.
    return m_list->currentRow();
}

QString TFSelStat::selectedText() const
{
    // Gives an empty text when no item is current.
    return m_list->currentItem() ? m_list->currentItem()->text() : QString();
}
