/*
 * Drives the payment history, void and rent-adjustment dialogs through the main window's commands
 * against a seeded database. Modal dialogs and message boxes are answered from scripts queued in
 * advance. Each test builds a ShellFixture, seeds it through prepare, starts the main window and
 * clears the messages raised so far. It then queues dialog steps with f.dialogs.then before
 * triggering the command, because the steps are taken in order as the dialogs open. Answers are
 * queued in f.messages.answers ahead of the click that asks, and snapshots taken before and after
 * show whether anything was written.
 */
#include "data/Clock.h"
#include "data/Dataset.h"
#include "ledger/Payment.h"
#include "ledger/RentAdjustment.h"
#include "ledger/ui/TTHForm.h"
#include "records/ui/TTenForm.h"
#include "shell/SharedTables.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"
#include "support/Reports.h"

#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

namespace {

// The date every test runs on, handed to Clock in init so that transaction dates and any
// date-dependent choices come out the same on each run.
const QDate Today(2024, 3, 15);

// Ann Lee (T1) rents unit 10 of Elm Court, Bob Roe (T2) unit 11 of Oak Row. Ann paid twice:
// 300.00 on her March rent of 500.00, then 75.00 parking and 100.00 more rent; Bob once.
void addPayments(Database& db)
{
    // Fixed keys let the tests name charges 1 to 3 and apartments 10 and 11 directly; every charge
    // starts with AMT equal to ORIGAMOUNT and APPLIED 0.
    for (
        const char* s : {
            "insert into owners (OID, CODE) values (1, 'OWN')",
            "insert into buildings (BUILDID, OID, DESCRIPTION) values (1, 1, 'Elm Court')",
            "insert into buildings (BUILDID, OID, DESCRIPTION) values (2, 1, 'Oak Row')",
            "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (1, 'T1', 'Ann', 'Lee')",
            "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (2, 'T2', 'Bob', 'Roe')",
            "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values (10, 1, '1A', 1, "
            "-1, 500)",
            "insert into apartments (APID, BID, SUITE, TID, AGREEID, RENT) values (11, 2, '2B', 2, "
            "-1, 600)",
            "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED) values "
            "(1, 1, 10, 'Rent', '2024-03-01', 500, 500, 0)",
            "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED) values "
            "(2, 1, 10, 'Parking', '2024-03-01', 75, 75, 0)",
            "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED) values "
            "(3, 2, 11, 'Rent', '2024-03-01', 600, 600, 0)",
        })
        db.exec(QLatin1String(s));
    // Records one payment the way the payment screen would: each (charge key, cents) pair is
    // applied, the sum is declared as the check amount so that received equals applied, and
    // confirm writes it. The second call applies 100.00 and 75.00, so its check is 175.00.
    auto pay = [&db](int tid, const QList<QPair<int, qint64>>& cents) {
        // Both tenants seeded here have an apartment, so ofTenant yields a unit to dereference;
        // tst_payment shows it yields none for a tenant without one.
        Payment p(db, *PaymentUnit::ofTenant(db, tid));
        Money total;
        for (const auto& [chId, c] : cents) {
            p.apply(chId, Money::fromCents(c));
            total += Money::fromCents(c);
        }
        p.setReceived(Money(), total, Money());
        p.confirm();
    };
    // Afterwards charge 1 stands at 100.00 (500.00 less 300.00 and 100.00) and charges 2 and 3 at
    // zero. Ann has two transactions, of 300.00 and 175.00.
    pay(1, {{1, 30000}});
    pay(1, {{1, 10000}, {2, 7500}});
    pay(2, {{3, 60000}});
}

// Dumps key columns of charges, trans, payments and cashbook as pipe-separated text, one line per
// table rather than per row; two equal snapshots mean none of those columns changed.
QString snapshot(Database& db)
{
    QString s;
    // Each query is ordered by its key so that unchanged tables give the same text every time.
    for (const char* sql : {"select CHID, AMT, APPLIED from charges order by CHID",
                            "select TRANSID, TID from trans order by TRANSID",
                            "select PAYID, TRANSID from payments order by PAYID",
                            "select ACCID, INCOME from cashbook order by ACCID"}) {
        QSqlQuery q = db.select(QLatin1String(sql));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                s += q.value(i).toString() + QLatin1Char('|');
        s += QLatin1Char('\n');
    }
    return s;
}

// Reads a single-value query as an int; every caller here passes a count(*).
int count(Database& db, const char* sql)
{
    return db.scalar(QLatin1String(sql)).toInt();
}

// Step for the tenant picker that opens first: it types the code into searchEdit and presses OK,
// and the history form then opens for that tenant.
DialogScript::Step pickTenant(const QString& code)
{
    return [code](QDialog* d) {
        type(d, "searchEdit", code);
        click(d, "okButton");
    };
}

// Collects one column's display text from every row of the grid's model, so assertions compare the
// formatted text the user sees, such as 300.00.
QStringList column(QTableView* grid, int col)
{
    QStringList out;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        out << grid->model()->index(row, col).data().toString();
    return out;
}

} // namespace

