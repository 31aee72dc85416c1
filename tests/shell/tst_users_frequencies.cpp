/*
 * Tests the user list and frequency list windows against a fresh copy of the template database,
 * with dialogs and message boxes answered by scripts instead of a person. Each test builds a
 * ShellFixture and starts the main window through it. Dialog steps are queued with f.dialogs.then
 * before the command that opens the dialog is called, because the step runs while the dialog is
 * open and the command returns only after it closes. Message boxes are recorded in f.messages and
 * compared afterwards, and any question takes its answer from f.messages.answers, queued
 * beforehand. Results are checked through the shared Datasets and by querying the database
 * directly.
 */
#include "data/Cipher.h"
#include "data/Dataset.h"
#include "ledger/ui/TFreqForm.h"
#include "shell/SharedTables.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/TFormWorkerEntry.h"
#include "shell/ui/TFormWorkers.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Fills the user dialog.
DialogScript::Step userDialog(const QString& first, const QString& id, const QString& password,
                              const QString& repeat, QStringList rights = {})
{
    // The step fills the four edits by object name, ticks one check box per right, named after the
    // right in lower case plus "Box" (so {"TENANTS"} ticks "tenantsBox"), and then presses OK.
    return [=](QDialog* d) {
        type(d, "firstNameEdit", first);
        type(d, "idEdit", id);
        type(d, "passwordEdit", password);
        type(d, "repeatPasswordEdit", repeat);
        for (const QString& r : rights)
            d->findChild<QCheckBox*>(r.toLower() + "Box")->setChecked(true);
        click(d, "okButton");
    };
}

// Closes the dialog through its cancel button, so the command that opened it stores nothing.
DialogScript::Step cancel()
{
    return [](QDialog* d) { click(d, "cancelButton"); };
}

} // namespace

