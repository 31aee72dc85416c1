/*
 * Runs a dataset's selects against the database: each method prepares the statement, binds its
 * values by position in their order, executes it, and then reads the results with nextRow.
 */
#include "data/RowFetch.h"

#include "data/Database.h"

#include <QSqlQuery>

QVector<SqlRow> DatabaseFetch::rows(const SqlStatement& select, int columns, int limit)
{
    QSqlQuery q = m_db.prepare(select.sql);
    for (const QVariant& b : select.binds)
        q.addBindValue(b);
    m_db.execPrepared(q);
    QVector<SqlRow> out;
    // The limit is checked before nextRow, so no row past the limit is read; a negative limit
    // reads every row.
    while ((limit < 0 || out.size() < limit) && nextRow(q)) {
        SqlRow row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = q.value(i);
        out.append(std::move(row));
    }
    return out;
}

QVariant DatabaseFetch::scalar(const SqlStatement& select)
{
    QSqlQuery q = m_db.prepare(select.sql);
    for (const QVariant& b : select.binds)
        q.addBindValue(b);
    m_db.execPrepared(q);
    // A select that returns no row gives a null QVariant.
    return nextRow(q) ? q.value(0) : QVariant();
}
