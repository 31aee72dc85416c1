/*
 * Tests the tenant receipts: the invoice of a stored payment (TRepInvoice) and the security
 * deposit receipt (TDepReport). They are checked as captured page lines, as PDF and CSV files,
 * through AppState's choice between preview and printer, and through the admin command line. Each
 * test opens its own TestDb and seeds it with the helpers below. tenantWithCharges writes the
 * owner information into the setup rows and adds tenants, a unit, an agreement and charges.
 * storedPayments must run after it, because it lowers those charges and records payments 12 and 13
 * against them. payment12 rebuilds payment 12 in memory, so an invoice can be made without reading
 * trans back.
 */
#include "data/Clock.h"
#include "data/Database.h"
#include "reports/Letterhead.h"
#include "reports/ReportOutput.h"
#include "reports/TDepReport.h"
#include "reports/TRepInvoice.h"
#include "shell/AppState.h"
#include "support/Reports.h"
#include "support/TestDb.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Owner information in setup order: entry i is written to the setup row whose setuporder is i + 1,
// and several tests also pass the list straight to the reports as the letterhead. The expected
// letterhead shows the company, the two address lines, the city and state line and the first phone
// number; the other entries never appear in the expected lines.
const QStringList OwnerInfo = {QStringLiteral("Marbleway Rentals"),
                               QStringLiteral("12 Main St"),
                               QStringLiteral("Suite 4"),
                               QStringLiteral("Springfield"),
                               QStringLiteral("IL"),
                               QStringLiteral(""),
                               QStringLiteral("555-0100"),
                               QStringLiteral("555-0199"),
                               QStringLiteral(""),
                               QStringLiteral("Ann"),
                               QStringLiteral("Owner")};

// Converts the ASCII SQL literal with QLatin1String before handing it to Database::exec, so the
// seeding statements below stay short.
void exec(Database& db, const char* sql)
{
    db.exec(QLatin1String(sql));
}

// Tenant 501 (A1, Ann Smith) in unit 70 ("3B", Elm Court) under agreement 900, with open
// charges of which a payment (12, below) applies something to two.
void tenantWithCharges(Database& db)
{
    // This only updates rows, so each setuporder from 1 to OwnerInfo.size() must already exist in
    // the fresh database for the owner information to land. Letterhead::load in invoiceOfAPayment
    // reads it back from these rows.
    for (int i = 0; i < OwnerInfo.size(); ++i) {
        QSqlQuery q = db.prepare(QStringLiteral("update setup set str = ? where setuporder = ?"));
        q.bindValue(0, OwnerInfo.at(i));
        q.bindValue(1, i + 1);
        db.execPrepared(q);
    }
    exec(db,
         "insert into tenants (tid, id, firstname, lastname) values (501, 'A1', 'Ann', 'Smith')");
    // Tenant 502 owns charge 5 here, and deposit 3 in depositReceiptOfTwoInstalments; both must
    // stay off tenant 501's invoice and receipt.
    exec(db,
         "insert into tenants (tid, id, firstname, lastname) values (502, 'B2', 'Bob', 'Jones')");
    exec(db, "insert into buildings (buildid, description) values (7, 'Elm Court')");
    // Unit 70 names tenant 501 and agreement 900 in its own row, and the agreement row points back
    // to the same unit and tenant.
    exec(db,
         "insert into apartments (apid, bid, suite, tid, agreeid) values (70, 7, '3B', 501, 900)");
    // The damage amount of 1000 is what the deposit receipts are expected to print under Required
    // Deposit.
    exec(db, "insert into agreements (rid, apid, tid, damage) values (900, 70, 501, 1000)");
    // Paid in full, paid in part, not touched, settled already, and another tenant's.
    exec(db, "insert into charges (chid, tid, apid, type, fordate, amt, origamount, applied) "
             "values (1, 501, 70, 'Rent', '2008-03-01', 1200, 1200, 1200)");
    // Charge 2 has 75.00 owed and 34.50 applied, so the invoice of payment 12 shows 75.00 under
    // Amt and 34.50 under Paid.
    exec(db, "insert into charges (chid, tid, apid, type, fordate, amt, origamount, applied) "
             "values (2, 501, 70, 'Parking', '2008-03-01', 75, 75, 34.5)");
    // Charge 3 has nothing applied; invoiceAsPdfAndCsv checks that its 500.00 appears nowhere on
    // the invoice.
    exec(db, "insert into charges (chid, tid, apid, type, fordate, amt, origamount, applied) "
             "values (3, 501, 70, 'Rent', '2008-04-01', 500, 500, 0)");
    // Charge 4 has 5 applied, but no payments row is written for it, and the expected invoice
    // leaves it out.
    exec(db, "insert into charges (chid, tid, apid, type, fordate, amt, origamount, applied) "
             "values (4, 501, 70, 'Laundry', '2008-02-01', 0, 10, 5)");
    // Charge 5 shares unit 70 and the date of charge 1, yet the expected invoice still leaves it
    // out.
    exec(db, "insert into charges (chid, tid, apid, type, fordate, amt, origamount, applied) "
             "values (5, 502, 70, 'Rent', '2008-03-01', 900, 900, 900)");
}

