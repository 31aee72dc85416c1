/*
 * Drives the rent-collection screen end to end through the real main window, typing and clicking
 * as a user would, then checks the database rows, shared tables, settings, messages and printed
 * receipts it leaves behind. Each test builds a fixture database with addPortfolio, starts the
 * shell, queues answers to message boxes and scripted steps for each dialog in the order they will
 * appear, then triggers the "collectRent" command, which runs those steps while the dialogs are
 * open. The clock is pinned to Today before each test, so late fees and due dates come out the
 * same on every run. The helpers in the anonymous namespace pick a tenant, edit one grid cell,
 * read a cell and fingerprint the tables that a payment can touch.
 */
#include "data/Clock.h"
#include "data/Dataset.h"
#include "ledger/Payment.h"
#include "ledger/ui/TChargeForm.h"
#include "ledger/ui/TFAhead.h"
#include "shell/SharedTables.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"
#include "support/Reports.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

namespace {

// The Rent charge below is dated 2024-03-05, ten days before this date, which is what makes its
// late fee 25.00 + 2.50 x 10 = 50.00 in cancelKeepsNothing; the Parking charge falls due on this
// very day.
const QDate Today(2024, 3, 15);

// Tenant 1 (code T1) rents unit 10 under an agreement and owes rent of 500.00 and parking of
// 75.00; tenant 2 (T2) has no unit; tenant 3 (T3) rents unit 11 without an agreement.
void addPortfolio(Database& db)
{
    // The statements run in order, so owners and buildings exist before the tenants, units and
    // charges that refer to them. Only charge 1 carries late-fee terms (flat 25, 2.5 per day).
    // Setting the generator to 100 puts newly created charge ids past the seeded CHIDs 1 and 2.
    for (const char* s : {
             "insert into owners (OID, CODE) values (1, 'OWN')",
             "insert into buildings (BUILDID, OID, DESCRIPTION) values (1, 1, 'Elm Court')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME, ADDRESS, CITY, TEL) values "
             "(1, 'T1', 'Ann', 'Lee', '4 Elm Court', 'Springfield', '555-0101')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (2, 'T2', 'Bob', 'Roe')",
             "insert into tenants (TID, ID, FIRSTNAME, LASTNAME) values (3, 'T3', 'Cy', 'Poe')",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (10, 1, '1A', 1, 5)",
             "insert into apartments (APID, BID, SUITE, TID, AGREEID) values (11, 1, '1B', 3, -1)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, LATEFEEFLAT, "
             "PERDAY, LFD, APPLIED) values (1, 1, 10, 'Rent', '2024-03-05', 500, 500, 25, 2.5, 0, "
             "0)",
             "insert into charges (CHID, TID, APID, TYPE, FORDATE, AMT, ORIGAMOUNT, APPLIED) "
             "values "
             "(2, 1, 10, 'Parking', '2024-03-15', 75, 75, 0)",
             "insert into recur (RECID, APID, TID, TYPE, AMOUNT, FREQ, STARTDATE, ENDDATE, "
             "NEXTDATE, COMPLETED) values (1, 10, 1, 'Rent', 500, 3, '2024-01-05', '2025-12-31', "
             "'2024-04-05', 0)",
             "set generator gen_charges_id to 100",
         })
        db.exec(QLatin1String(s));
}

// Fingerprints every table a payment or a cancelled payment could change: each row's values are
// joined with '|' and each query ends with a newline. Two snapshots compare equal only if charges,
// the row counts of trans, payments and cashbook, and the recurring schedule's NEXTDATE and
// COMPLETED are all unchanged.
QString snapshot(Database& db)
{
    QString s;
    for (const char* sql :
         {"select CHID, AMT, APPLIED, LFD, MEMO from charges order by CHID",
          "select count(*) from trans", "select count(*) from payments",
          "select count(*) from cashbook", "select RECID, NEXTDATE, COMPLETED from recur"}) {
        // An empty table still adds its newline, so a query that drops from one row to none
        // changes the result.
        QSqlQuery q = db.select(QLatin1String(sql));
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                s += q.value(i).toString() + QLatin1Char('|');
        s += QLatin1Char('\n');
    }
    return s;
}

// Builds the step for the tenant search dialog: it types the tenant code into searchEdit and
// presses OK, so the next queued step receives whatever dialog that choice opens.
DialogScript::Step pickTenant(const QString& code)
{
    return [code](QDialog* d) {
        type(d, "searchEdit", code);
        click(d, "okButton");
    };
}

// Types into the "Paying" cell of a row as a user would: opens its editor, types, Enter.
void typePaying(TChargeForm* form, int row, const QString& text)
{
    // The helper exits through QVERIFY if no editor named payingEditor appears, so a cell that
    // cannot be edited fails the running test.
    QTableView* grid = form->chargesGrid();
    const QModelIndex cell = grid->model()->index(row, TChargeForm::Paying);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // The editor is looked up by object name among the grid's children; it exists only while the
    // cell is being edited.
    auto* editor = grid->findChild<QLineEdit*>(QStringLiteral("payingEditor"));
    QVERIFY(editor);
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit, then what the screen does after it (both queued, as for a user).
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The closed editor goes now, so the next edit finds its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Reads the cell's display text as the grid shows it, formatted to two decimals, for example
// "300.00" after "300" is typed.
QString cellText(TChargeForm* form, int row, int column)
{
    return form->chargesGrid()->model()->index(row, column).data().toString();
}

} // namespace

// Each slot builds its own ShellFixture and database, so tests share nothing but the fixed clock
// that init sets and cleanup clears.
class TestPaymentScreen : public QObject
{
    Q_OBJECT

private slots:
    void init() { Clock::setFixed(Today); }
    void cleanup() { Clock::reset(); }

