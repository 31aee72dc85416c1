/*
 * Tests the Payment class directly against a test database, without any window, and also runs the
 * admin command line's pay and late-fees commands. A Payment is opened on one tenant's unit and
 * gathers work through apply, setReceived, addCharge, deleteCharge, billLateFees and chargeAhead.
 * confirm then writes that work, adding a transaction with payment lines and cashbook incomes when
 * something is applied; cancel keeps none of it. Refusals arrive as PaymentRefused with one of
 * Payment's message constants, and database failures are forced through Database::beforeExec.
 * Amounts travel as cents in qint64 and become Money only at the calls.
 */
#include "data/Clock.h"
#include "data/SqlText.h"
#include "ledger/Payment.h"
#include "support/TestDb.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace {

// The date every test runs on, set on Clock by init; ChargeSpec dates its charges five days before
// it, and late-fee delays are counted back from it.
const QDate Today(2024, 3, 15);

// Tenant 1 lives in unit 10 under agreement 5; tenant 2 lived there before. Unit 11 is
// empty. The template's categories include Rent (CATID 1), none is named Garage.
void addPortfolio(Database& db)
{
    // Tenant 3 has no apartment and unit 11 has no tenant. The charge generator is set to 100
    // first, so addCharge draws its keys from a known point.
    for (const char* s : {
             "insert into owners (OID, CODE) values (1, 'OWN')",
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (1, 1, 'Elm Court')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (1, 'T1', 'Ann', 'Lee')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (2, 'T2', 'Bob', 'Old')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (3, 'T3', 'Cy', 'None')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (10, 1, '1A', 1, 5)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (11, 1, '1B', -1, -1)",
             "set generator gen_charges_id to 100",
         })
        db.exec(QLatin1String(s));
}

// One charge for addCharge, in cents. The defaults give tenant 1 a Rent charge on unit 10, due
// five days before Today, with no late-fee terms, so designated initializers need to name only
// what a test changes.
struct ChargeSpec
{
    int tid = 1;
    int apid = 10;
    QString type = QStringLiteral("Rent");
    QDate forDate = Today.addDays(-5);
    qint64 amt = 0;
    qint64 orig = -1; // -1: the same as amt
    // Late-fee terms in cents, a flat fee and a fee per day late; when both are zero the charge
    // draws no fee.
    qint64 flat = 0;
    qint64 perDay = 0;
    // 1 marks a charge whose late fee is already billed, as the "fee already billed" row of
    // lateFees_data expects.
    int lfd = 0;
};

// Inserts the charge under a key from the generator and returns that key. Money is written through
// sqlNumber, so cents become the stored decimal: amt 9900 is stored as 99, which the payments test
// queries as amt = 99. ORIGAMOUNT takes amt when orig is negative, and APPLIED starts at 0.
int addCharge(Database& db, const ChargeSpec& c)
{
    const int chId = db.NextKey(QStringLiteral("GEN_CHARGES_ID"));
    // The multi-argument arg fills %4 to %9 in one pass. Each earlier single arg replaces the
    // lowest placeholder left, so lfd, supplied last, lands in %10.
    db.exec(QStringLiteral("insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, "
                           "LATEFEEFLAT, PERDAY, LFD, APPLIED) values (%1, %2, %3, %4, '%5', %6, "
                           "%7, %8, %9, %10, 0)")
                .arg(chId)
                .arg(c.tid)
                .arg(c.apid)
                .arg(sqlQuote(c.type), SqlDate(c.forDate), sqlNumber(Money::fromCents(c.amt)),
                     sqlNumber(Money::fromCents(c.orig < 0 ? c.amt : c.orig)),
                     sqlNumber(Money::fromCents(c.flat)), sqlNumber(Money::fromCents(c.perDay)))
                .arg(c.lfd));
    return chId;
}

// units() divided by 100 gives cents, so one unit is a hundredth of a cent; integer division drops
// any fraction of a cent.
qint64 cents(const QVariant& v)
{
    return Money::fromVariant(v).units() / 100;
}

// Reads one value as an int: a count(*) or, in a few checks, a single LFD or TID read the same
// way.
int count(Database& db, const QString& sql)
{
    return db.scalar(sql).toInt();
}

// Everything a payment could change, as text, to compare before and after.
QString snapshot(Database& db)
{
    QString s;
    // The recur columns are included because chargeAhead moves NEXTDATE and sets COMPLETED, and
    // cancelling must undo that too.
    for (const char* sql :
         {"select CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED, LFD, MEMO from charges "
          "order by CHID",
          "select * from trans order by TRANSID", "select * from payments order by PAYID",
          "select ACCID, TDATE, DESCRIPTION, CATID, INCOME, APID from cashbook order by ACCID",
          "select RECID, NEXTDATE, COMPLETED from recur order by RECID"}) {
        QSqlQuery q = db.select(QLatin1String(sql));
        // One line per row and a "--" line after each table, so a row cannot move from one table
        // to the next unnoticed.
        while (q.next()) {
            for (int i = 0; i < q.record().count(); ++i)
                s += q.value(i).toString() + QLatin1Char('|');
            s += QLatin1Char('\n');
        }
        s += QStringLiteral("--\n");
    }
    return s;
}

// The unit of tenant 1, apartment 10; addPortfolio gives that tenant an apartment, so the
// dereference has a value.
PaymentUnit unit10(Database& db)
{
    return *PaymentUnit::ofTenant(db, 1);
}

} // namespace

