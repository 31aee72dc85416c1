/*
 * Sets up and uses what several desks need on one shared database. missingStatements checks the
 * system tables for the DESKLOCKS table and for each watched table's _CHANGED trigger, and returns
 * what is still to be created, in batches meant to be run and committed in order. others reads
 * MON$ATTACHMENTS for every connection but this one and this process's, and othersConnected turns
 * that list into a refusal message. DeskLock opens a connection of its own and keeps a transaction
 * open over its updated DESKLOCKS row, so another desk's update of that row waits until the lock
 * is destroyed.
 */
#include "data/Desks.h"

#include "data/SqlText.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSysInfo>
#include <atomic>

namespace Desks {

QStringList watchedTables()
{
    // missingStatements compares these names with RDB$RELATION_NAME exactly as written, so each
    // must be spelled as the engine stores it; a name with no such table in the file is skipped,
    // not created.
    return {QStringLiteral("USERS"),         QStringLiteral("BUILDINGS"),
            QStringLiteral("TENANTS"),       QStringLiteral("APARTMENTS"),
            QStringLiteral("AGREEMENTS"),    QStringLiteral("VENDORS"),
            QStringLiteral("EQUIPMENTS"),    QStringLiteral("REMINDERS"),
            QStringLiteral("CATEGORIES"),    QStringLiteral("CASHBOOK"),
            QStringLiteral("FREQUENCY"),     QStringLiteral("LEASES"),
            QStringLiteral("CCARDS"),        QStringLiteral("PAYMENTS"),
            QStringLiteral("SCHEDULES"),     QStringLiteral("RECUR"),
            QStringLiteral("CHARGES"),       QStringLiteral("TRANS"),
            QStringLiteral("SETUP"),         QStringLiteral("WAITLIST"),
            QStringLiteral("MAINTENANCE"),   QStringLiteral("MISC"),
            QStringLiteral("OWNERS"),        QStringLiteral("FEES"),
            QStringLiteral("DISBURSEMENTS"), QStringLiteral("TODO")};
}

QString triggerName(const QString& table)
{
    // E.g. CASHBOOK gives CASHBOOK_CHANGED; missingStatements looks this name up in RDB$TRIGGERS
    // to tell whether the trigger is still needed.
    return table + QStringLiteral("_CHANGED");
}

// CREATE OR ALTER lets the statement run again on a file that already has the trigger, replacing
// it instead of failing. The event is the bare table name, e.g. a change in TENANTS posts
// 'TENANTS'.
QString triggerSql(const QString& table)
{
    // After every other trigger, so the event is posted only for a change that stands.
    return QStringLiteral("CREATE OR ALTER TRIGGER %1 FOR %2\n"
                          "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 32000\n"
                          "AS\n"
                          "BEGIN\n"
                          "  POST_EVENT '%2';\n"
                          "END")
        .arg(triggerName(table), table);
}

// One row per lock NAME; DeskLock's update fills HOLDER with the holding connection and SINCE with
// the time it took the row.
const char* const LockTableSql =
    "CREATE TABLE DESKLOCKS (NAME VARCHAR(31) NOT NULL, HOLDER INTEGER, SINCE TIMESTAMP, "
    "CONSTRAINT PK_DESKLOCKS PRIMARY KEY (NAME))";

QStringList lockRowsSql()
{
    // Only the Posting row is made ahead of time; DeskLock adds the row for any other name the
    // first time it is asked for.
    return {QStringLiteral("INSERT INTO DESKLOCKS (NAME) VALUES ('%1')")
                .arg(QLatin1String(DeskLock::Posting))};
}

QList<QStringList> missingStatements(Database& db)
{
    // True when the query gives at least one row; only the first is read.
    auto exists = [&db](const QString& sql) {
        QSqlQuery q = db.select(sql);
        return nextRow(q);
    };
    QList<QStringList> batches;
    // The table and its rows go into separate batches, since the rows can be inserted only after
    // the table's creation has committed.
    if (!exists(
            QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'DESKLOCKS'"))) {
        batches << QStringList{QLatin1String(LockTableSql)};
        batches << lockRowsSql();
    }
    QStringList statements;
    for (const QString& table : watchedTables()) {
        // A trigger is proposed only for a watched table the file has and whose trigger is absent,
        // so a file lacking some of these tables gets no statements for them.
        if (exists(QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = ") +
                   sqlQuote(table)) &&
            !exists(QStringLiteral("select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = ") +
                    sqlQuote(triggerName(table))))
            statements << triggerSql(table);
    }
    // When every trigger is present no batch is added; an up-to-date file gives an empty list.
    if (!statements.isEmpty())
        batches << statements;
    return batches;
}

QList<Desk> others(Database& db)
{
    QList<Desk> desks;
    // A local path: the embedded engine admits no other process, so the empty list is returned
    // without asking.
    if (!Database::isRemote(db.path()))
        return desks;
    // This program's own connections (a lock's, a backup's) share its process and computer.
    QSqlQuery q = db.prepare(QStringLiteral(
        "select MON$ATTACHMENT_ID, trim(MON$USER), MON$REMOTE_HOST, MON$REMOTE_ADDRESS, "
        "MON$REMOTE_OS_USER, MON$REMOTE_PROCESS, MON$TIMESTAMP from MON$ATTACHMENTS "
        "where MON$SYSTEM_FLAG = 0 and MON$ATTACHMENT_ID <> CURRENT_CONNECTION and not "
        "(coalesce(MON$REMOTE_PID, 0) = ? and coalesce(MON$REMOTE_HOST, '') = ?) "
        "order by MON$TIMESTAMP, MON$ATTACHMENT_ID"));
    // Binds the two placeholders in order: an attachment with this process ID on this host name
    // belongs to this program and is left out. The coalesce calls let attachments with no PID or
    // host compare as 0 and empty.
    q.addBindValue(qint64(QCoreApplication::applicationPid()));
    q.addBindValue(QSysInfo::machineHostName());
    db.execPrepared(q);
    while (nextRow(q)) {
        Desk d;
        d.attachment = q.value(0).toInt();
        d.user = q.value(1).toString();
        d.computer = q.value(2).toString().trimmed();
        if (d.computer.isEmpty()) {
            // "address/port": the port says nothing about the desk.
            const QString address = q.value(3).toString().trimmed();
            d.computer = address.left(address.lastIndexOf(QLatin1Char('/')));
        }
        d.osUser = q.value(4).toString().trimmed();
        d.program = q.value(5).toString().trimmed();
        d.since = q.value(6).toDateTime();
        desks << d;
    }
    return desks;
}

QString othersConnected(const QString& work, const QList<Desk>& desks)
{
    QStringList lines;
    // The OS user is shown when known, the server login otherwise.
    for (const Desk& d : desks)
        lines << QStringLiteral("  %1 on %2 (%3), since %4")
                     .arg(d.osUser.isEmpty() ? d.user : d.osUser, d.computer, d.program,
                          d.since.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    return QStringLiteral("%1 cannot run while other desks are connected to the database:\n%2\n"
                          "Ask them to close Keystead, then try again.")
        .arg(work, lines.join(QLatin1Char('\n')));
}

} // namespace Desks

namespace {

QString lockConnectionName()
{
    // Process-wide counter, atomic so locks taken on different threads still get distinct
    // connection names ending -0, -1, and so on; each DeskLock needs its own named connection.
    static std::atomic<int> next{0};
    return QStringLiteral("keystead-desklock-%1").arg(next++);
}

} // namespace

// A separate connection carries the lock's transaction, so commits and rollbacks the caller makes
// on db never end it.
DeskLock::DeskLock(Database& db, const QString& name) : m_connection(lockConnectionName())
{
    QString error;
    // Connect reports failure through its return value and text; that text is thrown as a DbError
    // like every other failure here.
    if (!m_connection.Connect(db.path(), &error))
        throw DbError(error);
    // The update waits while another desk holds the row; once that desk is done this
    // transaction may find the row changed since it began, and takes it in a new one.
    for (;;) {
        // Each pass starts a fresh transaction, so a retry after a conflict sees the row as the
        // other desk committed it.
        Transaction t(m_connection);
        QSqlQuery q = m_connection.prepare(
            QStringLiteral("update DESKLOCKS set HOLDER = CURRENT_CONNECTION, SINCE = "
                           "CURRENT_TIMESTAMP where NAME = ?"));
        q.addBindValue(name);
        try {
            m_connection.execPrepared(q);
        } catch (const DbError& e) {
            // Only an update conflict is retried, with a new transaction; any other error leaves
            // the constructor.
            if (!Database::isConflict(e))
                throw;
            continue;
        }
        // Exactly one row updated means this transaction now holds the row; moving t into m_hold
        // keeps it open, and other desks' updates of the row wait until it ends.
        if (q.numRowsAffected() == 1) {
            m_hold.emplace(std::move(t));
            return;
        }
        // A lock nobody has named yet.
        t.rollback();
        // No row had this name: the row is added outside the dropped transaction and the loop
        // tries the update again. update or insert matching NAME leaves one row even if another
        // desk added it meanwhile.
        QSqlQuery insert = m_connection.prepare(
            QStringLiteral("update or insert into DESKLOCKS (NAME) values (?) matching (NAME)"));
        insert.addBindValue(name);
        m_connection.execPrepared(insert);
    }
}

DeskLock::~DeskLock()
{
    // The holding transaction object is destroyed before the connection it runs on is closed.
    m_hold.reset();
    m_connection.Disconnect();
}
