/*
 * Reads a tenant's statement from the database. It fetches the tenant's name and unit, then the
 * opening balance: charges dated before the range less payments whose transaction is dated before
 * it. Next come the range's charges and its payments, one line per transaction. The two lists are
 * merged by date into lines that carry a running balance. The helpers bind the tenant id as each
 * query's only parameter, quote dates into the SQL text and describe how a payment was made.
 */
#include "ledger/TenantStatement.h"

#include "data/Database.h"
#include "data/SqlText.h"

#include <QSqlQuery>

namespace {

const QString LateFeeSuffix = QStringLiteral(" Late Fee");

// Every query here has the tenant id as its only placeholder, bound at index 0.
QSqlQuery run(Database& db, const QString& sql, int tid)
{
    QSqlQuery q = db.prepare(sql);
    q.bindValue(0, tid);
    db.execPrepared(q);
    return q;
}

// Dates go into the SQL text as quoted SqlDate literals; only the tenant id is bound.
QString quoted(const QDate& d)
{
    return QLatin1Char('\'') + SqlDate(d) + QLatin1Char('\'');
}

// The payment lines on the tenant's charges, with the transaction they belong to. Written as
// outer joins from the charges so that the engine reads the tenant's charges by their index
// first whatever its statistics say; the conditions on TRANS drop the charges without one.
const QString PaidOnCharges =
    QStringLiteral(" from charges left join payments on payments.chid = charges.chid left join "
                   "trans on trans.transid = payments.transid where charges.tid = ?");

// "Payment, cash 100.00 and check #1234 200.00": how the money came in.
QString paymentText(const QSqlQuery& q)
{
    // Columns 3 to 6 follow the payment query: cash, mycheck, ccard, checkn. A zero cash amount
    // with a check numbered 1234 gives "Payment, check #1234"; all three zero gives "Payment".
    QStringList parts;
    const Money cash = Money::fromVariant(q.value(3));
    const Money check = Money::fromVariant(q.value(4));
    const Money card = Money::fromVariant(q.value(5));
    const QString checkNo = q.value(6).toString().trimmed();
    if (!cash.isZero())
        parts << QStringLiteral("cash");
    if (!check.isZero())
        parts << (checkNo.isEmpty() ? QStringLiteral("check")
                                    : QStringLiteral("check #") + checkNo);
    if (!card.isZero())
        parts << QStringLiteral("credit card");
    if (parts.isEmpty())
        return QStringLiteral("Payment");
    return QStringLiteral("Payment, ") + parts.join(QStringLiteral(" and "));
}

} // namespace

