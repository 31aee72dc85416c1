/*
 * Collects a tenant's payment inside one database transaction, which a Payment opens when it is
 * built and holds until confirm() commits it or cancel() rolls it back. In between, the screen
 * reads the open charges and totals, adds, deletes and charges ahead, bills late fees and sets
 * what is applied to each charge, all uncommitted. confirm() checks that the money received
 * matches the applied total. It then writes a TRANS row plus a CASHBOOK and a PAYMENTS row per
 * applied charge, lowers each charge and commits. Changing methods run through atThisDesk(), which
 * turns a lock conflict into a refusal and rolls the whole payment back.
 */
#include "ledger/Payment.h"

#include "data/Clock.h"
#include "data/Database.h"
#include "data/DateText.h"
#include "data/SqlText.h"
#include "ledger/Posting.h"

#include <QHash>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

// Keeps the message as a QString beside the std::string that what() returns.
PaymentRefused::PaymentRefused(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

const QString Payment::TooMuch =
    QStringLiteral("The applied charges cannot be more than the amount due!");
const QString Payment::Negative =
    QStringLiteral("The amount paid on a charge cannot be negative: a payment never raises what "
                   "is owed.");
const QString Payment::Discrepancy =
    QStringLiteral("DISCREPANCY: The paid amount must be equal to the applied amount!");
const QString Payment::InvalidAmount = QStringLiteral("Invalid Amount Entered!");
// confirm() fills both %1 with the same word, "check" or "credit card".
const QString Payment::NumberWithoutAmount =
    QStringLiteral("A %1 number was entered but no %1 amount. Enter the amount paid by %1 or "
                   "clear the number.");
const QString Payment::ChangedElsewhere =
    QStringLiteral("This tenant's charges were changed at another desk; the payment was not "
                   "saved. Open the payment screen again.");
const QString Payment::PeriodsRange =
    QStringLiteral("The number of periods to charge ahead must be from 1 to 12!");

namespace {

// The generated late-fee type must fit CHARGES.TYPE.
constexpr int TypeWidth = 40;

// A null QString becomes a null QVariant of type QString, so the column stores NULL; an empty but
// non-null string stays empty text.
QVariant textOrNull(const QString& s)
{
    return s.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// Binds the values by position in list order, one per placeholder, then executes.
QSqlQuery run(Database& db, const QString& sql, const QVariantList& binds)
{
    QSqlQuery q = db.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    db.execPrepared(q);
    return q;
}

// True when nothing lies below the cent: 12.50 passes and 12.505 does not.
bool wholeCents(Money m)
{
    return m == m.roundedToCents();
}

// The last of N keys drawn from a generator in one step.
int drawKeys(Database& db, const char* generator, int n)
{
    // Gen_ID with a step of N moves the generator on by N and returns the new value, so the
    // caller's keys run from LAST - N + 1 to LAST. A generator at 40 asked for 3 returns 43, which
    // gives 41, 42 and 43.
    QSqlQuery q = db.select(QStringLiteral("SELECT Gen_ID(%1,%2) as id FROM RDB$DATABASE")
                                .arg(QLatin1String(generator))
                                .arg(n));
    if (!nextRow(q))
        throw DbError(
            QStringLiteral("The key generator %1 returned no row.").arg(QLatin1String(generator)));
    return q.value(0).toInt();
}

} // namespace

// ---- the unit ------------------------------------------------------------------------------

std::optional<PaymentUnit> PaymentUnit::ofTenant(Database& db, int tid)
{
    // A tenant in several apartments gets the lowest APID. A missing AGREEID reads as -1, and no
    // apartment at all gives nullopt.
    QSqlQuery q = run(db,
                      QStringLiteral("select APID, TID, AGREEID, BID, SUITE from apartments "
                                     "where tid = ? order by APID"),
                      {tid});
    if (!nextRow(q))
        return std::nullopt;
    PaymentUnit u;
    u.apId = q.value(0).toInt();
    u.tId = q.value(1).toInt();
    u.agreeId = q.value(2).isNull() ? -1 : q.value(2).toInt();
    u.buildId = q.value(3).toInt();
    u.suite = q.value(4).toString();
    return u;
}

// ---- the unit of work ----------------------------------------------------------------------

namespace {

// The payment's own transaction: it must not join unfinished work of another.
Transaction ownWork(Database& db)
{
    // Refuses rather than nest, so the payment's commit or rollback can only end work the payment
    // started.
    if (db.inTransaction())
        throw PaymentRefused(QStringLiteral("Another piece of work is still open; finish it "
                                            "before collecting rent."));
    return Transaction(db);
}

} // namespace

// m_tx comes from ownWork(), so building a Payment while another transaction is open throws
// PaymentRefused. The date paid starts as today.
Payment::Payment(Database& db, const PaymentUnit& unit) : m_db(db), m_unit(unit), m_tx(ownWork(db))
{
    date = Clock::today();
}

Payment::~Payment() = default;

// Once confirm() has committed or cancel() has rolled back, m_tx is closed and each method that
// calls this refuses.
void Payment::requireOpen() const
{
    if (!m_tx.isOpen())
        throw PaymentRefused(QStringLiteral("This payment is already closed."));
}

void Payment::cancel()
{
    m_tx.rollback();
}

// Returns what WORK returns. A DbError that is not a conflict passes through with the transaction
// still open, while a conflict rolls everything back and becomes ChangedElsewhere.
template <typename Work> auto Payment::atThisDesk(Work&& work) -> decltype(work())
{
    try {
        return work();
    } catch (const DbError& e) {
        if (!Database::isConflict(e))
            throw;
        // Another desk changed these charges since this screen began, or is changing them:
        // nothing of this screen may be kept.
        cancel();
        throw PaymentRefused(ChangedElsewhere);
    }
}

void Payment::setReceived(Money cash, Money check, Money card)
{
    // All three amounts are checked before any is stored, so a refused call leaves the earlier
    // amounts as they were.
    for (Money m : {cash, check, card}) {
        if (m < Money())
            throw PaymentRefused(QStringLiteral("The money received cannot be negative."));
        if (!wholeCents(m))
            throw PaymentRefused(QStringLiteral("Amounts have at most two decimals."));
    }
    m_cash = cash;
    m_check = check;
    m_card = card;
}

std::optional<Money> Payment::readAmount(const QString& text, const QLocale& locale, QString* error)
{
    // Blank text reads as zero. Other text goes to Money::parseLocale with a sign allowed, and
    // ERROR is passed through to it.
    if (text.trimmed().isEmpty())
        return Money();
    return Money::parseLocale(text, locale, Money::Sign::Signed, error);
}

// ---- late fees -----------------------------------------------------------------------------

QList<LateFee> Payment::lateFeesDue() const
{
    // Reads without writing. A charge qualifies when it has had no late fee yet (LFD 0), has a
    // flat or daily fee, is still owed (AMT above 0), belongs to this unit's APID and is for a day
    // before today.
    requireOpen();
    const QDate today = Clock::today();
    // NULL flags and fees read as 0.
    QSqlQuery q = run(m_db,
                      QStringLiteral("select CHID, FORDATE, TYPE, LATEFEEFLAT, PERDAY from charges "
                                     "where coalesce(LFD, 0) = 0 and (coalesce(LATEFEEFLAT, 0) + "
                                     "coalesce(PERDAY, 0)) > 0 and AMT > 0 and APID = ? and "
                                     "FORDATE < ? order by CHID"),
                      {m_unit.apId, today});
    QList<LateFee> fees;
    while (nextRow(q)) {
        LateFee f;
        f.overdueChId = q.value(0).toInt();
        f.forDate = q.value(1).toDate();
        f.overdueType = q.value(2).toString();
        f.flat = Money::fromVariant(q.value(3));
        f.perDay = Money::fromVariant(q.value(4));
        // Days are counted from FORDATE to today: a charge 10 days back with 25.00 flat and 2.00 a
        // day owes 25.00 + 2.00 × 10 = 45.00.
        f.days = int(f.forDate.daysTo(today));
        f.fee = f.flat + f.perDay * f.days;
        // Every fee is checked while the list is built, so one fee that cannot be stored fails the
        // whole list before anything is billed.
        if (!f.fee.fitsColumn())
            throw MoneyError(
                QStringLiteral("The late fee on charge %1 would be %2, more than a charge can be.")
                    .arg(f.overdueChId)
                    .arg(f.fee.format()));
        fees << f;
    }
    return fees;
}

QList<LateFee> Payment::billLateFees()
{
    return atThisDesk([&] {
        // The fees are listed again here, inside the guarded work, so only charges still unbilled
        // at this moment get one.
        QList<LateFee> fees = lateFeesDue();
        if (fees.isEmpty())
            return fees;
        const QDate today = Clock::today();
        // One draw covers all the fees: the i-th fee takes LAST - COUNT + 1 + i, so 3 fees with
        // LAST 43 take 41, 42 and 43.
        const int last = drawKeys(m_db, "GEN_CHARGES_ID", int(fees.size()));
        // The new charge has no flat or daily fee of its own, so lateFeesDue() never bills a late
        // fee on a late fee.
        QSqlQuery insert = m_db.prepare(QStringLiteral(
            "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, LATEFEEFLAT, "
            "PERDAY, APPLIED, PAID, LFD, MEMO) values (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, '')"));
        QSqlQuery mark = m_db.prepare(QStringLiteral("update charges set LFD = 1 where CHID = ?"));
        for (int i = 0; i < fees.size(); ++i) {
            LateFee& f = fees[i];
            f.chId = last - int(fees.size()) + 1 + i;
            insert.bindValue(0, f.chId);
            insert.bindValue(1, m_unit.tId);
            insert.bindValue(2, m_unit.apId);
            // Cut to TypeWidth characters so that a long overdue type still fits.
            insert.bindValue(3, (f.overdueType + QStringLiteral(" Late Fee")).left(TypeWidth));
            insert.bindValue(4, today);
            insert.bindValue(5, f.fee.toSql());
            insert.bindValue(6, f.fee.toSql());
            m_db.execPrepared(insert);
            // Setting LFD on the overdue charge keeps it from being billed again; both writes stay
            // uncommitted until confirm().
            mark.bindValue(0, f.overdueChId);
            m_db.execPrepared(mark);
        }
        return fees;
    });
}

// ---- charges -------------------------------------------------------------------------------

QList<OpenCharge> Payment::openCharges() const
{
    requireOpen();
    // Selects by TID, so charges of the tenant's other units are listed too. AMT <> 0 leaves out
    // settled charges but keeps credits.
    QSqlQuery q = run(m_db,
                      QStringLiteral("select CHID, APID, FORDATE, TYPE, AMT, APPLIED, MEMO from "
                                     "charges where TID = ? and AMT <> 0 order by CHID"),
                      {m_unit.tId});
    QList<OpenCharge> out;
    while (nextRow(q)) {
        OpenCharge c;
        c.chId = q.value(0).toInt();
        c.apId = q.value(1).toInt();
        c.forDate = q.value(2).toDate();
        c.type = q.value(3).toString();
        c.amount = Money::fromVariant(q.value(4));
        c.applied = Money::fromVariant(q.value(5));
        c.memo = q.value(6).toString();
        out << c;
    }
    return out;
}

Payment::Totals Payment::totals() const
{
    requireOpen();
    // Uses the same filter as openCharges(), so the totals cover exactly the listed charges;
    // without a row both stay zero.
    QSqlQuery q = run(
        m_db,
        QStringLiteral("select %1, %2 from charges where TID = ? and AMT <> 0")
            .arg(sqlExact(QStringLiteral("sum(AMT)")), sqlExact(QStringLiteral("sum(APPLIED)"))),
        {m_unit.tId});
    Totals t;
    if (nextRow(q)) {
        t.due = Money::fromVariant(q.value(0));
        t.applied = Money::fromVariant(q.value(1));
    }
    return t;
}

OpenCharge Payment::chargeOfTenant(int chId) const
{
    // Refuses a CHID that belongs to another tenant or is already at AMT 0. apply() and setMemo()
    // rely on this check.
    QSqlQuery q = run(m_db,
                      QStringLiteral("select CHID, APID, FORDATE, TYPE, AMT, APPLIED, MEMO from "
                                     "charges where CHID = ? and TID = ? and AMT <> 0"),
                      {chId, m_unit.tId});
    if (!nextRow(q))
        throw PaymentRefused(
            QStringLiteral("Charge %1 is not an open charge of this tenant.").arg(chId));
    OpenCharge c;
    c.chId = chId;
    c.apId = q.value(1).toInt();
    c.forDate = q.value(2).toDate();
    c.type = q.value(3).toString();
    c.amount = Money::fromVariant(q.value(4));
    c.applied = Money::fromVariant(q.value(5));
    c.memo = q.value(6).toString();
    return c;
}

int Payment::addCharge(const QString& type, Money amount, const QDate& forDate)
{
    return atThisDesk([&] {
        requireOpen();
        // Only positive amounts pass, so no credit can be added here.
        if (amount <= Money())
            throw PaymentRefused(InvalidAmount);
        if (!wholeCents(amount))
            throw PaymentRefused(QStringLiteral("Amounts have at most two decimals."));
        const int chId = m_db.NextKey(QStringLiteral("GEN_CHARGES_ID"));
        // AMT and ORIGAMOUNT both start at the amount, APPLIED at 0, and a null TYPE is stored as
        // NULL.
        run(m_db,
            QStringLiteral(
                "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, "
                "LATEFEEFLAT, PERDAY, APPLIED, PAID, LFD, MEMO) values (?, ?, ?, ?, ?, ?, "
                "?, 0, 0, 0, 0, 0, '')"),
            {chId, m_unit.tId, m_unit.apId, textOrNull(type), forDate, amount.toSql(),
             amount.toSql()});
        return chId;
    });
}

void Payment::deleteCharge(int chId)
{
    atThisDesk([&] {
        requireOpen();
        // The TID condition keeps the delete to this tenant; another tenant's CHID deletes nothing
        // and raises no error.
        run(m_db, QStringLiteral("delete from charges where CHID = ? and TID = ?"),
            {chId, m_unit.tId});
    });
}

int Payment::chargeAhead(int periods, QStringList* skipped)
{
    return atThisDesk([&] {
        requireOpen();
        if (periods < 1 || periods > 12)
            throw PaymentRefused(PeriodsRange);
        QList<RecurRow> rows;
        {
            // All recurring rows are read, and the query is closed at the end of this block,
            // before any charge is posted.
            QSqlQuery q = run(m_db,
                              QStringLiteral("select * from recur where coalesce(COMPLETED, 0) = 0 "
                                             "and APID = ? order by RECID"),
                              {m_unit.apId});
            while (nextRow(q))
                rows << RecurRow::fromRecord(q.record());
        }
        Posting posting(m_db);
        int written = 0;
        for (const RecurRow& row : rows) {
            try {
                posting.PostChargesAhead(row, periods);
                // The returned count adds up the charges each posted row produced. SKIPPED, when
                // given, gets "TYPE (message)" for each row that failed.
                written += posting.lastChargeCount();
            } catch (const PostingError& e) {
                // Nothing of that row was written; the others go on.
                if (skipped)
                    *skipped << QStringLiteral("%1 (%2)").arg(row.type, e.message());
            }
        }
        return written;
    });
}

void Payment::apply(int chId, Money amount)
{
    atThisDesk([&] {
        requireOpen();
        if (amount < Money())
            throw PaymentRefused(Negative);
        if (!wholeCents(amount))
            throw PaymentRefused(QStringLiteral("Amounts have at most two decimals."));
        // On a charge of 100.00, 100.00 passes and 100.01 is refused. On a credit, any nonzero
        // amount is above its negative AMT and is refused.
        const OpenCharge c = chargeOfTenant(chId);
        // Clearing an amount is always allowed, even on a credit.
        if (!amount.isZero() && amount > c.amount)
            throw PaymentRefused(TooMuch);
        // APPLIED is replaced, not added to: applying 60.00 and then 40.00 leaves 40.00.
        run(m_db, QStringLiteral("update charges set APPLIED = ? where CHID = ?"),
            {amount.toSql(), chId});
    });
}

void Payment::setMemo(int chId, const QString& memo)
{
    atThisDesk([&] {
        requireOpen();
        // Called only for its refusal; the charge it returns is not used.
        chargeOfTenant(chId);
        run(m_db, QStringLiteral("update charges set MEMO = ? where CHID = ?"), {memo, chId});
    });
}

// ---- confirming ----------------------------------------------------------------------------

QString Payment::discrepancy() const
{
    requireOpen();
    // Both sides are rounded to cents before comparing, the same test confirm() enforces. An empty
    // text means they agree.
    return payTotal().roundedToCents() == totals().applied.roundedToCents() ? QString()
                                                                            : Discrepancy;
}

PaymentResult Payment::confirm()
{
    return atThisDesk([&] {
        requireOpen();
        // The totals are read again, so the check sees the charges as they stand in this
        // transaction.
        const Totals t = totals();
        if (payTotal().roundedToCents() != t.applied.roundedToCents())
            throw PaymentRefused(Discrepancy);

        PaymentResult r;
        r.date = date;
        r.apId = m_unit.apId;
        r.tId = m_unit.tId;
        r.cash = m_cash;
        r.check = m_check;
        r.card = m_card;
        r.applied = t.applied;
        // PAYTOTAL records the applied total, which the check above showed equals the money
        // received once both are rounded to cents.
        r.payTotal = t.applied;
        // DUETOTAL is what the tenant owed before this payment lowers any charge.
        r.dueTotal = t.due;
        if (t.applied.isZero()) {
            // No payment: only the charges' own changes are kept.
            m_tx.commit();
            return r;
        }
        // What the TRANS row keeps must make sense.
        if (!DateText::isAccepted(date))
            throw PaymentRefused(QStringLiteral("The date paid must be from %1 to %2.")
                                     .arg(DateText::show(DateText::firstAccepted()),
                                          DateText::show(DateText::lastAccepted())));
        // A check or card number with no amount is refused, but an amount with no number passes.
        if (!checkNo.trimmed().isEmpty() && m_check.isZero())
            throw PaymentRefused(NumberWithoutAmount.arg(QStringLiteral("check")));
        if (!cardNo.trimmed().isEmpty() && m_card.isZero())
            throw PaymentRefused(NumberWithoutAmount.arg(QStringLiteral("credit card")));
        if (!r.dueTotal.fitsColumn())
            throw PaymentRefused(
                QStringLiteral("The tenant's charges add up to %1, more than a payment can record.")
                    .arg(r.dueTotal.format()));

        // A failure anywhere below leaves the screen's work as it was before OK.
        m_db.exec(QStringLiteral("SAVEPOINT PAYMENT_CONFIRM"));
        // Any failure, a conflict included, returns to the savepoint and is rethrown. For a
        // conflict, atThisDesk() then rolls back the whole payment; after other errors the
        // screen's earlier work stays open.
        try {
            r.transId = m_db.NextKey(QStringLiteral("GEN_TRANS_ID"));
            run(m_db,
                QStringLiteral(
                    "insert into trans (TRANSID, TID, APID, TDATE, CASH, MYCHECK, CHECKN, "
                    "CCARD, CCARDN, PAYTOTAL, DUETOTAL, APPLIED) values (?, ?, ?, ?, ?, ?, "
                    "?, ?, ?, ?, ?, ?)"),
                {r.transId, r.tId, r.apId, r.date, r.cash.toSql(), r.check.toSql(), checkNo,
                 r.card.toSql(), cardNo, r.payTotal.toSql(), r.dueTotal.toSql(),
                 r.applied.toSql()});

            // Every charge of the tenant with an amount applied, whichever unit it belongs to.
            {
                // Read before the charges are lowered below, so OWEDBEFORE and PAID hold the
                // amounts as they stood at OK.
                QSqlQuery q =
                    run(m_db,
                        QStringLiteral("select CHID, FORDATE, TYPE, AMT, APPLIED from charges "
                                       "where AMT <> 0 and APPLIED <> 0 and TID = ? order "
                                       "by CHID"),
                        {r.tId});
                while (nextRow(q)) {
                    PaymentLine l;
                    l.chId = q.value(0).toInt();
                    l.forDate = q.value(1).toDate();
                    l.type = q.value(2).toString();
                    l.owedBefore = Money::fromVariant(q.value(3));
                    l.paid = Money::fromVariant(q.value(4));
                    r.lines << l;
                }
            }
            const int n = int(r.lines.size());
            // Each generator is drawn once for all lines, and line i takes LAST - N + 1 + i from
            // each. N is at least 1 here, because a nonzero applied total means some charge has
            // APPLIED <> 0.
            const int lastAcc = drawKeys(m_db, "GEN_CASHBOOK_ID", n);
            const int lastPay = drawKeys(m_db, "GEN_PAYMENTS_ID", n);
            QSqlQuery category =
                m_db.prepare(QStringLiteral("select first 1 CATID from categories where NAME = ?"));
            QSqlQuery cashbook = m_db.prepare(QStringLiteral(
                "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, INCOME, APID) "
                "values (?, ?, ?, ?, ?, ?)"));
            QSqlQuery payment = m_db.prepare(QStringLiteral(
                "insert into payments (PAYID, TRANSID, CHID, ACCID, AMOUNT, DATEPAID, "
                "FORDATE, TYPE) values (?, ?, ?, ?, ?, ?, ?, ?)"));
            QSqlQuery lower = m_db.prepare(QStringLiteral(
                "update charges set AMT = AMT - APPLIED, APPLIED = 0 where CHID = ?"));
            // Caches category ids by charge type, so each type is looked up once per payment; a
            // type with no category caches 0.
            QHash<QString, int> categories;
            for (int i = 0; i < n; ++i) {
                PaymentLine& l = r.lines[i];
                l.accId = lastAcc - n + 1 + i;
                l.payId = lastPay - n + 1 + i;
                auto known = categories.constFind(l.type);
                if (known == categories.constEnd()) {
                    category.bindValue(0, l.type);
                    m_db.execPrepared(category);
                    const int catId = nextRow(category) ? category.value(0).toInt() : 0;
                    // Frees the result so the prepared lookup can run again for the next type.
                    category.finish();
                    known = categories.insert(l.type, catId);
                }
                l.catId = known.value();
                cashbook.bindValue(0, l.accId);
                cashbook.bindValue(1, r.date);
                cashbook.bindValue(2, (QStringLiteral("Payment collected: ") + l.type).left(100));
                // A cached 0 is stored as a NULL CATID.
                cashbook.bindValue(3, l.catId ? QVariant(l.catId)
                                              : QVariant(QMetaType::fromType<int>()));
                cashbook.bindValue(4, l.paid.toSql());
                // Every CASHBOOK row takes the payment's unit, including for a charge of another
                // of the tenant's units.
                cashbook.bindValue(5, r.apId);
                m_db.execPrepared(cashbook);
                payment.bindValue(0, l.payId);
                payment.bindValue(1, r.transId);
                payment.bindValue(2, l.chId);
                payment.bindValue(3, l.accId);
                payment.bindValue(4, l.paid.toSql());
                payment.bindValue(5, r.date);
                payment.bindValue(6, l.forDate);
                payment.bindValue(7, l.type);
                m_db.execPrepared(payment);
                lower.bindValue(0, l.chId);
                // AMT drops by what was applied and APPLIED goes back to 0. A charge of 100.00
                // with 60.00 applied stays open at 40.00, while one fully paid reaches 0 and
                // leaves the open charges.
                m_db.execPrepared(lower);
            }
        } catch (...) {
            // A failed return to the savepoint is handled inside, so the later throw rethrows the
            // first error.
            try {
                m_db.exec(QStringLiteral("ROLLBACK TO SAVEPOINT PAYMENT_CONFIRM"));
            } catch (const DbError&) {
                // The transaction cannot go back to before OK: none of it may be kept.
                cancel();
            }
            throw;
        }
        // Commits the charges' changes and every written row together; after this the payment is
        // closed.
        m_tx.commit();
        return r;
    });
}
