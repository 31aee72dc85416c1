/*
 * Qt tests for the Posting routines that turn RECUR rows into CHARGES rows. They cover date
 * stepping, posting of due and ahead charges, transaction and staleness rules, stop checks,
 * injected failures and the admin command line. Each test builds a fresh TestDb and adds rows
 * through addRecur and addFrequency. It reads results back per tenant with chargeDates and row.
 * The Clock is pinned to Today before each test and reset after, and some tests pin it to another
 * date. Failures are injected through db.beforeExec, which receives each statement's SQL before it
 * runs.
 */
#include "data/Clock.h"
#include "data/Money.h"
#include "data/SqlText.h"
#include "ledger/Posting.h"
#include "support/TestDb.h"

#include <QSqlQuery>
#include <QTest>

namespace {

// The date every test sees as today unless it pins the Clock itself; the dueCharges offsets and
// the offsets helper count days from it.
const QDate Today(2024, 3, 15);

// One RECUR row; each row bills its own tenant and unit, so its charges can be told apart.
struct Recur
{
    // Frequency keys as the advanceChargeDate rows use them: 1 bi-weekly, 2 semi-annual, 3
    // monthly, 4 quarterly, 5 weekly, 6 yearly. Any other value names a FREQUENCY row. The member
    // order matters because tests fill this struct with brace lists such as {3, start, end}.
    int freq = 5;
    QDate next;
    // Without an explicit end a row stays active for a year, so tests that only care about the
    // next date never complete it.
    QDate end = Today.addYears(1);
    // Kept as text and spliced unquoted into the insert, so the exact decimal reaches the database
    // without passing through a double.
    QString amount = QStringLiteral("100.00");
};

// Gives each row its own tenant, so charges can be filtered by TID; for example, RECID 7 bills
// tenant 1007.
int tenantOf(int recId)
{
    return 1000 + recId;
}

// Inserts an active RECUR row and returns its key. STARTDATE and NEXTDATE both take r.next,
// because '%6' appears twice in the statement. The row also gets unit 2000 + id, COMPLETED 0,
// LATEFEE 10.00 and PERDAY 1.50. For example, key 3 gets tenant 1003 and unit 2003.
int addRecur(Database& db, const Recur& r)
{
    const int id = db.NextKey(QStringLiteral("GEN_RECUR_ID"));
    db.exec(QStringLiteral("insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, STARTDATE, "
                           "ENDDATE, NEXTDATE, COMPLETED, LATEFEE, PERDAY) values (%1, %2, %3, "
                           "'Rent', %4, %5, '%6', '%7', '%6', 0, 10.00, 1.50)")
                .arg(id)
                .arg(2000 + id)
                .arg(tenantOf(id))
                .arg(r.amount)
                .arg(r.freq)
                .arg(SqlDate(r.next), SqlDate(r.end)));
    return id;
}

// DAYS is spliced raw, so "NULL" stores an SQL NULL and "-3" a negative count;
// badFrequencyIsSkippedAndReported depends on this.
int addFrequency(Database& db, const QString& days)
{
    const int id = db.NextKey(QStringLiteral("GEN_FREQUENCY_ID"));
    db.exec(QStringLiteral("insert into frequency (FREQID, NAME, DESCRIPTION, DAYS, SYSTEM) "
                           "values (%1, 'Custom', 'user frequency', %2, 0)")
                .arg(id)
                .arg(days));
    return id;
}

// A missing row aborts the whole run with qFatal, because a helper that returns a value cannot use
// QVERIFY.
RecurRow row(Database& db, int recId)
{
    const auto r = RecurRow::load(db, recId);
    if (!r)
        qFatal("no RECUR row %d", recId);
    return *r;
}

// Ordered by FORDATE, so comparisons against expected lists need those lists in ascending date
// order.
QList<QDate> chargeDates(Database& db, int recId)
{
    QList<QDate> dates;
    QSqlQuery q =
        db.select(QStringLiteral("select FORDATE from charges where TID=%1 order by FORDATE")
                      .arg(tenantOf(recId)));
    while (q.next())
        dates.append(q.value(0).toDate());
    return dates;
}

// Turns day offsets into dates; for example, {-7, 0} gives 2024-03-08 and 2024-03-15.
QList<QDate> offsets(const QList<int>& days)
{
    QList<QDate> dates;
    for (int d : days)
        dates.append(Today.addDays(d));
    return dates;
}

} // namespace

class TestPosting : public QObject
{
    Q_OBJECT

private slots:
    // Each test starts from the same today, and cleanup undoes any later setFixed so one test's
    // date cannot leak into the next.
    void init() { Clock::setFixed(Today); }
    void cleanup() { Clock::reset(); }