    // Amounts typed into "Paying", a refusal, a wrong amount, the discrepancy, then the payment.
    void payingThroughTheScreen()
    {
        // No login step is scripted here, unlike refusedWithoutTheRight, which passes true and
        // logs in as a clerk.
        ShellFixture f(false);
        f.prepare(addPortfolio);
        TMain& main = f.start();
        f.messages.clear();                // the start-up's own warnings
        f.messages.answers << Message::No; // no late fees this time
        // Steps are consumed in order: first the tenant search, then the charge form that opens
        // for T1.
        f.dialogs.then(pickTenant(QStringLiteral("T1")));
        f.dialogs.then([&f](QDialog* d) {
            auto* form = qobject_cast<TChargeForm*>(d);
            QVERIFY(form);
            QCOMPARE(child<QLineEdit>(form, "nameEdit")->text(), QStringLiteral("Ann"));
            QCOMPARE(child<QLineEdit>(form, "buildingEdit")->text(), QStringLiteral("Elm Court"));
            QCOMPARE(child<QLineEdit>(form, "suiteEdit")->text(), QStringLiteral("1A"));
            QCOMPARE(form->chargesGrid()->model()->rowCount(), 2);
            // 500.00 rent + 75.00 parking.
            QCOMPARE(form->dueTotalLabel()->text(), QStringLiteral("575.00"));
            // Unticking the box here is what the check on printrec after the screen closes relies
            // on: the choice is saved to the settings.
            form->printReceiptsBox()->setChecked(false);

            // 600.00 is more than the 500.00 owed on the rent row, so it is refused and the cell
            // falls back to 0.00.
            typePaying(form, 0, QStringLiteral("600.00"));
            QCOMPARE(f.messages.texts().last(), Payment::TooMuch);
            QCOMPARE(cellText(form, 0, TChargeForm::Paying), QStringLiteral("0.00"));
            typePaying(form, 0, QStringLiteral("12.345"));
            QVERIFY(f.messages.texts().last().contains(QStringLiteral("at most two decimals")));
            typePaying(form, 0, QStringLiteral("-1"));
            QCOMPARE(f.messages.texts().last(), Payment::Negative);
            // Counts the refusals so far; the two valid entries that follow must add no message.
            const int refusals = int(f.messages.shown.size());
            typePaying(form, 0, QStringLiteral("300.00"));
            typePaying(form, 1, QStringLiteral("75"));
            QCOMPARE(f.messages.shown.size(), refusals);
            QCOMPARE(cellText(form, 0, TChargeForm::Paying), QStringLiteral("300.00"));
            // 300.00 on rent + 75.00 on parking.
            QCOMPARE(form->appliedTotalLabel()->text(), QStringLiteral("375.00"));

            // Cash 300.00 + card 70.00 = 370.00 against 375.00 applied, so OK reports a
            // discrepancy and the form stays open.
            type(form, "cashEdit", QStringLiteral("300.00"));
            type(form, "cardEdit", QStringLiteral("70.00"));
            click(form, "okButton");
            QCOMPARE(f.messages.texts().last(), Payment::Discrepancy);
            QVERIFY(form->isVisible());
            type(form, "cardEdit", QStringLiteral("75.001"));
            click(form, "okButton");
            QVERIFY(f.messages.texts().last().contains(QStringLiteral("at most two decimals")));
            QVERIFY(form->isVisible());
            // 300.00 + 75.00 now matches the 375.00 applied, and the card number is stored as
            // typed.
            type(form, "cardEdit", QStringLiteral("75.00"));
            type(form, "cardNumberEdit", QStringLiteral("4111-1111"));
            click(form, "okButton");
        });
        // The scripted dialogs run inside this call; by the time it returns, the screen has
        // closed.
        main.command(QStringLiteral("collectRent"))->trigger();
        // done() holds only when every queued step has been used.
        QVERIFY(f.dialogs.done());
        QVERIFY(!f.state.settings.printrec);

        Database& db = f.state.db;
        QSqlQuery q = db.select(
            QStringLiteral("select CASH, CCARD, CCARDN, PAYTOTAL, APPLIED, DUETOTAL from trans"));
        QVERIFY(q.next());
        // CASH and CCARD as entered; PAYTOTAL and APPLIED are both 375.00 and DUETOTAL is the
        // 575.00 owed when the form opened.
        QCOMPARE(Money::fromVariant(q.value(0)), Money::fromCents(30000));
        QCOMPARE(Money::fromVariant(q.value(1)), Money::fromCents(7500));
        QCOMPARE(q.value(2).toString(), QStringLiteral("4111-1111"));
        QCOMPARE(Money::fromVariant(q.value(3)), Money::fromCents(37500));
        QCOMPARE(Money::fromVariant(q.value(4)), Money::fromCents(37500));
        QCOMPARE(Money::fromVariant(q.value(5)), Money::fromCents(57500));
        // Two payment rows, one per charge that received money.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from payments")).toInt(), 2);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from cashbook")).toInt(), 2);
        // 500.00 - 300.00 leaves 200.00 owed on the rent.
        QCOMPARE(
            Money::fromVariant(db.scalar(QStringLiteral("select AMT from charges where CHID = 1"))),
            Money::fromCents(20000));
        // The shared charges follow: only what is still owed is listed.
        QCOMPARE(f.state.tables().Charges->rowCount(), 1);
        // The save leaves no transaction open on the shared connection.
        QVERIFY(!db.inTransaction());
    }

