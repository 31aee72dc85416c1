/*
 * Row sources hand a report's layout pass one row at a time as a QVariantList, with upper-cased
 * column names and, where known, each column's table. SqlRowSource reads a query's result, and
 * MemoryRowSource replays rows the caller already holds. PrimedRowSource reads one row ahead so a
 * caller learns whether any row exists before the pass. JoinedRowSource matches main rows against
 * a second source loaded into a hash by integer key. ColumnIndex maps plain and TABLE.COLUMN names
 * to positions in a source's rows.
 */
#include "reports/RowSource.h"

#include "data/Database.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

RowSource::~RowSource() = default;

SqlRowSource::SqlRowSource(Database& db, const QString& sql, const QVariantList& bindings)
{
    // With no bindings the text runs as it is; otherwise each value binds to its "?" by position.
    if (bindings.isEmpty()) {
        m_query = db.select(sql);
    } else {
        m_query = db.prepare(sql);
        for (int i = 0; i < bindings.size(); ++i)
            m_query.bindValue(i, bindings.at(i));
        db.execPrepared(m_query);
    }
    // Names and tables are upper-cased so ColumnIndex finds layouts' capitalised names directly.
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i) {
        m_columns << record.fieldName(i).toUpper();
        m_tables << record.field(i).tableName().toUpper();
    }
}

bool SqlRowSource::next(QVariantList& values)
{
    if (!nextRow(m_query))
        return false;
    const int n = int(m_columns.size());
    values.resize(n);
    for (int i = 0; i < n; ++i)
        values[i] = m_query.value(i);
    return true;
}

MemoryRowSource::MemoryRowSource(const QStringList& columns, QList<QVariantList> rows)
    : m_rows(std::move(rows))
{
    for (const QString& c : columns)
        m_columns << c.toUpper();
}

bool MemoryRowSource::next(QVariantList& values)
{
    if (m_at >= m_rows.size())
        return false;
    values = m_rows.at(m_at++);
    // A shorter stored row is padded with invalid values and a longer one is cut, so every row has
    // one value per column.
    values.resize(m_columns.size());
    return true;
}

PrimedRowSource::PrimedRowSource(std::unique_ptr<RowSource> inner) : m_inner(std::move(inner))
{
    // The inner source is read once at construction; the row is kept until the first next() hands
    // it over.
    m_hasFirst = m_inner->next(m_first);
}

bool PrimedRowSource::next(QVariantList& values)
{
    if (!m_firstTaken) {
        m_firstTaken = true;
        if (!m_hasFirst)
            return false;
        values = std::move(m_first);
        return true;
    }
    // When the inner source had no first row, it is not read again.
    return m_hasFirst && m_inner->next(values);
}

JoinedRowSource::JoinedRowSource(std::unique_ptr<RowSource> main, const QString& key,
                                 RowSource& table)
    : m_main(std::move(main))
{
    const QStringList mainColumns = m_main->columns();
    const QStringList mainTables = m_main->tables();
    // The main key column is left out of joined rows, and so is the table's first column, its key.
    // A joined row is the main columns without the key, then the table's columns from the second
    // on.
    m_key = int(mainColumns.indexOf(key.toUpper()));
    if (m_key < 0)
        throw DbError(QStringLiteral("The rows have no column %1 to join by.").arg(key));
    for (int i = 0; i < mainColumns.size(); ++i) {
        if (i == m_key)
            continue;
        m_columns << mainColumns.at(i);
        m_tables << mainTables.value(i);
    }
    const QStringList tableColumns = table.columns();
    const QStringList tableTables = table.tables();
    for (int i = 1; i < tableColumns.size(); ++i) {
        m_columns << tableColumns.at(i);
        m_tables << tableTables.value(i);
    }
    // Each row kept as a list of its own: the list read into is not shared, so not copied.
    QVariantList values;
    while (table.next(values))
        if (!values.isEmpty() && !values.first().isNull())
            m_table.insert(values.first().toLongLong(), values.mid(1));
}

bool JoinedRowSource::next(QVariantList& values)
{
    // Main rows with a null key or no matching table row are skipped, which makes the join an
    // inner one.
    while (m_main->next(m_row)) {
        const QVariant key = m_row.value(m_key);
        if (key.isNull())
            continue;
        const auto it = m_table.constFind(key.toLongLong());
        if (it == m_table.constEnd())
            continue;
        values.resize(m_columns.size());
        int at = 0;
        for (int i = 0; i < m_row.size(); ++i)
            if (i != m_key)
                values[at++] = std::move(m_row[i]);
        for (const QVariant& v : *it)
            values[at++] = v;
        return true;
    }
    return false;
}

ColumnIndex::ColumnIndex(const RowSource& source)
{
    const QStringList names = source.columns();
    const QStringList tables = source.tables();
    m_count = int(names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QString name = names.at(i).toUpper();
        // The first column of a name keeps it; later columns with the same name are reached only
        // through their table-qualified name.
        if (!m_index.contains(name))
            m_index.insert(name, i);
        const QString table = i < tables.size() ? tables.at(i) : QString();
        if (!table.isEmpty()) {
            const QString qualified = table.toUpper() + QLatin1Char('.') + name;
            if (!m_index.contains(qualified))
                m_index.insert(qualified, i);
        }
    }
}

int ColumnIndex::indexOf(const QString& name) const
{
    // A hit needs the same buffer, size and text, so a layout passing the same QString for every
    // line skips the hash. Comparing the text guards against a buffer reused by another name.
    for (const Known& k : m_known)
        if (k.at == name.constData() && k.size == name.size() && QStringView(k.text) == name)
            return k.index;
    // Layouts mostly name columns in capitals already: found without a copy of the name.
    const auto it = m_index.constFind(name);
    // An unknown name gives -1, and that result is remembered too.
    const int index = it != m_index.constEnd() ? *it : m_index.value(name.toUpper(), -1);
    constexpr size_t KnownNames = 32;
    Known k{name.constData(), name.size(), QString(name.constData(), name.size()), index};
    // Up to 32 names are kept; after that each new one replaces the oldest in turn, so the 33rd
    // overwrites slot 0 and the 34th slot 1.
    if (m_known.size() < KnownNames) {
        m_known.push_back(std::move(k));
    } else {
        m_known[m_nextKnown] = std::move(k);
        m_nextKnown = (m_nextKnown + 1) % KnownNames;
    }
    return index;
}