    // The day-based steps count the leap day: 2024-02-20 plus 14 days lands on 5 March, and
    // 2023-02-20 lands on 6 March. Month-based steps clamp to the last day of a shorter month. A
    // chain continues from the clamped day, so 29 Feb steps to 29 Mar, not 31 Mar.
    void advanceChargeDate_data()
    {
        QTest::addColumn<int>("freq"); // 0: a user frequency of 10 days
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("expected");

        QTest::newRow("bi-weekly") << 1 << QDate(2024, 1, 1) << QDate(2024, 1, 15);
        QTest::newRow("bi-weekly over leap day") << 1 << QDate(2024, 2, 20) << QDate(2024, 3, 5);
        QTest::newRow("bi-weekly over 28 Feb") << 1 << QDate(2023, 2, 20) << QDate(2023, 3, 6);
        QTest::newRow("semi-annual") << 2 << QDate(2024, 1, 15) << QDate(2024, 7, 15);
        QTest::newRow("semi-annual 31 Aug, leap") << 2 << QDate(2023, 8, 31) << QDate(2024, 2, 29);
        QTest::newRow("semi-annual 31 Aug") << 2 << QDate(2022, 8, 31) << QDate(2023, 2, 28);
        QTest::newRow("monthly 31 Jan, leap") << 3 << QDate(2008, 1, 31) << QDate(2008, 2, 29);
        QTest::newRow("monthly 31 Jan") << 3 << QDate(2007, 1, 31) << QDate(2007, 2, 28);
        QTest::newRow("monthly from clamped 29 Feb")
            << 3 << QDate(2008, 2, 29) << QDate(2008, 3, 29);
        QTest::newRow("monthly from clamped 28 Feb")
            << 3 << QDate(2007, 2, 28) << QDate(2007, 3, 28);
        QTest::newRow("monthly 31 Mar") << 3 << QDate(2024, 3, 31) << QDate(2024, 4, 30);
        QTest::newRow("monthly over year end") << 3 << QDate(2024, 12, 15) << QDate(2025, 1, 15);
        QTest::newRow("quarterly 30 Nov, leap") << 4 << QDate(2023, 11, 30) << QDate(2024, 2, 29);
        QTest::newRow("quarterly 31 Jan") << 4 << QDate(2024, 1, 31) << QDate(2024, 4, 30);
        QTest::newRow("weekly over leap day") << 5 << QDate(2024, 2, 26) << QDate(2024, 3, 4);
        QTest::newRow("weekly over year end") << 5 << QDate(2023, 12, 28) << QDate(2024, 1, 4);
        QTest::newRow("yearly 29 Feb") << 6 << QDate(2024, 2, 29) << QDate(2025, 2, 28);
        QTest::newRow("yearly over leap day") << 6 << QDate(2023, 3, 1) << QDate(2024, 3, 1);
        QTest::newRow("user 10 days, leap") << 0 << QDate(2024, 2, 25) << QDate(2024, 3, 6);
        QTest::newRow("user 10 days") << 0 << QDate(2023, 2, 25) << QDate(2023, 3, 7);
    }
    void advanceChargeDate()
    {
        QFETCH(int, freq);
        QFETCH(QDate, from);
        QFETCH(QDate, expected);
        TestDb t;
        // The built-in steps are fixed: whatever DAYS their rows hold must not matter.
        t.db().exec(QStringLiteral("update frequency set days = 0 where freqid <= 6"));
        // Replaces the placeholder 0 with the key of a real 10-day FREQUENCY row.
        if (freq == 0)
            freq = addFrequency(t.db(), QStringLiteral("10"));
        Posting p(t.db());
        QCOMPARE(p.AdvanceChargeDate(from, freq), expected);
    }

