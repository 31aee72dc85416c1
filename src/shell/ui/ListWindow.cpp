/*
 * Builds a list window: a grid showing the Dataset through a DatasetModel, a column of buttons,
 * and a search group below them. The buttons and the grid's open request are passed on as the
 * window's own signals. Searches store their field and text in the shared AppState, then switch
 * the Dataset's filter on or make it filter again. Callers can add further buttons to the column,
 * which ends in a stretch.
 */
#include "shell/ui/ListWindow.h"

#include "data/Dataset.h"
#include "shell/AppState.h"
#include "shell/ui/Grid.h"
#include "shell/ui/SearchGroup.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QPushButton* button(const char* text, const char* name)
{
    auto* b = new QPushButton(QLatin1String(text));
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

ListWindow::ListWindow(AppState& state, Dataset& table, const QList<DatasetModel::Column>& columns,
                       const QList<QPair<QString, QString>>& fields, QWidget* parent)
    : QWidget(parent), m_state(state), m_table(table), m_fields(fields)
{
    setObjectName(QStringLiteral("listWindow"));
    // The grid gets its model before bindSelection(), because selectionModel() is only there once
    // a model is set.
    m_grid = new Grid;
    m_grid->setObjectName(QStringLiteral("grid"));
    m_model = new DatasetModel(table, columns, this);
    m_grid->setModel(m_model);
    m_model->bindSelection(m_grid->selectionModel());
    connect(m_grid, &Grid::openRequested, this, &ListWindow::editRequested);

    m_new = button("&New...", "newButton");
    m_edit = button("&Edit...", "editButton");
    m_delete = button("&Delete", "deleteButton");
    m_print = button("&Print", "printButton");
    // Disabled until the window binds it to what it prints (ListPrint).
    m_print->setEnabled(false);
    connect(m_new, &QPushButton::clicked, this, &ListWindow::newRequested);
    connect(m_edit, &QPushButton::clicked, this, &ListWindow::editRequested);
    connect(m_delete, &QPushButton::clicked, this, &ListWindow::deleteRequested);
    connect(m_print, &QPushButton::clicked, this, &ListWindow::printRequested);

    m_searchGroup = new SearchGroup(QStringLiteral("Search"), fields);
    connect(m_searchGroup, &SearchGroup::searchRequested, this, &ListWindow::search);
    connect(m_searchGroup, &SearchGroup::clearRequested, this, &ListWindow::clearSearch);

    // Items in order: four buttons, a spacing, the search group, then the stretch, which stays
    // last so addButton() can insert just above it.
    m_buttons = new QVBoxLayout;
    for (QPushButton* b : {m_new, m_edit, m_delete, m_print})
        m_buttons->addWidget(b);
    m_buttons->addSpacing(12);
    m_buttons->addWidget(m_searchGroup);
    m_buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(m_buttons);
}

QComboBox* ListWindow::fieldBox() const
{
    return m_searchGroup->fieldBox();
}

QLineEdit* ListWindow::criteriaEdit() const
{
    return m_searchGroup->criteriaEdit();
}

QPushButton* ListWindow::searchButton() const
{
    return m_searchGroup->searchButton();
}

QPushButton* ListWindow::clearButton() const
{
    return m_searchGroup->clearButton();
}

void ListWindow::addButton(QPushButton* b)
{
    // count() - 1 is the stretch's index, so the new button lands after the search group and above
    // the stretch, which keeps the column pushed to the top.
    m_buttons->insertWidget(m_buttons->count() - 1, b);
}

void ListWindow::insertButtonAfter(QPushButton* after, QPushButton* b)
{
    // A button not in the column gives -1; the new one is then added at the end, as addButton()
    // does, rather than at index 0.
    const int at = m_buttons->indexOf(after);
    if (at < 0)
        addButton(b);
    else
        m_buttons->insertWidget(at + 1, b);
}

// A blank or all-space criterion is ignored and the current filter is kept. Otherwise the field
// and the untrimmed text go to the shared state before the dataset is touched. A dataset already
// filtered is refiltered with the new values; an unfiltered one is switched to filtered.
void ListWindow::search()
{
    QLineEdit* criteria = criteriaEdit();
    if (criteria->text().trimmed().isEmpty())
        return;
    m_state.SearchField = m_searchGroup->field();
    m_state.SearchText = criteria->text();
    if (m_table.isFiltered())
        m_table.refilter();
    else
        m_table.setFiltered(true);
}

// The filter is switched off and the box emptied, but SearchField and SearchText stay in the
// shared state.
void ListWindow::clearSearch()
{
    m_table.setFiltered(false);
    criteriaEdit()->clear();
}