    // Enter in a cell editor commits that cell and nothing else: OK is not pressed by it, nor
    // by Enter on the grid or in an amount field. The cell takes only what can become an
    // amount; a text that is none is refused as such, whatever its decimals.
    void enterInACellCommitsOnlyThatCell()
    {
        ShellFixture f(false);
        f.prepare(addPortfolio);
        TMain& main = f.start();
        f.messages.clear();                // the start-up's own warnings
        f.messages.answers << Message::No; // no late fees
        f.dialogs.then(pickTenant(QStringLiteral("T1")));
        f.dialogs.then([&f](QDialog* d) {
            auto* form = qobject_cast<TChargeForm*>(d);
            QTableView* grid = form->chargesGrid();
            f.messages.clear(); // the late-fee question
            // OK is not the default button, so an Enter the grid or a field does not consume
            // cannot press it.
            QVERIFY(!child<QPushButton>(form, "okButton")->isDefault());
            const QModelIndex cell = grid->model()->index(0, TChargeForm::Paying);
            grid->setCurrentIndex(cell);
            grid->setFocus();
            // Typing into the cell opens its editor with the first key.
            QTest::keyClicks(grid, QStringLiteral("3"));
            auto* editor = grid->findChild<QLineEdit*>(QStringLiteral("payingEditor"));
            QVERIFY(editor);
            // The decimal point comes from the editor's locale, so the test types and expects the
            // right character in any locale.
            const QString point = editor->locale().decimalPoint();
            // The letters are dropped as they are typed, leaving 300 and .5, which the grid later
            // shows as 300.50.
            QTest::keyClicks(editor, QStringLiteral("0a0b") + point + QStringLiteral("5x"));
            QCOMPARE(editor->text(), QStringLiteral("300") + point + QStringLiteral("5"));
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(cellText(form, 0, TChargeForm::Paying), QStringLiteral("300.50"));
            QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join(", ")));
            QVERIFY(form->isVisible());
            // The keyboard stays on the cell just typed.
            QCOMPARE(grid->currentIndex().column(), int(TChargeForm::Paying));

            // Return and keypad Enter are pressed both on the grid and in the cash field; neither
            // may submit the form or raise a message.
            for (QWidget* w :
                 {static_cast<QWidget*>(grid), static_cast<QWidget*>(form->cashEdit())}) {
                w->setFocus();
                QTest::keyClick(w, Qt::Key_Return);
                QTest::keyClick(w, Qt::Key_Enter, Qt::KeypadModifier);
            }
            QVERIFY2(f.messages.shown.isEmpty(), qPrintable(f.messages.texts().join(", ")));
            QVERIFY(form->isVisible());

            // A text pasted in whole is judged as a whole.
            typePaying(form, 1, QStringLiteral("-5x1.239"));
            QCOMPARE(f.messages.shown.size(), 1);
            const QString refusal = f.messages.texts().constFirst();
            QVERIFY2(refusal.contains(QStringLiteral("is not a valid amount. Type an amount")),
                     qPrintable(refusal));
            QVERIFY(form->isVisible());
            // Cancelling leaves no trans row, as checked after the screen closes.
            click(form, "cancelButton");
        });
        main.command(QStringLiteral("collectRent"))->trigger();
        QVERIFY(f.dialogs.done());
        QCOMPARE(f.state.db.scalar(QStringLiteral("select count(*) from trans")).toInt(), 0);
    }

    // With "Print receipts" ticked the receipt goes out through the report output, to the
    // printer when the preview setting is off, listing only the charge being paid.
    void receiptThroughTheOutputSeam()
    {
        ShellFixture f(false);
        f.prepare(addPortfolio);
        TMain& main = f.start();
        f.messages.clear(); // the start-up's own warnings
        // With printrec false, the box starts unticked; ticking it during the payment must store
        // printrec as true.
        f.state.settings.printrec = false;
        // With preview off, the receipt goes straight to the printer: the recorder sees
        // Mode::Print.
        f.state.settings.printprev = false;
        ReportRecorder reports;
        f.messages.answers << Message::No;
        f.dialogs.then(pickTenant(QStringLiteral("T1")));
        f.dialogs.then([](QDialog* d) {
            auto* form = qobject_cast<TChargeForm*>(d);
            QVERIFY(!form->printReceiptsBox()->isChecked());
            form->printReceiptsBox()->setChecked(true);
            typePaying(form, 0, QStringLiteral("300"));
            // A 300.00 check matches the 300.00 applied, so OK succeeds.
            type(form, "checkEdit", QStringLiteral("300.00"));
            click(form, "okButton");
        });
        main.command(QStringLiteral("collectRent"))->trigger();
        QVERIFY(f.dialogs.done());
        QVERIFY(f.state.settings.printrec);
        QCOMPARE(reports.shown.size(), 1);
        QCOMPARE(reports.shown.first().mode, ReportSink::Mode::Print);
        const QStringList lines = reports.last().lines();
        const int transId = f.state.db.scalar(QStringLiteral("select TRANSID from trans")).toInt();
        // The receipt line shows the charge type, its 500.00 due and the 300.00 paid; Parking got
        // nothing, so it is not listed.
        QVERIFY2(lines.filter(QStringLiteral("| Rent | 500.00 | 300.00")).size() == 1,
                 qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY(lines.filter(QStringLiteral("Parking")).isEmpty());
        // The invoice number printed on the receipt is the new trans row's TRANSID.
        QVERIFY(lines.filter(QStringLiteral("Invoice #:  | %1").arg(transId)).size() == 1);
    }

    // The receipt is printed once the payment is committed, from the stored payment: another
    // connection already sees it, and a printer that fails is reported while the payment stays.
    void receiptAfterThePaymentIsStored()
    {
        ShellFixture f(false);
        f.prepare(addPortfolio);
        TMain& main = f.start();
        f.messages.clear(); // the start-up's own warnings
        f.state.settings.printprev = false;
        // Lays the receipt out, looks at the file from another connection, then fails.
        struct FailingPrinter : ReportRecorder
        {
            // Path of the fixture's database file, set before the screen runs so the observer
            // connection can open it.
            QString path;
            // Stays at -1 if the observer cannot connect, so the checks that expect 1 also prove
            // that it connected.
            int transSeen = -1;
            int linesSeen = -1;
            // Records the receipt, then counts trans and payments rows through a separate
            // connection while the receipt is being printed, and finally throws as a failed
            // printer would.
            void show(Report& report, Mode mode) override
            {
                ReportRecorder::show(report, mode);
                Database other(QStringLiteral("observer"));
                if (other.Connect(path)) {
                    transSeen = other.scalar(QStringLiteral("select count(*) from trans")).toInt();
                    linesSeen =
                        other.scalar(QStringLiteral("select count(*) from payments")).toInt();
                }
                // The exception must not roll back the payment or keep the form open; the screen
                // turns it into the message checked at the end.
                throw std::runtime_error("the printer is out of paper");
            }
        } printer;
        printer.path = f.databasePath();
        f.messages.answers << Message::No;
        f.dialogs.then(pickTenant(QStringLiteral("T1")));
        f.dialogs.then([](QDialog* d) {
            auto* form = qobject_cast<TChargeForm*>(d);
            form->printReceiptsBox()->setChecked(true);
            typePaying(form, 0, QStringLiteral("300"));
            type(form, "cashEdit", QStringLiteral("300"));
            click(form, "okButton");
            // The form has closed even though printing failed.
            QVERIFY(!form->isVisible());
        });
        main.command(QStringLiteral("collectRent"))->trigger();
        QVERIFY(f.dialogs.done());
        QCOMPARE(printer.shown.size(), 1);
        QCOMPARE(printer.last().lines().filter(QStringLiteral("| Rent | 500.00 | 300.00")).size(),
                 1);
        // Another connection already sees one trans row and one payment row, so the payment was
        // committed before the receipt was printed.
        QCOMPARE(printer.transSeen, 1);
        QCOMPARE(printer.linesSeen, 1);
        Database& db = f.state.db;
        QVERIFY(!db.inTransaction());
        const int transId = db.scalar(QStringLiteral("select TRANSID from trans")).toInt();
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from payments")).toInt(), 1);
        // The message names the stored payment by TRANSID and passes on the printer's own error
        // text.
        QVERIFY(!f.messages.shown.isEmpty());
        QCOMPARE(f.messages.texts().last(),
                 QStringLiteral("Payment %1 is stored, but its receipt could not be printed:\n"
                                "the printer is out of paper")
                     .arg(transId));
    }

    // Cancel after billing a late fee, adding a one-time charge, deleting a charge and
    // charging ahead keeps none of it.
    void cancelKeepsNothing()
    {
        ShellFixture f(false);
        f.prepare(addPortfolio);
        TMain& main = f.start();
        f.messages.clear(); // the start-up's own warnings
        // Taken before the screen opens; after Cancel the same tables must match it exactly.
        const QString before = snapshot(f.state.db);
        // The first Yes bills the late fee when the form opens, the second confirms the deletion
        // of the selected charge.
        f.messages.answers << Message::Yes  // bill late fees
                           << Message::Yes; // delete the selected charge
        f.dialogs.then(pickTenant(QStringLiteral("T1")));
        f.dialogs.then([&f](QDialog* d) {
            auto* form = qobject_cast<TChargeForm*>(d);
            QVERIFY(form);
            // The late fee of 25.00 + 2.50 x 10 days is listed and counted.
            QCOMPARE(form->chargesGrid()->model()->rowCount(), 3);
            QCOMPARE(cellText(form, 2, TChargeForm::Type), QStringLiteral("Rent Late Fee"));
            QCOMPARE(cellText(form, 2, TChargeForm::AmtDue), QStringLiteral("50.00"));
            QCOMPARE(form->dueTotalLabel()->text(), QStringLiteral("625.00"));

            // Queued before the Add button is clicked, so this step receives the one-time charge
            // dialog that the click opens.
            f.dialogs.then([](QDialog* ot) {
                auto* types = child<QComboBox>(ot, "typeBox");
                types->setCurrentIndex(types->findText(QStringLiteral("Repairs")));
                type(ot, "amountEdit", QStringLiteral("0"));
                click(ot, "okButton");
                // An amount of 0 is refused and the dialog stays open until 120.00 is entered.
                QVERIFY(ot->isVisible()); // "Invalid Amount Entered!"
                type(ot, "amountEdit", QStringLiteral("120.00"));
                click(ot, "okButton");
            });
            click(form, "addButton");
            QCOMPARE(f.messages.texts().last(), Payment::InvalidAmount);
            QCOMPARE(form->chargesGrid()->model()->rowCount(), 4);

            // The charge-ahead dialog refuses 13 periods typed as text, and stepping up by 20
            // stops at 12, so 12 is the most it allows; 2 periods then add two rows, from 4 to 6.
            f.dialogs.then([](QDialog* ahead) {
                auto* box = child<PeriodsBox>(ahead, "periodsBox");
                box->findChild<QLineEdit*>()->setText(QStringLiteral("13"));
                click(ahead, "okButton");
                QVERIFY(ahead->isVisible());
                box->stepBy(20);
                QCOMPARE(box->value(), 12);
                box->setValue(2);
                click(ahead, "okButton");
            });
            click(form, "chargeAheadButton");
            QCOMPARE(f.messages.texts().last(), Payment::PeriodsRange);
            QCOMPARE(form->chargesGrid()->model()->rowCount(), 6);

            // Row 1 is the Parking charge; the second queued Yes confirms its deletion, leaving 5
            // rows.
            form->chargesGrid()->selectRow(1);
            click(form, "deleteButton");
            QCOMPARE(form->chargesGrid()->model()->rowCount(), 5);
            click(form, "cancelButton");
        });
        main.command(QStringLiteral("collectRent"))->trigger();
        QVERIFY(f.dialogs.done());
        // The late fee, the Repairs charge, the charges billed ahead, the deletion and any move of
        // the recurring schedule are all undone.
        QCOMPARE(snapshot(f.state.db), before);
        QVERIFY(!f.state.db.inTransaction());
        // The shared Charges table still lists the two seeded charges.
        QCOMPARE(f.state.tables().Charges->rowCount(), 2);
    }

    // One row per way of looking up a tenant: T2 has no unit, and T3 rents a unit without an
    // agreement, answered No and then Yes.
    void findingTheUnit_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("answer"); // to the no-agreement question; 0 when none is asked
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no unit") << QStringLiteral("T2") << 0
                                 << QStringLiteral("No apartment has been assigned to tenant!")
                                 << false;
        QTest::newRow("no agreement, No")
            << QStringLiteral("T3") << int(Message::No)
            << QStringLiteral("No rental agreement exists. Do you want to continue?") << false;
        QTest::newRow("no agreement, Yes")
            << QStringLiteral("T3") << int(Message::Yes)
            << QStringLiteral("No rental agreement exists. Do you want to continue?") << true;
    }
    void findingTheUnit()
    {
        QFETCH(QString, code);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, opens);
        ShellFixture f(false);
        f.prepare(addPortfolio);
        TMain& main = f.start();
        f.messages.clear(); // the start-up's own warnings
        // Zero stands for "no question asked", so nothing is queued and an unexpected question has
        // no answer waiting.
        if (answer)
            f.messages.answers << answer;
        f.dialogs.then(pickTenant(code));
        // Only the Yes case opens the charge form; in the other two cases the screen stops after
        // the message.
        if (opens)
            f.dialogs.then([](QDialog* d) {
                QCOMPARE(d->objectName(), QStringLiteral("TChargeForm"));
                // Pressing OK with nothing applied and nothing paid still stores no trans row, as
                // checked below.
                click(d, "okButton"); // nothing applied, nothing paid
            });
        main.command(QStringLiteral("collectRent"))->trigger();
        QVERIFY(f.dialogs.done());
        // The first message after start-up is the one that decides whether the form opens.
        QCOMPARE(f.messages.texts().first(), message);
        QCOMPARE(f.state.db.scalar(QStringLiteral("select count(*) from trans")).toInt(), 0);
    }

    // A user whose BILL flag is 0 is refused before any tenant search opens.
    void refusedWithoutTheRight()
    {
        ShellFixture f(true);
        f.prepare([](Database& db) {
            db.exec(QStringLiteral(
                "insert into users (WID, ID, FIRSTNAME, BILL) values (2, 'CLERK', 'Clerk', 0)"));
        });
        // Queued before start because the login dialog appears while the shell is starting.
        f.dialogs.then(loginAs(QStringLiteral("CLERK")));
        TMain& main = f.start();
        f.messages.clear(); // the start-up's own warnings
        main.command(QStringLiteral("collectRent"))->trigger();
        // No dialog follows the refusal, so done() holds with only the login step used.
        QCOMPARE(f.messages.texts().last(), TMain::NoRights);
        QVERIFY(f.dialogs.done());
    }
};

// Creates the application object the widgets need and runs every private slot, calling init and
// cleanup around each one.
QTEST_MAIN(TestPaymentScreen)
#include "tst_paymentscreen.moc"