    void monthEndChainIsPosted_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("february");
        QTest::newRow("leap year") << 2008 << 29;
        QTest::newRow("common year") << 2007 << 28;
    }
    // Monthly from 31 Jan with today pinned to 15 Apr. Posting writes 31 Jan, then the clamped
    // February day and that same day in March, and returns 1. The next date of 28 or 29 Apr lies
    // after today, so it is left for a later run.
    void monthEndChainIsPosted()
    {
        QFETCH(int, year);
        QFETCH(int, february);
        TestDb t;
        Clock::setFixed(QDate(year, 4, 15));
        const int id = addRecur(t.db(), {3, QDate(year, 1, 31), QDate(year, 12, 31)});
        Posting p(t.db());
        QCOMPARE(p.PostRecurringCharge(row(t.db(), id)), 1);
        QCOMPARE(
            chargeDates(t.db(), id),
            (QList<QDate>{QDate(year, 1, 31), QDate(year, 2, february), QDate(year, 3, february)}));
        QCOMPARE(row(t.db(), id).nextDate, QDate(year, 4, february));
    }

    // Offsets are days from today.
    void dueCharges_data()
    {
        QTest::addColumn<int>("freq"); // 0: a user frequency of 30 days
        QTest::addColumn<int>("next");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("ahead");
        QTest::addColumn<QList<int>>("charges");
        QTest::addColumn<int>("nextAfter");
        QTest::addColumn<int>("completed");

        QTest::newRow("due today") << 5 << 0 << 365 << 0 << QList<int>{0} << 7 << 0;
        QTest::newRow("due tomorrow, ahead 0") << 5 << 1 << 365 << 0 << QList<int>{} << 1 << 0;
        QTest::newRow("due in 3, ahead 5") << 0 << 3 << 365 << 5 << QList<int>{3} << 33 << 0;
        QTest::newRow("70 days overdue, 30-day frequency")
            << 0 << -70 << 365 << 0 << QList<int>{-70, -40, -10} << 20 << 0;
        // The next date after today is within the days ahead, yet waits for the next run.
        QTest::newRow("overdue stops after today")
            << 5 << -3 << 365 << 10 << QList<int>{-3} << 4 << 0;
        QTest::newRow("due date on the end date")
            << 5 << -14 << -7 << 0 << QList<int>{-14, -7} << 0 << 1;
        QTest::newRow("future first date beyond the end")
            << 5 << 2 << 3 << 5 << QList<int>{2} << 9 << 1;
        // The end date was moved back before the next date: nothing more falls due.
        QTest::newRow("end moved before an overdue next date")
            << 5 << -3 << -10 << 0 << QList<int>{} << -3 << 1;
        QTest::newRow("end moved before a next date ahead")
            << 5 << 2 << 1 << 5 << QList<int>{} << 2 << 1;
    }
    void dueCharges()
    {
        QFETCH(int, freq);
        QFETCH(int, next);
        QFETCH(int, end);
        QFETCH(int, ahead);
        QFETCH(QList<int>, charges);
        QFETCH(int, nextAfter);
        QFETCH(int, completed);
        TestDb t;
        if (freq == 0)
            freq = addFrequency(t.db(), QStringLiteral("30"));
        // Default amount 100.00; only the frequency and the two dates vary per row.
        const int id = addRecur(t.db(), {freq, Today.addDays(next), Today.addDays(end)});

        Posting p(t.db());
        const PostingReport r = p.PostDueCharges(ahead);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QVERIFY(r.skipped.isEmpty());
        // A row that is only completed, with no charge written, counts in rowsCompleted but not in
        // rowsPosted.
        QCOMPARE(r.rowsPosted, charges.isEmpty() ? 0 : 1);
        QCOMPARE(r.chargesWritten, charges.size());
        QCOMPARE(r.rowsCompleted, completed);
        QCOMPARE(chargeDates(t.db(), id), offsets(charges));
        const RecurRow after = row(t.db(), id);
        QCOMPARE(after.nextDate, Today.addDays(nextAfter));
        QCOMPARE(after.completed, completed);

        // A second run the same day posts nothing twice; only a next date that is now within
        // the days ahead gets its charge.
        const bool nextIsDue = !completed && nextAfter <= ahead;
        const PostingReport again = p.PostDueCharges(ahead);
        QCOMPARE(again.chargesWritten, nextIsDue ? 1 : 0);
        if (nextIsDue)
            charges.append(nextAfter);
        QCOMPARE(chargeDates(t.db(), id), offsets(charges));
    }

    // A monthly row due 1 May. Result 2 goes with a completed row (checked at the end of
    // chargesAhead). With n = 3 and end 15 Jun, May and June are written and 1 Jul passes the end,
    // so the result is 2. With n = 0 nothing is written and NEXTDATE stays at 1 May. An end before
    // the first due date completes the row without any charge.
    void chargesAhead_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QList<QDate>>("charges");
        QTest::addColumn<int>("result");
        QTest::addColumn<QDate>("nextAfter");

        QTest::newRow("end date stops the run")
            << 3 << QDate(2024, 6, 15) << QList<QDate>{QDate(2024, 5, 1), QDate(2024, 6, 1)} << 2
            << QDate(2024, 7, 1);
        QTest::newRow("n periods")
            << 2 << QDate(2024, 12, 31) << QList<QDate>{QDate(2024, 5, 1), QDate(2024, 6, 1)} << 1
            << QDate(2024, 7, 1);
        QTest::newRow("none") << 0 << QDate(2024, 12, 31) << QList<QDate>{} << 1
                              << QDate(2024, 5, 1);
        QTest::newRow("end before the next date")
            << 3 << QDate(2024, 4, 15) << QList<QDate>{} << 2 << QDate(2024, 5, 1);
    }
    void chargesAhead()
    {
        QFETCH(int, n);
        QFETCH(QDate, end);
        QFETCH(QList<QDate>, charges);
        QFETCH(int, result);
        QFETCH(QDate, nextAfter);
        TestDb t;
        // Today lies well before the dates: they do not depend on it.
        Clock::setFixed(QDate(2024, 1, 10));
        const int id = addRecur(t.db(), {3, QDate(2024, 5, 1), end});
        Posting p(t.db());
        QCOMPARE(p.PostChargesAhead(row(t.db(), id), n), result);
        // lastChargeCount reports how many charges the last call wrote, which can be fewer than n.
        QCOMPARE(p.lastChargeCount(), charges.size());
        QCOMPARE(chargeDates(t.db(), id), charges);
        const RecurRow after = row(t.db(), id);
        QCOMPARE(after.nextDate, nextAfter);
        QCOMPARE(after.completed, result == 2 ? 1 : 0);
    }

    void chargeColumnsCopyTheRow()
    {
        TestDb t;
        Database& db = t.db();
        // Amounts that a double of the decimal value would miss by a cent.
        const QStringList amounts = {QStringLiteral("1234.56"),       QStringLiteral("0.29"),
                                     QStringLiteral("4.35"),          QStringLiteral("1.15"),
                                     QStringLiteral("9999999999.99"), QStringLiteral("-20.01")};
        QList<int> ids;
        for (const QString& a : amounts)
            ids.append(addRecur(db, {6, Today, Today.addYears(2), a}));
        // The first row gets values other than the insert's defaults, so the column-by-column
        // check below cannot pass by matching defaults alone.
        db.exec(QStringLiteral("update recur set TYPE='Parking', LATEFEE=25.50, PERDAY=1.15 "
                               "where RecID=%1")
                    .arg(ids.first()));
        // A row stored without the optional columns: NULL money and flags read as 0, so it is
        // an active row that the run posts like the others.
        const int bare = db.NextKey(QStringLiteral("GEN_RECUR_ID"));
        // STARTDATE is left out and COMPLETED, LATEFEE and PERDAY are stored as NULL.
        db.exec(QStringLiteral("insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, ENDDATE, "
                               "NEXTDATE, COMPLETED, LATEFEE, PERDAY) values (%1, %2, %3, 'Rent', "
                               "10, 5, '%4', '%5', NULL, NULL, NULL)")
                    .arg(bare)
                    .arg(2000 + bare)
                    .arg(tenantOf(bare))
                    .arg(SqlDate(Today.addYears(1)), SqlDate(Today)));
        const RecurRow bareRow = row(db, bare);
        QCOMPARE(bareRow.completed, 0);
        QVERIFY(bareRow.lateFee.isZero() && bareRow.perDay.isZero());

        // gen_id with an increment of 0 reads the charges generator without advancing it. The two
        // checks below then require the new CHID keys to start at before + 1 and use exactly one
        // key per charge: 7 charges move it to before + 7.
        const int before =
            db.scalar(QStringLiteral("select gen_id(GEN_CHARGES_ID, 0) from rdb$database")).toInt();
        Posting p(db);
        const PostingReport r = p.PostDueCharges(0);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.chargesWritten, amounts.size() + 1);
        QCOMPARE(db.scalar(QStringLiteral("select min(chid) from charges")).toInt(), before + 1);
        QCOMPARE(
            db.scalar(QStringLiteral("select gen_id(GEN_CHARGES_ID, 0) from rdb$database")).toInt(),
            before + amounts.size() + 1);

        // The bare row is checked with the others, but the parsed-amount check only covers the
        // rows built from the amounts list.
        ids.append(bare);
        for (int i = 0; i < ids.size(); ++i) {
            const RecurRow rec = row(db, ids[i]);
            QSqlQuery q = db.select(
                QStringLiteral("select * from charges where TID=%1").arg(tenantOf(ids[i])));
            // Exactly one charge per tenant, dated today, with AMT and ORIGAMOUNT both equal to
            // the row's amount. APPLIED, PAID and LFD are written as zero, not NULL, and MEMO is
            // empty.
            QVERIFY(q.next());
            const QString what = QStringLiteral("RECID %1").arg(ids[i]);
            if (i < amounts.size()) {
                bool ok = false;
                QCOMPARE(rec.amount, Money::parse(amounts[i], &ok));
                QVERIFY(ok);
            }
            QVERIFY2(Money::fromVariant(q.value(QStringLiteral("AMT"))) == rec.amount,
                     qPrintable(what));
            QVERIFY2(Money::fromVariant(q.value(QStringLiteral("ORIGAMOUNT"))) == rec.amount,
                     qPrintable(what));
            QVERIFY(Money::fromVariant(q.value(QStringLiteral("LATEFEEFLAT"))) == rec.lateFee);
            QVERIFY(Money::fromVariant(q.value(QStringLiteral("PERDAY"))) == rec.perDay);
            QVERIFY(Money::fromVariant(q.value(QStringLiteral("APPLIED"))).isZero());
            QVERIFY(Money::fromVariant(q.value(QStringLiteral("PAID"))).isZero());
            QVERIFY(!q.value(QStringLiteral("APPLIED")).isNull() &&
                    !q.value(QStringLiteral("PAID")).isNull());
            QCOMPARE(q.value(QStringLiteral("LFD")).toInt(), 0);
            QVERIFY(!q.value(QStringLiteral("LFD")).isNull());
            QCOMPARE(q.value(QStringLiteral("MEMO")).toString(), QString());
            QCOMPARE(q.value(QStringLiteral("TYPE")).toString(), rec.type);
            QCOMPARE(q.value(QStringLiteral("TID")).toInt(), rec.tId);
            QCOMPARE(q.value(QStringLiteral("APID")).toInt(), rec.apId);
            QCOMPARE(q.value(QStringLiteral("FORDATE")).toDate(), Today);
            QVERIFY(!q.next());
        }
        // Confirms the update above took effect: Money::fromCents(2550) is 25.50.
        const RecurRow first = row(db, ids.first());
        QCOMPARE(first.type, QStringLiteral("Parking"));
        QCOMPARE(first.lateFee, Money::fromCents(2550));
        QCOMPARE(first.perDay, Money::fromCents(115));
    }

    // The work joins a transaction the caller holds open; its rollback takes the charges back.
    void callersTransactionEnclosesThePosting()
    {
        TestDb t;
        // Weekly and due a week ago, so one posting writes the charges for -7 and 0.
        const int id = addRecur(t.db(), {5, Today.addDays(-7)});
        Posting p(t.db());
        {
            Transaction outer(t.db());
            QCOMPARE(p.PostRecurringCharge(row(t.db(), id)), 1);
            QCOMPARE(chargeDates(t.db(), id).size(), 2);
        }
        // Once the uncommitted outer Transaction is destroyed, no transaction is open. The charges
        // and the NEXTDATE move are both undone, so Posting did not commit on its own.
        QVERIFY(!t.db().inTransaction());
        QVERIFY(chargeDates(t.db(), id).isEmpty());
        QCOMPARE(row(t.db(), id).nextDate, Today.addDays(-7));
        {
            Transaction outer(t.db());
            p.PostRecurringCharge(row(t.db(), id));
            outer.commit();
        }
        // With the outer commit the same call keeps both charges and moves NEXTDATE one week past
        // today.
        QCOMPARE(chargeDates(t.db(), id), offsets({-7, 0}));
        QCOMPARE(row(t.db(), id).nextDate, Today.addDays(7));
    }

    // A row read before someone else posted it: the NEXTDATE it was read with is gone, so
    // nothing is posted a second time.
    void staleRowPostsNothing()
    {
        TestDb t;
        Database& db = t.db();
        const int id = addRecur(db, {5, Today.addDays(-7)});
        const int other = addRecur(db, {5, Today.addDays(-7)});
        const RecurRow stale = row(db, id);
        Posting p(db);
        // The first call posts -7 and 0. The second call with the same copy returns 1 but reports
        // staleness and writes nothing, and PostChargesAhead behaves the same way.
        QCOMPARE(p.PostRecurringCharge(stale), 1);
        QCOMPARE(p.lastChargeCount(), 2);
        QVERIFY(!p.lastWasStale());
        QCOMPARE(p.PostRecurringCharge(stale), 1);
        QVERIFY(p.lastWasStale());
        QCOMPARE(p.lastChargeCount(), 0);
        QCOMPARE(p.PostChargesAhead(stale, 3), 1);
        QVERIFY(p.lastWasStale());
        QCOMPARE(chargeDates(db, id), offsets({-7, 0}));
        QCOMPARE(row(db, id).nextDate, Today.addDays(7));

        // A run whose candidates another connection posts between the select and the row.
        Database second(QStringLiteral("second"));
        QVERIFY(second.Connect(t.path()));
        bool once = false;
        // The hook fires once, when the first connection is about to move a NEXTDATE. At that
        // point it posts the same row through the other connection. The flag keeps later updates
        // in this run from posting again.
        db.beforeExec = [&](const QString& sql) {
            if (!once && sql.startsWith(QLatin1String("update recur set nextdate"))) {
                once = true;
                Posting(second).PostRecurringCharge(row(second, other));
            }
        };
        const PostingReport r = p.PostDueCharges(0);
        // Cleared at once, because the lambda captures once, second and other by reference and
        // must not run after they go out of scope.
        db.beforeExec = nullptr;
        QVERIFY2(r.ok(), qPrintable(r.error));
        // The run still succeeds: the row posted elsewhere counts as stale, this run writes no
        // charge, and the other connection's -7 and 0 remain the only charges.
        QCOMPARE(r.rowsStale, 1);
        QCOMPARE(r.chargesWritten, 0);
        QCOMPARE(chargeDates(db, other), offsets({-7, 0}));
        second.Disconnect();
    }

    // The stop check is asked before each row; the rows before it are kept.
    void stopCheckEndsTheRunBetweenRows()
    {
        TestDb t;
        Database& db = t.db();
        QList<int> ids;
        for (int i = 0; i < 3; ++i)
            ids.append(addRecur(db, {5, Today.addDays(-7)}));
        Posting p(db);
        int asked = 0;
        // The check returns true on its third call, so two rows are posted and one is left. That
        // gives 4 charges, because each row writes -7 and 0.
        p.setStopCheck([&] { return ++asked == 3; });
        const PostingReport r = p.PostDueCharges(0);
        QVERIFY(r.ok());
        QVERIFY(r.stopped);
        QCOMPARE(r.rowsPosted, 2);
        QCOMPARE(r.rowsLeft, 1);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from charges")).toInt(), 4);
        p.setStopCheck(nullptr);
        // A run without the check posts only the leftover row, and every row ends with the same
        // two charges.
        QCOMPARE(p.PostDueCharges(0).rowsPosted, 1);
        for (int id : ids)
            QCOMPARE(chargeDates(db, id), offsets({-7, 0}));
    }

    // Each row of the test writes three charges. The fifth charge insert is the second charge of
    // the second row. The first key read is made before any charge is written, so only that case
    // leaves no complete row.
    void interruptedRunIsCompletedByTheNext_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("occurrence");
        QTest::newRow("fifth charge") << "insert into charges" << 5;
        QTest::newRow("second next date") << "update recur set nextdate" << 2;
        QTest::newRow("first key") << "SELECT Gen_ID(GEN_CHARGES_ID" << 1;
    }
    void interruptedRunIsCompletedByTheNext()
    {
        QFETCH(QString, statement);
        QFETCH(int, occurrence);
        TestDb t;
        Database& db = t.db();
        QList<int> ids;
        for (int i = 0; i < 4; ++i)
            ids.append(addRecur(db, {5, Today.addDays(-14)}));
        const QList<QDate> due = offsets({-14, -7, 0});

        int seen = 0;
        db.beforeExec = [&](const QString& sql) {
            // Case-insensitive, so the generator query matches however its SQL is cased. The
            // counter makes only the chosen occurrence throw.
            if (sql.startsWith(statement, Qt::CaseInsensitive) && ++seen == occurrence)
                throw DbError(QStringLiteral("injected failure"), sql);
        };
        Posting p(db);
        const PostingReport broken = p.PostDueCharges(0);
        QCOMPARE(broken.error, QStringLiteral("injected failure"));
        QVERIFY(ids.contains(broken.failedRecId));
        // Each row is all or nothing: its charges exist exactly when its next date moved.
        int complete = 0;
        for (int id : ids) {
            const QList<QDate> dates = chargeDates(db, id);
            const QDate next = row(db, id).nextDate;
            if (dates.isEmpty()) {
                QCOMPARE(next, Today.addDays(-14));
            } else {
                QCOMPARE(dates, due);
                QCOMPARE(next, Today.addDays(7));
                ++complete;
            }
        }
        QCOMPARE(broken.rowsPosted, complete);
        QCOMPARE(broken.chargesWritten, 3 * complete);
        // The failing row is always rolled back. Only the row before it may have been kept, and
        // there is none when the very first key read fails.
        QCOMPARE(complete, occurrence == 1 ? 0 : 1);
        QVERIFY(chargeDates(db, broken.failedRecId).isEmpty());

        db.beforeExec = nullptr;
        // The rerun finishes the rest with no duplicates: 4 rows times 3 charges gives 12.
        const PostingReport rerun = p.PostDueCharges(0);
        QVERIFY2(rerun.ok(), qPrintable(rerun.error));
        QCOMPARE(rerun.rowsPosted, 4 - complete);
        for (int id : ids) {
            QCOMPARE(chargeDates(db, id), due);
            QCOMPARE(row(db, id).nextDate, Today.addDays(7));
        }
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from charges")).toInt(), 12);
    }

    // Rows commit in batches; a failure far into a long run keeps every row before it.
    void longRunKeepsTheRowsBeforeAFailure()
    {
        TestDb t;
        Database& db = t.db();
        {
            // The 600 rows go in under one transaction, so the setup itself commits once.
            Transaction fill(db);
            for (int i = 0; i < 600; ++i)
                addRecur(db, {5, Today});
            fill.commit();
        }
        int inserts = 0;
        db.beforeExec = [&](const QString& sql) {
            // The 400th charge insert throws, and each weekly row due today writes one charge.
            if (sql.startsWith(QLatin1String("insert into charges")) && ++inserts == 400)
                throw DbError(QStringLiteral("injected failure"), sql);
        };
        Posting p(db);
        const PostingReport broken = p.PostDueCharges(0);
        db.beforeExec = nullptr;
        // 399 kept rows means every row before the failing one survives, not just whole batches,
        // and those rows' NEXTDATE moved past today.
        QCOMPARE(broken.rowsPosted, 399);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from charges")).toInt(), 399);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from recur where nextdate > '%1'")
                               .arg(SqlDate(Today)))
                     .toInt(),
                 399);
        const PostingReport rerun = p.PostDueCharges(0);
        QVERIFY(rerun.ok());
        // The rerun posts the remaining 201 = 600 - 399 rows, and 600 distinct tenants over 600
        // charges shows no row was charged twice.
        QCOMPARE(rerun.rowsPosted, 201);
        QCOMPARE(db.scalar(QStringLiteral("select count(distinct tid) from charges")).toInt(), 600);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from charges")).toInt(), 600);
    }

    void badFrequencyIsSkippedAndReported()
    {
        TestDb t;
        Database& db = t.db();
        const int good = addRecur(db, {5, Today.addDays(-7)});
        // The bad keys point to FREQUENCY rows whose DAYS is 0, negative or NULL, plus key 999,
        // which has no FREQUENCY row.
        const QList<int> badFreqs = {addFrequency(db, QStringLiteral("0")),
                                     addFrequency(db, QStringLiteral("-3")),
                                     addFrequency(db, QStringLiteral("NULL")), 999};
        QList<int> bad;
        for (int f : badFreqs)
            bad.append(addRecur(db, {f, Today.addDays(-30)}));
        // Monthly and due yesterday, so only -1 is written; the next month's date lies beyond 0
        // days ahead.
        const int good2 = addRecur(db, {3, Today.addDays(-1)});
        const int done = addRecur(db, {5, Today.addDays(-7)});
        // A completed row is passed over silently: it is neither posted nor listed in skipped,
        // whose size must equal the bad rows alone.
        db.exec(QStringLiteral("update recur set completed=1 where RecID=%1").arg(done));

        Posting p(db);
        const PostingReport r = p.PostDueCharges(0);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.rowsPosted, 2);
        // 3 charges: two from the weekly row and one from the monthly row.
        QCOMPARE(r.chargesWritten, 3);
        QCOMPARE(chargeDates(db, good), offsets({-7, 0}));
        QCOMPARE(chargeDates(db, good2), offsets({-1}));
        QVERIFY(chargeDates(db, done).isEmpty());
        QCOMPARE(r.skipped.size(), bad.size());
        for (const PostingSkip& s : r.skipped) {
            QVERIFY(bad.contains(s.recId));
            QVERIFY2(s.reason.contains(QStringLiteral("frequency")), qPrintable(s.reason));
        }
        for (int id : bad) {
            QVERIFY(chargeDates(db, id).isEmpty());
            QCOMPARE(row(db, id).nextDate, Today.addDays(-30));
        }

        // Called directly, the routines refuse the row instead of writing anything.
        for (int id : bad) {
            const RecurRow rec = row(db, id);
            QVERIFY_THROWS_EXCEPTION(PostingError, p.PostRecurringCharge(rec));
            QVERIFY_THROWS_EXCEPTION(PostingError, p.PostChargesAhead(rec, 2));
            QVERIFY_THROWS_EXCEPTION(PostingError, p.AdvanceChargeDate(Today, rec.freq));
            QVERIFY(chargeDates(db, id).isEmpty());
        }
        // Throwing PostingError from all three routines leaves no transaction open.
        QVERIFY(!db.inTransaction());
    }

    void adminPostsDueCharges()
    {
        QString out;
        QCOMPARE(runAdmin({QStringLiteral("--help")}, &out), 0);
        QVERIFY(out.contains(QLatin1String("post-due")) &&
                out.contains(QLatin1String("charge-ahead")));

        TestDb t;
        // A date of its own, passed to the tool as --today; the Clock is not used by the tool
        // here.
        const QDate today(2023, 6, 10);
        const int soon = addRecur(t.db(), {5, today.addDays(3), today.addYears(1)});
        const int due = addRecur(t.db(), {5, today.addDays(-7), today.addYears(1)});
        // Monthly from 1 Jul, ending 15 Aug, for the charge-ahead command.
        const int monthly = addRecur(t.db(), {3, QDate(2023, 7, 1), QDate(2023, 8, 15)});
        // The first SETUP row's "int" column is the days-ahead default. The database is
        // disconnected so the tool can open the file itself.
        t.db().exec(QStringLiteral("update setup set \"int\"=5 where setuporder=1"));
        t.db().Disconnect();
        const QString todayArg = SqlDate(today);

        QString err;
        // With 0 days ahead only the overdue row is posted (-7 and 0). The row 3 days out waits,
        // and the July row is 21 days away.
        QCOMPARE(runAdmin({QStringLiteral("post-due"), t.path(), QStringLiteral("--today"),
                           todayArg, QStringLiteral("--ahead-days"), QStringLiteral("0")},
                          &out, &err),
                 0);
        QVERIFY2(out.contains(QLatin1String("Posted 1 recurring")) &&
                     out.contains(QLatin1String("2 charges written")),
                 qPrintable(out + err));
        // Without --ahead-days the first SETUP row's value (5) applies.
        QCOMPARE(
            runAdmin({QStringLiteral("post-due"), t.path(), QStringLiteral("--today"), todayArg},
                     &out, &err),
            0);
        QVERIFY2(out.contains(QLatin1String("Posted 1 recurring")) &&
                     out.contains(QLatin1String("1 charges written")),
                 qPrintable(out + err));
        // charge-ahead takes no --today. Three periods write 1 Jul and 1 Aug; 1 Sep passes the 15
        // Aug end, so the row completes and the output shows 2023-09-01.
        QCOMPARE(
            runAdmin({QStringLiteral("charge-ahead"), t.path(), QStringLiteral("--recid"),
                      QString::number(monthly), QStringLiteral("--periods"), QStringLiteral("3")},
                     &out, &err),
            0);
        QVERIFY2(out.contains(QLatin1String("Wrote 2 charges")) &&
                     out.contains(QLatin1String("completed")) &&
                     out.contains(QLatin1String("2023-09-01")),
                 qPrintable(out + err));

        // The tool ran on its own connection, so the test reconnects before reading the results.
        t.reconnect();
        QCOMPARE(chargeDates(t.db(), due), (QList<QDate>{today.addDays(-7), today}));
        QCOMPARE(chargeDates(t.db(), soon), QList<QDate>{today.addDays(3)});
        QCOMPARE(chargeDates(t.db(), monthly),
                 (QList<QDate>{QDate(2023, 7, 1), QDate(2023, 8, 1)}));
        QCOMPARE(row(t.db(), monthly).completed, 1);
    }

    // Days ahead that take the due dates out of the engine's range make reading the
    // candidates fail: reported, not taken for "nothing is due".
    void failedReadIsReportedNotTakenForNothingDue()
    {
        TestDb t;
        const int id = addRecur(t.db(), {5, Today.addDays(-7), Today.addYears(1)});
        Posting p(t.db());
        const PostingReport r = p.PostDueCharges(1000000);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("range")), qPrintable(r.error));
        QVERIFY(chargeDates(t.db(), id).isEmpty());

        // So does the command line, with those days kept in the database.
        t.db().exec(QStringLiteral("update setup set \"int\"=1000000 where setuporder=1"));
        t.db().Disconnect();
        QString out, err;
        QCOMPARE(runAdmin({QStringLiteral("post-due"), t.path(), QStringLiteral("--today"),
                           SqlDate(Today)},
                          &out, &err),
                 1);
        QVERIFY2(err.contains(QStringLiteral("posting stopped")), qPrintable(err));
    }

    void adminRefusesBadInput_data()
    {
        // RECID in the arguments is replaced with the fixture row's key. The fixture row's
        // frequency, 999, has no FREQUENCY row, so any command that gets as far as posting must
        // fail with "frequency 999 does not exist".
        QTest::addColumn<QStringList>("args"); // DB stands for the database path
        QTest::addColumn<QString>("message");
        const QString db = QStringLiteral("DB");
        QTest::newRow("no path") << QStringList{QStringLiteral("post-due")} << "PATH is missing";
        QTest::newRow("bad today")
            << QStringList{QStringLiteral("post-due"), db, QStringLiteral("--today"),
                           QStringLiteral("2024-02-30")}
            << "YYYY-MM-DD";
        QTest::newRow("negative ahead")
            << QStringList{QStringLiteral("post-due"), db, QStringLiteral("--ahead-days"),
                           QStringLiteral("-1")}
            << "whole number";
        // Option values with the message each must produce; every one runs as a post-due command
        // on the test database.
        const struct
        {
            const char* name;
            const char* option;
            const char* value;
            const char* message;
        } values[] = {
            {"ahead far", "--ahead-days", "1000000", "from 0 to 365"},
            {"ahead with plus", "--ahead-days", "+5", "whole number"},
            {"ahead with blank", "--ahead-days", " 5", "whole number"},
            {"ahead in Arabic-Indic digits", "--ahead-days", "\u0665", "whole number"},
            {"today 1900-01-01", "--today", "1900-01-01", "from 1900-01-02 to 2199-12-31"},
            {"today 9999-12-31", "--today", "9999-12-31", "from 1900-01-02 to 2199-12-31"},
            {"today with blank", "--today", " 2024-03-01", "YYYY-MM-DD"},
        };
        for (const auto& v : values)
            QTest::newRow(v.name) << QStringList{QStringLiteral("post-due"), db,
                                                 QLatin1String(v.option),
                                                 QString::fromUtf8(v.value)}
                                  << v.message;
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("post-due"), db, QStringLiteral("--force")}
            << "unknown option";
        QTest::newRow("thirteen periods")
            << QStringList{QStringLiteral("charge-ahead"), db,
                           QStringLiteral("--recid"),      QStringLiteral("RECID"),
                           QStringLiteral("--periods"),    QStringLiteral("13")}
            << "from 1 to 12";
        QTest::newRow("recid with plus")
            << QStringList{QStringLiteral("charge-ahead"), db,
                           QStringLiteral("--recid"),      QStringLiteral("+1"),
                           QStringLiteral("--periods"),    QStringLiteral("1")}
            << "record number";
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("post-due"), QStringLiteral("/nonexistent/DATA.FDB")}
            << "does not exist";
        // From the command line a row with a missing frequency ends the run with a non-zero exit.
        // A direct PostDueCharges call only lists it in skipped.
        QTest::newRow("bad frequency")
            << QStringList{QStringLiteral("post-due"), db} << "frequency 999 does not exist";
        QTest::newRow("no periods") << QStringList{QStringLiteral("charge-ahead"), db,
                                                   QStringLiteral("--recid"), QStringLiteral("1")}
                                    << "--periods is missing";
        QTest::newRow("recid not a number")
            << QStringList{QStringLiteral("charge-ahead"), db,
                           QStringLiteral("--recid"),      QStringLiteral("x"),
                           QStringLiteral("--periods"),    QStringLiteral("1")}
            << "whole number";
        QTest::newRow("unknown recid")
            << QStringList{QStringLiteral("charge-ahead"), db,
                           QStringLiteral("--recid"),      QStringLiteral("4711"),
                           QStringLiteral("--periods"),    QStringLiteral("1")}
            << "no recurring charge with RECID 4711";
        QTest::newRow("charge ahead, bad frequency")
            << QStringList{QStringLiteral("charge-ahead"), db,
                           QStringLiteral("--recid"),      QStringLiteral("RECID"),
                           QStringLiteral("--periods"),    QStringLiteral("1")}
            << "frequency 999 does not exist";
    }
    void adminRefusesBadInput()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        TestDb t;
        // The one row every case shares: due three days ago with frequency 999.
        const int id = addRecur(t.db(), {999, Today.addDays(-3)});
        t.db().Disconnect();
        // replaceInStrings is case-sensitive here, so only the uppercase placeholder is replaced
        // and "--recid" is left as it is.
        args.replaceInStrings(QStringLiteral("RECID"), QString::number(id));
        for (QString& a : args) {
            // Whole-argument match, because a substring replace of "DB" would also rewrite
            // "/nonexistent/DATA.FDB".
            if (a == QLatin1String("DB"))
                a = t.path();
        }
        QString out;
        QString err;
        QVERIFY(runAdmin(args, &out, &err) != 0);
        QVERIFY2(err.contains(message), qPrintable(err));
        t.reconnect();
        // Whatever the refusal, the row must have no charges afterwards.
        QVERIFY(chargeDates(t.db(), id).isEmpty());
    }
};

// Runs every private slot in a QCoreApplication, with init and cleanup around each test and each
// data row.
QTEST_GUILESS_MAIN(TestPosting)
#include "tst_posting.moc"
