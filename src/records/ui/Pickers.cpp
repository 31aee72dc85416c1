/*
 * Implements the search-as-you-type picker dialogs. A change to the search text or the field
 * choice calls requery, which runs the PickerQuery, replaces the rows in PickerRowsModel and
 * selects the first row. accept refuses when nothing is selected, and selectedId and selectedText
 * read the chosen row by the query's column names. The building, unit, tenant and vendor pickers
 * each supply their own query. The unit picker adds a Refresh button, and the tenant picker can
 * switch to its wait-list query.
 */
#include "records/ui/Pickers.h"

#include "data/Database.h"
#include "shell/Guarded.h"
#include "shell/Messages.h"
#include "shell/ui/DialogButtons.h"
#include "shell/ui/Grid.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

// The rows of the last query, showing the picker's listed columns.
class PickerRowsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Each listed column is mapped to its position in the result, or -1 when absent. Listing SUITE
    // and RENT against result names APID, SUITE, RENT gives {1, 2}.
    void setRows(PickerQuery::Rows rows, const QStringList& columns, const QStringList& titles)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_titles = titles;
        m_fields.clear();
        for (const QString& c : columns)
            m_fields << m_rows.column(c);
        endResetModel();
    }
    const PickerQuery::Rows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.values.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_fields.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return QVariant();
        const int f = m_fields.value(index.column(), -1);
        if (f < 0)
            return QVariant();
        const QVariant& v = m_rows.values.at(index.row()).at(f);
        // A NULL from the database comes back as an invalid QVariant, so the cell stays blank.
        return v.isNull() ? QVariant() : v;
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_titles.value(section);
        return QVariant();
    }

private:
    PickerQuery::Rows m_rows;
    QStringList m_titles;
    QVector<int> m_fields;
};

SearchPicker::SearchPicker(Database& db, const PickerQuery& query, QWidget* parent)
    : QDialog(parent), m_db(db), m_query(query)
{
    setWindowTitle(query.caption);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("searchEdit"));
    // The filter lets the list be navigated without leaving the search box; see eventFilter.
    m_search->installEventFilter(this);
    m_field = new QComboBox;
    m_field->setObjectName(QStringLiteral("fieldBox"));
    for (const PickerQuery::Field& f : query.fields)
        m_field->addItem(f.caption);

    m_model = new PickerRowsModel(this);
    auto* grid = new Grid;
    m_list = grid;
    m_list->setObjectName(QStringLiteral("list"));
    m_list->setModel(m_model);
    // A Grid open request goes through accept, so it gets the same no-selection check as Ok.
    connect(grid, &Grid::openRequested, this, &SearchPicker::accept);

    auto* ok = namedButton(QStringLiteral("Ok"), "okButton");
    auto* cancel = namedButton(QStringLiteral("Cancel"), "cancelButton");
    connect(ok, &QPushButton::clicked, this, &SearchPicker::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("Search"));
    searchLabel->setBuddy(m_search);
    auto* fieldLabel = new QLabel(QStringLiteral("Field"));
    fieldLabel->setBuddy(m_field);
    top->addWidget(searchLabel);
    top->addWidget(m_search, 1);
    top->addSpacing(12);
    top->addWidget(fieldLabel);
    top->addWidget(m_field);
    auto* bottom = new QHBoxLayout;
    bottom->setObjectName(QStringLiteral("buttonRow"));
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addLayout(bottom);
    // Now that it sits in the dialog: Enter in the search box chooses.
    ok->setDefault(true);
    resize(860, 440);

    // Every keystroke or field change runs a new query; the combo index picks the entry in
    // query.fields.
    connect(m_search, &QLineEdit::textChanged, this, [this] { requery(); });
    connect(m_field, &QComboBox::currentIndexChanged, this, [this] { requery(); });
    m_search->setFocus();
    // The first query runs with blank text and lists every row.
    requery();
}

void SearchPicker::setQuery(const PickerQuery& query)
{
    m_query = query;
    setWindowTitle(query.caption);
    requery();
}

void SearchPicker::requery(bool withText)
{
    PickerQuery::Rows rows;
    guarded([&] {
        // With withText false the query runs with empty text, listing every row while the box
        // keeps what was typed.
        rows = m_query.run(m_db, m_field->currentIndex(), withText ? m_search->text() : QString());
    });
    m_model->setRows(std::move(rows), m_query.columns, m_query.titles);
    // The top row is selected after each query, so Enter or Ok picks the first match.
    if (m_model->rowCount() > 0)
        m_list->selectRow(0);
}

int SearchPicker::selectedRow() const
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

int SearchPicker::selectedId() const
{
    // -1 when nothing is selected or the result lacks the key column.
    const int row = selectedRow();
    const int key = m_model->rows().column(m_query.keyColumn);
    if (row < 0 || key < 0)
        return -1;
    return m_model->rows().values.at(row).at(key).toInt();
}

// With text columns FIRSTNAME and LASTNAME this gives "Ann Lee"; a column missing from the result
// adds an empty part but keeps its blank.
QString SearchPicker::selectedText() const
{
    const int row = selectedRow();
    if (row < 0)
        return QString();
    QStringList parts;
    for (const QString& c : m_query.textColumns) {
        const int f = m_model->rows().column(c);
        parts << (f < 0 ? QString() : m_model->rows().values.at(row).at(f).toString());
    }
    return parts.join(QLatin1Char(' '));
}

void SearchPicker::accept()
{
    if (selectedRow() < 0) {
        Messages::show({QStringLiteral("item"), Message::Warning, Message::Ok,
                        QStringLiteral("No item Selected")});
        return;
    }
    QDialog::accept();
}

bool SearchPicker::eventFilter(QObject* watched, QEvent* event)
{
    // The arrow and page keys in the search box move through the list.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            // The key goes to the list, and returning true keeps the line edit from handling it
            // too.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

TSelBuild::TSelBuild(Database& db, QWidget* parent)
    : SearchPicker(db, PickerQuery::building(), parent)
{
    setObjectName(QStringLiteral("TSelBuild"));
}

TFSelApart::TFSelApart(Database& db, QWidget* parent)
    : SearchPicker(db, PickerQuery::unit(), parent)
{
    setObjectName(QStringLiteral("TFSelApart"));
    auto* refresh = namedButton(QStringLiteral("Refresh"), "refreshButton");
    // Lists every unit again; the search text stays in the box.
    connect(refresh, &QPushButton::clicked, this, [this] { requery(false); });
    // The button row is found by its object name, and Refresh goes in at its start, before the
    // stretch.
    if (auto* row = findChild<QHBoxLayout*>(QStringLiteral("buttonRow")))
        row->insertWidget(0, refresh);
}

TSelTen::TSelTen(Database& db, QWidget* parent) : SearchPicker(db, PickerQuery::tenant(), parent)
{
    setObjectName(QStringLiteral("TSelTen"));
}

void TSelTen::setWaitListMode(bool on)
{
    // The query is swapped for the wait-list one and run again, with the field choice and search
    // text unchanged.
    setQuery(PickerQuery::tenant(on));
}

TSelVen::TSelVen(Database& db, QWidget* parent) : SearchPicker(db, PickerQuery::vendor(), parent)
{
    setObjectName(QStringLiteral("TSelVen"));
}

QString TSelVen::selectedIdText() const
{
    const int id = selectedId();
    // A missing id (-1) becomes an empty string.
    return id < 0 ? QString() : QString::number(id);
}
