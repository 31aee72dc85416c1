/*
 * Holds the rows of one database table for browsing and editing, either all in memory or read in
 * pages through PagedRows, with a list of shown rows that maps each shown index to a held raw row.
 * Rows are read lazily: open() only learns the columns, and the first use calls load(), which
 * reads a linked master first and then selects rows by the link value and an SQL filter. One row
 * at a time is inserted or edited; post() writes it with SQL and places it again among the rows,
 * while cancel() restores it. Display columns, computed or looked up in another dataset, are
 * numbered after the table's columns. Every change of the rows bumps a version number, which
 * look-up columns use to know when to rebuild their index, and is announced through reset, change
 * and state signals.
 */
#include "data/Dataset.h"

#include "data/PagedRows.h"
#include "data/RowFetch.h"
#include "data/SqlText.h"
#include "data/TableSql.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

// A display column. A look-up keeps an index of the other dataset's shown rows by key,
// rebuilt when that dataset's version moves on.
struct Dataset::Display
{
    QString name;
    Compute compute;
    // A guarded pointer, so it reads as null once the other dataset is destroyed and the look-up
    // then gives null.
    QPointer<Dataset> other;
    QString keyHere;
    QString keyThere;
    QString resultThere;

    // Starts at the largest value so the first look-up builds the index; together with builtFor it
    // tells whether the index still matches the other dataset's rows.
    mutable quint64 builtVersion = ~quint64(0);
    mutable const Dataset* builtFor = nullptr;
    mutable Kind thereKind = Kind::Text;
    mutable int thereResult = -1;
    // Keys map to the first shown raw row holding them: whole-number keys in ints, all other kinds
    // in texts as one normalised string, as chosen by thereKind.
    mutable QHash<qint64, int> ints;
    mutable QHash<QString, int> texts;
};

namespace DataErrors {

namespace {
// A function-local static, so it exists before any dataset reports; it stays empty until
// setReporter is called.
Reporter& reporter()
{
    static Reporter r;
    return r;
}
} // namespace

void setReporter(Reporter r)
{
    reporter() = std::move(r);
}

// With no reporter set the error is dropped.
void report(const DbError& error)
{
    if (reporter())
        reporter()(error);
}

} // namespace DataErrors

// Rows are read through a DatabaseFetch on the same database until setFetch replaces it.
Dataset::Dataset(Database& db, const QString& table, const QString& keyField,
                 const QString& orderBy, QObject* parent)
    : QObject(parent), m_db(db), m_table(table), m_keyField(keyField), m_orderBy(orderBy),
      m_fetch(std::make_shared<DatabaseFetch>(db))
{
}

// A null fetch restores the default database fetch; paged rows are handed the new one so both read
// through the same source.
void Dataset::setFetch(std::shared_ptr<RowFetch> fetch)
{
    m_fetch = fetch ? std::move(fetch) : std::make_shared<DatabaseFetch>(m_db);
    if (m_pages)
        m_pages->setFetch(m_fetch);
}

Dataset::~Dataset() = default;

// Paging decides how rows are held and read, so it can only change while the table is closed.
void Dataset::setPaged(bool on)
{
    if (m_open)
        throw DbError(QStringLiteral("The table %1 is open already.").arg(m_table));
    m_paged = on;
}

// ---- reading -------------------------------------------------------------------------

void Dataset::describe()
{
    // The always-false condition returns no rows, only the column layout that TableShape is built
    // from.
    const QString sql = QStringLiteral("select * from ") + m_table + QStringLiteral(" where 1=0");
    QSqlQuery q = m_db.select(sql);
    m_shape =
        TableShape(m_table, TableShape::columnsOf(q.record()), m_keyField, m_orderBy, m_paged);
    m_keyCol = m_shape.keyColumn();
}

// Opening learns the columns and resets all row and edit state, but reads no rows; load() does
// that on first use.
void Dataset::open()
{
    // Reopening a loaded dataset first posts a pending insert or edit, so it is stored rather than
    // dropped.
    if (m_open && m_loaded)
        checkBrowse();
    // Only a dataset that was open already has views to warn before its rows go.
    const bool announce = m_open;
    describe();
    if (announce)
        emit rowsAboutToReset();
    m_rows.clear();
    // The paged store is made once and kept across reopenings; it is cleared instead.
    if (m_paged && !m_pages)
        m_pages = std::make_unique<PagedRows>(m_shape, m_sql, m_fetch);
    if (m_pages)
        m_pages->clear();
    m_state = State::Browse;
    m_editRaw = -1;
    m_rawBeforeInsert = -1;
    m_original.clear();
    m_modified.fill(false, m_shape.columnCount());
    m_open = true;
    m_loaded = false;
    m_visible.clear();
    m_current = -1;
    // Bumped so look-up columns built on the old rows rebuild.
    ++m_version;
    emit rowsReset();
    emit currentChanged();
}

void Dataset::load()
{
    if (!m_open || m_loaded)
        return;
    // The master first: as it is read, this dataset follows it and is read too.
    if (m_master && m_master->isOpen())
        m_master->load();
    // Loading the master emits its loaded signal, and onMasterLoaded may already have read this
    // dataset.
    if (m_loaded)
        return;
    // Marked first: a failed read leaves the dataset empty until it is read again.
    m_loaded = true;
    try {
        readSelection();
    } catch (const DbError&) {
        m_rows.clear();
        if (m_pages)
            m_pages->clear();
        m_visible.clear();
        m_current = -1;
        ++m_version;
        throw;
    }
    fillVisible();
    // The first shown row becomes current, or none when nothing is shown.
    m_current = m_visible.isEmpty() ? -1 : 0;
    ++m_version;
    emit loaded();
}

