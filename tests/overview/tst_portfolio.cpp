/*
 * Checks the portfolio overview's figures against a fixture database: arrears split into age bands
 * and scopes, twelve months of cash and collection rates, occupancy, the daily sums kept by
 * triggers, the reports, and the admin command line. init gives each test slot a fresh TestDb with
 * the clock fixed at Today and the portfolio and its payments loaded, and cleanup drops it again.
 * Many tests reach one figure by separate paths: the overview loader, the report engine's detail
 * lines, and plain SQL over the tables. When those paths disagree, the failing comparison shows
 * which one moved. The helpers in the anonymous namespace turn results into strings so QCOMPARE
 * prints readable differences.
 */
#include "data/Clock.h"
#include "data/DailySums.h"
#include "data/SchemaUpgrade.h"
#include "overview/PortfolioFigures.h"
#include "overview/PortfolioFixture.h"
#include "reports/PortfolioReports.h"
#include "reports/ReportEngine.h"
#include "reports/ReportLayout.h"
#include "support/TestDb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace PortfolioFigures;

namespace {

// Maps the two names used in the data rows to their scopes; any other text, "all" included, falls
// through to the whole portfolio.
Scope scopeNamed(const QString& name)
{
    if (name == QLatin1String("Elm Court"))
        return Scope::building(1);
    if (name == QLatin1String("South"))
        return Scope::owner(2);
    return Scope::all();
}

// Renders the five band amounts in band order, each in its toSql form such as "600.00", joined by
// spaces, so a single QCOMPARE covers every band.
QString amounts(const std::array<Money, AgeBandCount>& a)
{
    QStringList out;
    for (const Money& m : a)
        out << m.toSql();
    return out.join(QLatin1Char(' '));
}

// The detail lines of a report as its CSV has them.
QList<QStringList> lines(Report& report)
{
    QList<QStringList> out;
    // detailLines calls the lambda once per line, headings first, and the lambda appends each line
    // to out by reference, so the list keeps the report's order.
    ReportEngine::detailLines(report, [&out](const QStringList& cells) { out << cells; });
    return out;
}

// The sum of one column of a report's lines (the first line holds the headings).
Money columnSum(const QList<QStringList>& lines, const QString& heading)
{
    // The column is looked up by its heading text rather than its position, so the sum follows the
    // column if the report reorders them.
    const int column = int(lines.first().indexOf(heading));
    Money sum;
    for (qsizetype i = 1; i < lines.size(); ++i)
        sum += Money::parse(lines.at(i).at(column));
    return sum;
}

// Wraps the query in a cast to varchar(32) selected from Firebird's one-row rdb$database, so the
// value arrives as decimal text for Money::fromVariant. Each value binds to the next ? in order,
// and no row gives a default Money().
Money scalarMoney(Database& db, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = db.prepare(QStringLiteral("select cast((") + sql +
                             QStringLiteral(") as varchar(32)) from rdb$database"));
    for (const QVariant& v : values)
        q.addBindValue(v);
    db.execPrepared(q);
    return nextRow(q) ? Money::fromVariant(q.value(0)) : Money();
}

// Per month with anything in it, "year-month income expense due paid-in-time", from rows
// dated FROM to TO: as the daily sums hold them, or as the tables' own rows add up.
QStringList monthSums(Database& db, bool summed, const QDate& from = QDate(1900, 1, 1),
                      const QDate& to = QDate(2100, 1, 1))
{
    // With summed set, the rows come straight from dailysums. Otherwise three tables are mapped
    // onto the same five columns: cashbook income and expense by tdate, a charge's origamount as
    // due by fordate, and a payment as paid in time by fordate. A payment counts as paid in time
    // only if year*12+month of datepaid is not past that of fordate. For example, a payment for
    // June 2026 paid on 2026-07-01 gives 2026*12+7 > 2026*12+6, so it is left out.
    const QString rows =
        summed ? QStringLiteral("select sumdate as d, income as i, expense as e, due as du, "
                                "paidintime as p from dailysums")
               : QStringLiteral(
                     "select tdate, coalesce(income, 0), coalesce(expense, 0), 0, 0 from cashbook "
                     "union all select fordate, 0, 0, coalesce(origamount, 0), 0 from charges "
                     "union all select fordate, 0, 0, 0, amount from payments where "
                     "extract(year from datepaid) * 12 + extract(month from datepaid) <= "
                     "extract(year from fordate) * 12 + extract(month from fordate)");
    // Groups by year and month, drops months whose four sums are all zero, and orders them by
    // date. The key is built with extract, so it is unpadded, for example "2026-6".
    QSqlQuery q = db.prepare(
        QStringLiteral("select extract(year from d) || '-' || extract(month from d), "
                       "cast(sum(i) as varchar(32)), cast(sum(e) as varchar(32)), "
                       "cast(sum(du) as varchar(32)), cast(sum(p) as varchar(32)) from (") +
        rows +
        QStringLiteral(") r (d, i, e, du, p) where d >= ? and d <= ? group by extract(year from "
                       "d), extract(month from d) having sum(i) <> 0 or sum(e) <> 0 or sum(du) "
                       "<> 0 or sum(p) <> 0 order by extract(year from d), extract(month from "
                       "d)"));
    q.addBindValue(from);
    q.addBindValue(to);
    db.execPrepared(q);
    QStringList out;
    while (nextRow(q)) {
        QStringList cells{q.value(0).toString()};
        // Each sum is parsed into Money and rendered again with toSql, so both sides of a
        // comparison share one format.
        for (int c = 1; c < 5; ++c)
            cells << Money::fromVariant(q.value(c)).toSql();
        out << cells.join(QLatin1Char(' '));
    }
    return out;
}

// The whole portfolio's twelve months as the overview reads them, in monthSums' form.
QStringList overviewMonths(Database& db)
{
    // o.months and o.collection run in parallel, so index i is the same month in both.
    const Overview o = load(db, Scope::all(), Today);
    QStringList out;
    for (int i = 0; i < o.months.size(); ++i) {
        const MonthCash& m = o.months.at(i);
        const MonthCollection& c = o.collection.at(i);
        // All-zero months are skipped, matching monthSums' having clause; otherwise the two lists
        // would differ by empty months.
        if (m.income.isZero() && m.expense.isZero() && c.due.isZero() && c.paidInTime.isZero())
            continue;
        // month() is printed unpadded, giving "2026-6" to match the key that monthSums builds with
        // extract.
        out << QStringLiteral("%1-%2 %3 %4 %5 %6")
                   .arg(m.month.year())
                   .arg(m.month.month())
                   .arg(m.income.toSql(), m.expense.toSql(), c.due.toSql(), c.paidInTime.toSql());
    }
    return out;
}

// Returns the transid of a payment recorded against charge chId, which the voiding case passes to
// Voiding::voidTransaction.
int paymentOf(Database& db, int chId)
{
    return db
        .scalar(QStringLiteral("select first 1 transid from payments where chid = ") +
                QString::number(chId))
        .toInt();
}

} // namespace