// Payment 12 of the charges above stored (the charges lowered), then payment 13 paying 20.00
// more on the parking.
void storedPayments(Database& db)
{
    // Turns the applied amounts into lowered balances for tenant 501: charge 1 goes from 1200 to
    // 0, charge 2 from 75 to 40.50, and charge 3 keeps 500. It must follow tenantWithCharges,
    // whose applied values it consumes.
    exec(db, "update charges set amt = amt - applied, applied = 0 where tid = 501");
    // Payment 12: paytotal 1234.50 is 1200 + 34.50 applied to charges 1 and 2, all of it in cash.
    // Its duetotal of 1775 is the three open charges before it: 1200 + 75 + 500.
    exec(db, "insert into trans (transid, tid, apid, tdate, cash, mycheck, ccard, paytotal, "
             "duetotal, applied) "
             "values (12, 501, 70, '2008-03-05', 1234.5, 0, 0, 1234.5, 1775, 1234.5)");
    // One payments row for each charge paid, linked to the trans row by transid and to the charge
    // by chid.
    exec(db, "insert into payments (payid, transid, chid, type, fordate, datepaid, amount) "
             "values (40, 12, 1, 'Rent', '2008-03-01', '2008-03-05', 1200)");
    exec(db, "insert into payments (payid, transid, chid, type, fordate, datepaid, amount) "
             "values (41, 12, 2, 'Parking', '2008-03-01', '2008-03-05', 34.5)");
    // Payment 13 is a 20.00 check. Its duetotal of 540.50 is what was left after payment 12: 40.50
    // on parking plus 500 of rent.
    exec(db, "insert into trans (transid, tid, apid, tdate, cash, mycheck, ccard, paytotal, "
             "duetotal, applied) "
             "values (13, 501, 70, '2008-03-20', 0, 20, 0, 20, 540.5, 20)");
    exec(db, "insert into payments (payid, transid, chid, type, fordate, datepaid, amount) "
             "values (42, 13, 2, 'Parking', '2008-03-01', '2008-03-20', 20)");
    // Leaves charge 2 at 20.50. The invoice of payment 13 is still expected to show 40.50 under
    // Amt, the balance before this payment, and 20.00 under Paid.
    exec(db, "update charges set amt = amt - 20 where chid = 2");
}

// Mirrors trans row 12 field by field. Check and credit card are not set, and the expected invoice
// prints them as 0.00.
InvoicePayment payment12()
{
    InvoicePayment p;
    p.transId = 12;
    p.date = QDate(2008, 3, 5);
    p.apid = 70;
    p.tid = 501;
    p.dueTotal = Money::parse(QStringLiteral("1775"));
    p.payTotal = Money::parse(QStringLiteral("1234.5"));
    p.cash = Money::parse(QStringLiteral("1234.5"));
    return p;
}

} // namespace