// Used by const readers so that reading a detail dataset reads its master first, whose loaded
// signal then reads this dataset too.
void Dataset::readWithMaster() const
{
    if (m_open && !m_loaded && m_master && m_master->isOpen())
        m_master->load();
}

// Every fetched row is added to m_fetched, so const readers are counted as well.
QVector<Dataset::Row> Dataset::fetch(const QString& sql, const QVariantList& binds, int limit) const
{
    QVector<Row> rows = m_fetch->rows({sql, binds}, m_shape.columnCount(), limit);
    m_fetched += rows.size();
    return rows;
}

// Builds the WHERE text and binds from the link and the SQL filter, joined by and. For example, a
// link value of 7 and a filter with where amount > ? give the quoted link column = ? and (amount >
// ?), with binds 7 and the filter's own. A null master value selects nothing through 1 = 0; an
// empty result selects every row.
Dataset::Condition Dataset::selection() const
{
    Condition c;
    QStringList parts;
    if (linkActive()) {
        const int col = requireTableField(m_detailField);
        const QVariant v = masterValue();
        if (v.isNull()) {
            parts << QStringLiteral("1 = 0");
        } else {
            parts << quoted(col) + QStringLiteral(" = ?");
            c.binds << m_shape.bindable(col, v);
        }
    }
    if (m_filtered && m_sqlFilter) {
        const Condition f = m_sqlFilter(*this);
        if (!f.where.isEmpty()) {
            parts << QLatin1Char('(') + f.where + QLatin1Char(')');
            c.binds << f.binds;
        }
    }
    c.where = parts.join(QStringLiteral(" and "));
    return c;
}

// Runs the aggregate over the rows the SQL selection picks; a predicate-only filter is not
// applied, so rows it hides still count.
QVariant Dataset::aggregate(const QString& expression) const
{
    requireOpen();
    return scalar(m_sql.aggregate(expression, selection()));
}

QVariant Dataset::scalar(const SqlStatement& s) const
{
    return m_fetch->scalar(s);
}

// Counts held rows that carry values; empty rows are skipped.
int Dataset::rowsHeld() const
{
    if (m_pages)
        return m_pages->rowsHeld();
    int n = 0;
    for (const Row& r : m_rows)
        n += r.isEmpty() ? 0 : 1;
    return n;
}

// Sums a table column in SQL through aggregate and converts the result to Money; a display column
// is refused by requireTableField.
Money Dataset::sum(const QString& field) const
{
    requireOpen();
    return toMoney(aggregate(
        sqlExact(QStringLiteral("sum(") + quoted(requireTableField(field)) + QLatin1Char(')'))));
}

// Reads the rows the current selection picks into the held rows, then puts back the row being
// inserted or edited.
void Dataset::readSelection()
{
    // A row being inserted or edited stays in view whatever the new selection says.
    const bool pending = m_state != State::Browse && m_editRaw >= 0 && m_editRaw < heldCount();
    Row kept;
    if (pending)
        kept = held(m_editRaw);

    // A paged dataset cannot apply a predicate to rows it has not read, so a filter without an SQL
    // part is refused.
    if (m_paged && m_filtered && m_filter && !m_sqlFilter)
        throw DbError(QStringLiteral("The table %1 can only be filtered in SQL.").arg(m_table));
    // The link value read with is kept for fillVisible and for onMasterChanged to tell whether the
    // master moved.
    m_linkValue = linkActive() ? masterValue() : QVariant();
    const Condition c = selection();
    // The old rows go first: a large selection is never held twice.
    m_rows.clear();
    m_rows.squeeze();
    if (m_pages) {
        m_pages->clear();
        // A filter alone (a link selects through its own index) may be one that few rows pass.
        m_pages->read(c, m_filtered && m_sqlFilter && !linkActive());
    } else {
        readAll(c);
    }

    if (!pending)
        return;
    // An edited row is put back over its own stored copy, found by its original key; paged rows
    // and inserts are appended after the selection instead. For example, editing the row with key
    // 12 that is read again at raw 4 keeps the edited values at raw 4.
    int at = -1;
    if (m_state == State::Edit && !m_paged && m_keyCol >= 0) {
        const Matcher mt = matcher(m_keyCol, m_original.value(m_keyCol));
        for (int raw = 0; raw < m_rows.size() && at < 0; ++raw)
            if (mt.matches(m_rows.at(raw).at(m_keyCol)))
                at = raw;
    }
    if (at >= 0) {
        m_rows[at] = kept;
    } else if (m_pages) {
        m_pages->append(kept);
        at = m_pages->size() - 1;
    } else {
        m_rows.append(kept);
        at = int(m_rows.size()) - 1;
    }
    // Raw numbers changed, so the row current before an insert can no longer be found by number.
    m_editRaw = at;
    m_rawBeforeInsert = -1;
}

