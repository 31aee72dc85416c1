/*
 * Tests tenant statements, closing balances against open charges, management-fee rounding and
 * periods, owner accounts and their CSV, and the report command line. Most tests start from a
 * fresh TestDb filled by StatementFixture's addPortfolio and usually addHistory. lineText renders
 * statement lines as short text for comparison. incomeReport and readCsv read back CSV files
 * written by ReportOutput, so account figures can be checked against what the reports print.
 * openAmt sums a tenant's charges for the balance check. One test fixes Clock, and cleanup resets
 * it after every test function.
 */
#include "StatementFixture.h"
#include "data/Clock.h"
#include "data/SqlText.h"
#include "ledger/OwnerAccount.h"
#include "ledger/Payment.h"
#include "ledger/StatementReports.h"
#include "ledger/TenantStatement.h"
#include "ledger/Voiding.h"
#include "reports/ReportCatalogue.h"
#include "reports/ReportLayout.h"
#include "reports/ReportOutput.h"
#include "support/TestDb.h"

#include <QFile>
#include <QTest>

using namespace StatementFixture;

namespace {

// A payment shows the amount paid and is marked P, a late fee L, and anything else C with the
// amount charged. The last field is the running balance after the line, for example "2024-01-10 P
// 300.00 500.00".
QString lineText(const StatementLine& l)
{
    const char kind = l.kind == StatementLine::Payment   ? 'P'
                      : l.kind == StatementLine::LateFee ? 'L'
                                                         : 'C';
    const Money amount = l.kind == StatementLine::Payment ? l.paid : l.charged;
    return QStringLiteral("%1 %2 %3 %4")
        .arg(SqlDate(l.date))
        .arg(QLatin1Char(kind))
        .arg(amount.toSql(), l.balance.toSql());
}

// The sum of the "Income" column of the income report by building, written as CSV.
Money incomeReport(Database& db, int oid, const QDate& from, const QDate& to)
{
    // Builds a selection of one owner and a date range, writes the income-by-building report as
    // CSV into a temporary directory and reads it back. It then sums the Income column of every
    // row after the header.
    const ReportCatalogue::Entry* e = ReportCatalogue::find(QStringLiteral("income-by-building"));
    ReportCatalogue::Selection s;
    s.from = from;
    s.to = to;
    s.owners = {oid};
    QString problem;
    std::unique_ptr<Report> r = e->make(db, s, &problem);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("income.csv"));
    ReportOutput::writeCsv(*r, path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // The report's lines end with CRLF, so the text is split on "\r\n" and empty pieces are
    // dropped.
    const QStringList lines =
        QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The column is found by its header name, so the sum does not depend on the column order.
    const int column = lines.value(0).split(QLatin1Char(',')).indexOf(QStringLiteral("Income"));
    Money total;
    for (int i = 1; i < lines.size(); ++i)
        total += Money::parse(lines[i].split(QLatin1Char(',')).value(column));
    return total;
}

// The cells of a CSV file written by the reports, a list per line; quoted cells unquoted.
QList<QStringList> readCsv(const QString& path)
{
    // A file that cannot be opened yields an empty list.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> out;
    QStringList cells;
    QString cell;
    bool quoted = false;
    const QString text = QString::fromUtf8(f.readAll());
    // The parser reads one character at a time. Inside quotes, a doubled quote stands for one
    // literal quote and a single quote closes the cell. Outside quotes, a comma ends a cell, a
    // newline ends the cell and its row, and CR is dropped. For example, "March, ""final""" reads
    // as March, "final". A row is only added to out when its newline is read.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"'))
                cell += text[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                cell += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            cells << cell;
            cell.clear();
        } else if (c == QLatin1Char('\n')) {
            cells << cell;
            cell.clear();
            out << cells;
            cells.clear();
        } else if (c != QLatin1Char('\r')) {
            cell += c;
        }
    }
    return out;
}

// The sum of amt over the tenant's charges, which the closing-balance test treats as what the
// tenant still owes.
Money openAmt(Database& db, int tid)
{
    return Money::fromVariant(db.scalar(QStringLiteral("select ") +
                                        sqlExact(QStringLiteral("sum(amt)")) +
                                        QStringLiteral(" from charges where tid = %1").arg(tid)));
}

} // namespace

