/*
 * Drives the tenants window and its dialogs through a ShellFixture, then checks the stored rows,
 * generator values, shared datasets and shown messages that result. Each test builds its own
 * fixture and may seed rows with prepare before start. It then queues one step per expected dialog
 * with dialogs.then, in the order the dialogs will open, and only after that clicks the button
 * that opens the first one. The assertions after that click see the outcome of the whole scripted
 * run. Helpers below read integer scalars, read generators without advancing them, seed two
 * tenants, open the window and build steps for the small detail dialogs.
 */
#include "data/Cipher.h"
#include "data/Clock.h"
#include "data/Dataset.h"
#include "data/SqlText.h"
#include "records/Tenants.h"
#include "records/ui/TFormDeposit.h"
#include "records/ui/TNTForm.h"
#include "records/ui/TTenForm.h"
#include "shell/SharedTables.h"
#include "shell/ui/DateField.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>

namespace {

// Reads the single value of a query as an int. It serves both count(*) queries and integer
// lookups, and a NULL result reads as 0 through QVariant::toInt.
int count(ShellFixture& f, const QString& sql)
{
    return f.state.db.scalar(sql).toInt();
}

// gen_id with an increment of 0 returns the generator's current value without advancing it, so
// reading it never uses up a key. The name is pasted into the SQL unquoted, so it must be a plain
// generator name.
int generator(ShellFixture& f, const char* name)
{
    return count(f,
                 QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(QLatin1String(name)));
}

// Two stored tenants, 501 Ann Smith and 502 Bob Jones.
void twoTenants(Database& db)
{
    // Explicit tid values give the tests the fixed keys 501 and 502, which they select, edit and
    // compare against later.
    db.exec(QStringLiteral(
        "insert into tenants (tid, id, firstname, lastname) values (501, 'A1', 'Ann', 'Smith')"));
    db.exec(QStringLiteral(
        "insert into tenants (tid, id, firstname, lastname) values (502, 'B2', 'Bob', 'Jones')"));
}

TTenForm* openTenants(ShellFixture& f)
{
    // The command opens the window or raises the open one. findChild then returns the TTenForm
    // under the main window, or nullptr if none was created.
    f.main->command(QStringLiteral("tenants"))->trigger();
    return f.main->findChild<TTenForm*>();
}

// Sets an optional date field.
void setDate(QWidget* d, const char* name, const QDate& date)
{
    // The widget is looked up by the given stem plus "Edit", so passing "dob" sets the child named
    // dobEdit.
    child<DateField>(d, qPrintable(QLatin1String(name) + QStringLiteral("Edit")))->setDate(date);
}

DialogScript::Step fillDetail(const char* field, const QString& text)
{
    // field is captured as a bare pointer, so it must point to text that outlives the step; the
    // string literals passed by the tests do.
    return [field, text](QDialog* d) {
        type(d, field, text);
        click(d, "okButton");
    };
}

} // namespace

