/*
 * Checks how the program handles DbError. Thrown in a slot or inside guarded, it becomes one
 * message with the error's own text under the program caption, and the program goes on. Under a
 * DatasetModel grid or a master-linked list, a failed read leaves the view empty. RowEdit::run
 * never leaves a table editing, whether OK, Cancel or a failed write. failOn hooks
 * Database::beforeExec so any matching statement throws before it runs. The MessageRecorder is
 * cleared and installed before every test, so each test checks only its own messages. main builds
 * the program's Application instead of a plain test application, so events go through it.
 */
#include "data/Dataset.h"
#include "data/DatasetModel.h"
#include "shell/Guarded.h"
#include "shell/RowEdit.h"
#include "shell/ui/Application.h"
#include "support/Gui.h"
#include "support/TestDb.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <stdexcept>

// A database error met while the program handles an event is shown with its own text and the
// program goes on.
class TestErrorBoundary : public QObject
{
    Q_OBJECT

    MessageRecorder messages;

    // The match is case-sensitive on "from " followed by the table name as passed, for example
    // "from BUILDINGS". Only statements whose text has that exact form throw, and the SQL rides
    // along in the error.
    static void failOn(Database& db, const QString& table, const QString& text)
    {
        db.beforeExec = [table, text](const QString& sql) {
            if (sql.contains(QStringLiteral("from ") + table))
                throw DbError(text, sql);
        };
    }

private slots:
    void init()
    {
        messages.clear();
        Messages::install(&messages);
    }