TenantStatement TenantStatement::load(Database& db, int tid, const QDate& from, const QDate& to)
{
    // An invalid date is refused too, while from equal to to is allowed and gives a one-day
    // statement.
    if (!from.isValid() || !to.isValid() || from > to)
        throw StatementRefused(QStringLiteral("The statement's first day is after its last."));
    TenantStatement s;
    s.tid = tid;
    s.from = from;
    s.to = to;
    {
        QSqlQuery q = run(db,
                          QStringLiteral("select id, firstname, lastname, dat1 from tenants "
                                         "where tid = ?"),
                          tid);
        if (!nextRow(q))
            throw StatementRefused(QStringLiteral("There is no tenant with TID %1.").arg(tid));
        s.tenantNumber = q.value(0).toString();
        // Trimming keeps a missing first or last name from leaving a stray space.
        s.tenantName = (q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()).trimmed();
        s.email = q.value(3).toString().trimmed();
    }
    {
        // A tenant in several apartments gets the one with the lowest apid; with none, building
        // and suite stay empty.
        QSqlQuery q = run(db,
                          QStringLiteral("select first 1 buildings.description, apartments.suite "
                                         "from apartments join buildings on buildings.buildid = "
                                         "apartments.bid where apartments.tid = ? order by "
                                         "apartments.apid"),
                          tid);
        if (nextRow(q)) {
            s.building = q.value(0).toString();
            s.suite = q.value(1).toString();
        }
    }

    // Carried in: billed before the range less paid before it.
    {
        // The opening starts from ORIGAMOUNT, what was billed, not from what is still open.
        QSqlQuery q =
            run(db,
                QStringLiteral("select ") + sqlExact(QStringLiteral("sum(origamount)")) +
                    QStringLiteral(" from charges where tid = ? and fordate < ") + quoted(from),
                tid);
        const bool row = nextRow(q);
        s.opening = row ? Money::fromVariant(q.value(0)) : Money();
    }
    {
        // Payments count by their transaction's TDATE, so a payment made before from reduces the
        // opening even when the charge it paid is dated inside the range.
        QSqlQuery q =
            run(db,
                QStringLiteral("select ") + sqlExact(QStringLiteral("sum(payments.amount)")) +
                    PaidOnCharges + QStringLiteral(" and trans.tdate < ") + quoted(from),
                tid);
        if (nextRow(q))
            s.opening -= Money::fromVariant(q.value(0));
    }

    QList<StatementLine> charges;
    {
        QSqlQuery q = run(db,
                          QStringLiteral("select chid, fordate, type, origamount, memo from "
                                         "charges where tid = ? and fordate >= ") +
                              quoted(from) + QStringLiteral(" and fordate <= ") + quoted(to) +
                              QStringLiteral(" order by fordate, chid"),
                          tid);
        while (nextRow(q)) {
            StatementLine l;
            l.id = q.value(0).toInt();
            l.date = q.value(1).toDate();
            const QString type = q.value(2).toString();
            // Only the description and the kind depend on the suffix; a late fee is still charged
            // at its ORIGAMOUNT.
            l.kind = type.endsWith(LateFeeSuffix) ? StatementLine::LateFee : StatementLine::Charge;
            const QString memo = q.value(4).toString().trimmed();
            l.description = memo.isEmpty() ? type : type + QStringLiteral(" - ") + memo;
            l.charged = Money::fromVariant(q.value(3));
            charges << l;
        }
    }
    QList<StatementLine> payments;
    {
        // Grouped per transaction, so one line holds what that transaction paid on this tenant's
        // charges; its lines on other tenants' charges are not counted.
        QSqlQuery q = run(
            db,
            QStringLiteral("select trans.transid, trans.tdate, ") +
                sqlExact(QStringLiteral("sum(payments.amount)")) +
                QStringLiteral(", trans.cash, trans.mycheck, trans.ccard, trans.checkn") +
                PaidOnCharges + QStringLiteral(" and trans.tdate >= ") + quoted(from) +
                QStringLiteral(" and trans.tdate <= ") + quoted(to) +
                QStringLiteral(" group by trans.tdate, trans.transid, trans.cash, trans.mycheck, "
                               "trans.ccard, trans.checkn order by trans.tdate, trans.transid"),
            tid);
        while (nextRow(q)) {
            StatementLine l;
            l.kind = StatementLine::Payment;
            l.id = q.value(0).toInt();
            l.date = q.value(1).toDate();
            l.paid = Money::fromVariant(q.value(2));
            l.description = paymentText(q);
            payments << l;
        }
    }

    // Both lists are in date order: merge them, charges first on a day.
    Money balance = s.opening;
    int c = 0;
    int p = 0;
    while (c < charges.size() || p < payments.size()) {
        // A charge is taken when the payments are used up or its date is not after the next
        // payment's. A charge and a payment both on day 5 therefore list the charge first.
        const bool charge =
            p >= payments.size() || (c < charges.size() && charges[c].date <= payments[p].date);
        StatementLine l = charge ? charges[c++] : payments[p++];
        // Each line sets only one of charged and paid and leaves the other at its default, so
        // adding both moves the balance by the one that is set.
        balance += l.charged;
        balance -= l.paid;
        s.charged += l.charged;
        s.paid += l.paid;
        l.balance = balance;
        s.lines << l;
    }
    s.closing = balance;
    return s;
}