// Each slot builds its own fixture and seeds its own rows, so no test relies on rows or windows
// left by another. The _data slots feed table rows to the slot of the same name.
class TestTenants : public QObject
{
    Q_OBJECT
private slots:
    // Cancelling a new tenant must undo the tenant, its wait-list row and the detail rows added
    // while the dialog was open, yet the key already drawn from GEN_TENANTS_ID stays used.
    void newThenCancelLeavesNothingAlthoughTheKeyWasDrawn()
    {
        ShellFixture f(false);
        f.start();
        TTenForm* w = openTenants(f);
        QVERIFY(w);
        // The window opened by the command is the one the main window lists under "tenants".
        QCOMPARE(f.main->openChildWindow(QStringLiteral("tenants"))->windowTitle(),
                 QStringLiteral("Tenants"));
        openTenants(f); // a second opening brings the same window forward
        QCOMPARE(f.main->findChildren<TTenForm*>().size(), 1);

        // Read before the click so the later check can prove that exactly one key was drawn. If
        // this reads 10, it must read 11 after the cancelled dialog.
        const int before = generator(f, "GEN_TENANTS_ID");
        int listed = 0;
        bool inTransaction = false;
        // Runs inside the new-tenant dialog, where the wait-list box starts ticked. Each Insert
        // click opens a detail dialog that one of the three later steps fills, so the clicks must
        // stay in vehicle, pet, occupant order to match those steps.
        f.dialogs.then([&](QDialog* d) {
            auto* form = qobject_cast<TNTForm*>(d);
            QVERIFY(form->waitListBox()->isChecked());
            type(d, "idEdit", QStringLiteral("T1"));
            click(d, "vehicleInsertButton");
            click(d, "petInsertButton");
            click(d, "occupantInsertButton");
            // Summed while the dialog is still open: each list must show the row just added, for 3
            // in all, before the cancel throws them away.
            for (auto k : {TenantDetails::Vehicles, TenantDetails::Pets, TenantDetails::Occupants})
                listed += form->details(k)->rowCount();
            // Captured inside the dialog: the new tenant and its details are written within a
            // transaction that stays open until the dialog closes.
            inTransaction = f.state.db.inTransaction();
            click(d, "cancelButton");
        });
        f.dialogs.then(fillDetail("makeEdit", QStringLiteral("Ford")));
        f.dialogs.then(fillDetail("animalEdit", QStringLiteral("Cat")));
        f.dialogs.then(fillDetail("nameEdit", QStringLiteral("Kim")));
        click(w, "newButton");

        QVERIFY(f.dialogs.done());
        QCOMPARE(listed, 3); // the lists show their rows while the dialog is open
        QVERIFY(inTransaction);
        // After cancel the transaction is closed, and the counts below show it was rolled back
        // rather than committed.
        QVERIFY(!f.state.db.inTransaction());
        QCOMPARE(generator(f, "GEN_TENANTS_ID"), before + 1);
        // The tests start from empty tables, so each table must count 0 once the cancel has undone
        // every insert.
        for (const char* table : {"tenants", "waitlist", "vehicles", "pets", "occupants"})
            QCOMPARE(count(f, QStringLiteral("select count(*) from %1").arg(QLatin1String(table))),
                     0);
        // The shared dataset must be back to browsing with no row, not left editing the cancelled
        // record.
        Dataset& tenants = *f.state.tables().Tenants;
        QCOMPARE(tenants.rowCount(), 0);
        QVERIFY(!tenants.isEditing());
        // Cancelling a new record asks nothing and reports nothing, unlike cancelling an edit,
        // which needs a queued answer.
        QVERIFY(f.messages.shown.isEmpty());
    }

