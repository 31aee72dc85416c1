/*
 * Reads an owner's account for a period, and works out, proposes and stores the management fee.
 * Queries go through run(), which binds only the owner's OID; the period's dates go into the SQL
 * text as quoted literals through range(). load() and propose() both start with checkPeriod() and
 * readOwner(), so a reversed period or an unknown owner is refused before any sum is read.
 * Management fee rows are the FEES rows with PERIODFROM set: charge() writes them, overlap()
 * searches only them, and load() leaves them out of the fees charged.
 */
#include "ledger/OwnerAccount.h"

#include "data/Database.h"
#include "data/SqlText.h"
#include "ledger/TenantStatement.h"

#include <QSqlQuery>

namespace {

QString quoted(const QDate& d)
{
    return QLatin1Char('\'') + SqlDate(d) + QLatin1Char('\'');
}

// Both ends are inclusive, and %1 puts the column into both comparisons.
QString range(const QString& column, const QDate& from, const QDate& to)
{
    return QStringLiteral(" and %1 >= %2 and %1 <= %3").arg(column, quoted(from), quoted(to));
}

// Prepares SQL that has exactly one placeholder, binds the OID to it and executes.
QSqlQuery run(Database& db, const QString& sql, int oid)
{
    QSqlQuery q = db.prepare(sql);
    q.bindValue(0, oid);
    db.execPrepared(q);
    return q;
}

// A one-day period (FROM equal to TO) passes; an invalid date at either end gets the same refusal
// as a reversed period.
void checkPeriod(const QDate& from, const QDate& to)
{
    if (!from.isValid() || !to.isValid() || from > to)
        throw StatementRefused(QStringLiteral("The period's first day is after its last."));
}

// The owner's code, name and fee percent; refused when there is no such owner.
void readOwner(Database& db, int oid, QString* code, QString* name, Money* percent)
{
    QSqlQuery q =
        run(db, QStringLiteral("select code, name, manfee from owners where oid = ?"), oid);
    if (!nextRow(q))
        throw StatementRefused(QStringLiteral("There is no owner with OID %1.").arg(oid));
    *code = q.value(0).toString();
    *name = q.value(1).toString();
    *percent = Money::fromVariant(q.value(2));
}

// The owner's income over the period, as the income report by building sums it.
Money incomeOf(Database& db, int oid, const QDate& from, const QDate& to)
{
    // Only entries with INCOME above 0 count, so zero or negative incomes do not lower the base.
    // They reach the owner through apartment and building, the same joins load() uses.
    QSqlQuery q = run(db,
                      QStringLiteral("select ") + sqlExact(QStringLiteral("sum(cashbook.income)")) +
                          QStringLiteral(" from cashbook join apartments on apartments.apid = "
                                         "cashbook.apid join buildings on buildings.buildid = "
                                         "apartments.bid where buildings.oid = ? and "
                                         "cashbook.income > 0") +
                          range(QStringLiteral("cashbook.tdate"), from, to),
                      oid);
    return nextRow(q) ? Money::fromVariant(q.value(0)) : Money();
}

// A charged period of the owner that overlaps FROM to TO, as a refusal text; empty when none.
QString overlap(Database& db, int oid, const QDate& from, const QDate& to)
{
    // Two inclusive periods overlap when each starts no later than the other ends: a charged
    // period of days 1 to 30 and a new one of days 30 to 60 share day 30, so the new one is
    // refused. Ordering by PERIODFROM reports the earliest overlapping charge.
    QSqlQuery q = run(db,
                      QStringLiteral("select first 1 periodfrom, periodto, fid from fees where "
                                     "oid = ? and periodfrom is not null and periodfrom <= ") +
                          quoted(to) + QStringLiteral(" and periodto >= ") + quoted(from) +
                          QStringLiteral(" order by periodfrom"),
                      oid);
    if (!nextRow(q))
        return QString();
    return QStringLiteral("The management fee from %1 to %2 has already been charged (fee %3); "
                          "a period is charged only once.")
        .arg(SqlDate(q.value(0).toDate()), SqlDate(q.value(1).toDate()))
        .arg(q.value(2).toInt());
}

} // namespace

// __int128 keeps the product of two 64-bit unit counts from overflowing. With the header's
// example, 1,234.57 is 12,345,700 units and 7.5 % is 75,000 units. Their product is
// 925,927,500,000, which divided by 100,000,000 gives 9,259 cents with 27,500,000 left over. That
// remainder is under half, so the fee is 92.59.
Money managementFee(Money income, Money percent)
{
    // income and percent are in ten-thousandths: their product is the fee in units of
    // 1e-10 of the currency (percent / 100); a cent is 1e8 of those.
    const __int128 exact = __int128(income.units()) * __int128(percent.units());
    const __int128 perCent = __int128(100) * Money::Scale * 100;
    __int128 cents = exact / perCent;
    const __int128 rest = exact % perCent;
    // C++ division truncates toward zero and the remainder keeps the dividend's sign, so a
    // negative product rounds down at the half mark just as a positive one rounds up.
    if (rest * 2 >= perCent)
        ++cents;
    else if (rest * 2 <= -perCent)
        --cents;
    if (cents > __int128(INT64_MAX / Money::Scale) || cents < __int128(INT64_MIN / Money::Scale))
        throw MoneyError(QStringLiteral("The management fee is too large."));
    return Money::fromCents(int64_t(cents));
}

