#pragma once

#include "data/Database.h"
#include "ledger/Payment.h"
#include "ledger/Voiding.h"

#include <QDate>

// The small portfolio the overview's figures and reports are checked on.
namespace {

inline const QDate Today(2026, 6, 15);

// Two owners with a building each. Elm Court (owner 1): unit 10 let to Ann Lee, unit 11
// empty. Oak House (owner 2): unit 20 let to Bob Day until today + 30 days, unit 21 to Cy Fox.
// Charges: Ann's rent due today (1000) and a month and a day ago (1000, 400 of it paid);
// Bob's June rent paid on its day and his March rent, whose payment was voided; Cy's parking
// of ten days ago (50), his April rent paid on June 10 and his July rent, posted ahead.
inline void addPortfolio(Database& db)
{
    for (const char* s : {
             "insert into owners (OID, CODE, NAME) values (1, 'N', 'North')",
             "insert into owners (OID, CODE, NAME) values (2, 'S', 'South')",
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (1, 1, 'Elm Court')",
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (2, 2, 'Oak House')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (1, 'T1', 'Ann', 'Lee')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (2, 'T2', 'Bob', 'Day')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (3, 'T3', 'Cy', 'Fox')",
             "insert into agreements (RID, APID, TID, RENT, LEASESTART, LEASEEND) values "
             "(5, 10, 1, 1000, '2025-01-01', '2027-01-01')",
             "insert into agreements (RID, APID, TID, RENT, LEASESTART, LEASEEND) values "
             "(6, 20, 2, 800, '2025-07-16', '2026-07-15')",
             "insert into agreements (RID, APID, TID, RENT, LEASESTART, LEASEEND) values "
             "(7, 21, 3, 700, '2026-01-01', '2026-12-31')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values "
             "(10, 1, '1A', 1, 5, 1000)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values "
             "(11, 1, '1B', -1, -1, 900)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values "
             "(20, 2, '2A', 2, 6, 800)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values "
             "(21, 2, '2B', 3, 7, 700)",
             "insert into deposits (DEPID, TID, TDATE, AMOUNT) values (1, 1, '2025-01-01', 500)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT) values "
             "(1, 1, 10, 'Rent', '2026-06-15', 1000, 1000)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT) values "
             "(2, 1, 10, 'Rent', '2026-05-15', 1000, 1000)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT) values "
             "(3, 2, 20, 'Rent', '2026-06-01', 800, 800)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT) values "
             "(4, 2, 20, 'Rent', '2026-03-01', 800, 800)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT) values "
             "(5, 3, 21, 'Parking', '2026-06-05', 50, 50)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT) values "
             "(6, 3, 21, 'Rent', '2026-04-20', 700, 700)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT) values "
             "(7, 3, 21, 'Rent', '2026-07-01', 700, 700)",
             "set generator gen_charges_id to 100",
             // An expense of Oak House's unit, an income of no unit, one a day too early.
             "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, EXPENSE, APID) values "
             "(900, '2026-04-10', 'Boiler', 3, 150, 20)",
             "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, INCOME, EXPENSE) values "
             "(901, '2025-08-10', 'Laundry', 1, 50, 0)",
             "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, INCOME, EXPENSE, APID) "
             "values (902, '2025-06-30', 'Before', 1, 9999, 0, 10)",
             "set generator gen_cashbook_id to 1000",
         })
        db.exec(QLatin1String(s));
}

inline int pay(Database& db, int tid, const QDate& date, int chId, qint64 cents)
{
    Payment p(db, *PaymentUnit::ofTenant(db, tid));
    p.date = date;
    p.apply(chId, Money::fromCents(cents));
    p.setReceived(Money::fromCents(cents), Money(), Money());
    return p.confirm().transId;
}

inline void addPayments(Database& db)
{
    pay(db, 1, QDate(2026, 5, 20), 2, 40000);
    pay(db, 2, QDate(2026, 6, 1), 3, 80000);
    Voiding::voidTransaction(db, pay(db, 2, QDate(2026, 3, 5), 4, 80000), true);
    pay(db, 3, QDate(2026, 6, 10), 6, 70000);
}

} // namespace
