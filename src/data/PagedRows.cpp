#include "data/PagedRows.h"

#include "data/RowFetch.h"

#include <algorithm>

PagedRows::PagedRows(const TableShape& shape, const TableSql& sql, std::shared_ptr<RowFetch> fetch)
    : m_shape(shape), m_sql(sql), m_fetch(std::move(fetch))
{
}

QVector<PagedRows::Row> PagedRows::fetch(const QString& sql, const QVariantList& binds, int limit)
{
    QVector<Row> rows = m_fetch->rows({sql, binds}, m_shape.columnCount(), limit);
    m_fetched += rows.size();
    return rows;
}

QString PagedRows::orderBy(bool reverse) const
{
    return QStringLiteral(" order by ") + m_sql.order(reverse, m_sortPlan);
}

int PagedRows::rowsHeld() const
{
    int n = 0;
    for (const Row& r : m_rows)
        n += r.isEmpty() ? 0 : 1;
    return n;
}

void PagedRows::clear()
{
    m_rows.clear();
    m_rows.squeeze();
    m_pagesHeld.clear();
    m_count = 0;
    m_countPending = false;
}

bool PagedRows::isSparse(const SqlCondition& c)
{
    // Only on a numeric or date order; a text order's index is walked whatever the filter.
    const TableShape::Kind first = m_shape.kind(m_shape.orderColumns().first());
    using Kind = TableShape::Kind;
    if (c.where.isEmpty() ||
        (first != Kind::Int && first != Kind::Date && first != Kind::Money && first != Kind::Real))
        return false;
    // Walking the order's index finds a page of a filter that few rows pass only after
    // reading most of the table one row at a time; a scan of it, sorted, is many times faster.
    // How many of the first rows in order pass tells which of the two a page costs less.
    constexpr int Sample = 2000;
    constexpr int Enough = 20; // a page within some 20,000 rows of the index
    return m_fetch->scalar(m_sql.sample(c, Sample)).toInt() < Enough;
}

void PagedRows::read(const SqlCondition& c, bool mayBeSparse)
{
    // The old rows go first: a large selection is never held twice.
    clear();
    m_condition = c;
    m_sortPlan = false; // the sample walks the index
    m_sortPlan = mayBeSparse && isSparse(c);
    // One row more than a page tells whether the selection needs counting at all.
    QVector<Row> first =
        fetch(m_sql.select(c) + orderBy(false) + QStringLiteral(" rows 1 to %1").arg(PageSize + 1),
              c.binds);
    int count = int(first.size());
    if (count > PageSize) {
        // Counting may take a scan of the whole table: it waits until a row past the first
        // page is wanted.
        count = PageSize;
        m_countPending = true;
        first.resize(PageSize);
        m_fetched -= 1;
    }
    m_count = count;
    m_rows = std::move(first);
    if (m_count > 0)
        m_pagesHeld << 0;
}

int PagedRows::countSelection()
{
    m_countPending = false;
    return m_fetch->scalar(m_sql.count(m_condition)).toInt();
}

void PagedRows::grow(int total)
{
    // Fewer rows than the page read: rows went meanwhile, and those read stay as they are.
    if (total <= m_count)
        return;
    m_rows.insert(m_count, total - m_count, Row());
    m_count = total;
}

void PagedRows::resize(int total)
{
    m_rows.clear();
    m_rows.squeeze();
    m_rows.resize(total);
    m_pagesHeld.clear();
    m_count = total;
}

QVector<PagedRows::Row> PagedRows::fetchBefore(const Row& r, int n)
{
    const SqlCondition& c = m_condition;
    const SqlCondition k = m_sql.before(r);
    const QString order = orderBy(true);
    const int first = m_shape.orderColumns().first();
    const QVariant bound = r.at(first);
    if (bound.isNull())
        return fetch(m_sql.select(c, k.where) + order + QStringLiteral(" rows %1").arg(n),
                     c.binds + k.binds);
    // A bound on the first column lets the engine walk its index down from there. Rows whose
    // first column is NULL come before all others: read after the rest.
    QVector<Row> rows =
        fetch(m_sql.select(c, m_shape.quoted(first) + QStringLiteral(" <= ? and ") + k.where) +
                  order + QStringLiteral(" rows %1").arg(n),
              c.binds + QVariantList{m_shape.bindable(first, bound)} + k.binds);
    if (rows.size() < n)
        rows << fetch(
            m_sql.select(c, m_shape.quoted(first) + QStringLiteral(" is null and ") + k.where) +
                order + QStringLiteral(" rows %1").arg(n - rows.size()),
            c.binds + k.binds);
    return rows;
}

int PagedRows::positionOf(const Row& r)
{
    const SqlCondition& c = m_condition;
    auto count = [&](const SqlCondition& k, int limit) {
        return m_fetch->scalar(m_sql.countWithin(c, k, limit)).toInt();
    };
    if (m_countPending) {
        // Only the first rows can be reached: the row is one of them, or it has no place yet.
        const int before = count(m_sql.before(r), m_count);
        return before < m_count ? before : -1;
    }
    // New and recent rows are usually near the end: count what follows when that is little.
    constexpr int Near = 2000;
    const int following = count(m_sql.after(r), Near);
    if (following < Near)
        return std::max(0, m_count - 1 - following);
    return count(m_sql.before(r), 0);
}

