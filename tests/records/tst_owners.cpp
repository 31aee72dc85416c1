/*
 * Checks the owners window through the shell: the owner dialog's code rules, deleting an owner who
 * still has buildings, and user rights on the window commands. Each test starts a ShellFixture on
 * a seeded database and opens windows by triggering their commands. Dialogs and message answers
 * are scripted before the click that raises them, and results are read back with scalar queries.
 */
#include "data/Cipher.h"
#include "data/Dataset.h"
#include "records/ui/TFTOwn.h"
#include "shell/SharedTables.h"
#include "shell/ui/ListWindow.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>

namespace {

// Triggers the owners command, then looks up the window it opened. Returns null if no window
// opened or if its widget is not a TFTOwn.
TFTOwn* openOwners(ShellFixture& f)
{
    f.main->command(QStringLiteral("owners"))->trigger();
    QMdiSubWindow* w = f.main->openChildWindow(QStringLiteral("owners"));
    return w ? qobject_cast<TFTOwn*>(w->widget()) : nullptr;
}

// Runs a one-value query and returns it as an int. It is also used for "select oid" to read a key.
int count(ShellFixture& f, const QString& sql)
{
    return f.state.db.scalar(sql).toInt();
}

} // namespace

class TestOwners : public QObject
{
    Q_OBJECT
private slots:
    // Owner 2's code D'F holds a quote, so the duplicate check is also tried on quoted text. Codes
    // are compared after trimming but with case kept, so abc is accepted beside ABC.
    void codeChecks_data()
    {
        QTest::addColumn<bool>("editing"); // owner ABC in the dialog, else a new owner
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        const QString taken = QStringLiteral("The code you have entered already exists!");
        QTest::newRow("trimmed") << false << "  XYZ "
                                 << ""
                                 << "XYZ";
        QTest::newRow("other letter case") << false << "abc"
                                           << ""
                                           << "abc";
        QTest::newRow("taken") << false << "ABC" << taken << "";
        QTest::newRow("taken once trimmed") << false << " ABC  " << taken << "";
        QTest::newRow("blank") << false << "   "
                               << "The code field is blank!"
                               << "";
        QTest::newRow("a quote") << false << "O'K"
                                 << ""
                                 << "O'K";
        QTest::newRow("a taken code with a quote") << false << "D'F" << taken << "";
        QTest::newRow("own code unchanged") << true << "ABC"
                                            << ""
                                            << "ABC";
        // Editing ABC into another owner's existing code is refused as taken.
        QTest::newRow("another owner's code") << true << "D'F" << taken << "";
    }
    void codeChecks()
    {
        QFETCH(bool, editing);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        ShellFixture f(false);
        f.prepare([](Database& db) {
            db.exec(
                QStringLiteral("insert into owners (oid, code, name) values (1, 'ABC', 'Acme')"));
            db.exec(
                QStringLiteral("insert into owners (oid, code, name) values (2, 'D''F', 'Dee')"));
            db.exec(QStringLiteral("alter sequence gen_owners_id restart with 2"));
        });
        f.start();
        TFTOwn* w = openOwners(f);
        QVERIFY(w);
        bool stayedOpen = false;
        QString box;
        // The box text is read after OK to see the trimmed code put back. A dialog still visible
        // means OK was refused, so it is cancelled.
        f.dialogs.then([&](QDialog* d) {
            type(d, "codeEdit", typed);
            click(d, "okButton");
            box = child<QLineEdit>(d, "codeEdit")->text();
            stayedOpen = d->isVisible();
            if (stayedOpen)
                click(d, "cancelButton");
        });
        // Locating OID 1 first makes the edit dialog open on owner ABC.
        if (editing) {
            QVERIFY(w->list()->table().locate(QStringLiteral("OID"), 1));
            click(w, "editButton");
        } else {
            click(w, "newButton");
        }
        QCOMPARE(box, typed.trimmed()); // the trimmed code is put back into the box
        QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(stayedOpen, !message.isEmpty());
        const int owners = count(f, QStringLiteral("select count(*) from owners"));
        // An accepted new code adds a third owner. An edit, or any refusal, keeps two. For
        // example, "trimmed" ends with three owners and one row coded XYZ.
        QCOMPARE(owners, editing || !message.isEmpty() ? 2 : 3);
        // Quotes in the expected code are doubled so it stays a valid SQL literal.
        if (!stored.isEmpty())
            QCOMPARE(count(f, QStringLiteral("select count(*) from owners where code = '%1'")
                                  .arg(QString(stored).replace(QLatin1Char('\''),
                                                               QStringLiteral("''")))),
                     1);
        if (editing) // a refused change leaves the row as it was
            QCOMPARE(f.state.db.scalar(QStringLiteral("select code from owners where oid = 1"))
                         .toString(),
                     QStringLiteral("ABC"));
    }