// Qt Test class whose private slots are the tests; init and cleanup run around each one.
class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(Today); }
    void cleanup() { Clock::reset(); }

    // The tenant's payments and the lines of the one selected; No to the first question
    // changes nothing and asks nothing more; Yes and Yes void it with its cashbook entries.
    void historyAndVoid()
    {
        ShellFixture f(false);
        f.prepare(addPayments);
        TMain& main = f.start();
        // Starting may already show messages; clearing them leaves only this test's messages for
        // the comparisons below.
        f.messages.clear();
        Database& db = f.state.db;
        // Taken before the dialog opens, so the No round can be shown to leave every table as it
        // was.
        const QString before = snapshot(db);
        f.dialogs.then(pickTenant(QStringLiteral("T1")));
        f.dialogs.then([&](QDialog* d) {
            auto* form = qobject_cast<TTHForm*>(d);
            QVERIFY(form);
            QCOMPARE(form->windowTitle(), QStringLiteral("Payment History"));
            // Both checked columns show each payment's total, since addPayments received exactly
            // what it applied; the 300.00 payment is expected first.
            QCOMPARE(column(form->transactionsGrid(), 2), (QStringList{"300.00", "175.00"}));
            QCOMPARE(column(form->transactionsGrid(), 4), (QStringList{"300.00", "175.00"}));
            // Selecting the second row, the 175.00 payment, fills the charges grid with its lines:
            // 100.00 against Rent and 75.00 against Parking.
            form->transactionsGrid()->selectRow(1);
            QCOMPARE(column(form->chargesGrid(), 1), (QStringList{"Rent", "Parking"}));
            QCOMPARE(column(form->chargesGrid(), 2), (QStringList{"100.00", "75.00"}));

            // A single No answers the void question; the test expects no further question and no
            // change to the tables.
            f.messages.answers << Message::No;
            click(form, "voidButton");
            QCOMPARE(f.messages.texts(), QStringList{TTHForm::VoidQuestion});
            QCOMPARE(snapshot(db), before);

            // The first Yes confirms the void and the second answers the cashbook question,
            // agreeing to remove the payment's cashbook entries.
            f.messages.answers << Message::Yes << Message::Yes;
            click(form, "voidButton");
            // mid(1) skips the question already answered No, so the second click must have asked
            // exactly these two.
            QCOMPARE(f.messages.texts().mid(1),
                     (QStringList{TTHForm::VoidQuestion, TTHForm::CashbookQuestion}));
            // Every message shown in this test, from both clicks, carries the Question icon and
            // the short caption.
            for (const Message& m : f.messages.shown) {
                QCOMPARE(m.icon, Message::Question);
                QCOMPARE(m.caption, QStringLiteral("Marbleway"));
            }
            // Only the 300.00 payment is left in the grid after the void.
            QCOMPARE(column(form->transactionsGrid(), 2), QStringList{"300.00"});
            click(form, "closeButton");
        });
        // Triggering opens the picker and then the history form, which take the two queued steps
        // in order; done confirms that both were used.
        main.command(QStringLiteral("paymentHistory"))->trigger();
        QVERIFY(f.dialogs.done());
        // The void hands the 175.00 back to its charges: charge 1 rises from 100.00 to 200.00 and
        // charge 2 from zero to 75.00.
        QCOMPARE(Money::fromVariant(db.scalar("select AMT from charges where CHID = 1")),
                 Money::fromCents(20000));
        QCOMPARE(Money::fromVariant(db.scalar("select AMT from charges where CHID = 2")),
                 Money::fromCents(7500));
        // What remains are Ann's first payment and Bob's, each with one transaction, one payment
        // line and one cashbook entry. The void removed its transaction, both of its payment lines
        // and both of its cashbook entries.
        QCOMPARE(count(db, "select count(*) from trans"), 2);
        QCOMPARE(count(db, "select count(*) from payments"), 2);
        QCOMPARE(count(db, "select count(*) from cashbook"), 2);
        // The shared Trans table must not stay filtered to Ann's rows once the form is closed, and
        // it must hold both remaining transactions.
        QVERIFY(!f.state.tables().Trans->isFiltered());
        QCOMPARE(f.state.tables().Trans->rowCount(), 2);
    }

    // A failure in the middle of a void: "Unknown error", and nothing of it is kept.
    void failedVoidSaysUnknownError()
    {
        ShellFixture f(false);
        f.prepare(addPayments);
        TMain& main = f.start();
        f.messages.clear();
        Database& db = f.state.db;
        const QString before = snapshot(db);
        f.dialogs.then(pickTenant(QStringLiteral("T1")));
        f.dialogs.then([&](QDialog* d) {
            // beforeExec runs ahead of each statement. Throwing on the delete from trans makes the
            // void fail after the statements that precede it, so the checks below show that those
            // are undone too.
            db.beforeExec = [](const QString& sql) {
                if (sql.startsWith(QLatin1String("delete from trans")))
                    throw DbError(QStringLiteral("update conflicts with concurrent update"), sql);
            };
            // Yes goes to the void question and No to the cashbook question, so the void goes
            // ahead, without touching the cashbook, until the delete fails.
            f.messages.answers << Message::Yes << Message::No;
            click(d, "voidButton");
            // Cleared straight away so that closing the form and the later snapshot run without
            // the injected failure.
            db.beforeExec = nullptr;
            const Message& shown = f.messages.shown.last();
            // The database error reaches the user as a generic text with no icon and the long
            // caption, unlike the questions, which carry the short one.
            QCOMPARE(shown.text, QStringLiteral("Unknown error"));
            QCOMPARE(shown.icon, Message::NoIcon);
            QCOMPARE(shown.caption, QStringLiteral("Marbleway Keystead  2008"));
            // The grid still lists both of Ann's payments.
            QCOMPARE(qobject_cast<TTHForm*>(d)->transactionsGrid()->model()->rowCount(), 2);
            click(d, "closeButton");
        });
        main.command(QStringLiteral("paymentHistory"))->trigger();
        QVERIFY(f.dialogs.done());
        // Nothing of the failed void stays, and no database transaction is left open.
        QCOMPARE(snapshot(db), before);
        QVERIFY(!db.inTransaction());
    }

    // The Tenants window opens the history of its selected tenant without the VOIDTRANS right,
    // which voiding still asks for; the receipt of a payment prints again from its lines.
    void fromTheTenantsWindowWithoutTheRight()
    {
        ShellFixture f(true);
        f.prepare([](Database& db) {
            addPayments(db);
            // The clerk holds the TENANTS right but not VOIDTRANS.
            db.exec(QStringLiteral("insert into users (WID, ID, FIRSTNAME, TENANTS, VOIDTRANS) "
                                   "values (2, 'CLERK', 'Clerk', 1, 0)"));
        });
        f.dialogs.then(loginAs(QStringLiteral("CLERK")));
        TMain& main = f.start();
        f.messages.clear();
        main.command(QStringLiteral("paymentHistory"))->trigger();
        // The menu command is refused for this clerk with NoRights, yet the same history opens
        // below from the Tenants window.
        QCOMPARE(f.messages.texts(), QStringList{TMain::NoRights});

        main.command(QStringLiteral("tenants"))->trigger();
        // The Tenants window opened by the command is found among the main window's children.
        auto* tenants = main.findChild<TTenForm*>();
        QVERIFY(tenants);
        tenants->list()->grid()->selectRow(1); // Bob Roe
        // Records each report shown while it exists, so the reprinted receipt can be checked.
        ReportRecorder reports;
        // Baseline showing that the refused void writes nothing.
        const QString before = snapshot(f.state.db);
        f.dialogs.then([&](QDialog* d) {
            auto* form = qobject_cast<TTHForm*>(d);
            // Bob's single payment of 600.00 is the only row.
            QCOMPARE(column(form->transactionsGrid(), 2), QStringList{"600.00"});
            // Voiding is refused for lack of VOIDTRANS, leaving NoRights as the last message and
            // the tables as they were.
            click(form, "voidButton");
            QCOMPARE(f.messages.texts().last(), TMain::NoRights);
            // Reprinting needs no VOIDTRANS; the receipt is built again from the selected
            // payment's lines.
            click(form, "printReceiptButton");
            click(form, "closeButton");
        });
        click(tenants, "paymentHistoryButton");
        QVERIFY(f.dialogs.done());
        QCOMPARE(snapshot(f.state.db), before);
        QCOMPARE(reports.shown.size(), 1);
        // One report only, opened as a preview.
        QCOMPARE(reports.shown.first().mode, ReportSink::Mode::Preview);
        const QStringList lines = reports.last().lines();
        // Exactly one receipt line names Rent with 600.00 twice; on failure the whole receipt is
        // printed so it can be read.
        QVERIFY2(lines.filter(QStringLiteral("| Rent | 600.00 | 600.00")).size() == 1,
                 qPrintable(lines.join(QLatin1Char('\n'))));
    }

    // The dialog's three checks, the question saying what will change (No keeps the dialog
    // open and changes nothing), then an adjustment of one building's rents by an amount,
    // after which the dialog is closed: there is no second OK to raise them again.
    void adjustRentalRate()
    {
        ShellFixture f(false);
        f.prepare(addPayments);
        TMain& main = f.start();
        f.messages.clear();
        // Only two answers are queued. The test expects the three refusals to take none of them,
        // and the No and Yes to go to the two confirmation questions that follow.
        f.messages.answers << Message::No << Message::Yes;
        // Expected question text built by RentAdjust itself, so it matches what the dialog asks
        // for each of the last two OKs.
        const QString question = RentAdjust::question({1, 0, 0});
        bool closed = false;
        f.dialogs.then([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Adjust Rental Rate"));
            // By default all units are chosen, so the search for a building or unit is disabled.
            QVERIFY(child<QRadioButton>(d, "allButton")->isChecked());
            QVERIFY(!child<QWidget>(d, "searchButton")->isEnabled());
            // OK with unit chosen and nothing picked gives NothingSelected. All units with the
            // default percentage kind and no percentage then gives NoPercentage, and the amount
            // kind with no amount gives NoAmount.
            child<QRadioButton>(d, "unitButton")->setChecked(true);
            click(d, "okButton");
            child<QRadioButton>(d, "allButton")->setChecked(true);
            click(d, "okButton");
            child<QRadioButton>(d, "amountButton")->setChecked(true);
            click(d, "okButton");
            // Each refusal leaves the dialog open.
            QVERIFY(d->isVisible());

            child<QRadioButton>(d, "buildingButton")->setChecked(true);
            // Queued before the search click so the step is waiting when the building picker
            // opens; typing part of the name is enough to pick Oak Row.
            f.dialogs.then([](QDialog* picker) {
                type(picker, "searchEdit", QStringLiteral("Oak"));
                click(picker, "okButton");
            });
            click(d, "searchButton");
            // The picked building's description fills selectionEdit.
            QCOMPARE(child<QLineEdit>(d, "selectionEdit")->text(), QStringLiteral("Oak Row"));
            type(d, "amountEdit", QStringLiteral("25"));
            child<QRadioButton>(d, "bothButton")->setChecked(true);
            click(d, "okButton"); // No
            // No keeps the dialog open and, as the query shows, leaves unit 11's rent at 600.00.
            QVERIFY(d->isVisible());
            QCOMPARE(Money::fromVariant(f.state.db.scalar(
                         QStringLiteral("select RENT from apartments where APID = 11"))),
                     Money::fromCents(60000));
            click(d, "okButton"); // Yes
            // Recorded here so the check after the command can see whether Yes closed the dialog
            // as accepted.
            closed = !d->isVisible() && d->result() == QDialog::Accepted;
        });
        main.command(QStringLiteral("adjustRent"))->trigger();
        QVERIFY(f.dialogs.done());
        QVERIFY(closed);
        // Six messages in order: the three refusals, the question answered No, the question
        // answered Yes, and Done.
        QCOMPARE(f.messages.texts(),
                 (QStringList{RentAdjustment::NothingSelected, RentAdjustment::NoPercentage,
                              RentAdjustment::NoAmount, question, question, RentAdjustment::Done}));
        // The fourth message, the first question, has the Question icon; Done has none.
        QCOMPARE(f.messages.shown.at(3).icon, Message::Question);
        QCOMPARE(f.messages.shown.last().icon, Message::NoIcon);
        Database& db = f.state.db;
        // Unit 11 in Oak Row goes from 600.00 to 625.00 by the amount 25, while unit 10 in Elm
        // Court keeps 500.00.
        QCOMPARE(Money::fromVariant(
                     db.scalar(QStringLiteral("select RENT from apartments where APID = 11"))),
                 Money::fromCents(62500));
        QCOMPARE(Money::fromVariant(
                     db.scalar(QStringLiteral("select RENT from apartments where APID = 10"))),
                 Money::fromCents(50000));
    }

    // The caret starts in the percentage; typing into a box chooses its kind, and choosing a
    // kind moves the caret to its box.
    void adjustRentalRateKeepsTheKindWithItsBox()
    {
        // Nothing is seeded, because the dialog's kind and focus handling needs no data.
        ShellFixture f(false);
        TMain& main = f.start();
        f.dialogs.then([&](QDialog* d) {
            auto* percent = child<QLineEdit>(d, "percentEdit");
            auto* amount = child<QLineEdit>(d, "amountEdit");
            // Focus starts in the percentage box.
            QCOMPARE(d->focusWidget(), percent);
            // Typing into the amount box chooses the amount kind.
            QTest::keyClicks(amount, QStringLiteral("25"));
            QVERIFY(child<QRadioButton>(d, "amountButton")->isChecked());
            // Choosing percentage moves focus to its own box.
            child<QRadioButton>(d, "percentButton")->click();
            QCOMPARE(d->focusWidget(), percent);
            // One more character typed into the amount box, which already holds text, chooses the
            // amount kind again.
            QTest::keyClicks(amount, QStringLiteral("0"));
            QVERIFY(child<QRadioButton>(d, "amountButton")->isChecked());
            // Cancel ends the dialog without any change.
            click(d, "cancelButton");
        });
        main.command(QStringLiteral("adjustRent"))->trigger();
        QVERIFY(f.dialogs.done());
    }

    // A clerk without the APARTMENTS right is refused the adjustRent command with NoRights.
    void adjustRentalRateNeedsTheApartmentsRight()
    {
        ShellFixture f(true);
        f.prepare([](Database& db) {
            db.exec(QStringLiteral("insert into users (WID, ID, FIRSTNAME, APARTMENTS) values (2, "
                                   "'CLERK', 'Clerk', 0)"));
        });
        f.dialogs.then(loginAs(QStringLiteral("CLERK")));
        TMain& main = f.start();
        f.messages.clear();
        main.command(QStringLiteral("adjustRent"))->trigger();
        QCOMPARE(f.messages.texts(), QStringList{TMain::NoRights});
        // The login step was the only dialog scripted, and it was used.
        QVERIFY(f.dialogs.done());
    }
};

// QTEST_MAIN supplies main, which runs every private slot of TestHistory in turn.
QTEST_MAIN(TestHistory)
#include "tst_history.moc"