    // editing chooses Edit on tid 501 over New. alreadyWaiting seeds a wait-list row for 501.
    // ticked is the box state set before OK, and rows is the number of wait-list rows expected
    // afterwards. The last row shows that ticking an already waiting tenant adds no second row.
    void waitListRowOnlyWhileTheBoxIsTicked_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("alreadyWaiting");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<int>("rows");
        QTest::newRow("new, box left ticked") << false << false << true << 1;
        QTest::newRow("new, box unticked") << false << false << false << 0;
        QTest::newRow("edit, box left unticked") << true << false << false << 0;
        QTest::newRow("edit, box ticked") << true << false << true << 1;
        QTest::newRow("edit, ticked, already waiting") << true << true << true << 1;
    }
    void waitListRowOnlyWhileTheBoxIsTicked()
    {
        QFETCH(bool, editing);
        QFETCH(bool, alreadyWaiting);
        QFETCH(bool, ticked);
        QFETCH(int, rows);
        ShellFixture f(false);
        // Only the edit cases need stored tenants; the new-tenant cases start from empty tables.
        f.prepare([&](Database& db) {
            if (!editing)
                return;
            twoTenants(db);
            if (alreadyWaiting)
                db.exec(QStringLiteral("insert into waitlist (wid, tid) values (7, 501)"));
        });
        f.start();
        TTenForm* w = openTenants(f);
        bool openedTicked = false;
        f.dialogs.then([&](QDialog* d) {
            auto* form = qobject_cast<TNTForm*>(d);
            // Read before the box is overridden: it opens ticked for a new tenant and unticked for
            // an edit, even when the tenant is already waiting.
            openedTicked = form->waitListBox()->isChecked();
            form->waitListBox()->setChecked(ticked);
            type(d, "idEdit", QStringLiteral("W1"));
            click(d, "okButton");
        });
        click(w, editing ? "editButton" : "newButton");

        QCOMPARE(openedTicked, !editing);
        // A new tenant's key is the generator's current value, since the store drew exactly one
        // key; an edit keeps 501.
        const int tid = editing ? 501 : generator(f, "GEN_TENANTS_ID");
        QCOMPARE(
            count(f, QStringLiteral("select count(*) from tenants where tid = %1 and id = 'W1'")
                         .arg(tid)),
            1);
        // The total and the per-tenant counts must both equal rows, which rules out a stray row
        // for another tid as well as a duplicate for this one.
        QCOMPARE(count(f, QStringLiteral("select count(*) from waitlist")), rows);
        QCOMPARE(count(f, QStringLiteral("select count(*) from waitlist where tid = %1").arg(tid)),
                 rows);
        // The shared WaitList dataset is refreshed to match the table.
        QCOMPARE(f.state.tables().WaitList->rowCount(), rows);
        QVERIFY(!f.state.db.inTransaction());
    }

    // In edit mode the detail changes are written inside the dialog's transaction. Cancel rolls
    // all of them back, and OK commits them.
    void detailChangesInEditAreUndoneByCancelAndKeptByOk()
    {
        ShellFixture f(false);
        f.prepare([](Database& db) {
            twoTenants(db);
            db.exec(QStringLiteral("insert into vehicles (tid, make) values (501, 'Volvo')"));
        });
        f.start();
        TTenForm* w = openTenants(f);

        // Cancel: the new pet, the deleted vehicle and the changed name all go back.
        f.messages.answers.enqueue(Message::Yes);
        // Cancelling an edit asks a question, which the queued Yes answers. The pet dialog opened
        // by the Insert click is filled by the next step before the delete and cancel clicks run.
        f.dialogs.then([](QDialog* d) {
            type(d, "firstNameEdit", QStringLiteral("Changed"));
            click(d, "petInsertButton");
            // Deletes the single vehicle seeded for 501, which the cancel has to bring back.
            click(d, "vehicleDeleteButton");
            click(d, "cancelButton");
        });
        f.dialogs.then(fillDetail("animalEdit", QStringLiteral("Dog")));
        click(w, "editButton");
        QCOMPARE(count(f, QStringLiteral("select count(*) from pets")), 0);
        QCOMPARE(count(f, QStringLiteral("select count(*) from vehicles where tid = 501")), 1);
        QCOMPARE(f.state.db.scalar(QStringLiteral("select firstname from tenants where tid = 501"))
                     .toString(),
                 QStringLiteral("Ann"));
        // The shared dataset shows the original name as well, not the text typed before the
        // cancel.
        QCOMPARE(f.state.tables().Tenants->asText(QStringLiteral("FIRSTNAME")),
                 QStringLiteral("Ann"));

        // OK: the pet and an edited occupant stay, with keys from the database.
        f.dialogs.then([](QDialog* d) {
            // The pet dialog and then the occupant dialog open in click order, matching the two
            // steps queued after this one.
            click(d, "petInsertButton");
            click(d, "occupantEditButton"); // on an empty list Edit starts a new row
            click(d, "okButton");
        });
        f.dialogs.then(fillDetail("animalEdit", QStringLiteral("Dog")));
        f.dialogs.then([](QDialog* d) {
            // The name contains an apostrophe, so finding it stored checks that the quote survives
            // the insert; the query below quotes it with sqlQuote for the same reason.
            type(d, "nameEdit", QStringLiteral("Kim O'Neil"));
            setDate(d, "dob", QDate(1990, 2, 3));
            click(d, "okButton");
        });
        click(w, "editButton");
        QVERIFY(f.dialogs.done());
        // pid is not null checks that the stored pet received a key.
        QCOMPARE(count(f, QStringLiteral("select count(*) from pets where tid = 501 and animal = "
                                         "'Dog' and pid is not null")),
                 1);
        QCOMPARE(count(f, QStringLiteral("select count(*) from occupants where tid = 501 and name "
                                         "= %1 and dob = '1990-02-03'")
                              .arg(sqlQuote(QStringLiteral("Kim O'Neil")))),
                 1);
        QVERIFY(!f.state.db.inTransaction());
    }

    // A store that throws must leave the dialog open, with its transaction and its detail rows
    // kept, so that a second OK can still succeed.
    void aRefusedStoreKeepsTheDialogAndItsListsForAnotherTry()
    {
        ShellFixture f(false);
        f.start();
        TTenForm* w = openTenants(f);
        bool refuse = true;
        // Runs before each statement and throws DbError for the tenant insert only while refuse is
        // set. The prefix test ignores case, so any spelling of the table name matches.
        f.state.db.beforeExec = [&](const QString& sql) {
            if (refuse &&
                sql.startsWith(QStringLiteral("insert into TENANTS"), Qt::CaseInsensitive))
                throw DbError(QStringLiteral("disk full"), sql);
        };
        bool stayedOpen = false;
        f.dialogs.then([&](QDialog* d) {
            type(d, "idEdit", QStringLiteral("R1"));
            click(d, "petInsertButton");
            click(d, "okButton");
            // Read right after the failing OK: a visible dialog and an open transaction mean
            // nothing was rolled back or closed.
            stayedOpen = d->isVisible() && f.state.db.inTransaction();
            // The second OK is let through, and the pet added before the failure must be stored
            // with the tenant.
            refuse = false;
            click(d, "okButton");
        });
        f.dialogs.then(fillDetail("animalEdit", QStringLiteral("Cat")));
        click(w, "newButton");
        // The hook captures this test's locals by reference, so it is removed before any more
        // statements run.
        f.state.db.beforeExec = nullptr;
        QVERIFY(stayedOpen);
        // The error is shown exactly once, for the first OK only.
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("disk full")});
        QCOMPARE(
            count(f, QStringLiteral("select count(*) from tenants t join pets p on p.tid = t.tid "
                                    "where t.id = 'R1' and p.animal = 'Cat'")),
            1);
        QVERIFY(!f.state.db.inTransaction());
    }

    // Two tenants may share an id code, while an id made only of spaces is refused. A last name
    // containing a quote must be stored and must be found by search.
    void tenantsMayShareACodeAndQuotesStoreAndSearch()
    {
        ShellFixture f(false);
        f.start();
        TTenForm* w = openTenants(f);
        f.dialogs.then([](QDialog* d) {
            // Spaces alone count as blank, so the id is trimmed before the check.
            type(d, "idEdit", QStringLiteral("   "));
            click(d, "okButton"); // refused, the dialog stays open
            QVERIFY(d->isVisible());
            type(d, "idEdit", QStringLiteral("A1"));
            type(d, "lastNameEdit", QStringLiteral("O'Brien"));
            click(d, "okButton");
        });
        f.dialogs.then([](QDialog* d) {
            type(d, "idEdit", QStringLiteral("A1"));
            type(d, "lastNameEdit", QStringLiteral("Smith"));
            click(d, "okButton");
        });
        // One New click for each queued step. The second tenant reuses id A1, and both rows must
        // be stored.
        click(w, "newButton");
        click(w, "newButton");
        // Only the blank-id warning appears; the repeated code raises no message.
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("The id field is blank!")});
        QCOMPARE(f.messages.shown.at(0).icon, Message::Warning);
        QCOMPARE(f.messages.shown.at(0).caption, QStringLiteral("Marbleway"));
        QCOMPARE(count(f, QStringLiteral("select count(*) from tenants where id = 'A1'")), 2);
        QCOMPARE(count(f, QStringLiteral("select count(*) from tenants where lastname = %1")
                              .arg(sqlQuote(QStringLiteral("O'Brien")))),
                 1);

        ListWindow* list = w->list();
        // The field is chosen by its shown name. The criteria use lower case and a quote, so one
        // hit out of two tenants shows a match that ignores case and keeps the quote intact.
        list->fieldBox()->setCurrentIndex(list->fieldBox()->findText(QStringLiteral("Lastname")));
        list->criteriaEdit()->setText(QStringLiteral("o'b"));
        click(w, "searchButton");
        Dataset& tenants = *f.state.tables().Tenants;
        QCOMPARE(tenants.rowCount(), 1);
        QCOMPARE(tenants.asText(QStringLiteral("LASTNAME")), QStringLiteral("O'Brien"));
        click(w, "clearButton");
        // Clear brings back both tenants.
        QCOMPARE(tenants.rowCount(), 2);
    }

    void everyFieldReachesItsColumnAndComesBack()
    {
        ShellFixture f(false);
        f.start();
        TTenForm* w = openTenants(f);
        // Pairs each line edit's object name with the text typed into it, and the same list is
        // read back in the edit dialog. The notify phone is 199 characters long, to check that a
        // long value is stored whole. The email text comes back from the dat1 column.
        const QList<QPair<const char*, QString>> texts = {
            {"idEdit", "C-7"},
            {"firstNameEdit", "Mary"},
            {"lastNameEdit", "Major"},
            {"companyEdit", "Major Ltd"},
            {"addressEdit", "1 High St"},
            {"cityEdit", "Leeds"},
            {"stateEdit", "Yorks"},
            {"zipEdit", "LS1"},
            {"telEdit", "555-1"},
            {"licenseEdit", "DL9"},
            {"licenseProvEdit", "ON"},
            {"ssnEdit", "123"},
            {"emailEdit", "mary@example.com"},
            {"occupationEdit", "Pilot"},
            {"employerEdit", "Air"},
            {"dat2Edit", "extra"},
            {"notifyNameEdit", "Joe"},
            {"notifyTelEdit", QString(199, QLatin1Char('9'))},
            {"notifyRelEdit", "Brother"},
            {"cardNumberEdit", "4111"},
            {"incomeEdit", "52000.50"},
            {"bankNameEdit", "Bank"},
            {"branchEdit", "Main"},
            {"accountNumberEdit", "77"}};
        f.dialogs.then([&](QDialog* d) {
            auto* form = qobject_cast<TNTForm*>(d);
            // A new tenant opens with the active box ticked, so the test unticks it to check that
            // 0 is stored.
            QVERIFY(form->activeBox()->isChecked()); // a new tenant starts active
            for (const auto& [name, text] : texts)
                type(d, name, text);
            setDate(d, "dob", QDate(1980, 5, 17));
            setDate(d, "cardExpiry", QDate(2030, 1, 31));
            child<QComboBox>(d, "cardTypeBox")->setCurrentText(QStringLiteral("MasterCard"));
            // The income and account combos store their index, so index 2 reads back as incometype
            // 2 and index 1 as acctype 1, while the card type combo stores its text.
            child<QComboBox>(d, "incomeTypeBox")->setCurrentIndex(2);
            child<QComboBox>(d, "accountTypeBox")->setCurrentIndex(1);
            form->activeBox()->setChecked(false);
            child<QPlainTextEdit>(d, "notesEdit")
                ->setPlainText(QStringLiteral("Pays early\nQuiet"));
            click(d, "okButton");
        });
        click(w, "newButton");

        // Only columns with a special mapping are read. incidents and balance are read to prove
        // that columns the dialog does not touch stay NULL.
        QSqlQuery q = f.state.db.select(QStringLiteral(
            "select id, notifytel, dob, ccardexpire, cctype, income, incometype, acctype, active, "
            "notes, incidents, balance, dat1 from tenants"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("C-7"));
        QCOMPARE(q.value(1).toString().size(), 199);
        QCOMPARE(q.value(2).toDate(), QDate(1980, 5, 17));
        QCOMPARE(q.value(3).toDate(), QDate(2030, 1, 31));
        QCOMPARE(q.value(4).toString(), QStringLiteral("MasterCard"));
        // The income text 52000.50 becomes 5200050 cents.
        QCOMPARE(Money::fromVariant(q.value(5)), Money::fromCents(5200050));
        QCOMPARE(q.value(6).toInt(), 2);
        QCOMPARE(q.value(7).toInt(), 1);
        QCOMPARE(q.value(8).toInt(), 0);
        // notes comes back as bytes and is decoded as UTF-8 to compare with the typed text,
        // newline included.
        QCOMPARE(QString::fromUtf8(q.value(9).toByteArray()), QStringLiteral("Pays early\nQuiet"));
        QVERIFY(q.value(10).isNull()); // untouched columns stay NULL
        QVERIFY(q.value(11).isNull());
        QCOMPARE(q.value(12).toString(), QStringLiteral("mary@example.com"));
        // Releases the result set before the edit dialog opens.
        q.finish();

        // Editing shows every value again.
        f.dialogs.then([&](QDialog* d) {
            // Every line edit must show exactly what was typed, so a field read from the wrong
            // column fails here.
            for (const auto& [name, text] : texts) {
                const QString shown = child<QLineEdit>(d, name)->text();
                QCOMPARE(shown, text);
            }
            QCOMPARE(child<DateField>(d, "dobEdit")->date(), QDate(1980, 5, 17));
            QCOMPARE(child<QComboBox>(d, "cardTypeBox")->currentText(),
                     QStringLiteral("MasterCard"));
            QCOMPARE(child<QComboBox>(d, "incomeTypeBox")->currentIndex(), 2);
            QVERIFY(!qobject_cast<TNTForm*>(d)->activeBox()->isChecked());
            click(d, "cancelButton");
        });
        click(w, "editButton");
        QVERIFY(f.dialogs.done());
    }

    void depositCancelAfterNewStoresNothing()
    {
        // The fixed clock makes the default deposit date known; it is reset at the end of the
        // test.
        Clock::setFixed(QDate(2008, 3, 1));
        ShellFixture f(false);
        f.prepare(twoTenants);
        f.start();
        TTenForm* w = openTenants(f);
        Dataset& tenants = *f.state.tables().Tenants;
        // The window's own deposits dataset lists the deposits of the current row of the shared
        // Tenants dataset, as the moves later in the test show.
        Dataset& deposits = *w->deposits();

        QDate shownDate;
        f.dialogs.then([&](QDialog* d) {
            // The date field opens on the fixed clock date.
            shownDate = child<DateField>(d, "dateEdit")->date();
            type(d, "amountEdit", QStringLiteral("500"));
            click(d, "cancelButton");
        });
        click(w, "depositNewButton");
        QCOMPARE(shownDate, QDate(2008, 3, 1));
        QCOMPARE(deposits.rowCount(), 0);
        // Moving to the second tenant and back reloads the deposit list before the table itself is
        // counted.
        tenants.next();
        tenants.prior();
        QCOMPARE(count(f, QStringLiteral("select count(*) from deposits")), 0);

        f.dialogs.then([](QDialog* d) {
            // An amount of spaces only is refused with a message that has no icon, and the dialog
            // stays open for a valid amount.
            type(d, "amountEdit", QStringLiteral("  "));
            click(d, "okButton"); // refused
            type(d, "amountEdit", QStringLiteral("1000.00"));
            child<QComboBox>(d, "paymentTypeBox")->setCurrentText(QStringLiteral("Check"));
            // The memo contains an apostrophe, so a matching stored memo checks that the quote
            // survives.
            child<QPlainTextEdit>(d, "memoEdit")->setPlainText(QStringLiteral("O'Brien's cheque"));
            click(d, "okButton");
        });
        click(w, "depositNewButton");
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Enter a valid amount")});
        QCOMPARE(f.messages.shown.at(0).icon, Message::NoIcon);
        QSqlQuery q = f.state.db.select(
            QStringLiteral("select depid, tid, tdate, amount, paymenttype, memo from deposits"));
        QVERIFY(q.next());
        const int depid = q.value(0).toInt();
        // The stored key equals the generator's current value, so it was the latest key drawn from
        // GEN_DEPOSITS_ID.
        QCOMPARE(depid, generator(f, "GEN_DEPOSITS_ID"));
        // The deposit belongs to the tenant current when New was clicked, tid 501.
        QCOMPARE(q.value(1).toInt(), 501);
        QCOMPARE(q.value(2).toDate(), QDate(2008, 3, 1));
        QCOMPARE(Money::fromVariant(q.value(3)), Money::fromCents(100000));
        QCOMPARE(q.value(4).toString(), QStringLiteral("Check"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("O'Brien's cheque"));
        QVERIFY(!q.next());
        q.finish();
        // Storing a deposit adds no cashbook or charge rows.
        QCOMPARE(count(f, QStringLiteral("select count(*) from cashbook")) +
                     count(f, QStringLiteral("select count(*) from charges")),
                 0);

        // The list follows the selected tenant; editing keeps the key.
        tenants.next();
        // The second tenant has no deposits; moving back lists the one just stored.
        QCOMPARE(deposits.rowCount(), 0);
        tenants.prior();
        QCOMPARE(deposits.rowCount(), 1);
        f.dialogs.then([](QDialog* d) {
            // The thousands separator is accepted, so 1,200.00 is stored as 1200. The payment type
            // stays Check because the edit did not touch it.
            type(d, "amountEdit", QStringLiteral("1,200.00"));
            click(d, "okButton");
        });
        click(w, "depositEditButton");
        QCOMPARE(
            count(f, QStringLiteral("select count(*) from deposits where depid = %1 and tid = 501 "
                                    "and amount = 1200 and paymenttype = 'Check'")
                         .arg(depid)),
            1);
        Clock::reset();
    }

    void tenantsNeedTheTenantsRight()
    {
        ShellFixture f(true);
        f.prepare([](Database& db) {
            // A second user whose tenants right is 0.
            db.exec(
                QStringLiteral(
                    "insert into users (wid, id, npassword, tenants) values (2, 'mary', '%1', 0)")
                    .arg(Encipher(QString())));
        });
        f.dialogs.then(loginAs(QStringLiteral("mary")));
        f.start();
        f.main->command(QStringLiteral("tenants"))->trigger();
        // The window is never created. Instead an information message with TMain::NoRights is
        // shown.
        QVERIFY(!f.main->findChild<TTenForm*>());
        QCOMPARE(f.messages.texts().value(0), TMain::NoRights);
        QCOMPARE(f.messages.shown.value(0).icon, Message::Information);
    }
};

QTEST_MAIN(TestTenants)
#include "tst_tenants.moc"
