/*
 * Implements the tenant dialog's unit of work and a tenant's vehicle, pet and occupant lists.
 * TenantEdit opens a Transaction in beginNew or beginEdit and leaves the tenant row pending in the
 * shared Tenants dataset. commit posts that row, adds a wait-list row when asked, then commits,
 * while undo cancels the pending row and drops the transaction. TenantDetails takes its table, key
 * column and fields from its Kind and reads one tenant's rows into memory by a bound TID. Each of
 * its writes re-reads the list, whether it succeeds or fails.
 */
#include "records/Tenants.h"

#include "data/Database.h"
#include "data/Dataset.h"
#include "data/DateText.h"
#include "shell/AppState.h"
#include "shell/SharedTables.h"

#include <QDate>
#include <QSqlQuery>

// ---- TenantEdit ----------------------------------------------------------------------------

TenantEdit::TenantEdit(AppState& state) : m_state(state) {}

// Rolls back only while a transaction is still open, so a dialog closed without OK or Cancel
// leaves neither a pending row nor an open transaction.
TenantEdit::~TenantEdit()
{
    if (isOpen())
        undo();
}

void TenantEdit::beginNew()
{
    Database& db = m_state.db;
    Dataset& tenants = *m_state.tables().Tenants;
    // The transaction starts first so the key draw and the appended row both fall inside it.
    m_tx.emplace(Transaction::own(db));
    m_new = true;
    try {
        // Drawn now and never given back: a cancelled dialog leaves a gap in the keys.
        m_tid = db.NextKey(QStringLiteral("GEN_TENANTS_ID"));
        tenants.append();
        tenants.setValue(QStringLiteral("TID"), m_tid);
    } catch (...) {
        undo();
        throw;
    }
}

bool TenantEdit::beginEdit()
{
    Dataset& tenants = *m_state.tables().Tenants;
    // An empty list has no current row to edit, and returning before the transaction exists keeps
    // isOpen() false.
    if (tenants.isEmpty())
        return false;
    m_tx.emplace(Transaction::own(m_state.db));
    m_new = false;
    try {
        // m_tid is taken from the current row, so tid() gives the detail lists their tenant key in
        // edit mode just as in new mode.
        m_tid = tenants.asInt(QStringLiteral("TID"));
        tenants.edit();
    } catch (...) {
        undo();
        throw;
    }
    return true;
}

void TenantEdit::commit(bool putOnWaitList)
{
    Database& db = m_state.db;
    Dataset& tenants = *m_state.tables().Tenants;
    Dataset& waitList = *m_state.tables().WaitList;
    // A refusal here (a text too long, say) leaves the row editable for another try.
    tenants.post();
    try {
        // One wait-list row per tenant: the unit picker would list a tenant twice otherwise.
        if (putOnWaitList && (m_new || !isOnWaitList(db, m_tid))) {
            waitList.append();
            waitList.setValue(QStringLiteral("WID"), db.NextKey(QStringLiteral("GEN_WAITLIST_ID")));
            waitList.setValue(QStringLiteral("TID"), m_tid);
            waitList.post();
        }
        // Commits only after both posts went through.
        m_tx->commit();
    } catch (...) {
        // A wait-list row that failed to post is still in insert state and is cancelled before the
        // transaction is dropped.
        if (waitList.isEditing())
            waitList.cancel();
        // Dropping the transaction first makes isOpen() false, so the destructor and cancel() do
        // nothing more for this unit of work.
        m_tx.reset();
        // The tables hold rows the database no longer has.
        try {
            tenants.refresh();
            waitList.refresh();
        } catch (const DbError&) {
        }
        throw;
    }
    m_tx.reset();
    // The wait-list table is re-read so it shows any row just added.
    waitList.refresh();
}

void TenantEdit::cancel()
{
    if (isOpen())
        undo();
}

// Shared by the destructor, cancel() and failed begins; the isEditing check lets it run when no
// row is pending.
void TenantEdit::undo()
{
    Dataset& tenants = *m_state.tables().Tenants;
    // Cancelling an insert drops the row; cancelling an edit puts the read values back.
    if (tenants.isEditing())
        tenants.cancel();
    m_tx.reset();
}

// Counts the tenant's WAITLIST rows with a bound TID. False when no row comes back or the count is
// zero.
bool isOnWaitList(Database& db, int tid)
{
    QSqlQuery q = db.prepare(QStringLiteral("select count(*) from WAITLIST where TID = ?"));
    q.addBindValue(tid);
    db.execPrepared(q);
    return nextRow(q) && q.value(0).toInt() > 0;
}