// Each slot builds its own TestDb, so no test relies on rows left behind by another.
class TestReceipts : public QObject
{
    Q_OBJECT
private slots:
    // The full invoice layout of payment 12, with the letterhead loaded from the setup rows that
    // tenantWithCharges wrote.
    void invoiceOfAPayment()
    {
        TestDb t;
        tenantWithCharges(t.db());
        storedPayments(t.db());
        // After storedPayments, charge 1's amt is 0, yet its Rent line is expected with 1,200.00
        // under Amt, the amount owed before the payment.
        TRepInvoice invoice(t.db(), Letterhead::load(t.db()), payment12(),
                            TRepInvoice::storedLines(t.db(), 12));
        // capture renders into memory. lines() joins the texts of one printed line with " | ", so
        // a label's own trailing space shows as a double space, as in "Tenant #:  | A1".
        auto pages = capture(invoice);
        QCOMPARE(pages->pageCount(), 1);
        // Two charges settled: each with what was owed under Amt and the part paid under Paid;
        // the untouched, the settled and the other tenant's charges do not print.
        QCOMPARE(pages->lines(), (QStringList{
                                     QStringLiteral("Marbleway Rentals"),
                                     QStringLiteral("12 Main St"),
                                     QStringLiteral("Suite 4"),
                                     QStringLiteral("Springfield, IL, "),
                                     QStringLiteral("555-0100"),
                                     QStringLiteral("Tenant #:  | A1 | Invoice #:  | 12"),
                                     QStringLiteral("Name: | Smith, Ann | Date: | 3/5/08"),
                                     QStringLiteral("Building: | Elm Court"),
                                     QStringLiteral("Apt #: | 3B"),
                                     QStringLiteral("Bill Date | Category | Amt | Paid"),
                                     QStringLiteral("3/1/08 | Rent | 1,200.00 | 1,200.00"),
                                     QStringLiteral("3/1/08 | Parking | 75.00 | 34.50"),
                                     QStringLiteral("Total Due: | 1,775.00 | Cash: | 1,234.50"),
                                     QStringLiteral("Total Paid: | 1,234.50 | Check: | 0.00"),
                                     QStringLiteral("Credit Card: | 0.00"),
                                     QStringLiteral("Signed"),
                                     QStringLiteral("Page 1 | ") +
                                         QLocale().toString(Clock::today(), QLocale::ShortFormat),
                                 }));
        // The letterhead is centred; the payment's means on the right-hand side.
        const PlacedText* company = pages->find(QStringLiteral("Marbleway Rentals"));
        // 36 is the left page margin and Report::BodyWidth the width of the body, so this compares
        // the centre of the company name with the centre of the body to within 0.01 point.
        QVERIFY(qAbs(company->origin.x() + company->width / 2 - (36 + Report::BodyWidth / 2)) <
                0.01);
        QVERIFY(company->font.bold);
        // The means of payment sit in a right-hand column past x = 300, and the totals in a
        // left-hand one before x = 100.
        QVERIFY(pages->find(QStringLiteral("Cash:"))->origin.x() > 300);
        QVERIFY(pages->find(QStringLiteral("Total Due:"))->origin.x() < 100);
        // Rules under the letterhead, over the headings, over the totals and to sign on.
        QCOMPARE(pages->pages().first().lines.size(), 4);
    }

    // Deleting the tenant row must not stop the invoice: the tenant number and name print as bare
    // labels, while the unit and the payment still come out.
    void invoiceWithoutTenantRowStillPrints()
    {
        TestDb t;
        tenantWithCharges(t.db());
        storedPayments(t.db());
        exec(t.db(), "delete from tenants where tid = 501");
        // Passes OwnerInfo directly, so no setup lookup is involved here.
        TRepInvoice invoice(t.db(), OwnerInfo, payment12(), TRepInvoice::storedLines(t.db(), 12));
        auto pages = capture(invoice);
        // The missing tenant number leaves no text, so the joined line goes straight from "Tenant
        // #: " to "Invoice #: ".
        QVERIFY(pages->lines().contains(QStringLiteral("Tenant #:  | Invoice #:  | 12")));
        QVERIFY(pages->lines().contains(QStringLiteral("Name: | Date: | 3/5/08")));
        QVERIFY(pages->lines().contains(QStringLiteral("Building: | Elm Court")));
        // rightOf gives the text placed to the right of a label, here the cash amount taken from
        // payment12().
        QCOMPARE(pages->rightOf(QStringLiteral("Cash:")), QStringLiteral("1,234.50"));
    }

