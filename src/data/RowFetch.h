#pragma once

#include "data/TableSql.h"

class Database;

// Where a dataset's reads go: every select it runs to read, count, place or search rows
// passes here, so that a test can see what moving, searching or scrolling costs.
class RowFetch
{
public:
    virtual ~RowFetch() = default;
    // The rows a select gives (COLUMNS values each), at most LIMIT of them (all when negative).
    virtual QVector<SqlRow> rows(const SqlStatement& select, int columns, int limit) = 0;
    // The first value of the first row; NULL when there is none.
    virtual QVariant scalar(const SqlStatement& select) = 0;
};

// Reads from the database.
class DatabaseFetch final : public RowFetch
{
public:
    explicit DatabaseFetch(Database& db) : m_db(db) {}
    QVector<SqlRow> rows(const SqlStatement& select, int columns, int limit) override;
    QVariant scalar(const SqlStatement& select) override;

private:
    Database& m_db;
};
