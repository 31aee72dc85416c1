#pragma once

#include "data/TableShape.h"

// An SQL condition ("where" text without the word) with its bound values in order.
struct SqlCondition
{
    QString where;
    QVariantList binds;
};

// A statement with its bound values in order.
struct SqlStatement
{
    QString sql;
    QVariantList binds;
};

// The statements that read and write one table of a known shape: selects with conditions
// and order, the keyset conditions of paged reading, counts, inserts, updates and deletes.
// Only text and bound values: no database.
class TableSql
{
public:
    explicit TableSql(const TableShape& shape) : m_shape(shape) {}

    // "select * from TABLE [where C and EXTRA]".
    QString select(const SqlCondition& c, const QString& extra = QString()) const;
    // The paged order (order columns, then the key), descending when reversed. With
    // sortFirst the first term is an expression, so the engine sorts what the condition
    // selects instead of walking the order's index row by row.
    QString order(bool reverse, bool sortFirst = false) const;
    // Rows after / before a row in the paged order (ascending, NULLs first, then the key).
    SqlCondition after(const SqlRow& r) const;
    SqlCondition before(const SqlRow& r) const;

    // "select count(*) from TABLE [where C]".
    SqlStatement count(const SqlCondition& c) const;
    // Counts the rows of C that also pass K, at most LIMIT of them (0: all).
    SqlStatement countWithin(const SqlCondition& c, const SqlCondition& k, int limit) const;
    // How many of the first SAMPLE rows in the paged order pass C.
    SqlStatement sample(const SqlCondition& c, int sample, bool sortFirst = false) const;
    // "select EXPRESSION from TABLE [where C]".
    SqlStatement aggregate(const QString& expression, const SqlCondition& c) const;

    // Inserts the columns set (the others take the database's defaults) and returns every
    // column of the stored row.
    SqlStatement insert(const SqlRow& row, const QVector<bool>& set) const;
    // Updates the columns set of the row that ORIGINAL was; empty when none is set.
    SqlStatement update(const SqlRow& row, const QVector<bool>& set, const SqlRow& original) const;
    SqlStatement remove(const SqlRow& row) const;
    // "where" text and bound values that find one row: by its key, or, without one, by every
    // value it had (blobs left out) and "rows 1".
    SqlCondition identify(const SqlRow& row) const;

private:
    const TableShape& m_shape;
};