// Reads the whole selection at once, sorted by the order clause when one is set.
void Dataset::readAll(const Condition& c)
{
    QString sql = m_sql.select(c);
    if (!m_orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + m_orderBy;
    m_rows = fetch(sql, c.binds);
}

// Paged only: when the selection's count is still owed, learns it and grows the held rows to it.
void Dataset::countSelection()
{
    if (!m_pages || !m_pages->countPending())
        return;
    const int first = m_pages->count();
    const int total = m_pages->countSelection();
    // Fewer rows than the page read: rows went meanwhile, and those read stay as they are.
    if (total <= first)
        return;
    // For example, 50 rows read and a row being inserted at raw 50, with 120 counted: 70 are added
    // as raws 50 to 119, and the inserted row moves to raw 120, as does the current row if it was
    // there.
    const int added = total - first;
    emit rowsAboutToBeAppended(first, first + added - 1);
    // A row being inserted stays after the selection's rows.
    m_pages->grow(total);
    if (m_editRaw >= first)
        m_editRaw += added;
    if (m_current >= first)
        m_current += added;
    // Paged rows are all shown, so the shown list is rebuilt to the new length.
    fillVisible();
    ++m_version;
    emit rowsAppended();
}

void Dataset::fetchMore()
{
    requireOpen();
    load();
    countSelection();
}

// Counting the whole selection may run a count query when paged.
int Dataset::count()
{
    load();
    countSelection();
    return int(m_visible.size());
}

// Used when the database holds a row beyond the rows read: once the selection is counted, the row
// can be placed.
int Dataset::placeBeyond(const Row& beyond)
{
    countSelection();
    return m_pages->place(beyond);
}

// Gives the held raw row of a key, counting the selection only when mayCount allows and the
// database knows the row beyond what was read; otherwise -1 when not found.
int Dataset::placeKey(const QVariant& key, bool mayCount)
{
    Row beyond;
    const int raw = rawOfKey(key, &beyond);
    return (raw < 0 && mayCount && !beyond.isEmpty()) ? placeBeyond(beyond) : raw;
}

// Reading a row reads the master, and through it this dataset, first.
const Dataset::Row& Dataset::row(int rawRow) const
{
    readWithMaster();
    if (m_pages)
        return m_pages->row(rawRow, pin());
    return m_rows.at(rawRow);
}

// Null when there is no key column, no read rows, or no current row.
QVariant Dataset::currentKey() const
{
    if (m_keyCol < 0 || !m_loaded || m_current < 0 || m_current >= m_visible.size())
        return QVariant();
    return row(m_visible.at(m_current)).at(m_keyCol);
}

// Checks the row being edited first, then every held row, then, when paged, asks the database for
// the row and its place; a row found but placed beyond the rows read is handed out in beyond with
// -1 returned.
int Dataset::rawOfKey(const QVariant& key, Row* beyond) const
{
    if (key.isNull() || m_keyCol < 0)
        return -1;
    const Matcher mt = matcher(m_keyCol, key);
    const int n = heldCount();
    if (m_editRaw >= 0 && m_editRaw < n && mt.matches(held(m_editRaw).at(m_keyCol)))
        return m_editRaw;
    // A paged dataset looks in the rows it holds, then asks the database where the row is.
    for (int raw = 0; raw < n; ++raw) {
        const Row& r = held(raw);
        if (!r.isEmpty() && mt.matches(r.at(m_keyCol)))
            return raw;
    }
    if (!m_pages)
        return -1;
    const QVector<Row> found = m_pages->findKey(key);
    if (found.isEmpty())
        return -1;
    const int at = m_pages->place(found.first());
    if (at < 0 && beyond)
        *beyond = found.first();
    return at;
}

// Reads the selection again inside a reshape and keeps the row with keepKey current, else the
// shown row at fallbackIndex.
void Dataset::reread(const QVariant& keepKey, int fallbackIndex, Reported reported, bool mayCount)
{
    beginReshape();
    try {
        readSelection();
    } catch (const DbError&) {
        m_rows.clear();
        if (m_pages)
            m_pages->clear();
        m_editRaw = -1;
        m_rawBeforeInsert = -1;
        m_original.clear();
        m_state = State::Browse;
        endReshape(-1, 0, Reported::Always);
        emit stateChanged(m_state);
        throw;
    }
    endReshape(placeKey(keepKey, mayCount), fallbackIndex, reported);
}

// Compares with the condition the paged rows were last read with; equal text and binds mean the
// same rows are selected.
bool Dataset::selectionUnchanged(const Condition& now) const
{
    const Condition& read = m_pages->condition();
    return now.where == read.where && now.binds == read.binds;
}

// Paged only: after a post, brings the stored row to its place among the paged rows, without
// reading them all again when it can.
void Dataset::settleStored(const QVariant& key, int raw, int index, bool inserted,
                           const Row& original)
{
    const Condition c = selection();
    // A row carried past a read, or a selection that changed meanwhile: read it all again.
    const bool carried = !inserted && raw >= selected();
    if (m_pages->countPending() || carried || key.isNull() || !selectionUnchanged(c)) {
        reread(key, index, Reported::Always);
        return;
    }
    // Asks the database whether the stored row still passes the selection.
    const QVector<Row> found = m_pages->findKey(key);
    if (!inserted && !found.isEmpty()) {
        // The row keeps its place only if every order column holds the same value as before the
        // edit, with null matching only null.
        bool samePlace = true;
        for (int col : m_shape.orderColumns()) {
            const QVariant& was = original.at(col);
            const QVariant& now = found.first().at(col);
            if (was.isNull() != now.isNull() || (!was.isNull() && !matcher(col, was).matches(now)))
                samePlace = false;
        }
        if (samePlace) {
            // Nothing moved: the row takes its stored values where it is.
            m_pages->slot(raw) = found.first();
            ++m_version;
            emit rowChanged(index);
            return;
        }
    }
    // The rows after the change moved by one; the pages are read again as they are wanted.
    const int count = selected() + (found.isEmpty() ? 0 : 1) - (inserted ? 0 : 1);
    beginReshape();
    m_pages->resize(count);
    // A row not found has left the selection, so the fallback index is used.
    const int at = found.isEmpty() ? -1 : m_pages->place(found.first());
    endReshape(at, index, Reported::Always);
}

// Paged only: after a delete, shrinks the rows by one when nothing else changed; a delete that
// touched no row, a pending count or a changed selection reads everything again.
void Dataset::settleRemoved(int index, bool deleted)
{
    if (m_pages->countPending() || !deleted || !selectionUnchanged(selection())) {
        reread(QVariant(), index, Reported::Always);
        return;
    }
    beginReshape();
    m_pages->resize(selected() - 1);
    endReshape(-1, index, Reported::Always);
}

// A closed dataset is opened instead; an unread one is left to read on its next use.
void Dataset::refresh()
{
    if (!m_open) {
        open();
        return;
    }
    if (!m_loaded)
        return; // the next use reads the rows as they are now
    // Posting first stores the pending row; with a key column the current row is kept by key,
    // falling back to the first row, and without one the same index is kept.
    checkBrowse();
    // Rows were replaced: a new current row is always reported.
    reread(currentKey(), m_keyCol >= 0 ? 0 : m_current, Reported::Always);
}

// ---- fields --------------------------------------------------------------------------

int Dataset::fieldIndex(const QString& name) const
{
    // Table columns come first; display columns follow in the order added and match
    // case-insensitively. With 5 table columns, the second display column is field 6.
    const int f = m_shape.indexOf(name);
    if (f >= 0)
        return f;
    for (size_t i = 0; i < m_display.size(); ++i) {
        if (m_display[i]->name.compare(name, Qt::CaseInsensitive) == 0)
            return int(m_shape.columnCount() + i);
    }
    return -1;
}

int Dataset::requireField(const QString& name) const
{
    const int f = fieldIndex(name);
    if (f < 0)
        throw DbError(QStringLiteral("%1 has no field %2.").arg(m_table, name));
    return f;
}

// Refuses display columns, which have no database column to select or store.
int Dataset::requireTableField(const QString& name) const
{
    const int f = requireField(name);
    if (f >= m_shape.columnCount())
        throw DbError(QStringLiteral("%1 of %2 is a display column and cannot be stored.")
                          .arg(name, m_table));
    return f;
}

void Dataset::requireOpen() const
{
    if (!m_open)
        throw DbError(QStringLiteral("The table %1 is not open.").arg(m_table));
}

// Reads with the master first so that m_current reflects the loaded rows.
void Dataset::requireRow() const
{
    requireOpen();
    readWithMaster();
    if (m_current < 0)
        throw DbError(QStringLiteral("The table %1 has no current row.").arg(m_table));
}

// Display columns are always treated as text.
Dataset::Kind Dataset::kindOf(int field) const
{
    return field < m_shape.columnCount() ? m_shape.kind(field) : Kind::Text;
}

Dataset::Matcher Dataset::matcher(int field, const QVariant& value) const
{
    return m_shape.matcher(field, value);
}

QVariant Dataset::value(const QString& name) const
{
    requireRow();
    return rawValue(currentRawRow(), requireField(name));
}

QVariant Dataset::value(int field) const
{
    requireRow();
    return rawValue(currentRawRow(), field);
}

QVariant Dataset::valueAt(int visibleRow, const QString& name) const
{
    return valueAt(visibleRow, requireField(name));
}

// Shown rows are numbered through m_visible, which maps them to raw rows.
QVariant Dataset::valueAt(int visibleRow, int field) const
{
    readWithMaster();
    if (visibleRow < 0 || visibleRow >= m_visible.size())
        throw DbError(QStringLiteral("Row %1 of %2 is not shown.").arg(visibleRow).arg(m_table));
    return rawValue(m_visible.at(visibleRow), field);
}

QVariant Dataset::rawValue(int rawRow, const QString& name) const
{
    return rawValue(rawRow, requireField(name));
}

// Table columns come straight from the row; a display column is computed or looked up for that raw
// row, and any other number throws.
QVariant Dataset::rawValue(int rawRow, int field) const
{
    const int n = m_shape.columnCount();
    if (field >= 0 && field < n)
        return row(rawRow).at(field);
    readWithMaster();
    const int d = field - n;
    if (field < 0 || d >= int(m_display.size()))
        throw DbError(QStringLiteral("%1 has no field number %2.").arg(m_table).arg(field));
    const Display& disp = *m_display[size_t(d)];
    if (disp.compute)
        return disp.compute(*this, rawRow);
    return lookup(disp, rawRow);
}

// Returns null when the other dataset is gone, closed or paged, when the key here is null, or when
// no shown row there has the key.
QVariant Dataset::lookup(const Display& d, int rawRow) const
{
    const Dataset* o = d.other;
    if (!o || !o->m_open || o->m_paged)
        return QVariant();
    // Looking in the other dataset reads it: it was given to look in.
    d.other->load();
    // The index is rebuilt when it was built for another dataset or before that dataset's rows
    // last changed.
    if (d.builtFor != o || d.builtVersion != o->m_version) {
        const int keyCol = o->requireField(d.keyThere);
        d.thereResult = o->requireField(d.resultThere);
        d.thereKind = o->kindOf(keyCol);
        d.ints.clear();
        d.texts.clear();
        // Only the other dataset's shown rows are indexed, and the first row with a key wins over
        // later ones.
        for (int raw : o->m_visible) {
            const QVariant k = o->rawValue(raw, keyCol);
            if (k.isNull())
                continue;
            if (d.thereKind == Kind::Int) {
                bool ok = false;
                const qint64 v = k.toLongLong(&ok);
                if (ok && !d.ints.contains(v))
                    d.ints.insert(v, raw);
            } else {
                const Matcher mt = o->matcher(keyCol, k);
                // Non-integer keys are turned into one text form per kind, so equal values meet as
                // equal strings: money in its SQL form, dates as ISO text, and reals with 17
                // significant digits, enough to tell every double apart.
                const QString t = mt.kind == Kind::Money  ? mt.m.toSql()
                                  : mt.kind == Kind::Date ? mt.date.toString(Qt::ISODate)
                                  : mt.kind == Kind::Real ? QString::number(mt.d, 'g', 17)
                                                          : mt.s;
                if (!d.texts.contains(t))
                    d.texts.insert(t, raw);
            }
        }
        d.builtFor = o;
        d.builtVersion = o->m_version;
    }
    const QVariant key = rawValue(rawRow, requireField(d.keyHere));
    if (key.isNull())
        return QVariant();
    int found = -1;
    // The key here is converted by the kind of the key there; a key that does not convert to a
    // whole number finds nothing.
    if (d.thereKind == Kind::Int) {
        bool ok = false;
        const qint64 v = key.toLongLong(&ok);
        if (ok)
            found = d.ints.value(v, -1);
    } else {
        switch (d.thereKind) {
        case Kind::Money:
            found = d.texts.value(toMoney(key).toSql(), -1);
            break;
        case Kind::Date:
            found = d.texts.value(key.toDate().toString(Qt::ISODate), -1);
            break;
        case Kind::Real:
            found = d.texts.value(QString::number(key.toDouble(), 'g', 17), -1);
            break;
        default:
            found = d.texts.value(key.toString(), -1);
            break;
        }
    }
    return found < 0 ? QVariant() : o->rawValue(found, d.thereResult);
}

// ---- shown rows and moving -----------------------------------------------------------

void Dataset::fillVisible()
{
    // Rebuilds the shown raw rows in rising raw order, which endReshape relies on for its binary
    // search.
    m_visible.clear();
    const int n = heldCount();
    m_visible.reserve(n);
    if (m_paged) {
        // Selected in SQL: every row read is shown.
        for (int raw = 0; raw < n; ++raw)
            m_visible.append(raw);
        return;
    }
    // The rows were selected in SQL; checking again here hides a row that was posted with
    // values the link or filter no longer let through, as a data-aware table does.
    int linkCol = -1;
    Matcher link;
    if (linkActive()) {
        linkCol = requireTableField(m_detailField);
        link = matcher(linkCol, m_linkValue);
    }
    const bool filter = m_filtered && bool(m_filter);
    for (int raw = 0; raw < n; ++raw) {
        // The row being inserted or edited is always shown, whatever its values.
        if (raw != m_editRaw) {
            if (linkCol >= 0 && !link.matches(m_rows.at(raw).at(linkCol)))
                continue;
            if (filter && !m_filter(*this, raw))
                continue;
        }
        m_visible.append(raw);
    }
}

// Records the current row by raw number and by key, and warns views, before the rows change.
void Dataset::beginReshape()
{
    m_beforeRaw = currentRawRow();
    m_beforeKey = currentKey();
    emit rowsAboutToReset();
}

// Rebuilds the shown rows and makes keepRaw current if shown, else the shown row at fallbackIndex
// clamped into range, else none. For example, with 10 shown rows and fallbackIndex 12, shown row 9
// becomes current.
void Dataset::endReshape(int keepRaw, int fallbackIndex, Reported reported)
{
    fillVisible();
    int index = -1;
    if (keepRaw >= 0) {
        const auto it = std::lower_bound(m_visible.cbegin(), m_visible.cend(), keepRaw);
        if (it != m_visible.cend() && *it == keepRaw)
            index = int(it - m_visible.cbegin());
    }
    if (index < 0 && !m_visible.isEmpty())
        index = std::clamp(fallbackIndex, 0, int(m_visible.size()) - 1);
    m_current = index;
    ++m_version;
    emit rowsReset();
    // currentChanged is sent always, or only when the raw row or the key moved, as reported asks.
    bool changed = true;
    switch (reported) {
    case Reported::IfRowChanged:
        changed = currentRawRow() != m_beforeRaw;
        break;
    case Reported::IfKeyChanged: {
        const QVariant now = currentKey();
        changed = m_keyCol < 0 || now.isNull() != m_beforeKey.isNull() ||
                  (!now.isNull() && !matcher(m_keyCol, m_beforeKey).matches(now));
        break;
    }
    case Reported::Always:
        break;
    }
    if (changed)
        emit currentChanged();
}

// Applies a changed link or filter to loaded rows; an unread dataset picks them up when it is
// read.
void Dataset::reselect(bool sqlChanged)
{
    if (!m_open || !m_loaded)
        return; // shown rows are worked out when the rows are read
    // A changed SQL condition, and any paged dataset, needs a new read; without counting, the old
    // current key is kept only if it is found among the rows read.
    if (sqlChanged || m_paged) {
        // A new search starts at its first row when placing the old one would mean counting.
        reread(currentKey(), 0, Reported::IfKeyChanged, false);
        return;
    }
    // Only the predicate changed: the held rows are shown again and the same raw row stays current
    // if it still passes.
    beginReshape();
    endReshape(m_beforeRaw, 0);
}

// Sends currentChanged only when the index changes; the index is not checked against the shown
// rows here.
void Dataset::setCurrent(int index)
{
    if (index == m_current)
        return;
    m_current = index;
    emit currentChanged();
}

// Posts a pending insert or edit; an error from post stops the caller.
void Dataset::checkBrowse()
{
    if (m_state != State::Browse)
        post();
}

// Counts the selection only when asked for a row past the shown ones; out of range gives false and
// keeps the current row.
bool Dataset::moveTo(int visibleRow)
{
    requireOpen();
    load();
    checkBrowse();
    if (visibleRow >= m_visible.size())
        countSelection();
    if (visibleRow < 0 || visibleRow >= m_visible.size())
        return false;
    setCurrent(visibleRow);
    return true;
}

bool Dataset::first()
{
    return moveTo(0);
}

// The selection is counted so the last row is the last of all, not of the rows read so far.
bool Dataset::last()
{
    requireOpen();
    load();
    countSelection();
    return moveTo(int(m_visible.size()) - 1);
}

// Moves on only when the next row is shown or more can be fetched; moveTo then gives false if none
// comes.
bool Dataset::next()
{
    load();
    const int to = currentIndex() + 1;
    return (to < rowsAvailable() || canFetchMore()) && moveTo(to);
}

bool Dataset::prior()
{
    load();
    return currentIndex() > 0 && moveTo(m_current - 1);
}

// The const form never counts, so a row beyond the rows read is not found.
int Dataset::find(const QString& name, const QVariant& value) const
{
    return search(name, value, nullptr);
}

// This form counts the selection when the database holds the row beyond the rows read, and then
// places it.
int Dataset::find(const QString& name, const QVariant& value)
{
    requireOpen();
    load();
    Row beyond;
    const int i = search(name, value, &beyond);
    return (i < 0 && !beyond.isEmpty()) ? placeBeyond(beyond) : i;
}

// Returns the shown index of the first row whose field matches value, or -1. Unpaged, the shown
// rows are scanned in order; paged, the database is asked and its answer placed among the held
// rows, which are all shown.
int Dataset::search(const QString& name, const QVariant& value, Row* beyond) const
{
    requireOpen();
    readWithMaster();
    const int field = requireField(name);
    const Matcher mt = matcher(field, value);
    const bool table = field < m_shape.columnCount();
    if (!m_paged) {
        for (int i = 0; i < m_visible.size(); ++i) {
            const int raw = m_visible.at(i);
            if (table ? mt.matches(m_rows.at(raw).at(field)) : mt.matches(rawValue(raw, field)))
                return i;
        }
        return -1;
    }
    if (!table)
        throw DbError(QStringLiteral("%1 of %2 is a display column and cannot be searched.")
                          .arg(name, m_table));
    // An unusable value or unread rows find nothing.
    if (!mt.valid || !m_loaded)
        return -1;
    // The key column goes through rawOfKey, which also checks the row being edited.
    if (field == m_keyCol)
        return rawOfKey(value, beyond);
    const QVector<Row> found = m_pages->findFirst(field, value);
    if (!found.isEmpty()) {
        const int at = m_pages->place(found.first());
        if (at < 0 && beyond)
            *beyond = found.first();
        return at;
    }
    // A row being inserted is not in the database yet.
    if (m_editRaw >= selected() && mt.matches(held(m_editRaw).at(field)))
        return m_editRaw;
    return -1;
}

// Posts a pending edit first, then makes the found row current; nothing found gives false and
// leaves the current row.
bool Dataset::locate(const QString& name, const QVariant& value)
{
    requireOpen();
    load();
    checkBrowse();
    const int i = find(name, value);
    if (i < 0)
        return false;
    setCurrent(i);
    return true;
}

// ---- link and filter -----------------------------------------------------------------

QVariant Dataset::masterValue() const
{
    // Null when there is no open master or it has no current row; asking loads the master.
    if (!m_master || !m_master->isOpen())
        return QVariant();
    m_master->load();
    if (m_master->currentIndex() < 0)
        return QVariant();
    return m_master->value(m_masterField);
}

void Dataset::onMasterLoaded()
{
    // Called from the master's signal: an error is reported, and the rows are left empty.
    try {
        load();
    } catch (const DbError& e) {
        DataErrors::report(e);
    }
}

// Reads again only when the master's link value really changed since the last read.
void Dataset::onMasterChanged()
{
    if (!linkActive() || !m_open || !m_loaded)
        return;
    // Called from the master's signals: nobody above can take an error, so it is reported
    // and the rows are left empty.
    try {
        const QVariant v = masterValue();
        const int linkCol = requireTableField(m_detailField);
        // Null matches only null; two values are compared by the link column's matcher.
        if (v.isNull() == m_linkValue.isNull() &&
            (v.isNull() || matcher(linkCol, m_linkValue).matches(v)))
            return;
        // The current row stays current if the new link lets it through, or while it is
        // being edited: a row that cannot be there is not looked for.
        const int raw = m_current < 0 ? -1 : m_visible.at(m_current);
        const bool mayStay =
            m_state != State::Browse || (raw >= 0 && !v.isNull() && !held(raw).isEmpty() &&
                                         matcher(linkCol, v).matches(held(raw).at(linkCol)));
        // A row that may stay is kept current by key; otherwise the first row becomes current.
        reread(mayStay ? currentKey() : QVariant(), 0);
    } catch (const DbError& e) {
        DataErrors::report(e);
    }
}

// Drops the connections to any old master before linking a new one; a null master leaves no link.
void Dataset::setMasterLink(Dataset* master, const QString& detailField, const QString& masterField)
{
    for (const auto& c : m_masterConnections)
        disconnect(c);
    m_masterConnections.clear();
    m_master = master;
    m_detailField = detailField;
    m_masterField = masterField;
    m_linkReleased = false;
    m_linkValue = QVariant();
    if (master) {
        // The detail follows the master's current row, rereads and posts, and reads itself on the
        // master's first load.
        m_masterConnections << connect(master, &Dataset::currentChanged, this,
                                       &Dataset::onMasterChanged)
                            << connect(master, &Dataset::rowsReset, this, &Dataset::onMasterChanged)
                            << connect(master, &Dataset::afterPost, this, &Dataset::onMasterChanged)
                            << connect(master, &Dataset::loaded, this, &Dataset::onMasterLoaded);
    }
    // The link enters the SQL condition, so the rows are read again.
    reselect(true);
}

// Sets the released mark and reads the rows again; nothing happens without a master or when
// already released.
void Dataset::releaseLink()
{
    if (!m_master || m_linkReleased)
        return;
    m_linkReleased = true;
    reselect(true);
}

void Dataset::restoreLink()
{
    if (!m_master || !m_linkReleased)
        return;
    m_linkReleased = false;
    reselect(true);
}

// Replaces both the predicate and the SQL part; they take effect at once only while filtering is
// on, read again in SQL when an SQL part is set.
void Dataset::setFilter(Filter predicate, SqlFilter sql)
{
    m_filter = std::move(predicate);
    m_sqlFilter = std::move(sql);
    if (m_filtered)
        reselect(bool(m_sqlFilter));
}

void Dataset::setFiltered(bool on)
{
    // Switching on again applies the filter again: it may read a changed search text.
    if (!on && !m_filtered)
        return;
    m_filtered = on;
    reselect(bool(m_sqlFilter));
}

void Dataset::refilter()
{
    if (m_filtered)
        reselect(bool(m_sqlFilter));
}

// The new column is numbered after the table's columns and the display columns added before it.
void Dataset::addComputed(const QString& name, Compute compute)
{
    auto d = std::make_unique<Display>();
    d->name = name;
    d->compute = std::move(compute);
    m_display.push_back(std::move(d));
}

// Values come from the other dataset's shown row whose keyThere equals this row's keyHere.
void Dataset::addLookup(const QString& name, Dataset* other, const QString& keyHere,
                        const QString& keyThere, const QString& resultThere)
{
    auto d = std::make_unique<Display>();
    d->name = name;
    d->other = other;
    d->keyHere = keyHere;
    d->keyThere = keyThere;
    d->resultThere = resultThere;
    m_display.push_back(std::move(d));
}

// ---- editing -------------------------------------------------------------------------

void Dataset::setState(State s)
{
    // Sends stateChanged only on a real change.
    if (m_state == s)
        return;
    m_state = s;
    emit stateChanged(s);
}

// Starts an insert with a row of nulls, appended after all held rows and shown last whatever the
// order.
void Dataset::append()
{
    requireOpen();
    load();
    checkBrowse();
    const int n = m_shape.columnCount();
    QVector<QVariant> row = m_shape.nullRow();
    m_modified.fill(false, n);
    // Under a link the detail field gets the master's value and is marked modified, so the insert
    // carries it.
    if (linkActive()) {
        const int linkCol = requireTableField(m_detailField);
        const QVariant mv = masterValue();
        if (!mv.isNull()) {
            row[linkCol] = m_shape.stored(linkCol, mv);
            m_modified[linkCol] = true;
        }
    }
    // The row current before is kept so cancel can return to it.
    const int before = currentRawRow();
    emit rowsAboutToReset();
    if (m_pages)
        m_pages->append(std::move(row));
    else
        m_rows.append(std::move(row));
    m_editRaw = heldCount() - 1;
    m_rawBeforeInsert = before;
    m_visible.append(m_editRaw);
    m_current = int(m_visible.size()) - 1;
    ++m_version;
    m_state = State::Insert;
    emit rowsReset();
    emit currentChanged();
    emit stateChanged(m_state);
}

// Does nothing when an insert or edit is already pending.
void Dataset::edit()
{
    load();
    requireRow();
    if (m_state != State::Browse)
        return;
    // Read first: a page being read leaves the row being edited as it is.
    const int raw = currentRawRow();
    // The original values are kept for cancel and for the update statement.
    m_original = row(raw);
    m_editRaw = raw;
    m_modified.fill(false, m_shape.columnCount());
    setState(State::Edit);
}

// Needs an insert or edit in progress; the value is converted to the column's stored form and the
// field marked modified for the statement post builds.
void Dataset::setValue(const QString& name, const QVariant& value)
{
    requireOpen();
    if (m_state == State::Browse)
        throw DbError(QStringLiteral("The table %1 is not being edited.").arg(m_table));
    const int field = requireTableField(name);
    slot(m_editRaw)[field] = m_shape.stored(field, value);
    m_modified[field] = true;
    ++m_version;
    emit rowChanged(m_current);
}

// Inserts the row being edited and, when the statement returns a row, takes every table column
// back from it, such as values the database set.
void Dataset::postInsert()
{
    const QVector<QVariant>& row = held(m_editRaw);
    const SqlStatement s = m_sql.insert(row, m_modified);
    // The driver keeps the statement's own transaction open while a returning clause can
    // still be read, so the insert runs in an explicit one (or the caller's).
    Transaction tx(m_db);
    QVector<QVariant> back = row;
    {
        QSqlQuery q = m_db.prepare(s.sql);
        for (const QVariant& b : s.binds)
            q.addBindValue(b);
        m_db.execPrepared(q);
        if (nextRow(q)) {
            for (int i = 0; i < m_shape.columnCount(); ++i)
                back[i] = q.value(i);
        }
        // The query is finished and goes out of scope before commit, so no open result holds the
        // transaction.
        q.finish();
    }
    tx.commit();
    slot(m_editRaw) = std::move(back);
}

// Updates the edited row from its modified fields and original values; an empty statement means
// nothing to write.
void Dataset::postUpdate()
{
    const SqlStatement s = m_sql.update(held(m_editRaw), m_modified, m_original);
    if (s.sql.isEmpty())
        return;
    QSqlQuery q = m_db.prepare(s.sql);
    for (const QVariant& b : s.binds)
        q.addBindValue(b);
    m_db.execPrepared(q);
    // No changed row means the original row was not found; the edit stays pending as the error
    // leaves post.
    if (q.numRowsAffected() == 0)
        throw DbError(QStringLiteral("The row of %1 being changed is no longer in the database.")
                          .arg(m_table),
                      s.sql);
}

// Writes the pending row, then returns to browsing and places the row again; a failed write throws
// and leaves the insert or edit pending.
void Dataset::post()
{
    if (m_state == State::Browse)
        return;
    const bool inserted = m_state == State::Insert;
    if (inserted)
        postInsert();
    else
        postUpdate();
    // Captured before the edit state is cleared, since placing the row may reread and shift raw
    // numbers.
    const int raw = m_editRaw;
    const QVariant key = m_keyCol >= 0 ? held(raw).at(m_keyCol) : QVariant();
    const int index = m_current;
    const Row original = m_original;
    m_editRaw = -1;
    m_rawBeforeInsert = -1;
    m_original.clear();
    m_state = State::Browse;
    if (m_paged) {
        // The row stands in its ordered place and the count follows.
        try {
            settleStored(key, raw, index, inserted, original);
        } catch (const DbError& e) {
            // The row is stored; only reading it back failed.
            DataErrors::report(e);
        }
    } else {
        // Unpaged, the stored row stays at its raw number and stays current if still shown.
        beginReshape();
        endReshape(raw, 0);
    }
    emit stateChanged(m_state);
    emit afterPost();
}

// Drops a pending insert or undoes a pending edit, keeping the row current before the insert, or
// the edited row, current.
void Dataset::cancel()
{
    if (m_state == State::Browse)
        return;
    beginReshape();
    int keep = m_editRaw;
    if (m_state == State::Insert) {
        if (m_pages)
            m_pages->removeAt(m_editRaw);
        else
            m_rows.removeAt(m_editRaw);
        // The row current before the insert becomes current again.
        keep = m_rawBeforeInsert;
    } else if (m_pages && m_editRaw >= selected()) {
        // Carried past a read: the stored row is in its page already.
        m_pages->removeAt(m_editRaw);
        keep = placeKey(m_original.value(m_keyCol));
    } else {
        slot(m_editRaw) = m_original;
    }
    m_editRaw = -1;
    m_rawBeforeInsert = -1;
    m_original.clear();
    m_state = State::Browse;
    endReshape(keep, 0);
    emit stateChanged(m_state);
}

// Deleting a row being inserted only cancels it. Otherwise any pending edit is undone first, and
// the current row is deleted by the statement built from its values.
void Dataset::remove()
{
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    load();
    requireRow();
    const int raw = currentRawRow();
    const SqlStatement s = m_sql.remove(this->row(raw));
    bool deleted = true;
    {
        QSqlQuery q = m_db.prepare(s.sql);
        for (const QVariant& b : s.binds)
            q.addBindValue(b);
        m_db.execPrepared(q);
        // A statement that touched no row still drops the row from an unpaged dataset, while paged
        // rows are read again.
        deleted = q.numRowsAffected() != 0;
    }
    // The deleted row's index becomes the fallback, so the next row becomes current, or the new
    // last one when the last was deleted.
    const int index = m_current;
    if (m_paged) {
        try {
            settleRemoved(index, deleted);
        } catch (const DbError& e) {
            DataErrors::report(e);
        }
    } else {
        beginReshape();
        m_rows.removeAt(raw);
        m_beforeRaw = -2; // raw numbers after the deleted row have moved down
        endReshape(-1, index, Reported::Always);
    }
    emit afterDelete();
}