    // Loads the stored payments with InvoicePayment::load instead of building them in memory; a
    // transid with no trans row gives an empty result.
    void invoiceOfAStoredPaymentPrintsAgain()
    {
        TestDb t;
        Database& db = t.db();
        tenantWithCharges(db);
        storedPayments(db);

        const auto twelve = InvoicePayment::load(db, 12);
        QVERIFY(twelve);
        // The temporary TRepInvoice lives until the end of the full statement, so capture finishes
        // rendering while the report still exists.
        auto pages = capture(*std::make_unique<TRepInvoice>(db, OwnerInfo, *twelve,
                                                            TRepInvoice::storedLines(db, 12)));
        QVERIFY(pages->lines().contains(QStringLiteral("3/1/08 | Rent | 1,200.00 | 1,200.00")));
        QVERIFY(pages->lines().contains(QStringLiteral("3/1/08 | Parking | 75.00 | 34.50")));
        QCOMPARE(pages->rightOf(QStringLiteral("Total Due:")), QStringLiteral("1,775.00"));
        QCOMPARE(pages->rightOf(QStringLiteral("Cash:")), QStringLiteral("1,234.50"));

        const auto thirteen = InvoicePayment::load(db, 13);
        pages = capture(*std::make_unique<TRepInvoice>(db, OwnerInfo, *thirteen,
                                                       TRepInvoice::storedLines(db, 13)));
        // For payment 13 the parking line shows the 20.50 left plus the 20.00 paid, that is 40.50,
        // under Amt.
        QVERIFY(pages->lines().contains(QStringLiteral("3/1/08 | Parking | 40.50 | 20.00")));
        QCOMPARE(pages->rightOf(QStringLiteral("Check:")), QStringLiteral("20.00"));
        // Transid 99 has no trans row.
        QVERIFY(!InvoicePayment::load(db, 99));
    }

    // AppState opens its own connection to the test file. The payments are written through t.db()
    // after it connects, and printStored must still find them.
    void previewOrPrinterByTheSetting()
    {
        TestDb t;
        tenantWithCharges(t.db());
        AppState state;
        QVERIFY(state.db.Connect(t.path()));
        state.OwnerInfo = OwnerInfo;
        // ReportRecorder collects every report shown while it exists, together with the mode it
        // was shown in.
        ReportRecorder reports;
        storedPayments(t.db());
        // printprev picks the mode: true sends the invoice to the preview, false to the printer.
        state.settings.printprev = true;
        QVERIFY(TRepInvoice::printStored(state, 12));
        state.settings.printprev = false;
        QVERIFY(TRepInvoice::printStored(state, 12));
        QCOMPARE(reports.shown.size(), 2);
        QCOMPARE(reports.shown.at(0).mode, ReportSink::Mode::Preview);
        QCOMPARE(reports.shown.at(1).mode, ReportSink::Mode::Print);
        QVERIFY(
            reports.last().lines().contains(QStringLiteral("3/1/08 | Parking | 75.00 | 34.50")));

        // Printed again later from the history: always in the preview.
        QVERIFY(TRepInvoice::previewStored(state, 13));
        // previewStored previews even though printprev is still false at this point.
        QCOMPARE(reports.shown.size(), 3);
        QCOMPARE(reports.last().rightOf(QStringLiteral("Invoice #: ")), QStringLiteral("13"));
        QCOMPARE(reports.shown.last().mode, ReportSink::Mode::Preview);
        // An unknown transid returns false and shows nothing, so the count stays at 3.
        QVERIFY(!TRepInvoice::previewStored(state, 99));
        QCOMPARE(reports.shown.size(), 3);
    }

    void invoiceAsPdfAndCsv()
    {
        TestDb t;
        tenantWithCharges(t.db());
        storedPayments(t.db());
        TRepInvoice invoice(t.db(), OwnerInfo, payment12(), TRepInvoice::storedLines(t.db(), 12));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("invoice.pdf"));
        QString error;
        QVERIFY2(ReportOutput::writePdf(invoice, pdf, &error), qPrintable(error));
        // pdfText returns the text extracted from the file. The patterns allow any run of
        // whitespace between cells, because the extracted spacing is not the " | " that lines()
        // uses.
        const QString text = pdfText(pdf);
        for (const char* pattern :
             {"Marbleway Rentals", "Invoice #:\\s+12", "Name:\\s+Smith, Ann", "Date:\\s+3/5/08",
              "3/1/08\\s+Rent\\s+1,200.00\\s+1,200.00", "3/1/08\\s+Parking\\s+75.00\\s+34.50",
              "Total Due:\\s+1,775.00\\s+Cash:\\s+1,234.50", "Credit Card:\\s+0.00", "Signed",
              "Page 1"})
            QVERIFY2(text.contains(QRegularExpression(QLatin1String(pattern))),
                     qPrintable(QLatin1String(pattern) + QStringLiteral("\n") + text));
        // Charge 3's unpaid 500.00 must not appear anywhere in the PDF text.
        QVERIFY(!text.contains(QLatin1String("500.00")));