// ---- TenantDetails -------------------------------------------------------------------------

TenantDetails::TenantDetails(Database& db, Kind kind, int tid, QObject* parent)
    : QAbstractTableModel(parent), m_db(db), m_kind(kind), m_tid(tid)
{
    // A new model already holds the tenant's rows; a DbError from the read leaves the constructor.
    reload();
}

QString TenantDetails::table() const
{
    // Occupants breaks to the return after the switch, which also catches any value outside the
    // enum; table, keyField, fields and shown all follow this pattern.
    switch (m_kind) {
    case Vehicles:
        return QStringLiteral("VEHICLES");
    case Pets:
        return QStringLiteral("PETS");
    case Occupants:
        break;
    }
    return QStringLiteral("OCCUPANTS");
}

QString TenantDetails::keyField() const
{
    switch (m_kind) {
    case Vehicles:
        return QStringLiteral("VID");
    case Pets:
        return QStringLiteral("PID");
    case Occupants:
        break;
    }
    return QStringLiteral("OCID");
}

QStringList TenantDetails::fields() const
{
    switch (m_kind) {
    case Vehicles:
        return {QStringLiteral("MAKE"), QStringLiteral("MODEL"), QStringLiteral("NUMBER")};
    case Pets:
        return {QStringLiteral("ANIMAL"), QStringLiteral("COMMENT")};
    case Occupants:
        break;
    }
    return {QStringLiteral("NAME"), QStringLiteral("RELATIONSHIP"), QStringLiteral("SSN"),
            QStringLiteral("DOB"), QStringLiteral("COMMENTS")};
}

// The grid columns are a subset of fields(): Pets show no COMMENT, and Occupants show no COMMENTS.
QList<TenantDetails::Shown> TenantDetails::shown() const
{
    switch (m_kind) {
    case Vehicles:
        return {{QStringLiteral("MAKE"), QStringLiteral("Make")},
                {QStringLiteral("MODEL"), QStringLiteral("Model")},
                {QStringLiteral("NUMBER"), QStringLiteral("Number")}};
    case Pets:
        return {{QStringLiteral("ANIMAL"), QStringLiteral("Animal Type")}};
    case Occupants:
        break;
    }
    return {{QStringLiteral("NAME"), QStringLiteral("Name")},
            {QStringLiteral("RELATIONSHIP"), QStringLiteral("Relationship")},
            {QStringLiteral("SSN"), QStringLiteral("SSN")},
            {QStringLiteral("DOB"), QStringLiteral("Dob")}};
}

bool TenantDetails::isBlob(const QString& field) const
{
    // Matched by name alone, so COMMENT or COMMENTS in any Kind's fields is read and bound as memo
    // data.
    return field == QLatin1String("COMMENT") || field == QLatin1String("COMMENTS");
}

bool TenantDetails::isDate(const QString& field) const
{
    return field == QLatin1String("DOB");
}

// Turns a dialog value into its bound form. An invalid or missing date becomes a null QDate, empty
// text for a blob becomes a null QByteArray, and anything else becomes its string. For example, an
// empty DOB converts to an invalid QDate and is stored as NULL.
QVariant TenantDetails::bindable(const QString& field, const QVariant& v) const
{
    if (isDate(field)) {
        const QDate d = v.toDate();
        return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>());
    }
    if (isBlob(field)) {
        const QString text = v.toString();
        return text.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>())
                              : QVariant(Database::memoBytes(text));
    }
    return QVariant(v.toString());
}

namespace {
// Double-quotes each name and joins them with comma and blank: {MAKE, MODEL} gives "MAKE",
// "MODEL".
QString quotedList(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names)
        q << QLatin1Char('"') + n + QLatin1Char('"');
    return q.join(QStringLiteral(", "));
}
} // namespace

