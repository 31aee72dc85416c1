/*
 * Drives the buildings window of the shell through a ShellFixture. Each test seeds the database
 * with prepare, starts the shell, opens a child window through its command, and clicks buttons by
 * object name. A dialog that a click will raise is scripted beforehand with a handler queued on
 * f.dialogs. Message boxes are recorded in f.messages, whose answers queue supplies the replies.
 * The assertions then read f.state: the BuildingsChanged flag, rows in the database, and the row
 * count of the shared Buildings dataset.
 */
#include "data/Dataset.h"
#include "records/ui/TFBuild.h"
#include "records/ui/TFTOwn.h"
#include "shell/SharedTables.h"
#include "shell/ui/TMain.h"
#include "support/Gui.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

// Triggers the key's command as a user would, then returns the widget inside the child window
// found under the same key, or nullptr when no such window is found, which callers check with
// QVERIFY.
QWidget* open(ShellFixture& f, const char* key)
{
    f.main->command(QLatin1String(key))->trigger();
    QMdiSubWindow* w = f.main->openChildWindow(QLatin1String(key));
    return w ? w->widget() : nullptr;
}

// Owner 2 has the code 'DEF', so a building saved with 'DEF' chosen must carry oid 2, as
// dialogChecks asserts.
void twoOwners(Database& db)
{
    db.exec(QStringLiteral("insert into owners (oid, code) values (1, 'ABC')"));
    db.exec(QStringLiteral("insert into owners (oid, code) values (2, 'DEF')"));
}

} // namespace

class TestBuildings : public QObject
{
    Q_OBJECT
private slots:
    // An empty message marks a row whose save succeeds. The other rows name the single warning
    // expected, and the dialog must stay open for them.
    void dialogChecks_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("owner"); // the code chosen, or none
        QTest::addColumn<QString>("message");
        QTest::newRow("stored") << "Tower"
                                << "DEF"
                                << "";
        QTest::newRow("no description") << ""
                                        << "DEF"
                                        << "The description field is blank!";
        // Whitespace alone counts as blank, so the description is judged after trimming.
        QTest::newRow("blank description") << "   "
                                           << "DEF"
                                           << "The description field is blank!";
        QTest::newRow("no owner") << "Tower"
                                  << ""
                                  << "No owner has been selected!";
        // With both fields empty only the description message appears, which shows that the
        // description is checked before the owner.
        QTest::newRow("neither, description first") << ""
                                                    << ""
                                                    << "The description field is blank!";
    }
    void dialogChecks()
    {
        QFETCH(QString, description);
        QFETCH(QString, owner);
        QFETCH(QString, message);
        ShellFixture f(false);
        f.prepare(twoOwners);
        f.start();
        QWidget* w = open(f, "buildings");
        QVERIFY(w);
        bool stayedOpen = false;
        // The handler is queued before the click because the click on newButton is what opens the
        // dialog; the lambda captures stayedOpen by reference so the outcome survives it.
        f.dialogs.then([&](QDialog* d) {
            type(d, "descriptionEdit", description);
            // Index -1 leaves the box with no selection, which is how the "no owner" rows are
            // made; otherwise findText("DEF") selects owner 2.
            child<QComboBox>(d, "ownerBox")
                ->setCurrentIndex(
                    owner.isEmpty() ? -1 : child<QComboBox>(d, "ownerBox")->findText(owner));
            click(d, "okButton");
            // A dialog still visible after OK has refused the input, and Cancel then closes it so
            // the click on newButton can return.
            stayedOpen = d->isVisible();
            if (stayedOpen)
                click(d, "cancelButton");
        });
        click(w, "newButton");
        QCOMPARE(f.messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(stayedOpen, !message.isEmpty());
        QCOMPARE(f.state.BuildingsChanged, message.isEmpty());
        QSqlQuery q = f.state.db.select(QStringLiteral("select buildid, oid from buildings"));
        QCOMPARE(q.next(), message.isEmpty());
        if (message.isEmpty()) {
            // The generator is not set in this test, so only a positive id is required.
            QVERIFY(q.value(0).toInt() > 0); // drawn from the generator
            QCOMPARE(q.value(1).toInt(), 2);
        }
    }

    void newNeedsAnOwner()
    {
        ShellFixture f(false);
        f.start();
        // No owners are seeded, so New must warn instead of opening a dialog; since no handler is
        // queued, a dialog opening here would not be handled.
        click(open(f, "buildings"), "newButton"); // no dialog is scripted: none may open
        QCOMPARE(f.messages.texts(),
                 QStringList{QStringLiteral("No owner exists. You must create at least 1 owner?")});
    }

    void buildingWithUnitsIsNotDeleted()
    {
        ShellFixture f(false);
        f.prepare([](Database& db) {
            twoOwners(db);
            db.exec(QStringLiteral(
                "insert into buildings (buildid, oid, description) values (10, 1, 'Tower')"));
            db.exec(QStringLiteral("insert into apartments (apid, bid, suite, tid, agreeid) values "
                                   "(100, 10, 'A1', -1, -1)"));
        });
        f.start();
        QWidget* w = open(f, "buildings");
        // Apartment 100 still points at building 10 through bid, so this first delete is refused
        // before any confirmation, and BuildingsChanged stays false.
        click(w, "deleteButton");
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral(
                                         "There are apartments assigned to this Building. Delete "
                                         "or reassign those apartments before deleting?")});
        QVERIFY(!f.state.BuildingsChanged);

        // Removing the apartments directly lets the second attempt reach the confirmation, which
        // the queued Yes accepts.
        f.state.db.exec(QStringLiteral("delete from apartments"));
        f.messages.clear();
        f.messages.answers.enqueue(Message::Yes);
        click(w, "deleteButton");
        QCOMPARE(f.state.db.scalar(QStringLiteral("select count(*) from buildings")).toInt(), 0);
        QVERIFY(f.state.BuildingsChanged);
    }

    void ownerLinkFollowsTheActiveWindow()
    {
        ShellFixture f(false);
        f.prepare([](Database& db) {
            twoOwners(db);
            db.exec(QStringLiteral(
                "insert into buildings (buildid, oid, description) values (10, 1, 'Tower')"));
            db.exec(QStringLiteral(
                "insert into buildings (buildid, oid, description) values (11, 2, 'Annex')"));
        });
        f.start();
        // The main window is shown so the child windows can take activation, which the row counts
        // below follow.
        f.main->show();
        Dataset& buildings = *f.state.tables().Buildings;
        QVERIFY(buildings.linkActive());

        open(f, "buildings");
        QCOMPARE(buildings.rowCount(), 2); // every owner's
        open(f, "owners");
        QCOMPARE(buildings.rowCount(), 1); // the selected owner's
        open(f, "buildings");              // back to the front
        QCOMPARE(buildings.rowCount(), 2);
        // After the buildings window closes, the owners window is the one left, so the dataset
        // goes back to the selected owner's single row.
        f.main->openChildWindow(QStringLiteral("buildings"))->close();
        QVERIFY(buildings.linkActive());
        QCOMPARE(buildings.rowCount(), 1);
    }
};

QTEST_MAIN(TestBuildings)
#include "tst_buildings.moc"