        const QString csv = dir.filePath(QStringLiteral("invoice.csv"));
        // The expected CSV holds the column headings and one row per detail line, with ISO dates,
        // amounts with two decimals and no grouping, and CRLF line ends. Letterhead and totals are
        // not in it.
        QVERIFY(ReportOutput::writeCsv(invoice, csv, &error));
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("Bill Date,Category,Amt,Paid\r\n"
                                "2008-03-01,Rent,1200.00,1200.00\r\n"
                                "2008-03-01,Parking,75.00,34.50\r\n"));
    }

    // Runs the admin tool's report command against the test file for both invoice formats and for
    // the deposit receipt.
    void fromTheCommandLine()
    {
        TestDb t;
        tenantWithCharges(t.db());
        storedPayments(t.db());
        // A 1000 deposit for tenant 501, so the deposit receipt has a total to print.
        exec(t.db(), "insert into deposits (depid, tid, tdate, amount, paymenttype) values (1, "
                     "501, '2008-03-01', 1000, 'Cash')");
        // The test's own connection is closed before runAdmin opens the same file.
        t.db().Disconnect();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
        QString out, err;
        // The arguments are the report name, the database path, the record selection and --out;
        // exit code 0 means success.
        QCOMPARE(runAdmin({QStringLiteral("report"), QStringLiteral("invoice"), t.path(),
                           QStringLiteral("--trans"), QStringLiteral("12"), QStringLiteral("--out"),
                           pdf},
                          &out, &err),
                 0);
        // The command's standard output names the file it wrote.
        QVERIFY(out.contains(pdf));
        QString text = pdfText(pdf);
        // The letterhead comes from the owner information stored in the file.
        for (const char* pattern : {"Marbleway Rentals", "Springfield, IL,", "Invoice #:\\s+12",
                                    "Parking\\s+75.00\\s+34.50", "Total Paid:\\s+1,234.50"})
            QVERIFY2(text.contains(QRegularExpression(QLatin1String(pattern))),
                     qPrintable(QLatin1String(pattern) + QStringLiteral("\n") + text));

        const QString csv = dir.filePath(QStringLiteral("receipt.csv"));
        // The .csv extension on --out selects CSV output; the file of payment 13 holds just its
        // parking line.
        QCOMPARE(runAdmin({QStringLiteral("report"), QStringLiteral("invoice"), t.path(),
                           QStringLiteral("--trans"), QStringLiteral("13"), QStringLiteral("--out"),
                           csv}),
                 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Compared as bytes, so the file must be exactly this UTF-8 text with CRLF line ends.
        QCOMPARE(f.readAll(),
                 QByteArray("Bill Date,Category,Amt,Paid\r\n2008-03-01,Parking,40.50,20.00\r\n"));

        // deposit-receipt selects by --tenant and overwrites the PDF written for the invoice.
        QCOMPARE(runAdmin({QStringLiteral("report"), QStringLiteral("deposit-receipt"), t.path(),
                           QStringLiteral("--tenant"), QStringLiteral("501"),
                           QStringLiteral("--out"), pdf}),
                 0);
        text = pdfText(pdf);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Total:\\s+1,000.00"))),
                 qPrintable(text));
        QVERIFY(text.contains(QLatin1String("Receipt: Security Deposit")));
    }

    // Each row gives the arguments that follow "report", the expected exit code and a piece of the
    // error text. OUT and DB are placeholders that commandLineRefusals replaces with a temporary
    // directory and the test file. Code 2 is used for bad arguments (unknown report, missing or
    // foreign selection, not a number, wrong extension). Code 1 is used for failures met while
    // running (missing record or file, output that cannot be written, database error).
    void commandLineRefusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        const QString db = QStringLiteral("DB");
        const QString out = QStringLiteral("--out");
        const QString pdf = QStringLiteral("OUT/r.pdf");
        QTest::newRow("unknown report")
            << QStringList{QStringLiteral("frobnicate"), db, out, pdf} << 2 << "there is no report";
        // The invoice report cannot run without a --trans selection.
        QTest::newRow("selection missing")
            << QStringList{QStringLiteral("invoice"), db, out, pdf} << 2 << "needs --trans";
        QTest::newRow("selection it does not take")
            << QStringList{QStringLiteral("invoice"), db,  QStringLiteral("--tenant"),
                           QStringLiteral("5"),       out, pdf}
            << 2 << "does not take --tenant";
        // "x1" does not parse as a record number.
        QTest::newRow("not a number")
            << QStringList{QStringLiteral("invoice"), db,  QStringLiteral("--trans"),
                           QStringLiteral("x1"),      out, pdf}
            << 2 << "record number";
        // Only .pdf and .csv name an output format; .txt is refused.
        QTest::newRow("neither pdf nor csv")
            << QStringList{QStringLiteral("invoice"), db,  QStringLiteral("--trans"),
                           QStringLiteral("12"),      out, QStringLiteral("OUT/r.txt")}
            << 2 << ".pdf or .csv";
        QTest::newRow("no such payment")
            << QStringList{QStringLiteral("invoice"), db,  QStringLiteral("--trans"),
                           QStringLiteral("99"),      out, pdf}
            << 1 << "no payment with TRANSID 99";
        QTest::newRow("no such tenant") << QStringList{QStringLiteral("deposit-receipt"),
                                                       db,
                                                       QStringLiteral("--tenant"),
                                                       QStringLiteral("999"),
                                                       out,
                                                       pdf}
                                        << 1 << "no tenant with TID 999";
        // none.fdb is looked for in the fresh, empty temporary directory, so it does not exist.
        QTest::newRow("no such file") << QStringList{QStringLiteral("invoice"),
                                                     QStringLiteral("OUT/none.fdb"),
                                                     QStringLiteral("--trans"),
                                                     QStringLiteral("12"),
                                                     out,
                                                     pdf}
                                      << 1 << "does not exist";
        // The subdirectories in this path are never created, so the file cannot be opened for
        // writing.
        QTest::newRow("output not writable")
            << QStringList{QStringLiteral("invoice"), db,  QStringLiteral("--trans"),
                           QStringLiteral("12"),      out, QStringLiteral("OUT/no/such/dir/r.csv")}
            << 1 << "cannot be written";
        // The database refuses the report's query: its own text, and no file.
        QTest::newRow("database error") << QStringList{QStringLiteral("deposit-receipt"),
                                                       db,
                                                       QStringLiteral("--tenant"),
                                                       QStringLiteral("501"),
                                                       out,
                                                       pdf}
                                        << 1 << "DEPOSITS";
    }
    // Every refusal must return the expected exit code, name the problem on standard error and
    // leave no r.pdf in the output directory.
    void commandLineRefusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        TestDb t;
        tenantWithCharges(t.db());
        storedPayments(t.db());
        // Only the "database error" row drops the deposits table, so the deposit receipt's query
        // fails inside the database and its message names the table.
        if (QByteArray(QTest::currentDataTag()) == "database error")
            exec(t.db(), "drop table deposits");
        t.db().Disconnect();
        QTemporaryDir dir;
        // Replaces the placeholders in every argument, the --out path included, before the run.
        for (QString& a : args)
            a.replace(QLatin1String("OUT"), dir.path()).replace(QLatin1String("DB"), t.path());
        QString err;
        // Passing nullptr skips capturing standard output; only the error text is checked.
        QCOMPARE(runAdmin(QStringList{QStringLiteral("report")} + args, nullptr, &err), code);
        QVERIFY2(err.contains(message), qPrintable(err));
        // This is also checked for the database error row, whose arguments are all valid.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("r.pdf"))));
    }

    // Two deposits of tenant 501, stored with the later date first, one deposit of tenant 502, and
    // a second unit with no agreement.
    void depositReceiptOfTwoInstalments()
    {
        TestDb t;
        Database& db = t.db();
        tenantWithCharges(db);
        // Unit 71 has agreeid -1. It still prints as a second unit, and the required deposit stays
        // the 1,000.00 of agreement 900.
        exec(db, "insert into apartments (apid, bid, suite, tid, agreeid) values (71, 7, '4C', "
                 "501, -1)");
        // Deposit 1 is dated after deposit 2. The expected receipt lists them in stored order and
        // takes its header date from this first row.
        exec(db, "insert into deposits (depid, tid, tdate, amount, paymenttype) values (1, 501, "
                 "'2008-03-15', 400, 'Check')");
        exec(db, "insert into deposits (depid, tid, tdate, amount, paymenttype) values (2, 501, "
                 "'2008-03-01', 600, 'Cash')");
        // Tenant 502's 50.00 must stay out of the total of 400 + 600 = 1,000.00.
        exec(db, "insert into deposits (depid, tid, tdate, amount, paymenttype) values (3, 502, "
                 "'2008-03-01', 50, 'Cash')");
        // TDepReport selects by tenant id and takes the letterhead lines directly.
        TDepReport receipt(db, OwnerInfo, 501);
        auto pages = capture(receipt);
        QCOMPARE(pages->lines(), (QStringList{
                                     QStringLiteral("Marbleway Rentals"),
                                     QStringLiteral("12 Main St"),
                                     QStringLiteral("Suite 4"),
                                     QStringLiteral("Springfield, IL, "),
                                     QStringLiteral("555-0100"),
                                     // The date of the first deposit row as stored.
                                     QStringLiteral("Tenant #:  | A1 | Date: | 3/15/08"),
                                     QStringLiteral("Name: | Smith, Ann"),
                                     // Every unit of the tenant.
                                     QStringLiteral("Building: | Elm Court"),
                                     QStringLiteral("Apt #: | 3B"),
                                     QStringLiteral("Building: | Elm Court"),
                                     QStringLiteral("Apt #: | 4C"),
                                     QStringLiteral("Receipt: Security Deposit"),
                                     QStringLiteral("Date | Amount | Payment Method"),
                                     QStringLiteral("3/15/08 | 400.00 | Check"),
                                     QStringLiteral("3/1/08 | 600.00 | Cash"),
                                     QStringLiteral("Total: | 1,000.00"),
                                     QStringLiteral("Required Deposit | 1,000.00"),
                                     QStringLiteral("Page 1 | ") +
                                         QLocale().toString(Clock::today(), QLocale::ShortFormat),
                                 }));
        QVERIFY(pages->find(QStringLiteral("Receipt: Security Deposit"))->font.bold);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("deposit.pdf"));
        // writePdf is called here without an error string; a failure shows only as false.
        QVERIFY(ReportOutput::writePdf(receipt, pdf));
        const QString text = pdfText(pdf);
        for (const char* pattern : {"Receipt: Security Deposit", "3/15/08\\s+400.00\\s+Check",
                                    "Total:\\s+1,000.00", "Required Deposit\\s+1,000.00"})
            QVERIFY2(text.contains(QRegularExpression(QLatin1String(pattern))),
                     qPrintable(QLatin1String(pattern) + QStringLiteral("\n") + text));
    }

    void depositReceiptWithNothingToShow()
    {
        // No deposits, no unit, no agreement, and no tenant row: the header, empty values,
        // a total of 0.00 and no required deposit.
        TestDb t;
        // Tenant 777 is in no table, since no helper seeds this database.
        TDepReport receipt(t.db(), OwnerInfo, 777);
        auto pages = capture(receipt);
        const QStringList lines = pages->lines();
        QVERIFY(lines.contains(QStringLiteral("Tenant #:  | Date:")));
        QVERIFY(lines.contains(QStringLiteral("Name:")));
        QVERIFY(lines.contains(QStringLiteral("Building:")));
        QVERIFY(lines.contains(QStringLiteral("Apt #:")));
        QVERIFY(lines.contains(QStringLiteral("Date | Amount | Payment Method")));
        QVERIFY(lines.contains(QStringLiteral("Total: | 0.00")));
        QVERIFY(lines.contains(QStringLiteral("Required Deposit | 0.00")));
        QCOMPARE(lines.size(), 14); // the lines above, the letterhead and the page footer
    }
};

// QTEST_MAIN supplies main() for this class. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_MAIN(TestReceipts)
#include "tst_receipts.moc"