class TestPayment : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(Today); }
    void cleanup() { Clock::reset(); }

    void unitOfTenant()
    {
        TestDb t;
        addPortfolio(t.db());
        const auto u = PaymentUnit::ofTenant(t.db(), 1);
        QVERIFY(u);
        QCOMPARE(u->apId, 10);
        QCOMPARE(u->suite, QStringLiteral("1A"));
        // Agreement 5 from addPortfolio counts as an agreement.
        QVERIFY(u->hasAgreement());
        // Tenant 3 lives nowhere, so there is no unit.
        QVERIFY(!PaymentUnit::ofTenant(t.db(), 3));
    }

    // Each row gives, in cents, the amounts owed on tenant 1's charges, what is applied to each,
    // and the cash, check and card received. It also gives the expected refusal message, empty
    // when accepted, and what each charge should owe afterwards.
    void payments_data()
    {
        QTest::addColumn<QList<qint64>>("owed");
        QTest::addColumn<QList<qint64>>("paying");
        QTest::addColumn<qint64>("cash");
        QTest::addColumn<qint64>("check");
        QTest::addColumn<qint64>("card");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QList<qint64>>("left");

        using L = QList<qint64>;
        QTest::newRow("partial payment") << L{50000} << L{30000} << qint64(30000) << qint64(0)
                                         << qint64(0) << QString() << L{20000};
        QTest::newRow("two charges, one cheque")
            << L{50000, 7500} << L{50000, 7500} << qint64(0) << qint64(57500) << qint64(0)
            << QString() << L{0, 0};
        // 150.00 applied to the second charge is met by 100.00 cash and 50.00 card, leaving 500.00
        // and 50.00.
        QTest::newRow("one of two charges, cash and card")
            << L{50000, 20000} << L{0, 15000} << qint64(10000) << qint64(0) << qint64(5000)
            << QString() << L{50000, 5000};
        // 140.00 applied against 150.00 received is a Discrepancy, and nothing changes.
        QTest::newRow("cash and card against a wrong total")
            << L{20000} << L{14000} << qint64(10000) << qint64(0) << qint64(5000)
            << Payment::Discrepancy << L{20000};
        // 1.00 received with nothing applied is also a Discrepancy.
        QTest::newRow("money received, nothing applied")
            << L{20000} << L{0} << qint64(100) << qint64(0) << qint64(0) << Payment::Discrepancy
            << L{20000};
        // Nothing applied and nothing received is accepted, but confirm writes no transaction.
        QTest::newRow("nothing applied, nothing paid")
            << L{20000} << L{0} << qint64(0) << qint64(0) << qint64(0) << QString() << L{20000};
        // Applying 600.00 to a charge owing 500.00 is refused as TooMuch.
        QTest::newRow("600.00 against 500.00") << L{50000} << L{60000} << qint64(60000) << qint64(0)
                                               << qint64(0) << Payment::TooMuch << L{50000};
        // A negative applied amount is refused as Negative.
        QTest::newRow("negative amount") << L{50000} << L{-100} << qint64(0) << qint64(0)
                                         << qint64(0) << Payment::Negative << L{50000};
    }
    void payments()
    {
        QFETCH(QList<qint64>, owed);
        QFETCH(QList<qint64>, paying);
        QFETCH(qint64, cash);
        QFETCH(qint64, check);
        QFETCH(qint64, card);
        QFETCH(QString, refusal);
        QFETCH(QList<qint64>, left);

        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        // Another tenant's charge must neither be listed nor touched.
        addCharge(db, {.tid = 2, .apid = 11, .amt = 9900});
        QList<int> ids;
        qint64 due = 0;
        for (int i = 0; i < owed.size(); ++i) {
            // Charge i is dated i months before Today, and the keys are kept in order to pair with
            // paying and left.
            ids << addCharge(db, {.forDate = Today.addMonths(-i), .amt = owed.at(i)});
            due += owed.at(i);
        }
        // Baseline for the refused and empty cases.
        const QString before = snapshot(db);

        QString refused;
        qint64 applied = 0;
        {
            // Lives only in this block, so the Payment is gone before the tables are read below.
            Payment p(db, unit10(db));
            // Only tenant 1's charges are open to this payment, not tenant 2's 99.00.
            QCOMPARE(p.openCharges().size(), owed.size());
            // The number is given only with a check amount; refusedConfirmations shows that a
            // number without its amount is refused.
            if (check)
                p.checkNo = QStringLiteral("1007");
            // A refusal may come from setReceived, apply or confirm; the catch records whichever
            // comes first and skips the later steps. Here the received amounts are set before the
            // lines, and other tests set them after; both orders are accepted.
            try {
                p.setReceived(Money::fromCents(cash), Money::fromCents(check),
                              Money::fromCents(card));
                for (int i = 0; i < ids.size(); ++i) {
                    p.apply(ids.at(i), Money::fromCents(paying.at(i)));
                    applied += paying.at(i);
                }
                // Totals follow the work as it goes: due is the sum owed and applied is the sum of
                // the lines.
                QCOMPARE(p.totals().due, Money::fromCents(due));
                QCOMPARE(p.totals().applied, Money::fromCents(applied));
                const PaymentResult r = p.confirm();
                // A transaction key comes back only when something was applied.
                QCOMPARE(r.transId != 0, applied != 0);
            } catch (const PaymentRefused& e) {
                refused = e.message();
            }
        }
        QCOMPARE(refused, refusal);
        // A refusal, or a confirm with nothing applied, must leave every snapshot column as
        // before.
        if (!refusal.isEmpty() || applied == 0) {
            QCOMPARE(snapshot(db), before);
            return;
        }

        // One transaction with the totals, one payment line and one cashbook income per charge
        // paid, each charge lowered by what was paid and its original amount kept.
        QSqlQuery tr = db.select(QStringLiteral(
            "select PAYTOTAL, APPLIED, DUETOTAL, CASH, MYCHECK, CCARD, CHECKN, TDATE, APID, TID "
            "from trans"));
        // Exactly one trans row. Its PAYTOTAL and APPLIED both equal what was applied, DUETOTAL is
        // the sum owed before paying, and CASH, MYCHECK and CCARD are as received.
        QVERIFY(tr.next());
        QCOMPARE(cents(tr.value(0)), applied);
        QCOMPARE(cents(tr.value(1)), applied);
        QCOMPARE(cents(tr.value(2)), due);
        QCOMPARE(cents(tr.value(3)), cash);
        QCOMPARE(cents(tr.value(4)), check);
        QCOMPARE(cents(tr.value(5)), card);
        // CHECKN holds the number only when paid by check; otherwise it reads as empty.
        QCOMPARE(tr.value(6).toString(), check ? QStringLiteral("1007") : QString());
        // TDATE is Today, since the clock is fixed and no date was set on the payment.
        QCOMPARE(tr.value(7).toDate(), Today);
        QCOMPARE(tr.value(8).toInt(), 10);
        QCOMPARE(tr.value(9).toInt(), 1);
        QVERIFY(!tr.next());

        int paidCharges = 0;
        // For each charge, AMT is lowered to what is left, ORIGAMOUNT keeps what was first owed,
        // and the APPLIED column stays 0.
        for (int i = 0; i < ids.size(); ++i) {
            QSqlQuery c = db.select(
                QStringLiteral("select AMT, ORIGAMOUNT, APPLIED from charges where CHID = %1")
                    .arg(ids.at(i)));
            QVERIFY(c.next());
            QCOMPARE(cents(c.value(0)), left.at(i));
            QCOMPARE(cents(c.value(1)), owed.at(i));
            QCOMPARE(cents(c.value(2)), qint64(0));
            // Unpaid charges get no payment line and no cashbook entry.
            if (paying.at(i) == 0)
                continue;
            ++paidCharges;
            // Each payment line is joined to its cashbook income through ACCID, so both are
            // checked in one row.
            QSqlQuery line = db.select(
                QStringLiteral("select p.AMOUNT, p.TYPE, p.DATEPAID, c.INCOME, c.DESCRIPTION, "
                               "c.CATID, c.APID, c.TDATE from payments p join cashbook c on "
                               "c.ACCID = p.ACCID where p.CHID = %1")
                    .arg(ids.at(i)));
            QVERIFY(line.next());
            QCOMPARE(cents(line.value(0)), paying.at(i));
            QCOMPARE(line.value(1).toString(), QStringLiteral("Rent"));
            QCOMPARE(line.value(2).toDate(), Today);
            QCOMPARE(cents(line.value(3)), paying.at(i));
            // The cashbook description is "Payment collected: " followed by the charge type. The
            // entry is filed under CATID 1, the Rent category, booked to unit 10 and dated Today.
            QCOMPARE(line.value(4).toString(), QStringLiteral("Payment collected: Rent"));
            QCOMPARE(line.value(5).toInt(), 1);
            QCOMPARE(line.value(6).toInt(), 10);
            QCOMPARE(line.value(7).toDate(), Today);
        }
        // One payment line and one cashbook entry per charge paid, none for the others.
        QCOMPARE(count(db, QStringLiteral("select count(*) from payments")), paidCharges);
        QCOMPARE(count(db, QStringLiteral("select count(*) from cashbook")), paidCharges);
        // Tenant 2's 99.00 charge is untouched.
        QCOMPARE(
            count(db, QStringLiteral("select count(*) from charges where tid = 2 and amt = 99")),
            1);
    }

    // A type that names no category still gets its cashbook entry, without a category; the
    // charges of another unit of the tenant are paid too, booked to the payment's unit.
    void chargeWithoutCategoryAndOfAnotherUnit()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        const int garage =
            addCharge(db, {.apid = 11, .type = QStringLiteral("Garage"), .amt = 4000});
        Payment p(db, unit10(db));
        p.apply(garage, Money::fromCents(4000));
        // Cash only; the empty braces give no check and no card.
        p.setReceived(Money::fromCents(4000), {}, {});
        const PaymentResult r = p.confirm();
        QCOMPARE(r.lines.size(), 1);
        QSqlQuery c = db.select(QStringLiteral("select CATID, APID, DESCRIPTION from cashbook"));
        QVERIFY(c.next());
        // CATID is null when the type names no category.
        QVERIFY(c.value(0).isNull());
        // Booked to unit 10, the payment's unit, not to unit 11.
        QCOMPARE(c.value(1).toInt(), 10);
        QCOMPARE(c.value(2).toString(), QStringLiteral("Payment collected: Garage"));
    }

    // OK with nothing applied keeps what the screen did to the charges; Cancel keeps nothing
    // of late fees, one-time charges, deleted charges and charges posted ahead.
    void okKeepsChargesCancelKeepsNothing()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        // Ten days late, with 25.00 flat and 2.50 a day: a 50.00 fee once billed.
        const int overdue = addCharge(
            db, {.forDate = Today.addDays(-10), .amt = 80000, .flat = 2500, .perDay = 250});
        // A second charge with no late terms, due five days ago, to be deleted.
        const int other = addCharge(db, {.amt = 1000});
        // A recurrence on unit 10, so chargeAhead has something to post.
        db.exec(QStringLiteral(
            "insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, STARTDATE, ENDDATE, "
            "NEXTDATE, COMPLETED) values (1, 10, 1, 'Rent', 800, 3, '2024-01-01', '2025-12-31', "
            "'2024-04-01', 0)"));
        const QString before = snapshot(db);
        {
            Payment p(db, unit10(db));
            // Only the overdue charge has late terms, so one fee is billed.
            QCOMPARE(p.billLateFees().size(), 1);
            p.addCharge(QStringLiteral("Repairs"), Money::fromCents(12000), Today);
            p.deleteCharge(other);
            QCOMPARE(p.chargeAhead(3), 3);
            // The overdue charge, its fee, the Repairs charge and three charges ahead make six;
            // the deleted charge no longer counts.
            QCOMPARE(p.openCharges().size(), 6);
            // Cancel must undo all of it: the fee, Repairs, the deletion, the posted charges and
            // the recurrence's NEXTDATE.
            p.cancel();
        }
        QCOMPARE(snapshot(db), before);

        {
            // Second round: only a one-time charge, then OK.
            Payment p(db, unit10(db));
            const int oneTime =
                p.addCharge(QStringLiteral("Repairs"), Money::fromCents(12000), Today);
            const PaymentResult r = p.confirm();
            // Nothing was applied, so there is no transaction key.
            QCOMPARE(r.transId, 0);
            // Repairs is kept at 120.00, with ORIGAMOUNT 120.00 and no late terms.
            QCOMPARE(count(db, QStringLiteral("select count(*) from charges where CHID = %1 and "
                                              "AMT = 120 and ORIGAMOUNT = 120 and LATEFEEFLAT = 0 "
                                              "and PERDAY = 0")
                                   .arg(oneTime)),
                     1);
        }
        // OK without a payment writes no transaction row.
        QCOMPARE(count(db, QStringLiteral("select count(*) from trans")), 0);
        // count reads LFD here; 0 shows that the fee billed in the cancelled round left the
        // overdue charge unmarked.
        QCOMPARE(count(db, QStringLiteral("select LFD from charges where CHID = %1").arg(overdue)),
                 0);
    }

    void refusedCharges()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        // A charge of tenant 2 on unit 11, which must not be payable from tenant 1's unit.
        const int foreign = addCharge(db, {.tid = 2, .apid = 11, .amt = 1000});
        Payment p(db, unit10(db));
        // One-time charges of zero or less are refused as InvalidAmount.
        for (qint64 amount : {qint64(0), qint64(-500)}) {
            try {
                p.addCharge(QStringLiteral("Repairs"), Money::fromCents(amount), Today);
                QFAIL("a one-time charge of 0 or less was stored");
            } catch (const PaymentRefused& e) {
                QCOMPARE(e.message(), Payment::InvalidAmount);
            }
        }
        // Charging ahead takes 1 to 12 periods; 0 and 13 are refused as PeriodsRange.
        for (int n : {0, 13}) {
            try {
                p.chargeAhead(n);
                QFAIL("a count outside 1 to 12 was posted");
            } catch (const PaymentRefused& e) {
                QCOMPARE(e.message(), Payment::PeriodsRange);
            }
        }
        // Applying to another tenant's charge is refused.
        QVERIFY_THROWS_EXCEPTION(PaymentRefused, p.apply(foreign, Money::fromCents(100)));
        // So is applying to a key that holds no charge.
        QVERIFY_THROWS_EXCEPTION(PaymentRefused, p.apply(foreign + 1000, Money::fromCents(100)));
        // 12345 units is 123.45 cents, a fraction of a cent, which setReceived refuses.
        QVERIFY_THROWS_EXCEPTION(PaymentRefused, p.setReceived(Money::fromUnits(12345), {}, {}));
        // A negative check amount is refused.
        QVERIFY_THROWS_EXCEPTION(PaymentRefused, p.setReceived({}, Money::fromCents(-1), {}));
    }

    // Each row gives how many days the charge is late, its AMT and ORIGAMOUNT, the flat fee, the
    // fee per day, its LFD mark and the expected fee, with money in cents.
    void lateFees_data()
    {
        QTest::addColumn<int>("daysLate");
        QTest::addColumn<qint64>("amt");
        QTest::addColumn<qint64>("orig");
        QTest::addColumn<qint64>("flat");
        QTest::addColumn<qint64>("perDay");
        QTest::addColumn<int>("lfd");
        QTest::addColumn<qint64>("fee"); // -1: not selected

        // 25.00 + 2.50 × 10 days = 50.00.
        QTest::newRow("25.00 + 2.50 x 10") << 10 << qint64(80000) << qint64(80000) << qint64(2500)
                                           << qint64(250) << 0 << qint64(5000);
        // With no per-day fee, 40 days late still draws just the 25.00 flat.
        QTest::newRow("flat only, whatever the delay")
            << 40 << qint64(80000) << qint64(80000) << qint64(2500) << qint64(0) << 0
            << qint64(2500);
        // 1.00 × 30 days = 30.00.
        QTest::newRow("per day only, 30 days") << 30 << qint64(80000) << qint64(80000) << qint64(0)
                                               << qint64(100) << 0 << qint64(3000);
        // One day late: 25.00 + 2.50 = 27.50.
        QTest::newRow("due yesterday") << 1 << qint64(80000) << qint64(80000) << qint64(2500)
                                       << qint64(250) << 0 << qint64(2750);
        // Due today is not late, so there is no fee.
        QTest::newRow("due today") << 0 << qint64(80000) << qint64(80000) << qint64(2500)
                                   << qint64(250) << 0 << qint64(-1);
        // With 100.00 of 800.00 still owing, the fee is still the full 50.00.
        QTest::newRow("partly paid draws the full fee")
            << 10 << qint64(10000) << qint64(80000) << qint64(2500) << qint64(250) << 0
            << qint64(5000);
        // Nothing left owing, so no fee.
        QTest::newRow("fully paid")
            << 10 << qint64(0) << qint64(80000) << qint64(2500) << qint64(250) << 0 << qint64(-1);
        // LFD is already 1, so no second fee.
        QTest::newRow("fee already billed") << 10 << qint64(80000) << qint64(80000) << qint64(2500)
                                            << qint64(250) << 1 << qint64(-1);
        // No flat or per-day terms, so no fee.
        QTest::newRow("no late-fee terms")
            << 10 << qint64(80000) << qint64(80000) << qint64(0) << qint64(0) << 0 << qint64(-1);
    }
    void lateFees()
    {
        QFETCH(int, daysLate);
        QFETCH(qint64, amt);
        QFETCH(qint64, orig);
        QFETCH(qint64, flat);
        QFETCH(qint64, perDay);
        QFETCH(int, lfd);
        QFETCH(qint64, fee);

        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        // Due daysLate days before Today.
        const int overdue = addCharge(db, {.forDate = Today.addDays(-daysLate),
                                           .amt = amt,
                                           .orig = orig,
                                           .flat = flat,
                                           .perDay = perDay,
                                           .lfd = lfd});
        {
            Payment p(db, unit10(db));
            // billLateFees returns the fees it billed; confirm keeps them even though nothing is
            // applied.
            const QList<LateFee> billed = p.billLateFees();
            QCOMPARE(billed.size(), fee < 0 ? 0 : 1);
            p.confirm();
        }
        if (fee < 0) {
            // Only the overdue charge exists, so nothing was billed.
            QCOMPARE(count(db, QStringLiteral("select count(*) from charges")), 1);
            return;
        }
        // The fee is the only other charge.
        QSqlQuery q = db.select(
            QStringLiteral(
                "select TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, LATEFEEFLAT, PERDAY, LFD from "
                "charges where CHID <> %1")
                .arg(overdue));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 10);
        // For a Rent charge the fee's type is Rent Late Fee. It goes to tenant 1 and unit 10 and
        // is dated Today.
        QCOMPARE(q.value(2).toString(), QStringLiteral("Rent Late Fee"));
        QCOMPARE(q.value(3).toDate(), Today);
        // Its AMT and ORIGAMOUNT both equal the fee, and it has no late terms and no LFD mark of
        // its own.
        QCOMPARE(cents(q.value(4)), fee);
        QCOMPARE(cents(q.value(5)), fee);
        QCOMPARE(cents(q.value(6)), qint64(0));
        QCOMPARE(cents(q.value(7)), qint64(0));
        QCOMPARE(q.value(8).toInt(), 0);
        QVERIFY(!q.next());
        // count reads LFD here; the overdue charge is now marked 1.
        QCOMPARE(count(db, QStringLiteral("select LFD from charges where CHID = %1").arg(overdue)),
                 1);

        // Marked once: the next collection bills nothing more, and the fee draws no fee.
        Clock::setFixed(Today.addDays(20));
        Payment again(db, unit10(db));
        QVERIFY(again.lateFeesDue().isEmpty());
    }

    // Fees are found by unit and billed to whoever lives there now.
    void lateFeeOfAnEarlierTenant()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        // Tenant 2's overdue charge on unit 10, where tenant 1 now lives.
        addCharge(
            db,
            {.tid = 2, .forDate = Today.addDays(-10), .amt = 80000, .flat = 2500, .perDay = 250});
        Payment p(db, unit10(db));
        const QList<LateFee> billed = p.billLateFees();
        QCOMPARE(billed.size(), 1);
        // count reads TID here; the fee charge belongs to tenant 1.
        QCOMPARE(count(db, QStringLiteral("select TID from charges where CHID = %1")
                               .arg(billed.first().chId)),
                 1);
        // The fee is tenant 1's only open charge; tenant 2's overdue charge is not listed.
        QCOMPARE(p.openCharges().size(), 1);
    }

    void chargeAhead()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        // Rent and Parking recur on unit 10 and Storage on unit 11, all with the same next date.
        for (const char* s : {
                 "insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, STARTDATE, ENDDATE, "
                 "NEXTDATE, COMPLETED) values (1, 10, 1, 'Rent', 800, 3, '2024-01-01', "
                 "'2025-12-31', '2024-07-01', 0)",
                 "insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, STARTDATE, ENDDATE, "
                 "NEXTDATE, COMPLETED) values (2, 10, 1, 'Parking', 40, 3, '2024-01-01', "
                 "'2024-08-15', '2024-07-01', 0)",
                 "insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, STARTDATE, ENDDATE, "
                 "NEXTDATE, COMPLETED) values (3, 11, 1, 'Storage', 10, 3, '2024-01-01', "
                 "'2025-12-31', '2024-07-01', 0)",
             })
            db.exec(QLatin1String(s));
        {
            Payment p(db, unit10(db));
            // Three periods post three Rent charges and two Parking charges. Parking's ENDDATE
            // falls between the second and third period, and unit 11 posts nothing.
            QCOMPARE(p.chargeAhead(3), 5);
            p.confirm();
        }
        // Rent's NEXTDATE moves three periods on, which with these rows is three months.
        QCOMPARE(db.scalar(QStringLiteral("select NEXTDATE from recur where RECID = 1")).toDate(),
                 QDate(2024, 10, 1));
        // Parking ran past its end date, so it is marked completed.
        QCOMPARE(db.scalar(QStringLiteral("select COMPLETED from recur where RECID = 2")).toInt(),
                 1);
        QCOMPARE(count(db, QStringLiteral("select count(*) from charges where TYPE = 'Rent'")), 3);
        QCOMPARE(count(db, QStringLiteral("select count(*) from charges where TYPE = 'Parking'")),
                 2);
        // Recurrences of other units are not charged ahead, even though apply accepts charges on
        // another unit of the tenant.
        QCOMPARE(count(db, QStringLiteral("select count(*) from charges where APID = 11")), 0);
    }

    // A failure between the payment lines (as a crash there would be) leaves no part of the
    // payment; the screen's own work is still there to confirm again or cancel.
    void failureDuringConfirmWritesNothing()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        const int a = addCharge(db, {.amt = 50000});
        const int b = addCharge(db, {.amt = 7500});
        const QString before = snapshot(db);
        {
            Payment p(db, unit10(db));
            // Screen work before confirm: a one-time Repairs charge, two full lines, and a check
            // for their 575.00 sum.
            const int oneTime =
                p.addCharge(QStringLiteral("Repairs"), Money::fromCents(2500), Today);
            p.apply(a, Money::fromCents(50000));
            p.apply(b, Money::fromCents(7500));
            p.setReceived({}, Money::fromCents(57500), {});
            // Taken with the screen's work already written on this connection, to show that
            // confirm's partial writes are undone while that work stays.
            const QString during = snapshot(db);
            int lines = 0;
            // Throws on the second insert into payments, after the first payment line is written.
            db.beforeExec = [&lines](const QString& sql) {
                if (sql.startsWith(QLatin1String("insert into payments")) && ++lines == 2)
                    throw DbError(QStringLiteral("injected failure"));
            };
            // confirm passes the DbError on.
            QVERIFY_THROWS_EXCEPTION(DbError, p.confirm());
            db.beforeExec = nullptr;
            // The payment stays open, and the tables are back where they were before confirm,
            // without the first payment line.
            QVERIFY(p.isOpen());
            QCOMPARE(snapshot(db), during);
            // Before confirm there was no cashbook entry yet.
            QVERIFY(!during.contains(QStringLiteral("Payment collected")));
            Q_UNUSED(oneTime);
        }
        // Ended without a commit, as a killed program's would be.
        t.reconnect();
        QCOMPARE(snapshot(t.db()), before);

        // The same payment goes through whole when nothing fails.
        Payment p(t.db(), unit10(t.db()));
        p.apply(a, Money::fromCents(50000));
        p.apply(b, Money::fromCents(7500));
        p.setReceived({}, Money::fromCents(57500), {});
        QCOMPARE(p.confirm().lines.size(), 2);
        QCOMPARE(count(t.db(), QStringLiteral("select count(*) from payments")), 2);
        QCOMPARE(count(t.db(), QStringLiteral("select count(*) from charges where AMT = 0")), 2);
    }

    // A payment date out of the accepted range, or a check or card number without its
    // amount, is refused and the screen's work stays open; the range's ends are taken.
    void refusedConfirmations_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("checkNo");
        QTest::addColumn<QString>("cardNo");
        QTest::addColumn<bool>("byCheck");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::newRow("1900-01-01") << QDate(1900, 1, 1) << ""
                                    << "" << false << "date paid";
        QTest::newRow("9999-12-31") << QDate(9999, 12, 31) << ""
                                    << "" << false << "date paid";
        // A check number with only cash received is refused, and the message names the kind.
        QTest::newRow("check number, cash paid")
            << Today << "1001"
            << "" << false << Payment::NumberWithoutAmount.arg("check");
        // A card number with only a check received is refused likewise.
        QTest::newRow("card number, check paid")
            << Today << ""
            << "4111" << true << Payment::NumberWithoutAmount.arg("credit card");
        // The day after the refused lower date is accepted.
        QTest::newRow("1900-01-02") << QDate(1900, 1, 2) << ""
                                    << "" << false << "";
        // The accepted upper end, with a check number matching a check amount.
        QTest::newRow("2199-12-31, check number") << QDate(2199, 12, 31) << "1001"
                                                  << "" << true << "";
    }
    void refusedConfirmations()
    {
        QFETCH(QDate, date);
        QFETCH(QString, checkNo);
        QFETCH(QString, cardNo);
        QFETCH(bool, byCheck);
        QFETCH(QString, message);
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        const int a = addCharge(db, {.amt = 50000});
        Payment p(db, unit10(db));
        p.apply(a, Money::fromCents(50000));
        // The kind received decides which number is allowed.
        if (byCheck)
            p.setReceived({}, Money::fromCents(50000), {});
        else
            p.setReceived(Money::fromCents(50000), {}, {});
        // Set directly on the public fields after the amounts; confirm checks them.
        p.date = date;
        p.checkNo = checkNo;
        p.cardNo = cardNo;
        if (message.isEmpty()) {
            p.confirm();
            // An accepted date is stored as TDATE unchanged.
            QCOMPARE(db.scalar(QStringLiteral("select TDATE from trans")).toDate(), date);
            return;
        }
        try {
            p.confirm();
            QFAIL("the payment was stored");
        } catch (const PaymentRefused& e) {
            // contains rather than equality, since message holds only part of the text, such as
            // "date paid".
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // A refused confirm keeps the payment open and writes no transaction.
        QVERIFY(p.isOpen());
        QCOMPARE(count(db, QStringLiteral("select count(*) from trans")), 0);
    }

    // Each row gives the text, whether it reads as an amount, and the cents it should give.
    void readAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("cents");
        // Blank reads as zero.
        QTest::newRow("blank") << QStringLiteral("  ") << true << qint64(0);
        QTest::newRow("two decimals") << QStringLiteral("300.00") << true << qint64(30000);
        QTest::newRow("one decimal") << QStringLiteral("1234.5") << true << qint64(123450);
        // The C locale's comma is taken as a thousands separator.
        QTest::newRow("thousands") << QStringLiteral("1,234.56") << true << qint64(123456);
        // A minus sign is read here; the Negative refusal in payments_data comes later, from the
        // payment.
        QTest::newRow("negative") << QStringLiteral("-5") << true << qint64(-500);
        // More than two decimals is refused, not rounded.
        QTest::newRow("three decimals") << QStringLiteral("12.345") << false << qint64(0);
        QTest::newRow("four decimals") << QStringLiteral("0.0001") << false << qint64(0);
        QTest::newRow("letters") << QStringLiteral("12a") << false << qint64(0);
        // A comma that is not three digits from the point is refused.
        QTest::newRow("misplaced separator") << QStringLiteral("1,23.00") << false << qint64(0);
    }
    void readAmount()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, cents);
        QString error;
        // Static, so no database or payment is needed; error is filled when the text does not
        // read.
        const std::optional<Money> m = Payment::readAmount(text, QLocale::c(), &error);
        QCOMPARE(bool(m), ok);
        // error is empty exactly when the text reads.
        QCOMPARE(error.isEmpty(), ok);
        if (ok)
            QCOMPARE(*m, Money::fromCents(cents));
    }

    // keystead-admin pay: a quote in the cheque number is stored as typed; an amount above
    // what is owed is refused and nothing is written.
    void adminPay()
    {
        TestDb t;
        addPortfolio(t.db());
        const int a = addCharge(t.db(), {.amt = 50000});
        const int b = addCharge(t.db(), {.amt = 7500});
        const QString before = snapshot(t.db());
        // Disconnected so that the command runs open the database file themselves; reconnect
        // reopens it for the checks.
        t.db().Disconnect();

        QString out, err;
        // Exit 1 is a refusal under Payment's rules: a 600.00 check applied to a 500.00 charge is
        // TooMuch.
        QCOMPARE(runAdmin({QStringLiteral("pay"), t.path(), QStringLiteral("--tenant"),
                           QStringLiteral("1"), QStringLiteral("--check"), QStringLiteral("600.00"),
                           QStringLiteral("--apply"), QStringLiteral("%1=600.00").arg(a)},
                          &out, &err),
                 1);
        QVERIFY2(err.contains(Payment::TooMuch), qPrintable(err));
        // Exit 2 is a malformed argument: 10.005 has three decimals.
        QCOMPARE(runAdmin({QStringLiteral("pay"), t.path(), QStringLiteral("--tenant"),
                           QStringLiteral("1"), QStringLiteral("--cash"), QStringLiteral("10.005"),
                           QStringLiteral("--apply"), QStringLiteral("%1=10.00").arg(a)},
                          &out, &err),
                 2);
        QVERIFY2(err.contains(QStringLiteral("at most two decimals")), qPrintable(err));
        // 10.00 cash against 20.00 applied is a Discrepancy, exit 1.
        QCOMPARE(runAdmin({QStringLiteral("pay"), t.path(), QStringLiteral("--tenant"),
                           QStringLiteral("1"), QStringLiteral("--cash"), QStringLiteral("10.00"),
                           QStringLiteral("--apply"), QStringLiteral("%1=20.00").arg(a)},
                          &out, &err),
                 1);
        QVERIFY2(err.contains(Payment::Discrepancy), qPrintable(err));
        // A check number without a check amount is refused.
        QCOMPARE(runAdmin({QStringLiteral("pay"), t.path(), QStringLiteral("--tenant"),
                           QStringLiteral("1"), QStringLiteral("--cash"), QStringLiteral("10.00"),
                           QStringLiteral("--check-no"), QStringLiteral("1001"),
                           QStringLiteral("--apply"), QStringLiteral("%1=10.00").arg(a)},
                          &out, &err),
                 1);
        QVERIFY2(err.contains(Payment::NumberWithoutAmount.arg(QStringLiteral("check"))),
                 qPrintable(err));
        // What the command line refuses before opening the file.
        const QList<QStringList> malformed = {
            {QStringLiteral("--date"), QStringLiteral("1900-01-01")},
            {QStringLiteral("--date"), QStringLiteral("9999-12-31")},
            {QStringLiteral("--cash"), QStringLiteral(" 10")},
            {QStringLiteral("--cash"), QStringLiteral("+10")},
            {QStringLiteral("--cash"), QStringLiteral("\u0661\u0660")},
            {QStringLiteral("--tenant"), QStringLiteral("+1")},
        };
        for (const QStringList& option : malformed) {
            QStringList args{QStringLiteral("pay"), t.path(), QStringLiteral("--apply"),
                             QStringLiteral("%1=10.00").arg(a)};
            // The tenant option is added unless the case under test is the tenant itself.
            if (option.first() != QLatin1String("--tenant"))
                args << QStringLiteral("--tenant") << QStringLiteral("1");
            QVERIFY2(runAdmin(args + option, &out, &err) == 2,
                     qPrintable(option.join(QLatin1Char(' '))));
        }
        // None of the refused runs wrote anything.
        t.reconnect();
        QCOMPARE(snapshot(t.db()), before);
        // Closed again for the next run.
        t.db().Disconnect();

        // A check number holding quotes and text that reads as SQL, to show it is stored exactly
        // as typed.
        const QString number = QStringLiteral("O'Neil 12'; drop table trans; --");
        // A 500.00 check plus 75.00 by card meets 500.00 and 75 applied, the last given without
        // decimals, so the run succeeds with exit 0.
        QCOMPARE(
            runAdmin({QStringLiteral("pay"), t.path(), QStringLiteral("--tenant"),
                      QStringLiteral("1"), QStringLiteral("--date"), QStringLiteral("2024-03-14"),
                      QStringLiteral("--check"), QStringLiteral("500.00"),
                      QStringLiteral("--check-no"), number, QStringLiteral("--card"),
                      QStringLiteral("75.00"), QStringLiteral("--apply"),
                      QStringLiteral("%1=500.00").arg(a), QStringLiteral("%1=75").arg(b)},
                     &out, &err),
            0);
        // The output reports the applied and due totals.
        QVERIFY2(out.contains(QStringLiteral("applied 575.00 of 575.00 due")), qPrintable(out));
        // Each paid charge is listed by key with its type; b has the default type Rent.
        QVERIFY2(out.contains(QStringLiteral("charge %1 Rent due").arg(b)), qPrintable(out));
        t.reconnect();
        QSqlQuery q = t.db().select(QStringLiteral("select CHECKN, TDATE, PAYTOTAL from trans"));
        QVERIFY(q.next());
        // The number comes back exactly as typed.
        QCOMPARE(q.value(0).toString(), number);
        // The --date option becomes TDATE.
        QCOMPARE(q.value(1).toDate(), QDate(2024, 3, 14));
        QCOMPARE(cents(q.value(2)), qint64(57500));
        QCOMPARE(count(t.db(), QStringLiteral("select count(*) from payments")), 2);
    }

    void adminLateFees()
    {
        TestDb t;
        addPortfolio(t.db());
        // Due ten days before the first run's --today, with 25.00 flat and 2.50 a day.
        addCharge(t.db(),
                  {.forDate = QDate(2024, 3, 5), .amt = 80000, .flat = 2500, .perDay = 250});
        t.db().Disconnect();
        QString out, err;
        QCOMPARE(
            runAdmin({QStringLiteral("late-fees"), t.path(), QStringLiteral("--tenant"),
                      QStringLiteral("1"), QStringLiteral("--today"), QStringLiteral("2024-03-15")},
                     &out, &err),
            0);
        // 25.00 + 2.50 × 10 = 50.00 is billed.
        QVERIFY2(out.contains(QStringLiteral("50.00 for charge")), qPrintable(out));
        QCOMPARE(
            runAdmin({QStringLiteral("late-fees"), t.path(), QStringLiteral("--tenant"),
                      QStringLiteral("1"), QStringLiteral("--today"), QStringLiteral("2024-03-16")},
                     &out, &err),
            0);
        // The next day bills nothing, because the charge is already marked.
        QVERIFY2(out.contains(QStringLiteral("nothing was written")), qPrintable(out));
        // Tenant 3 has no apartment, giving exit 1 with that message.
        QCOMPARE(runAdmin({QStringLiteral("late-fees"), t.path(), QStringLiteral("--tenant"),
                           QStringLiteral("3")},
                          &out, &err),
                 1);
        QVERIFY2(err.contains(QStringLiteral("No apartment has been assigned to tenant!")),
                 qPrintable(err));
        t.reconnect();
        // The overdue charge and its single fee.
        QCOMPARE(count(t.db(), QStringLiteral("select count(*) from charges")), 2);
    }
};

// QTEST_MAIN supplies main, which runs every private slot of TestPayment, each data-driven slot
// once per row.
QTEST_MAIN(TestPayment)
#include "tst_payment.moc"
