#pragma once

#include "data/TableSql.h"

#include <QVector>
#include <memory>

class RowFetch;

// The rows of a selection too large to hold (history tables), read through a RowFetch in
// pages as they are wanted. The first page is read with one row more, which tells whether the
// selection needs counting at all; counting (which can mean reading the whole table) waits
// until someone asks for it. A page is read on from a row already held, in the order's
// direction or against it (keyset), else counted out from the nearer end; at most PagesKept
// pages are held, the least recently used dropped first.
//
// Rows 0 .. count()-1 are the selection's in the paged order. Rows after those belong to the
// caller (a row being inserted, or one being edited that a read carried past): held here as
// given, never read or dropped.
class PagedRows
{
public:
    using Row = SqlRow;

    static constexpr int PageSize = 200;
    static constexpr int PagesKept = 50;

    // The row being edited: a page read leaves it as it is and its page is never dropped;
    // the rows next to it are read from its stored values.
    struct Pin
    {
        int raw = -1;
        const Row* stored = nullptr;
    };

    PagedRows(const TableShape& shape, const TableSql& sql, std::shared_ptr<RowFetch> fetch);

    void setFetch(std::shared_ptr<RowFetch> fetch) { m_fetch = std::move(fetch); }

    // Forgets every row, then reads the first page of what C selects. With MAYBESPARSE (a
    // filter alone selects the rows) the order's index may be left for a sort where few rows
    // pass.
    void read(const SqlCondition& c, bool mayBeSparse);
    // Forgets every row and the selection: nothing selected.
    void clear();
    const SqlCondition& condition() const { return m_condition; }

    // The selection's rows that can be reached.
    int count() const { return m_count; }
    // True while the selection has more rows than count() and has not been counted.
    bool countPending() const { return m_countPending; }
    // Counts the selection in SQL; the caller then grows to it. Asked once: afterwards the
    // selection counts as counted, whatever the caller does.
    int countSelection();
    // Makes TOTAL rows of the selection reachable; the caller's rows stay after them.
    void grow(int total);
    // After a row of the selection was stored or deleted: forgets every page and holds
    // TOTAL rows, still of the same selection.
    void resize(int total);

    // Every row held, the caller's included; a row of a page not held is empty.
    int size() const { return int(m_rows.size()); }
    const Row& held(int raw) const { return m_rows.at(raw); }
    Row& slot(int raw) { return m_rows[raw]; }
    void append(Row r) { m_rows.append(std::move(r)); }
    void removeAt(int raw) { m_rows.removeAt(raw); }
    int rowsHeld() const;

    // A row, its page read first when it is not held.
    const Row& row(int raw, const Pin& pin);

    // The position of a row of the selection. While it is not counted: the row's place when
    // it is among the reachable rows, else -1.
    int positionOf(const Row& r);
    // positionOf, and the row kept in its place so that its page can be read from it.
    int place(const Row& r);
    // The first row of the selection in order whose column equals VALUE; empty when none.
    QVector<Row> findFirst(int column, const QVariant& value);
    // The row of the selection with the key; empty when none.
    QVector<Row> findKey(const QVariant& key);

    // Rows read from the database.
    qint64 fetched() const { return m_fetched; }

private:
    QVector<Row> fetch(const QString& sql, const QVariantList& binds, int limit = -1);
    QString orderBy(bool reverse) const;
    bool isSparse(const SqlCondition& c);
    // The N rows of the selection before a row, nearest first.
    QVector<Row> fetchBefore(const Row& r, int n);
    void loadPage(int page, const Pin& pin);
    void keepPage(int page, const Pin& pin);

    const TableShape& m_shape;
    const TableSql& m_sql;
    std::shared_ptr<RowFetch> m_fetch;

    QVector<Row> m_rows;
    int m_count = 0;
    bool m_countPending = false;
    // Pages are read sorted rather than along the order's index.
    bool m_sortPlan = false;
    SqlCondition m_condition;
    // Pages held, most recently used last.
    QVector<int> m_pagesHeld;
    qint64 m_fetched = 0;
};
