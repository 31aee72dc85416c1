/*
 * Maintains DAILYSUMS, the per-day totals of cashbook income and expense, charges due and payments
 * made in time, which the three triggers named in Triggers write rows into. missingStatements
 * compares summary.sql with the database catalogue and returns the statements still to run as
 * batches. pause turns the triggers off, and refill turns them back on and recounts everything.
 * fold merges the several rows a day can collect into one, and foldable counts the extra rows.
 */
#include "data/DailySums.h"

#include "data/NewDatabase.h"
#include "data/SqlText.h"

#include <QSqlQuery>

namespace DailySums {

namespace {

// Recounts every day from scratch. Cashbook sums, charge ORIGAMOUNT sums as DUE and payment AMOUNT
// sums as PAIDINTIME are stacked with UNION ALL and summed per date. A payment is in time when
// year*12+month of DATEPAID is no later than that of FORDATE: a June payment paid in May or June
// counts, one paid in July does not.
const char* const Fill =
    "INSERT INTO DAILYSUMS (SUMDATE, INCOME, EXPENSE, DUE, PAIDINTIME) "
    "SELECT d, SUM(i), SUM(e), SUM(du), SUM(p) FROM ("
    "SELECT TDATE AS d, COALESCE(SUM(INCOME), 0) AS i, COALESCE(SUM(EXPENSE), 0) AS e, "
    "CAST(0 AS NUMERIC(18,2)) AS du, CAST(0 AS NUMERIC(18,2)) AS p "
    "FROM CASHBOOK WHERE TDATE IS NOT NULL GROUP BY TDATE "
    "UNION ALL SELECT FORDATE, 0, 0, COALESCE(SUM(ORIGAMOUNT), 0), 0 "
    "FROM CHARGES WHERE FORDATE IS NOT NULL GROUP BY FORDATE "
    "UNION ALL SELECT FORDATE, 0, 0, 0, COALESCE(SUM(AMOUNT), 0) FROM PAYMENTS "
    "WHERE EXTRACT(YEAR FROM DATEPAID) * 12 + EXTRACT(MONTH FROM DATEPAID) <= "
    "EXTRACT(YEAR FROM FORDATE) * 12 + EXTRACT(MONTH FROM FORDATE) GROUP BY FORDATE"
    ") GROUP BY d";

// Each row taken away is added into the day's new one, so a row another desk commits while
// this runs is either summed and deleted here or left as it is: never lost, never twice.
const char* const Fold = "EXECUTE BLOCK AS\n"
                         "DECLARE d DATE;\n"
                         "DECLARE i NUMERIC(18,2);\n"
                         "DECLARE e NUMERIC(18,2);\n"
                         "DECLARE du NUMERIC(18,2);\n"
                         "DECLARE p NUMERIC(18,2);\n"
                         "DECLARE ri NUMERIC(18,2);\n"
                         "DECLARE re NUMERIC(18,2);\n"
                         "DECLARE rdu NUMERIC(18,2);\n"
                         "DECLARE rp NUMERIC(18,2);\n"
                         "BEGIN\n"
                         "  FOR SELECT SUMDATE FROM DAILYSUMS GROUP BY SUMDATE\n"
                         "      HAVING COUNT(*) > 1 INTO :d DO\n"
                         "  BEGIN\n"
                         "    i = 0; e = 0; du = 0; p = 0;\n"
                         "    FOR SELECT INCOME, EXPENSE, DUE, PAIDINTIME FROM DAILYSUMS\n"
                         "        WHERE SUMDATE = :d INTO :ri, :re, :rdu, :rp AS CURSOR c DO\n"
                         "    BEGIN\n"
                         "      i = i + COALESCE(ri, 0);\n"
                         "      e = e + COALESCE(re, 0);\n"
                         "      du = du + COALESCE(rdu, 0);\n"
                         "      p = p + COALESCE(rp, 0);\n"
                         "      DELETE FROM DAILYSUMS WHERE CURRENT OF c;\n"
                         "    END\n"
                         "    INSERT INTO DAILYSUMS (SUMDATE, INCOME, EXPENSE, DUE, PAIDINTIME)\n"
                         "    VALUES (:d, :i, :e, :du, :p);\n"
                         "  END\n"
                         "END";

bool exists(Database& db, const QString& sql)
{
    QSqlQuery q = db.select(sql);
    return nextRow(q);
}

} // namespace

QList<QStringList> missingStatements(Database& db)
{
    QStringList table, triggers;
    bool triggersMissing = false;
    const QStringList script = NewDatabase::scriptStatements(QStringLiteral("summary.sql"));
    for (const QString& statement : script) {
        const QString words = statement.simplified().toUpper();
        // Statements are matched on their whitespace-collapsed, upper-cased text, so layout and
        // letter case in summary.sql do not matter.
        if (words.startsWith(QLatin1String("CREATE TABLE DAILYSUMS "))) {
            if (!exists(db, QStringLiteral("select 1 from RDB$RELATIONS where "
                                           "RDB$RELATION_NAME = 'DAILYSUMS'")))
                table << statement;
        } else if (words.startsWith(QLatin1String("CREATE INDEX "))) {
            // The third word of "CREATE INDEX name ..." is the index name.
            const QString name = words.section(QLatin1Char(' '), 2, 2);
            if (!exists(db, QStringLiteral("select 1 from RDB$INDICES where RDB$INDEX_NAME = ") +
                                sqlQuote(name)))
                table << statement;
        } else if (words.startsWith(QLatin1String("CREATE OR ALTER TRIGGER "))) {
            // The fifth word of "CREATE OR ALTER TRIGGER name ..." is the trigger name.
            const QString name = words.section(QLatin1Char(' '), 4, 4);
            triggersMissing =
                triggersMissing ||
                !exists(db, QStringLiteral("select 1 from RDB$TRIGGERS where RDB$TRIGGER_NAME = ") +
                                sqlQuote(name));
            // Every trigger statement is kept, so one missing trigger reruns them all; CREATE OR
            // ALTER allows that for the ones already present.
            triggers << statement;
        }
    }
    QList<QStringList> batches;
    // The table and index batch comes first, ahead of the triggers and the fill that use them.
    if (!table.isEmpty())
        batches << table;
    // The triggers and the rows they would have written go in together: a row written before
    // the triggers and summed after them would count twice, one written between never.
    if (triggersMissing)
        batches << triggers +
                       QStringList{QStringLiteral("DELETE FROM DAILYSUMS"), QLatin1String(Fill)};
    return batches;
}

const QStringList Triggers{QStringLiteral("CASHBOOK_SUMS"), QStringLiteral("CHARGES_SUMS"),
                           QStringLiteral("PAYMENTS_SUMS")};

void pause(Database& db)
{
    // While the triggers are off, rows written are not summed, so refill has to follow to recount
    // them.
    for (const QString& trigger : Triggers)
        db.exec(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(trigger));
}

void refill(Database& db)
{
    for (const QString& trigger : Triggers)
        db.exec(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(trigger));
    // The delete and the fill run in one transaction and replace every summary row with Fill's
    // result.
    Transaction t(db);
    db.exec(QStringLiteral("DELETE FROM DAILYSUMS"));
    db.exec(QLatin1String(Fill));
    t.commit();
}

bool fold(Database& db)
{
    // Returns false inside a caller's transaction, since fold commits on its own; a DbError also
    // gives false instead of throwing.
    if (db.inTransaction())
        return false;
    try {
        Transaction t(db);
        db.exec(QLatin1String(Fold));
        t.commit();
        return true;
    } catch (const DbError&) {
        return false;
    }
}

int foldable(Database& db)
{
    // count(*) minus the distinct dates gives the extra rows: a day with three rows adds 2, a day
    // with one adds 0.
    return db.scalar(QStringLiteral("select count(*) - count(distinct SUMDATE) from DAILYSUMS"))
        .toInt();
}

} // namespace DailySums