    // Owner 1 cannot be deleted while Tower belongs to it. After "Add..." moves Tower to owner 2,
    // the delete asks for confirmation and goes through.
    void ownerWithBuildingsIsKeptUntilAddMovesThem()
    {
        ShellFixture f(false);
        f.prepare([](Database& db) {
            db.exec(QStringLiteral("insert into owners (oid, code) values (1, 'ABC')"));
            db.exec(QStringLiteral("insert into owners (oid, code) values (2, 'DEF')"));
            db.exec(QStringLiteral(
                "insert into buildings (buildid, oid, description) values (10, 1, 'Tower')"));
        });
        f.start();
        TFTOwn* w = openOwners(f);
        QVERIFY(w);
        Dataset& owners = *f.state.tables().Owners;
        Dataset& buildings = *f.state.tables().Buildings;

        QVERIFY(owners.locate(QStringLiteral("OID"), 1));
        QCOMPARE(buildings.rowCount(), 1); // the tab follows the selected owner
        click(w, "deleteButton");
        QCOMPARE(f.messages.texts(),
                 QStringList{QStringLiteral("There are buildings assigned to this owner. Delete or "
                                            "reassign those buildings before deleting?")});

        // In the other owner's window: "Add..." and the building picker.
        QVERIFY(owners.locate(QStringLiteral("OID"), 2));
        QCOMPARE(buildings.rowCount(), 0);
        f.dialogs.then([](QDialog* d) {
            type(d, "searchEdit", QStringLiteral("tow"));
            click(d, "okButton");
        });
        // The picker's "tow" search finds Tower, and OK assigns it to the selected owner, DEF.
        click(w, "addBuildingButton");
        QCOMPARE(buildings.rowCount(), 1);
        QCOMPARE(buildings.asText(QStringLiteral("OwnerCode")), QStringLiteral("DEF"));
        QVERIFY(buildings.linkActive());

        QVERIFY(owners.locate(QStringLiteral("OID"), 1));
        QCOMPARE(buildings.rowCount(), 0);
        f.messages.clear();
        // Yes is queued before the click, so the confirmation is answered and the delete proceeds.
        f.messages.answers.enqueue(Message::Yes);
        click(w, "deleteButton");
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral(
                                         "Are you sure you want to delete the selected record?")});
        QCOMPARE(count(f, QStringLiteral("select count(*) from owners where oid = 1")), 0);
        // The building survives owner 1's deletion and points at owner 2.
        QCOMPARE(count(f, QStringLiteral("select oid from buildings where buildid = 10")), 2);
    }

    void rightsGuardTheCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("opens");
        QTest::newRow("owners") << "owners" << false;
        QTest::newRow("buildings") << "buildings" << false;
        QTest::newRow("vendors, for everybody") << "vendors" << true;
    }
    void rightsGuardTheCommands()
    {
        QFETCH(QString, command);
        QFETCH(bool, opens);
        ShellFixture f;
        f.prepare([](Database& db) {
            // Mary has no owners or buildings rights. Her password is stored enciphered so that
            // the plain "pw" typed at login matches it.
            db.exec(QStringLiteral(
                        "insert into users (wid, id, firstname, npassword, owners, buildings) "
                        "values (2, 'mary', 'Mary', '%1', 0, 0)")
                        .arg(Encipher(QStringLiteral("pw"))));
        });
        // The login handler is queued before start, so it serves the login dialog that start
        // raises.
        f.dialogs.then(loginAs(QStringLiteral("mary"), QStringLiteral("pw")));
        f.start();
        f.main->command(command)->trigger();
        QCOMPARE(f.main->openChildWindow(command) != nullptr, opens);
        // A refused command opens nothing and shows NoRights with an information icon. Vendors
        // open for any user, with no message.
        QCOMPARE(f.messages.texts(), opens ? QStringList() : QStringList{TMain::NoRights});
        if (!opens)
            QCOMPARE(f.messages.shown[0].icon, Message::Information);
    }
};

QTEST_MAIN(TestOwners)
#include "tst_owners.moc"