class TestStatements : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls cleanup after each test function, so a date fixed by Clock::setFixed does not
    // carry into the next test.
    void cleanup() { Clock::reset(); }

    // Expected statements for tenant 1 from the fixture history, as lineText renders them. The
    // balance runs 800, 500 after paying 300, 1300, 1325 after the late fee, 825, 1625 and 1525. A
    // voided payment never appears.
    void tenantStatement_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("closing");
        QTest::newRow("partial payment, late fee, voided payment left out")
            << QDate(2024, 1, 1) << QDate(2024, 3, 31) << "0.00"
            << QStringList{"2024-01-01 C 800.00 800.00",  "2024-01-10 P 300.00 500.00",
                           "2024-02-01 C 800.00 1300.00", "2024-02-10 L 25.00 1325.00",
                           "2024-02-10 P 500.00 825.00",  "2024-03-01 C 800.00 1625.00",
                           "2024-03-05 P 100.00 1525.00"}
            << "1525.00";
        // Starting on 2024-02-05, everything earlier folds into the opening balance, which is
        // 1300.00.
        QTest::newRow("opening balance from before the range")
            << QDate(2024, 2, 5) << QDate(2024, 3, 31) << "1300.00"
            << QStringList{"2024-02-10 L 25.00 1325.00", "2024-02-10 P 500.00 825.00",
                           "2024-03-01 C 800.00 1625.00", "2024-03-05 P 100.00 1525.00"}
            << "1525.00";
        QTest::newRow("one month, a partial payment")
            << QDate(2024, 1, 1) << QDate(2024, 1, 31) << "0.00"
            << QStringList{"2024-01-01 C 800.00 800.00", "2024-01-10 P 300.00 500.00"} << "500.00";
        QTest::newRow("no activity")
            << QDate(2024, 4, 1) << QDate(2024, 4, 30) << "1525.00" << QStringList{} << "1525.00";
        // On a single day, a charge is listed before a payment, so the balance reads 1325.00 and
        // then 825.00.
        QTest::newRow("one day, a charge and a payment, the charge first")
            << QDate(2024, 2, 10) << QDate(2024, 2, 10) << "1300.00"
            << QStringList{"2024-02-10 L 25.00 1325.00", "2024-02-10 P 500.00 825.00"} << "825.00";
    }
    void tenantStatement()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, opening);
        QFETCH(QStringList, lines);
        QFETCH(QString, closing);
        TestDb t;
        addPortfolio(t.db());
        addHistory(t.db());
        const TenantStatement s = TenantStatement::load(t.db(), 1, from, to);
        QCOMPARE(s.opening.toSql(), opening);
        QStringList got;
        for (const StatementLine& l : s.lines)
            got << lineText(l);
        QCOMPARE(got, lines);
        QCOMPARE(s.closing.toSql(), closing);
        // Whatever the lines are, the totals must reconcile: opening + charged − paid = closing.
        QCOMPARE(s.opening + s.charged - s.paid, s.closing);
    }

    // Whatever was paid, voided or billed, the balance up to the last day is what the tenant's
    // charges still owe; also with a payment that paid two charges and one made ahead.
    void closingBalanceIsTheOpenCharges()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        addHistory(db);
        // Fixes the current date so the payment below is taken on a known day.
        Clock::setFixed(QDate(2024, 3, 20));
        {
            // One payment of 1000.00 is split with apply, 200.00 and 800.00, and confirmed with
            // check number 77, which gives the line its description.
            Payment p(db, *PaymentUnit::ofTenant(db, 1));
            p.apply(2, Money::fromCents(20000));
            p.apply(3, Money::fromCents(80000));
            p.setReceived(Money(), Money::fromCents(100000), Money());
            p.checkNo = QStringLiteral("77");
            p.confirm();
        }
        // The range covers the whole history, so the closing balance must equal what the tenant's
        // charges still owe.
        const TenantStatement s =
            TenantStatement::load(db, 1, QDate(2023, 1, 1), QDate(2024, 12, 31));
        QCOMPARE(s.closing, openAmt(db, 1));
        QCOMPARE(s.lines.last().description, QStringLiteral("Payment, check #77"));
        QCOMPARE(s.lines.last().paid.toSql(), QStringLiteral("1000.00"));
        const TenantStatement other =
            TenantStatement::load(db, 2, QDate(2023, 1, 1), QDate(2024, 12, 31));
        // Tenant 2 is checked too, showing that tenant 1's payment does not touch another tenant's
        // balance.
        QCOMPARE(other.closing, openAmt(db, 2));
        QCOMPARE(other.lines.size(), 2);
    }

    // Each load is refused with StatementRefused: an unknown tenant, a range whose end comes
    // before its start, and an unknown owner.
    void refusals()
    {
        TestDb t;
        addPortfolio(t.db());
        QVERIFY_THROWS_EXCEPTION(
            StatementRefused,
            TenantStatement::load(t.db(), 99, QDate(2024, 1, 1), QDate(2024, 2, 1)));
        QVERIFY_THROWS_EXCEPTION(
            StatementRefused,
            TenantStatement::load(t.db(), 1, QDate(2024, 2, 1), QDate(2024, 1, 1)));
        QVERIFY_THROWS_EXCEPTION(
            StatementRefused, OwnerAccount::load(t.db(), 99, QDate(2024, 1, 1), QDate(2024, 2, 1)));
    }

    // The fee is rounded to the cent, with half a cent going away from zero. For example, 1234.57
    // × 7.5 % = 92.59275, which rounds to 92.59, and −0.05 × 10 % = −0.005, which rounds to −0.01.
    void managementFeeToTheCent_data()
    {
        QTest::addColumn<QString>("income");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("fee");
        QTest::newRow("7.5 % of 1,234.57") << "1234.57"
                                           << "7.5"
                                           << "92.59";
        QTest::newRow("half a cent goes up") << "0.05"
                                             << "10"
                                             << "0.01";
        QTest::newRow("less than half stays") << "0.04"
                                              << "10"
                                              << "0.00";
        QTest::newRow("a refund rounds away from zero") << "-0.05"
                                                        << "10"
                                                        << "-0.01";
        QTest::newRow("no fee") << "1000.00"
                                << "0"
                                << "0.00";
        // 9999999999.99 × 12.34 % = 1233999999.998766, which rounds up to 1234000000.00.
        QTest::newRow("large: 1,233,999,999.998766") << "9999999999.99"
                                                     << "12.34"
                                                     << "1234000000.00";
    }
    void managementFeeToTheCent()
    {
        QFETCH(QString, income);
        QFETCH(QString, percent);
        QFETCH(QString, fee);
        QCOMPARE(managementFee(Money::parse(income), Money::parse(percent)).toSql(), fee);
    }

    // The owner's income is the income report by building's for the same owner and range;
    // fees, disbursements and the management fee make the balance.
    void ownerAccountReconciles()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        addHistory(db);
        const QDate from(2024, 1, 1), to(2024, 3, 31);
        // Fee 501 falls inside the range; fee 502, dated in May, lies outside it and must not be
        // counted.
        db.exec(QStringLiteral("insert into fees (FID, OID, TDATE, DESCRIPTION, CATEGORY, AMOUNT) "
                               "values (501, 1, '2024-02-01', 'Inspection', 'Visits', 50)"));
        db.exec(QStringLiteral("insert into fees (FID, OID, TDATE, DESCRIPTION, CATEGORY, AMOUNT) "
                               "values (502, 1, '2024-05-01', 'Later', 'Visits', 40)"));
        db.exec(QStringLiteral("insert into disbursements (DISID, OID, TDATE, REFERENCE, TOOWNER, "
                               "RESERVE, FEES) values (1, 1, '2024-03-01', 'March', 200, 50, 10)"));
        const ManagementFees::Proposal p = ManagementFees::propose(db, 1, from, to);
        // 7.5 % of 900.00 is 67.50.
        QCOMPARE(p.fee.toSql(), QStringLiteral("67.50")); // 7.5 % of 900.00
        ManagementFees::charge(db, p);

        // The balance is 900.00 − 120.00 − 67.50 − 50.00 − 250.00 = 412.50. The disbursement
        // counts its 200 to the owner plus 50 reserve, which makes 250.00.
        const OwnerAccount a = OwnerAccount::load(db, 1, from, to);
        QCOMPARE(a.income, incomeReport(db, 1, from, to));
        QCOMPARE(a.income.toSql(), QStringLiteral("900.00"));
        QCOMPARE(a.expenses.toSql(), QStringLiteral("120.00"));
        QCOMPARE(a.managementFee.toSql(), QStringLiteral("67.50"));
        // The charged management fee is that fee, not a second one.
        QCOMPARE(a.fees.size(), 1);
        QCOMPARE(a.feesCharged.toSql(), QStringLiteral("50.00"));
        QCOMPARE(a.disbursed.toSql(), QStringLiteral("250.00"));
        QCOMPARE(a.balance.toSql(), QStringLiteral("412.50"));
        QCOMPARE(a.units.size(), 1);
        QCOMPARE(a.units.first().suite, QStringLiteral("1A"));

        // Owner 2 is checked against the same report, so the report's owner filter is exercised as
        // well.
        const OwnerAccount other = OwnerAccount::load(db, 2, from, to);
        QCOMPARE(other.income, incomeReport(db, 2, from, to));
        QCOMPARE(other.income.toSql(), QStringLiteral("500.00"));
    }

    // The owner statement's CSV carries the printed figures: a line per unit, each building's
    // total, then the account's lines, whose balance is the account's and adds up from them.
    void ownerStatementCsv()
    {
        TestDb t;
        Database& db = t.db();
        addPortfolio(db);
        addHistory(db);
        const QDate from(2024, 1, 1), to(2024, 3, 31);
        // The building name and the disbursement reference contain commas and quotes, so the CSV
        // must quote them and readCsv must unquote them. Units 1B and 3C bring cashbook income of
        // 40.25 and 19.99.
        for (const char* sql : {
                 "insert into buildings (BUILDID, OID, DESCRIPTION) values (3, 1, 'Ash, \"Rear\"')",
                 "insert into apartments (APID, BID, SUITE) values (11, 1, '1B')",
                 "insert into apartments (APID, BID, SUITE) values (30, 3, '3C')",
                 "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, INCOME, APID) values "
                 "(9101, '2024-03-10', 'Laundry', 901, 40.25, 11)",
                 "insert into cashbook (ACCID, TDATE, DESCRIPTION, CATID, INCOME, APID) values "
                 "(9102, '2024-03-11', 'Storage', 901, 19.99, 30)",
                 "insert into fees (FID, OID, TDATE, DESCRIPTION, CATEGORY, AMOUNT) values "
                 "(501, 1, '2024-02-01', 'Inspection', 'Visits', 50)",
                 "insert into fees (FID, OID, TDATE, DESCRIPTION, CATEGORY, AMOUNT) values "
                 "(503, 1, '2024-03-02', 'Keys', 'Visits', 12.40)",
                 "insert into disbursements (DISID, OID, TDATE, REFERENCE, TOOWNER, RESERVE, "
                 "FEES) values (1, 1, '2024-03-01', 'March, \"final\"', 200, 50, 10)",
             })
            db.exec(QString::fromUtf8(sql));
        const OwnerAccount a = OwnerAccount::load(db, 1, from, to);
        const QString path = t.dir() + QStringLiteral("/owner.csv");
        QVERIFY(ReportOutput::writeCsv(*StatementReports::ownerStatement(a, {}), path));
        const QList<QStringList> lines = readCsv(path);
        QCOMPARE(lines.value(0),
                 (QStringList{"Kind", "Building", "Apt/Suite", "Date", "Description", "Income",
                              "Expenses", "To owner", "Reserve", "Amount"}));
        QStringList got;
        for (qsizetype i = 1; i < lines.size(); ++i)
            got << lines[i].join(QLatin1Char('|'));
        // Income is 900.00 + 40.25 + 19.99 = 960.24, and 7.50 % of it is 72.018, which rounds to
        // 72.02. The balance is 960.24 − 120.00 − 72.02 − 62.40 − 250.00 = 455.82.
        QCOMPARE(got, (QStringList{
                          "Unit|Ash, \"Rear\"|3C|||19.99|0.00|||",
                          "Building total|Ash, \"Rear\"||||19.99|0.00|||",
                          "Unit|Elm Court|1A|||900.00|120.00|||",
                          "Unit|Elm Court|1B|||40.25|0.00|||",
                          "Building total|Elm Court||||940.25|120.00|||",
                          "Income collected|||||||||960.24",
                          "Expenses paid|||||||||120.00",
                          "Management fee||||7.50 % of 960.24|||||72.02",
                          "Fee|||2024-02-01|Inspection|||||50.00",
                          "Fee|||2024-03-02|Keys|||||12.40",
                          "Fees charged|||||||||62.40",
                          "Disbursement|||2024-03-01|March, \"final\"|||200.00|50.00|250.00",
                          "Disbursements made|||||||||250.00",
                          "Balance due to the owner|||||||||455.82",
                      }));
        // What a spreadsheet adds up from the lines is the account's balance.
        Money sum;
        // Column 9 is Amount. The subtotal lines "Fees charged" and "Disbursements made" are left
        // out so their items are not counted twice, and unit and building lines have no amount.
        for (const QStringList& l : lines) {
            const Money amount = Money::parse(l.value(9).isEmpty() ? QStringLiteral("0") : l[9]);
            if (l[0] == QLatin1String("Income collected"))
                sum += amount;
            else if (l[0] == QLatin1String("Expenses paid") ||
                     l[0] == QLatin1String("Management fee") || l[0] == QLatin1String("Fee") ||
                     l[0] == QLatin1String("Disbursement"))
                sum -= amount;
        }
        QCOMPARE(sum, a.balance);
        QCOMPARE(lines.last().value(9), a.balance.toSql());
    }

    // Owner 1 already has a fee charged for 2024-01-01 to 2024-03-31. Any range that touches that
    // period is refused; starting the day after it ends is accepted.
    void managementFeePeriodChargedOnce_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("refused");
        QTest::newRow("the same period") << QDate(2024, 1, 1) << QDate(2024, 3, 31) << true;
        QTest::newRow("overlapping its end") << QDate(2024, 3, 1) << QDate(2024, 4, 30) << true;
        QTest::newRow("inside it") << QDate(2024, 2, 1) << QDate(2024, 2, 29) << true;
        QTest::newRow("the next day on") << QDate(2024, 4, 1) << QDate(2024, 4, 30) << false;
    }
    void managementFeePeriodChargedOnce()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, refused);
        TestDb t;
        addPortfolio(t.db());
        ManagementFees::charge(
            t.db(), ManagementFees::propose(t.db(), 1, QDate(2024, 1, 1), QDate(2024, 3, 31)));
        // Owner 2's periods are its own.
        ManagementFees::propose(t.db(), 2, from, to);
        if (refused) {
            QVERIFY_THROWS_EXCEPTION(StatementRefused,
                                     ManagementFees::propose(t.db(), 1, from, to));
            // Also when the proposal was made before the other was charged.
            ManagementFees::Proposal late{
                1, from, to, Money(), Money(), Money(), QStringLiteral("x")};
            QVERIFY_THROWS_EXCEPTION(StatementRefused, ManagementFees::charge(t.db(), late));
        } else {
            ManagementFees::charge(t.db(), ManagementFees::propose(t.db(), 1, from, to));
        }
        // One fees row for owner 1 means only the first charge was kept; two means the second
        // period was charged too.
        QCOMPARE(t.db().scalar(QStringLiteral("select count(*) from fees where oid = 1")).toInt(),
                 refused ? 1 : 2);
    }

    // The exit codes are 0 for success, 1 for a request the data refuses, and 2 for missing
    // arguments.
    void fromTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit");
        QTest::addColumn<QString>("said");
        QTest::newRow("tenant statement as CSV")
            << QStringList{"tenant-statement", "--tenant", "1",         "--from",
                           "2024-02-05",       "--to",     "2024-03-31"}
            << 0 << "Wrote";
        QTest::newRow("owner statement")
            << QStringList{"owner-statement", "--owner", "1",         "--from",
                           "2024-01-01",      "--to",    "2024-03-31"}
            << 0 << "Wrote";
        QTest::newRow("no such tenant")
            << QStringList{"tenant-statement", "--tenant", "99",        "--from",
                           "2024-01-01",       "--to",     "2024-03-31"}
            << 1 << "There is no tenant with TID 99.";
        QTest::newRow("two owners")
            << QStringList{"owner-statement", "--owner", "1,2",       "--from",
                           "2024-01-01",      "--to",    "2024-03-31"}
            << 1 << "one owner";
        QTest::newRow("no range") << QStringList{"owner-statement", "--owner", "1", "--from",
                                                 "2024-01-01"}
                                  << 2 << "needs --to";
    }
    void fromTheCommandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exit);
        QFETCH(QString, said);
        TestDb t;
        addPortfolio(t.db());
        addHistory(t.db());
        const QString out = t.dir() + QStringLiteral("/out.csv");
        // The connection is closed so the admin command opens the database file on its own.
        t.db().Disconnect();
        QStringList all = args;
        all.insert(0, QStringLiteral("report"));
        all.insert(2, t.path());
        all << QStringLiteral("--out") << out;
        QString stdOut, stdErr;
        QCOMPARE(runAdmin(all, &stdOut, &stdErr), exit);
        QVERIFY2((stdOut + stdErr).contains(said), qPrintable(stdOut + stdErr));
        // The output file exists only when the command succeeds.
        QCOMPARE(QFile::exists(out), exit == 0);
        if (args.first() == QLatin1String("tenant-statement") && exit == 0) {
            QFile f(out);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QStringList lines =
                QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
            QCOMPARE(lines.first(), QStringLiteral("Date,Description,Charges,Payments,Balance"));
            // The first data row carries the opening balance of 1300.00 on the from date. The last
            // row's description contains a comma, so it is written in quotes.
            QCOMPARE(lines.at(1), QStringLiteral("2024-02-05,Balance brought forward,,,1300.00"));
            QCOMPARE(lines.last(), QStringLiteral("2024-03-05,\"Payment, cash\",,100.00,1525.00"));
        }
    }
};

// The test main runs without a GUI; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