// The key is selected first and the fields follow it, so result column i+1 holds fields()[i]. For
// Pets this gives: select "PID", "ANIMAL", "COMMENT" from PETS where TID = ? order by "PID".
void TenantDetails::reload()
{
    const QStringList f = fields();
    QSqlQuery q =
        m_db.prepare(QStringLiteral("select \"%1\", %2 from %3 where TID = ? order by \"%1\"")
                         .arg(keyField(), quotedList(f), table()));
    q.addBindValue(m_tid);
    m_db.execPrepared(q);
    QVector<int> keys;
    QVector<QVariantMap> rows;
    // Rows are gathered in locals and swapped in only inside the reset, so a failure while reading
    // leaves the old rows and the views as they were.
    while (nextRow(q)) {
        keys << q.value(0).toInt();
        QVariantMap row;
        for (int i = 0; i < f.size(); ++i) {
            const QVariant v = q.value(i + 1);
            if (isBlob(f.at(i)))
                row.insert(f.at(i), Database::memoText(v));
            else if (isDate(f.at(i)))
                row.insert(f.at(i), v.toDate());
            else
                row.insert(f.at(i), v.toString());
        }
        rows << row;
    }
    beginResetModel();
    m_keys = std::move(keys);
    m_rows = std::move(rows);
    endResetModel();
}

QVariantMap TenantDetails::row(int index) const
{
    // An index out of range yields an empty map; keyAt gives -1 and indexOfKey gives -1 for an
    // unknown key.
    return m_rows.value(index);
}

int TenantDetails::keyAt(int index) const
{
    return m_keys.value(index, -1);
}

int TenantDetails::indexOfKey(int key) const
{
    return int(m_keys.indexOf(key));
}

int TenantDetails::insert(const QVariantMap& values)
{
    const QStringList f = fields();
    // One mark more than there are fields, for TID: Vehicles get four.
    QStringList marks(f.size() + 1, QStringLiteral("?"));
    const QString sql =
        QStringLiteral("insert into %1 (TID, %2) values (%3) returning \"%4\"")
            .arg(table(), quotedList(f), marks.join(QStringLiteral(", ")), keyField());
    int key = -1;
    try {
        // A returning clause keeps the statement open: run it in a transaction (or the caller's).
        Transaction tx(m_db);
        {
            // The inner scope ends the finished query before tx.commit, so no statement is left
            // open when the transaction ends.
            QSqlQuery q = m_db.prepare(sql);
            q.addBindValue(m_tid);
            for (const QString& name : f)
                q.addBindValue(bindable(name, values.value(name)));
            m_db.execPrepared(q);
            // key stays -1 when the returning clause yields no row.
            if (nextRow(q))
                key = q.value(0).toInt();
            q.finish();
        }
        tx.commit();
    } catch (const DbError&) {
        reload();
        throw;
    }
    reload();
    return key;
}

void TenantDetails::update(int key, const QVariantMap& values)
{
    const QStringList f = fields();
    QStringList sets;
    // Every field is set on each update. A field missing from values binds its default QVariant,
    // which bindable turns into an empty string or NULL, so the column is cleared.
    for (const QString& name : f)
        sets << QLatin1Char('"') + name + QStringLiteral("\" = ?");
    const QString sql = QStringLiteral("update %1 set %2 where \"%3\" = ?")
                            .arg(table(), sets.join(QStringLiteral(", ")), keyField());
    try {
        QSqlQuery q = m_db.prepare(sql);
        for (const QString& name : f)
            q.addBindValue(bindable(name, values.value(name)));
        q.addBindValue(key);
        m_db.execPrepared(q);
    } catch (const DbError&) {
        reload();
        throw;
    }
    reload();
}

void TenantDetails::remove(int key)
{
    try {
        QSqlQuery q = m_db.prepare(
            QStringLiteral("delete from %1 where \"%2\" = ?").arg(table(), keyField()));
        q.addBindValue(key);
        m_db.execPrepared(q);
    } catch (const DbError&) {
        reload();
        throw;
    }
    reload();
}

int TenantDetails::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TenantDetails::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown().size());
}

QVariant TenantDetails::data(const QModelIndex& index, int role) const
{
    // Only the display role is answered. Dates are formatted by DateText::show, and other values
    // are returned as read.
    if (!index.isValid() || index.row() >= m_rows.size() || role != Qt::DisplayRole)
        return QVariant();
    const QList<Shown> cols = shown();
    if (index.column() >= cols.size())
        return QVariant();
    const QString& field = cols.at(index.column()).field;
    const QVariant v = m_rows.at(index.row()).value(field);
    if (isDate(field))
        return DateText::show(v.toDate());
    return v;
}

QVariant TenantDetails::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const QList<Shown> cols = shown();
    return section < cols.size() ? QVariant(cols.at(section).title) : QVariant();
}