    void errorInAnEventHandler()
    {
        QPushButton button(QStringLiteral("Go"));
        int clicks = 0;
        // Only the first click throws. The counter shows whether the second click was still
        // delivered after the error.
        connect(&button, &QPushButton::clicked, this, [&clicks] {
            if (++clicks == 1)
                throw DbError(QStringLiteral("lock conflict on no wait transaction"));
        });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("lock conflict on no wait transaction")});
        QCOMPARE(messages.shown.at(0).caption, Titles::Program);
        // The program went on: the next click is handled as usual.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        // Still one message: the second click raised nothing and nothing further was shown.
        QCOMPARE(messages.shown.size(), 1);
    }

    // The wrapper of command and slot bodies: a database error is shown with its own text
    // and the rest of the body is left undone; other errors are not its business.
    void guardedBodies()
    {
        QStringList done;
        // guarded returns true when the body ran to the end. It returns false when a DbError
        // stopped it, so "after" is never appended.
        QVERIFY(guarded([&] { done << QStringLiteral("all"); }));
        QVERIFY(!guarded([&] {
            done << QStringLiteral("before");
            throw DbError(QStringLiteral("lock conflict on no wait transaction"));
            done << QStringLiteral("after");
        }));
        QCOMPARE(done, (QStringList{QStringLiteral("all"), QStringLiteral("before")}));
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("lock conflict on no wait transaction")});
        QCOMPARE(messages.shown.at(0).caption, Titles::Program);
        // Errors that are not DbError leave guarded as thrown, with their own type. No message is
        // added, so the count stays at 1.
        QVERIFY_THROWS_EXCEPTION(std::logic_error,
                                 guarded([] { throw std::logic_error("not a database error"); }));
        QCOMPARE(messages.shown.size(), 1);
    }

    void readFailingUnderAGridAndAFollowingList()
    {
        TestDb t;
        Database& db = t.db();
        db.exec("insert into owners (oid, code) values (1, 'A')");
        db.exec("insert into owners (oid, code) values (2, 'B')");
        for (int i = 1; i <= 3; ++i)
            db.exec(QStringLiteral(
                        "insert into buildings (buildid, oid, description) values (%1, 1, 'B%1')")
                        .arg(i));
        Dataset owners(db, "OWNERS", "OID");
        Dataset buildings(db, "BUILDINGS", "BUILDID");
        owners.open();
        buildings.open();
        // Buildings follow the current owner by OID. On owner 1, all three buildings belong to it,
        // which gives the 3 rows seen after refresh.
        buildings.setMasterLink(&owners, "OID", "OID");

        // A grid whose first read fails shows the error once and stays empty.
        failOn(db, "BUILDINGS", "I/O error during read");
        DatasetModel model(buildings, {{"DESCRIPTION", "Description"}});
        QTableView view;
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Pending events are run before the check, and exactly one message must be there, although
        // the view may ask the model for data more than once.
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("I/O error during read")});
        QCOMPARE(model.rowCount(), 0);

        db.beforeExec = {};
        // With the hook removed, refresh reads the three buildings of owner 1.
        buildings.refresh();
        QCOMPARE(model.rowCount(), 3);

        // The list cannot follow its master: the master moves, the list is left empty, the
        // error is shown after the move.
        messages.clear();
        failOn(db, "BUILDINGS", "connection lost to database");
        // Moving to owner 2 makes the linked list read again, and that read throws. The move
        // itself stands: OID is 2 and the list is empty.
        QVERIFY(owners.next());
        QCOMPARE(owners.asInt("OID"), 2);
        QCOMPARE(model.rowCount(), 0);
        // The message is only there once pending events have run, that is, after the move.
        QCoreApplication::processEvents();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("connection lost to database")});

        db.beforeExec = {};
        // Back on owner 1 with no hook, the list shows its 3 buildings again.
        owners.prior();
        QCOMPARE(model.rowCount(), 3);
    }
    // A row stored through its dialog is written on OK, given up on Cancel, and given up with
    // the database's text when writing fails: the table is never left in an edit.
    void storingARowThroughItsDialog_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("shown");
        const QStringList none;
        // Inserting sets OID 3 and code N, so OK adds N after A and B. In the next row Cancel
        // leaves only A and B.
        QTest::newRow("new, OK") << true << true << QString() << QStringList{"A", "B", "N"} << none;
        QTest::newRow("new, Cancel") << true << false << QString() << QStringList{"A", "B"} << none;
        QTest::newRow("new, write fails")
            << true << true << QStringLiteral("insert into") << QStringList{"A", "B"}
            << QStringList{QStringLiteral("violation of PRIMARY or UNIQUE KEY")};
        // Editing works on the current row, whose code A becomes N, so the sorted codes are B and
        // N.
        QTest::newRow("edit, OK") << false << true << QString() << QStringList{"B", "N"} << none;
        QTest::newRow("edit, Cancel")
            << false << false << QString() << QStringList{"A", "B"} << none;
        QTest::newRow("edit, write fails")
            << false << true << QStringLiteral("update ") << QStringList{"A", "B"}
            << QStringList{QStringLiteral("violation of PRIMARY or UNIQUE KEY")};
    }

    void storingARowThroughItsDialog()
    {
        QFETCH(bool, inserting);
        QFETCH(bool, ok);
        QFETCH(QString, failing);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, shown);
        TestDb t;
        Database& db = t.db();
        db.exec("insert into owners (oid, code) values (1, 'A')");
        db.exec("insert into owners (oid, code) values (2, 'B')");
        Dataset owners(db, "OWNERS", "OID");
        owners.open();
        if (!failing.isEmpty()) {
            // The match ignores case and targets "insert into" or "update ", so only the write
            // throws and the reads made by the dataset still work.
            db.beforeExec = [failing](const QString& sql) {
                if (sql.contains(failing, Qt::CaseInsensitive))
                    throw DbError(QStringLiteral("violation of PRIMARY or UNIQUE KEY"), sql);
            };
        }
        // The lambda acts as the dialog: it fills the row and returns OK or Cancel. Only on insert
        // does it set a key, OID 3.
        const bool stored = RowEdit::run(owners, inserting, [&] {
            if (inserting)
                owners.setValue("OID", 3);
            owners.setValue("CODE", "N");
            return ok;
        });
        db.beforeExec = {};
        // A row counts as stored only when the dialog returned OK and no write failed.
        QCOMPARE(stored, ok && failing.isEmpty());
        QVERIFY(!owners.isEditing());
        QCOMPARE(messages.texts(), shown);
        QStringList inFile;
        QSqlQuery rows = db.select("select code from owners order by code");
        while (rows.next())
            inFile << rows.value(0).toString().trimmed();
        QCOMPARE(inFile, codes);
    }

    void editingAnEmptyTableDoesNothing()
    {
        TestDb t;
        Dataset owners(t.db(), "OWNERS", "OID");
        owners.open();
        bool asked = false;
        // With no row to edit, run returns false without ever calling the dialog function.
        QVERIFY(!RowEdit::run(owners, false, [&asked] { return asked = true; }));
        QVERIFY(!asked);
        QVERIFY(!owners.isEditing());
    }
};

int main(int argc, char** argv)
{
    // The Application must exist before any widget the tests create.
    Application app(argc, argv);
    TestErrorBoundary test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorboundary.moc"
