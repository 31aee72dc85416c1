#pragma once

#include "data/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Several desks on one database served by a Firebird server: what each desk hears of the
// others' changes, who else is connected, and work that only one desk may do at a time.
namespace Desks {

// The tables the screens browse. An after-change trigger on each posts an event named after
// the table, which the engine delivers to every listening desk when the change commits.
QStringList watchedTables();
QString triggerName(const QString& table);
QString triggerSql(const QString& table);

// The table of named locks (DeskLock) and its rows.
extern const char* const LockTableSql;
QStringList lockRowsSql();

// The statements a file needs for the above, in batches that each commit on their own (a new
// table takes rows only once it is committed): the lock table, its rows, and the missing
// triggers of the watched tables it has. Throws DbError.
QList<QStringList> missingStatements(Database& db);

// Another program connected to the same database.
struct Desk
{
    int attachment = 0;
    QString user;     // the server login
    QString computer; // the computer's name, or its address
    QString osUser;
    QString program;
    QDateTime since;
};

// The other programs connected to the database, oldest first: every attachment but the
// engine's own and this program's (a local file has none: the embedded engine admits no
// other program). A server shows a login other than SYSDBA only that login's attachments.
// Throws DbError.
QList<Desk> others(Database& db);

// The message that refuses work while others are connected, naming them.
QString othersConnected(const QString& work, const QList<Desk>& desks);

} // namespace Desks

// Work that must not run at two desks at once (posting the due charges). Holds the named
// row of DESKLOCKS through its own connection until destroyed; a desk that asks while
// another holds it waits until the holder is done. Throws DbError when the lock cannot be
// taken.
class DeskLock
{
public:
    static constexpr const char* Posting = "POSTING";

    DeskLock(Database& db, const QString& name);
    ~DeskLock();
    DeskLock(const DeskLock&) = delete;
    DeskLock& operator=(const DeskLock&) = delete;

private:
    Database m_connection;
    std::optional<Transaction> m_hold;
};