// Each slot runs on its own database built by init, owned through m_db, so a change made by one
// test never reaches the next.
class TestPortfolio : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // The clock is fixed before the database and fixture are built, so anything that reads
        // Clock while they load sees Today.
        Clock::setFixed(Today);
        m_db = std::make_unique<TestDb>();
        addPortfolio(m_db->db());
        addPayments(m_db->db());
    }
    void cleanup()
    {
        m_db.reset();
        Clock::reset();
    }

    void arrearsByAge_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("amounts"); // current, 1-30, 31-60, 61-90, over 90
        QTest::addColumn<QString>("tenants");
        // Due today is current; a month and a day ago is 31-60 with the part paid taken off;
        // the voided payment left its charge owed (over 90); the charge posted ahead is not due.
        QTest::newRow("portfolio today") << "all" << Today << "1000.00 50.00 600.00 0.00 800.00"
                                         << "1 1 1 0 1";
        // The building and the owner split the portfolio: Elm Court keeps 1000 + 600 = 1600 and
        // South keeps 50 + 800 = 850, which add up to the portfolio's 2450.
        QTest::newRow("one building") << "Elm Court" << Today << "1000.00 0.00 600.00 0.00 0.00"
                                      << "1 0 1 0 0";
        QTest::newRow("one owner") << "South" << Today << "0.00 50.00 0.00 0.00 800.00"
                                   << "0 1 0 0 1";
        // On June 1 the April rent paid on June 10 was still owed, June's rent paid that day
        // was not, and nothing due later counts.
        QTest::newRow("an earlier day")
            << "all" << QDate(2026, 6, 1) << "0.00 600.00 700.00 0.00 800.00"
            << "0 1 1 0 1";
        // A day before any charge leaves every band and every tenant count at zero.
        QTest::newRow("before every charge")
            << "all" << QDate(2026, 2, 1) << "0.00 0.00 0.00 0.00 0.00"
            << "0 0 0 0 0";
    }
    void arrearsByAge()
    {
        QFETCH(QString, scope);
        QFETCH(QDate, day);
        QFETCH(QString, amounts);
        QFETCH(QString, tenants);
        const Arrears a = arrears(m_db->db(), scopeNamed(scope), day);
        QCOMPARE(::amounts(a.amount), amounts);
        QStringList counts;
        for (int n : a.tenants)
            counts << QString::number(n);
        QCOMPARE(counts.join(QLatin1Char(' ')), tenants);
        // Every tenant listed in byTenant must owe something; the tenant's name labels a failure.
        for (const TenantArrears& t : a.byTenant)
            QVERIFY2(!t.total().isZero(), qPrintable(t.name()));
    }

    void bandsByDays_data()
    {
        QTest::addColumn<int>("daysLate");
        QTest::addColumn<int>("band");
        // Each band is tested at its edges: day 0 is current, 30 is the last day of 1-30, 31 the
        // first of 31-60, 90 the last of 61-90 and 91 the first over 90.
        for (const auto& [days, band] : std::initializer_list<std::pair<int, int>>{{0, Current},
                                                                                   {1, Days1To30},
                                                                                   {30, Days1To30},
                                                                                   {31, Days31To60},
                                                                                   {60, Days31To60},
                                                                                   {61, Days61To90},
                                                                                   {90, Days61To90},
                                                                                   {91, Over90}})
            QTest::addRow("%d days", days) << days << band;
    }
    void bandsByDays()
    {
        QFETCH(int, daysLate);
        QFETCH(int, band);
        // ageBandOf is given the charge's date and the day it is aged to, so daysLate days before
        // Today must land in band.
        QCOMPARE(ageBandOf(Today.addDays(-daysLate), Today), band);
        // The database puts a charge of that age in the same band.
        m_db->db().exec(QStringLiteral("delete from charges"));
        m_db->db().exec(QStringLiteral("insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, "
                                       "ORIGAMOUNT) values (50, 1, 10, 'Rent', '%1', 10, 10)")
                            .arg(Today.addDays(-daysLate).toString(Qt::ISODate)));
        const Arrears a = arrears(m_db->db(), Scope::all(), Today);
        // fromCents(1000) is the inserted AMT of 10. The amount must be in the same band that
        // ageBandOf chose, and the check on total shows no other band holds any part of it.
        QCOMPARE(a.amount[band], Money::fromCents(1000));
        QCOMPARE(a.total(), Money::fromCents(1000));
    }

    // The overview's total, the aged receivables', the rent roll's balances and the open
    // amounts in the table are one figure; the twelve months' income is the property income
    // statement's and the cashbook's over the same days.
    void reconciles_data()
    {
        QTest::addColumn<QString>("scope");
        // bids is a filter text passed to the report functions, and an empty filter means every
        // building.
        QTest::addColumn<QString>("bids");
        QTest::addColumn<QString>("owed");
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("expense");
        // The portfolio's 1950.00 is August's 50 + May's 400 + June's 1500 from the monthly
        // figures, and its 150.00 is April's expense.
        QTest::newRow("portfolio") << "all"
                                   << ""
                                   << "2450.00"
                                   << "1950.00"
                                   << "150.00";
        QTest::newRow("one building") << "Elm Court"
                                      << "bid = 1"
                                      << "1600.00"
                                      << "400.00"
                                      << "0.00";
    }
    void reconciles()
    {
        QFETCH(QString, scope);
        QFETCH(QString, bids);
        QFETCH(QString, owed);
        QFETCH(QString, income);
        QFETCH(QString, expense);
        Database& db = m_db->db();
        const Overview o = load(db, scopeNamed(scope), Today);
        QCOMPARE(o.arrears.total().toSql(), owed);

        std::unique_ptr<Report> aged = PortfolioReports::agedReceivables(db, bids, Today);
        const QList<QStringList> agedLines = lines(*aged);
        // The aged report's Total column must match the overview, and the band columns summed must
        // match too, so the bands split the total without losing or adding any.
        QCOMPARE(columnSum(agedLines, QStringLiteral("Total")).toSql(), owed);
        Money bandSum;
        for (const char* age : {"Current", "1-30", "31-60", "61-90", "Over 90"})
            bandSum += columnSum(agedLines, QLatin1String(age));
        QCOMPARE(bandSum.toSql(), owed);

        std::unique_ptr<Report> roll = PortfolioReports::rentRoll(db, bids, Today);
        QCOMPARE(columnSum(lines(*roll), QStringLiteral("Balance")).toSql(), owed);
        // Only the whole portfolio is checked against the raw table, because this query has no
        // building filter. It sums the charges' positive amt up to Today.
        if (bids.isEmpty())
            QCOMPARE(scalarMoney(db,
                                 QStringLiteral("select sum(amt) from charges where amt > 0 "
                                                "and fordate <= ?"),
                                 {Today})
                         .toSql(),
                     owed);

        Money monthsIncome;
        Money monthsExpense;
        for (const MonthCash& m : o.months) {
            monthsIncome += m.income;
            monthsExpense += m.expense;
        }
        QCOMPARE(monthsIncome.toSql(), income);
        QCOMPARE(monthsExpense.toSql(), expense);
        std::unique_ptr<Report> statement =
            PortfolioReports::propertyIncome(db, bids, twelveMonthsFrom(Today), Today);
        const QList<QStringList> statementLines = lines(*statement);
        QCOMPARE(columnSum(statementLines, QStringLiteral("Income")).toSql(), income);
        QCOMPARE(columnSum(statementLines, QStringLiteral("Expense")).toSql(), expense);
        // As with the balances, the cashbook's raw income is compared only when no building filter
        // applies.
        if (bids.isEmpty())
            QCOMPARE(scalarMoney(db,
                                 QStringLiteral("select sum(income) from cashbook where "
                                                "tdate >= ? and tdate <= ?"),
                                 {twelveMonthsFrom(Today), Today})
                         .toSql(),
                     income);
    }

    void monthsAndCollection()
    {
        // Index 0 is July 2025 and index 11 is June 2026, so index 1 is August, 9 is April and 10
        // is May.
        const Overview o = load(m_db->db(), Scope::all(), Today);
        QCOMPARE(o.months.size(), 12);
        QCOMPARE(o.months.first().month, QDate(2025, 7, 1));
        QCOMPARE(o.months.last().month, QDate(2026, 6, 1));
        QCOMPARE(o.months.at(1).income.toSql(), QStringLiteral("50.00"));   // August
        QCOMPARE(o.months.at(9).expense.toSql(), QStringLiteral("150.00")); // April
        // net() is income minus expense: April had 0 - 150 = -150.00.
        QCOMPARE(o.months.at(9).net().toSql(), QStringLiteral("-150.00"));
        QCOMPARE(o.months.at(10).income.toSql(), QStringLiteral("400.00")); // May
        QCOMPARE(o.months.at(11).income.toSql(), QStringLiteral("1500.00"));

        // June: 1850 due (Ann's 1000, Bob's 800, Cy's 50), Bob's 800 paid; May: 400 of 1000
        // by the 31st; April: paid only in June; March: the payment was voided.
        const QList<MonthCollection>& c = o.collection;
        QCOMPARE(c.at(11).due.toSql(), QStringLiteral("1850.00"));
        QCOMPARE(c.at(11).paidInTime.toSql(), QStringLiteral("800.00"));
        // 800 / 1850 = 0.43243, shown with two decimals as "43.24 %". May's 400 / 1000 gives a
        // whole "40 %" with no decimals.
        QCOMPARE(c.at(11).rateText(), QStringLiteral("43.24 %"));
        QCOMPARE(c.at(10).rateText(), QStringLiteral("40 %"));
        QCOMPARE(c.at(9).due.toSql(), QStringLiteral("700.00"));
        // April's 700 was paid only in June, so nothing counts as paid in time and the rate is 0
        // %.
        QCOMPARE(c.at(9).rateText(), QStringLiteral("0 %"));
        QCOMPARE(c.at(8).rateText(), QStringLiteral("0 %"));
        // July 2025 shows "-" rather than a percentage.
        QCOMPARE(c.at(0).rateText(), QStringLiteral("-"));

        // One building: its own charges and payments only.
        const QList<MonthCollection> elm = collection(m_db->db(), Scope::building(1), Today);
        QCOMPARE(elm.at(11).due.toSql(), QStringLiteral("1000.00"));
        QCOMPARE(elm.at(10).paidInTime.toSql(), QStringLiteral("400.00"));
    }

    // The daily sums follow every change of the rows they add up, so the overview's months
    // always equal the tables' own sums.
    void summaryFollowsChanges_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("ledger");
        // Adds a named row with the SQL to run first and an optional ledger word that
        // summaryFollowsChanges acts on after the SQL.
        const auto row = [](const char* name, QStringList statements, const char* ledger = "") {
            QTest::newRow(name) << statements << QString::fromLatin1(ledger);
        };
        row("as posted and paid", {});
        row("cashbook entry moved into another month",
            {"update cashbook set tdate = '2026-05-31' where accid = 900"});
        row("cashbook entry moved out of the twelve months",
            {"update cashbook set tdate = '2025-06-30' where accid = 901"});
        row("cashbook amounts changed, income cleared",
            {"update cashbook set income = null, expense = 20 where accid = 901",
             "update cashbook set expense = 175.50 where accid = 900"});
        row("cashbook entry deleted", {"delete from cashbook where accid = 900"});
        row("cashbook entry added without income",
            {"insert into cashbook (ACCID, TDATE, CATID, EXPENSE) values "
             "(903, '2026-06-15', 3, 12.34)"});
        row("charge's amount changed", {"update charges set origamount = 950 where chid = 1"});
        row("charge moved into another month",
            {"update charges set fordate = '2026-05-31' where chid = 3"});
        row("charge deleted", {"delete from charges where chid = 5"});
        // Moving datepaid into July takes the payment out of June's paid-in-time under the month
        // rule in monthSums.
        row("payment's day paid moved past the month end",
            {"update payments set datepaid = '2026-07-01' where chid = 3"});
        // These rows run no SQL of their own; the ledger word makes the test void, pay or fold
        // through the ledger functions instead.
        row("payment voided", {}, "void");
        row("payment made after its month end", {}, "late");
        row("payment made in time", {}, "in time");
        row("days folded", {"update cashbook set income = 70 where accid = 901"}, "fold");
        row("rows loaded in bulk with the triggers paused",
            {"insert into cashbook (ACCID, TDATE, CATID, INCOME) values (905, '2026-03-03', 1, 8)",
             "update charges set origamount = 10 where chid = 6"},
            "bulk");
    }
    void summaryFollowsChanges()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, ledger);
        Database& db = m_db->db();
        const bool bulk = ledger == QLatin1String("bulk");
        const QString sumRows = QStringLiteral("select count(*) from dailysums");
        // The number of sum rows is read before any change, so the bulk case can show afterwards
        // that the paused triggers added none.
        const int rowsBefore = db.scalar(sumRows).toInt();
        if (bulk)
            DailySums::pause(db);
        for (const QString& s : statements)
            db.exec(s);
        if (bulk) {
            QCOMPARE(db.scalar(sumRows).toInt(), rowsBefore);
            DailySums::refill(db);
        }
        if (ledger == QLatin1String("void"))
            QVERIFY(Voiding::voidTransaction(db, paymentOf(db, 3), true).transId > 0);
        else if (ledger == QLatin1String("late"))
            pay(db, 1, QDate(2026, 6, 1), 2, 60000);
        else if (ledger == QLatin1String("in time"))
            pay(db, 3, QDate(2026, 6, 14), 5, 5000);
        // The raw sums are taken before any fold, so the fold must leave the daily sums equal to
        // what the tables held before it ran.
        const QStringList raw = monthSums(db, false);
        if (ledger == QLatin1String("fold")) {
            // The update above leaves foldable above zero; after fold it must report zero.
            QVERIFY(DailySums::foldable(db) > 0);
            QVERIFY(DailySums::fold(db));
            QCOMPARE(DailySums::foldable(db), 0);
        }
        // The daily sums are compared with the tables over every date. The overview is then
        // compared with the tables over its own twelve-month window.
        QCOMPARE(monthSums(db, true), raw);
        QCOMPARE(overviewMonths(db), monthSums(db, false, twelveMonthsFrom(Today), Today));
    }

    // A file whose rows were written before it had the sums (or whose triggers went missing
    // while stale rows stayed) gets them filled from those rows by the upgrade, once.
    void summaryFilledByUpgrade_data()
    {
        QTest::addColumn<QStringList>("dropped");
        QTest::newRow("no sums yet")
            << QStringList{"drop trigger cashbook_sums", "drop trigger charges_sums",
                           "drop trigger payments_sums", "drop table dailysums"};
        QTest::newRow("sums without a trigger")
            << QStringList{"drop trigger payments_sums",
                           "insert into dailysums (sumdate, income) values ('2026-06-01', 5)"};
    }
    void summaryFilledByUpgrade()
    {
        QFETCH(QStringList, dropped);
        Database& db = m_db->db();
        // The drops leave the file without its sums or its triggers. The payment and the cashbook
        // move that follow change rows the sums no longer track.
        for (const QString& s : dropped)
            db.exec(s);
        pay(db, 1, QDate(2026, 6, 10), 1, 25000);
        db.exec(QStringLiteral("update cashbook set tdate = '2026-06-02' where accid = 900"));

        // The upgrade must name the step that adds the sums, rebuild them to match the tables,
        // leave nothing to fold, and run no steps on a second call.
        const UpgradeResult first = UpgradeSchema(db);
        QVERIFY2(first.ok, qPrintable(first.error));
        QVERIFY(first.stepsRun.contains(QStringLiteral("added the daily sums of the overview")));
        QCOMPARE(monthSums(db, true), monthSums(db, false));
        QCOMPARE(DailySums::foldable(db), 0);
        QCOMPARE(UpgradeSchema(db).stepsRun, QStringList());
        // The triggers work from here on.
        pay(db, 3, QDate(2026, 6, 14), 5, 5000);
        QCOMPARE(monthSums(db, true), monthSums(db, false));
    }

    // A fold while another desk's payment is not yet committed neither loses nor doubles it.
    void foldBesideAnotherDesk()
    {
        // A second connection to the same file, under its own connection name, stands in for
        // another desk.
        Database other(QStringLiteral("portfolio-other-desk"));
        QString error;
        QVERIFY2(other.Connect(m_db->path(), &error), qPrintable(error));
        {
            // The insert and the update stay uncommitted while the main connection folds, and are
            // committed only after it. The sums must still equal the tables afterwards, so the
            // fold neither counted nor dropped the rows those triggers wrote.
            Transaction t(other);
            other.exec(QStringLiteral("insert into cashbook (ACCID, TDATE, CATID, INCOME) "
                                      "values (904, '2026-04-10', 1, 33)"));
            other.exec(QStringLiteral("update charges set origamount = 1200 where chid = 1"));
            QVERIFY(DailySums::fold(m_db->db()));
            t.commit();
        }
        other.Disconnect();
        QCOMPARE(monthSums(m_db->db(), true), monthSums(m_db->db(), false));
    }

    void occupancyNow()
    {
        const Occupancy o = occupancy(m_db->db(), Scope::all(), Today);
        QCOMPARE(o.occupied, 3);
        QCOMPARE(o.vacant, 1);
        // Bob's lease ends in exactly 30 days; Cy's in 199.
        QCOMPARE(o.endingWithin, (std::array<int, 3>{1, 1, 1}));
        const Occupancy later = occupancy(m_db->db(), Scope::all(), Today.addDays(-1));
        QCOMPARE(later.endingWithin, (std::array<int, 3>{0, 1, 1}));
        const Occupancy elm = occupancy(m_db->db(), Scope::building(1), Today);
        QCOMPARE(elm.occupied, 1);
        QCOMPARE(elm.vacant, 1);
        QCOMPARE(elm.endingWithin, (std::array<int, 3>{0, 0, 0}));
    }

    void rentRollLines()
    {
        // Agreement 7's lease end is moved, so its line's status reads "Lease ended" in the roll.
        m_db->db().exec(
            QStringLiteral("update agreements set leaseend = '2026-06-14' where rid = 7"));
        std::unique_ptr<Report> roll = PortfolioReports::rentRoll(m_db->db(), QString(), Today);
        const QList<QStringList> l = lines(*roll);
        // One heading line and four units, vacant units included.
        QCOMPARE(l.size(), 5);
        QCOMPARE(l.at(0).join(QLatin1Char('|')),
                 QStringLiteral("Building|Unit|Tenant|Lease start|Lease end|Rent|Deposit|Balance|"
                                "Status"));
        QCOMPARE(l.at(1).join(QLatin1Char('|')),
                 QStringLiteral("Elm Court|1A|Lee, Ann|2025-01-01|2027-01-01|1000.00|500.00|"
                                "1600.00|Occupied"));
        // A vacant unit keeps only its building, unit and rent; the tenant, lease, deposit and
        // balance cells stay empty.
        QCOMPARE(l.at(2).join(QLatin1Char('|')), QStringLiteral("Elm Court|1B||||900.00|||Vacant"));
        QCOMPARE(l.at(4).join(QLatin1Char('|')),
                 QStringLiteral("Oak House|2B|Fox, Cy|2026-01-01|2026-06-14|700.00||50.00|"
                                "Lease ended"));
    }

    // keystead-admin writes the reports for a day or a year; a year with a range is refused.
    void commandLine()
    {
        const QString path = m_db->path();
        // The main connection is closed before runAdmin opens the same file.
        m_db->db().Disconnect();
        QTemporaryDir dir;
        // Builds the command as "report", the given arguments, the database path, then --out with
        // a file in the temporary directory. runAdmin returns the exit code, and 0 means success.
        const auto report = [&](const QStringList& args, const QString& out, QString* err) {
            return runAdmin(QStringList{QStringLiteral("report")} + args + QStringList{path} +
                                QStringList{QStringLiteral("--out"), dir.filePath(out)},
                            nullptr, err);
        };
        const auto read = [&](const QString& name) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QString err;
        QCOMPARE(report({QStringLiteral("aged-receivables"), QStringLiteral("--as-of"),
                         QStringLiteral("2026-06-01")},
                        QStringLiteral("aged.csv"), &err),
                 0);
        // The total is each line's last cell.
        Money total;
        const QStringList rows =
            read(QStringLiteral("aged.csv")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One heading line plus three tenant lines.
        QCOMPARE(rows.size(), 4);
        for (const QString& row : rows.mid(1))
            total += Money::parse(row.section(QLatin1Char(','), -1).trimmed());
        // On June 1 the bands held 600 + 700 + 800, giving 2100.00, the same as the "an earlier
        // day" row of arrearsByAge.
        QCOMPARE(total.toSql(), QStringLiteral("2100.00"));

        QCOMPARE(report({QStringLiteral("property-income"), QStringLiteral("--year"),
                         QStringLiteral("2026")},
                        QStringLiteral("year.csv"), &err),
                 0);
        QCOMPARE(report({QStringLiteral("property-income"), QStringLiteral("--from"),
                         QStringLiteral("2026-01-01"), QStringLiteral("--to"),
                         QStringLiteral("2026-12-31")},
                        QStringLiteral("range.csv"), &err),
                 0);
        QVERIFY(read(QStringLiteral("year.csv")).contains(QStringLiteral("Oak House")));
        // --year 2026 must give exactly the same file as --from 2026-01-01 --to 2026-12-31.
        QCOMPARE(read(QStringLiteral("year.csv")), read(QStringLiteral("range.csv")));

        // Giving --year together with --from must fail with a nonzero exit, and giving neither
        // must fail too, each with its own message.
        QVERIFY(
            report({QStringLiteral("property-income"), QStringLiteral("--year"),
                    QStringLiteral("2026"), QStringLiteral("--from"), QStringLiteral("2026-01-01")},
                   QStringLiteral("both.csv"), &err) != 0);
        QVERIFY2(err.contains(QStringLiteral("either --year or --from and --to")), qPrintable(err));
        QVERIFY(report({QStringLiteral("property-income")}, QStringLiteral("none.csv"), &err) != 0);
        QVERIFY2(err.contains(QStringLiteral("needs --year or --from and --to")), qPrintable(err));
        // The refused call must not leave an output file behind.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("both.csv"))));
    }

private:
    std::unique_ptr<TestDb> m_db;
};

QTEST_GUILESS_MAIN(TestPortfolio)
#include "tst_portfolio.moc"