class TestUsersAndFrequencies : public QObject
{
    Q_OBJECT
private slots:
    // Each row should fail one check while every check before it passes, so together the rows fix
    // the order of the checks: blank ID, blank first name, taken ID, differing passwords, password
    // length.
    void userDialogChecksInOrder_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank ID") << "Ann"
                                  << "  "
                                  << ""
                                  << ""
                                  << "The ID field cannot be blank!";
        QTest::newRow("blank first name") << " "
                                          << "ann"
                                          << ""
                                          << ""
                                          << "The firstname field cannot be blank!";
        // "ADMIN" is the ID the other tests log in with, so it is already in the template.
        QTest::newRow("duplicate ID") << "Ann"
                                      << "ADMIN"
                                      << ""
                                      << ""
                                      << "The ID you have chosen already exists!";
        QTest::newRow("passwords differ") << "Ann"
                                          << "ann"
                                          << "a"
                                          << "b"
                                          << "The passwords you have typed do not match";
        // 22 characters is one more than the limit of 21 that the message names.
        QTest::newRow("too long") << "Ann"
                                  << "ann" << QString(22, 'x') << QString(22, 'x')
                                  << "The password is too long: use at most 21 characters.";
    }
    void userDialogChecksInOrder()
    {
        QFETCH(QString, first);
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        // false writes settings with password checking off, so start() opens no login dialog and
        // the only step used is the user dialog's.
        ShellFixture f(false);
        TMain& main = f.start();
        TFormWorkers list(f.state, &main);
        // The step presses OK with the bad input, checks that the dialog refused to close, and
        // then cancels it so that insertUser returns.
        f.dialogs.then([&](QDialog* d) {
            userDialog(first, id, password, repeat)(d);
            QVERIFY(d->isVisible()); // the dialog stays open
            click(d, "cancelButton");
        });
        list.insertUser();
        // Exactly one message shows the dialog stops at the first check that fails.
        QCOMPARE(f.messages.texts(), QStringList{message});
        QCOMPARE(f.messages.shown.at(0).icon, Message::Information);
        // Neither the refused OK nor the cancel adds a row, so the template's single user is all
        // that remains.
        QCOMPARE(f.state.db.scalar("select count(*) from users").toInt(), 1);
    }

    void insertEditAndDeleteUsers()
    {
        // The default fixture keeps password checking on, so the login step queued next answers
        // the login dialog that start() opens.
        ShellFixture f;
        f.dialogs.then(loginAs("ADMIN"));
        TMain& main = f.start();
        TFormWorkers list(f.state, &main);
        Dataset* users = f.state.tables().Users;

        // An empty password is accepted whatever the repeat field holds; blanks are trimmed.
        f.dialogs.then(userDialog(" Bob ", " bob ", "", "zzz", {"TENANTS"}));
        list.insertUser();
        QVERIFY(users->locate("ID", "bob"));
        // WID 1 belongs to the administrator, as the later locate shows, so a new user gets a
        // higher one.
        QVERIFY(users->asInt("WID") > 1);
        QCOMPARE(users->asText("FIRSTNAME"), QStringLiteral("Bob"));
        // The empty password is stored empty, and since only the tenants box was ticked, BILL
        // stays 0.
        QCOMPARE(users->asText("NPASSWORD"), QString());
        QCOMPARE(users->asInt("TENANTS"), 1);
        QCOMPARE(users->asInt("BILL"), 0);

        // Changing only a right keeps the password: the dialog shows it deciphered.
        f.state.db.exec(QStringLiteral("update users set npassword='%1' where id='bob'")
                            .arg(Encipher("s3cret")));
        // The row was changed behind the Dataset's back, so it is reloaded and the cursor is put
        // on bob again before editUser reads it.
        users->refresh();
        QVERIFY(users->locate("ID", "bob"));
        QString shownPassword;
        f.dialogs.then([&](QDialog* d) {
            shownPassword = child<QLineEdit>(d, "passwordEdit")->text();
            d->findChild<QCheckBox*>("billBox")->setChecked(true);
            click(d, "okButton");
        });
        list.editUser();
        QCOMPARE(shownPassword, QStringLiteral("s3cret"));
        // The column still holds the same enciphered text, so pressing OK after changing only
        // billBox writes the password back unchanged.
        QCOMPARE(f.state.db.scalar("select npassword from users where id='bob'").toString(),
                 Encipher("s3cret"));
        QCOMPARE(f.state.db.scalar("select bill from users where id='bob'").toInt(), 1);

        // Cancel discards the check-box changes too.
        f.dialogs.then([](QDialog* d) {
            d->findChild<QCheckBox*>("tenantsBox")->setChecked(false);
            click(d, "cancelButton");
        });
        list.editUser();
        QCOMPARE(f.state.db.scalar("select tenants from users where id='bob'").toInt(), 1);

        // The administrator's user right cannot be changed, nor can he be deleted.
        QVERIFY(users->locate("WID", 1));
        // Starts true so that the check below fails if the dialog never opens.
        bool modusersEnabled = true;
        f.dialogs.then([&](QDialog* d) {
            modusersEnabled = d->findChild<QCheckBox*>("modusersBox")->isEnabled();
            click(d, "cancelButton");
        });
        list.editUser();
        QVERIFY(!modusersEnabled);
        // Deleting WID 1 is refused with a message and no question, so no answer is queued for it.
        list.deleteUser();
        QCOMPARE(f.messages.texts().last(), QStringLiteral("Can't delete the administrator!"));

        QVERIFY(users->locate("ID", "bob"));
        // Deleting bob asks for confirmation; this queued Ok answers it, whereas a question with
        // nothing queued would fail the test.
        f.messages.answers.enqueue(Message::Ok);
        list.deleteUser();
        QCOMPARE(f.messages.texts().last(), QStringLiteral("Deleting Selected record!"));
        QCOMPARE(f.state.db.scalar("select count(*) from users where id='bob'").toInt(), 0);

        // Closing the list puts the shared Users object back on the logged-in user.
        users->last();
        // The cursor was moved to the last row first, so that reading WID 1 afterwards shows that
        // closing the list puts it back on the logged-in administrator.
        list.reject();
        QCOMPARE(users->asInt("WID"), 1);
    }

    void cannotDeleteTheAccountLoggedInWith()
    {
        ShellFixture f;
        // prepare writes straight to the copied database before start() opens it, adding a second
        // user who has the user right and an empty password.
        f.prepare([](Database& db) {
            db.exec("insert into users (wid, id, firstname, npassword, modusers) values (2, "
                    "'clerk', 'C', '', 1)");
        });
        f.dialogs.then(loginAs("clerk"));
        TMain& main = f.start();
        TFormWorkers list(f.state, &main);
        QVERIFY(f.state.tables().Users->locate("WID", 2));
        // The refusal comes before any question, so no answer is queued and the only message
        // recorded is the refusal.
        list.deleteUser();
        QCOMPARE(f.messages.texts(),
                 QStringList{"You can't delete the account with which you logged in!"});
    }

    void frequencyDialogAndBuiltInRows()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        TFreqForm form(f.state, &main);
        Dataset* freq = f.state.tables().Frequency;

        // Built-in rows are refused in plain message boxes.
        QVERIFY(freq->locate("FREQID", 3));
        // FREQID 3 is one of the built-in rows, so both edit and delete refuse with a message and
        // open no dialog.
        form.editFrequency();
        form.deleteFrequency();
        QCOMPARE(f.messages.texts(), (QStringList{"This is a system type.It can't be Edited!",
                                                  "This is a system type.It can't be deleted!"}));
        // The caption is the fixed one that the program's message boxes carry.
        QCOMPARE(f.messages.shown.at(0).caption, QStringLiteral("Marbleway Keystead  2008"));
        // Empties the record so that the dialog's warnings below are compared from the first one.
        f.messages.clear();

        // The dialog's checks, in order, then a good row.
        f.dialogs.then([&](QDialog* d) {
            // One step drives the whole dialog: each OK with bad input leaves it open with a
            // warning, and the edits are corrected one at a time until the last OK closes it.
            type(d, "nameEdit", " ");
            click(d, "okButton");
            type(d, "nameEdit", "Every 10 days");
            click(d, "okButton");
            type(d, "daysEdit", "0");
            click(d, "okButton");
            // Beyond the SMALLINT column: refused, not stored wrapped round.
            type(d, "daysEdit", "99999");
            click(d, "okButton");
            type(d, "daysEdit", "10");
            click(d, "okButton");
        });
        form.newFrequency();
        const QString days =
            QStringLiteral("The days field must be a whole number from 1 to 32767!");
        // Four warnings: blank name, then blank days once the name is set, then both 0 and 99999
        // because they fall outside 1 to 32767.
        QCOMPARE(f.messages.texts(),
                 (QStringList{"The name field is blank!", "The days field is blank!", days, days}));
        QCOMPARE(f.messages.shown.at(0).icon, Message::Warning);
        const int id =
            f.state.db.scalar("select freqid from frequency where name='Every 10 days'").toInt();
        // New rows get IDs above those of the six built-in rows.
        QVERIFY(id > 6);
        QCOMPARE(
            f.state.db.scalar(QStringLiteral("select days from frequency where freqid=%1").arg(id))
                .toInt(),
            10);

        // Cancel on New stores nothing; a user frequency can be deleted.
        f.dialogs.then(cancel());
        form.newFrequency();
        // Still 7, the six built-in rows plus the one added above, so the cancelled New stored
        // nothing.
        QCOMPARE(f.state.db.scalar("select count(*) from frequency").toInt(), 7);
        QVERIFY(freq->locate("FREQID", id));
        // Yes answers the confirmation that deleting a user frequency asks for.
        f.messages.answers.enqueue(Message::Yes);
        form.deleteFrequency();
        QCOMPARE(f.state.db.scalar("select count(*) from frequency").toInt(), 6);
    }

    void frequencySearch()
    {
        ShellFixture f(false);
        TMain& main = f.start();
        TFreqForm form(f.state, &main);
        ListWindow* list = form.list();
        // Name is the field selected when the window opens.
        QCOMPARE(list->fieldBox()->currentText(), QStringLiteral("Name"));
        list->criteriaEdit()->setText("  ");
        list->search(); // blank criteria: nothing happens
        // All six rows still show, because blank criteria leave the filter unchanged.
        QCOMPARE(list->table().rowCount(), 6);
        list->criteriaEdit()->setText("MONTH");
        list->search();
        // Both the visible table and its model are cut down to the one matching row.
        QCOMPARE(list->table().rowCount(), 1);
        QCOMPARE(list->model()->rowCount(), 1);
        // clearSearch brings back every row and empties the criteria edit.
        list->clearSearch();
        QCOMPARE(list->table().rowCount(), 6);
        QVERIFY(list->criteriaEdit()->text().isEmpty());
    }
};

// QTEST_MAIN creates the QApplication that the dialogs need and runs each private slot as a test,
// with each _data slot feeding rows to the slot of the same name.
QTEST_MAIN(TestUsersAndFrequencies)
#include "tst_users_frequencies.moc"