int PagedRows::place(const Row& r)
{
    const int at = positionOf(r);
    if (at >= 0 && at < m_count && m_rows.at(at).isEmpty())
        m_rows[at] = r;
    return at;
}

QVector<PagedRows::Row> PagedRows::findFirst(int column, const QVariant& value)
{
    const SqlCondition& c = m_condition;
    return fetch(m_sql.select(c, m_shape.quoted(column) + QStringLiteral(" = ?")) + orderBy(false) +
                     QStringLiteral(" rows 1"),
                 c.binds + QVariantList{m_shape.bindable(column, value)}, 1);
}

QVector<PagedRows::Row> PagedRows::findKey(const QVariant& key)
{
    const SqlCondition& c = m_condition;
    const int keyCol = m_shape.keyColumn();
    return fetch(m_sql.select(c, m_shape.quoted(keyCol) + QStringLiteral(" = ?")),
                 c.binds + QVariantList{m_shape.bindable(keyCol, key)}, 1);
}

void PagedRows::keepPage(int page, const Pin& pin)
{
    m_pagesHeld.removeAll(page);
    m_pagesHeld.append(page);
    const int pinnedPage = (pin.raw >= 0 && pin.raw < m_count) ? pin.raw / PageSize : -1;
    while (m_pagesHeld.size() > PagesKept) {
        int i = 0;
        while (i < m_pagesHeld.size() && m_pagesHeld.at(i) == pinnedPage)
            ++i;
        if (i >= m_pagesHeld.size() - 1)
            break;
        const int dropped = m_pagesHeld.takeAt(i);
        const int end = std::min(m_count, (dropped + 1) * PageSize);
        for (int raw = dropped * PageSize; raw < end; ++raw)
            m_rows[raw] = Row();
    }
}

void PagedRows::loadPage(int page, const Pin& pin)
{
    const int from = page * PageSize;
    const int to = std::min(m_count, from + PageSize);
    const int wanted = to - from;
    if (wanted <= 0)
        return;
    const SqlCondition& c = m_condition;
    auto stored = [&](int raw) -> const Row& {
        return (raw == pin.raw && pin.stored && !pin.stored->isEmpty()) ? *pin.stored
                                                                        : m_rows.at(raw);
    };
    // A row already placed inside the page or just after it (one that was stored or found):
    // the page is read from it, both ways, rather than counted out from an end.
    int anchor = -1;
    for (int raw = from; raw <= std::min(to, m_count - 1) && anchor < 0; ++raw)
        if (!m_rows.at(raw).isEmpty())
            anchor = raw;
    QVector<Row> rows;
    if (from > 0 && !m_rows.at(from - 1).isEmpty()) {
        // Going on from the page before: start after its last row.
        const SqlCondition k = m_sql.after(stored(from - 1));
        rows = fetch(m_sql.select(c, k.where) + orderBy(false) +
                         QStringLiteral(" rows %1").arg(wanted),
                     c.binds + k.binds);
    } else if (anchor >= 0) {
        const Row& a = stored(anchor);
        if (anchor > from) {
            rows = fetchBefore(a, anchor - from);
            std::reverse(rows.begin(), rows.end());
            // Rows gone meanwhile: the anchor keeps its place.
            while (rows.size() < anchor - from)
                rows.prepend(Row());
        }
        if (anchor < to) {
            rows << a;
            if (anchor + 1 < to) {
                const SqlCondition k = m_sql.after(a);
                rows << fetch(m_sql.select(c, k.where) + orderBy(false) +
                                  QStringLiteral(" rows %1").arg(to - anchor - 1),
                              c.binds + k.binds);
            }
        }
    } else if (m_countPending || from <= m_count - to) {
        rows = fetch(m_sql.select(c) + orderBy(false) +
                         QStringLiteral(" rows %1 to %2").arg(from + 1).arg(to),
                     c.binds);
    } else {
        // Nearer the end: walk the order backwards.
        rows = fetch(m_sql.select(c) + orderBy(true) +
                         QStringLiteral(" rows %1 to %2").arg(m_count - to + 1).arg(m_count - from),
                     c.binds);
        std::reverse(rows.begin(), rows.end());
    }
    for (int i = 0; i < wanted; ++i) {
        Row r = i < rows.size() ? rows.at(i) : Row();
        if (r.isEmpty())
            // Rows gone since the count read as empty rows rather than being asked for again.
            r = m_shape.nullRow();
        if (from + i != pin.raw)
            m_rows[from + i] = std::move(r);
    }
    keepPage(page, pin);
}

const PagedRows::Row& PagedRows::row(int raw, const Pin& pin)
{
    if (raw >= 0 && raw < m_count) {
        if (m_rows.at(raw).isEmpty())
            loadPage(raw / PageSize, pin);
        else
            keepPage(raw / PageSize, pin);
    }
    return m_rows.at(raw);
}
