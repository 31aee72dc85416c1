/*
 * Adapts a Dataset to a Qt table model: each listed column is resolved to a dataset field index,
 * cells are read through the dataset's shown rows, and formatValue turns them into text. Dataset
 * signals drive model resets, single-row repaints and incremental appends. A bound selection model
 * and the dataset's current row follow each other through selectCurrent and onSelectionRowChanged,
 * with m_syncing stopping each side from re-triggering the other. Every call that may read the
 * database catches DbError and hands it to DataErrors::report, because view callbacks must not
 * throw.
 */
#include "data/DatasetModel.h"

#include "data/DateText.h"

#include <QItemSelectionModel>

DatasetModel::DatasetModel(Dataset& dataset, const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(columns)
{
    resolveFields();
    connect(&m_dataset, &Dataset::rowsAboutToReset, this, [this] { beginResetModel(); });
    // Field indices are resolved again on every reset so they match the columns the dataset knows
    // by then; an unknown field resolves to -1 and its cells show empty.
    connect(&m_dataset, &Dataset::rowsReset, this, [this] {
        resolveFields();
        endResetModel();
        // A model reset leaves the selection model without a current row, so the dataset's current
        // row is selected again.
        selectCurrent();
    });
    connect(&m_dataset, &Dataset::rowChanged, this, [this](int row) {
        // rowChanged may name -1 or a row the model does not report (a blank model reports none),
        // and without columns there is no last index to repaint.
        if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    connect(&m_dataset, &Dataset::currentChanged, this, &DatasetModel::selectCurrent);
    connect(&m_dataset, &Dataset::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(&m_dataset, &Dataset::rowsAppended, this, [this] { endInsertRows(); });
}

void DatasetModel::resolveFields()
{
    m_fields.clear();
    for (const Column& c : m_columns)
        m_fields << m_dataset.fieldIndex(c.field);
}

void DatasetModel::setBlank(bool on)
{
    if (on == m_blank)
        return;
    beginResetModel();
    m_blank = on;
    endResetModel();
    selectCurrent();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_blank)
        return 0;
    // Views ask from inside painting and layout, where nothing may be thrown. The rows are
    // read when a view first asks for them. A selection not counted yet shows the rows that
    // can be reached; the view asks for the rest when it is scrolled to them (fetchMore).
    try {
        // The first time a view asks, this reads the rows. An uncounted paged selection then
        // reports only the rows it can reach.
        m_dataset.load();
        return m_dataset.rowsAvailable();
    } catch (const DbError& e) {
        DataErrors::report(e);
        return 0;
    }
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid())
        return false;
    try {
        m_dataset.load();
        return m_dataset.canFetchMore();
    } catch (const DbError& e) {
        DataErrors::report(e);
        return false;
    }
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid())
        return;
    try {
        m_dataset.fetchMore();
    } catch (const DbError& e) {
        DataErrors::report(e);
    }
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QString DatasetModel::formatValue(const QVariant& value, Format format)
{
    switch (format) {
    case Format::Plain:
        break;
    case Format::Money:
        return value.isNull() ? QString() : Dataset::toMoney(value).format();
    case Format::Whole: {
        if (value.isNull())
            return QString();
        const Money m = Dataset::toMoney(value);
        const qint64 units = m.units();
        const qint64 half = Money::Scale / 2;
        // Rounds half away from zero. If Scale were 100, then 250 units gives (250 + 50) / 100 =
        // 3, and -250 gives (-250 - 50) / 100 = -3.
        return QString::number((units >= 0 ? units + half : units - half) / Money::Scale);
    }
    case Format::Date:
        return DateText::show(value.toDate());
    case Format::YesNo:
        return value.toInt() != 0 ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    // Plain falls through to here, so binary memo bytes show as text.
    return Database::memoText(value);
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    // rowCount() reads the dataset when it has not been read yet, so an index past the reachable
    // rows is rejected before any value is read.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= m_columns.size())
        return QVariant();
    const Column& c = m_columns.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return c.format == Format::Money || c.format == Format::Whole
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole)
        return QVariant();
    const int field = m_fields.at(index.column());
    if (field < 0)
        return QVariant();
    QVariant v;
    try {
        v = m_dataset.valueAt(index.row(), field);
    } catch (const DbError& e) {
        // A cell that cannot be read shows empty rather than unwinding through the view.
        DataErrors::report(e);
        return QVariant();
    }
    if (role == Qt::EditRole)
        return v;
    const QString text = formatValue(v, c.format);
    // An empty tooltip is returned as null, so no tooltip box appears.
    if (role == Qt::ToolTipRole && text.isEmpty())
        return QVariant();
    return text;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns.at(section).title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void DatasetModel::bindSelection(QItemSelectionModel* selection)
{
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    if (!selection)
        return;
    Q_ASSERT(selection->model() == this);
    connect(
        selection, &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& current, const QModelIndex&) { onSelectionRowChanged(current); });
    selectCurrent();
}

void DatasetModel::onSelectionRowChanged(const QModelIndex& current)
{
    // Ignores the change that selectCurrent itself makes.
    if (m_syncing || !current.isValid())
        return;
    try {
        if (current.row() == m_dataset.currentIndex())
            return;
        m_dataset.moveTo(current.row());
    } catch (const DbError& e) {
        // The pending edit could not be posted, or the row could not be read.
        DataErrors::report(e);
    }
    // Runs whether or not the move succeeded, so a failed move puts the selection back on the
    // dataset's row.
    selectCurrent();
}

void DatasetModel::selectCurrent()
{
    if (!m_selection || m_syncing)
        return;
    int row = -1;
    try {
        row = m_dataset.currentIndex();
    } catch (const DbError& e) {
        DataErrors::report(e);
    }
    // Set around setCurrentIndex, whose currentRowChanged would otherwise try to move the dataset
    // again.
    m_syncing = true;
    if (row < 0 || m_columns.isEmpty() || m_blank) {
        m_selection->clear();
    } else {
        const QModelIndex cur = m_selection->currentIndex();
        // Keeps the column the user was in; the first column when there is no current index.
        const int column = cur.isValid() ? cur.column() : 0;
        m_selection->setCurrentIndex(index(row, column), QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
    }
    m_syncing = false;
}
