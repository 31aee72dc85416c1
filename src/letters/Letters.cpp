/*
 * Reads, stores and deletes LETTERS rows, and lists tenants as recipients; every query goes
 * through the local run() helper with positional binds. load() reads a row and, for a missing
 * built-in key, first inserts that letter's seed row from seed.sql and then reads again. save()
 * updates by key, or inserts under a key from newKey(), inside one transaction. It writes the
 * stored key and title back into the caller's Letter only after the commit. Both recipient lists
 * share one column list and one text format.
 */
#include "letters/Letters.h"

#include "data/Database.h"
#include "data/NewDatabase.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace Letters {

namespace {

// Binds are added in order, so each "?" in SQL takes the matching element of BINDS; the query
// comes back executed, positioned before its first row.
QSqlQuery run(Database& db, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    db.execPrepared(q);
    return q;
}

// The seed row of a built-in letter, as a new database stores it (without its text).
QString builtInRow(int lid)
{
    // Captures the first value of an "INSERT INTO LETTERS (...) VALUES (n," statement, the key,
    // whatever the spacing or letter case.
    static const QRegularExpression insert(
        QStringLiteral("^\\s*INSERT INTO LETTERS\\s*\\([^)]*\\)\\s*VALUES\\s*\\(\\s*(\\d+)\\s*,"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : NewDatabase::scriptStatements(QStringLiteral("seed.sql"))) {
        const auto m = insert.match(statement);
        if (m.hasMatch() && m.captured(1).toInt() == lid)
            return statement;
    }
    // Without a seed statement for the key, the row gets an empty title and no body.
    return QStringLiteral("insert into LETTERS (LID, TITLE) values (%1, '')").arg(lid);
}

std::optional<Letter> read(Database& db, int lid)
{
    QSqlQuery q = run(db, QStringLiteral("select TITLE, BODY from LETTERS where LID = ?"), {lid});
    if (!nextRow(q))
        return std::nullopt;
    Letter l;
    l.lid = lid;
    l.title = q.value(0).toString();
    l.body = q.value(1).toByteArray();
    return l;
}

bool exists(Database& db, int lid)
{
    QSqlQuery q = run(db, QStringLiteral("select 1 from LETTERS where LID = ?"), {lid});
    return nextRow(q);
}

// A key for a new letter. A file whose LETTERS table the upgrade created starts its
// generator at 0, and rows may have been stored with keys of their own: the generator is
// moved past both rather than hand out a built-in key or one in use.
int newKey(Database& db)
{
    int lid = db.NextKey(QStringLiteral("GEN_LETTERS_ID"));
    if (lid > Reserved && !exists(db, lid))
        return lid;
    // Example: the generator hands out 3, a built-in key, and the highest LID is 10. Then past is
    // 10, and the increment 10 - 3 + 1 = 8 moves the generator to 11, which is returned. An empty
    // table gives past = Reserved, so the key is 5.
    const QVariant highest = db.scalar(QStringLiteral("select max(LID) from LETTERS"));
    const qint64 past = std::max<qint64>(Reserved, highest.isNull() ? 0 : highest.toLongLong());
    lid = int(db.scalar(QStringLiteral("select gen_id(GEN_LETTERS_ID, %1 - gen_id(GEN_LETTERS_ID, "
                                       "0) + 1) from RDB$DATABASE")
                            .arg(past))
                  .toLongLong());
    return lid;
}

const QString RecipientColumns =
    QStringLiteral("select TID, FIRSTNAME, LASTNAME, ID from TENANTS ");

Recipient recipientOf(const QSqlQuery& q)
{
    // A null column reads as an empty string, so the text still has its blank and separator.
    return {q.value(0).toInt(), q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString() +
                                    QStringLiteral("   -----------") + q.value(3).toString()};
}

} // namespace

std::optional<Letter> load(Database& db, int lid)
{
    if (auto l = read(db, lid))
        return l;
    // Keys 1 to 4 count as built-in here, Reserved included; a missing key above 4 is not
    // recreated.
    if (lid < LateRent || lid > Reserved)
        return std::nullopt;
    {
        Transaction t(db);
        db.exec(builtInRow(lid));
        t.commit();
    }
    // Read again after the commit so that the caller gets the row as stored, seed title included.
    auto l = read(db, lid);
    if (!l)
        throw DbError(QStringLiteral("Letter %1 could not be stored.").arg(lid));
    return l;
}

void save(Database& db, Letter& letter)
{
    // Cut before anything is stored, so the title kept in LETTER afterwards matches the row.
    const QString title = letter.title.left(MaxTitle);
    Transaction t(db);
    int lid = letter.lid;
    bool stored = false;
    if (lid >= 0) {
        QSqlQuery q =
            run(db, QStringLiteral("update LETTERS set TITLE = ?, BODY = ? where LID = ?"),
                {title, letter.body, lid});
        // Zero rows means the key is no longer in the table; the insert below then restores it.
        stored = q.numRowsAffected() > 0;
    } else {
        lid = newKey(db);
    }
    // A letter deleted meanwhile is stored again under its key.
    if (!stored)
        run(db, QStringLiteral("insert into LETTERS (LID, TITLE, BODY) values (?, ?, ?)"),
            {lid, title, letter.body});
    t.commit();
    // Set only after the commit, so a DbError leaves the caller's Letter as it was, and a new one
    // still without a key.
    letter.lid = lid;
    letter.title = title;
}

void remove(Database& db, int lid)
{
    Transaction t(db);
    run(db, QStringLiteral("delete from LETTERS where LID = ?"), {lid});
    t.commit();
}

QList<Entry> customLetters(Database& db)
{
    QSqlQuery q =
        run(db, QStringLiteral("select LID, TITLE from LETTERS where LID > ? order by LID"),
            {Reserved});
    QList<Entry> out;
    while (nextRow(q))
        out << Entry{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

QList<Recipient> recipients(Database& db)
{
    QSqlQuery q =
        run(db, RecipientColumns + QStringLiteral("order by coalesce(FIRSTNAME, '') || ' ' || "
                                                  "coalesce(LASTNAME, ''), TID"));
    QList<Recipient> out;
    while (nextRow(q))
        out << recipientOf(q);
    return out;
}

std::optional<Recipient> recipient(Database& db, int tid)
{
    QSqlQuery q = run(db, RecipientColumns + QStringLiteral("where TID = ?"), {tid});
    if (!nextRow(q))
        return std::nullopt;
    return recipientOf(q);
}

} // namespace Letters
