/*
 * Checks the login dialog the shell shows while starting: what it fills in and focuses, the
 * messages it gives on a refused login, and what cancelling it does. Each test builds a
 * ShellFixture, may seed its database through prepare(), and queues handlers with dialogs.then().
 * The handlers are taken in order, one for each dialog that appears. Because the login dialog
 * shows up during start() or makeMain(), all of this has to be set up before that call.
 */
#include "data/Cipher.h"
#include "data/Dataset.h"
#include "shell/SharedTables.h"
#include "shell/ui/TFormPass.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QLineEdit>
#include <QTest>

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    // With no users added, the fixture's database holds only ADMIN, with wid 1. Pressing OK
    // without typing a password logs in, so the password is empty.
    void adminWithEmptyPasswordOnAFreshDatabase()
    {
        ShellFixture f;
        QString prefilled;
        QWidget* caret = nullptr;
        QWidget* password = nullptr;
        // The handler reads the dialog's state before pressing OK, because the dialog is gone once
        // start() returns.
        f.dialogs.then([&](QDialog* d) {
            prefilled = child<QLineEdit>(d, "userIdEdit")->text();
            caret = d->focusWidget();
            password = child<QLineEdit>(d, "passwordEdit");
            click(d, "okButton");
        });
        f.start();
        // The only user is filled in, and the password is what is left to type.
        QCOMPARE(prefilled, QStringLiteral("ADMIN"));
        QCOMPARE(caret, password);
        QCOMPARE(f.state.CurrentUserWID, 1);
        QVERIFY(f.state.optionsRight);
        // Checks that the queued handlers were all used, so no expected dialog failed to appear.
        QVERIFY(f.dialogs.done());
    }

    // Each row is a first attempt that must fail. The lower-case "admin" does not match the stored
    // ID, a blank-only ID counts as blank, and "nope" is not mary's password.
    void loginMessages_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("lower case ID") << "admin"
                                       << ""
                                       << "The ID does not exist";
        QTest::newRow("blank ID") << "   "
                                  << ""
                                  << "The ID field cannot be blank";
        QTest::newRow("wrong password") << "mary"
                                        << "nope"
                                        << "The password you have entered is invalid!";
    }
    void loginMessages()
    {
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, message);
        ShellFixture f;
        // A second user with wid 2 and the enciphered password "pw" means the dialog can no longer
        // pick a user to fill in. Its progoptions of 0 is why optionsRight stays false after the
        // login.
        f.prepare([](Database& db) {
            db.exec(QStringLiteral("insert into users (wid, id, firstname, npassword, progoptions) "
                                   "values (2, 'mary', 'Mary', '%1', 0)")
                        .arg(Encipher(QStringLiteral("pw"))));
        });
        bool caretOnId = false;
        f.dialogs.then([&](QDialog* d) {
            // Two users: nothing is filled in, the ID comes first.
            caretOnId = d->focusWidget() == child<QLineEdit>(d, "userIdEdit");
            // loginAs returns a handler, and here it is called at once on the same dialog.
            loginAs(id, password)(d);
        });
        // After the refusal the dialog comes back; trailing blanks are trimmed.
        f.dialogs.then(loginAs(QStringLiteral("mary "), QStringLiteral("pw  ")));
        f.start();
        // QList::value(0) gives an empty string when no message was shown, so a missing message
        // fails the compare instead of crashing.
        QCOMPARE(f.messages.texts().value(0), message);
        QCOMPARE(f.messages.shown.value(0).caption, QStringLiteral("Marbleway"));
        QCOMPARE(f.messages.shown.value(0).icon, Message::Warning);
        QCOMPARE(f.state.CurrentUserWID, 2);
        QVERIFY(!f.state.optionsRight);
        QVERIFY(caretOnId);
    }

    // The recurring charge is due, since its nextdate is long past. The charges table stays empty
    // only if the cancel ends the program before posting runs.
    void cancellingTheLoginEndsTheProgramBeforePosting()
    {
        ShellFixture f;
        f.prepare([](Database& db) {
            db.exec(QStringLiteral(
                "insert into recur (recid, apid, tid, type, amount, freq, startdate, "
                "enddate, nextdate, completed) values (1, 1, 1, 'Rent', 100, 3, "
                "'2000-01-01', '2099-01-01', '2000-01-01', 0)"));
        });
        f.dialogs.then([](QDialog* d) { click(d, "cancelButton"); });
        // makeMain is used here instead of start, so the test can inspect the window that was
        // never shown.
        f.makeMain();
        QVERIFY(!f.main->firstShowing());
        QCOMPARE(f.state.db.scalar(QStringLiteral("select count(*) from charges")).toInt(), 0);
    }
};

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
