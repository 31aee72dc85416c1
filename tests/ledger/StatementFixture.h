#pragma once

// The small portfolio the statement tests share.

#include "data/Clock.h"
#include "data/Database.h"
#include "data/Money.h"
#include "ledger/Payment.h"
#include "ledger/Voiding.h"

namespace StatementFixture {

// Owner 1 (7.5 % fee) has Elm Court with unit 10, let to tenant 1; owner 2 has Oak Row with
// unit 20, let to tenant 2. Tenant 1 owes rent of 800.00 on the first of January, February and
// March 2024, January's with a flat late fee of 25.00.
inline void addPortfolio(Database& db)
{
    for (const char* s : {
             "insert into owners (OID, CODE, NAME, MANFEE) values (1, 'ELM', 'Elm Holdings', 7.5)",
             "insert into owners (OID, CODE, MANFEE) values (2, 'OAK', 10)",
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (1, 1, 'Elm Court')",
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (2, 2, 'Oak Row')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (1, 'T1', 'Ann', 'Lee')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (2, 'T2', 'Bo', 'Ng')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (10, 1, '1A', 1, 5)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (20, 2, '2B', 2, 6)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED, LFD, "
             "LATEFEEFLAT) values (1, 1, 10, 'Rent', '2024-01-01', 800, 800, 0, 0, 25)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED, LFD) "
             "values (2, 1, 10, 'Rent', '2024-02-01', 800, 800, 0, 0)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED, LFD) "
             "values (3, 1, 10, 'Rent', '2024-03-01', 800, 800, 0, 0)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED, LFD) "
             "values (9, 2, 20, 'Rent', '2024-01-01', 500, 500, 0, 0)",
             "set generator gen_charges_id to 100",
             "insert into categories (CATID, NAME, TYPE) values (901, 'Repairs', 0)",
         })
        db.exec(QLatin1String(s));
}

// A payment of AMOUNT on the day, as the payment screen makes it; late fees billed first when
// asked. Returns its TRANSID.
inline int pay(Database& db, int tid, const QDate& day, int chId, qint64 cents,
               bool lateFees = false)
{
    Clock::setFixed(day);
    Payment p(db, *PaymentUnit::ofTenant(db, tid));
    if (lateFees)
        p.billLateFees();
    p.apply(chId, Money::fromCents(cents));
    p.setReceived(Money::fromCents(cents), Money(), Money());
    return p.confirm().transId;
}

// Tenant 1: 300.00 on January's rent, then (late fee billed) 500.00 more, a payment of
// February's rent that is voided, 100.00 on February's rent. Tenant 2 pays 500.00.
inline void addHistory(Database& db)
{
    pay(db, 1, QDate(2024, 1, 10), 1, 30000);
    pay(db, 1, QDate(2024, 2, 10), 1, 50000, true);
    const int voided = pay(db, 1, QDate(2024, 2, 15), 2, 80000);
    Voiding::voidTransaction(db, voided, true);
    pay(db, 1, QDate(2024, 3, 5), 2, 10000);
    pay(db, 2, QDate(2024, 1, 20), 9, 50000);
    // A repair of unit 10 and one of unit 20; an expense outside the period.
    db.exec(QStringLiteral(
        "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, EXPENSE, APID) values "
        "(9001, '2024-02-20', 'Tap', 901, 120, 10)"));
    db.exec(QStringLiteral(
        "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, EXPENSE, APID) values "
        "(9002, '2024-02-20', 'Door', 901, 75, 20)"));
    db.exec(QStringLiteral(
        "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, EXPENSE, APID) values "
        "(9003, '2024-04-20', 'Roof', 901, 999, 10)"));
}

} // namespace StatementFixture