OwnerAccount OwnerAccount::load(Database& db, int oid, const QDate& from, const QDate& to)
{
    checkPeriod(from, to);
    OwnerAccount a;
    a.oid = oid;
    a.from = from;
    a.to = to;
    readOwner(db, oid, &a.code, &a.name, &a.feePercent);

    {
        // One row per apartment, with positive incomes and positive expenses summed apart. It is
        // ordered by building description with the ids as tie-breaks, so buildings with the same
        // description stay apart and in a fixed order.
        QSqlQuery q = run(
            db,
            QStringLiteral("select buildings.buildid, buildings.description, apartments.apid, "
                           "apartments.suite, ") +
                sqlExact(QStringLiteral(
                    "sum(case when cashbook.income > 0 then cashbook.income else 0 end)")) +
                QStringLiteral(", ") +
                sqlExact(QStringLiteral(
                    "sum(case when cashbook.expense > 0 then cashbook.expense else 0 end)")) +
                QStringLiteral(" from cashbook join apartments on apartments.apid = cashbook.apid "
                               "join buildings on buildings.buildid = apartments.bid where "
                               "buildings.oid = ?") +
                range(QStringLiteral("cashbook.tdate"), from, to) +
                QStringLiteral(" group by buildings.description, buildings.buildid, "
                               "apartments.suite, apartments.apid order by "
                               "buildings.description, buildings.buildid, apartments.suite, "
                               "apartments.apid"),
            oid);
        while (nextRow(q)) {
            Unit u;
            u.buildId = q.value(0).toInt();
            u.building = q.value(1).toString();
            u.apId = q.value(2).toInt();
            u.suite = q.value(3).toString();
            u.income = Money::fromVariant(q.value(4));
            u.expenses = Money::fromVariant(q.value(5));
            // A unit whose entries in the period are all zero or negative adds neither a line nor
            // anything to the totals.
            if (u.income.isZero() && u.expenses.isZero())
                continue;
            a.income += u.income;
            a.expenses += u.expenses;
            a.units << u;
        }
    }
    {
        // PERIODFROM null leaves out the management fee rows. The fee worked out below stands for
        // them, so the fee is not counted twice.
        QSqlQuery q = run(db,
                          QStringLiteral("select fid, tdate, description, category, amount from "
                                         "fees where oid = ? and periodfrom is null") +
                              range(QStringLiteral("tdate"), from, to) +
                              QStringLiteral(" order by tdate, fid"),
                          oid);
        while (nextRow(q)) {
            Fee f{q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString(),
                  q.value(3).toString(), Money::fromVariant(q.value(4))};
            a.feesCharged += f.amount;
            a.fees << f;
        }
    }
    {
        QSqlQuery q = run(db,
                          QStringLiteral("select disid, tdate, reference, toowner, reserve, fees "
                                         "from disbursements where oid = ?") +
                              range(QStringLiteral("tdate"), from, to) +
                              QStringLiteral(" order by tdate, disid"),
                          oid);
        while (nextRow(q)) {
            Disbursement d{q.value(0).toInt(),
                           q.value(1).toDate(),
                           q.value(2).toString(),
                           Money::fromVariant(q.value(3)),
                           Money::fromVariant(q.value(4)),
                           Money::fromVariant(q.value(5))};
            // feesKept is listed but not subtracted, because those fees are among the FEES rows
            // read above.
            a.disbursed += d.toOwner + d.reserve;
            a.disbursements << d;
        }
    }
    // Qualified with :: because, inside this member, the plain name managementFee finds the data
    // member first.
    a.managementFee = ::managementFee(a.income, a.feePercent);
    // For example, income 1,000.00 less expenses 200.00, fee 75.00, fees 25.00 and 600.00
    // disbursed leaves 100.00.
    a.balance = a.income - a.expenses - a.managementFee - a.feesCharged - a.disbursed;
    return a;
}

namespace ManagementFees {

// Writes nothing. The code and name are read only to confirm the owner and are then dropped, and
// the overlap test runs before the income is summed.
Proposal propose(Database& db, int oid, const QDate& from, const QDate& to)
{
    checkPeriod(from, to);
    Proposal p;
    p.oid = oid;
    p.from = from;
    p.to = to;
    QString code, name;
    readOwner(db, oid, &code, &name, &p.percent);
    const QString refusal = overlap(db, oid, from, to);
    if (!refusal.isEmpty())
        throw StatementRefused(refusal);
    p.income = incomeOf(db, oid, from, to);
    p.fee = managementFee(p.income, p.percent);
    p.description = QStringLiteral("Management fee %1 % of %2, %3 to %4")
                        .arg(p.percent.format(), p.income.format(), SqlDate(from), SqlDate(to));
    return p;
}

// The overlap test is repeated inside the transaction because a period may have been charged since
// propose() ran; the test and the insert then commit together.
int charge(Database& db, const Proposal& p)
{
    Transaction t(db);
    const QString refusal = overlap(db, p.oid, p.from, p.to);
    if (!refusal.isEmpty())
        throw StatementRefused(refusal);
    const int fid = db.NextKey(QStringLiteral("GEN_FEES_ID"));
    QSqlQuery q = db.prepare(
        QStringLiteral("insert into fees (fid, oid, tdate, description, category, amount, "
                       "periodfrom, periodto) values (?, ?, ?, ?, ?, ") +
        sqlNumber(p.fee) + QStringLiteral(", ?, ?)"));
    q.bindValue(0, fid);
    q.bindValue(1, p.oid);
    // TDATE is the period's last day. PERIODFROM and PERIODTO, bound last, mark the row as a
    // management fee for overlap() and load().
    q.bindValue(2, p.to);
    q.bindValue(3, p.description.left(100));
    q.bindValue(4, Category);
    q.bindValue(5, p.from);
    q.bindValue(6, p.to);
    db.execPrepared(q);
    t.commit();
    return fid;
}

} // namespace ManagementFees
