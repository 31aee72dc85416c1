/*
 * Undoes a stored payment inside one database transaction. It reads the TRANS row and its payment
 * lines into the result. For each line it reads the charge's AMT, adds the line's amount back and
 * sets APPLIED to 0, and it deletes the line's cashbook entry when asked. Only after every line is
 * done are the payment lines and then the TRANS row deleted and the work committed. A throw before
 * the commit leaves the transaction uncommitted.
 */
#include "ledger/Voiding.h"

#include "data/Database.h"

#include <QSqlQuery>

VoidRefused::VoidRefused(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

namespace Voiding {

VoidResult voidTransaction(Database& db, int transId, bool deleteCashbook)
{
    // This is checked before the Transaction is opened, so the refusal touches neither the open
    // work nor the database.
    if (db.inTransaction())
        throw VoidRefused(QStringLiteral("Another piece of work is still open; finish it before "
                                         "voiding a payment."));
    Transaction tx(db);
    VoidResult r;
    {
        QSqlQuery q = db.prepare(QStringLiteral(
            "select TRANSID, TID, APID, TDATE, PAYTOTAL from trans where TRANSID = ?"));
        q.addBindValue(transId);
        db.execPrepared(q);
        // An unknown TRANSID throws inside the transaction, which is then never committed, so
        // nothing is written.
        if (!nextRow(q))
            throw VoidRefused(QStringLiteral("There is no payment transaction %1.").arg(transId));
        r.transId = q.value(0).toInt();
        r.tId = q.value(1).toInt();
        r.apId = q.value(2).toInt();
        r.date = q.value(3).toDate();
        r.payTotal = Money::fromVariant(q.value(4));
    }
    {
        // The lines in the order the history lists them.
        QSqlQuery q = db.prepare(QStringLiteral("select PAYID, CHID, ACCID, TYPE, FORDATE, "
                                                "AMOUNT from payments where TRANSID = ? "
                                                "order by PAYID"));
        q.addBindValue(transId);
        db.execPrepared(q);
        while (nextRow(q)) {
            VoidedLine l;
            l.payId = q.value(0).toInt();
            l.chId = q.value(1).toInt();
            l.accId = q.value(2).toInt();
            l.type = q.value(3).toString();
            l.forDate = q.value(4).toDate();
            l.amount = Money::fromVariant(q.value(5));
            r.lines << l;
        }
    }
    // These three queries are prepared once and rebound for every line of the loop.
    QSqlQuery owed = db.prepare(QStringLiteral("select AMT from charges where CHID = ?"));
    QSqlQuery restore =
        db.prepare(QStringLiteral("update charges set APPLIED = 0, AMT = AMT + ? where CHID = ?"));
    QSqlQuery cashbook = db.prepare(QStringLiteral("delete from cashbook where ACCID = ?"));
    for (VoidedLine& l : r.lines) {
        owed.bindValue(0, l.chId);
        db.execPrepared(owed);
        // A missing charge leaves owedBefore and owedAfter at their defaults, and the update below
        // then matches no row.
        l.chargeFound = nextRow(owed);
        if (l.chargeFound) {
            l.owedBefore = Money::fromVariant(owed.value(0));
            // Example: an AMT of 20.00 and a line of 50.00 give owedAfter 70.00, the same sum the
            // update below stores.
            l.owedAfter = l.owedBefore + l.amount;
        }
        // This releases the select's result so the same query can run again for the next line.
        owed.finish();
        // Exact decimal text: the amount is never a floating-point value on its way in.
        restore.bindValue(0, l.amount.toSql());
        restore.bindValue(1, l.chId);
        db.execPrepared(restore);
        // cashbookDeleted records whether a cashbook row was actually there to delete.
        if (deleteCashbook && l.accId > 0) {
            cashbook.bindValue(0, l.accId);
            db.execPrepared(cashbook);
            l.cashbookDeleted = cashbook.numRowsAffected() > 0;
        }
    }
    // The payment lines are deleted before their TRANS row, and only after every charge has been
    // restored from them.
    for (const char* sql :
         {"delete from payments where TRANSID = ?", "delete from trans where TRANSID = ?"}) {
        QSqlQuery q = db.prepare(QLatin1String(sql));
        q.addBindValue(transId);
        db.execPrepared(q);
    }
    tx.commit();
    return r;
}

} // namespace Voiding
