#pragma once

#include "data/DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

// The program's one connection to the Firebird database file.
// Outside a Transaction every statement commits by itself.
//
// Texts are stored single-byte in Windows-1252, the character set of the earlier release.
// The connection speaks UTF-8 and the engine converts both ways, so a stored byte reads back
// as its character and is written back unchanged. A character Windows-1252 cannot hold is
// refused here, before any statement or bound value reaches the engine.
class Database
{
public:
    static constexpr const char* User = "sysdba";
    static constexpr const char* Password = "pinewheel";
    // The character set of new files and of every text column.
    static constexpr const char* Charset = "WIN1252";

    // The user and password a connection to a database server logs in with; the embedded
    // engine takes User and Password above. One for the whole program (every connection of
    // it reaches the same server).
    static void setServerLogin(const QString& user, const QString& password);
    static QString serverUser();

    // Whether PATH names a database on a server ("host:path" or "host/port:path") rather
    // than a file opened by the embedded engine.
    static bool isRemote(const QString& path);
    // The server part of a remote PATH ("host" or "host/port"), empty for a local one.
    static QString serverOf(const QString& path);

    explicit Database(const QString& connectionName = QStringLiteral("keystead"));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the file (embedded when the path has no host part, "host:/path" reaches a server).
    // Closes a previous connection first. Returns false with the reason in *error: InUse when
    // another program on this computer has the file open, Damaged (with what is wrong) when a
    // local file holds fewer pages than the database uses; for a server ServerDown, BadLogin
    // or NoDatabase; else the engine's text.
    bool Connect(const QString& path, QString* error = nullptr);
    static const QString InUse;
    static const QString Damaged;
    static const QString ServerDown; // %1 the server
    static const QString BadLogin;   // %1 the server, %2 the user
    static const QString NoDatabase; // %1 the server, %2 the database
    void Disconnect();
    bool isOpen() const;
    QString path() const { return m_path; }
    QSqlDatabase handle() const;

    // The message that refuses TEXT because it holds a character the database cannot store,
    // or an empty text when every character can be stored.
    static QString unstorable(QStringView text);

    // Memo text kept in a binary blob (BLOB SUB_TYPE 0), which the engine does not convert:
    // written as Windows-1252 bytes, like every other text of the file (throws DbError naming
    // a character it cannot hold), and read back the same one way, whatever the bytes look
    // like ("Ã©" typed is "Ã©" read, though its bytes would also be UTF-8 for "é"). Any other
    // value reads as its text, so a column of either kind may be read through it.
    static QByteArray memoBytes(const QString& text);
    static QString memoText(const QVariant& bytes);

    // Runs one statement; throws DbError with the engine's text on failure.
    void exec(const QString& sql);
    // Runs a select and returns the positioned-before-first query; throws DbError.
    QSqlQuery select(const QString& sql);
    // The first column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql);
    // Prepares once for repeated use with bound values; throws DbError.
    QSqlQuery prepare(const QString& sql);
    // Executes a prepared query with its current bound values; throws DbError.
    void execPrepared(QSqlQuery& query);

    // Draws the next key from a generator (advances it by one, whether or not the row is stored).
    int NextKey(const QString& generator);

    bool inTransaction() const { return m_inTransaction; }

    // Whether ERROR is the engine refusing a change because another connection changed or
    // holds the same row (an update conflict, a deadlock, a lock conflict).
    static bool isConflict(const DbError& error);

    // Test seam: called with each statement's text before it runs; may throw DbError.
    std::function<void(const QString& sql)> beforeExec;

    // Creates a new, empty database file (no tables) whose texts default to CHARSET.
    // Fails if the file exists.
    static bool createFile(const QString& path, bool forcedWrites, QString* error,
                           const char* charset = Charset);
    // Sets or clears forced (synchronous) writes of an existing file; needs no other attachment.
    static bool setForcedWrites(const QString& path, bool on, QString* error);

private:
    // Only through Transaction.
    friend class Transaction;
    void begin();
    void commit();
    void rollback();

    void check(QSqlQuery& q, bool ok, const QString& sql);
    static void refuseUnstorable(const QString& sql);
    static void refuseUnstorableValues(const QSqlQuery& query);

    QString m_name;
    QString m_path;
    bool m_inTransaction = false;
};

// Moves QUERY to its next row: true on a row, false after the last one. A database error
// while fetching (a value the engine cannot work out, a lost connection) throws DbError, so it
// is never taken for the end of the rows. Every loop over a query's rows reads them with it.
bool nextRow(QSqlQuery& query);

// Scoped unit of work on the connection: commit() explicitly; otherwise rolled back when it
// goes out of scope. When the caller already has a transaction open, this one joins it and
// leaves commit and rollback to the caller. Movable, so that an object whose work spans a
// dialog owns its transaction; the only way code outside data/ begins, commits or rolls back.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept;
    // Rolls back what this one still holds open, then takes the other's.
    Transaction& operator=(Transaction&& other) noexcept;
    // One that must not join another: throws DbError when a transaction is open already.
    static Transaction own(Database& db);

    void commit();
    // Undoes the work now rather than at the end of the scope.
    void rollback();
    bool owns() const { return m_owns; }
    // Begun here and neither committed nor rolled back yet.
    bool isOpen() const { return m_db && m_owns && !m_done; }

private:
    Database* m_db;
    bool m_owns = false;
    bool m_done = false;
};
